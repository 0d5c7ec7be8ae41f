/*
 * Fills an agreement table in a second PostgreSQL database, runs the import of one day and
 * compares the orders, log lines and messages that result. The main fixture builds on the orders
 * fixture: its own database comes first, then the second one, then the connection file naming it,
 * and Run hands that file and a day to the importer. Rows are described by a struct of defaults
 * that import cleanly, so a test changes just the columns it is about. A derived fixture drives
 * the same import through the dialog, and two plain tests check the text helpers without a
 * database.
 */
#include "import/ImportFromRTS.h"

#include "coreui/DialogRunner.h"
#include "documents/ports/ImportFromRTS.h"
#include "editing/controls/DateEdits.h"
#include "import/dialogs/ImportRTSForm.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/settings/ParamStores.h"

#include "AgreementOrdersTestSupport.h"
#include "ErrorOf.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Compared as the whole log of a run, so a change of wording in the importer has to be made here
// too.
const QString kNoAgreements = QStringLiteral("[Предупреждение] Нет договоров для переноса.");
// The account of BANKOK in the second database. An agreement whose banks carry it gets the BIC
// 040000777 in the order, while BANKBAD's account, ending in 999, gives a warning and an empty
// BIC.
const char kCorr[] = "30105810000000000777";

// One agreement of the other system as its columns hold it.
struct TRtsAgreement
{
    // The deal number takes the last 13 characters, so this default becomes RTS0000000000001, the
    // order that several tests look for.
    QString agrnum = QStringLiteral("A0000000000000000001"); // 20 characters
    QString seller = QStringLiteral("RSELL");                // sparnm_c
    QString buyer = QStringLiteral("RBUY");                  // bparnm_c
    QString issue = QStringLiteral("RISS");
    // Slash and one space between account and section: the split drops both, giving ACC1 and SEC1.
    QString srgacc = QStringLiteral("ACC1/ SEC1");
    QString brgacc = QStringLiteral("ACC2/ SEC2");
    QString status = QStringLiteral("132120707");
    QString settyp = QStringLiteral("2");
    QString registrar = QStringLiteral("КВБ");
    // The SQL quotes are part of the value, because AddRts pastes dates in raw. That lets a test
    // write null here, which a quoted marker would turn into the text 'null'.
    QString paid = QStringLiteral("'2026-03-11'");
    QString delivered = QStringLiteral("'2026-03-11'");
    // Pasted into the insert without quotes, as units, settyp and status are, so it must be a
    // valid SQL number or null.
    QString dealpr = QStringLiteral("1000.5");
    QString units = QStringLiteral("10");
    QString sellerBank = QStringLiteral("BANKOK"); // whose cor_acc is the depository's
    QString buyerBank = QStringLiteral("BANKOK");
};

// The other trading system's database beside the test's own, reached through
// a connection file, with persons and securities of the test's database that
// carry the other system's codes.
class ImportFromRTSTest : public AgreementOrdersTest
{
protected:
    // The base fixture must be set up first, since the second database is created on the server it
    // provides and the persons go into its tables.
    void SetUp() override
    {
        AgreementOrdersTest::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function, so it has
        // to be checked here before the server is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_rts = std::make_unique<TestDatabase>(server());
        // AddRts inserts without naming columns, so a column added or moved here needs the same
        // change in its list of values.
        RtsExec(QStringLiteral(
            "create table bank (code varchar(12), cor_acc varchar(20));"
            "insert into bank values ('BANKOK', '%1'), ('BANKBAD', '30101810000000000999');"
            "create table agr (agrnum varchar(30), sparnm_c varchar(7), bparnm_c varchar(7), baccnb varchar(20), "
            "saccnb varchar(20), dealpr numeric(18, 2), paycur varchar(3), srgagr varchar(40), brgagr varchar(40), "
            "issuec varchar(12), unitsn numeric(18, 2), srgacc varchar(40), brgacc varchar(40), settyp integer, "
            "regist_n varchar(10), paydat_d date, deldat_d date, status bigint, agrtime date, bbankn_c varchar(12), "
            "sbankn_c varchar(12))")
                    .arg(QLatin1String(kCorr)));
        // Three known participants: ROWN is the depository participant's own code, RSELL and RBUY
        // are outsiders. Codes missing from this list, such as RNONE or RNOBUY, are what the
        // warning tests use.
        Exec(QStringLiteral("insert into persons (person_code, rts_code) values ('%1', 'ROWN'), "
                            "('SELLER000001', 'RSELL'), ('BUYER0000001', 'RBUY')")
                 .arg(QLatin1String(kOwnCode)));
        AddSecurity(QStringLiteral("RU000A0JX0J2"), QStringLiteral("1000"), QStringLiteral("RISS"));
        // Written last because the file has to name the database created above.
        udl = m_dir.file(QStringLiteral("rts.udl"));
        WriteUdl(udl, m_rts->name());
    }

