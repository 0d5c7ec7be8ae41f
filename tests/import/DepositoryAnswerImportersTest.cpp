// Archive documents, answers to requests about orders, reports on consent
// notices and template letters.
#include "ImportTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "import/DepositoryAnswerImporters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Feeds small made-up packages to the importer that the registry picks for them, then checks the
// rows, files and log lines left behind. A test seeds its orders, passes received files to
// ImportFiles or Failure, and reads the result back with SQL. ImportFiles runs the fixture's
// ordinary import, while Failure calls the importer directly so that its exception text can be
// compared. Both write to the receiver held by the fixture, so its log builds up within a test.
// Where an import creates documents, a test notes the highest doc_id first and looks only above
// it.
class DepositoryAnswers : public ImporterTest
{
protected:
    // The file(s) recognised by the program's registry and imported; the kind's name.
    QString ImportFiles(const QStringList& paths)
    {
        // The importer is chosen from the whole list and not file by file, so a package's files
        // must be passed together.
        TFileList files = Journaled(paths);
        std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
        Import(*importer, files);
        return importer->GetDocTypeName();
    }
    // The failure of importing the files by the kind the registry gives them.
    QString Failure(const QStringList& paths)
    {
        TFileList files = Journaled(paths);
        std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
        // The receiver has to be set before ImportDoc, since this path does not go through the
        // Import helper.
        importer->SetDocReceiver(&receiver);
        try {
            importer->ImportDoc(files);
        } catch (const Exception& e) {
            // Only Exception is turned into text. Anything else thrown leaves the method and fails
            // the test. A successful import gives "(imported)", which cannot be mistaken for an
            // expected message.
            return e.message();
        }
        return QStringLiteral("(imported)");
    }
    int Order(const QString& number, const QString& regN, int orderDescId = 1)
    {
        // The document is dated 2026-12-01 and its registration 2026-12-02. The consent test
        // relies on the first date, the answers quote the second.
        const int doc = CreateDocument(QDateTime(QDate(2026, 12, 1), QTime(0, 0)), dtOrder, number, TDocStatus::dsAccept,
                                       true, true);
        // The registration date and the depositary code are fixed to the values AnswerItem writes,
        // so an answer finds its order by varying the registration number alone. Change them in
        // both places together. The values and their types are parallel lists in the order of the
        // placeholders.
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, reg_n, reg_dt, deposit_c) values (:P0, :P1, "
                                    ":P2, timestamp '2026-12-02 00:00:00', 'KVB000000000')"),
                     {doc, orderDescId, regN}, {ftInteger, ftInteger, ftString});
        return doc;
    }
    QString Coe(int doc)
    {
        // Rows come back joined by commas and fields by bars, oldest date first, so one string
        // shows the whole history: "text|N|date,text|Y|date" is an ended row followed by the
        // current one.
        return Column(QStringLiteral("select concat_ws('|', info_text, last_info, info_date) from docs_info "
                                     "where doc_id = %1 and info_type = 'COE' order by info_date")
                          .arg(doc));
    }
};

QByteArray Answer(const char* date, const QString& answers)
{
    // Both placeholders are filled by one arg call, which substitutes in a single pass, so a
    // percent sign and digit inside the answers would not be taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request><answer_dt>%1</answer_dt>"
                          "<condition_of_execution>%2</condition_of_execution></request>")
        .arg(QLatin1String(date), answers)
        .toUtf8();
}

QString AnswerItem(const char* regN, const QString& text)
{
    return QStringLiteral("<order><doc_reg_num>%1</doc_reg_num><doc_reg_date>2026-12-02</doc_reg_date>"
                          "<answer_text>%2</answer_text><deposit_c>KVB000000000</deposit_c></order>")
        .arg(QLatin1String(regN), text);
}

