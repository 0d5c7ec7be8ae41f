// The registrars' exchange files on the chain's database, checked against the
// schema of their format version that the closing step loads: what each
// version's writer produces conforms to its own version's schema and to no
// other, and the schemas refuse what the format does not allow.

#include "../unloaders/ReestrTestSupport.h"

#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// One file to write and the schema it has to satisfy. The first two fields choose the document,
// repForm decides which rows it is filled with, and schemaKey is the expected answer.
struct WrittenCase
{
    // Also the id by which the schema is looked up when docVersionId is 0: {126, 0} is looked up
    // by 126, {139, 1} by 1.
    int orderDescId;
    int docVersionId; // 0: the template's version, whose schema is the descriptor's
    const char* repForm; // the request's statement type; null for an instruction
    // Checked twice: it must be what SchemaKeyOfFormat answers, and it is the schema that must
    // accept the file.
    int schemaKey;
};

// Every version of both documents, and each kind of request.
const WrittenCase kWritten[] = {
    {126, 0, nullptr, 2},  {127, 0, "CONF", 2},   {127, 0, "HOLD", 2},    {139, 1, nullptr, 5},
    {140, 4, "HOLD", 5},   {140, 4, "CONF", 5},   {139, 2, nullptr, 3},   {140, 5, "CONF", 3},
    {140, 5, "AVAI", 3},   {139, 3, nullptr, 6},  {140, 6, "TRAN", 6},    {140, 6, "CONF", 6},
    {139, 26, nullptr, 7}, {140, 27, "CONF", 7},  {140, 27, "HOLD", 7},   {140, 27, "OTHR", 7},
};

// The keys of the registrars' schemas, one per format version.
const int kSchemaKeys[] = {2, 5, 3, 6, 7, 12, 16, 17, 18, 44};

// The tests write a document with WriteCase and pass the file straight to SchemaVerdict, or turn
// it into text with AsUtf8 and let CheckChanges alter that text one change at a time.
class RegistrarSchemasTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    // The document of the case with its rows, written; the file's name.
    QString WriteCase(const WrittenCase& c, const QString& name)
    {
        // Two ids are in play: the rows are filled for version, while the file is written from
        // doc. The rows have to be there before Write is called.
        int version = 0;
        const int doc = AddRegistrarDoc(c.orderDescId, c.docVersionId, version);
        if (c.repForm)
            FillRequest(version, QLatin1String(c.repForm));
        else
            FillInstruction(version);
        return Write(doc, name);
    }

    // The written file (Windows-1251) as UTF-8 text, to be changed by a case.
    QString AsUtf8(const QString& file)
    {
        // The declaration must change together with the bytes. WriteUtf8 stores UTF-8, and a
        // declaration still saying Windows-1251 would make the parser misread the Cyrillic names.
        QString text = AnsiToUnicode(ReadFile(file));
        text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        return text;
    }

    // Expects text whose declaration already says UTF-8, as AsUtf8 leaves it. The path it returns
    // goes straight to SchemaVerdict.
    QString WriteUtf8(const QString& name, const QString& text) { return m_dir.write(name, text.toUtf8()); }

    // A change of a written file and what the schema says of it.
    struct Change
    {
        const char* name;
        // Characters special to patterns count as such: the dot in "2500000.25" matches any
        // character.
        QString from; // a pattern; empty: the file as written
        QString to;
        // For an element left out, the entry has the form "( version )", since the fault then
        // names the element that was expected instead of the one that was found.
        const char* element; // named by the fault; empty: valid
    };

    // Each change of the written text checked against the schema of the key.
    void CheckChanges(const QString& written, int key, const std::vector<Change>& changes)
    {
        // The numbering starts again with each call, so two calls within one test would use the
        // same file names.
        int n = 0;
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            // Each change starts from the written text again, so faults do not add up and the one
            // reported belongs to this change.
            QString text = written;
            if (!c.from.isEmpty()) {
                // The dot does not match a line break, so patterns such as
                // "<transaction>.*</transaction>" rely on the writer putting the element on one
                // line.
                const QRegularExpression pattern(c.from);
                // Without a match the unchanged file would be checked, and the case would say
                // nothing about its change. A failure here leaves CheckChanges at once, so the
                // later changes are not tried; the text is printed to show what the writer
                // produced.
                ASSERT_TRUE(text.contains(pattern)) << text.toStdString();
                // Replaces every match, not just the first, so a pattern has to carry enough of
                // its surroundings to hit only the intended element.
                text.replace(pattern, c.to);
            }
            const QString reason = SchemaVerdict(WriteUtf8(QStringLiteral("changed%1.xml").arg(++n), text), key);
            if (*c.element)
                EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
            else
                EXPECT_EQ(reason, QStringLiteral("(valid)"));
        }
    }
};

