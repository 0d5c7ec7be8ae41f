/*
 * Checks that one mapping tree carries a document in three directions: from tables to an XML file,
 * from the file back to tables, and from one document's rows to another's. The tests' own unloader
 * builds the tree for a document id, with orders at the root, t54_head below it and t54_party
 * below that. The fixture fills those tables, and the tests compare files and rows after
 * UnloadToFile, LoadFromFile and CopyBody. The root row in orders decides whether a document is
 * written or copied at all. The last test reads form codes from small files.
 */
#include "MappingTestSupport.h"

#include "TempDir.h"
#include "unloaders/iso/ISODocumentUnloader.h"
#include "xml/LoadExceptions.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TUnloaderRegistration TestRegistration()
{
    TUnloaderRegistration row;
    row.ClassName = QStringLiteral("TTestISOUnloader");
    row.DocType = QStringLiteral("Document");
    row.Version = QStringLiteral("1");
    // The fixture creates its orders with this same 214, and the form code TST01 set below is the
    // one the last test expects to be recognised.
    row.OrderDescIds = {214};
    row.FormCode = QStringLiteral("TST01");
    return row;
}

// A format of the tests' own: the order's head (t54_head) below the
// document element, with its parties.
class TTestISOUnloader : public TISONotificationUnloader
{
public:
    TTestISOUnloader() : TISONotificationUnloader(TestRegistration()) {}

protected:
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override
    {
        auto root = std::make_unique<TNavigationMap>(nullptr, QStringLiteral("Document"), QStringLiteral("orders"));
        root->SetPrimaryKey(std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId));
        auto* head = new TSingleMap(root.get(), QStringLiteral("Hdr"), QStringLiteral("t54_head"));
        // One field serves as both keys because doc_id alone identifies the t54_head row and also
        // ties it to its order.
        const IMappedFieldPtr key = std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId);
        head->SetPrimaryKey(key);
        head->SetForeignKey(key);
        head->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Title"), QStringLiteral("title")));
        head->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Note"), QStringLiteral("note")));
        // written only: neither read back nor copied
        head->AddField(std::make_shared<TXMLStaticField>(doc, QStringLiteral("TST01"), QStringLiteral("Svc")));
        auto* party = new TMultipleMap(head, QStringList{QStringLiteral("Note")}, QStringLiteral("\\Pty"),
                                       QStringLiteral("t54_party"));
        // Party ids come from a generator, so loaded or copied parties get ids of their own beside
        // the originals. The foreign key is given no value here, unlike the head's, and follows
        // the parent map.
        party->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("party_id"),
                                                                         QStringLiteral("T54_PARTY_ID")));
        party->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("doc_id")));
        party->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Nm"), QStringLiteral("name")));
        return root;
    }
};

class ISOUnloaderBase : public MappingTest
{
protected:
    // An order with its head and parties; its document id.
    int AddHead(const QString& title, const QString& parties)
    {
        // Title and names are pasted into the SQL as they stand, so callers pass literals such as
        // 'T' or null, quotes included. Party ids run from doc * 10 + 1: document 7 gets 71, 72
        // and so on, which keeps up to ten parties apart from those of document 8.
        const int doc = AddOrder(214);
        Exec(QStringLiteral("insert into t54_head (doc_id, title) values (%1, %2)").arg(doc).arg(title));
        int id = doc * 10;
        for (const QString& name : parties.split(QLatin1Char(','), Qt::SkipEmptyParts))
            Exec(QStringLiteral("insert into t54_party values (%1, %2, %3, null)").arg(++id).arg(doc).arg(name));
        return doc;
    }

    TTestISOUnloader unloader;
};

