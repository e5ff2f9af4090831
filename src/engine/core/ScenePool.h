#pragma once
// ScenePool: the memory of game objects and components. Fresh blocks are cut one after the other
// from chunks of 64 KiB, so that a tree built in one go (a car: its objects, transforms and
// components) lies back to back in memory, in the order it was made, and the processor's own
// prefetching finds it; a freed block is kept for the next object of the same size class. Every
// block is aligned to a cache line.
//
// Scene objects are made and removed on the main thread only (as everything in the engine
// layer), so there is no lock. Under AddressSanitizer every block comes from the global heap,
// so that use after free is still caught.

#include <cstddef>

namespace engine::scene_pool {

/// A block of at least `size` bytes aligned to 64; blocks over 4 KiB come from the global heap.
void* Allocate(std::size_t size);
/// Gives back a block from Allocate with the same `size`. Null is ignored.
void Free(void* p, std::size_t size) noexcept;
/// Bytes the pool holds from the heap without having handed them out (free blocks and the rest
/// of the current chunk): what the heap counts as in use but no object uses.
std::size_t IdleBytes();

}  // namespace engine::scene_pool