// Sixteen files, each checked against all ten schemas: one must accept it and nine must refuse it.
// Keys 12, 16, 17, 18 and 44 have no written case here and appear only among the schemas that must
// refuse.
TEST_F(RegistrarSchemasTest, EachVersionsFileConformsToItsOwnVersionsSchemaAndToNoOther)
{
    int n = 0;
    for (const WrittenCase& c : kWritten) {
        SCOPED_TRACE(QStringLiteral("descriptor %1, version %2, %3")
                         .arg(c.orderDescId)
                         .arg(c.docVersionId)
                         .arg(QLatin1String(c.repForm ? c.repForm : "instruction"))
                         .toStdString());
        // The flag tells which id is passed: true with the document version's id, false with the
        // descriptor's.
        EXPECT_EQ(TXSDContainerZelt::SchemaKeyOfFormat(c.docVersionId != 0, c.docVersionId ? c.docVersionId : c.orderDescId),
                  c.schemaKey);
        // Written once per case and reused for all ten checks, under a number of its own.
        const QString file = WriteCase(c, QStringLiteral("case%1.xml").arg(++n));
        EXPECT_EQ(SchemaVerdict(file, c.schemaKey), QStringLiteral("(valid)")) << Body(file).toStdString();
        for (int other : kSchemaKeys) {
            // The file's own schema is left out, as it was expected to accept the file just above.
            if (other != c.schemaKey) {
                EXPECT_NE(SchemaVerdict(file, other), QStringLiteral("(valid)")) << "schema " << other;
            }
        }
    }
}

