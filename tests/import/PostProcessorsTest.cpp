// The post-processors of a receive run's documents: their order, the orders
// of a layouts package loaded in one transaction (the document marked PMERROR
// on failure and given back its earlier status on a later success), the
// statuses of a processing advice, the documents they leave alone, and the
// installed registry's post-processors run by a receive run document by document.
#include "ImportTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "import/PostProcessors.h"

namespace {

// Fixture that builds the documents the post-processors look for and runs them: FilesDocument with
// Archive gives a layouts package, while Advice with Tranzit gives a processing advice and the
// document it names. RunAll passes one document through all processors, and Orders, IntrStatus and
// the document status show what came of it.
class PostProcessors : public ImporterTest
{
protected:
    // A FILES document of the order type in the status.
    int FilesDocument(const QString& status, const QString& type = QStringLiteral("TMPLORD"))
    {
        const int docId = MakeDocument(dtFiles, status);
        ExecParamSQL(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (:P0, :P1)"),
                     {docId, GetActiveOrderDescId(type)}, {ftInteger, ftInteger});
        return docId;
    }
    // Stores an archive of the order files (none: an empty archive) as one of
    // the document's files.
    void Archive(int docId, const QStringList& orderNumbers)
    {
        // Every number gives one small order file in the archive, for example "order3.xml" for 3.
        TPackageBuilder builder = Builder();
        for (const QString& number : orderNumbers)
            builder.Entry(QStringLiteral("order%1.xml").arg(number),
                          QStringLiteral("<ORDER><NUM>%1</NUM></ORDER>").arg(number).toUtf8());
        // An archive without entries is its end record alone.
        const QByteArray empty = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        // The counter gives each archive its own name, so one document can hold several. Without
        // orders the stored bytes are the 22 of a bare end record: 4 of signature and 18 zeros.
        StoreDocFile(docId, QStringLiteral("FILES"), QStringLiteral("IMP_DOC"),
                     QStringLiteral("layouts%1.zip").arg(++m_archives),
                     orderNumbers.isEmpty() ? empty : builder.Zip(), false);
    }
    // Nothing is caught here: an exception from one processor skips the ones after it and reaches
    // the test.
    void RunAll(int docId)
    {
        TPostProcessors& all = GetPostProcessors();
        for (int i = 0; i < all.Count(); ++i)
            all.GetItem(i).Process(docId);
    }
    // The orders in the database: "number:status", by number.
    QString Orders() const
    {
        // The numbers sort as text, which is enough for the single digits used here. Several rows
        // come back joined by commas, as in "3:EDIT,4:EDIT".
        return Column(QStringLiteral("select doc_num || ':' || doc_status from documents where doc_type = 'ORDER' "
                                     "order by doc_num"));
    }
    // A processing advice whose current version names the document number and date.
    int Advice(const QString& status, const QString& inDocNum, const QDateTime& inRegDate, bool current = true)
    {
        // The advice is itself a transit document; its details hang on the tranzit_docs row and
        // not on the document.
        const int docId = MakeTranzit(QStringLiteral("RCVD"), GetActiveOrderDescId(QStringLiteral("5RESTR10")),
                                      QStringLiteral("REG000000001"));
        Exec(QStringLiteral("update tranzit_docs set is_current = '%1' where doc_id = %2")
                 .arg(current ? QStringLiteral("Y") : QStringLiteral("N"))
                 .arg(docId));
        // The insert selects from tranzit_docs to turn the document id into the tranzit_doc_id
        // that the advice table needs. The id is the first value, :P0, although it stands last in
        // the statement.
        ExecParamSQL(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, status_code, in_doc_num, "
                                    "in_reg_date) select tranzit_doc_id, :P1, :P2, :P3 from tranzit_docs where doc_id "
                                    "= :P0"),
                     {docId, status, inDocNum, inRegDate}, {ftInteger, ftString, ftString, ftDateTime});
        return docId;
    }
    // A sent document that an advice can name. Number and date are set afterwards, since together
    // they are what the advice is matched by.
    int Tranzit(const QString& number, const QDateTime& date)
    {
        const int docId = MakeTranzit(QStringLiteral("SEND"), GetActiveOrderDescId(QStringLiteral("2001")),
                                      QStringLiteral("OWN000000001"));
        ExecParamSQL(QStringLiteral("update documents set doc_num = :P0, doc_date = :P1 where doc_id = :P2"),
                     {number, date, docId}, {ftString, ftDateTime, ftInteger});
        return docId;
    }
    // Empty when no advice has marked the document.
    QString IntrStatus(int docId) const
    {
        return Column(QStringLiteral("select info_text from docs_info where doc_id = %1 and info_type = 'INTR_STATUS'")
                          .arg(docId));
    }

private:
    int m_archives = 0;
};

