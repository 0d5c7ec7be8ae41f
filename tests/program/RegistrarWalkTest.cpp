// A registrar's instruction to deliver through the program as InstallProgram()
// installs it: loaded from its file into the list of its category, copied with
// its body, written again the same; a refused load or copy leaves the tables
// as they were.
#include "ProgramWalkSupport.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"

#include "EditWindowAnswers.h"

#include <QRegularExpression>

namespace {

// An instruction of the FRD_11_01 version as the program writes it, dated %1.
const char* const kInstructionText =
    "<INSTRUCTION_TO_DELIVER><version>FRD_11_01</version><header><doc_num>R-11</doc_num><doc_date><date>%1"
    "</date></doc_date></header><issuer><id><id>ISS-7</id><issuer>FCSM</issuer></id><name>ПАО Эмитент</name></issuer>"
    "<account_dtls><account_id><id>AC-S</id></account_id><account_type>01</account_type></account_dtls><account_holder>"
    "<name>ООО «Продавец»</name><individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
    "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code></reg_doc_type><reg_num>1027700000001</reg_num>"
    "<date_of_incorporation>2001-02-03</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls>"
    "</account_holder><transaction><transaction_type>DELI</transaction_type><security><security_classification>SHS"
    "</security_classification><ISIN_identifier>RU0009029540</ISIN_identifier></security><quantity><units>250</units>"
    "</quantity><block_indicator>No</block_indicator><contragent><account_dtls><account_id><id>AC-R</id></account_id>"
    "<account_type>01</account_type></account_dtls><account_holder><name>Иванов И. И.</name><individual_or_entity>INDV"
    "</individual_or_entity></account_holder></contragent><based_info><contract_type><contract_code>SALE"
    "</contract_code></contract_type><doc_num>D-1</doc_num><doc_date>2024-01-15</doc_date></based_info>"
    "<owner>Владелец 1</owner></transaction><add_info>Примечание</add_info></INSTRUCTION_TO_DELIVER>";

// The instruction dated today, where the lists look first.
QString Instruction()
{
    // The template holds a single %1, in the header's doc_date. The incorporation and contract
    // dates are fixed, so the text differs from day to day in that one place.
    return QString::fromUtf8(kInstructionText).arg(QDate::currentDate().toString(Qt::ISODate));
}

// Supplies the instruction file and the ways to compare what became of it. Rows() compares two
// documents by content without their ids, while Written() compares the state of whole tables
// before and after an operation.
class RegistrarWalk : public ProgramWalk
{
protected:
    QString WriteInstruction(const QString& name, const QString& body)
    {
        // The declaration names Windows-1251, so the body has to be converted to that code page as
        // well; with UTF-8 bytes the Cyrillic names would be read back as other characters.
        return Write(name, QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                               + UnicodeToAnsi(body));
    }

    // The file as the XML library reads it back, without white space between tags.
    static QString Canonical(const QString& file)
    {
        TXMLDocHelper xml;
        xml.LoadFromFile(file, true);
        QString text = xml.AsString();
        text.remove(QRegularExpression(QStringLiteral(">\\s+<"))).remove(QRegularExpression(QStringLiteral("<\\?xml[^>]*>")));
        return text.replace(QStringLiteral("><"), QStringLiteral(">\n<")).trimmed();
    }

    // The current version of the document's body and detail rows, without ids.
    QString Rows(int doc)
    {
        // The subquery is pasted into the statement below at each %1, so the body, the persons and
        // the contracts are all read from the same current version.
        const QString version = QStringLiteral("(select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y')")
                                    .arg(doc);
        // The left join keeps persons without a registration document, as the second holder in the
        // instruction is. Sorting by person and document type makes the text independent of the
        // order in which rows were stored. The contracts are not sorted, which is enough for the
        // single one in the instruction.
        return Scalar(QStringLiteral("select concat_ws(' / ', (select concat_ws('|', issuer_code, issuer_name, security_type, "
                                     "isin_code, quantity_bcd, transaction_type, block_indicator, add_info) from "
                                     "pg_InstToDeliver where tranzit_doc_id = %1), (select string_agg(concat_ws('|', "
                                     "p.person_type, p.person_name, p.firm_or_person, p.account_number, d.doc_type, "
                                     "d.doc_num), ',' order by p.person_type, d.doc_type) from pg_person_dtl_info p left "
                                     "join person_reg_docs d on d.person_id = p.person_dtl_id where p.tranzit_doc_id = %1), "
                                     "(select string_agg(concat_ws('|', contract_code, doc_num, doc_date), ',') from "
                                     "pg_based_info where tranzit_doc_id = %1))")
                          .arg(version))
            .toString();
    }