TEST_F(DepositoryAnswers, AnAnswerBecomesTheOrdersCurrentStatusOfExecution)
{
    // Only R-1 exists. R-9 in the same letter has no order, which must give one log line and not
    // stop R-1 from being stored. The apostrophes in the text check that it reaches the database
    // intact.
    const int order = Order(QStringLiteral("O-1"), QStringLiteral("R-1"));
    EXPECT_EQ(ImportFiles({Received(QStringLiteral("answer1.xml"),
                                    Answer("2026-12-05T10:00:00", AnswerItem("R-1", QStringLiteral("Исполнено 'в срок'"))
                                                                      + AnswerItem("R-9", QStringLiteral("Нет"))))}),
              QStringLiteral("Запрос о состоянии исполнения поручения"));
    EXPECT_EQ(Coe(order), QStringLiteral("Исполнено 'в срок'|Y|2026-12-05 10:00:00"));
    // Taking the answer leaves the order marked as unread, so the user sees that something has
    // changed.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(order)).toString(),
              QStringLiteral("N"));
    const QString log = LogText(receiver);
    EXPECT_TRUE(log.contains(QStringLiteral("- Поручение №R-1 от 02.12.2026 - \"Исполнено 'в срок'\""))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Поручение в базе \"Rirod\" не найдено")), 1) << log.toStdString();

    // the same text again refreshes the date; another ends the current row
    ImportFiles({Received(QStringLiteral("answer2.xml"),
                          Answer("2026-12-06", AnswerItem("R-1", QStringLiteral("Исполнено 'в срок'"))))});
    // This answer's date has no time part, so it is stored as midnight. There is still one row:
    // equal text moves the date from 5 to 6 December and adds nothing.
    EXPECT_EQ(Coe(order), QStringLiteral("Исполнено 'в срок'|Y|2026-12-06 00:00:00"));
    ImportFiles({Received(QStringLiteral("answer3.xml"), Answer("2026-12-07", AnswerItem("R-1", QStringLiteral("Отменено"))))});
    // Different text keeps the old row with its last date, turns its flag to N and adds a second
    // row with Y.
    EXPECT_EQ(Coe(order), QStringLiteral("Исполнено 'в срок'|N|2026-12-06 00:00:00,Отменено|Y|2026-12-07 00:00:00"));

    // The request has a date but no condition_of_execution element, and that fails the import.
    EXPECT_EQ(Failure({Received(QStringLiteral("answer4.xml"),
                                "<request><answer_dt>2026-12-07</answer_dt><other/></request>")}),
              QStringLiteral("В ответе на запрос не найдено содержательной части."));
}

TEST_F(DepositoryAnswers, AConsentReportMovesItsNotice)
{
    const int descriptor = 202;
    const auto notice = [&](const char* number) {
        // The registration number is a dash because a report names the notice by its document
        // number, the one passed first.
        const int doc = Order(QLatin1String(number), QStringLiteral("-"), descriptor);
        // Order creates the document as accepted; the notices must start from SEND for the moves
        // below to show.
        SetDocStatus(doc, TDocStatus::dsSend);
        return doc;
    };
    const auto row = [this](int doc) {
        return Column(QStringLiteral("select d.doc_status || '|' || coalesce(o.rejected, '-') from documents d join orders o "
                                     "on o.doc_id = d.doc_id where d.doc_id = %1")
                          .arg(doc));
    };
    const auto report = [](const char* state, const char* number, const char* date) {
        // An empty date leaves the date element out altogether instead of writing an empty one.
        // The reason is present in each report, so its absence from an executed notice's row is
        // the importer's doing.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><advice>%3<cons_notice><state>%1</state>"
                              "<reason>Отказ 'клиента'</reason><reg_num>%2</reg_num></cons_notice></advice>")
            .arg(QLatin1String(state), QLatin1String(number),
                 *date ? QStringLiteral("<date>%1</date>").arg(QLatin1String(date)) : QString())
            .toUtf8();
    };
    const int executed = notice("CN-1");
    const int refused = notice("CN-2");
    const int untouched = notice("CN-3");
    // The three reports cover a match on number and date, a match on number alone, and a state in
    // lower case. The second file name is in capitals and is still recognised.
    ImportFiles({Received(QStringLiteral("p_1.xml"), report("EXECUTE", "CN-1", "2026-12-01"))});
    ImportFiles({Received(QStringLiteral("P_2.XML"), report("NEXECUTE", "CN-2", ""))});
    ImportFiles({Received(QStringLiteral("p_3.xml"), report("execute", "CN-3", ""))});
    EXPECT_EQ(row(executed), QStringLiteral("EXECUTE|-"));
    EXPECT_EQ(row(refused), QStringLiteral("NEXECUTE|Отказ 'клиента'"));
    // The state is compared with regard to case: "execute" is no known state, so the notice stays
    // at SEND with no refusal text.
    EXPECT_EQ(row(untouched), QStringLiteral("SEND|-"));
    // The number belongs to a notice dated 2026-12-01, but the report says 2026-11-30, and the
    // lookup finds nothing.
    EXPECT_EQ(Failure({Received(QStringLiteral("p_4.xml"), report("EXECUTE", "CN-1", "2026-11-30"))}),
              QStringLiteral("Не найден документ уведомления о согласии № CN-1"));
}