    // Reverse order of SetUp: the second database goes before the base fixture it was built on is
    // taken down.
    void TearDown() override
    {
        m_rts.reset();
        AgreementOrdersTest::TearDown();
    }

    // Runs on the second database's connection, whereas Exec works on the test's own. A failed
    // ASSERT leaves only this helper; the calling test is marked failed but goes on.
    void RtsExec(const QString& sql)
    {
        QSqlQuery q(m_rts->connection());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // The database is a parameter so that a test can write a well-formed file that names a
    // database which does not exist. Truncating lets the same path be written again.
    void WriteUdl(const QString& path, const QString& database)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                  "Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4\r\n")
                       .arg(server().host)
                       .arg(server().port)
                       .arg(database, server().user)
                       .toUtf8());
    }

    // Doubles apostrophes for a quoted SQL literal: O'1 is written as O''1 and stored as O'1. The
    // text is taken by value because replace changes it in place.
    static QString Quoted(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

    // The first arg call fills %1 to %9 and the second %10 to %16, so values must stay in marker
    // order. The buyer's bank stands before the seller's, as in the table. The basis is split over
    // two columns, the first ending in a space, to show how the import joins them.
    void AddRts(const TRtsAgreement& a, const QString& day = QStringLiteral("2026-03-11"))
    {
        RtsExec(QStringLiteral("insert into agr values ('%1', '%2', '%3', '40702810000000000011', "
                               "'40702810000000000022', %4, 'RUB', 'Основание ', 'продавца', '%5', %6, '%7', '%8', "
                               "%9, '%10', %11, %12, %13, '%14', '%15', '%16')")
                    .arg(Quoted(a.agrnum), Quoted(a.seller), Quoted(a.buyer), a.dealpr, Quoted(a.issue), a.units,
                         Quoted(a.srgacc), Quoted(a.brgacc), a.settyp)
                    .arg(Quoted(a.registrar), a.paid, a.delivered, a.status, day, a.buyerBank, a.sellerBank));
    }

    // Runs the import of the day as the dialog's button does.
    bool Run(const QDate& day = QDate(2026, 3, 11))
    {
        // A new run object each time, so a repeated import can learn of earlier ones only from the
        // database.
        TImportRTSRun run;
        return run.Import(udl, day);
    }

    // The order made for the deal number; 0 when none.
    int OrderOf(const QString& dealNum)
    {
        // max over no rows is null, which coalesce turns into 0; callers therefore assert a number
        // above 0 before reading the order's columns.
        return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from order170 where deal_num = '%1'")
                          .arg(Quoted(dealNum)))
            .toInt();
    }

    // Deal numbers joined by commas in the order the documents were made; an empty string when
    // there are no orders.
    QString Orders()
    {
        return Column(QStringLiteral("select deal_num from order170 order by doc_id"));
    }

    // Path of the connection file for the second database; tests pass it to the run or store it as
    // the remembered file.
    QString udl;

private:
    // Held by pointer so that it can be created after the base's SetUp and destroyed before its
    // TearDown. Derived fixtures reach it through RtsExec.
    std::unique_ptr<TestDatabase> m_rts;
};

