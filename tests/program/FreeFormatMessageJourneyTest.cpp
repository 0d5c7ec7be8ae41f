// A registrar's free-format message with an attachment through the program as
// InstallProgram() installs it: loaded from its file into the list of its
// category with its attachment, copied with new files, written again the
// same, printed line by line; a refused load leaves the tables as they were.
#include "ProgramWalkSupport.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"
#include "xml/preview/Html2Pdf.h"

#include "EditWindowAnswers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// A message of the FCDR_12_02 version as the registrar sends it, dated %1,
// with the attachment "../письмо.txt" of the text "attached text".
const char* const kMessageText =
    "<FREE_FORMAT_MESSAGE_V02><version>FCDR_12_02</version><header><doc_num>FFM-3</doc_num><doc_date><date>%1"
    "</date></doc_date></header><message_type>INF</message_type><doc_link><ref_doc_num>ИСХ-15</ref_doc_num>"
    "<ref_doc_date><date>2024-04-02</date></ref_doc_date></doc_link><registrar><party_dtls>"
    "<name>АО «Регистратор»</name><individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
    "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code></reg_doc_type><reg_num>1027700000001</reg_num>"
    "<reg_org>UKWN</reg_org></entity_reg_dtls></party_dtls><contacts><e_mail>reg@example.ru</e_mail></contacts>"
    "</registrar><issuer><id><id>ISS-7</id><issuer>FCSM</issuer></id><name>ПАО Эмитент</name></issuer>"
    "<text><![CDATA[Первая строка сообщения\nВторая строка сообщения]]></text><add_info><files><file>"
    "<name>../письмо.txt</name><body><![CDATA[YXR0YWNoZWQgdGV4dA==]]></body></file></files></add_info>"
    "</FREE_FORMAT_MESSAGE_V02>";

// Only the message's own date is today's; the date of the referenced document stays 2024-04-02, so
// the tests can expect fixed text for it.
QString Message()
{
    return QString::fromUtf8(kMessageText).arg(QDate::currentDate().toString(Qt::ISODate));
}

