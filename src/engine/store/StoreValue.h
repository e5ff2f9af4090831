#pragma once
// One saved value: a 32-bit signed integer or a 32-bit float. A key holds exactly one of them.

#include <cstdint>

namespace engine {

struct StoreValue {
    enum class Type : std::uint8_t { Int = 0, Float = 1 };

    Type type = Type::Int;
    std::int32_t intValue = 0;  ///< Meaningful when type is Int.
    float floatValue = 0.0f;    ///< Meaningful when type is Float.

    static StoreValue Int(std::int32_t v) { return {Type::Int, v, 0.0f}; }
    static StoreValue Float(float v) { return {Type::Float, 0, v}; }

    friend bool operator==(const StoreValue& a, const StoreValue& b) {
        if (a.type != b.type) return false;
        // Floats compare by bit pattern so that a stored NaN equals itself.
        return a.type == Type::Int
                   ? a.intValue == b.intValue
                   : __builtin_bit_cast(std::uint32_t, a.floatValue) == __builtin_bit_cast(std::uint32_t, b.floatValue);
    }
};

}  // namespace engine
