// The block types of the collective-investment registrar format: every block
// code that the instruction to deliver and the request for statement store
// their rows under has its row in a database made by the real chain, with the
// element path of its position and a description, none left as a marker.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"
#include "steps/ChainStepTest.h"

#include <QSet>

#include <gtest/gtest.h>

// This function is declared by hand because the test passes its address to RunStep. C linkage
// leaves the signature out of the symbol name, so the linker would not notice if this declaration
// and the definition came to differ.
extern "C" void UpdateVersion85();

namespace {

// One expected row of pg_block_type. Both members point to string literals and are read with
// fromLatin1, so entries must stay plain ASCII.
struct BlockPosition
{
    // Looked up as a hash key, so the case of its letters matters.
    const char* code;
    // Compared whole with full_path: it starts with the document's root element and has no slash
    // at either end.
    const char* path;
};

// Each code with the element path of the block it stands for.
const BlockPosition kPositions[] = {
    {"IDIR1", "INSTRUCTION_TO_DELIVER/issuer"},
    {"IDAN1", "INSTRUCTION_TO_DELIVER/agent_point_name/agent_name"},
    {"IDPI2", "INSTRUCTION_TO_DELIVER/agent_point_name/agent_name/party_id"},
    {"IDPN1", "INSTRUCTION_TO_DELIVER/agent_point_name/point_name"},
    {"IDPI3", "INSTRUCTION_TO_DELIVER/agent_point_name/point_name/party_id"},
    {"IDAT1", "INSTRUCTION_TO_DELIVER/account_dtls"},
    {"IDPI4", "INSTRUCTION_TO_DELIVER/account_holder/party_id"},
    {"IDJL1", "INSTRUCTION_TO_DELIVER/account_holder/juridical"},
    {"IDAS1", "INSTRUCTION_TO_DELIVER/account_holder/juridical/juridical_legal_address"},
    {"IDAS2", "INSTRUCTION_TO_DELIVER/account_holder/juridical/juridical_post_address"},
    {"IDIL1", "INSTRUCTION_TO_DELIVER/account_holder/individual"},
    {"IDAS3", "INSTRUCTION_TO_DELIVER/account_holder/individual/individual_legal_address"},
    {"IDAS4", "INSTRUCTION_TO_DELIVER/account_holder/individual/individual_post_address"},
    {"IDSI1", "INSTRUCTION_TO_DELIVER/transaction/security/proprietary_security_code"},
    {"IDAT2", "INSTRUCTION_TO_DELIVER/transaction/block_info/Yes/account_dtls"},
    {"IDPA1", "INSTRUCTION_TO_DELIVER/transaction/pledgees/pledgee_account"},
    {"IDPI5", "INSTRUCTION_TO_DELIVER/transaction/contragent/party_id"},
    {"IDJL2", "INSTRUCTION_TO_DELIVER/transaction/contragent/juridical"},
    {"IDAS5", "INSTRUCTION_TO_DELIVER/transaction/contragent/juridical/juridical_legal_address"},
    {"IDAS6", "INSTRUCTION_TO_DELIVER/transaction/contragent/juridical/juridical_post_address"},
    {"IDIL2", "INSTRUCTION_TO_DELIVER/transaction/contragent/individual"},
    {"IDAS7", "INSTRUCTION_TO_DELIVER/transaction/contragent/individual/individual_legal_address"},
    {"IDAS8", "INSTRUCTION_TO_DELIVER/transaction/contragent/individual/individual_post_address"},
    {"IDAT3", "INSTRUCTION_TO_DELIVER/account_dtls_contragent"},
    {"IDCT1", "INSTRUCTION_TO_DELIVER/consultants/consultant"},
    {"IDPI6", "INSTRUCTION_TO_DELIVER/consultants/consultant/consultant_id_name/party_id"},
    {"IDPI7", "INSTRUCTION_TO_DELIVER/consultants/consultant/consultant_type/party_id"},
    {"IDPI8", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/party_id"},
    {"IDJL3", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/juridical"},
    {"IDAS9", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/juridical/juridical_legal_address"},
    {"IDAS0", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/juridical/juridical_post_address"},
    {"IDIL3", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/individual"},
    {"IDASA", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/individual/individual_legal_address"},
    {"IDASB", "INSTRUCTION_TO_DELIVER/autorised_person/authorised_person_dtls/individual/individual_post_address"},
    {"IDMR1", "INSTRUCTION_TO_DELIVER/autorised_person/manager"},
    {"RSIR1", "REQUEST_FOR_STATEMENT/issuer"},
    {"RSAN1", "REQUEST_FOR_STATEMENT/agent_point_name/agent_name"},
    {"RSPI2", "REQUEST_FOR_STATEMENT/agent_point_name/agent_name/party_id"},
    {"RSPN1", "REQUEST_FOR_STATEMENT/agent_point_name/point_name"},
    {"RSPI3", "REQUEST_FOR_STATEMENT/agent_point_name/point_name/party_id"},
    {"RSAT1", "REQUEST_FOR_STATEMENT/account_dtls"},
    {"RSAH1", "REQUEST_FOR_STATEMENT/account_holder"},
    {"RSPI4", "REQUEST_FOR_STATEMENT/account_holder/party_id"},
    {"RSPI8", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/party_id"},
    {"RSJL3", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/juridical"},
    {"RSAS9", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/juridical/juridical_legal_address"},
    {"RSAS0", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/juridical/juridical_post_address"},
    {"RSIL3", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/individual"},
    {"RSASA", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/individual/individual_legal_address"},
    {"RSASB", "REQUEST_FOR_STATEMENT/autorised_person/authorised_person_dtls/individual/individual_post_address"},
    {"RSMR1", "REQUEST_FOR_STATEMENT/autorised_person/manager"},
    {"RSSI2", "REQUEST_FOR_STATEMENT/statement/security/proprietary_security_code"},
    {"RSSI1", "REQUEST_FOR_STATEMENT/confirmation/transaction/security/proprietary_security_code"},
    {"RSAT2", "REQUEST_FOR_STATEMENT/confirmation/transaction/block_info/Yes/account_dtls"},
    {"RSPA1", "REQUEST_FOR_STATEMENT/confirmation/transaction/pledgees/pledgee_account"},
    {"RSPI5", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/party_id"},
    {"RSJL2", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/juridical"},
    {"RSAS5", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/juridical/juridical_legal_address"},
    {"RSAS6", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/juridical/juridical_post_address"},
    {"RSIL2", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/individual"},
    {"RSAS7", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/individual/individual_legal_address"},
    {"RSAS8", "REQUEST_FOR_STATEMENT/confirmation/transaction/contragent/individual/individual_post_address"},
    {"RSMR2", "REQUEST_FOR_STATEMENT/managers"},
    {"RSPH1", "REQUEST_FOR_STATEMENT/managers/manager_contacts/phone_or_fax"},
    {"RSEM1", "REQUEST_FOR_STATEMENT/managers/manager_contacts/e_mail"},
    {"RSEP1", "REQUEST_FOR_STATEMENT/end_person"},
    {"RSPI1", "REQUEST_FOR_STATEMENT/end_person/party_id"},
};

// The rerun test spells this same text out inside its SQL, so the two must change together.
const QString kMarker = QStringLiteral("@NOT_WRITTEN_YET@");

// Reads the whole table anew for each test, so that one test can go from the stored rows to the
// rules and the other from the expected positions to the stored rows.
class PgBlockTypeRecordsTest : public ChainDatabaseTest
{
protected:
    // code -> (path, description) of every stored row.
    QHash<QString, QPair<QString, QString>> Rows() const
    {
        // Keyed by code: insert replaces an earlier entry, so two rows with one code would count
        // as one in the size check.
        QHash<QString, QPair<QString, QString>> rows;
        // The three columns travel as one text with tabs between them. In SQL, joining anything
        // with null gives null, so without coalesce a single missing path or comment would lose
        // the code as well. The doubled backslash leaves \t for the server, which turns it into a
        // tab inside E''.
        const QStringList lines = columnDirect(
            db(), QStringLiteral("select block_type_code || E'\\t' || coalesce(full_path, '') || E'\\t' || "
                                 "coalesce(comment, '') from pg_block_type"));
        for (const QString& line : lines) {
            // Empty parts are kept, so a row without a comment, "IDIR1<tab>path<tab>", still
            // splits into three fields and reaches the description check as an empty text.
            const QStringList f = line.split(QLatin1Char('\t'));
            // A tab inside a path or a description gives a fourth field. Such a row is reported
            // and left out, and reading goes on with the next one.
            if (f.size() == 3)
                rows.insert(f[0], {f[1], f[2]});
            else
                ADD_FAILURE() << "unreadable row: " << line.toStdString();
        }
        return rows;
    }
};

// Goes through what is stored, so a row that the list above does not know is held to the same
// rules. The count and the next test together show that the stored codes are just the listed ones.
TEST_F(PgBlockTypeRecordsTest, EveryRowHasItsPathAndDescriptionUnderItsDocumentsRoot)
{
    const auto rows = Rows();
    // Catches a surplus row, which the next test would pass over because it looks up listed codes
    // only. The cast keeps the comparison between signed numbers.
    EXPECT_EQ(rows.size(), int(std::size(kPositions)));
    // Paths of the rows already visited, for finding a repeated one.
    QSet<QString> paths;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QString& code = it.key();
        const auto& [path, description] = it.value();
        // Adds the code to the message of every check that fails in this pass of the loop.
        SCOPED_TRACE(code.toStdString());
        // Searched for anywhere in the text, so a marker with other words around it fails too.
        EXPECT_FALSE(path.contains(kMarker));
        EXPECT_FALSE(description.contains(kMarker));
        // A null comment was read as an empty text, so this refuses null, empty and blank
        // descriptions alike.
        EXPECT_FALSE(description.trimmed().isEmpty());
        // The first two letters of a code name the document the block stands in.
        const QString root = code.startsWith(QLatin1String("ID")) ? QStringLiteral("INSTRUCTION_TO_DELIVER/")
                                                                  : QStringLiteral("REQUEST_FOR_STATEMENT/");
        // The choice of root takes every code that does not begin with ID for a request. This
        // check is what refuses a third prefix: "XX1" with a path under REQUEST_FOR_STATEMENT/
        // would pass the next one.
        EXPECT_TRUE(code.startsWith(QLatin1String("ID")) || code.startsWith(QLatin1String("RS")));
        // The root ends in a slash, so a longer element name that merely begins the same way does
        // not pass.
        EXPECT_TRUE(path.startsWith(root)) << path.toStdString();
        // Refuses the bare root, which passes the check above: "REQUEST_FOR_STATEMENT/" starts
        // with itself but names no block.
        EXPECT_FALSE(path.endsWith(QLatin1Char('/')));
        // Each code names one position, so no two codes share a path.
        EXPECT_FALSE(paths.contains(path)) << path.toStdString();
        // Added after the check; the other way round, each path would find itself.
        paths.insert(path);
    }
}

// Ties each code to its own path. Two codes with their paths swapped inside one document would
// pass the test above and fail here.
TEST_F(PgBlockTypeRecordsTest, EachBlockCodeHasTheRowOfItsPosition)
{
    const auto rows = Rows();
    for (const BlockPosition& position : kPositions) {
        const QString code = QString::fromLatin1(position.code);
        SCOPED_TRACE(code.toStdString());
        // Stops at the first missing code, because value() would give an empty pair for it and the
        // path check would report a misleading difference.
        ASSERT_TRUE(rows.contains(code));
        EXPECT_EQ(rows.value(code).first, QString::fromLatin1(position.path));
    }
}

// A database that stored the rows while their texts were still markers gets
// them at the next run of the step; a text written since stays as it is.
class PgBlockTypeRerunTest : public ChainStepTest<84>
{
};

// Runs the same step twice and spoils some rows in between, so what the second run changes and
// what it leaves can be told apart.
TEST_F(PgBlockTypeRerunTest, ARerunReplacesMarkerRowsOnly)
{
    // The first run must come before the updates: an update that matches no row changes nothing
    // and reports no error.
    RunStep(&UpdateVersion85);
    // One row of each document gets the marker in both columns.
    Exec(QStringLiteral("update pg_block_type set full_path = '@NOT_WRITTEN_YET@', comment = '@NOT_WRITTEN_YET@' "
                        "where block_type_code in ('IDAN1', 'RSPI1')"));
    // Stands for a description written by hand; its path is left alone.
    Exec(QStringLiteral("update pg_block_type set comment = 'своё' where block_type_code = 'RSEM1'"));
    RunStep(&UpdateVersion85);
    // Paths are checked row by row, comments by the count over the whole table further down.
    EXPECT_EQ(text(QStringLiteral("select full_path from pg_block_type where block_type_code = 'IDAN1'")),
              QStringLiteral("INSTRUCTION_TO_DELIVER/agent_point_name/agent_name"));
    EXPECT_EQ(text(QStringLiteral("select full_path from pg_block_type where block_type_code = 'RSPI1'")),
              QStringLiteral("REQUEST_FOR_STATEMENT/end_person/party_id"));
    // In LIKE an underscore stands for any one character, so the pattern is slightly wider than
    // the marker. That does no harm where the count must be zero.
    EXPECT_EQ(text(QStringLiteral("select count(*) from pg_block_type where comment like '%@NOT_WRITTEN_YET@%'")),
              QStringLiteral("0"));
    // The step has its own text for this row, and the second run must not put it back.
    EXPECT_EQ(text(QStringLiteral("select comment from pg_block_type where block_type_code = 'RSEM1'")),
              QStringLiteral("своё"));
}

} // namespace