TEST_F(DepositoryAnswers, ATemplateLetterIsAFileDocumentForItsPostProcessor)
{
    const int before = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    // The name is what marks this kind; two bytes of content are enough, as unpacking is left to
    // the later step.
    EXPECT_EQ(ImportFiles({Received(QStringLiteral("I_templates.TMP"), "PK")}),
              QStringLiteral("Информационное письмо с шаблонами поручений"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', d.doc_type, d.doc_status, d.doc_read, f.relation_type, "
                                    "df.order_desc_id) from documents d join doc_file f on f.doc_id = d.doc_id "
                                    "join document_file df on df.doc_id = d.doc_id where d.doc_id > %1")
                         .arg(before)),
              QStringLiteral("FILES|RCVD|N|FILES|%1").arg(GetActiveOrderDescId(QStringLiteral("TMPLORD"))));
}

TEST_F(DepositoryAnswers, ArchiveDocumentsAreKeptInTheFolderOfTheirMoment)
{
    TempDir archive;
    ParamStore()->SetPBNS(QStringLiteral("ArchiveDocumentsDir"), archive.path());
    const auto letter = [](const QString& docs) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><docs_on_demand>%1</docs_on_demand>").arg(docs).toUtf8();
    };
    const QString agreement = QStringLiteral("<DOC><FILE_NAME>%1</FILE_NAME><DOC_TYPE>TRZT_WRD</DOC_TYPE></DOC>");
    // The letter says AGR.doc while the received file is agr.doc, so names are matched without
    // regard to case. The two files share a base name and both are stored as RTF, which makes them
    // collide.
    EXPECT_EQ(ImportFiles({Received(QStringLiteral("winf.xml"),
                                    letter(agreement.arg(QStringLiteral("AGR.doc")) + agreement.arg(QStringLiteral("agr.txt")))),
                           Received(QStringLiteral("agr.doc"), "first"), Received(QStringLiteral("agr.txt"), "second")}),
              QStringLiteral("Архивные документы"));
    const QStringList folders = QDir(archive.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Both documents must share one folder. The assertion also guards the use of folders[0] below.
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}_\\d{2}-\\d{2}-\\d{2}$")).match(folders[0]).hasMatch())
        << folders[0].toStdString();
    // The collision is solved by a suffix, giving agr.RTF and agr-1.RTF, so neither file
    // overwrites the other.
    EXPECT_EQ(FilesIn(QDir(archive.path()).filePath(folders[0])), (QStringList{QStringLiteral("agr-1.RTF"), QStringLiteral("agr.RTF")}));
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("- Документ \"Генеральное соглашение\" сохранен в файл")));

    // a described file missing from the package fails it, and nothing of it stays
    TempDir other;
    // A fresh directory keeps the files of the first import out of the check below.
    ParamStore()->SetPBNS(QStringLiteral("ArchiveDocumentsDir"), other.path());
    // The file that exists is described before the missing one, so the failure comes when there
    // may already be something to undo.
    EXPECT_EQ(Failure({Received(QStringLiteral("WINF.XML"),
                                letter(agreement.arg(QStringLiteral("agr.doc")) + agreement.arg(QStringLiteral("gone.doc")))),
                       Received(QStringLiteral("agr.doc"), "first")}),
              QStringLiteral("GetFileNameByName: В пакете не найден описанный файл \"gone.doc\""));
    // An empty folder may remain after the failure, or none at all; the loop accepts both and
    // rejects only leftover files.
    for (const QString& folder : QDir(other.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_EQ(FilesIn(QDir(other.path()).filePath(folder)), QStringList());
}

// A document file of a format the workstation knows is loaded as a new document.
TEST_F(DepositoryAnswers, ADocumentFromTheArchiveIsLoaded)
{
    TempDir archive;
    ParamStore()->SetPBNS(QStringLiteral("ArchiveDocumentsDir"), archive.path());
    QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/iso_orders/ac023.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const int before = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    ImportFiles({Received(QStringLiteral("WINF.XML"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DOCS_ON_DEMAND><DOC><FILE_NAME>request.xml</FILE_NAME>"
                          "<DOC_TYPE>TRZT_PRM</DOC_TYPE></DOC></DOCS_ON_DEMAND>"),
                 Received(QStringLiteral("request.xml"), fixture.readAll())});
    const int loaded = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    // Without a newer document the highest id would belong to an older one, and the checks below
    // would examine the wrong row.
    ASSERT_GT(loaded, before) << LogText(receiver).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(loaded)).toInt(), 272);
    const QString log = LogText(receiver);
    // The number and date are read back from the loaded document, so the log is compared with what
    // was really stored.
    EXPECT_TRUE(log.contains(QStringLiteral("и загружен в ПО \"Талв\" под номером \"%1\", датой %2")
                                 .arg(GetDocNum(loaded), GetDocDate(loaded).toString(QStringLiteral("dd.MM.yyyy")))))
        << log.toStdString();
}