// The exchange file loses the elements left empty; the print file keeps the
// whole structure.
TEST_F(ISOUnloaderBase, OnlyThePrintFileKeepsEmptyElements)
{
    // The second party has a row but a null name, so its element has nothing in it: the exchange
    // file drops it and the print file keeps "<Pty/>". The null Note appears in neither, as a null
    // field creates no element.
    const int doc = AddHead(QStringLiteral("'T'"), QStringLiteral("'A',null"));
    const struct
    {
        bool forPrint;
        const char* body;
    } cases[] = {
        {false, "<Document><Hdr><Title>T</Title><Svc>TST01</Svc><Pty><Nm>A</Nm></Pty></Hdr></Document>"},
        {true, "<Document><Hdr><Title>T</Title><Svc>TST01</Svc><Pty><Nm>A</Nm></Pty><Pty/></Hdr></Document>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forPrint);
        const QString file = m_dir.file(c.forPrint ? QStringLiteral("print.xml") : QStringLiteral("exchange.xml"));
        unloader.UnloadToFile(doc, file, c.forPrint);
        EXPECT_EQ(Body(file), QLatin1String(c.body));
        EXPECT_TRUE(ReadFile(file).startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"));
    }
}

// A document without its order's row is not written: no file stands for it.
TEST_F(ISOUnloaderBase, ADocumentWithoutItsRootRowIsNotWritten)
{
    const int doc = AddHead(QStringLiteral("'T'"), QStringLiteral("'A'"));
    // The head and party rows stay, so it is the missing root row alone that makes the call throw.
    Exec(QStringLiteral("delete from orders where doc_id = %1").arg(doc));
    const QString file = m_dir.file(QStringLiteral("none.xml"));
    EXPECT_THROW(unloader.UnloadToFile(doc, file, false), Exception);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A written file loads into another document's tables as it was.
TEST_F(ISOUnloaderBase, AWrittenFileLoadsBack)
{
    // The Cyrillic title also shows that text survives the Windows-1251 encoding of the file in
    // both directions.
    const int doc = AddHead(QStringLiteral("'Заголовок'"), QStringLiteral("'A','B'"));
    const QString file = m_dir.file(QStringLiteral("doc.xml"));
    unloader.UnloadToFile(doc, file, false);
    const int loaded = AddOrder(214);
    unloader.LoadFromFile(file, loaded, 0);
    EXPECT_EQ(Column(QStringLiteral("select title from t54_head where doc_id = %1").arg(loaded)),
              QStringLiteral("Заголовок"));
    EXPECT_EQ(Parties(loaded), QStringLiteral("A/-,B/-"));
    EXPECT_EQ(unloader.DocId(), loaded);
}

// A file that cannot be read as a document is refused aloud, and nothing of
// it is stored.
TEST_F(ISOUnloaderBase, AFileThatDoesNotParseIsRefused)
{
    const int loaded = AddOrder(214);
    // The first body ends before its root is closed, the second has no bytes at all; both must
    // surface as ELoadOrder.
    const struct
    {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"broken.xml", "<Document><Hdr><Title>T</Title></Hdr>"},
        {"empty.xml", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_dir.write(QLatin1String(c.name), c.body);
        EXPECT_THROW(unloader.LoadFromFile(file, loaded, 0), ELoadOrder);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t54_head")).toInt(), 0);
}

// The copy follows the order's row: without it nothing is copied.
TEST_F(ISOUnloaderBase, CopyBodyFollowsTheOrdersRow)
{
    const int source = AddHead(QStringLiteral("'T'"), QStringLiteral("'A','B'"));
    const int destination = AddOrder(214);
    unloader.CopyBody(source, destination);
    EXPECT_EQ(Parties(destination), QStringLiteral("A/-,B/-"));

    // The orphan still has a head and a party, so an empty destination proves that copying starts
    // from the orders row. Unlike UnloadToFile, CopyBody does not throw for it.
    const int orphan = AddHead(QStringLiteral("'O'"), QStringLiteral("'C'"));
    Exec(QStringLiteral("delete from orders where doc_id = %1").arg(orphan));
    const int second = AddOrder(214);
    unloader.CopyBody(orphan, second);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t54_head where doc_id = %1").arg(second)).toInt(), 0);
    EXPECT_EQ(Parties(second), QString());
}

// The form code is "AppHdr/BizSvc" right below a root of the given name;
// names and codes are compared without regard to case.
TEST(ISOFormCode, TheFormCodeIsTheBusinessServiceBelowTheRoot)
{
    // The code comes back spelled as in the file, "tst01" in the first case. An AppHdr one level
    // too deep or under another root gives an empty string, and so does a file cut short, even
    // though its code stands before the break.
    const struct
    {
        const char* body;
        const char* code;
    } cases[] = {
        {"<DOCUMENT><apphdr><bizsvc>tst01</bizsvc></apphdr></DOCUMENT>", "tst01"},
        {"<Document><AppHdr><BizSvc>TST01</BizSvc></AppHdr><Body/></Document>", "TST01"},
        {"<Document><Body/></Document>", ""},
        {"<Document><Body><AppHdr><BizSvc>TST01</BizSvc></AppHdr></Body></Document>", ""},
        {"<Other><AppHdr><BizSvc>TST01</BizSvc></AppHdr></Other>", ""},
        {"<Document><AppHdr><BizSvc>TST01</BizSvc>", ""},
    };
    TempDir dir;
    const TTestISOUnloader unloader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const QString file = dir.write(QStringLiteral("f.xml"), QByteArray(c.body));
        const QString code = TISODocumentUnloader::ReadFormCodeOfFile(file, QStringLiteral("Document"));
        EXPECT_EQ(code, QLatin1String(c.code));
        // The registered code is TST01, so "tst01" must be accepted too; for the cases with no
        // code the left side is false without asking the unloader.
        EXPECT_EQ(!code.isEmpty() && unloader.IsMyFormCode(code, QString()), *c.code != 0);
    }
    EXPECT_FALSE(unloader.IsMyFormCode(QStringLiteral("TST02"), QString()));
}

} // namespace