    // Every table a registrar document's load or copy writes, as one text.
    QString Written()
    {
        // Each table becomes its row count and a hash of its rows as text, sorted, so a changed
        // value shows even when the count stays the same. An empty table gives "0:", because
        // string_agg over no rows is null and coalesce turns that into an empty text.
        QStringList digests;
        for (const char* table : {"documents", "tranzit_docs", "files", "tranzit_files_dtl", "pg_insttodeliver",
                                  "pg_person_dtl_info", "person_reg_docs", "pg_based_info", "pg_owners"})
            digests << Scalar(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, ',' order by "
                                             "x::text)), '') from %1 x")
                                  .arg(QLatin1String(table)))
                           .toString();
        return digests.join(QLatin1Char('|'));
    }

    // The lowest category that lists the transit order type 4RESTR01, the same type the loaded
    // document is expected to have. It is 0 when no category lists it.
    int Category()
    {
        return Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                     "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                     "where r.doc_type = 'TRANZIT' and r.order_type_id = '4RESTR01'"))
            .toInt();
    }
};

// Loads the file, copies the resulting document and writes it out again, then compares database
// rows with rows and file with file, so a value lost on either way shows up.
TEST_F(RegistrarWalk, AnInstructionIsLoadedListedCopiedAndWrittenAgainTheSame)
{
    EditWindowAnswers editWindow;
    const QString file = WriteInstruction(QStringLiteral("instruction.xml"), Instruction());
    // Taken before the load, so that a greater id afterwards proves a new document was made and an
    // older one was not returned.
    const int before = LastDocId();
    const auto [loaded, copied, rewritten] = LoadCopyAndRewrite(file, Category());
    ASSERT_GT(loaded, before) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // The order type comes from the descriptor of the current version, so this shows that the
    // file's content was recognised as an instruction to deliver, not merely stored as a transit
    // document.
    EXPECT_EQ(Scalar(QStringLiteral("select d.doc_type || ' ' || od.order_type_id from documents d join tranzit_docs t on "
                                    "t.doc_id = d.doc_id and t.is_current = 'Y' join order_descriptors od on "
                                    "od.order_desc_id = t.order_desc_id where d.doc_id = %1")
                         .arg(loaded))
                  .toString(),
              QStringLiteral("TRANZIT 4RESTR01"));
    // Each part can be followed back to the XML: ISS-7 is the issuer's id, SHS the security
    // classification, 250 the units, DELI the transaction type and No the block indicator. Rows()
    // continues with persons and contracts, so this is a search and not an equality.
    EXPECT_TRUE(Rows(loaded).contains(QStringLiteral("ISS-7|ПАО Эмитент|SHS|RU0009029540|250|DELI|No|Примечание")))
        << Rows(loaded).toStdString();
    ASSERT_GT(copied, loaded) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // The two documents have different ids, but Rows() leaves ids out, so a complete copy gives
    // exactly the same text.
    EXPECT_EQ(Rows(copied), Rows(loaded));
    EXPECT_EQ(Canonical(rewritten), Canonical(file));
}

// Provokes one failure while loading and another in the middle of a copy. Around each attempt the
// table digests are taken, and they must be equal, so rows written before the failure may not
// remain.
TEST_F(RegistrarWalk, ARefusedLoadOrCopyLeavesTheTablesAsTheyWere)
{
    EditWindowAnswers editWindow;
    QString noIssuerName = Instruction();
    // Only the issuer's name element matches this text; the names of the two account holders stay.
    // What remains in the issuer element is its id.
    noIssuerName.remove(QStringLiteral("<name>ПАО Эмитент</name>"));
    const QString refused = WriteInstruction(QStringLiteral("refused.xml"), noIssuerName);
    const QString good = WriteInstruction(QStringLiteral("good.xml"), Instruction());
    QString loadError;
    QString copyError;
    QString beforeLoad;
    QString afterLoad;
    QString beforeCopy;
    QString afterCopy;
    Walk([&](TfrmMain&) {
        beforeLoad = Written();
        // The exception is caught inside the walk, so the same run can go on to the copy after the
        // refused load.
        try {
            DocManager().LoadOrderFile(refused);
        } catch (const Exception& e) {
            loadError = e.message();
        }
        afterLoad = Written();

        DocManager().LoadOrderFile(good);
        // The id is read directly after the good load, while that document is still the newest
        // one.
        const int source = LastDocId();
        // the copy's based-on row is refused by the database
        Exec(QStringLiteral("create function refuse_row() returns trigger language plpgsql as "
                            "$$ begin raise exception 'refused'; end $$; "
                            "create trigger refuse_based before insert on pg_based_info for each row execute "
                            "function refuse_row()"));
        // The second starting point is taken after the good load, since the source document's rows
        // belong to the state that the failed copy has to leave untouched.
        beforeCopy = Written();
        try {
            DocManager().CopyDoc(source);
        } catch (const Exception& e) {
            copyError = e.message();
        }
        afterCopy = Written();
    });
    // The load error has to name the file concerned. For the copy any message is accepted, as long
    // as the refusal reached the caller.
    EXPECT_TRUE(loadError.contains(QStringLiteral("refused.xml"))) << loadError.toStdString();
    EXPECT_EQ(afterLoad, beforeLoad);
    EXPECT_FALSE(copyError.isEmpty());
    EXPECT_EQ(afterCopy, beforeCopy);
}

} // namespace