// The position decides which processor sees a document first, so a new one has to be placed
// deliberately and added here.
TEST_F(PostProcessors, AreAskedInTheirOrder)
{
    TPostProcessors& all = GetPostProcessors();
    // Fatal on a mismatch, because the lines below access the items by index.
    ASSERT_EQ(all.Count(), 4);
    EXPECT_NE(dynamic_cast<TRatedPostProcessor*>(&all.GetItem(0)), nullptr);
    EXPECT_NE(dynamic_cast<TPostmanProcessor*>(&all.GetItem(1)), nullptr);
    EXPECT_NE(dynamic_cast<TLayoutsProcessor*>(&all.GetItem(2)), nullptr);
    EXPECT_NE(dynamic_cast<T5REESTR10Processor*>(&all.GetItem(3)), nullptr);
}

// The first archive is good and the second is empty, so the failure comes after orders 1 and 2
// have been read. They must vanish while the PMERROR mark stays, which means the mark has to
// outlive the rollback of the load.
TEST_F(PostProcessors, AFailedLayoutsLoadLeavesNoOrderAndALaterOneRestoresTheStatus)
{
    const int doc = FilesDocument(QStringLiteral("RCVD"));
    Archive(doc, {QStringLiteral("1"), QStringLiteral("2")});
    Archive(doc, {});

    try {
        RunAll(doc);
        ADD_FAILURE() << "an empty archive must fail the load";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не найдено ни одного поручения в пакете"));
    }
    EXPECT_EQ(Status(doc), QStringLiteral("PMERROR"));
    EXPECT_EQ(Orders(), QString()) << "the first archive's orders went with the failure";

    // Only the links are removed, which is enough to take the old archives away from the document.
    Exec(QStringLiteral("delete from doc_file where doc_id = %1").arg(doc));
    Archive(doc, {QStringLiteral("3"), QStringLiteral("4")});
    // The list also counts earlier calls, so only the growth during the second run is compared:
    // one for each of orders 3 and 4.
    const qsizetype filledBefore = listFields.filled.size();
    RunAll(doc);

    EXPECT_EQ(Orders(), QStringLiteral("3:EDIT,4:EDIT"));
    EXPECT_EQ(listFields.filled.size() - filledBefore, 2);
    // Back to the status held before the failure, not to a fixed one.
    EXPECT_EQ(Status(doc), QStringLiteral("RCVD"));
    EXPECT_EQ(TempFiles(), QStringList());
}

// The document is created in PMERROR directly, so no run has recorded what came before; after a
// successful load RECEIVED is the fallback.
TEST_F(PostProcessors, AStatusBeforeErrorThatIsUnknownGivesReceived)
{
    const int doc = FilesDocument(QStringLiteral("PMERROR"));
    Archive(doc, {QStringLiteral("5")});
    RunAll(doc);
    EXPECT_EQ(Orders(), QStringLiteral("5:EDIT"));
    EXPECT_EQ(Status(doc), QStringLiteral("RECEIVED"));
}

TEST_F(PostProcessors, AStoredNameLeadingOutOfTheTemporaryFolderFailsTheLoad)
{
    const int doc = FilesDocument(QStringLiteral("RCVD"));
    Archive(doc, {QStringLiteral("6")});
    // The archive itself is good; only its stored name is changed, so that it climbs two folders
    // up.
    Exec(QStringLiteral("update files set file_name = '../../layouts.zip' where file_id in (select file_id from "
                        "doc_file where doc_id = %1)")
             .arg(doc));
    EXPECT_THROW(RunAll(doc), std::exception);
    EXPECT_EQ(Status(doc), QStringLiteral("PMERROR"));
    EXPECT_EQ(Orders(), QString());
    // The failure must come before any order reaches the loader.
    EXPECT_EQ(loader.loaded.size(), 0);
}