// The helpers turn database rows, files and printed pages into plain text, so that a test compares
// two strings. Rows() leaves ids out, which lets a copy equal its source, while Files() puts the
// id first, which lets a copy's file be told from the source's. Written() covers whole tables and
// serves to show that nothing changed.
class FreeFormatMessageWalk : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        // A skip or failure in the base set-up does not stop this function by itself; without the
        // check the update would run with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // the message's template names its unloader
        Exec(QStringLiteral("update xml_templates set xml_template = 'doc_unloader' "
                            "where xml_template_name = 'FREE_FORMAT_MESSAGE_V02'"));
    }

    QString WriteMessage(const QString& name, const QString& body)
    {
        // The declaration promises Windows-1251, so the body has to be converted to that code
        // page; its Cyrillic in UTF-8 would be read as other letters.
        return Write(name, QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + UnicodeToAnsi(body));
    }

    // The file as the XML library reads it back, without white space between tags.
    static QString Canonical(const QString& file)
    {
        TXMLDocHelper xml;
        xml.LoadFromFile(file, true);
        QString text = xml.AsString();
        text.remove(QRegularExpression(QStringLiteral(">\\s+<"))).remove(QRegularExpression(QStringLiteral("<\\?xml[^>]*>")));
        // Adjoining tags go on lines of their own: "<a><b>1</b></a>" becomes "<a>", "<b>1</b>" and
        // "</a>". A difference between two files then shows in a short line.
        return text.replace(QStringLiteral("><"), QStringLiteral(">\n<")).trimmed();
    }

    // The current version's body and detail rows, without ids.
    QString Rows(int doc)
    {
        // A subquery in place of an id. It gets the document number first and is then put into all
        // four places marked %1 in the query below, as arg() replaces every occurrence of the
        // marker.
        const QString version = QStringLiteral("(select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y')")
                                    .arg(doc);
        // concat_ws leaves out nulls together with their separator, so a block without rows
        // vanishes from the text instead of making all of it null. The detail tables are
        // aggregated because a subquery used as a value may return only one row.
        return Scalar(QStringLiteral("select concat_ws(' / ', (select concat_ws('|', message_type, ref_doc_num, ref_doc_date, "
                                     "reg_name, reg_individual_or_entity, message_text) from pg_free_format_message "
                                     "where tranzit_doc_id = %1), (select string_agg(concat_ws('|', reg_doc_type, reg_num, "
                                     "reg_org), ',') from pg_ffm_entity_reg_details where tranzit_doc_id = %1), "
                                     "(select string_agg(e_mail, ',') from pg_ffm_email where tranzit_doc_id = %1), "
                                     "(select string_agg(concat_ws('|', id, issuer, name), ',') from pg_ffm_issuer "
                                     "where tranzit_doc_id = %1))")
                          .arg(version))
            .toString();
    }

    // The document's attachments: id, name, type, packing.
    QString Files(int doc)
    {
        // Ordered by id so that the text is the same at each call. One file reads like
        // "17|письмо.txt|TRZT_PRM|Y", and a comma separates it from the next.
        return Scalar(QStringLiteral("select string_agg(concat_ws('|', f.file_id, f.file_name, f.file_type, f.compressed), ',' "
                                     "order by f.file_id) from files f join doc_file d on d.file_id = f.file_id "
                                     "where d.doc_id = %1 and d.relation_type = 'TRNZT_FILE'")
                          .arg(doc))
            .toString();
    }

    // A digest of the ten tables a load may write to, each as "count:md5". Rows are sorted by
    // their own text, so their physical order does not matter, while a changed value shows even if
    // the count stays the same. An empty table gives "0:", since coalesce keeps the null of the
    // empty aggregate from wiping out the count.
    QString Written()
    {
        QStringList digests;
        for (const char* table : {"documents", "tranzit_docs", "files", "doc_file", "tranzit_files_dtl",
                                  "pg_free_format_message", "pg_ffm_entity_reg_details", "pg_ffm_phone", "pg_ffm_email",
                                  "pg_ffm_issuer"})
            digests << Scalar(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, ',' order by "
                                             "x::text)), '') from %1 x")
                                  .arg(QLatin1String(table)))
                           .toString();
        return digests.join(QLatin1Char('|'));
    }

    // min() picks one category if the type is listed in several, and coalesce gives 0 if it is in
    // none.
    int Category()
    {
        return Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                     "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                     "where r.doc_type = 'TRANZIT' and r.order_type_id = '5RESTR20'"))
            .toInt();
    }

    // The text of the PDF the stored registrar form makes of the file.
    QString Printed(const QString& file)
    {
        const QByteArray form =
            Scalar(QStringLiteral("select rpt_template from rpt_templates where print_form = 'RESTR_FORMS_vFCDR_12_02'"))
                .toByteArray();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(form.startsWith("<?xml")) << form.left(60).toStdString();
        const QString xsl = Write(QStringLiteral("form.xsl"), form);
        TXMLDocHelper data;
        data.LoadFromFile(file, true);
        // Declared before the renderer that keeps a pointer to it, so it is destroyed after it.
        QTextDocument page;
        page.setHtml(data.TransformWithXSL(xsl));
        THtml2Pdf pdf;
        pdf.Viewer = &page;
        const QString pdfFile = m_folder->dir().file(QStringLiteral("message.pdf"));
        pdf.Render(pdfFile);
        QProcess tool;
        // The last "-" sends the text to standard output, and -layout keeps the lines as they
        // stand on the page. The pdftotext tool must be installed; if it cannot start, the result
        // is empty and the expected strings are not found.
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
        tool.waitForFinished(60000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
};

TEST_F(FreeFormatMessageWalk, AMessageIsLoadedWithItsAttachmentListedCopiedWrittenAgainAndPrinted)
{
    EditWindowAnswers editWindow;
    const QString file = WriteMessage(QStringLiteral("message.xml"), Message());
    const int before = LastDocId();
    // One call yields the id of the loaded document, the id of its copy and the path of the file
    // written again.
    const auto [loaded, copied, rewritten] = LoadCopyAndRewrite(file, Category());
    ASSERT_GT(loaded, before) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // The order type hangs on the version, not on the document, hence the join through the current
    // one.
    EXPECT_EQ(Scalar(QStringLiteral("select d.doc_type || ' ' || od.order_type_id from documents d join tranzit_docs t on "
                                    "t.doc_id = d.doc_id and t.is_current = 'Y' join order_descriptors od on "
                                    "od.order_desc_id = t.order_desc_id where d.doc_id = %1")
                         .arg(loaded))
                  .toString(),
              QStringLiteral("TRANZIT 5RESTR20"));
    EXPECT_EQ(Rows(loaded), QStringLiteral("INF|ИСХ-15|2024-04-02 00:00:00|АО «Регистратор»|LEGL|Первая строка сообщения\n"
                                           "Вторая строка сообщения / OGRN|1027700000001|UKWN / reg@example.ru / "
                                           "ISS-7|FCSM|ПАО Эмитент"));
    // The id in front is not known beforehand, so only the end of the text is compared. The folder
    // part of "../письмо.txt" must be gone from the stored name.
    const QString files = Files(loaded);
    EXPECT_TRUE(files.endsWith(QStringLiteral("|письмо.txt|TRZT_PRM|Y"))) << files.toStdString();
    // A comma would separate a second file, so none means exactly one attachment.
    EXPECT_EQ(files.count(QLatin1Char(',')), 0);

    ASSERT_GT(copied, loaded) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Rows(copied), Rows(loaded));
    const QString copiedFiles = Files(copied);
    EXPECT_TRUE(copiedFiles.endsWith(QStringLiteral("|письмо.txt|TRZT_PRM|Y"))) << copiedFiles.toStdString();
    // The part before the first "|" is the file id: the copy has to own a new file row, not point
    // to the source's.
    EXPECT_NE(copiedFiles.section(QLatin1Char('|'), 0, 0), files.section(QLatin1Char('|'), 0, 0));

    // the name travels bare: the rest is the file as it came
    EXPECT_EQ(Canonical(rewritten), Canonical(file).replace(QStringLiteral("../письмо.txt"), QStringLiteral("письмо.txt")));

    const QString printed = Printed(rewritten);
    // Runs of spaces and line breaks become one space, so the column padding of the PDF text does
    // not hide "Номер документа FFM-3". The unflattened text is kept for the line check at the
    // end.
    const QString flat = printed.simplified();
    for (const char* shown : {"Сообщение, письмо в свободном формате", "Номер документа FFM-3", "Версия формата FCDR_12_02",
                              "Дата документа 02.04.2024", "Наименование LEGL АО «Регистратор»",
                              "Документ о регистрации OGRN 1027700000001 UKWN", "Идентификатор эмитента ISS-7 FCSM",
                              "Текст сообщения", "Вложенные файлы", "1 письмо.txt"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
    // each line of the text on a line of its own
    EXPECT_TRUE(printed.contains(QStringLiteral("\nПервая строка сообщения\nВторая строка сообщения\n")))
        << printed.toStdString();
}

// Each file is the good message with one part spoilt, so a refusal can be put down to that part
// alone. The tables are digested before and after each load.
TEST_F(FreeFormatMessageWalk, ARefusedLoadLeavesTheTablesAndFilesAsTheyWere)
{
    EditWindowAnswers editWindow;
    const QString good = Message();
    // In turn: a text with 4001 characters in place of its second line, an attachment name with no
    // file name in it, a body that is not base64, and a thirteenth month. replace() changes the
    // string it is called on, so each case works on its own copy of the good message.
    const std::pair<const char*, QString> refused[] = {
        {"long.xml", QString(good).replace(QStringLiteral("Вторая строка сообщения"), QString(4001, QLatin1Char('x')))},
        {"name.xml", QString(good).replace(QStringLiteral("../письмо.txt"), QStringLiteral("../.."))},
        {"body.xml", QString(good).replace(QStringLiteral("YXR0YWNoZWQgdGV4dA=="), QStringLiteral("@@@"))},
        {"date.xml", QString(good).replace(QStringLiteral("<date>2024-04-02</date>"), QStringLiteral("<date>2024-13-02</date>"))},
    };
    QStringList errors;
    QStringList before;
    QStringList after;
    Walk([&](TfrmMain&) {
        for (const auto& [name, body] : refused) {
            const QString file = WriteMessage(QString::fromLatin1(name), body);
            // Taken anew for each file, so a change is blamed on the load that made it and not on
            // the ones after it.
            before << Written();
            try {
                DocManager().LoadOrderFile(file);
                // Keeps the three lists in step when a load is wrongly accepted; the text lacks
                // the file name, so the check below fails for that case.
                errors << QStringLiteral("(loaded)");
            } catch (const Exception& e) {
                errors << e.message();
            }
            after << Written();
        }
    });
    // Must be fatal: the loop uses the positions in errors to index the other lists, and a run
    // that broke off early would leave cases unchecked.
    ASSERT_EQ(errors.size(), int(std::size(refused)));
    for (int i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(refused[i].first);
        // The message has to name the refused file, so the user can tell which one it was.
        EXPECT_TRUE(errors[i].contains(QString::fromLatin1(refused[i].first))) << errors[i].toStdString();
        EXPECT_EQ(after[i], before[i]);
    }
}

} // namespace
