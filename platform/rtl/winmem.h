#pragma once
// Moveable global memory blocks behind handles, as the desktop clipboard exchanges them.
#include <cstddef>
#include <cstdint>

using HGLOBAL = std::uintptr_t;

constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;

// A new block of at least size bytes (rounded up to whole paragraphs), or 0.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t size);
// The block's address, counting one lock; null for an unknown handle.
void *GlobalLock(HGLOBAL handle);
// Ends one lock; false when the block is no longer locked.
bool GlobalUnlock(HGLOBAL handle);
// The block's size in bytes (may exceed what was asked); 0 for an unknown handle.
std::uint32_t GlobalSize(HGLOBAL handle);
// Frees the block; returns 0 on success, the handle when it is unknown.
HGLOBAL GlobalFree(HGLOBAL handle);

// Fault hook for tests: the next `count` allocations fail as if memory were exhausted.
void GlobalAllocFailNext(int count);
// Number of blocks currently allocated (for leak checks in tests).
std::size_t GlobalBlockCount();
