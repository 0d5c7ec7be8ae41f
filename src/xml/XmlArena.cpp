#include "xml/XmlArena.h"

#include <libxml/xmlmemory.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Eight slots of 2 GiB of address space (only what is used is ever backed by
// memory): a document of a file of a few hundred megabytes still fits; more
// spills to the heap.
constexpr int kSlots = 8;
constexpr std::size_t kSlotSize = std::size_t(2) << 30;
// Made readable and writable in steps of this.
constexpr std::size_t kCommitStep = std::size_t(16) << 20;
// What a slot given back keeps for its next arena as it is; the kernel may take
// back the pages beyond when it needs them.
constexpr std::size_t kKept = std::size_t(64) << 20;
// Each block is preceded by its size; blocks begin on 16 bytes, as the heap's do.
constexpr std::size_t kAlign = 16;
constexpr std::size_t kHeader = sizeof(std::size_t);

std::once_flag g_reserved;
char* g_range = nullptr;
std::mutex g_slotMutex;
bool g_slotTaken[kSlots] = {};
// How much of each slot is readable and writable; kept when the slot is given
// back (its pages then left to the kernel to take when it needs them).
char* g_slotCommitted[kSlots] = {};

thread_local TXmlArena* t_arena = nullptr;

bool InRange(const void* block)
{
    return g_range && std::uintptr_t(block) - std::uintptr_t(g_range) < std::uintptr_t(kSlots) * kSlotSize;
}

std::size_t BlockSpan(std::size_t size)
{
    return (std::max<std::size_t>(size, 1) + kHeader + kAlign - 1) & ~(kAlign - 1);
}

void* Allocate(std::size_t size)
{
    if (TXmlArena* arena = t_arena)
        if (void* block = arena->Allocate(size))
            return block;
    return std::malloc(size);
}

void Free(void* block)
{
    if (!InRange(block))
        std::free(block);
}

void* Reallocate(void* block, std::size_t size)
{
    if (!block)
        return Allocate(size);
    if (!InRange(block))
        return std::realloc(block, size);
    if (TXmlArena* arena = t_arena)
        if (void* resized = arena->ResizeLast(block, size))
            return resized;
    void* moved = Allocate(size);
    if (moved)
        std::memcpy(moved, block, std::min(size, XmlArenaBlockSize(block)));
    return moved;
}

char* Duplicate(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocate(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

} // namespace

void InstallXmlArenas()
{
    std::call_once(g_reserved, [] {
        void* range = mmap(nullptr, kSlots * kSlotSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return;
        g_range = static_cast<char*>(range);
        for (int slot = 0; slot < kSlots; ++slot)
            g_slotCommitted[slot] = g_range + slot * kSlotSize;
        xmlMemSetup(Free, Allocate, Reallocate, Duplicate);
    });
}

std::size_t XmlArenaBlockSize(const void* block)
{
    std::size_t size = 0;
    std::memcpy(&size, static_cast<const char*>(block) - kHeader, sizeof size);
    return size;
}

std::unique_ptr<TXmlArena> TXmlArena::Open()
{
    InstallXmlArenas();
    if (!g_range)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_slotMutex);
    for (int slot = 0; slot < kSlots; ++slot)
        if (!g_slotTaken[slot]) {
            g_slotTaken[slot] = true;
            return std::unique_ptr<TXmlArena>(new TXmlArena(slot, g_range + slot * kSlotSize));
        }
    return nullptr;
}

TXmlArena::TXmlArena(int slot, char* base)
    : m_slot(slot)
    , m_base(base)
    // The first header sits just before a 16-byte boundary.
    , m_next(base + kAlign - kHeader)
    , m_committed(g_slotCommitted[slot])
{
}

TXmlArena::~TXmlArena()
{
    // The pages stay mapped for the slot's next arena; beyond the first ones
    // the kernel may take them back meanwhile (zero-filled pages then come
    // back on first touch).
    char* const spare = m_base + kKept;
    const std::uintptr_t page = std::uintptr_t(getpagesize());
    char* const used = reinterpret_cast<char*>((std::uintptr_t(m_next) + page - 1) & ~(page - 1));
    if (used > spare && madvise(spare, std::size_t(used - spare), MADV_FREE) != 0)
        madvise(spare, std::size_t(used - spare), MADV_DONTNEED);
    std::lock_guard<std::mutex> lock(g_slotMutex);
    g_slotCommitted[m_slot] = m_committed;
    g_slotTaken[m_slot] = false;
}

std::size_t TXmlArena::Used() const
{
    return std::size_t(m_next - m_base) - (kAlign - kHeader);
}

bool TXmlArena::Contains(const void* block) const
{
    return block >= m_base && block < m_next;
}

bool TXmlArena::Commit(char* end)
{
    if (end <= m_committed)
        return true;
    if (end > m_base + kSlotSize)
        return false;
    const std::size_t step = std::max<std::size_t>(kCommitStep, std::size_t(end - m_committed));
    const std::size_t grow = std::min(step, std::size_t(m_base + kSlotSize - m_committed));
    if (mprotect(m_committed, grow, PROT_READ | PROT_WRITE) != 0)
        return false;
    m_committed += grow;
    return true;
}

void* TXmlArena::Allocate(std::size_t size)
{
    if (size > kSlotSize)
        return nullptr;
    char* const header = m_next;
    char* const end = header + BlockSpan(size);
    if (!Commit(end))
        return nullptr;
    std::memcpy(header, &size, sizeof size);
    m_next = end;
    return header + kHeader;
}

void* TXmlArena::ResizeLast(void* block, std::size_t size)
{
    char* const header = static_cast<char*>(block) - kHeader;
    if (!Contains(block) || header + BlockSpan(XmlArenaBlockSize(block)) != m_next || size > kSlotSize)
        return nullptr;
    char* const end = header + BlockSpan(size);
    if (!Commit(end))
        return nullptr;
    std::memcpy(header, &size, sizeof size);
    m_next = end;
    return block;
}

TXmlArena::TScope::TScope(TXmlArena* arena) : m_outer(t_arena)
{
    t_arena = arena;
}

TXmlArena::TScope::~TScope()
{
    t_arena = m_outer;
}
