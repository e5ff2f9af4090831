/*
 * Describes the UI components to the rest of the engine by name: their fields, the operations of
 * Slider, and the component types themselves. Each Fields() builds one static table on its first
 * call and returns that same table afterwards, linked to the table of its base class. Most entries
 * point straight at a member; Slider goes through setters to keep its value in range, and
 * EventTrigger supplies its own JSON reader and writer. RegisterUiComponents enters the types in
 * the registry.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {

const FieldTable& Graphic::Fields() const {
    // The table is shared by all instances, so nothing in it may depend on this object. The last
    // argument calls the base version directly, without virtual dispatch, and takes the address of
    // the table it returns; a virtual call would come back to this function. That address is kept,
    // so the base must return a table that outlives the call.
    static const auto table = FieldTable::Of<Graphic>(
        {
            {"color", &Graphic::color},
            {"raycastTarget", &Graphic::raycastTarget},
        },
        &Component::Fields());
    return table;
}

const FieldTable& Image::Fields() const {
    static const auto table = FieldTable::Of<Image>(
        {
            {"sprite", &Image::sprite},
            {"type", &Image::type, {"Simple", "Filled"}},
            {"fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial360"}},
            {"fillAmount", &Image::fillAmount},
            {"fillOrigin", &Image::fillOrigin},
            {"fillClockwise", &Image::fillClockwise},
            {"preserveAspect", &Image::preserveAspect},
        },
        &Graphic::Fields());
    return table;
}

const FieldTable& Text::Fields() const {
    // The alignment names follow the declaration order of TextAnchor, from UpperLeft (0) to
    // LowerRight (8); change both together. The fields have no setters because Text::Refresh finds
    // changes by comparing them with its cached copies.
    static const auto table = FieldTable::Of<Text>(
        {
            {"text", &Text::text},
            {"fontSize", &Text::fontSize},
            {"alignment",
             &Text::alignment,
             {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
              "LowerCenter", "LowerRight"}},
            {"lineSpacing", &Text::lineSpacing},
            {"horizontalWrap", &Text::horizontalWrap},
            {"resizeTextForBestFit", &Text::resizeTextForBestFit},
            {"resizeTextMinSize", &Text::resizeTextMinSize},
            {"resizeTextMaxSize", &Text::resizeTextMaxSize},
        },
        &Graphic::Fields());
    return table;
}

const FieldTable& Canvas::Fields() const {
    static const auto table = FieldTable::Of<Canvas>(
        {
            {"referenceResolution", &Canvas::referenceResolution},
            {"matchWidthOrHeight", &Canvas::matchWidthOrHeight},
            {"sortingOrder", &Canvas::sortingOrder},
        },
        &Component::Fields());
    return table;
}

const FieldTable& CanvasGroup::Fields() const {
    static const auto table = FieldTable::Of<CanvasGroup>(
        {
            {"alpha", &CanvasGroup::alpha},
            {"interactable", &CanvasGroup::interactable},
            {"blocksRaycasts", &CanvasGroup::blocksRaycasts},
            {"ignoreParentGroups", &CanvasGroup::ignoreParentGroups},
        },
        &Component::Fields());
    return table;
}

const FieldTable& Shadow::Fields() const {
    static const auto table = FieldTable::Of<Shadow>(
        {
            {"effectColor", &Shadow::effectColor},
            {"effectDistance", &Shadow::effectDistance},
            {"useGraphicAlpha", &Shadow::useGraphicAlpha},
        },
        &Component::Fields());
    return table;
}

const FieldTable& Button::Fields() const {
    static const auto table = FieldTable::Of<Button>(
        {
            {"onClick", &Button::onClick},
            {"interactable", &Button::interactable},
            {"targetGraphic", &Button::targetGraphic},
            {"normalColor", &Button::normalColor},
            {"highlightedColor", &Button::highlightedColor},
            {"pressedColor", &Button::pressedColor},
            {"disabledColor", &Button::disabledColor},
        },
        &Component::Fields());
    return table;
}

// value uses the setter that does not notify, so writing it calls no listeners. The setters of the
// limits and of wholeNumbers do notify when they move the value: with the defaults, a minValue of
// 0.5 raises the value from 0 to 0.5.
const FieldTable& Slider::Fields() const {
    // The limits first, so a file's value is kept inside the limits it sets.
    static const auto table = FieldTable::Of<Slider>(
        {
            {"minValue", &Slider::minValue, &Slider::SetMinValue},
            {"maxValue", &Slider::maxValue, &Slider::SetMaxValue},
            {"wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers},
            {"value", &Slider::value, &Slider::SetValueWithoutNotify},
            {"onValueChanged", &Slider::onValueChanged},
            {"interactable", &Slider::interactable},
            {"direction", &Slider::direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}},
            {"fillRect", &Slider::fillRect},
            {"handleRect", &Slider::handleRect},
        },
        &Component::Fields());
    return table;
}

const OperationTable& Slider::Operations() const {
    // Both operations clamp and round through Slider::Set; they differ only in whether listeners
    // hear of a change.
    static const auto table = OperationTable::Of<Slider>({
        {"SetValue", &Slider::SetValue},
        {"SetValueWithoutNotify", &Slider::SetValueWithoutNotify},
    });
    return table;
}

const FieldTable& EventTrigger::Fields() const {
    // Indexed by the numeric value of PointerEventType in both directions, so the order must match
    // that enum. Being static, it can be used by the lambdas below without a capture.
    static const std::vector<std::string> kTypes = {"PointerDown", "PointerUp", "PointerClick",
                                                    "BeginDrag",   "Drag",      "EndDrag"};
    Field triggersField;
    triggersField.name = "triggers";
    triggersField.kind = FieldKind::Event;
    triggersField.typeName = "triggers";
    triggersField.deferred = true;
    // Gives a summary: calls is the number of listeners, as in {"eventID": "Drag", "calls": 2},
    // whereas the writer takes the calls themselves.
    triggersField.read = [](const Component& c, Json& j) {
        j = Json::array();
        for (const auto& e : static_cast<const EventTrigger&>(c).triggers)
            j.push_back(
                {{"eventID", kTypes[static_cast<std::size_t>(e.eventID)]}, {"calls", e.callback.listenerCount()}});
    };
    // Returns an empty string on success, else a message, with ctx.where set to the path of the
    // faulty element for errors inside an entry.
    triggersField.write = [](Component& c, const Json& j, FieldContext& ctx) -> std::string {
        std::string e = fields::ExpectArray(j, 0);
        if (!e.empty()) return e;
        // Entries are collected here first, so an error in a later one leaves the component's
        // triggers as they were.
        std::vector<Entry> added;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Json& entry = j[i];
            std::string at = "/" + std::to_string(i);
            if (!entry.is_object()) {
                ctx.where = at;
                return "expected {\"eventID\": …, \"calls\": […]}";
            }
            Entry out;
            for (const auto& [key, value] : entry.items()) {
                if (key == "eventID") {
                    int type = 0;
                    if (e = fields::ReadEnum(value, kTypes, type); !e.empty()) {
                        ctx.where = at + "/eventID";
                        return e;
                    }
                    out.eventID = static_cast<PointerEventType>(type);
                } else if (key == "calls") {
                    std::vector<fields::BoundCall> calls;
                    if (e = ParseBindings(value, ctx, calls); !e.empty()) {
                        // ctx.where already holds the path inside the calls, so it is appended: a
                        // "/0" from the third entry becomes "/2/calls/0".
                        ctx.where = at + "/calls" + ctx.where;
                        return e;
                    }
                    // call is captured by copy because the calls vector ends with this branch,
                    // while the listener lives on in the entry. The pointer data is dropped; the
                    // bound call receives an empty std::monostate.
                    for (auto& call : calls)
                        out.callback.AddListener([call](PointerEventData&) { call(std::monostate{}); });
                } else {
                    ctx.where = at + "/" + key;
                    return "unknown trigger key '" + key + "' (eventID, calls)";
                }
            }
            added.push_back(std::move(out));
        }
        auto& triggers = static_cast<EventTrigger&>(c).triggers;
        // Appends to the triggers already present, so writing the same array twice doubles them.
        for (auto& a : added) triggers.push_back(std::move(a));
        return {};
    };
    static const auto table =
        FieldTable::Of<EventTrigger>({FieldTable::Entry<EventTrigger>(triggersField)}, &Component::Fields());
    return table;
}

const FieldTable& ScrollRect::Fields() const {
    static const auto table = FieldTable::Of<ScrollRect>(
        {
            {"content", &ScrollRect::content},
            {"viewport", &ScrollRect::viewport},
            {"horizontal", &ScrollRect::horizontal},
            {"vertical", &ScrollRect::vertical},
            {"inertia", &ScrollRect::inertia},
            {"decelerationRate", &ScrollRect::decelerationRate},
            {"onValueChanged", &ScrollRect::onValueChanged},
        },
        &Component::Fields());
    return table;
}

// The names are spelled out as strings, so renaming a C++ class does not change the name it is
// registered under. Graphic goes in through RegisterBase, unlike the others.
void RegisterUiComponents(ComponentRegistry& r) {
    r.Register<Canvas>("Canvas")
        .Register<Image>("Image")
        .Register<Text>("Text")
        .Register<Button>("Button")
        .Register<Slider>("Slider")
        .Register<EventTrigger>("EventTrigger")
        .Register<CanvasGroup>("CanvasGroup")
        .Register<Shadow>("Shadow")
        .Register<Outline>("Outline")
        .Register<ScrollRect>("ScrollRect")
        .Register<RectMask2D>("RectMask2D")
        .RegisterBase<Graphic>("Graphic");
}

}  // namespace engine
