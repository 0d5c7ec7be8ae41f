// Importing documents from files, saving them to files, transforming,
// erasing and exporting.
#include "core/text/CodePages.h"
#include "documents/lookups/OrderLookups.h"

#include "DocViewingTestSupport.h"

namespace {

class DocImport : public DocViewingTest
{
protected:
    void SetUp() override
    {
        DocViewingTest::SetUp();
        // A skip or a fatal failure in the base leaves only the base's own SetUp, so it has to be
        // asked for here, before the lines below touch the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        Grant({"IMPORT"});
        loading.load = [this](const QString&) { return AddDocument(QStringLiteral("ORDER")); };
        // LastDir starts at the test's own folder; tests that save or export check the value it
        // has afterwards.
        ParamStore()->SetPBNS(QStringLiteral("LastDir"), m_dir.path());
    }

    // The argument is pasted in after "from", so it can carry joins and a where clause. It must be
    // SQL written by the test, not text with quotes of its own.
    int Count(const QString& sql) { return Scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // A transformation stored as an archive of the stylesheet.
    void AddTransform(int id, const QByteArray& stylesheet, const char* dos)
    {
        const QByteArray archive = ReadFile(WriteZip(QStringLiteral("transform%1.zip").arg(id), {{QStringLiteral("t.xsl"), stylesheet}}));
        QSqlQuery q(db());
        // The archive is binary, so it is bound as a value and not pasted into the statement.
        q.prepare(QStringLiteral("insert into transforms (transform_id, description, file_body, dos, doc_type) values (?, 't', ?, ?, 'TRANZIT')"));
        q.addBindValue(id);
        q.addBindValue(archive);
        q.addBindValue(QString::fromLatin1(dos));
        // ASSERT_TRUE leaves just this helper. A caller runs on after a failed insert and then
        // fails at its own checks.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};

// The tail 01_02_2024_10_30 fits the mask FATCA_DD_MM_GGGG_HH_MM that the warning about wrong
// names quotes, so this file is imported without a question.
const QString kFatcaName = QStringLiteral("ANKETA_FATCA_01_02_2024_10_30.zip");

// Three files take three routes: the XML order goes to the loader, the ordinary archive to the
// receiver, and the archive with the FATCA name becomes a transit document. The capital letters in
// reports.ZIP show that the case of the extension does not matter.
TEST_F(DocImport, EachKindOfFileGoesItsOwnWayWithProgressFromTheSecondFile)
{
    dialogs.openFiles = {WriteFile(QStringLiteral("order.xml"), "<order/>"), WriteFile(QStringLiteral("reports.ZIP"), "PK"),
                         WriteFile(kFatcaName, "questionnaire")};
    // Counted beforehand because the check below is on the increase, which holds whatever
    // documents the database has already.
    const int before = Count(QStringLiteral("documents where doc_type = 'TRANZIT'"));
    EXPECT_TRUE(manager.ImportDoc(0));
    EXPECT_EQ(loading.calls, QStringList{QStringLiteral("Load order.xml deny=1 %1").arg(DocStatusToCode(GetImportState()))});
    ASSERT_EQ(viewHost.calls.size(), 1);
    EXPECT_TRUE(viewHost.calls.first().startsWith(QStringLiteral("FillOrderListFields ")));
    // The receiver sees one file only: the questionnaire is a zip too, but its name is recognised
    // before its extension sends it there.
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("Receive reports.ZIP import=1")});
    EXPECT_EQ(Count(QStringLiteral("documents where doc_type = 'TRANZIT'")), before + 1);
    const int fatca = Scalar(QStringLiteral("select max(doc_id) from documents where doc_type = 'TRANZIT'")).toInt();
    // The inner join makes this a check of two rows: without a questionnaire row in
    // tranzit_fatca_anketa for the document's version, the result would be empty.
    EXPECT_EQ(Scalar(QStringLiteral("select td.order_desc_id || ' ' || td.recipient_code || ' ' || td.is_current from "
                                    "tranzit_docs td join tranzit_fatca_anketa fa on fa.tranzit_doc_id = td.tranzit_doc_id "
                                    "where td.doc_id = %1")
                         .arg(fatca))
                  .toString(),
              QStringLiteral("611 KVB000000000 Y"));
    EXPECT_EQ(Count(QStringLiteral("doc_file df join files f on f.file_id = df.file_id where df.relation_type = 'TRNZT_FILE' "
                                   "and f.file_type = 'TRZT_PRM' and f.compressed = 'Y' and df.doc_id = %1")
                        .arg(fatca)),
              1);
    // The percentage counts the files already finished: 1 of 3 before the second file, 2 of 3
    // before the third. 33.3 is shown as 34 and 66.7 as 67, so it is not rounded to the nearest
    // number. The first file shows no progress, and the window is hidden at the end.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("34% Загрузка документа 2 из 3"),
                                           QStringLiteral("67% Загрузка документа 3 из 3"), QStringLiteral("hide")}));
}

