/*
 * Keeps one record per pointer id across frames and turns raw down, move, up and cancel events
 * into press, click and drag calls on UI components. Process hands each event in order to Down,
 * Move or Up. Down picks the handlers by hit test and parent search, and Move and Up then deliver
 * to those remembered handlers even when the pointer has left them. Hover for unpressed pointers
 * is settled after all events, and ended touches are dropped last.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

PointerHandler* AsHandler(Component* c) {
    // Send runs this check for each delivery, so a handler disabled or destroyed in the middle of
    // a press gets no further events.
    if (c == nullptr || !c->isAlive() || !c->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<PointerHandler*>(c);
}

const char* HookName(PointerEventType type) {
    switch (type) {
        case PointerEventType::PointerDown: return "OnPointerDown";
        case PointerEventType::PointerUp: return "OnPointerUp";
        case PointerEventType::PointerClick: return "OnPointerClick";
        case PointerEventType::BeginDrag: return "OnBeginDrag";
        case PointerEventType::Drag: return "OnDrag";
        case PointerEventType::EndDrag: return "OnEndDrag";
    }
    return "OnPointerEvent";
}

// A handler (or a listener it calls) that throws is logged like any component hook; the pointer
// goes on to its next events.
void Send(const Ref<Component>& target, PointerEventType type, PointerEventData& data) {
    Component* c = target.get();
    if (PointerHandler* h = AsHandler(c)) {
        data.Reset();
        Engine::Guarded(*c, HookName(type), [&] { h->OnPointerEvent(type, data); });
    }
}

}  // namespace

GameObject* EventSystem::Raycast(Vector2 screen, const std::vector<UiNode>& nodes) {
    // Nodes are in draw order, so walking backwards meets the top-most first. The first graphic
    // hit wins even if nothing on it handles pointers, which is how a plain panel shields what
    // lies behind it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const UiNode& node = *it;
        if (!node.blocksRaycasts) continue;
        if (node.clipped && !(screen.x >= node.clip.xMin() && screen.x <= node.clip.xMax() &&
                              screen.y >= node.clip.yMin() && screen.y <= node.clip.yMax())) {
            continue;  // masked out
        }
        GameObject& go = node.transform->gameObject();
        if (!go.activeInHierarchy() || !go.isAlive()) continue;
        for (const auto& c : go.components()) {
            const auto* g = dynamic_cast<const Graphic*>(c.get());
            if (g == nullptr || !g->raycastTarget || !g->enabled || !g->isAlive()) continue;
            if (Graphic::Contains(node, screen)) return &go;
        }
    }
    return nullptr;
}

Component* EventSystem::FindHandler(GameObject* start, PointerEventType type) {
    // Each event type is searched separately, so one press can give the click to a button and the
    // drag to an ancestor that scrolls.
    for (Transform* t = start != nullptr ? &start->transform() : nullptr; t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            const PointerHandler* h = AsHandler(c.get());
            if (h != nullptr && h->Handles(type)) return c.get();
        }
    }
    return nullptr;
}

bool EventSystem::IsPointerPressingUi(int pointerId) const {
    for (const Pointer& p : m_pointers) {
        // A press that found no handler does not count as pressing the UI. Once a drag has taken
        // over the press, the drag handler alone keeps this true.
        if (p.id == pointerId) return p.down && (p.press || p.click || p.drag);
    }
    return false;
}

GameObject* EventSystem::ObjectUnder(int pointerId) const {
    for (const Pointer& p : m_pointers) {
        if (p.id == pointerId) return p.data.pointerEnter.get();
    }
    return nullptr;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : m_pointers) {
        if (p.id == id) return p;
    }
    // Growing the vector can move its elements, so a returned reference holds only until another
    // pointer is added; Process looks it up afresh for each event.
    m_pointers.emplace_back();
    m_pointers.back().id = id;
    m_pointers.back().data.pointerId = id;
    return m_pointers.back();
}

void EventSystem::Process(const std::vector<PointerEvent>& events, const std::vector<UiNode>& nodes) {
    for (const PointerEvent& e : events) {
        Pointer& p = PointerFor(e.id);
        switch (e.phase) {
            case PointerPhase::Down:
                // The old press is closed as cancelled at its last known position, so its handlers
                // get PointerUp and any EndDrag, but no click.
                if (p.down) Up(p, p.data.position, /*cancelled=*/true, nodes);  // a lost release
                Down(p, e.position, nodes);
                break;
            case PointerPhase::Move: Move(p, e.position); break;
            case PointerPhase::Up:
            case PointerPhase::Cancel:
                if (p.down)
                    Up(p, e.position, e.phase == PointerPhase::Cancel, nodes);
                else
                    p.data.position = e.position;
                break;
        }
    }
    for (Pointer& p : m_pointers) {
        if (p.hoverStale) {
            p.data.pointerEnter = Raycast(p.data.position, nodes);
            p.hoverStale = false;
        }
    }
    // Touches that ended are forgotten; the mouse pointer stays.
    std::erase_if(m_pointers, [](const Pointer& p) { return !p.down && p.id >= 0; });
}

