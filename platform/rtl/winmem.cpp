/*
 * Keeps memory blocks in one process-wide table and finds them by handle. GlobalAlloc enters a
 * block, GlobalLock counts a lock and gives out its address, and GlobalFree erases it. The
 * functions hold the heap's mutex while they use the table, but callers read and write the bytes
 * outside it.
 */
#include "winmem.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    // Locks not yet ended; the count decides only what GlobalUnlock answers.
    int locks = 0;
};

struct Heap {
    std::mutex mutex;
    // A block's bytes are sized once, before it is entered, so the address from GlobalLock holds
    // until GlobalFree.
    std::map<HGLOBAL, std::unique_ptr<Block>> blocks;
    // Starts above 0, the failure result, and only counts up, so a freed handle is not soon
    // reused.
    HGLOBAL next = 0x1000;
    int failures = 0;
};

Heap &heap()
{
    static Heap h;
    return h;
}

constexpr std::size_t Paragraph = 16;

} // namespace

HGLOBAL GlobalAlloc(unsigned, std::size_t size)
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    if (h.failures > 0) {
        --h.failures;
        return 0;
    }
    // Size 7 becomes 22 / 16 * 16 = 16, size 16 stays 16, and size 0 gives an empty block.
    auto block = std::make_unique<Block>();
    // Whole paragraphs, zero-filled: the size reported may exceed the size asked.
    block->bytes.assign((size + Paragraph - 1) / Paragraph * Paragraph, 0);
    HGLOBAL handle = h.next;
    h.next += 4;
    h.blocks.emplace(handle, std::move(block));
    return handle;
}

void *GlobalLock(HGLOBAL handle)
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(handle);
    if (it == h.blocks.end())
        return nullptr;
    ++it->second->locks;
    // An empty block still has an address.
    static unsigned char empty;
    return it->second->bytes.empty() ? &empty : it->second->bytes.data();
}

bool GlobalUnlock(HGLOBAL handle)
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(handle);
    if (it == h.blocks.end() || it->second->locks == 0)
        return false;
    // After two locks the first unlock returns true and the second false.
    return --it->second->locks > 0;
}

std::uint32_t GlobalSize(HGLOBAL handle)
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(handle);
    return it == h.blocks.end() ? 0 : std::uint32_t(it->second->bytes.size());
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    return h.blocks.erase(handle) ? 0 : handle;
}

void GlobalAllocFailNext(int count)
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    h.failures = count;
}

std::size_t GlobalBlockCount()
{
    Heap &h = heap();
    std::lock_guard lock(h.mutex);
    return h.blocks.size();
}
