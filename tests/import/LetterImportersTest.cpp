// The single-file documents told by their names, extensions and META types:
// which kind the registry gives a package, and what each kind writes.
#include "ImportTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/dbf/HalcUtil.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/links/DocLinks.h"
#include "import/LetterImporters.h"

#include <QDate>
#include <QFileInfo>

namespace {

// An HTML letter in Windows-1251 of the META document type, with the body given.
QByteArray HtmlLetter(const QString& type, const QString& body, const QString& moreMeta = QString())
{
    // The three-argument arg() fills the places in one pass, so a percent sign with a digit inside
    // the meta or the body stays as written; chained calls would substitute into it. The arguments
    // follow the places in the text, type, moreMeta, body, and not the order of this function's
    // parameters.
    return UnicodeToAnsi(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                        "charset=windows-1251\"><meta name=\"KVB_DOCTYPE\" content=\"%1\">%2</head>"
                                        "<body>%3</body></html>")
                             .arg(type, moreMeta, body));
}

// Fixture that points the folder parameters at temporary directories, so a test can look for the
// imported file where the importer should put it. Dbf() and Zip() build input on disk, KindOf()
// stops at the registry's choice, and ImportFile() goes on to the import, whose result LastDocId()
// and DocRow() read back from the database. gtest makes a new fixture for each test, so the three
// folders start empty.
class LetterImporters : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before the parameters are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("InfoLettersDir"), letters.path());
        ParamStore()->SetPBNS(QStringLiteral("OwnersDir"), owners.path());
        ParamStore()->SetPBNS(QStringLiteral("NoticesDir"), notices.path());
        ParamStore()->SetPBNS(QStringLiteral("RPOrdersReestrDir"), QString());
    }

    // A DBF table of one text field with the rows given.
    QString Dbf(const QString& name, const QString& field, const QStringList& rows)
    {
        // The column is described in text as name;type;width;decimals, so the field OWNER becomes
        // "OWNER;C;60;0", a character column of 60. Longer values do not belong in these tests.
        TDbfCreate create;
        create.CreateFields() << field + QStringLiteral(";C;60;0");
        std::vector<QVector<QVariant>> values;
        // Each string becomes a record of one value. With an empty list the table has its column
        // and no records, which is enough where only the field's name matters.
        for (const QString& row : rows)
            values.push_back({row});
        const QString path = received.file(name);
        create.CreateTable(path, false, values);
        return path;
    }
    // A gtest ASSERT cannot be used in a function that returns a value, so a file that does not
    // open is marked with EXPECT and read as empty bytes; the test then goes on, already failed.
    QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    // A ZIP archive holding the files given (by their names).
    QString Zip(const QString& name, const QStringList& paths)
    {
        // Entries take the bare file name, so the archive has no folders inside. The bytes are
        // read at once, so a source table may be written anew under the same name for a later
        // archive without changing this one.
        TPackageBuilder builder = Builder();
        for (const QString& path : paths)
            builder.Entry(QFileInfo(path).fileName(), Bytes(path));
        return Received(name, builder.Zip());
    }

    // The display name of the kind the program's registry gives the files.
    QString KindOf(const QStringList& paths)
    {
        // The list is judged as a whole, which lets a case ask about two files together.
        // GetImporter() is dereferenced without a check: the registry has to answer with an
        // importer even for files it does not know, and that one carries the "unknown document"
        // name.
        TFileList files;
        for (const QString& path : paths)
            files.Add(path);
        return TDocImporters(ImporterTable()).GetImporter(files)->GetDocTypeName();
    }

    // Recognises and imports the one file by the kind the registry gives it.
    TFileList ImportFile(const QString& path)
    {
        // The same journaled list serves the recognition and the import, and is handed back to the
        // caller afterwards.
        TFileList files = Journaled({path});
        std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
        Import(*importer, files);
        return files;
    }

    // Gives 0 on an empty table, so a test can compare the number before and after an import
    // without a special case for the first document.
    int LastDocId() { return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt(); }
    // One line per document: type, status, read mark, whether it is dated today, header, relation
    // of its file. concat_ws leaves out nulls, so a missing header is spelled '<null>' to keep the
    // places steady; it stands both for an empty header and for no letter row at all. The file is
    // a scalar subquery: a document without a file loses the last part, and one with two files
    // makes the query fail, so a full match also proves there is exactly one.
    QString DocRow(int doc)
    {
        return Column(QStringLiteral("select concat_ws('|', d.doc_type, d.doc_status, d.doc_read, "
                                     "(d.doc_date = current_date)::text, coalesce(l.header, '<null>'), "
                                     "(select f.relation_type from doc_file f where f.doc_id = d.doc_id)) "
                                     "from documents d left join information_letters l on l.doc_id = d.doc_id "
                                     "where d.doc_id = %1")
                          .arg(doc));
    }

    TempDir letters;
    TempDir owners;
    TempDir notices;
};

