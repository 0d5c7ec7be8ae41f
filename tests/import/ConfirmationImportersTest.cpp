// The depository's confirmations of receipt (RTF and HTML) and its notices of
// refused orders.
#include "ImportTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/files/StoredFiles.h"
#include "documents/rows/DocumentRows.h"
#include "import/ConfirmationImporters.h"

#include <QFileInfo>

namespace {

// A confirmation page as the depository lays it out: the notice after the
// META tags, two lines of layout after its declaration.
QByteArray ConfirmationPage(const char* type, const QString& peds, bool closed = true)
{
    // The page is encoded in windows-1251 to agree with its declaration. All three values go in by
    // one arg call, so a percent sign inside peds is not taken for a marker. With closed false the
    // end tag of NOTICE_RECEPT is left out, which makes a page whose notice can't be cut out.
    return UnicodeToAnsi(
        QStringLiteral("<html><head><meta name=\"KVB_DOCTYPE\" content=\"%1\"></head><body><pre>\n"
                       "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- layout -->\n<br/>\n"
                       "<NOTICE_RECEPT><TITLE><CREATE_TIME><DATETIME><DATE>10.12.2026</DATE><TIME>09:15:30</TIME>"
                       "</DATETIME></CREATE_TIME><MAIL TYPE=\"X400\">x400</MAIL><MAIL TYPE=\"EMAIL\">depo@example.ru</MAIL>"
                       "<SUBJECT>Подтверждение</SUBJECT></TITLE><ENVELOPE><RECIPIENT><CONTRAGENT>"
                       "<CONTRAGENT_CODE>MC0001200000</CONTRAGENT_CODE><CONTRAGENT_NAME> Брокер </CONTRAGENT_NAME>"
                       "</CONTRAGENT></RECIPIENT></ENVELOPE>%2%3\n</pre></body></html>")
            .arg(QLatin1String(type), peds, closed ? QStringLiteral("</NOTICE_RECEPT>") : QString()));
}

QString Check(const char* group, const char* result, const QString& caption)
{
    // The group name serves both the opening and the closing tag. The import is expected to store
    // result and caption joined by a blank, so OK with a caption becomes "OK Тип пакета", and an
    // empty caption leaves the bare result.
    return QStringLiteral("<%1><CHECKING RESULT=\"%2\"><CAPTION>%3</CAPTION></CHECKING></%1>")
        .arg(QLatin1String(group), QLatin1String(result), caption);
}

// Gives each test its own folders for confirmations, order notices and temporary files, and reads
// the confirmation tables back as one line of text, so that a whole import is compared in one
// expectation.
class ConfirmationImporters : public ImporterTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base only leaves the base's own SetUp, so it has to be
        // asked for here before the settings are touched.
        ImporterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("ConfirmationDir"), confirmations.path());
        ParamStore()->SetPBNS(QStringLiteral("OrdersImportDir"), notices.path());
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), temp.path());
    }

    // The file recognised by the program's registry and imported; its kind.
    QString ImportFile(const QString& path)
    {
        // The file is journaled first, and the importer is then picked from the full table, so
        // every test that goes through here checks recognition as well as import.
        TFileList files = Journaled({path});
        std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
        Import(*importer, files);
        return importer->GetDocTypeName();
    }

    QString Messages()
    {
        // concat_ws leaves out NULL columns together with their separator, so a missing value
        // shows up as a shorter line and not as an empty field.
        return Column(QStringLiteral("select concat_ws('|', msg_type, recept_time, contragent, mail, subj) "
                                     "from confirm_messages order by msg_id"));
    }
    QString Packages()
    {
        // The coalesce calls keep every field in its place, since concat_ws skips NULL but not an
        // empty string. A package with only a failed type check and no files reads
        // "pkg2.cry|P-2|ERROR|||". Files are joined by semicolons inside the last field, packages
        // by commas.
        return Column(QStringLiteral("select concat_ws('|', pkg_name, ped_id, coalesce(val_doc_type, ''), "
                                     "coalesce(val_decrypt, ''), coalesce(val_unpack, ''), coalesce((select "
                                     "string_agg(concat_ws('/', cfile_fid, cfile_name, coalesce(proc_result, '')), ';' "
                                     "order by cfile_id) from confirm_files f where f.pkg_id = p.pkg_id), '')) "
                                     "from confirm_packages p order by pkg_id"));
    }

    TempDir confirmations;
    TempDir notices;
    TempDir temp;
};

