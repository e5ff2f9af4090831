/*
 * Numbers resources from a counter and gathers released ids, while collecting is on, until
 * TakeReleased empties the list.
 */
#include "engine/render/GpuReleaseQueue.h"

namespace engine {

namespace {
std::uint64_t g_nextId = 0;
bool g_collecting = false;
std::vector<std::uint64_t>& Released() {
    static std::vector<std::uint64_t> ids;
    return ids;
}
}  // namespace

std::uint64_t GpuReleaseQueue::NextId() { return ++g_nextId; }

void GpuReleaseQueue::Release(std::uint64_t id) {
    if (id != 0 && g_collecting) Released().push_back(id);
}

void GpuReleaseQueue::SetCollecting(bool collecting) {
    g_collecting = collecting;
    // Ids not yet taken are dropped when collecting ends.
    if (!collecting) Released().clear();
}

std::vector<std::uint64_t> GpuReleaseQueue::TakeReleased() {
    std::vector<std::uint64_t> out;
    out.swap(Released());
    return out;
}

}  // namespace engine
