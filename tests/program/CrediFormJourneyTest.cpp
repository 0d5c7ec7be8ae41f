// A settlement-REPO participant form of format 1.0 through the program as
// InstallProgram() installs it: loaded from its file into the list of its
// category, copied with its resources, written again the same; a refused
// load or copy leaves the tables as they were.
#include "ProgramWalkSupport.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"

#include "EditWindowAnswers.h"

#include <QRegularExpression>

namespace {

// A participant form of format 1.0 dated %1, with a resource of each kind.
const char* const kFormText =
    "<CREDI_FORM><version>1.0</version><header><doc_num>AF-7</doc_num><doc_date><date>%1</date></doc_date></header>"
    "<creditor>DEPO0001</creditor><state_regimes><state_regime><state>FSBR</state><auto>Yes</auto><indv>No</indv>"
    "</state_regime></state_regimes><rates><rate><rate_code>INDK</rate_code><rate_val>10</rate_val></rate></rates>"
    "<credi_sec_limits><credi_sec_codes><sec_code>RU0009029540</sec_code></credi_sec_codes></credi_sec_limits>"
    "<buyer_limits><buyer_limit><buyer_code>BUYER1</buyer_code><max_cost>1500000.5</max_cost></buyer_limit>"
    "</buyer_limits><resources><resource><account>ACC-1</account><section_type>02</section_type><sec_code>RU0009029540"
    "</sec_code><resource_type><maintenance>Yes</maintenance><credit>No</credit></resource_type></resource><resource>"
    "<account>ACC-2</account><section>00000000000000017</section><resource_type><credit>Yes</credit></resource_type>"
    "</resource></resources><default_type>CNCL</default_type></CREDI_FORM>";

// Rows() does not read the form's date, so the expected row text holds on whatever day the test
// runs; the text has no other placeholder for arg() to fill.
QString Form()
{
    return QString::fromUtf8(kFormText).arg(QDate::currentDate().toString(Qt::ISODate));
}

// Compares a form in two ways: as the rows its load left in the tables (Rows) and as the XML
// written back (Canonical). Written() is the coarser check, which notices a change without telling
// what it was.
class CrediFormWalk : public ProgramWalk
{
protected:
    // The declaration and the bytes have to name the same code page: with one changed alone,
    // Cyrillic text in a form would be misread.
    QString WriteForm(const QString& name, const QString& body)
    {
        return Write(name, QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + UnicodeToAnsi(body));
    }

    // The file as the XML library reads it back, without white space between
    // tags and without the names the writer gives the codes.
    static QString Canonical(const QString& file)
    {
        TXMLDocHelper xml;
        xml.LoadFromFile(file, true);
        QString text = xml.AsString();
        text.remove(QRegularExpression(QStringLiteral(">\\s+<")))
            .remove(QRegularExpression(QStringLiteral("<\\?xml[^>]*>")))
            .remove(QRegularExpression(QStringLiteral(" name=\"[^\"]*\"")));
        // Tags that touch are put on separate lines: "<a><b>" becomes "<a>" and "<b>" below it.
        return text.replace(QStringLiteral("><"), QStringLiteral(">\n<")).trimmed();
    }

    // The form's rows of the document's current version, without ids.
    QString Rows(int doc)
    {
        // Spliced as text into each subquery below, since arg() replaces all occurrences of %1. A
        // document without a current version matches no rows and gives an empty text; two current
        // versions would make the query fail.
        const QString version = QStringLiteral("(select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y')")
                                    .arg(doc);
        // concat_ws leaves out nulls together with their separator, so a resource's optional
        // columns become '-' to keep their places. Resources alone are ordered, because the form
        // has two of them and one row of each other kind; a second rate or limit in the form would
        // need an order too.
        return Scalar(QStringLiteral(
                          "select concat_ws(' / ', (select concat_ws('|', person_code, default_type) from rc_credi_form "
                          "where tranzit_doc_id = %1), (select string_agg(concat_ws('|', state, auto, indv), ',') from "
                          "rc_state_regime where tranzit_doc_id = %1), (select string_agg(rate_code || '|' || value, ',') "
                          "from rc_rate where tranzit_doc_id = %1), (select string_agg(security_code, ',') from "
                          "rc_credi_sec_code where tranzit_doc_id = %1), (select string_agg(person_code || '|' || value, ',') "
                          "from rc_buyer_limit where tranzit_doc_id = %1), (select string_agg(concat_ws('|', account_code, "
                          "coalesce(section_type, '-'), coalesce(section_code, '-'), coalesce(security_code, '-'), "
                          "coalesce(maintenance, '-'), coalesce(credit, '-')), ',' order by account_code) from rc_resource "
                          "where tranzit_doc_id = %1))")
                          .arg(version))
            .toString();
    }

    // Every table a form's load or copy writes, as one text.
    QString Written()
    {
        // Each table gives its row count and a digest of its whole rows, ids included, sorted by
        // their text so that the order of reading does not matter. An empty table gives "0:",
        // because the digest of no rows is null and is replaced by an empty text.
        QStringList digests;
        // A table missing from this list can keep leftover rows unnoticed, so a new table of the
        // form belongs here as well.
        for (const char* table : {"documents", "tranzit_docs", "files", "tranzit_files_dtl", "rc_credi_form",
                                  "rc_state_regime", "rc_rate", "rc_discount", "rc_credi_sec_code", "rc_max_sec_part",
                                  "rc_max_emit_part", "rc_buyer_limit", "rc_resource"})
            digests << Scalar(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, ',' order by "
                                             "x::text)), '') from %1 x")
                                  .arg(QLatin1String(table)))
                           .toString();
        return digests.join(QLatin1Char('|'));
    }

