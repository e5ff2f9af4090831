#pragma once
// CircularBuffer: a fixed-capacity ring of the last N values pushed (a plot's history, a
// telemetry trace). The storage is allocated once, at construction; Push never allocates and, once
// the buffer is full, overwrites the oldest value. Index 0 is the oldest value held, size() − 1
// the newest.
//
//   vehicle::CircularBuffer<float> rpm(300);   // the last 300 physics steps
//   rpm.Push(engineRpm);
//   for (std::size_t i = 0; i < rpm.size(); ++i) Plot(i, rpm[i]);

#include <cassert>
#include <cstddef>
#include <vector>

namespace vehicle {

template <typename T>
class CircularBuffer {
public:
    /// A buffer holding at most `capacity` values (a capacity of 0 is taken as 1).
    explicit CircularBuffer(std::size_t capacity) : m_items(capacity > 0 ? capacity : 1) {}

    std::size_t capacity() const { return m_items.size(); }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool full() const { return m_count == m_items.size(); }

    /// Appends a value; when full, the oldest one is dropped.
    void Push(const T& value) {
        m_items[m_head] = value;
        m_head = m_head + 1 == m_items.size() ? 0 : m_head + 1;
        if (m_count < m_items.size()) ++m_count;
    }
    /// Removes and returns the oldest value. The buffer must not be empty.
    T PopOldest() {
        assert(m_count > 0 && "CircularBuffer::PopOldest on an empty buffer: check empty() first");
        T value = m_items[Slot(0)];
        --m_count;
        return value;
    }
    /// Forgets every value (the capacity stays).
    void Clear() {
        m_head = 0;
        m_count = 0;
    }

    /// The i-th value held, 0 = the oldest. i must be below size().
    const T& operator[](std::size_t i) const {
        assert(i < m_count && "CircularBuffer index out of range: 0 is the oldest, size() - 1 the newest");
        return m_items[Slot(i)];
    }
    T& operator[](std::size_t i) {
        assert(i < m_count && "CircularBuffer index out of range: 0 is the oldest, size() - 1 the newest");
        return m_items[Slot(i)];
    }
    const T& oldest() const { return (*this)[0]; }
    const T& newest() const { return (*this)[m_count - 1]; }

private:
    std::size_t Slot(std::size_t i) const {
        // m_head is one past the newest; the oldest sits m_count slots behind it.
        std::size_t start = m_head + m_items.size() - m_count;
        std::size_t s = start + i;
        while (s >= m_items.size()) s -= m_items.size();
        return s;
    }

    std::vector<T> m_items;
    std::size_t m_head = 0;   ///< Where the next value goes
    std::size_t m_count = 0;  ///< Values held, ≤ capacity
};

}  // namespace vehicle