TEST_F(RegistrarSchemasTest, TheSchemaRefusesAnInstructionWithoutWhatTheReaderNeedsOrWithATextTooLong)
{
    // The instruction of the format whose version element reads FRD_07_01, so schema 7 must accept
    // it unchanged. The first entry below checks that before anything is altered.
    const QString written = AsUtf8(WriteCase({139, 26, nullptr, 7}, QStringLiteral("instruction.xml")));
    // Some patterns take in neighbouring text to pick one of several like elements.
    // "<id><id>ISS-7</id>" includes the outer tag and puts it back, so only the inner id goes; the
    // issuer's scheme is told from others by the name that follows it; the holder is found by
    // ID-S, and the lazy .*? ends at that holder's own closing tag. Texts that are too long exceed
    // their limit by little: an OGRN of 14 characters instead of 13, an ISIN of 13 instead of 12.
    CheckChanges(written, 7, {
        {"as written", "", "", ""},
        {"another version", "<version>FRD_07_01</version>", "<version>FRD_11_01</version>", "version"},
        {"no version", "<version>FRD_07_01</version>", "", "( version )"},
        {"no issuer code", "<id><id>ISS-7</id>", "<id>", "( id )"},
        {"no issuer name", "<name>ПАО \"Эмитент\" &amp; Co</name>", "", "( name )"},
        {"another issuer scheme", "<issuer>FCSM</issuer></id><name>ПАО", "<issuer>OGRN</issuer></id><name>ПАО", "issuer"},
        {"no holder", "<account_holder><id><id>ID-S</id>.*?</account_holder>", "", "( account_holder )"},
        {"a holder neither entity nor individual", "<individual_or_entity>LEGL</individual_or_entity>",
         "<individual_or_entity>FIRM</individual_or_entity>", "individual_or_entity"},
        {"a registration document without its number", "<reg_num>1027700000001</reg_num>", "", "( reg_num )"},
        {"a registration document without its date", "<date_of_incorporation>2001-02-03</date_of_incorporation>", "",
         "( date_of_incorporation )"},
        {"an identity document without its issuer", "<org>ИФНС № 46</org><place>", "<place>", "( org )"},
        {"no transaction", "<transaction>.*</transaction>", "", "( transaction )"},
        {"a based-on document without its date", "<doc_date>2024-01-15</doc_date>", "", "( doc_date )"},
        {"a date of another form", "<state_reg_date>2003-04-05</state_reg_date>",
         "<state_reg_date>05.04.2003</state_reg_date>", "state_reg_date"},
        {"a 14-character OGRN", "<ogrn>1027700000001</ogrn>", "<ogrn>10277000000012</ogrn>", "ogrn"},
        {"a 3-character account type", "<account_type>01</account_type>", "<account_type>012</account_type>",
         "account_type"},
        {"a 36-character account", "<id>AC-S</id>", "<id>AC-S12345678901234567890123456789012</id>", "id"},
        {"a 13-character ISIN", "<ISIN_identifier>RU0009029540</ISIN_identifier>",
         "<ISIN_identifier>RU00090295401</ISIN_identifier>", "ISIN_identifier"},
        {"a 5-character transaction type", "<transaction_type>DELI</transaction_type>",
         "<transaction_type>DELIV</transaction_type>", "transaction_type"},
        {"a 17-character common id", "<common_id>C-77</common_id>", "<common_id>C-77-4567890123456</common_id>",
         "common_id"},
        {"a 255-character owner", "<owner>Владелец 1</owner>", QStringLiteral("<owner>%1</owner>").arg(QString(255, QLatin1Char('W'))),
         "owner"},
        {"an amount that is no number", "<amount>2500000.25</amount>", "<amount>2 500 000,25</amount>", "amount"},
        {"an element of no block", "<common_id>", "<comment>x</comment><common_id>", "comment"},
    });
}

TEST_F(RegistrarSchemasTest, TheSchemaRefusesARequestWithoutWhatTheReaderNeedsOrWithATextTooLong)
{
    const QString written = AsUtf8(WriteCase({127, 0, "CONF", 2}, QStringLiteral("request.xml")));
    // This format carries its version twice: the root's attribute must be 2 and the version
    // element 1, and each is altered on its own. The empty contragent element stays in place, so
    // the fault names the account_holder missing inside it. The added statement comes before the
    // confirmation, and the fault then falls on the confirmation, as a request holds one or the
    // other.
    CheckChanges(written, 2, {
        {"as written", "", "", ""},
        {"no version in the root", "<REQUEST_FOR_STATEMENT version=\"2\">", "<REQUEST_FOR_STATEMENT>", "version"},
        {"another version in the root", "<REQUEST_FOR_STATEMENT version=\"2\">", "<REQUEST_FOR_STATEMENT version=\"1.1\">",
         "version"},
        {"the version in the element", "<version>1</version>", "<version>2</version>", "version"},
        {"an unknown issuer written as a code", "<issuer>UKWN</issuer></account_id>", "</account_id>", "( issuer )"},
        {"a confirmation without its transaction", "<transaction>.*</transaction>", "", "( transaction )"},
        {"a confirmed counterparty without its holder", "<contragent>.*</contragent>", "<contragent/>",
         "account_holder"},
        {"a 16-character incoming number", "<in_doc_num>IN-1</in_doc_num>", "<in_doc_num>IN-1-567890123456</in_doc_num>",
         "in_doc_num"},
        {"a statement beside the confirmation", "<confirmation>", "<statement><date>2024-04-30</date></statement><confirmation>",
         "confirmation"},
    });
}

} // namespace