// The archives are empty on purpose: a processor that took up such a document would throw, so the
// absence of an exception shows that it was passed over.
TEST_F(PostProcessors, LeaveOtherDocumentsAlone)
{
    const struct {
        const char* name;
        TDocType kind;
        const char* type;
        const char* status;
    } cases[] = {
        {"files of another type", dtFiles, "EXT_FILE", "RCVD"},
        {"layouts refused on receipt", dtFiles, "TMPLORD", "RECEIVEDERR"},
    };
    for (const auto& c : cases) {
        const int doc = FilesDocument(QLatin1String(c.status), QLatin1String(c.type));
        Archive(doc, {});
        EXPECT_NO_THROW(RunAll(doc)) << c.name;
        EXPECT_EQ(Status(doc), QLatin1String(c.status)) << c.name;
    }
    // Right type and a status that allows a retry, but no archive at all. Unlike an empty archive
    // this is no error, and PMERROR is not cleared either.
    const int withoutFiles = FilesDocument(QStringLiteral("PMERROR"));
    EXPECT_NO_THROW(RunAll(withoutFiles));
    EXPECT_EQ(Status(withoutFiles), QStringLiteral("PMERROR"));
    EXPECT_EQ(Orders(), QString());
    EXPECT_EQ(loader.loaded.size(), 0);
}

// A match needs the number, the date and a current version of the advice. Each of the other three
// advices misses exactly one of these.
TEST_F(PostProcessors, AProcessingAdviceMarksTheTransitDocumentsItNames)
{
    const QDateTime sent(QDate(2026, 12, 1), QTime(10, 15, 30));
    const int named = Tranzit(QStringLiteral("ИСХ-1"), sent);
    const int other = Tranzit(QStringLiteral("ИСХ-2"), sent);
    const int advice = Advice(QStringLiteral("PACK"), QStringLiteral("ИСХ-1"), sent);
    const int unknown = Advice(QStringLiteral("REJT"), QStringLiteral("ИСХ-9"), sent);
    // Right number, but a day late.
    const int otherDate = Advice(QStringLiteral("REJT"), QStringLiteral("ИСХ-2"), sent.addDays(1));
    // Number and date both fit document ИСХ-2; only the version is no longer current.
    const int oldVersion = Advice(QStringLiteral("REJT"), QStringLiteral("ИСХ-2"), sent, false);

    for (int doc : {advice, unknown, otherDate, oldVersion})
        RunAll(doc);

    EXPECT_EQ(IntrStatus(named), QStringLiteral("PACK"));
    EXPECT_EQ(IntrStatus(other), QString());
    // Counts over all documents, so a mark set on some unrelated document would be noticed too.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from docs_info where info_type = 'INTR_STATUS'")).toInt(), 1);
}

TEST_F(PostProcessors, TheInstalledRegistryRunsThemOnEveryDocumentOfAReceiveRun)
{
    // The order of these steps matters: the real registry is installed to borrow its
    // post-processors, then the test's own registry takes its place so that the import itself can
    // be scripted.
    InstallDocImporters();
    registry.postProcessors = ImporterRegistry().PostProcessors();
    SetImporterRegistry(&registry);
    ASSERT_EQ(registry.postProcessors.size(), 4u);

    const QDateTime sent(QDate(2026, 12, 1), QTime(10, 15, 30));
    const int named = Tranzit(QStringLiteral("ИСХ-7"), sent);
    // Declared outside the lambda, because the documents come into being only while the import
    // runs and their ids are needed afterwards.
    int failing = 0, layouts = 0, advice = 0;
    // Stands in for a real import. The failing document is reported first, so the results of the
    // other two show that its error does not end the post-processing.
    registry.import = [&](TOrderReceiver& r, TFileList&) {
        failing = FilesDocument(QStringLiteral("RCVD"));
        Archive(failing, {});
        layouts = FilesDocument(QStringLiteral("RCVD"));
        Archive(layouts, {QStringLiteral("8")});
        advice = Advice(QStringLiteral("PACK"), QStringLiteral("ИСХ-7"), sent);
        for (int doc : {failing, layouts, advice})
            r.AddToProcessedDocs(doc, 1);
    };
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));

    Receive(channel);

    const QString log = LogText(channel);
    for (int doc : {failing, layouts, advice})
        EXPECT_TRUE(log.contains(QStringLiteral("Постобработка документа: \"%1\"").arg(doc))) << doc;
    // The exception that RunAll lets through is turned into a log line by the receive run, with
    // the document's id and the reason.
    EXPECT_TRUE(log.contains(QStringLiteral("[Ошибка] Постобработка документа завершилась неудачно! (DocId: %1; "
                                            "Error: Не найдено ни одного поручения в пакете)")
                                 .arg(failing)))
        << log.toStdString();
    EXPECT_EQ(Status(failing), QStringLiteral("PMERROR"));
    EXPECT_EQ(Orders(), QStringLiteral("8:EDIT"));
    EXPECT_EQ(IntrStatus(named), QStringLiteral("PACK"));
}

} // namespace
