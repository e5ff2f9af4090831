/*
 * Connects game code and service classes in both directions through one process-wide registry.
 * CreateObject looks up a factory and wraps what it builds, so that each call is recorded, shown
 * to the observers and only then passed to the service. In the other direction SendToObject finds
 * a scene object by name and calls the method on its components that have it. There is no locking,
 * so the registry and its observers need a single thread.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DesktopAdService.h"

#include <map>
#include <utility>

namespace engine {

JavaObject::~JavaObject() = default;

namespace {

struct Registry {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // std::string.
    std::map<std::string, JavaBridge::Factory, std::less<>> classes;
    std::vector<std::pair<int, JavaBridge::Observer>> observers;
    int nextObserver = 0;
    std::deque<JavaBridge::Message> sent;
    std::size_t sentTotal = 0;

    Registry() { RegisterDesktop(); }
    void RegisterDesktop() {
        classes[DesktopAdService::kClassName] = [] { return std::make_unique<DesktopAdService>(); };
    }
};

// Built at first use, so a class can be registered during static initialisation of another source
// file.
Registry& R() {
    static Registry r;
    return r;
}

// What the game holds: records and announces each call, then hands it to the service.
class ObservedObject final : public JavaObject {
public:
    ObservedObject(std::string className, std::unique_ptr<JavaObject> inner)
        : className_(std::move(className)), inner_(std::move(inner)) {}

    bool Call(std::string_view method, const std::string& argument) override {
        JavaBridge::Message m{className_, std::string(method), argument};
        Registry& r = R();
        r.sent.push_back(m);
        ++r.sentTotal;
        while (r.sent.size() > JavaBridge::kHistory) r.sent.pop_front();
        // Because the loop runs over a copy, an observer removed during this call still gets the
        // current message, and one added during it waits for the next.
        auto observers = r.observers;  // an observer may remove itself
        for (auto& [id, fn] : observers) fn(m);
        return inner_->Call(method, argument);
    }

private:
    std::string className_;
    std::unique_ptr<JavaObject> inner_;
};

}  // namespace

void JavaBridge::RegisterClass(const std::string& className, Factory factory) {
    R().classes[className] = std::move(factory);
}

void JavaBridge::UnregisterClass(const std::string& className) { R().classes.erase(className); }

bool JavaBridge::HasClass(std::string_view className) { return R().classes.find(className) != R().classes.end(); }

std::unique_ptr<JavaObject> JavaBridge::CreateObject(std::string_view className, std::string* error) {
    auto it = R().classes.find(className);
    // An empty factory counts as a missing class, since calling an empty std::function would
    // throw.
    if (it == R().classes.end() || !it->second) {
        if (error) *error = "ClassNotFoundException: " + std::string(className);
        return nullptr;
    }
    auto inner = it->second();
    if (!inner) {
        if (error) *error = "the class " + std::string(className) + " could not be constructed";
        return nullptr;
    }
    return std::make_unique<ObservedObject>(std::string(className), std::move(inner));
}

int JavaBridge::AddObserver(Observer observer) {
    // Ids start at 1 and keep counting across Reset, so an old id cannot remove a newer observer.
    int id = ++R().nextObserver;
    R().observers.emplace_back(id, std::move(observer));
    return id;
}

void JavaBridge::RemoveObserver(int id) {
    auto& obs = R().observers;
    for (auto it = obs.begin(); it != obs.end(); ++it)
        if (it->first == id) {
            obs.erase(it);
            return;
        }
}

const std::deque<JavaBridge::Message>& JavaBridge::Sent() { return R().sent; }
std::size_t JavaBridge::SentTotal() { return R().sentTotal; }
void JavaBridge::ClearSent() { R().sent.clear(); }

bool JavaBridge::SendToObject(std::string_view objectName, std::string_view method, const std::string& argument) {
    GameObject* target = GameObject::Find(objectName);
    if (!target) {
        Debug::LogError("Bridge: no scene object named '{}' to receive {}({})", objectName, method, argument);
        return false;
    }
    // Receivers are collected before any call, because a method that adds a component could
    // invalidate the iteration over components().
    std::vector<Ref<Component>> receivers;  // a method may add components
    for (const auto& c : target->components())
        if (c->isAlive() && c->Operations().Has(method)) receivers.emplace_back(c.get());
    const bool handled = !receivers.empty();
    // The Ref is resolved again just before each call, so a component that an earlier receiver
    // destroyed is skipped.
    for (auto& r : receivers)
        if (Component* c = r.get()) c->Operations().Call(*c, method, argument);
    if (!handled)
        Debug::LogError("Bridge: the object '{}' has no method {} (called with '{}')", objectName, method, argument);
    return handled;
}

// Objects created earlier stay usable: they own their inner service and look up the registry on
// each call.
void JavaBridge::Reset() {
    Registry& r = R();
    r.classes.clear();
    r.RegisterDesktop();
    r.observers.clear();
    r.sent.clear();
    r.sentTotal = 0;
    DesktopAdService::Reset();
}

}  // namespace engine
