#include "engine/core/Component.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

bool OperationTable::Call(Component& c, std::string_view name) const {
    auto it = ops_.find(std::string(name));
    if (it == ops_.end()) return false;
    if (it->second.plain)
        it->second.plain(c);
    else
        it->second.text(c, std::string());
    return true;
}

bool OperationTable::Call(Component& c, std::string_view name, const std::string& arg) const {
    auto it = ops_.find(std::string(name));
    if (it == ops_.end()) return false;
    if (it->second.text)
        it->second.text(c, arg);
    else
        it->second.plain(c);
    return true;
}

const OperationTable& OperationTable::Empty() {
    static const OperationTable empty;
    return empty;
}

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

Component::EnabledFlag& Component::EnabledFlag::operator=(bool v) {
    if (value_ == v) return *this;
    value_ = v;
    Component& c = owner_;
    if (!c.gameObject_ || !c.isAlive()) return *this;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return *this;
    if (v)
        e->ActivateComponent(c);
    else
        e->DeactivateComponent(c);
    return *this;
}

bool Component::isActiveAndEnabled() const {
    return enabled.value_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::Invoke(std::string_view operation, float delay) {
    Engine::Current().ScheduleInvoke(*this, operation, delay, 0.0);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float repeatRate) {
    if (repeatRate <= 0.0f) {
        Debug::LogError("InvokeRepeating {}.{}: the repeat rate must be above 0 (got {})", name(), operation,
                        repeatRate);
        return;
    }
    Engine::Current().ScheduleInvoke(*this, operation, delay, repeatRate);
}

void Component::CancelInvoke(std::string_view operation) { Engine::Current().CancelInvokes(*this, operation, false); }
void Component::CancelInvoke() { Engine::Current().CancelInvokes(*this, {}, true); }
bool Component::IsInvoking(std::string_view operation) const {
    return Engine::Current().HasInvoke(*this, operation, false);
}
bool Component::IsInvoking() const { return Engine::Current().HasInvoke(*this, {}, true); }

CoroutineHandle Component::StartCoroutine(Coroutine&& routine) { return engine::StartCoroutine(std::move(routine), this); }
void Component::StopCoroutine(const CoroutineHandle& handle) {
    CoroutineHandle h = handle;
    h.Stop();
}
void Component::StopAllCoroutines() { Engine::Current().StopCoroutinesOf(this); }

}  // namespace engine