// The page's text is not read into the tables: the file lands in the confirmations folder and
// confirm_messages stays empty.
TEST_F(ConfirmationImporters, AnRtfConfirmationIsOnlyKept)
{
    EXPECT_EQ(ImportFile(Received(QStringLiteral("C0001.rtf"), "{\\RTF1\\ansi подтверждение}")),
              QStringLiteral("Уведомление о получении пакета ЭД"));
    EXPECT_TRUE(QFileInfo::exists(confirmations.file(QStringLiteral("C0001.rtf"))));
    EXPECT_EQ(Messages(), QString());
}

TEST_F(ConfirmationImporters, AnHtmlConfirmationFillsTheConfirmationTables)
{
    // The first package passes all three checks and holds one file with a failed signature and one
    // with no check at all; the second has only a failed type check without a caption.
    const QString peds =
        QStringLiteral("<PED PED_ID=\"P-1\"><PED_NAME>pkg1.cry</PED_NAME>%1%2%3<FILE FILE_ID=\"F-1\"><FILE_NAME>ord1.xml"
                       "</FILE_NAME>%4</FILE><FILE FILE_ID=\"F-2\"><FILE_NAME>ord2.xml</FILE_NAME></FILE></PED>"
                       "<PED PED_ID=\"P-2\"><PED_NAME>pkg2.cry</PED_NAME>%5</PED>")
            .arg(Check("CHECK_TYPE", "OK", QStringLiteral("Тип пакета")), Check("DECRYPTION", "OK", QStringLiteral("Расшифрован")),
                 Check("UNPACKING", "OK", QStringLiteral("Распакован")),
                 Check("SIGN", "ERROR", QStringLiteral("Подпись неверна ") + QString(300, QLatin1Char('x'))),
                 Check("CHECK_TYPE", "ERROR", QString()));
    // The extension is in upper case and the document type in lower case, unlike in the other
    // tests, and the page must still be recognised.
    EXPECT_EQ(ImportFile(Received(QStringLiteral("c0002.HTM"), ConfirmationPage("notice_recept", peds))),
              QStringLiteral("Уведомление о получении пакета ЭД"));
    // The date is turned round to year first, the EMAIL address is taken although the X400 one
    // stands before it, and the contragent's name keeps its leading blank but loses the trailing
    // one, hence two blanks after the code.
    EXPECT_EQ(Messages(), QStringLiteral("CONFH|2026-12-10 09:15:30|MC0001200000  Брокер|depo@example.ru|Подтверждение"));
    // The stored result is cut to 256 characters, counted with the leading ERROR: the words take
    // 22, so 234 of the 300 letters x remain.
    const QString sign = (QStringLiteral("ERROR Подпись неверна ") + QString(300, QLatin1Char('x'))).left(256);
    EXPECT_EQ(Packages(), QStringLiteral("pkg1.cry|P-1|OK Тип пакета|OK Расшифрован|OK Распакован|F-1/ord1.xml/%1;F-2/ord2.xml/,"
                                         "pkg2.cry|P-2|ERROR|||")
                              .arg(sign));
    EXPECT_TRUE(QFileInfo::exists(confirmations.file(QStringLiteral("c0002.HTM"))));
    // Whatever the import writes to the temporary folder has to be gone when it ends.
    EXPECT_EQ(FilesIn(temp.path()), QStringList());
}

TEST_F(ConfirmationImporters, AnErrorNoticeIsMarkedAndLogged)
{
    ImportFile(Received(QStringLiteral("c0003.htm"), ConfirmationPage("NOTICE_RECEPT_ERROR", QString())));
    // Only the first field, the message type, is compared; the others are covered by the test
    // above.
    EXPECT_EQ(Messages().section(QLatin1Char('|'), 0, 0), QStringLiteral("ERRH"));
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Уведомление об ошибке при обработке пакетов электронных документов")))
        << LogText(receiver).toStdString();
}