// Each row differs from the importable default in a single column, so if one were imported, that
// column's condition would be the one that failed. The registrar values in lower case and with a
// trailing space show that the name is matched exactly.
TEST_F(ImportFromRTSTest, LeavesOutSilentlyWhatTheDepositoryDoesNotSettle)
{
    TRtsAgreement a;
    struct Change
    {
        // A pointer to member lets one loop overwrite a different column in each case.
        QString TRtsAgreement::*field;
        const char* value;
    } const changes[] = {
        {&TRtsAgreement::status, "132120708"}, {&TRtsAgreement::status, "null"},
        {&TRtsAgreement::settyp, "1"},         {&TRtsAgreement::registrar, "квб"},
        {&TRtsAgreement::registrar, "КВБ "},   {&TRtsAgreement::paid, "'2026-03-12'"},
        {&TRtsAgreement::paid, "null"},        {&TRtsAgreement::delivered, "null"},
    };
    int n = 0;
    for (const Change& c : changes) {
        TRtsAgreement left = a;
        left.*c.field = QString::fromUtf8(c.value);
        // Numbers LEFT1 to LEFT8 keep the rows distinct, so none could be passed over as a repeat
        // of another.
        left.agrnum = QStringLiteral("LEFT%1").arg(++n);
        AddRts(left);
    }
    // Importable in its other columns, so only its agreement day, one before the day asked for,
    // keeps it out.
    AddRts(a, QStringLiteral("2026-03-10")); // another day

    // A day with nothing to import still counts as a successful run; false is kept for a missing
    // connection.
    EXPECT_TRUE(Run());
    EXPECT_EQ(Orders(), QString());
    // The one general line is the whole log: none of the nine rows is named.
    EXPECT_EQ(actionLog.lines, QStringList{kNoAgreements});
    EXPECT_TRUE(messages.Texts().isEmpty());
}

// Runs the same agreement with three sellers and checks order type, counterparty and both
// deponents. The buyer stays RBUY, so con_code is BUYER0000001 in each case.
TEST_F(ImportFromRTSTest, TheSellerDecidesTheTypeAndTheDeponents)
{
    struct Case
    {
        const char* seller;
        const char* type;
        const char* contrag;
        const char* deponent1;
        const char* deponent2;
        bool warned;
    } const cases[] = {
        // The participant sells: it is the first deponent, the buyer the second.
        {"ROWN", "16/2", kOwnCode, kOwnCode, "BUYER0000001", false},
        // Another participant sells: it is the second deponent, the buyer the first.
        {"RSELL", "16/3", "SELLER000001", "BUYER0000001", "SELLER000001", false},
        // An unknown seller: 16/3 with its own code.
        {"RNONE", "16/3", "RNONE", "BUYER0000001", "RBUY", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seller);
        // Leaves only this case's row for the run. The orders of earlier cases stay in the test's
        // database, which is why the agreement number has to change as well.
        RtsExec(QStringLiteral("delete from agr"));
        TRtsAgreement a;
        a.seller = QLatin1String(c.seller);
        // Nineteen characters and a digit make 20, so the last 13 start inside the word: the first
        // case gives RTSASE0000000001.
        a.agrnum = QStringLiteral("SELLERCASE000000000%1").arg(++n);
        AddRts(a);
        EXPECT_TRUE(Run());
        const int order = OrderOf(QStringLiteral("RTS") + a.agrnum.right(13));
        // Ends the whole test, not just this case, since the queries below need a real order.
        ASSERT_GT(order, 0);
        EXPECT_EQ(OrderType(order), QLatin1String(c.type));
        EXPECT_EQ(Scalar(QStringLiteral("select contrag_c from orders where doc_id = %1").arg(order)).toString(),
                  QLatin1String(c.contrag));
        EXPECT_EQ(Order170(order, "deponent1"), QLatin1String(c.deponent1));
        EXPECT_EQ(Order170(order, "deponent2"), QLatin1String(c.deponent2));
        EXPECT_EQ(Order170(order, "con_code"), QStringLiteral("BUYER0000001"));
        QStringList expected;
        // The warning does not replace the line about the loaded agreement but comes before it,
        // because the order is made anyway.
        if (c.warned)
            expected << QStringLiteral("[Предупреждение] В договоре № %1 не найден код продавца в кодировке КВБ.")
                            .arg(a.agrnum);
        expected << QStringLiteral("Договор № %1 загружен.").arg(a.agrnum);
        EXPECT_EQ(actionLog.lines, expected);
    }
}

