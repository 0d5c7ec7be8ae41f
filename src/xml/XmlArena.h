#pragma once

#include <cstddef>
#include <memory>

// Memory of its own for one parsed document. While a thread parses inside an
// arena's scope, every block libxml2 asks for is cut in turn from the arena's
// slot of one address range reserved for the process; libxml2's free of a
// block of that range does nothing, and the slot is given back whole when the
// document has been freed. A document of millions of small nodes is then
// released by one walk over it, with no frees for the heap to merge afterwards.
//
// Blocks asked for outside an arena's scope come from the heap as before, also
// those a document parsed into an arena gets when it is changed later, and are
// freed as before. So a document parsed into an arena may be read and changed
// freely, but none of its nodes may be moved into another document, and the
// arena must outlive the document (TXMLDocHelper keeps the two together).
// When the range cannot be reserved, all slots are taken or a slot is full,
// blocks come from the heap: slower, never wrong.
class TXmlArena
{
public:
    // An arena on a free slot; nullptr when there is none.
    static std::unique_ptr<TXmlArena> Open();
    // Gives the slot back; every document parsed into the arena must be freed before.
    ~TXmlArena();
    TXmlArena(const TXmlArena&) = delete;
    TXmlArena& operator=(const TXmlArena&) = delete;

    // The bytes cut from the slot since the arena was opened.
    std::size_t Used() const;
    // True for a block of this arena.
    bool Contains(const void* block) const;

    // While it lasts, libxml2's blocks asked for on the calling thread come from the arena.
    class TScope
    {
    public:
        explicit TScope(TXmlArena* arena);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TXmlArena* m_outer;
    };

    // Cuts a block of the size from the slot; nullptr when the slot is full.
    void* Allocate(std::size_t size);
    // The block grown or shrunk in place when it is the last one cut; nullptr otherwise.
    void* ResizeLast(void* block, std::size_t size);

private:
    TXmlArena(int slot, char* base);
    bool Commit(char* end);

    int m_slot;
    char* m_base;
    char* m_next;
    char* m_committed;
};

// Routes libxml2's allocation through the arenas; done once, before the parser
// is initialised (InitXmlLibraries). Blocks libxml2 had from the heap before
// stay valid and are freed to the heap.
void InstallXmlArenas();
// The size libxml2 asked for when the arena's block was cut.
std::size_t XmlArenaBlockSize(const void* block);
