/*
 * Fetches a catalogue of games once at start, then shows their pictures one at a time on a panel.
 * LoadCatalogue hands the text to Processjson, which fills the data lists; SelectAdvertiseToShow
 * turns one "ads" entry into indices and has to run after that. Each Processing call that gets
 * through steps to the next index and starts LoadImage, which opens the panel once the picture has
 * arrived. The flag sw links the two ends: Processing clears it, and closing the panel sets it
 * again, so a new picture waits for the previous one to be closed.
 */
#include "game/ads/AdMatris.h"

#include "game/ads/PromotionServer.h"

#include "engine/core/Debug.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/net/OpenURL.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace game {

void AdMatris::Start() { StartCoroutine(LoadCatalogue()); }

engine::Coroutine AdMatris::LoadCatalogue() {
    // The panel stays hidden until LoadImage has a picture or OpenAdvertiseScreen is called.
    if (engine::GameObject* gui = AdvertiseGUI.get()) gui->SetActive(false);
    if (!PromotionServer::Reachable()) {
        catalogueDone_ = true;
        co_return;
    }
    auto request = engine::WebRequest::Get(*PromotionServer::Url(kCataloguePath), PromotionServer::CatalogueLimits());
    co_await request;
    catalogueDone_ = true;
    if (request->result() != engine::WebRequest::Result::Success) {
        engine::Debug::Log("ERROR: " + request->error());
        co_return;
    }
    Processjson(request->text());
}

// Collects everything in local lists and moves them into the fields only at the end, so a failure
// halfway through leaves the old catalogue whole.
bool AdMatris::Processjson(const std::string& text) {
    auto fail = [](const std::string& why) {
        engine::Debug::LogWarning("AdMatris: the catalogue is malformed ({}); nothing changes", why);
        return false;
    };
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value, so this test has to
    // precede any lookup.
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    const auto games = j.find("games");
    const auto ads = j.find("ads");
    if (games == j.end() || !games->is_array() || ads == j.end() || !ads->is_array())
        return fail("\"games\" and \"ads\" must be lists");
    if (games->size() > kMaxGames || ads->size() > kMaxGames) return fail("too many entries");
    // Accepts integers as well as strings, so a gameID of 7 and one of "7" both store "7". Any
    // other type, or a text above kMaxText bytes, is refused.
    auto textOf = [](const nlohmann::json& v, std::string& out) {
        if (v.is_string())
            out = v.get<std::string>();
        else if (v.is_number_integer())
            out = std::to_string(v.get<long long>());
        else
            return false;
        return out.size() <= kMaxText;
    };
    std::vector<std::string> id, title, image, link, list;
    for (const auto& g : *games) {
        if (!g.is_object()) return fail("a game is not an object");
        std::string a, b, c, d;
        // The defaults decide what is optional: a missing gameID or gameTitle falls back to a
        // string and passes, while a missing link falls back to null, which textOf refuses.
        if (!textOf(g.value("gameID", nlohmann::json("")), a) || !textOf(g.value("gameTitle", nlohmann::json("")), b) ||
            !textOf(g.value("imageLink", nlohmann::json()), c) || !textOf(g.value("gameLink", nlohmann::json()), d))
            return fail("a game lacks its imageLink or gameLink, or a text is too long");
        // The four lists grow together, so one index names the same game in each of them.
        id.push_back(a);
        title.push_back(b);
        image.push_back(c);
        link.push_back(d);
    }
    for (const auto& a : *ads) {
        std::string s;
        if (!textOf(a, s)) return fail("an \"ads\" entry is not a text");
        list.push_back(s);
    }
    data_gameID = std::move(id);
    data_gameTitle = std::move(title);
    data_imageLink = std::move(image);
    data_gameLink = std::move(link);
    data_ads = std::move(list);
    return true;
}

void AdMatris::SelectAdvertiseToShow() {
    adsToShowString.clear();
    adsToShowInt.clear();
    ProcessCounter = 0;
    // The sign is tested before the cast, since a negative GameID would turn into a huge unsigned
    // index.
    if (GameID < 0 || static_cast<std::size_t>(GameID) >= data_ads.size()) {
        engine::Debug::LogWarning("AdMatris: the catalogue has no promotion list {}", GameID);
        adsString.clear();
        return;
    }
    adsString = data_ads[static_cast<std::size_t>(GameID)];
    // Only the first character of the first sChar entry separates; a comma stands in when there is
    // none.
    const char separator = sChar.empty() || sChar.front().empty() ? ',' : sChar.front().front();
    std::size_t start = 0;
    // The last part sets start to size + 1, which ends the loop: "1,0" has size 3, and start runs
    // 0, 2, 4.
    while (start <= adsString.size()) {
        std::size_t end = adsString.find(separator, start);
        if (end == std::string::npos) end = adsString.size();
        std::string part = adsString.substr(start, end - start);
        int n = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // The whole part must be a number. from_chars skips no leading spaces, so " 1" and "1x"
        // are both logged and dropped, as is a value too large for int; empty parts are dropped
        // silently.
        if (ec == std::errc() && p == part.data() + part.size()) {
            adsToShowString.push_back(part);
            adsToShowInt.push_back(n);
        } else if (!part.empty()) {
            engine::Debug::LogWarning("AdMatris: '{}' in the promotion list is not an index", part);
        }
        start = end + 1;
    }
    // One past the end, because Processing decrements before it reads. With "1,0" the counter
    // starts at 2, so the calls use positions 1, 0, 1 and thus games 0, 1, 0.
    ProcessCounter = static_cast<int>(adsToShowInt.size());
}

