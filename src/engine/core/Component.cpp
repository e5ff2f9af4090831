/*
 * Runs operations by name and passes a component's requests on to the engine. A named call looks
 * up its entry in the OperationTable, converts the argument to the kind the member takes and then
 * invokes the stored function. Changing the enabled flag, scheduling invokes and starting or
 * stopping coroutines hold no lists here: the component hands itself to the current Engine as the
 * owner. The name and tag getters need the object link to be set, while the flag also works
 * without it.
 */
#include "engine/core/Component.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

namespace engine {

namespace {
// Succeeds only if the whole text is one integer that fits an int: " +16 " gives 16, while "16x",
// "1.5" and an empty text fail.
bool ParseInt(std::string_view s, int& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars accepts a minus sign but no leading plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
bool ParseFloat(std::string_view s, float& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan", so the finite test is what refuses them.
    return ec == std::errc() && p == s.data() + s.size() && !s.empty() && std::isfinite(out);
}
}  // namespace

std::uint32_t detail::NextComponentTypeId() noexcept {
    // Atomic, so classes first used on different threads still get distinct numbers; relaxed order
    // is enough because nothing but uniqueness depends on it.
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

const char* OperationTable::KindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Text: return "text";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
    }
    return "?";
}

// Picks the target kind first, then the type the argument holds. A missing argument matches none
// of the tests and keeps the default set up front (0, 0.0, false or an empty text). On an error
// `out` is left untouched.
std::string OperationTable::Convert(const OperationArgument& arg, ArgKind kind, OperationArgument& out) {
    switch (kind) {
        case ArgKind::None: out = std::monostate{}; return {};
        case ArgKind::Text:
            if (auto* s = std::get_if<std::string>(&arg))
                out = *s;
            else if (auto* i = std::get_if<int>(&arg))
                out = std::to_string(*i);
            else if (auto* f = std::get_if<float>(&arg))
                out = fmt::format("{}", *f);
            else if (auto* b = std::get_if<bool>(&arg))
                out = std::string(*b ? "true" : "false");
            else
                out = std::string();
            return {};
        case ArgKind::Int: {
            int v = 0;
            if (auto* s = std::get_if<std::string>(&arg)) {
                if (!ParseInt(*s, v)) return fmt::format("'{}' is not an integer", *s);
            } else if (auto* i = std::get_if<int>(&arg))
                v = *i;
            else if (auto* f = std::get_if<float>(&arg)) {
                // Tested before rounding: the limit of 2.0e9 lies below the largest int,
                // 2147483647, so the cast below always fits. NaN and infinities are refused here
                // too.
                if (!std::isfinite(*f) || std::fabs(*f) > 2.0e9f)
                    return fmt::format("{} is out of the integer range", *f);
                // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives
                // -3.
                v = static_cast<int>(std::lround(*f));
            } else if (auto* b = std::get_if<bool>(&arg))
                v = *b ? 1 : 0;
            out = v;
            return {};
        }
        case ArgKind::Float: {
            float v = 0.0f;
            if (auto* s = std::get_if<std::string>(&arg)) {
                if (!ParseFloat(*s, v)) return fmt::format("'{}' is not a number", *s);
            } else if (auto* i = std::get_if<int>(&arg))
                v = static_cast<float>(*i);
            else if (auto* f = std::get_if<float>(&arg))
                v = *f;
            else if (auto* b = std::get_if<bool>(&arg))
                v = *b ? 1.0f : 0.0f;
            out = v;
            return {};
        }
        case ArgKind::Bool: {
            bool v = false;
            if (auto* s = std::get_if<std::string>(&arg)) {
                // Texts must match exactly, so "True" or " 1" is an error; numbers are looser, and
                // any non-zero one is true.
                if (*s == "true" || *s == "1")
                    v = true;
                else if (*s == "false" || *s == "0")
                    v = false;
                else
                    return fmt::format("'{}' is not a flag (true, false, 1 or 0)", *s);
            } else if (auto* i = std::get_if<int>(&arg))
                v = *i != 0;
            else if (auto* f = std::get_if<float>(&arg))
                v = *f != 0.0f;
            else if (auto* b = std::get_if<bool>(&arg))
                v = *b;
            out = v;
            return {};
        }
    }
    return "unknown argument kind";
}

std::optional<ArgKind> OperationTable::ArgumentOf(std::string_view name) const {
    auto it = ops_.find(std::string(name));
    if (it == ops_.end()) return std::nullopt;
    return it->second.kind;
}

std::vector<std::string> OperationTable::Names() const {
    std::vector<std::string> out;
    out.reserve(ops_.size());
    for (const auto& [n, op] : ops_) out.push_back(n);
    // The hash map has no stable order, so the names are sorted for repeatable output.
    std::sort(out.begin(), out.end());
    return out;
}

bool OperationTable::Call(Component& c, std::string_view name) const { return Call(c, name, OperationArgument{}); }

bool OperationTable::Call(Component& c, std::string_view name, const std::string& arg) const {
    return Call(c, name, OperationArgument{arg});
}

bool OperationTable::Call(Component& c, std::string_view name, const OperationArgument& arg) const {
    auto it = ops_.find(std::string(name));
    if (it == ops_.end()) return false;
    OperationArgument converted;
    std::string error = Convert(arg, it->second.kind, converted);
    // A failed conversion still returns true, because the result only tells whether the name is
    // known. Callers cannot read it as "the member ran".
    if (!error.empty()) {
        Debug::LogError("{}.{}: {} (it takes {})", c.ClassName(), name, error, KindName(it->second.kind));
        return true;
    }
    it->second.call(c, converted);
    return true;
}

const OperationTable& OperationTable::Empty() {
    // One shared instance, so the reference handed out by the default Operations() stays valid.
    static const OperationTable empty;
    return empty;
}

Component::Component() = default;
Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

Component::EnabledFlag& Component::EnabledFlag::operator=(bool v) {
    // Assigning the current value does nothing, so OnEnable and OnDisable are not asked for twice.
    if (value_ == v) return *this;
    // Stored before the engine is told, so code run from the hooks already sees the new value.
    value_ = v;
    Component& c = owner_;
    // Without an object or an engine only the value is kept, and no hook runs.
    if (!c.gameObject_) return *this;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return *this;
    // Done even for a component that is no longer alive; only the activation below is skipped for
    // it.
    e->RefreshCallable(c);
    if (!c.isAlive()) return *this;
    if (v)
        e->ActivateComponent(c);
    else
        e->DeactivateComponent(c);
    return *this;
}

// Tests the object link before using it, so a component without an object counts as inactive.
bool Component::isActiveAndEnabled() const { return enabled.value_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::Invoke(std::string_view operation, float delay) {
    // The last argument is the repeat interval; 0.0 here means a single run.
    Engine::Current().ScheduleInvoke(*this, operation, delay, 0.0);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float repeatRate) {
    // Zero is the interval Invoke passes for a single run, so it cannot stand for a repeat; the
    // request is logged and dropped.
    if (repeatRate <= 0.0f) {
        Debug::LogError("InvokeRepeating {}.{}: the repeat rate must be above 0 (got {})", name(), operation,
                        repeatRate);
        return;
    }
    Engine::Current().ScheduleInvoke(*this, operation, delay, repeatRate);
}

void Component::CancelInvoke(std::string_view operation) { Engine::Current().CancelInvokes(*this, operation, false); }
// The flag `true` selects every operation of this component, so the name is left empty.
void Component::CancelInvoke() { Engine::Current().CancelInvokes(*this, {}, true); }
bool Component::IsInvoking(std::string_view operation) const {
    return Engine::Current().HasInvoke(*this, operation, false);
}
bool Component::IsInvoking() const { return Engine::Current().HasInvoke(*this, {}, true); }

CoroutineHandle Component::StartCoroutine(Coroutine&& routine) {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return engine::StartCoroutine(std::move(routine), this);
}
void Component::StopCoroutine(const CoroutineHandle& handle) {
    // Stop() is not const, so a copy is used. Both handles share one state, so the request reaches
    // the running coroutine, and an empty handle is ignored.
    CoroutineHandle h = handle;
    h.Stop();
}
void Component::StopAllCoroutines() { Engine::Current().StopCoroutinesOf(this); }

}  // namespace engine