// Traces the default agreement column by column into the order. The price 1000.5 arrives as 1000,
// the two halves of the basis are joined, and the paying side's account is the buyer's, from
// baccnb.
TEST_F(ImportFromRTSTest, WritesTheOrderOfTheAgreementsColumns)
{
    AddRts(TRtsAgreement());
    EXPECT_TRUE(Run());
    const int order = OrderOf(QStringLiteral("RTS0000000000001"));
    ASSERT_GT(order, 0);
    const struct
    {
        const char* column;
        const char* value;
    } expected[] = {{"deal_date", "2026-03-11 00:00:00"},
                    {"pay_sum", "1000"},
                    {"pay_curr", "RUB"},
                    {"base_on", "Основание продавца"},
                    {"sen_acc", "40702810000000000011"},
                    {"rec_acc", "40702810000000000022"},
                    {"sen_bic", "040000777"},
                    {"rec_bic", "040000777"},
                    {"dep_acc_c", "ACC1"},
                    {"sec_c", "SEC1"},
                    {"cor_acc_c", "ACC2"},
                    {"cor_sec_c", "SEC2"},
                    {"add_info", ""}};
    for (const auto& e : expected)
        EXPECT_EQ(Order170(order, e.column), QString::fromUtf8(e.value)) << e.column;
    // The issue code RISS is replaced by the code of the security registered with it in SetUp.
    EXPECT_EQ(Column(QStringLiteral("select sec_code || ' ' || quantity from order_sec where doc_id = %1").arg(order)),
              QStringLiteral("RU000A0JX0J2 10"));
    // The agreement is of 2026-03-11, yet the order is created and executed on 2026-03-12, the
    // date the dialog test expects as today. It expires at the last second of that day.
    EXPECT_EQ(Scalar(QStringLiteral("select to_char(createdate, 'YYYY-MM-DD') || ' ' || "
                                    "to_char(execute_dt, 'YYYY-MM-DD') || ' ' || "
                                    "to_char(expirat_dt, 'YYYY-MM-DD HH24:MI:SS') || ' ' || deposit_c "
                                    "from orders where doc_id = %1")
                         .arg(order))
                  .toString(),
              QStringLiteral("2026-03-12 2026-03-12 2026-03-12 23:59:59 KVB000000000"));
}

// Two ways for a bank to be wrong: BANKBAD is in the bank table with another account, NOBANK has
// no row there. Both give a warning rather than an error.
TEST_F(ImportFromRTSTest, UnknownCodesAndWrongCorrespondentAccountsWarnAndTheOrderIsStillMade)
{
    TRtsAgreement a;
    a.buyer = QStringLiteral("RNOBUY");
    a.issue = QStringLiteral("RNOISS");
    a.sellerBank = QStringLiteral("BANKBAD");
    a.buyerBank = QStringLiteral("NOBANK");
    AddRts(a);
    EXPECT_TRUE(Run());
    const int order = OrderOf(QStringLiteral("RTS0000000000001"));
    ASSERT_GT(order, 0);
    const QString n = a.agrnum;
    // Order matters in this comparison: buyer, security, sender's bank, recipient's bank, then the
    // line that the agreement was loaded.
    EXPECT_EQ(actionLog.lines,
              (QStringList{QStringLiteral("[Предупреждение] В договоре № %1 не найден код покупателя в кодировке КВБ.").arg(n),
                           QStringLiteral("[Предупреждение] В договоре № %1 не найден код бумаги в кодировке КВБ.").arg(n),
                           QStringLiteral("[Предупреждение] Договор № %1 содержит неверный Коррсчет банка отправителя.").arg(n),
                           QStringLiteral("[Предупреждение] Договор № %1 содержит неверный Коррсчет банка получателя.").arg(n),
                           QStringLiteral("Договор № %1 загружен.").arg(n)}));
    // A code with no match is stored as the other system wrote it, here and in the security line;
    // a bank that does not match leaves its BIC empty instead.
    EXPECT_EQ(Order170(order, "con_code"), QStringLiteral("RNOBUY"));
    EXPECT_EQ(Order170(order, "sen_bic"), QString());
    EXPECT_EQ(Order170(order, "rec_bic"), QString());
    EXPECT_EQ(Column(QStringLiteral("select sec_code from order_sec where doc_id = %1").arg(order)),
              QStringLiteral("RNOISS"));
}