// Nothing is imported here. The cases sit in pairs around each border: .htm against .html, an r_
// file with the extension .doc against .txt, a g_ table with a PAYMENT field against a g_ file
// that is no table, a registrar archive with and without its owners table. Mixed case in names,
// extensions and types must not change the answer.
TEST_F(LetterImporters, TheRegistryTellsTheKindsApartInItsOrder)
{
    const QString unknown = QStringLiteral("[Ошибка] Неизвестный документ");
    const QString letter = QStringLiteral("Информационное письмо");
    const QString rtf = QStringLiteral("{\\rtf1\\ansi письмо}");
    // The files are written while this array is initialised, in the order of the list, so they are
    // on disk before the first case is asked. Names may not clash between cases, except for tables
    // that have already been packed into an archive, such as issues.dbf.
    const struct
    {
        const char* name;
        QStringList paths;
        QString kind;
    } cases[] = {
        {"two letters are no letter",
         {Received(QStringLiteral("i_one.rtf"), rtf.toUtf8()), Received(QStringLiteral("i_two.rtf"), rtf.toUtf8())},
         unknown},
        {"an NPTI letter, its type in lower case",
         {Received(QStringLiteral("i_npti.htm"), HtmlLetter(QStringLiteral("npti"), QStringLiteral("<h1>И</h1>")))},
         QStringLiteral("Извещений о выплате и перечислении доходов")},
        {"an HTML letter of another type",
         {Received(QStringLiteral("I_other.HTM"), HtmlLetter(QStringLiteral("NEWS"), QString()))}, letter},
        {"a REPO letter", {Received(QStringLiteral("i_repo.htm"), HtmlLetter(QStringLiteral("REPO"), QString()))},
         QStringLiteral("Информационное письмо по расчетному РЕПО")},
        {"a BESP letter", {Received(QStringLiteral("i_besp.htm"), HtmlLetter(QStringLiteral("BESP"), QString()))},
         QStringLiteral("Информационное письмо по кредитованию через БЕСП")},
        {"a marking letter", {Received(QStringLiteral("i_mark.htm"), HtmlLetter(QStringLiteral("MARK"), QString()))},
         QStringLiteral("Информационное письмо по маркированию ресурсов")},
        {"the extension html", {Received(QStringLiteral("i_letter.html"), HtmlLetter(QStringLiteral("NPTI"), QString()))},
         unknown},
        {"a PDF letter", {Received(QStringLiteral("i_letter.pdf"), "%PDF-1.4")}, letter},
        {"a JPEG scan", {Received(QStringLiteral("scan.jpeg"), "\xFF\xD8")}, QStringLiteral("Уведомление из реестра")},
        {"a PNG scan", {Received(QStringLiteral("scan.PNG"), "\x89PNG")}, QStringLiteral("Уведомление из реестра")},
        {"a part of the image extensions", {Received(QStringLiteral("scan.J"), "x")}, QStringLiteral("Уведомление из реестра")},
        {"a GIF", {Received(QStringLiteral("scan.GIF"), "GIF89a")}, unknown},
        {"an owner-list request", {Received(QStringLiteral("r_request.doc"), rtf.toUtf8())},
         QStringLiteral("Запрос на раскрытие списка владельцев ц.б.")},
        {"an r file that is no RTF", {Received(QStringLiteral("r_request.txt"), "{\\rtf")}, unknown},
        {"an owner-list notice", {Received(QStringLiteral("d_list.rtf"), rtf.toUtf8())},
         QStringLiteral("Уведомление о принятии (непринятии) списка владельцев ценных бумаг")},
        {"a list of owners", {Dbf(QStringLiteral("d_list.dbf"), QStringLiteral("OWNER"), {QStringLiteral("Иванов")})},
         QStringLiteral("Уведомление о принятии (непринятии) списка владельцев ценных бумаг")},
        {"a payment register", {Dbf(QStringLiteral("g_reestr.dbf"), QStringLiteral("PAYMENT"), {QStringLiteral("1")})},
         QStringLiteral("Реестры поручений по денежным требованиям")},
        {"a g file that is no table", {Received(QStringLiteral("g_other.dbf"), "no table")}, unknown},
        {"a registrar report",
         {Zip(QStringLiteral("r_report.zip"), {Dbf(QStringLiteral("issues.dbf"), QStringLiteral("ISSUER_N"), {}),
                                              Dbf(QStringLiteral("OWNERS.DBF"), QStringLiteral("OWNER"), {})})},
         QStringLiteral("Отчет регистратора с информацией о начисленных ценных бумагах")},
        {"a registrar archive without owners",
         {Zip(QStringLiteral("r_issues.zip"), {Dbf(QStringLiteral("issues.dbf"), QStringLiteral("ISSUER_N"), {})})},
         unknown},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, since the comparison below looks alike for
        // each row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOf(c.paths), c.kind);
    }
}

