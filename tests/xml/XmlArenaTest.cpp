/*
 * Compares documents parsed into an arena of their own with the same files parsed on the heap:
 * they must save to the same bytes, before and after libxml2 has changed them, and report the same
 * fault. Loaded chooses the kind of memory, Change alters the tree and SavedBytes_XmlArenaTest
 * gives the bytes to compare. Other tests open TXmlArena directly to check where blocks come from,
 * how they are aligned, what happens when no slot is left, and that several threads can parse at
 * once.
 */
#include "TempDir.h"
#include "XmlTestSupport.h"

#include "xml/XMLDocHelper.h"
#include "xml/XmlArena.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <libxml/xmlmemory.h>

#include <malloc.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Namespaces, attributes, entities split into several texts, CDATA, comments,
// processing instructions, Cyrillic in a single-byte code page and short texts
// (kept inside their nodes).
const QByteArray kFile = QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                    "<r xmlns=\"urn:a\" xmlns:b=\"urn:b\" v=\"1\">\n"
                                    " <b:x b:at=\"&amp;&lt;\">\xC0\xEA\xF6\xE8\xFF &amp; \xCE\xCE\xCE \xF1\xF2\xE0\xE2\xEA\xE0</b:x>\n"
                                    " <!-- \xEA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9 -->\n"
                                    " <?pi data?>\n"
                                    " <y><![CDATA[<not markup>]]></y>\n"
                                    " <z/>\n"
                                    " <s id=\"7\">ab</s>\n"
                                    "</r>\n");

// Gives the document's saved form, in which two documents can be compared whatever memory their
// nodes lie in.
QByteArray SavedBytes_XmlArenaTest(TXMLDocHelper& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.SaveToStream(buffer);
    return buffer.data();
}

std::unique_ptr<TXMLDocHelper> Loaded(const QString& file, bool ownMemory)
{
    auto doc = std::make_unique<TXMLDocHelper>();
    // Both settings are made before the load, as they govern how the file is parsed.
    doc->SetValidateOnParse(false);
    doc->SetOwnMemory(ownMemory);
    doc->LoadFromFile(file);
    return doc;
}

// Changes that make libxml2 grow, replace and free parsed texts and nodes, and
// add nodes of its own.
void Change(TXMLDocHelper& doc)
{
    xmlNodePtr root = doc.Root();
    xmlNodePtr x = doc.NodeByNameDepth(root, QStringLiteral("b:x"), 1);
    // Returns from Change alone when it fails; the calling test goes on.
    ASSERT_NE(x, nullptr);
    // Grows the first text of x, a block made by the parse, while the tree is no longer being
    // parsed.
    xmlNodeAddContent(x->children, reinterpret_cast<const xmlChar*>(" appended"));
    // The new value is longer than the parsed "1", so it cannot simply take that one's place.
    doc.SetAttrText(root, QStringLiteral("v"), QStringLiteral("a longer value than the parsed one"));
    doc.DeleteAttribute(x, QStringLiteral("b:at"));
    xmlNodePtr y = doc.NodeByNameDepth(root, QStringLiteral("y"), 1);
    // Replacing the content frees the parsed CDATA node and puts a new text there.
    xmlNodeSetContent(y, reinterpret_cast<const xmlChar*>("replaced"));
    // These nodes are new, so one tree now mixes parsed blocks with later ones. The loop must also
    // run before z's first child is changed below, because z is empty in the file.
    for (int i = 0; i < 50; ++i)
        doc.AppendChild(doc.NodeByNameDepth(root, QStringLiteral("z"), 1), QStringLiteral("n"), i);
    xmlNodePtr s = doc.NodeByNameDepth(root, QStringLiteral("s"), 1);
    // A text has no attributes, however it is kept.
    EXPECT_EQ(doc.AttrText(s->children, QStringLiteral("id")), QString());
    xmlNodeAddContent(s->children, reinterpret_cast<const xmlChar*>("cd"));
    xmlNodeSetContent(doc.NodeByNameDepth(root, QStringLiteral("z"), 1)->children, reinterpret_cast<const xmlChar*>("0"));
    xmlNodePtr gone = doc.NodeByNameDepth(root, QStringLiteral("y"), 1);
    // xmlFreeNode does not take a node out of its tree, so it has to be unlinked first; otherwise
    // its parent and siblings would keep pointing to freed memory.
    xmlUnlinkNode(gone);
    xmlFreeNode(gone);
}

TEST(XmlArena, FileParsedIntoOwnMemoryReadsAndChangesAsFromTheHeap)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("d.xml"), kFile);
    const auto heap = Loaded(file, false);
    const auto own = Loaded(file, true);
    ASSERT_EQ(own->ParseError().ErrorCode, 0);
    EXPECT_EQ(SavedBytes_XmlArenaTest(*own), SavedBytes_XmlArenaTest(*heap));
    // The same changes are made to both trees, with the heap's result as the reference for the
    // arena's.
    Change(*heap);
    Change(*own);
    EXPECT_EQ(SavedBytes_XmlArenaTest(*own), SavedBytes_XmlArenaTest(*heap));
}