// The section starts two characters after the first slash and is cut to 17 characters, so 21
// digits lose their last four. A later slash stays in the section. With no slash the account is
// empty and the first character is lost: NOSLASH gives OSLASH.
TEST(RTSAccounts, AnAccountAndItsSectionAreSplitAtTheFirstSlash)
{
    const struct
    {
        const char* value;
        const char* account;
        const char* section;
    } cases[] = {{"ACC1/ SEC1", "ACC1", "SEC1"},
                 {"NOSLASH", "", "OSLASH"},
                 {"A/ B/ C", "A", "B/ C"},
                 {"ACC/ 123456789012345678901", "ACC", "12345678901234567"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        // Declared inside the loop so that a result left unset could not pass with the previous
        // case's value.
        QString account, section;
        SplitRTSAccount(QLatin1String(c.value), account, section);
        EXPECT_EQ(account, QLatin1String(c.account)) << c.value;
        EXPECT_EQ(section, QLatin1String(c.section)) << c.value;
    }
}

// Covers a number longer than 13 characters, one of exactly 13 and one shorter. Agreements that
// differ only before their last 13 characters therefore get the same deal number.
TEST(RTSDealNumbers, TheLast13CharactersFollowThePrefixAndAShortNumberIsKeptWhole)
{
    EXPECT_EQ(RTSDealNumber(QStringLiteral("A0000000000000000001")), QStringLiteral("RTS0000000000001"));
    EXPECT_EQ(RTSDealNumber(QStringLiteral("1234567890123")), QStringLiteral("RTS1234567890123"));
    EXPECT_EQ(RTSDealNumber(QStringLiteral("D-17")), QStringLiteral("RTSD-17"));
}

// Both agreements are read in one run; the four-character numbers must not be padded or cut into
// the same deal number.
TEST_F(ImportFromRTSTest, ShortAgreementNumbersEachGetTheirOwnOrder)
{
    for (const char* number : {"D-17", "D-18"}) {
        TRtsAgreement a;
        a.agrnum = QLatin1String(number);
        AddRts(a);
    }
    EXPECT_TRUE(Run());
    EXPECT_EQ(Orders(), QStringLiteral("RTSD-17,RTSD-18"));
    EXPECT_EQ(actionLog.lines,
              (QStringList{QStringLiteral("Договор № D-17 загружен."), QStringLiteral("Договор № D-18 загружен.")}));
}

TEST_F(ImportFromRTSTest, AnAgreementImportedBeforeIsSkippedWithItsWarning)
{
    AddRts(TRtsAgreement());
    EXPECT_TRUE(Run());
    ASSERT_EQ(Orders(), QStringLiteral("RTS0000000000001"));

    // Skipping a known agreement is still success. The log below holds only this second run's
    // line, so a run starts with an empty log, and the warning gives the agreement's full number
    // rather than the deal number.
    EXPECT_TRUE(Run());
    EXPECT_EQ(Orders(), QStringLiteral("RTS0000000000001"));
    EXPECT_EQ(actionLog.lines, QStringList{QStringLiteral("[Предупреждение] Поручение на основе договора с номером "
                                                          "A0000000000000000001 уже существует. Договор пропущен.")});
}

// The middle of three agreements has no price. E1 must survive, E2 must leave nothing behind and
// E3 must not be reached, so each agreement is saved on its own rather than the day as a whole.
TEST_F(ImportFromRTSTest, AnErrorUndoesItsAgreementOnlyAndStopsTheImport)
{
    TRtsAgreement first, failing, last;
    first.agrnum = QStringLiteral("E1");
    failing.agrnum = QStringLiteral("E2");
    failing.dealpr = QStringLiteral("null");
    last.agrnum = QStringLiteral("E3");
    // The other database gives its rows in the order they were written.
    AddRts(first);
    // Has to be inserted between the other two: after E3 it would not show that the import stops,
    // before E1 not that earlier work is kept.
    AddRts(failing);
    AddRts(last);
    // The result of Run is dropped here; the failure has to come out as an error with a text.
    EXPECT_NE(ErrorOf([&] { Run(); }), QString());
    EXPECT_EQ(Orders(), QStringLiteral("RTSE1"));
    EXPECT_EQ(actionLog.lines, QStringList{QStringLiteral("Договор № E1 загружен.")});
    // Counts the document rows too, since a half-undone E2 could leave one there without an
    // order170 row.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from documents where doc_type = 'ORDER'")), QStringLiteral("1"));
}

// The buyer code is unknown on purpose, so it is stored as it came and must keep its apostrophe.
// The agreement number carries one as well, which takes it through the deal number.
TEST_F(ImportFromRTSTest, ApostrophesInTheOtherSystemsTextsAreStoredUnchanged)
{
    TRtsAgreement a;
    a.agrnum = QStringLiteral("O'1");
    a.buyer = QStringLiteral("R'B");
    AddRts(a);
    EXPECT_TRUE(Run());
    const int order = OrderOf(QStringLiteral("RTSO'1"));
    ASSERT_GT(order, 0);
    EXPECT_EQ(Order170(order, "con_code"), QStringLiteral("R'B"));
}

// No path, a file naming an absent database and an absent file each make Import return false
// instead of throwing. Only the empty path adds a message of its own before the one about the
// connection.
TEST_F(ImportFromRTSTest, WithoutAConnectionTheUserIsToldAndNothingRuns)
{
    const QString missingDatabase = m_dir.file(QStringLiteral("missing.udl"));
    WriteUdl(missingDatabase, QStringLiteral("no_such_database_here"));
    struct Case
    {
        QString path;
        QStringList texts;
    } const cases[] = {
        {QString(), {QStringLiteral("Не введен путь к файлу"), QStringLiteral("Нет соединения с БД")}},
        {missingDatabase, {QStringLiteral("Нет соединения с БД")}},
        {m_dir.file(QStringLiteral("absent.udl")), {QStringLiteral("Нет соединения с БД")}},
    };
    // Without an importable agreement the empty order list at the end would prove nothing.
    AddRts(TRtsAgreement());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh recorder for each case, so messages of the previous one do not count.
        messages = RecordingMessageService();
        TImportRTSRun run;
        EXPECT_FALSE(run.Import(c.path, QDate(2026, 3, 11)));
        EXPECT_EQ(messages.Texts(), c.texts);
    }
    EXPECT_EQ(Orders(), QString());
    // Even the line about no agreements is missing, so the run ended before it looked for them.
    EXPECT_TRUE(actionLog.lines.isEmpty());
}