void EventSystem::Down(Pointer& p, Vector2 position, const std::vector<UiNode>& nodes) {
    GameObject* hit = Raycast(position, nodes);
    PointerEventData& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    d.pressPosition = position;
    d.dragging = false;
    d.pointerEnter = hit;
    p.hoverStale = false;
    p.down = true;
    p.press = FindHandler(hit, PointerEventType::PointerDown);
    p.click = FindHandler(hit, PointerEventType::PointerClick);
    p.drag = FindHandler(hit, PointerEventType::Drag);
    // With no PointerDown handler up the chain, the click handler stands in and receives
    // PointerDown and PointerUp, even though its Handles rejects PointerDown.
    if (!p.press) p.press = p.click;
    d.pointerPress = p.press ? &p.press.get()->gameObject() : nullptr;
    d.pointerDrag = p.drag ? &p.drag.get()->gameObject() : nullptr;
    Send(p.press, PointerEventType::PointerDown, d);
}

void EventSystem::Move(Pointer& p, Vector2 position) {
    PointerEventData& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    if (!p.down) {
        p.hoverStale = true;  // many moves may come in one frame; only the last position matters
        return;
    }
    PointerHandler* dragHandler = AsHandler(p.drag.get());
    if (dragHandler == nullptr) return;
    if (!d.dragging) {
        // Measured from the press point, not from the previous move, so slow steps add up: with a
        // threshold of 10, an offset of (6, 7) is about 9.2 and waits, while (6, 8) is exactly 10
        // and starts the drag.
        const float moved = (position - d.pressPosition).magnitude();
        if (dragHandler->UsesDragThreshold() && moved < dragThreshold) return;
        d.dragging = true;
        Send(p.drag, PointerEventType::BeginDrag, d);
        // Components are compared, not objects. One that took both press and drag keeps its press,
        // so a click can still follow its drag.
        if (p.press && p.press.get() != p.drag.get()) {
            // Another object took the drag: the press is over and will not click.
            Send(p.press, PointerEventType::PointerUp, d);
            p.press.reset();
            p.click.reset();
            d.pointerPress = nullptr;
        }
    }
    // The move that starts a drag sends BeginDrag and then Drag as well.
    Send(p.drag, PointerEventType::Drag, d);
}

void EventSystem::Up(Pointer& p, Vector2 position, bool cancelled, const std::vector<UiNode>& nodes) {
    PointerEventData& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    GameObject* hit = Raycast(position, nodes);
    d.pointerEnter = hit;
    Send(p.press, PointerEventType::PointerUp, d);
    // The click handler is looked up again from the release point, so pressing one child of a
    // button and releasing over another still clicks. PointerUp has already gone out, and EndDrag
    // follows the click.
    if (!cancelled && p.click && FindHandler(hit, PointerEventType::PointerClick) == p.click.get()) {
        Send(p.click, PointerEventType::PointerClick, d);
    }
    if (d.dragging) Send(p.drag, PointerEventType::EndDrag, d);
    d.dragging = false;
    // Cleared after the sends, so handlers of the release events still see the pointer as down.
    p.down = false;
    p.press.reset();
    p.click.reset();
    p.drag.reset();
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
}

}  // namespace engine