// The misnamed file stands first in the list, so the user's answer decides whether the order after
// it is reached.
TEST_F(DocImport, AMisnamedQuestionnaireAsksWhetherToGoOn)
{
    const QString misnamed = QStringLiteral("X_FATCA_2024.zip");
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        loading.calls.clear();
        dialogs.openFiles = {WriteFile(misnamed, "PK"), WriteFile(QStringLiteral("order.xml"), "<order/>")};
        const size_t before = messages.Messages().size();
        messages.Answer(answer);
        manager.ImportDoc(0);
        ASSERT_EQ(messages.Messages().size(), before + 1);
        EXPECT_EQ(messages.Messages().back().text,
                  QStringLiteral("Имя файла \"%1\" не соответствует маске \"*FATCA_DD_MM_GGGG_HH_MM.zip\"\r"
                                 "Продолжить загрузку остальных документов?")
                      .arg(misnamed));
        // Yes lets the import go on to one load; No ends it before anything is loaded.
        EXPECT_EQ(loading.calls.size(), answer == IDYES ? 1 : 0);
    }
}

TEST_F(DocImport, WithoutTheRightNothingIsAskedAndLastErrorTellsWhy)
{
    // Takes back the right granted in SetUp. The import still returns true, so a caller learns of
    // the refusal from LastError, and the file dialog is not opened.
    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    EXPECT_TRUE(manager.ImportDoc(0));
    EXPECT_EQ(manager.LastError(), QStringLiteral("У Вас нет прав для совершения этой операции."));
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(DocImport, AFailedQuestionnaireGivesItsNumberBackAndLeavesNothing)
{
    const int documents = Count(QStringLiteral("documents"));
    // The path is only put together and no file is written there, which makes the load raise an
    // error.
    const QString missing = m_dir.file(kFatcaName);
    try {
        manager.LoadOneFATCA(missing);
        ADD_FAILURE() << "not raised";
    } catch (const EInfoException& e) {
        // Only the start is compared, since the cause of the failure follows the file name and its
        // text may differ between systems.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось загрузить документ [%1] \r").arg(missing)));
    }
    EXPECT_EQ(Count(QStringLiteral("documents")), documents);
    // The next questionnaire takes the stored value plus one: with 41 in the counter, the new
    // document must be numbered 42.
    const QString number = Scalar(QStringLiteral("select counter_value from s_counters where counter_id = 'FATCA_NUM'")).toString();
    manager.LoadOneFATCA(WriteFile(kFatcaName, "questionnaire"));
    // Document ids grow, so the highest one belongs to the questionnaire just loaded.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_type = 'TRANZIT' order by doc_id desc limit 1")).toString(),
              QString::number(number.toInt() + 1));
}

// LoadOrderFile puts the file's path in front of the cause when loading fails. The second half
// shows how it picks a route: by the root element for XML, by the extension for DBF.
TEST_F(DocImport, AnOrderFileThatFailsToLoadNamesTheFile)
{
    loading.load = nullptr;
    const QString file = WriteFile(QStringLiteral("bad.xml"), "<bad/>");
    try {
        manager.LoadOrderFile(file);
        ADD_FAILURE() << "not raised";
    } catch (const EInfoException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось загрузить документ [%1] \rФайл отклонен").arg(file));
    }
    // A repository message is told by its root element, the XML template of a repository order type.
    manager.LoadOrderFile(WriteFile(QStringLiteral("fpml.xml"),
                                    "<nonpublicExecutionReport xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\"/>"));
    manager.LoadOrderFile(WriteFile(QStringLiteral("orders.dbf"), "dbf"));
    // A file loaded singly reaches the receiver with import=0, whereas ImportDoc passes import=1.
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("Receive fpml.xml import=0")});
    EXPECT_EQ(importers.calls, QStringList{QStringLiteral("DBF orders.dbf")});
}

