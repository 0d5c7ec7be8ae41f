/*
 * Tests what the unloaders inherit from their base: the document and version ids kept from the
 * last operation, the lifetime of the XML document, and the copying of body rows between versions.
 * Each test adds its documents and versions to the database, asks the registry for an unloader by
 * order type, runs it, and compares the file or the rows it leaves. The thread test also relies on
 * a hook shared by both threads, and the copy tests need the counter list set up over a connection
 * collection first.
 */
#include "ErrorOf.h"
#include "UnloadersTestSupport.h"

#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "xml/XMLDocHelper.h"

#include <QFile>

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace {

// Ids and the version are left out of the text, so a copy compares equal to its source. Null
// columns are spelled NULL because in SQL one null operand would turn the whole concatenation into
// null.
const QString BasedInfoRows = QStringLiteral(
    "select contract_code || '/' || narrative || '/' || coalesce(doc_num, 'NULL') || '/' || "
    "coalesce(contract_interest_rate::text, 'NULL') from pg_based_info where tranzit_doc_id = %1 order by based_info_id");

// A file that cannot be opened gives a marker text, so it can't pass for an empty one in a
// comparison.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class UnloaderBase : public DocumentsTest
{
protected:
    // A transit document with a current version of the test's own; the version's id.
    int AddTranzitVersion(int docId, const char* current = "Y")
    {
        return Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                     "delivery_timed_out) values (%1, '%2', 'N', 'N', 'N') returning tranzit_doc_id")
                          .arg(docId)
                          .arg(QLatin1String(current)))
            .toInt();
    }

    TUnloaderCollection registry{TestRegistrations()};
};

TEST_F(UnloaderBase, TheBaseKeepsTheIdsOfTheOperationAndLoadsNoParsedDocument)
{
    const int doc = AddDocument(QStringLiteral("TRANZIT"));
    // The earlier version is not current, so taking the document's first version would fail the id
    // check below.
    AddTranzitVersion(doc, "N");
    const int current = AddTranzitVersion(doc);
    std::unique_ptr<TCustomDocUnloader> unloader;
    ASSERT_TRUE(registry.FindByOrderType(86, unloader));
    const QString file = m_dir.file(QStringLiteral("out.xml"));
    unloader->UnloadToFile(doc, file, false);
    EXPECT_EQ(unloader->DocId(), doc);
    EXPECT_EQ(unloader->TranzitDocId(), current);
    EXPECT_EQ(ReadFile(file), QStringLiteral("TTranzitDocAgrSellRuUnloader %1 %2").arg(doc).arg(current).toUtf8());
    // Loading takes both ids from the caller, replacing those the unload left behind.
    unloader->LoadFromFile(file, 7, 8);
    EXPECT_EQ(unloader->DocId(), 7);
    EXPECT_EQ(unloader->TranzitDocId(), 8);

    TXMLDocHelper parsed;
    EXPECT_EQ(ErrorOf([&] { unloader->LoadFromXMLDoc(parsed, doc); }),
              QStringLiteral("Не реализован для данного типа документов"));
    EXPECT_EQ(unloader->GetCounterName(), QStringLiteral("ORDER_NUM"));
}

TEST_F(UnloaderBase, AnUnloaderMakesItsOwnDocumentOnceAndFreesIt)
{
    std::unique_ptr<TCustomDocUnloader> unloader;
    ASSERT_TRUE(registry.FindByOrderType(126, unloader));
    unloader->CreateXMLDoc();
    TXMLDocHelper* doc = unloader->XMLDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->ValidateOnParse());
    // A second call keeps the existing document, so the pointer taken above stays valid until it
    // is freed.
    unloader->CreateXMLDoc();
    EXPECT_EQ(unloader->XMLDoc(), doc);
    unloader->FreeXMLDoc();
    EXPECT_EQ(unloader->XMLDoc(), nullptr);
}