    // The lowest category id that accepts this order type, or 0 when no category does.
    int Category()
    {
        return Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                     "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                     "where r.doc_type = 'TRANZIT' and r.order_type_id = '2204'"))
            .toInt();
    }
};

// The text Rows() gives for kFormText: Yes and No are kept as Y and N, and the rate 10 is read
// back as 10.00. ACC-1 has no section code, hence its one dash; ACC-2 has a section code and
// credit but no section type, security or maintenance, hence its three.
const char* const kRows = "DEPO0001|CNCL / FSBR|Y|N / INDK|10.00 / RU0009029540 / BUYER1|1500000.5 / "
                          "ACC-1|02|-|RU0009029540|Y|N,ACC-2|-|00000000000000017|-|-|Y";

TEST_F(CrediFormWalk, AFormIsLoadedListedCopiedWithItsResourcesAndWrittenAgainTheSame)
{
    EditWindowAnswers editWindow;
    const QString file = WriteForm(QStringLiteral("form.xml"), Form());
    // Taken before the walk, so a greater id afterwards proves that a new document was made.
    const int before = LastDocId();
    const auto [loaded, copied, rewritten] = LoadCopyAndRewrite(file, Category());
    ASSERT_GT(loaded, before) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select d.doc_type || ' ' || od.order_type_id from documents d join tranzit_docs t on "
                                    "t.doc_id = d.doc_id and t.is_current = 'Y' join order_descriptors od on "
                                    "od.order_desc_id = t.order_desc_id where d.doc_id = %1")
                         .arg(loaded))
                  .toString(),
              QStringLiteral("TRANZIT 2204"));
    EXPECT_EQ(Rows(loaded), QString::fromUtf8(kRows));
    ASSERT_GT(copied, loaded) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // the copy is made by the converter of the source's own format: the resources stay
    EXPECT_EQ(Rows(copied), Rows(loaded));
    // Both files go through Canonical(), so a difference in the declaration or in a name attribute
    // does not count here.
    EXPECT_EQ(Canonical(rewritten), Canonical(file));
}

TEST_F(CrediFormWalk, ARefusedLoadOrCopyLeavesTheTablesAsTheyWere)
{
    EditWindowAnswers editWindow;
    const QString good = Form();
    // Each form breaks the good one in a single place: a buyer limit without its code, a security
    // code given twice, an unknown default type, a rate of 101. QString(good) makes a copy because
    // replace() changes the string it is called on. Should a searched text no longer occur in
    // kFormText, the form would stay good and be reported as loaded.
    const std::pair<const char*, QString> refused[] = {
        {"nokey.xml", QString(good).replace(QStringLiteral("<buyer_code>BUYER1</buyer_code>"), QString())},
        {"twice.xml", QString(good).replace(QStringLiteral("</credi_sec_codes>"),
                                            QStringLiteral("<sec_code>RU0009029540</sec_code></credi_sec_codes>"))},
        {"default.xml", QString(good).replace(QStringLiteral(">CNCL<"), QStringLiteral(">XXXX<"))},
        {"rate.xml", QString(good).replace(QStringLiteral("<rate_val>10</rate_val>"), QStringLiteral("<rate_val>101</rate_val>"))},
    };
    // The three lists run in step with refused: entry i of each belongs to form i.
    QStringList errors;
    QStringList before;
    QStringList after;
    QString copyError;
    QString beforeCopy;
    QString afterCopy;
    Walk([&](TfrmMain&) {
        for (const auto& [name, body] : refused) {
            const QString file = WriteForm(QString::fromLatin1(name), body);
            // Taken anew for each form, so rows left by one refusal are not blamed on the next.
            before << Written();
            try {
                DocManager().LoadOrderFile(file);
                // Keeps one entry per form even when the load is wrongly accepted.
                errors << QStringLiteral("(loaded)");
            } catch (const Exception& e) {
                errors << e.message();
            }
            after << Written();
        }

        // Loaded before the trigger exists, since the trigger would refuse this form's own ACC-2
        // row as well.
        DocManager().LoadOrderFile(WriteForm(QStringLiteral("good.xml"), good));
        const int source = LastDocId();
        // the copy's second resource is refused by the database
        Exec(QStringLiteral("create function refuse_row() returns trigger language plpgsql as "
                            "$$ begin raise exception 'refused'; end $$; "
                            "create trigger refuse_resource before insert on rc_resource for each row "
                            "when (new.account_code = 'ACC-2') execute function refuse_row()"));
        // Taken after the good load, so the source's rows are in it and a difference can come only
        // from the copy.
        beforeCopy = Written();
        try {
            DocManager().CopyDoc(source);
        } catch (const Exception& e) {
            copyError = e.message();
        }
        afterCopy = Written();
    });
    // Guards the indexing below, which needs one entry for each refused form.
    ASSERT_EQ(errors.size(), int(std::size(refused)));
    for (int i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(refused[i].first);
        EXPECT_NE(errors[i], QStringLiteral("(loaded)"));
        EXPECT_EQ(after[i], before[i]);
    }
    // Without this check a copy that raised no error could not be told from a refused one by its
    // message.
    EXPECT_FALSE(copyError.isEmpty());
    // Rows the copy wrote before the refused resource must be gone too, the new document's own row
    // among them.
    EXPECT_EQ(afterCopy, beforeCopy);
}

} // namespace