void AdMatris::Processing() {
    if (!AdvertiseActive || !sw) return;
    if (adsToShowInt.empty()) return;  // nothing to rotate through
    --ProcessCounter;
    // The upper bound matters too: ProcessCounter and the list are both exposed fields, so the
    // counter may start outside the list.
    if (ProcessCounter < 0 || ProcessCounter >= static_cast<int>(adsToShowInt.size()))
        ProcessCounter = static_cast<int>(adsToShowInt.size()) - 1;  // wrap to the last entry
    const int i = adsToShowInt[static_cast<std::size_t>(ProcessCounter)];
    // Both lists are checked because they can also be set separately as fields, and then need not
    // have equal lengths.
    if (i < 0 || static_cast<std::size_t>(i) >= data_imageLink.size() ||
        static_cast<std::size_t>(i) >= data_gameLink.size()) {
        engine::Debug::LogWarning("AdMatris: the promotion index {} names no game of the catalogue", i);
    } else {
        currentImageURL = data_imageLink[static_cast<std::size_t>(i)];
        currentAppURL = data_gameLink[static_cast<std::size_t>(i)];
        StartCoroutine(LoadImage(currentImageURL));
    }
    // Holds back further calls until CloseAdvertiseScreen sets the flag again.
    sw = false;
}

void AdMatris::Update() {
    if (engine::Input::GetKeyUp(engine::KeyCode::Space) && AdvertiseActive) Processing();
}

// Taking the url by value gives the coroutine its own copy, independent of later changes to
// currentImageURL.
engine::Coroutine AdMatris::LoadImage(std::string url) {
    auto link = PromotionServer::Url(url);
    if (!link || !PromotionServer::Reachable()) {
        // Only a refused link is logged; an unreachable server ends the load quietly.
        if (!link) engine::Debug::LogWarning("AdMatris: '{}' is not a picture on the promotion server", url);
        co_return;
    }
    auto request = engine::WebRequest::Get(*link, PromotionServer::PictureLimits());
    co_await request;
    auto texture = PromotionServer::DecodePicture(*request, "AdMatris picture");
    // Without a decoded picture the panel and the old image stay as they are.
    if (!texture) co_return;
    if (engine::GameObject* gui = AdvertiseGUI.get()) gui->SetActive(true);
    // The picture goes to two optional places: the first material of this object's mesh renderer
    // and the Image on the button.
    if (auto* renderer = GetComponent<engine::MeshRenderer>(); renderer && !renderer->materials().empty())
        if (const auto& m = renderer->materials().front()) m->mainTexture = texture;
    if (engine::GameObject* button = AdvertiseButton.get())
        if (auto* image = button->GetComponent<engine::Image>())
            image->sprite = PromotionServer::PromotionSprite(texture);
    ++picturesShown_;
}

void AdMatris::OpenAdvertiseScreen() {
    if (engine::GameObject* gui = AdvertiseGUI.get()) gui->SetActive(true);
}

void AdMatris::CloseAdvertiseScreen() {
    if (engine::GameObject* gui = AdvertiseGUI.get()) gui->SetActive(false);
    // Lets the next Processing call through.
    sw = true;
}

void AdMatris::OpenGamePage() {
    engine::OpenURL(currentAppURL);
    // Closing also re-arms the rotation, so following a link counts as finishing with the picture.
    CloseAdvertiseScreen();
}

const engine::OperationTable& AdMatris::Operations() const {
    static const auto table = engine::OperationTable::Of<AdMatris>({
        {"OpenAdvertiseScreen", &AdMatris::OpenAdvertiseScreen},
        {"CloseAdvertiseScreen", &AdMatris::CloseAdvertiseScreen},
        {"OpenGamePage", &AdMatris::OpenGamePage},
        {"SelectAdvertiseToShow", &AdMatris::SelectAdvertiseToShow},
        {"Processing", &AdMatris::Processing},
    });
    return table;
}

const engine::FieldTable& AdMatris::Fields() const {
    // Lists the public state by name; the private catalogueDone_ and picturesShown_ are left out.
    static const auto table = engine::FieldTable::Of<AdMatris>(
        {
            {"AdvertiseActive", &AdMatris::AdvertiseActive},
            {"GameID", &AdMatris::GameID},
            {"ProcessCounter", &AdMatris::ProcessCounter},
            {"sChar", &AdMatris::sChar},
            {"adsString", &AdMatris::adsString},
            {"adsToShowString", &AdMatris::adsToShowString},
            {"adsToShowInt", &AdMatris::adsToShowInt},
            {"currentImageURL", &AdMatris::currentImageURL},
            {"currentAppURL", &AdMatris::currentAppURL},
            {"AdvertiseButton", &AdMatris::AdvertiseButton},
            {"AdvertiseGUI", &AdMatris::AdvertiseGUI},
            {"data_gameID", &AdMatris::data_gameID},
            {"data_gameTitle", &AdMatris::data_gameTitle},
            {"data_imageLink", &AdMatris::data_imageLink},
            {"data_gameLink", &AdMatris::data_gameLink},
            {"data_ads", &AdMatris::data_ads},
            {"sw", &AdMatris::sw},
        },
        &Component::Fields());
    return table;
}

}  // namespace game