TEST_F(ConfirmationImporters, APageWithoutItsNoticeFailsAndIsJournaled)
{
    const QString page = Received(QStringLiteral("c0004.htm"), ConfirmationPage("NOTICE_RECEPT", QString(), false));
    TFileList files = Journaled({page});
    // The importer is made directly, without ImportFile, so that the test itself can catch the
    // exception. ItsMyDocs must still accept the page: it is the import that fails, not the
    // recognition.
    THTMConfirmationImporter importer;
    importer.SetDocReceiver(&receiver);
    ASSERT_TRUE(importer.ItsMyDocs(files));
    QString error;
    try {
        importer.ImportDoc(files);
    } catch (const Exception& e) {
        // If nothing is thrown, error stays empty and the comparison below fails.
        error = e.message();
    }
    EXPECT_EQ(error, QStringLiteral("Ошибка выделения XML части из файла: \"%1\"").arg(page));
    // The failure is journaled against the file, not the package. The cut to 255 characters
    // applies to the message with its prefix, not to the action name and flag put before it.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', a.action_name, a.success, a.error_message) from imp_actions a "
                                    "where a.object_id = %1 and a.pkg_or_file = 'F'")
                         .arg(files.GetImpFileID(0))),
              QStringLiteral("IMP_ORDER|N|")
                  + QStringLiteral("Загрузка документа типа: Уведомление о получении пакета ЭД, Ошибка: %1").arg(error).left(255));
    // A failed page must leave no message row behind.
    EXPECT_EQ(Messages(), QString());
}

TEST_F(ConfirmationImporters, ABadOrderNoticeRefusesTheOrderItNames)
{
    // Builds a sent order that can be found by file names alone: the document is linked to its XML
    // file through doc_file, and the package file to the same XML file through file_file, with the
    // package first. The import under test has to follow these links to get from a notice to the
    // order.
    const auto order = [this](const QString& xmlName, const QString& packageName) {
        const int doc = CreateDocument(QDateTime::currentDateTime(), dtOrder, QStringLiteral("N-1"), TDocStatus::dsSend,
                                       true, true);
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id) values (:P0, 1)"), {doc}, {ftInteger});
        const int xml = AddToFiles(Received(xmlName, "<order/>"), QStringLiteral("XML"), false, false);
        const int package = AddToFiles(Received(packageName, "cry"), QStringLiteral("PACKAGE"), false, false);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'XML')"),
                     {doc, xml}, {ftInteger, ftInteger});
        ExecParamSQL(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (:P0, :P1, 'PED')"),
                     {package, xml}, {ftInteger, ftInteger});
        return doc;
    };
    // Gives the status and the refusal text, with a dash while the order has none.
    const auto row = [this](int doc) {
        return Column(QStringLiteral("select d.doc_status || '|' || coalesce(o.rejected, '-') from documents d join orders o "
                                     "on o.doc_id = d.doc_id where d.doc_id = %1")
                          .arg(doc));
    };
    // The second order differs only in its file names and shows that a refusal touches no order
    // but the one named.
    const int named = order(QStringLiteral("ORD_1.xml"), QStringLiteral("PKG_1.cry"));
    const int other = order(QStringLiteral("ORD_2.xml"), QStringLiteral("PKG_2.cry"));
    // The cases share one order and run in sequence, so the one that refuses it has to stay last.
    // Each earlier case lacks one condition: the severity ERROR, the word "ошибка", or the package
    // name. In the last one, file and package stand in two separate error lines, names and
    // severity differ in case, and the refusal text is what follows the word, with its leading
    // blank and its apostrophes.
    const struct
    {
        const char* name;
        const char* lines;
        const char* afterwards;
    } cases[] = {
        {"lines of another severity", "<line severity=\"INFO\">ord_1.XML в пакете pkg_1.CRY: ошибка формата</line>",
         "SEND|-"},
        {"no word", "<line severity=\"error\">ord_1.XML в пакете pkg_1.CRY отклонено</line>", "SEND|-"},
        {"no package", "<line severity=\"ERROR\">ord_1.XML: ошибка формата</line>", "SEND|-"},
        {"named in other case", "<line severity=\"Error\">Файл ord_1.XML </line><line>прочее</line>"
                                "<line severity=\"ERROR\">в пакете pkg_1.CRY: ошибка 'формата'</line>",
         "NACCEPT| 'формата'"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a file name of its own, notice1.xml to notice4.xml, so the check of the
        // notices folder below can't be met by a file from an earlier case.
        const QString file = Received(QStringLiteral("notice%1.xml").arg(++n),
                                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><information>%1</information>")
                                          .arg(QString::fromUtf8(c.lines))
                                          .toUtf8());
        EXPECT_EQ(ImportFile(file), QStringLiteral("Уведомление об ошибочных поручениях"));
        EXPECT_EQ(row(named), QString::fromUtf8(c.afterwards));
        // The notice is kept whether or not it refused an order.
        EXPECT_TRUE(QFileInfo::exists(notices.file(QFileInfo(file).fileName())));
    }
    EXPECT_EQ(row(other), QStringLiteral("SEND|-"));
    // A line without a severity takes no part in the refusal but still has to appear in the log.
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("прочее")));
}

} // namespace