// DownloadOrder copies the stored XML when the order has one and calls the XML writer when it has
// none. The order "sent" gets linked files and "edited" does not, so both paths run on the same
// descriptor.
TEST_F(DocImport, AnOrderIsSavedAsItsStoredXmlOrGeneratedAfresh)
{
    const int descriptor = Descriptor(QStringLiteral("ZV_XML"), QStringLiteral("ORDER"));
    // The id is taken as the present maximum plus one and returned by the same statement, so it
    // can be put into the descriptor below.
    const int xmlTemplate = Scalar(QStringLiteral("insert into xml_templates (xml_template_id, xml_template, xml_template_name) "
                                                  "select coalesce(max(xml_template_id), 0) + 1, 'doc_unloader', 'ZvRoot' "
                                                  "from xml_templates returning xml_template_id"))
                                .toInt();
    Exec(QStringLiteral("update order_descriptors set xml_template_id = %1 where order_desc_id = %2").arg(xmlTemplate).arg(descriptor));
    const int sent = AddOrder(QStringLiteral("SEND"), descriptor);
    const int edited = AddOrder(QStringLiteral("EDIT"), descriptor);
    // The first flag stands for XML and the second for DBF. The XML template on the descriptor is
    // what turns the first one on.
    EXPECT_EQ(manager.GetOrderUnloadFormats(sent), (TOrderUnloadFormats{true, false}));
    // Two files under one relation differ by their last argument: the XML one is the order itself,
    // the XML_ADD one goes with it.
    LinkFile(sent, QStringLiteral("ORDER_XML"), WriteFile(QStringLiteral("signed.xml"), "<signed/>"), QStringLiteral("XML"));
    LinkFile(sent, QStringLiteral("ORDER_XML"), WriteFile(QStringLiteral("extra.bin"), "extra"), QStringLiteral("XML_ADD"));

    // The name has no extension: DownloadOrder adds .xml for the order and writes the additional
    // file beside it as .zip.
    dialogs.saveName = m_dir.file(QStringLiteral("out/sent"));
    QDir().mkpath(m_dir.file(QStringLiteral("out")));
    EXPECT_TRUE(manager.DownloadOrder(sent));
    EXPECT_EQ(ReadFile(m_dir.file(QStringLiteral("out/sent.xml"))), QByteArray("<signed/>"));
    // The additional file is copied byte for byte; the .zip extension does not mean that it is
    // packed here.
    EXPECT_EQ(ReadFile(m_dir.file(QStringLiteral("out/sent.zip"))), QByteArray("extra"));
    EXPECT_EQ(MessageTexts().last(),
              QStringLiteral("Ранее сформированный документ выгружен в файл\r(%1)").arg(m_dir.file(QStringLiteral("out/sent.xml"))));
    EXPECT_EQ(dialogs.calls.first(), QStringLiteral("Save  XML файлы (*.xml)|*.xml "));
    // The folder of the chosen name is remembered, with its closing slash and without the file
    // name.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastDir")), m_dir.file(QStringLiteral("out/")));

    dialogs.saveName = m_dir.file(QStringLiteral("out/edited.xml"));
    EXPECT_TRUE(manager.DownloadOrder(edited));
    // No file is linked to this order, so the writer is asked, with the document's id, the chosen
    // path and the format.
    EXPECT_EQ(xmlWriter.calls, QStringList{QStringLiteral("%1 %2 XML").arg(edited).arg(dialogs.saveName)});

    // Another extension is saved only when the user says so.
    dialogs.saveName = m_dir.file(QStringLiteral("out/edited.txt"));
    messages.Answer(IDNO);
    EXPECT_FALSE(manager.DownloadOrder(edited));
    EXPECT_EQ(MessageTexts().last(),
              QStringLiteral("Указанный файл имеет расширение «.txt», отличное от\rрасширения «.dbf» или «.xml», принятого "
                             "для файлов поручений.\rВ результате файл может обработаться неверно.\rСохранить поручение в "
                             "файл «%1»?")
                  .arg(dialogs.saveName));
    // A refusal must come before the writer starts, so that no file is left behind.
    EXPECT_FALSE(QFileInfo::exists(dialogs.saveName));
    messages.Answer(IDYES);
    EXPECT_TRUE(manager.DownloadOrder(edited));
    EXPECT_TRUE(QFileInfo::exists(dialogs.saveName));
}