// Two threads unload through the same registry row at once, each on its own
// connection: each gets its own unloader and writes its own document.
TEST_F(UnloaderBase, TwoThreadsUnloadingThroughOneRowKeepTheirOwnIds)
{
    const int docs[2] = {AddDocument(QStringLiteral("TRANZIT")), AddDocument(QStringLiteral("TRANZIT"))};
    const int versions[2] = {AddTranzitVersion(docs[0]), AddTranzitVersion(docs[1])};
    std::barrier meet(2);
    // The hook is shared by both threads and holds the local barrier by reference. It is set
    // before they start and cleared after both are joined, so no later test can call it with a
    // dead barrier.
    TTestUnloader::BetweenSteps = [&] { meet.arrive_and_wait(); };
    QString errors[2];
    auto worker = [&](int no) {
        try {
            WithOwnConnection(QStringLiteral("unload_%1").arg(no), [&] {
                std::unique_ptr<TCustomDocUnloader> unloader;
                if (!registry.FindByOrderType(126, unloader))
                    throw Exception(QStringLiteral("no unloader"));
                unloader->UnloadToFile(docs[no], m_dir.file(QStringLiteral("doc%1.xml").arg(no)), false);
            });
        } catch (const std::exception& e) {
            // An exception leaving a thread's function would end the whole program, so its text is
            // kept for the main thread to check.
            errors[no] = QString::fromUtf8(e.what());
            // Leaving the barrier lowers its count, so the other thread doesn't wait forever for
            // one that has failed.
            meet.arrive_and_drop();
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
    TTestUnloader::BetweenSteps = nullptr;
    for (int no : {0, 1}) {
        EXPECT_EQ(errors[no], QString());
        EXPECT_EQ(ReadFile(m_dir.file(QStringLiteral("doc%1.xml").arg(no))),
                  QStringLiteral("TREESTR01Unloder %1 %2").arg(docs[no]).arg(versions[no]).toUtf8());
    }
}

// Copying the rows of a body table from one transit version to another.
class UnloaderCopy : public UnloaderBase
{
protected:
    void SetUp() override
    {
        UnloaderBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // With the counter at 500, the first copied row must get id 501.
        Exec(QStringLiteral("update s_counters set counter_value = 500 where counter_id = 'BASED_INFO_ID'"));
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
    }
    void TearDown() override
    {
        // The counter list was given a pointer to the connections, so it is freed before them.
        FreeCounterList();
        m_connections.reset();
        UnloaderBase::TearDown();
    }
    std::unique_ptr<TConnectionCollection> m_connections;
};

TEST_F(UnloaderCopy, RowsGetNewIdsFromTheirCounterAndTheDestinationVersion)
{
    const int doc = AddDocument(QStringLiteral("TRANZIT"));
    const int source = AddTranzitVersion(doc, "N");
    const int destination = AddTranzitVersion(doc);
    // The doubled quote stores N'1, so the copy is tried with a quote inside a value, and the
    // second row with nulls.
    Exec(QStringLiteral("insert into pg_based_info (based_info_id, tranzit_doc_id, contract_code, narrative, doc_num, "
                        "contract_interest_rate) values (7, %1, 'AB', 'первый', 'N''1', 1.25), "
                        "(8, %1, 'CD', 'второй', null, null)")
             .arg(source));
    std::unique_ptr<TCustomDocUnloader> unloader;
    ASSERT_TRUE(registry.FindByOrderType(87, unloader));
    unloader->CopyBody(source, destination);
    EXPECT_EQ(Column(BasedInfoRows.arg(destination)), Column(BasedInfoRows.arg(source)));
    // Rows 7 and 8 become 501 and 502, in the order of their source ids.
    EXPECT_EQ(Column(QStringLiteral("select based_info_id from pg_based_info where tranzit_doc_id = %1 "
                                    "order by based_info_id")
                         .arg(destination)),
              QStringLiteral("501,502"));
    EXPECT_EQ(Column(QStringLiteral("select based_info_id from pg_based_info where tranzit_doc_id = %1 "
                                    "order by based_info_id")
                         .arg(source)),
              QStringLiteral("7,8"));

    // A version without rows adds nothing: two source rows and two copies still make 4.
    const int empty = AddTranzitVersion(doc, "N");
    unloader->CopyTableRows(empty, destination, QStringLiteral("pg_based_info"), QStringLiteral("based_info_id"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_based_info")).toInt(), 4);
}

} // namespace
