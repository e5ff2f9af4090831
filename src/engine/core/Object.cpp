/*
 * Numbers objects, clears the cell their Refs share on destruction, and builds readable class
 * names.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++) {}

Object::~Object() {
    if (life_) *life_ = nullptr;
}

std::string Object::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    // __cxa_demangle returns malloc memory, or null on failure, which free accepts.
    std::free(d);
    return out;
}

}  // namespace engine