// Follows letters through the whole import. The header comes from the first h1 of an HTML page,
// whatever the case of the tag; an RTF letter has none even when its text holds an h1.
TEST_F(LetterImporters, ALetterBecomesAReceivedDocumentWithItsHeaderAndFile)
{
    // Ten characters over the limit of 350, so the stored header must be exactly the first 350.
    // The letter takes two bytes in UTF-8, so a cut counted in bytes would show.
    const QString longHeader = QString(360, QChar(0x0416)); // "Ж"
    // The first row carries several rules at once: the paragraph before the h1 and the second h1
    // are ignored, the run of spaces and the line break each shrink to one space, and &amp; is
    // decoded, giving "О порядке выплат & сроках".
    const struct
    {
        const char* name;
        QString file;
        QByteArray body;
        QString header;
    } cases[] = {
        {"a Cyrillic header in Windows-1251", QStringLiteral("i_letter.htm"),
         HtmlLetter(QStringLiteral("NEWS"),
                    QStringLiteral("<p>вступление</p><h1>О порядке   выплат\n&amp; сроках</h1><h1>второй</h1>")),
         QStringLiteral("О порядке выплат & сроках")},
        {"a page declaring UTF-8",
         QStringLiteral("i_utf.htm"),
         QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><h1>Письмо</h1></body></html>").toUtf8(),
         QStringLiteral("Письмо")},
        {"a page declaring no code page", QStringLiteral("i_plain.htm"),
         UnicodeToAnsi(QStringLiteral("<html><body><H1>Уведомление</H1></body></html>")), QStringLiteral("Уведомление")},
        {"a header cut to 350", QStringLiteral("i_long.htm"),
         HtmlLetter(QStringLiteral("NEWS"), QStringLiteral("<h1>%1</h1>").arg(longHeader)), longHeader.left(350)},
        {"no h1", QStringLiteral("i_none.htm"), HtmlLetter(QStringLiteral("NEWS"), QStringLiteral("<h2>Нет</h2>")),
         QStringLiteral("<null>")},
        {"an RTF letter", QStringLiteral("i_letter.rtf"), QByteArray("{\\rtf1 <h1>x</h1>}"), QStringLiteral("<null>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LastDocId();
        ImportFile(Received(c.file, c.body));
        const int doc = LastDocId();
        // Stops the test if no document was made; otherwise the checks below would read the letter
        // of the previous case.
        ASSERT_GT(doc, before);
        EXPECT_EQ(DocRow(doc), QStringLiteral("INFOLET|RCVD|N|true|%1|DOC_BINARY").arg(c.header));
        // The file keeps its name in the letters folder.
        EXPECT_TRUE(QFileInfo::exists(letters.file(c.file)));
    }
    // count(distinct) passes over nulls, so a result of 6 for the six cases means that each letter
    // got a number and no two share one.
    EXPECT_EQ(Column(QStringLiteral("select count(distinct doc_num) from documents where doc_type = 'INFOLET'")),
              QString::number(std::size(cases)));
}

// Two kinds of file end up in the same owners folder: a table of owners leaves no document behind,
// only the moved file and a line in the log, while a notice also becomes a document.
TEST_F(LetterImporters, AListOfOwnersIsOnlyMovedIntoTheOwnersFolder)
{
    const int before = LastDocId();
    const TFileList files = ImportFile(Dbf(QStringLiteral("d_list.dbf"), QStringLiteral("OWNER"), {QStringLiteral("Иванов")}));
    EXPECT_EQ(LastDocId(), before);
    EXPECT_TRUE(QFileInfo::exists(owners.file(QStringLiteral("d_list.dbf"))));
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Файл - d_list.dbf"))) << LogText(receiver).toStdString();

    // The upper-case prefix and extension are deliberate: the notice is still recognised and its
    // name is kept as it came. It has no header, hence '<null>'.
    ImportFile(Received(QStringLiteral("D_NOTICE.RTF"), "{\\rtf1 notice}"));
    EXPECT_EQ(DocRow(LastDocId()), QStringLiteral("OWNERNOT|RCVD|N|true|<null>|DOC_BINARY"));
    EXPECT_TRUE(QFileInfo::exists(owners.file(QStringLiteral("D_NOTICE.RTF"))));
}

// The issuer is taken from the first record of the issues table; the second one in the first case
// must not show up. Both kinds of quotes in the name check that it reaches the database unchanged,
// and a table without records still gives a document, with an empty name.
TEST_F(LetterImporters, ARegistrarReportKeepsItsIssuersName)
{
    const struct
    {
        const char* name;
        QStringList issuers;
        const char* stored;
    } cases[] = {
        {"an issuer", {QStringLiteral("АО \"Эмитент\" 'Север'"), QStringLiteral("второй")}, "АО \"Эмитент\" 'Север'"},
        {"no row", {}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives r_report1.zip and r_report2.zip, so the second archive does not meet
        // the first one's file. The table names are in the opposite case to the registry test:
        // ISSUES.DBF and owners.dbf here, issues.dbf and OWNERS.DBF there.
        const QString zip = Zip(QStringLiteral("r_report%1.zip").arg(++n),
                                {Dbf(QStringLiteral("ISSUES.DBF"), QStringLiteral("ISSUER_N"), c.issuers),
                                 Dbf(QStringLiteral("owners.dbf"), QStringLiteral("OWNER"), {})});
        ImportFile(zip);
        const int doc = LastDocId();
        EXPECT_EQ(DocRow(doc), QStringLiteral("RESTREP|RCVD|N|true|<null>|DOC_BINARY"));
        EXPECT_EQ(Column(QStringLiteral("select issuer_name from restr_reports where doc_id = %1").arg(doc)),
                  QString::fromUtf8(c.stored));
    }
}

// Two sent marks are answered by letters in turn. Accepting one makes it current and takes that
// word away from the one accepted before, which remains registered; rejecting one leaves the
// other's status alone.
TEST_F(LetterImporters, OnlyTheMarkRegisteredLastIsTheCurrentOne)
{
    // Writes a sent transit document and its version straight to the tables and returns the
    // document's id. The number is bound as :P0 and not pasted into the text, so the apostrophe in
    // M'2 does not break the statement.
    const auto mark = [this](const char* number) {
        const int doc = GetParamValue(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                     "keep_status, doc_read, user_created) values (timestamp "
                                                     "'2026-12-01 00:00:00', 'TRANZIT', :P0, 'SEND', 'WORK', 'Y', 'Y') "
                                                     "returning doc_id"),
                                      {QString::fromUtf8(number)})
                            .toInt();
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                            "order_desc_id) values (%1, 'Y', 'N', 'N', 'N', 397)")
                 .arg(doc));
        return doc;
    };
    const int first = mark("M-1");
    const int second = mark("M'2");
    // Statuses are kept as a history, so only the row flagged as the last one is read.
    const auto status = [this](int doc) {
        return Column(QStringLiteral("select info_text from docs_info where doc_id = %1 and info_type = 'INTR_STATUS' "
                                     "and last_info = 'Y'")
                          .arg(doc));
    };
    // Sends one marking letter with the same date that mark() gives its documents. The number is
    // escaped for the double-quoted attribute; toHtmlEscaped() leaves an apostrophe as it is, so
    // M'2 reaches the importer's search unchanged. Each call also checks that the letter itself
    // became a document, whatever it did to the marks.
    const auto letter = [&](const char* file, const char* number, const char* state) {
        const QString meta = QStringLiteral("<meta name=\"DOC_NUM\" content=\"%1\"><meta name=\"DOC_DATE\" "
                                            "content=\"2026-12-01\"><meta name=\"DOC_STATE\" content=\"%2\">")
                                 .arg(QString::fromUtf8(number).toHtmlEscaped(), QLatin1String(state));
        const int before = LastDocId();
        ImportFile(Received(QLatin1String(file), HtmlLetter(QStringLiteral("MARK"), QString(), meta)));
        EXPECT_EQ(DocRow(LastDocId()).section(QLatin1Char('|'), 0, 1), QStringLiteral("INFOMARK|RCVD"));
        EXPECT_GT(LastDocId(), before);
    };
    // The state is written in lower case here and in upper case below; both have to be understood.
    letter("i_mark1.htm", "M-1", "accept");
    EXPECT_EQ(status(first), QStringLiteral("зарегистрировано (действующая)"));
    letter("i_mark2.htm", "M'2", "ACCEPT");
    EXPECT_EQ(status(first), QStringLiteral("зарегистрировано"));
    EXPECT_EQ(status(second), QStringLiteral("зарегистрировано (действующая)"));
    // M-1 is no longer the current mark at this point, so its rejection changes its own status
    // only.
    letter("i_mark3.htm", "M-1", "REJECT");
    EXPECT_EQ(status(first), QStringLiteral("не зарегистрировано"));
    EXPECT_EQ(status(second), QStringLiteral("зарегистрировано (действующая)"));
    // a letter naming no mark is still a document
    letter("i_mark4.htm", "M-9", "ACCEPT");
    EXPECT_EQ(status(second), QStringLiteral("зарегистрировано (действующая)"));
}

TEST_F(LetterImporters, AMarkingLetterWithABadDateFails)
{
    // The date has the dotted form, where the letters above use 2026-12-01.
    TFileList files = Journaled({Received(QStringLiteral("i_mark.htm"),
                                          HtmlLetter(QStringLiteral("MARK"), QString(),
                                                     QStringLiteral("<meta name=\"DOC_NUM\" content=\"M-1\">"
                                                                    "<meta name=\"DOC_DATE\" content=\"01.12.2026\">")))});
    // The importer is made directly, without the registry, so that the exception of ImportDoc()
    // can be caught here with its text.
    TInfoLetterCrediMarkImporter importer;
    importer.SetDocReceiver(&receiver);
    // The letter must first be recognised: a bad date does not make it another kind of document,
    // it only stops the import.
    ASSERT_TRUE(importer.ItsMyDocs(files));
    try {
        importer.ImportDoc(files);
        // Reached only when nothing was thrown. An exception of another type would pass the
        // handler below and be reported by gtest as a failure.
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'01.12.2026' is not a valid date"));
    }
}

} // namespace
