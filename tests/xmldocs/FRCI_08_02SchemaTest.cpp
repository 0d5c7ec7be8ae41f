// The exchange schema of the collective-investment registrar format: it takes
// the instruction to deliver and the request for a statement as their writer
// lays them out, from the least to every block filled, refuses what the
// reader would not take, and reaches the database as the other registrar
// versions' schemas do.
#include "ChainTemplates.h"
#include "TempDir.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/UpdateEngine.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Checks documents against the schema kept as a resource, and checks that the same bytes reach the
// database. The first fixture writes the schema and each document text to a temporary directory
// and turns the checker's outcome into a string, which the tests compare with "(valid)" or search
// for an element name. Refused documents are made from two full fixture files by one pattern
// replacement each. The second fixture reads the schema's row, clears it, and expects the closing
// refresh to put the resource back.
const char kResource[] = "printforms/PARTADXSD_vFRCI_08_02";
// Used by both the select and the update below, so the row that is emptied is the row that is read
// back.
constexpr int kSchemaKey = 8;

// A file that does not open is recorded as a failure without stopping the test. The text is then
// empty, so the pattern check in the case table fails too.
QString Fixture(const char* name)
{
    // The directory macro has to be a string literal, because it is joined to the subdirectory at
    // compile time.
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/frci_08_02/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The least each document is written with: the version, and the transaction
// type the instruction always carries.
const char kMinimalInstruction[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INSTRUCTION_TO_DELIVER><version>FRCI_08_02"
                                   "</version><transaction><transaction_type>DELI</transaction_type></transaction>"
                                   "</INSTRUCTION_TO_DELIVER>";
// Unlike the least instruction, this has no transaction, and neither a statement nor a
// confirmation: the version alone is enough for a request.
const char kMinimalRequest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><REQUEST_FOR_STATEMENT><version>FRCI_08_02</version></REQUEST_FOR_STATEMENT>";
// A request for a balance on a date: the statement in place of a confirmation.
const char kStatementRequest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><REQUEST_FOR_STATEMENT><version>FRCI_08_02</version><header><doc_num>R-9"
    "</doc_num><doc_date><date>2024-05-20</date></doc_date></header><account_holder><party_name>Иванов</party_name>"
    "</account_holder><statement_type>HOLD</statement_type><statement><date>2024-04-30</date><security>"
    "<ISIN_identifier>RU000A0JX0J2</ISIN_identifier></security><quantity><fraction><numerator>1</numerator>"
    "<denominator>3</denominator></fraction></quantity></statement></REQUEST_FOR_STATEMENT>";

// Each test gets a fixture object of its own, so the schema file is written afresh and the
// document counter starts again from zero.
class FRCI_08_02Schema : public testing::Test
{
protected:
    // The checker works on files, so the resource bytes are written out unchanged before each test
    // and the resulting path is kept for Checked.
    void SetUp() override { m_xsd = m_dir.write(QStringLiteral("frci.xsd"), LoadResourceBytes(QLatin1String(kResource))); }

    // The text checked against the schema: "(valid)" or the fault's reason.
    QString Checked(const QString& text)
    {
        // Only a validation error becomes text. Another kind of exception leaves the method and
        // fails the test, so it cannot pass for a refusal by the schema.
        try {
            // The counter is raised before use, so the files of one test are doc1.xml, doc2.xml
            // and so on, and no check overwrites the document of an earlier one. The text is
            // written as UTF-8, which the literals above declare.
            CheckXMLFileAgainstXSD(m_dir.write(QStringLiteral("doc%1.xml").arg(++m_files), text.toUtf8()), m_xsd);
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            // The reason is returned as it stands, because the callers look for the name of the
            // faulty element in it.
            return e.Reason;
        }
    }

    TempDir m_dir;
    QString m_xsd;
    // Counts the documents written so far in this test; it serves only to give them distinct
    // names.
    int m_files = 0;
};

// The three literals cover the optional blocks left out, the two fixture files the blocks filled
// in. A schema change that makes an optional element required fails on the former, one that drops
// an element used in the files on the latter.
TEST_F(FRCI_08_02Schema, TheLeastAndTheFullestDocumentsOfBothKindsAreTaken)
{
    const struct
    {
        const char* name;
        QString text;
    } documents[] = {
        {"the least instruction", QString::fromUtf8(kMinimalInstruction)},
        {"the least request", QString::fromUtf8(kMinimalRequest)},
        {"a statement request", QString::fromUtf8(kStatementRequest)},
        {"the fullest instruction", Fixture("instruction.xml")},
        {"the fullest request", Fixture("request.xml")},
    };
    // The comparison does not stop at a mismatch, so one run reports each document that is
    // refused, with the reason in place of "(valid)".
    for (const auto& d : documents)
        EXPECT_EQ(Checked(d.text), QStringLiteral("(valid)")) << d.name;
}

// Each case changes the fullest instruction ("I") or request ("R"); a valid
// variant is there to show the refused one is refused for its fault alone.
TEST_F(FRCI_08_02Schema, WhatTheReaderWouldNotTakeIsRefused)
{
    // Both texts are read once and stay constant; the loop changes a copy for each case.
    const QString instruction = Fixture("instruction.xml");
    const QString request = Fixture("request.xml");
    // Where a length limit is tested from both sides, two cases bracket it: a document code of 50
    // characters is taken and one of 51 refused, an encumbrance type of 8 taken and one of 9
    // refused. Keep such pairs together when a limit moves.
    const struct
    {
        const char* name;
        // 'I' picks the instruction; another letter picks the request.
        char document;
        // Being a regular expression, it needs its special characters escaped to match them
        // literally, as the plus sign of the phone number is. An unescaped dot also matches
        // itself, so the addresses work as written.
        QString from; // a pattern
        // May refer to the pattern's groups: "\2\1" writes the second captured block before the
        // first and so swaps two neighbours. A null string deletes the match.
        QString to;
        // For a missing element this is not the element removed. Without the version the fault is
        // expected to name document_code, and without the transaction type it is expected to name
        // transaction.
        const char* element; // named by the fault; empty: valid
    } cases[] = {
        // required elements
        {"no version", 'I', QStringLiteral("<version>FRCI_08_02</version>"), QString(), "document_code"},
        {"another version", 'R', QStringLiteral(">FRCI_08_02<"), QStringLiteral(">FRD_07_01<"), "version"},
        {"an instruction without its transaction", 'I', QStringLiteral("<transaction>.*</transaction>"), QString(),
         "account_dtls_contragent"},
        {"a transaction without its type", 'R', QStringLiteral("<transaction_type>DELI</transaction_type>"), QString(),
         "transaction"},
        {"an issuer without its type", 'I', QStringLiteral("<issuer_type>01</issuer_type>"), QString(), "license"},
        {"a party identifier without its code", 'I', QStringLiteral("<id>H-1</id>"), QString(), "id_type"},
        {"an account without its type", 'I', QStringLiteral("<account_type>02</account_type>"), QString(), "account_dtls"},
        {"a licence without its registering body", 'I', QStringLiteral("<reg_org>ФСФР России</reg_org>"), QString(),
         "license"},
        {"an identity document without its date", 'I', QStringLiteral("<indv_doc_date>2001-02-03</indv_doc_date>"), QString(),
         "org"},
        {"a contract basis without its number", 'I', QStringLiteral("<contract_doc_num>Д'1</contract_doc_num>"), QString(),
         "contract_doc_date"},
        {"an empty address", 'I', QStringLiteral("<plain>Москва, ул. Арбат, д. 2</plain>"), QString(),
         "individual_post_address"},
        // lengths
        {"a 50-character document code", 'I', QStringLiteral("ПР-2024/05-17"), QString(50, QLatin1Char('D')), ""},
        {"a 51-character document code", 'I', QStringLiteral("ПР-2024/05-17"), QString(51, QLatin1Char('D')),
         "document_code"},
        {"an 11-character INN", 'I', QStringLiteral("<inn>7700000001</inn>"), QStringLiteral("<inn>77000000011</inn>"), "inn"},
        {"a 3-character account type", 'R', QStringLiteral("<account_type>01</account_type>"),
         QStringLiteral("<account_type>011</account_type>"), "account_type"},
        {"an 8-character encumbrance type", 'I', QStringLiteral(">PLDG<"), QStringLiteral(">PLDG5678<"), ""},
        {"a 9-character encumbrance type", 'I', QStringLiteral(">PLDG<"), QStringLiteral(">PLDG56789<"), "block_type"},
        {"a 61-character licence narrative", 'I', QStringLiteral("Лицензия УК"), QString(61, QLatin1Char('L')), "narrative"},
        {"a 16-character confirmed number", 'R', QStringLiteral("OUT-1"), QString(16, QLatin1Char('O')), "out_doc_num"},
        {"a 5-character phone type", 'R', QStringLiteral(">WORK<"), QStringLiteral(">WORKS<"), "phone_type"},
        {"a 256-character e-mail address", 'R', QStringLiteral("secretary@example.ru"), QString(256, QLatin1Char('e')),
         "e_mail"},
        {"a 4-character 'No'", 'R', QStringLiteral("<No>No</No>"), QStringLiteral("<No>None</No>"), "No"},
        // values
        {"a date not as yyyy-mm-dd", 'I', QStringLiteral("<birthtday>1970-06-07"), QStringLiteral("<birthtday>07.06.1970"),
         "birthtday"},
        {"an amount with a comma", 'I', QStringLiteral("<amount>125.5</amount>"), QStringLiteral("<amount>125,5</amount>"),
         "amount"},
        {"a contract validity as date and time", 'I', QStringLiteral("<date>2025-01-15</date>"),
         QStringLiteral("<datetime>2025-01-15 10:00:00</datetime>"), ""},
        {"an issuer identifier of another organization", 'I', QStringLiteral("<organization>FCSM</organization>"),
         QStringLiteral("<organization>OGRN</organization>"), "organization"},
        // order and number
        {"the statement type after the authorised person", 'R',
         QStringLiteral("(<statement_type>CONF</statement_type>)(\\s*<autorised_person>.*</autorised_person>)"),
         QStringLiteral("\\2\\1"), "statement_type"},
        {"the consultants after the authorised person", 'I',
         QStringLiteral("(<consultants>.*</consultants>)(\\s*<autorised_person>.*</autorised_person>)"),
         QStringLiteral("\\2\\1"), "consultants"},
        {"an identifier with two qualifiers", 'I', QStringLiteral("<id_type>INN</id_type>"),
         QStringLiteral("<id_type>INN</id_type><scheme_name>X</scheme_name>"), "scheme_name"},
        {"an address in two forms", 'I', QStringLiteral("<plain>Москва, ул. Тверская, д. 1</plain>"),
         QStringLiteral("<plain>Москва</plain><kladr>77</kladr>"), "kladr"},
        {"both a statement and a confirmation", 'R', QStringLiteral("</confirmation>"),
         QStringLiteral("</confirmation><statement><date>2024-04-30</date></statement>"), "statement"},
        {"an e-mail address before a phone", 'R',
         QStringLiteral("(<phone_or_fax><phone_num>\\+7 495 111-22-34</phone_num><phone_type>FAX</phone_type></phone_or_fax>)"
                        "(\\s*<e_mail>kuznetsova@example.ru</e_mail>)"),
         QStringLiteral("\\2\\1"), "phone_or_fax"},
        {"a request's account holder as a full person", 'R', QStringLiteral("<party_name>АО «Д'Артаньян и К°»</party_name>"),
         QStringLiteral("<juridical><juridical_name>АО</juridical_name></juridical>"), "juridical"},
        {"consultants in the request", 'R', QStringLiteral("<end_person>"),
         QStringLiteral("<consultants><consultant><consultant_type><party_name>К</party_name></consultant_type>"
                        "</consultant></consultants><end_person>"),
         "consultants"},
        {"a higher consultant before the consultant's type", 'I', QStringLiteral("<consultant_type><party_id><id>T-9</id>"),
         QStringLiteral("<higher_consultant><consultant_id_name><party_name>Ещё выше</party_name></consultant_id_name>"
                        "</higher_consultant><consultant_type><party_id><id>T-9</id>"),
         "consultant_type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so that each document carries one change and faults do not add
        // up.
        QString text = c.document == 'I' ? instruction : request;
        // The dot must match line breaks as well, since patterns such as the one for the whole
        // transaction span several elements. The ".*" is greedy and runs to the last closing tag
        // of that name.
        const QRegularExpression pattern(c.from, QRegularExpression::DotMatchesEverythingOption);
        // Guards against a fixture that has drifted from the table: an unmatched pattern would
        // leave the document as it was, and a case expecting "(valid)" would pass without testing
        // anything. A miss ends the whole test, not just the case.
        ASSERT_TRUE(text.contains(pattern));
        // Replaces each match in the text, not just the first, so a pattern should be narrow
        // enough to hit the intended place.
        text.replace(pattern, c.to);
        const QString reason = Checked(text);
        // An empty name starts with the terminating zero, which selects the branch for valid
        // variants.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// The schema's row on the chain's database: the chain loads it, and a
// database already at the current version with the row empty takes it at
// the closing refresh.
class FRCI_08_02SchemaRow : public ChainDatabaseTest
{
protected:
    // Gives the stored bytes, or an empty array both when no row matches and when the column is
    // null.
    QByteArray Stored()
    {
        QSqlQuery q(db());
        // The key, the type and the version must all agree, so a schema stored under the right key
        // with another version counts as absent.
        EXPECT_TRUE(q.exec(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = %1 "
                                          "and schema_type = 'PARTAD_RCI' and version = 'FRCI_08_02'")
                               .arg(kSchemaKey)))
            << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }
};

// The steps depend on each other: first the state the chain left, then the emptied row, then the
// row after the refresh.
TEST_F(FRCI_08_02SchemaRow, TheChainLoadsItAndTheRefreshRestoresIt)
{
    const QByteArray resource = LoadResourceBytes(QLatin1String(kResource));
    // Without this an empty resource would equal an empty row, and the comparisons below would
    // hold with no schema at all.
    ASSERT_TRUE(resource.startsWith("<?xml"));
    EXPECT_EQ(Stored(), resource);

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id = %1").arg(kSchemaKey)));
    // Proves the row was really emptied; otherwise the last comparison could succeed on the old
    // bytes with the refresh doing nothing.
    ASSERT_TRUE(Stored().isEmpty());
    RecordingMessageService messages;
    // Declared after the recorder it refers to, so it is destroyed first and does not outlive it.
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(Stored(), resource);
}

} // namespace