TEST_F(ImportFromRTSTest, TheConnectionFileIsRememberedWhenOneIsNamed)
{
    TImportRTSRun::PathLeft(udl);
    EXPECT_EQ(TImportRTSRun::StoredPath(), udl);
    // An empty path does not overwrite the remembered one, so clearing the edit keeps the last
    // named file.
    TImportRTSRun::PathLeft(QString());
    EXPECT_EQ(TImportRTSRun::StoredPath(), udl);
    // Reads the parameter directly to fix the name it is stored under, which PathLeft and
    // StoredPath could otherwise change together unnoticed.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("UDL_Path")), udl);
}

// The dialog as the document manager's port shows it; what the runner saw
// and did comes back.
struct TDialogRun
{
    // Caption, path and date are copied before the runner types anything, so they show what the
    // dialog offered on opening.
    QString caption;
    QString path;
    QDate date;
    // Stays false if the runner is never given a dialog.
    bool accepted = false;
};

// Inherits the second database and connection file, and replaces the direct call of Import by the
// way a user takes: port, dialog, path edit and button.
class ImportRTSDialogTest : public ImportFromRTSTest
{
protected:
    // Shows the dialog through the installed port; the runner types the path
    // when one is given, leaves the edit and presses "Импортировать".
    TDialogRun ShowAndImport(const QString* typedPath = nullptr)
    {
        TDialogRun run;
        // Has to exist before the port is called, because it takes the place of the modal loop
        // that would otherwise wait for a user. It writes into run by reference.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            // A cast to a reference throws if the port showed some other dialog, so the test
            // cannot go on with the wrong form.
            auto& form = dynamic_cast<TImportRTSF&>(dialog);
            form.show();
            run.caption = form.windowTitle();
            run.path = form.edPath->text();
            run.date = form.edDate->Date();
            // Null means the edit is left alone; a pointer to an empty string means the user
            // cleared it. The two lead to different messages.
            if (typedPath) {
                form.edPath->setText(*typedPath);
                // Setting the text from code does not move the focus, so the handler for leaving
                // the edit is called directly; it is what stores the path.
                form.edPathExit();
            }
            // click runs the connected handler before it returns, so the import is over when the
            // result is read.
            form.BitBtn1->click();
            run.accepted = form.result() == QDialog::Accepted;
            // After a refused import the window is still open and has to be hidden here.
            form.hide();
            return form.result();
        });
        InstallImportFromRTS();
        ImportFromRTS().ShowImportFromRTSDialog();
        // Takes the port out again so that it does not stay installed for later tests.
        SetImportFromRTS(nullptr);
        return run;
    }
};