// The descriptor has a DBF statement and no XML template, which leaves DBF as the one format.
TEST_F(DocImport, AnOrderWithOnlyADbfStatementIsAlwaysWrittenAsDbf)
{
    const int descriptor = Descriptor(QStringLiteral("ZV_DBF"), QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into sqls (sql_id, sql_str) values ('ZV_DBF', 'select 1 as id');"
                        "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, 'ZV_DBF', 'DBF', 1)")
             .arg(descriptor));
    const int order = AddOrder(QStringLiteral("EDIT"), descriptor);
    EXPECT_EQ(manager.GetOrderUnloadFormats(order), (TOrderUnloadFormats{false, true}));
    // The name ends in .xml on purpose: the writer is chosen by the formats of the order and not
    // by the extension the user typed.
    dialogs.saveName = m_dir.file(QStringLiteral("order.xml"));
    // The DBF writer raises for a descriptor without a DBF template: the XML writer is never asked.
    EXPECT_THROW(manager.DownloadOrder(order), Exception);
    EXPECT_TRUE(xmlWriter.calls.isEmpty());
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("Save  DBF файлы (*.dbf)|*.dbf ")});
}

TEST_F(DocImport, ATransformationMarkedDosIsWrittenInTheOemCodePage)
{
    // The stylesheet itself asks for windows-1251, so the OEM bytes expected for the first
    // transformation can come only from its dos mark.
    const QByteArray stylesheet =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\" encoding=\"windows-1251\"/>"
        "<xsl:template match=\"/\">Проверка <xsl:value-of select=\"ORDER/@doc_id\"/></xsl:template></xsl:stylesheet>";
    // The two rows share one stylesheet and differ just in the mark, so any difference in the
    // output is due to it.
    AddTransform(990001, stylesheet, "Y");
    AddTransform(990002, stylesheet, "N");
    const int docId = AddTranzit(QStringLiteral("ZV_TRZ"));
    for (const auto& [transform, expected] : {std::pair{990001, UnicodeToOem(QStringLiteral("Проверка %1").arg(docId))},
                                              std::pair{990002, UnicodeToAnsi(QStringLiteral("Проверка %1").arg(docId))}}) {
        SCOPED_TRACE(transform);
        // A separate file for each transformation, so the second check cannot read what the first
        // one wrote.
        importers.chosenFile = m_dir.file(QStringLiteral("out%1.txt").arg(transform));
        importers.chosenTransform = transform;
        EXPECT_TRUE(manager.UploadTransformDoc(docId));
        EXPECT_EQ(ReadFile(importers.chosenFile), expected);
        EXPECT_EQ(MessageTexts().last(), QStringLiteral("Документ успешно выгружен в файл «%1»").arg(importers.chosenFile));
    }
    // An empty file name stands for a choice the user cancelled. The transformation chosen last is
    // still set, so the name alone makes the method return false.
    importers.chosenFile.clear();
    EXPECT_FALSE(manager.UploadTransformDoc(docId));
}

TEST_F(DocImport, ADealerReportWithoutPaymentsWarnsAndMarksTheSourceProcessedWithoutAJournalRow)
{
    // The dealer's transformation is stored as it is (not as an archive).
    QSqlQuery q(db());
    q.prepare(QStringLiteral("update transforms set file_body = ? where transform_id = 100"));
    // The template answers any input with an empty report element, which is how a report without
    // payments comes about.
    q.addBindValue(QByteArray("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:output encoding=\"windows-1251\"/><xsl:template match=\"/\"><report/></xsl:template></xsl:stylesheet>"));
    ASSERT_TRUE(q.exec());
    const int docId = AddDocument(QStringLiteral("ORDER"), QStringLiteral("RCVD"));
    manager.RdNonPaymentReport(docId);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("В данном отчете Дилеру нет данных о невыплатах")});
    EXPECT_EQ(Status(docId), QStringLiteral("PRCSD"));
    // The status changes to PRCSD without an event being written, so the journal does not show
    // this step.
    EXPECT_EQ(Events(docId), QString());
    EXPECT_TRUE(loading.calls.isEmpty());
}