TEST(XmlArena, FaultOfAFileParsedIntoOwnMemoryIsTheHeapParsesFault)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("bad.xml"), "<r>\n <a>text</b>\n</r>\n");
    const auto heap = Loaded(file, false);
    const auto own = Loaded(file, true);
    EXPECT_EQ(own->Root(), nullptr);
    EXPECT_NE(own->ParseError().ErrorCode, 0);
    EXPECT_EQ(own->ParseError().ErrorCode, heap->ParseError().ErrorCode);
    EXPECT_EQ(own->ParseError().Reason, heap->ParseError().Reason);
    EXPECT_EQ(own->ParseError().Line, 2);
}

TEST(XmlArena, ParsedChangedAndFreedAgainAndAgainLeavesNothingOnTheHeap)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("d.xml"), kFile);
    // The first rounds set up what stays (the code page's converter, caches).
    for (int i = 0; i < 3; ++i) {
        auto doc = Loaded(file, true);
        Change(*doc);
    }
    // uordblks counts the bytes in use on the heap as glibc sees them.
    const std::size_t before = mallinfo2().uordblks;
    // Many rounds make a small leak visible: 100 bytes lost per round would add up to 20000, above
    // the 16384 allowed below.
    for (int i = 0; i < 200; ++i) {
        auto doc = Loaded(file, true);
        Change(*doc);
    }
    // The changes' blocks come from the heap and must go back with the document.
    EXPECT_LT(mallinfo2().uordblks, before + 16 * 1024);
}

TEST(XmlArena, BlocksComeFromTheArenaOnlyWithinItsScope)
{
    const std::unique_ptr<TXmlArena> arena = TXmlArena::Open();
    // Open gives null when no slot is free, and the rest of the test needs an arena.
    ASSERT_NE(arena, nullptr);
    void* outside = xmlMalloc(40);
    void* inside = nullptr;
    void* grown = nullptr;
    {
        // While the scope lives, xmlMalloc and its relatives take their blocks from this arena;
        // the block cut before it came from the heap.
        const TXmlArena::TScope scope(arena.get());
        inside = xmlMalloc(40);
        std::memset(inside, 'a', 40);
        // The last block cut grows where it is.
        grown = xmlRealloc(inside, 4000);
        // Comes after the growing on purpose: had the copy been cut first, the 40-byte block would
        // no longer be the last one.
        char* copy = xmlMemStrdup("copied");
        EXPECT_TRUE(arena->Contains(copy));
        EXPECT_STREQ(copy, "copied");
    }
    EXPECT_FALSE(arena->Contains(outside));
    EXPECT_TRUE(arena->Contains(inside));
    EXPECT_EQ(grown, inside);
    EXPECT_EQ(XmlArenaBlockSize(grown), 4000u);
    // Grown outside the scope, the block moves to the heap with its bytes.
    void* moved = xmlRealloc(grown, 8000);
    EXPECT_FALSE(arena->Contains(moved));
    // Of the 4000 bytes only the first 40 were written, so no more than these can be compared.
    EXPECT_EQ(std::memcmp(moved, std::string(40, 'a').data(), 40), 0);
    xmlFree(moved);
    xmlFree(outside);
    xmlFree(inside); // nothing to do
    // Moving the block to the heap and freeing it do not lower the count: the arena still reports
    // its 4000 bytes.
    EXPECT_GE(arena->Used(), 4000u);
}

TEST(XmlArena, BlocksBeginOn16Bytes)
{
    const std::unique_ptr<TXmlArena> arena = TXmlArena::Open();
    ASSERT_NE(arena, nullptr);
    const TXmlArena::TScope scope(arena.get());
    // The sizes lie on both sides of 8 and 16: after a block of 1 byte the next one must still
    // begin on a multiple of 16, so odd sizes have to be rounded up.
    for (std::size_t size : {1, 7, 8, 9, 15, 16, 17, 120, 1000})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(xmlMalloc(size)) % 16, 0u) << size;
}

TEST(XmlArena, WhenEverySlotIsTakenFilesAreParsedOnTheHeap)
{
    std::vector<std::unique_ptr<TXmlArena>> taken;
    // Takes arenas until Open gives null; keeping them in the list keeps their slots occupied.
    while (auto arena = TXmlArena::Open())
        taken.push_back(std::move(arena));
    EXPECT_FALSE(taken.empty());
    TempDir dir;
    const QString file = dir.write(QStringLiteral("d.xml"), kFile);
    // Asks for memory of its own while no slot is left. The load must still succeed and give the
    // same bytes as a plain heap parse.
    const auto own = Loaded(file, true);
    EXPECT_EQ(SavedBytes_XmlArenaTest(*own), SavedBytes_XmlArenaTest(*Loaded(file, false)));
    // Destroying one arena gives its slot back.
    taken.pop_back();
    // A slot given back is open again.
    EXPECT_NE(TXmlArena::Open(), nullptr);
}

TEST(XmlArena, ThreadsParseIntoArenasOfTheirOwnAtOnce)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("d.xml"), kFile);
    const QByteArray expected = SavedBytes_XmlArenaTest(*Loaded(file, false));
    std::vector<std::thread> threads;
    // One counter per thread, read after the joins, so no lock is needed and the check itself runs
    // on the main thread.
    std::vector<int> matches(4, 0);
    // The thread's number is captured by value, because the loop goes on changing t while the
    // threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const auto own = Loaded(file, true);
                matches[t] += SavedBytes_XmlArenaTest(*own) == expected ? 1 : 0;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each of the four threads must have matched in all 50 of its rounds.
    EXPECT_EQ(matches, std::vector<int>(4, 50));
}

} // namespace