TEST_F(ImportRTSDialogTest, ShowsTodayAndTheRememberedFileAndImportsTheChosenDay)
{
    TImportRTSRun::PathLeft(udl);
    TRtsAgreement a;
    // Dated for the dialog's default day. Payment and delivery keep the default 2026-03-11 and the
    // agreement is still imported, so those dates need not equal the chosen day.
    AddRts(a, QStringLiteral("2026-03-12"));

    const TDialogRun run = ShowAndImport();

    EXPECT_EQ(run.caption, QStringLiteral("Импорт поручения из ЦЭД РТС"));
    EXPECT_EQ(run.path, udl);
    EXPECT_EQ(run.date, QDate(2026, 3, 12));
    EXPECT_TRUE(run.accepted);
    EXPECT_EQ(Orders(), QStringLiteral("RTS0000000000001"));
}

// The first pass clears the path and must leave the dialog unaccepted; the second names the file
// and succeeds, though no agreement was added, because an empty day is no failure.
TEST_F(ImportRTSDialogTest, StaysOpenWithoutAConnectionAndRemembersATypedFile)
{
    const QString empty;
    TDialogRun run = ShowAndImport(&empty);
    EXPECT_FALSE(run.accepted);
    EXPECT_EQ(messages.Texts(), (QStringList{QStringLiteral("Не введен путь к файлу"),
                                             QStringLiteral("Нет соединения с БД")}));

    run = ShowAndImport(&udl);
    EXPECT_TRUE(run.accepted);
    EXPECT_EQ(TImportRTSRun::StoredPath(), udl);
}

// Outside the dialog such an error leaves Import; here it must be caught, shown as a single
// message and followed by no order. The text names quantity, the order_sec column that the missing
// units were meant for.
TEST_F(ImportRTSDialogTest, AnImportErrorIsShownAndTheDialogStaysOpen)
{
    TImportRTSRun::PathLeft(udl);
    TRtsAgreement a;
    a.units = QStringLiteral("null");
    AddRts(a, QStringLiteral("2026-03-12"));

    const TDialogRun run = ShowAndImport();

    EXPECT_FALSE(run.accepted);
    // Asserted rather than expected, since first() on an empty list below would be invalid.
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts().first().contains(QStringLiteral("quantity"))) << messages.Texts().first().toStdString();
    EXPECT_EQ(Orders(), QString());
}

} // namespace
