// The file list of the transit file page: names of added files, what a save
// writes and deletes, and each save linking its own files.
#include "pages/transit/TranzitFileList.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "documents/transit/TranzitCreation.h"

#include "../documents/CountersTestSupport.h"
#include "ErrorOf.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Combines a database with running counters and a temporary directory that holds both the chosen
// files and the program's own temporary ones.
class TranzitFileListTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // A skip or failure in the base set-up does not end this method, so it has to be asked for
        // before the counters are started.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        // The parameter only names the directory; the next line creates it, so that it exists
        // before a test stores anything.
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_files.file(QStringLiteral("temp")));
        QDir().mkpath(m_files.file(QStringLiteral("temp")));
    }

    // Every call uses the same number, date and parties, so two documents differ only in the keys
    // returned: DocId for the file links and TranzitDocId for the transit details.
    TCreatedTranzitDoc NewDoc()
    {
        TNewTranzitDoc doc;
        doc.OrderType = QStringLiteral("KVB0STND");
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("7");
        return CreateTranzitDoc(doc);
    }

    // Writes the file to be chosen and returns its path. Calling it again with the same name
    // writes to the same path, so two entries of one list may share a source and differ only in
    // their stored names.
    QString Source(const QString& name, const QByteArray& body)
    {
        m_files.write(QStringLiteral("chosen/") + name, body);
        return m_files.file(QStringLiteral("chosen/") + name);
    }

    // The page's way to add a chosen file: the free name of the stored name.
    void AddChosen(TTranzitFileList& list, const QString& name, const QByteArray& body = "text")
    {
        // The order matters: the name is first brought to its stored form and then made free among
        // the names in the list, because the list holds stored names.
        const QString stored = TTranzitFilePageRules::FreeFileName(TTranzitFilePageRules::StoredFileName(name), list.Names());
        list.Add(Source(name, body), stored, QStringLiteral("TRZT"));
    }

    // Names are sorted inside the aggregate, so the result does not depend on the order of the
    // inserts. A document without links gives NULL, which reads as an empty string.
    QString Linked(int docId)
    {
        return Scalar(QStringLiteral("select string_agg(f.file_name, ',' order by f.file_name) from doc_file df join files f "
                                     "on f.file_id = df.file_id where df.relation_type = 'TRNZT_FILE' and df.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    TempDir m_files;
};

TEST_F(TranzitFileListTest, AddedFilesTakeFreeNamesAndAnEmptyFileIsRefused)
{
    TTranzitFileList list;
    for (const char* name : {"a.txt", "a.txt", "readme", "readme", "sign.SGN"})
        AddChosen(list, QLatin1String(name));
    // The number goes before the extension, a.txt becoming a1.txt, and at the end of a name
    // without one, readme becoming readme1. The extension SGN is stored as ~SGN.
    EXPECT_EQ(list.Names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a1.txt"), QStringLiteral("readme"),
                                         QStringLiteral("readme1"), QStringLiteral("sign.~SGN")}));
    EXPECT_EQ(ErrorOf([&] { AddChosen(list, QStringLiteral("empty.txt"), QByteArray()); }),
              QStringLiteral("Невозможно добавить файл нулевой длины"));
    // The refused file must leave no entry behind: the five added before it are still the whole
    // list.
    EXPECT_EQ(list.Names().size(), 5);
    EXPECT_TRUE(list.Modified());
}

TEST_F(TranzitFileListTest, SavingStoresNewFilesAndDeletesRemovedOnesWithTheirLinks)
{
    const TCreatedTranzitDoc doc = NewDoc();
    TTranzitFileList list;
    AddChosen(list, QStringLiteral("one.txt"), "1");
    AddChosen(list, QStringLiteral("two.txt"), "22");
    // Save is called inside a transaction opened by the caller, so the file, its link and its
    // detail row are kept or dropped together.
    InThreadTransaction([&] { list.Save(doc.DocId, doc.TranzitDocId, true); });
    EXPECT_EQ(Linked(doc.DocId), QStringLiteral("one.txt,two.txt"));
    // Saving gives the entry the key of its stored file. It is remembered here to look for
    // leftovers once the file is removed.
    const int first = list.Entries()[0].FileId;
    EXPECT_GT(first, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_files_dtl where tranzit_doc_id = %1").arg(doc.TranzitDocId)).toInt(), 2);
    // The aggregate has no order, which does no harm because both files must give the same value.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(compressed || file_type, ',') from files where file_id in "
                                    "(select file_id from doc_file where doc_id = %1)").arg(doc.DocId)).toString(),
              QStringLiteral("YTRZT,YTRZT"));

    // A second list is loaded from the database, so the removal concerns a stored file and not one
    // added in the same session.
    TTranzitFileList again;
    again.Load(doc.DocId, false);
    ASSERT_EQ(again.Names(), (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    // Removing changes only the list; the rows go when it is saved. Names are sorted as loaded, so
    // index 0 is one.txt, the file whose key was kept.
    again.Remove(0);
    InThreadTransaction([&] { again.Save(doc.DocId, doc.TranzitDocId, true); });
    EXPECT_EQ(Linked(doc.DocId), QStringLiteral("two.txt"));
    // The key is looked for in the link, the details and the file itself, since a row left in one
    // of them would be an orphan.
    for (const char* table : {"doc_file", "tranzit_files_dtl", "files"})
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from %1 where file_id = %2").arg(QLatin1String(table)).arg(first)).toInt(), 0)
            << table;
    EXPECT_FALSE(again.Modified());
}

// Two workstations saving at once: each document links the file its own insert made.
TEST_F(TranzitFileListTest, TwoSessionsSavingAtOnceLinkEachItsOwnFile)
{
    const TCreatedTranzitDoc mine = NewDoc();
    const TCreatedTranzitDoc theirs = NewDoc();
    TTranzitFileList myList;
    AddChosen(myList, QStringLiteral("mine.txt"));
    // The saves are nested on purpose: mine is written but not committed, theirs is written and
    // committed on another connection, and only then does the outer transaction end. Each session
    // uses its own list.
    InThreadTransaction([&] {
        myList.Save(mine.DocId, mine.TranzitDocId, false);
        // The other session stores its file while this one's transaction is still open.
        WithOwnConnection(QStringLiteral("other"), [&] {
            TTranzitFileList theirList;
            AddChosen(theirList, QStringLiteral("theirs.txt"));
            InThreadTransaction([&] { theirList.Save(theirs.DocId, theirs.TranzitDocId, false); });
        });
    });
    // Both links are read after the two transactions have ended, so a file linked to the wrong
    // document would show under either key.
    EXPECT_EQ(Linked(mine.DocId), QStringLiteral("mine.txt"));
    EXPECT_EQ(Linked(theirs.DocId), QStringLiteral("theirs.txt"));
}

} // namespace
