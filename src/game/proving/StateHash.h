#pragma once
// StateHash: a 64-bit FNV-1a digest of simulation state, fed value by value. Floats are hashed by
// their bit pattern, so two runs hash equal only when they are bit for bit the same; -0 and +0
// differ and every NaN payload is its own value (a NaN anywhere shows as a changed hash).

#include <cstdint>
#include <cstring>
#include <string>

namespace game {

class StateHash {
public:
    void Add(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        AddBytes(&bits, sizeof bits);
    }
    void Add(int32_t value) { AddBytes(&value, sizeof value); }
    void Add(bool value) { Add(static_cast<int32_t>(value ? 1 : 0)); }

    uint64_t value() const { return m_hash; }
    /// The digest as 16 lower-case hex digits (what the run report carries).
    std::string hex() const;

private:
    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_hash ^= p[i];
            m_hash *= 0x100000001b3ull;
        }
    }

    uint64_t m_hash = 0xcbf29ce484222325ull;
};

}  // namespace game