TEST_F(DocImport, ErasingGoesOnAfterAFailureWhenTheUserSaysSo)
{
    const int first = AddDocument(QStringLiteral("FILES"));
    const int refused = AddDocument(QStringLiteral("FILES"));
    const int third = AddDocument(QStringLiteral("FILES"));
    // The trigger raises for one document only. For the others it returns old, because a "before
    // delete" trigger that returns null would silently skip the row.
    Exec(QStringLiteral("create function zv_refuse() returns trigger language plpgsql as $$ begin "
                        "if old.doc_id = %1 then raise exception 'Документ защищен'; end if; return old; end $$;"
                        "create trigger zv_refuse before delete on documents for each row execute function zv_refuse()")
             .arg(refused));
    // The answers are queued before the call and used in the order of the questions.
    messages.Answer(IDYES); // erase
    messages.Answer(IDYES); // go on
    // The result counts the failures: of three documents two are erased and one is refused, which
    // gives 1.
    EXPECT_EQ(manager.EraseDocs(TIntArray{first, refused, third}), 1);
    EXPECT_EQ(Count(QStringLiteral("documents where doc_id in (%1, %2)").arg(first).arg(third)), 0);
    // The refused document is whole: its erasure was rolled back.
    EXPECT_EQ(Count(QStringLiteral("documents where doc_id = %1").arg(refused)), 1);
    // One message asks for consent and one reports the refusal; the document after it is erased
    // without a further question.
    ASSERT_EQ(MessageTexts().size(), 2) << MessageTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(MessageTexts().at(1).startsWith(QStringLiteral("Ошибка при уничтожении документа: \r\n")));
    EXPECT_TRUE(MessageTexts().at(1).endsWith(QStringLiteral("\r\nПродолжить уничтожение остальных документов?")));
}

// The folder is chosen by a currency mark found in the text, in capital or small letters. GSCUR
// wins when both marks occur, as in b.HTML, and a page with neither goes to UNKNOWN. The PDF has a
// mark as well, but it is no page of this kind and is not exported.
TEST_F(DocImport, NptiLettersAreExportedByTheirCurrency)
{
    const QString folder = m_dir.file(QStringLiteral("export"));
    struct Case
    {
        const char* file;
        const char* content;
        const char* target; // nullptr: nothing written
    };
    const Case cases[] = {
        {"a.htm", "<html>gsrub</html>", "GSRUB/N1.XML"},
        {"b.HTML", "<html>GSCUR and GSRUB</html>", "GSCUR/N1.XML"},
        {"c.htm", "<html>other</html>", "UNKNOWN/N1.XML"},
        {"d.htm", "<html>gsrub again</html>", "GSRUB/N1-1.XML"},
        {"e.pdf", "%PDF GSRUB", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every document has the number N1, which becomes the file name. The fourth therefore
        // meets the first one's N1.XML in GSRUB and is written as N1-1.XML.
        const int docId = AddDocument(QStringLiteral("NPTI"), QStringLiteral("RCVD"), QStringLiteral("WORK"), QStringLiteral("N1"));
        LinkFile(docId, QStringLiteral("DOC_BINARY"), WriteFile(QString::fromUtf8(c.file), c.content), QStringLiteral("DOC_BINARY"));
        manager.ExportToXML(docId, folder);
        // The content is written as it was, although the extension becomes .XML.
        if (c.target)
            EXPECT_EQ(ReadFile(folder + QLatin1Char('/') + QString::fromUtf8(c.target)), QByteArray(c.content));
    }
    EXPECT_EQ(Folders(folder), (QStringList{QStringLiteral("GSCUR"), QStringLiteral("GSRUB"), QStringLiteral("UNKNOWN")}));
}

TEST_F(DocImport, AReportIsExportedAsItsXmlUnderTheOutputForm)
{
    const QString folder = m_dir.file(QStringLiteral("export"));
    const int report = AddReport(QStringLiteral("CA011"), {{QStringLiteral("repxml.xml"), "<report/>"}});
    Exec(QStringLiteral("update documents set doc_num = 'R7' where doc_id = %1").arg(report));
    // The overload for a list of documents takes the folder from the dialog, while the one for a
    // single document is given it.
    dialogs.folder = folder;
    manager.ExportToXML(TIntArray{report});
    // The second export must not overwrite the first: R7.xml exists by now, so the new file is
    // R7-1.xml.
    manager.ExportToXML(TIntArray{report});
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/CA011/R7.xml")), QByteArray("<report/>"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/CA011/R7-1.xml")), QByteArray("<report/>"));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastDir")), folder + QLatin1Char('/'));
}

} // namespace