TEST_F(DepositoryAnswers, ARepositoryPackageIsSetAsideAsOfUndeterminedType)
{
    TempDir unknown;
    ParamStore()->SetPBNS(QStringLiteral("UnknownFilesDir"), unknown.path());
    // The root element is taken from the template table, so the test follows the reference data.
    // With min the query gives one name even when several descriptors qualify.
    const QString root = Column(QStringLiteral("select min(xt.xml_template_name) from order_codes oc join order_descriptors od "
                                               "on od.order_type_id = oc.order_type_id join xml_templates xt "
                                               "on xt.xml_template_id = od.xml_template_id where oc.doc_type = 'REPOZIT2'"));
    ASSERT_FALSE(root.isEmpty());
    const int before = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    // The list is kept here instead of calling ImportFiles, because the journal id of its first
    // file is needed after the import.
    TFileList files = Journaled({Received(QStringLiteral("rpz.xml"), QStringLiteral("<%1/>").arg(root).toUtf8()),
                                 Received(QStringLiteral("scan.pdf"), "%PDF")});
    std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
    EXPECT_EQ(importer->GetDocTypeName(), QStringLiteral("Документ репозитария"));
    Import(*importer, files);
    // The package is recognised as a repository document, yet the journal records a failed type
    // check for the file itself.
    EXPECT_EQ(Column(QStringLiteral("select action_name || '|' || success || '|' || error_message from imp_actions "
                                    "where object_id = %1 and pkg_or_file = 'F'")
                         .arg(files.GetImpFileID(0))),
              QStringLiteral("CHECKTYPE|N|Тип документа не определен"));
    // The whole package is set aside, including the PDF that came with the XML, and no document is
    // created.
    EXPECT_EQ(FilesIn(unknown.path()), (QStringList{QStringLiteral("rpz.xml"), QStringLiteral("scan.pdf")}));
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt(), before);
}

} // namespace
