/*
 * Checks the reference lookups of the documents module: small text helpers, and functions that
 * answer from database rows, control variables or files. The plain tests work on literals and
 * temporary folders. The fixture tests insert their own rows with Exec, call the lookup and
 * compare its answer, mostly including what comes back for a missing row, a NULL or a row not in
 * use. State shared by the whole process, such as the default locale, the clock, the desktop
 * opener and the issuer caches, is swapped or cleared around a test, so the order of set-up, call
 * and restore matters.
 */
#include "documents/ports/DesktopOpener.h"
#include "documents/reference/AdviceProvision.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/reference/CrediDealStatus.h"
#include "documents/reference/DatabaseServer.h"
#include "documents/reference/GlobalVars.h"
#include "documents/reference/HelpFiles.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/ReportHelpers.h"
#include "documents/reference/RepozitCheckInfo.h"
#include "documents/reference/SecurityLookups.h"
#include "documents/reference/TextUtils.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"

#include "DocumentsTestSupport.h"

#include <QFile>
#include <QLocale>

#include <barrier>
#include <thread>

namespace {

using ReferenceLookups = SharedDocumentsTest;

TEST(ReferenceTexts, DepositoryCodesAreExactInLetterCase)
{
    // Letter case is part of the code: the same characters in lower case are refused, and so is an
    // empty string. Callers therefore have to pass the code as stored, without changing its case.
    EXPECT_TRUE(IsDepositoryCode(QStringLiteral("KVB000000000")));
    EXPECT_TRUE(IsDepositoryCode(QStringLiteral("QX0000700000")));
    EXPECT_FALSE(IsDepositoryCode(QStringLiteral("kvb000000000")));
    EXPECT_FALSE(IsDepositoryCode(QStringLiteral("qx0000700000")));
    EXPECT_FALSE(IsDepositoryCode(QString()));
    EXPECT_EQ(GetCodePrefix(QStringLiteral("DR0001")), QStringLiteral("DR"));
}

TEST(ReferenceTexts, AnAccountAndSectionSplitOnlyWhenLongerThanAnAccount)
{
    // The outputs start with a known text because a failed split must leave them alone. Both
    // refusals below are checked by the one joined comparison after them.
    QString account = QStringLiteral("untouched");
    QString section = QStringLiteral("untouched");
    EXPECT_FALSE(SplitAccountSection(QStringLiteral("AB/KRZD/1234"), account, section)) << "twelve characters";
    EXPECT_FALSE(SplitAccountSection(QStringLiteral("ACC000000001SEC01"), account, section)) << "no marker";
    EXPECT_EQ(account + section, QStringLiteral("untoucheduntouched"));
    // The text is cut at the first "/KRZD/" marker. The twelve characters before it become the
    // account, and what follows becomes the section, so a second marker stays inside the section
    // as ordinary text.
    EXPECT_TRUE(SplitAccountSection(QStringLiteral("ACC000000001/KRZD/SEC01/KRZD/X"), account, section));
    EXPECT_EQ(account, QStringLiteral("ACC000000001"));
    EXPECT_EQ(section, QStringLiteral("SEC01/KRZD/X"));
}

TEST(ReferenceTexts, LegalFormsAreShortenedOnceInAnyLetterCase)
{
    EXPECT_EQ(AbbreviateLegalForms(QStringLiteral("закрытое акционерное общество «Ромашка»")),
              QStringLiteral("ЗАО «Ромашка»"));
    // Each legal form is replaced at its first occurrence, so the second "Закрытое акционерное
    // общество" stays in full. Different forms in one text are handled independently: "Филиал"
    // becomes "Фил" in the same call.
    EXPECT_EQ(AbbreviateLegalForms(QStringLiteral("Филиал Закрытое акционерное общество и Закрытое акционерное общество")),
              QStringLiteral("Фил ЗАО и Закрытое акционерное общество"));
    EXPECT_EQ(AbbreviateLegalForms(QStringLiteral("Общество с ограниченной ответственностью «Вектор»")),
              QStringLiteral("ООО «Вектор»"));
    EXPECT_EQ(AbbreviateLegalForms(QStringLiteral("Иванов")), QStringLiteral("Иванов"));
}

TEST(ReferenceTexts, ThousandsTakeTheLocalesSeparators)
{
    // The default locale belongs to the whole process. The current one is copied before Russian is
    // set, and the last line of the test puts it back so that later tests format as before.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The separators are read from the locale instead of being written out, since the exact space
    // character used for grouping depends on Qt's locale data. The two assertions make sure that
    // the comma can only mean the decimal point in the expected texts.
    const QString group = QLocale().groupSeparator();
    const QString point = QLocale().decimalPoint();
    ASSERT_NE(group, QStringLiteral(","));
    ASSERT_EQ(point, QStringLiteral(","));
    // Digits are grouped in threes from the right of the whole part, giving 1, 234 and 567. The
    // fraction is not grouped, and the point of the input becomes the locale's comma.
    EXPECT_EQ(FormatThousands(QStringLiteral("1234567.891")),
              QStringLiteral("1") + group + QStringLiteral("234") + group + QStringLiteral("567,891"));
    EXPECT_EQ(FormatThousands(QStringLiteral("123")), QStringLiteral("123"));
    // A comma in the input is accepted as the decimal point too. In the next case the minus sign
    // does not count as a digit, so -1000 is split after "-1".
    EXPECT_EQ(FormatThousands(QStringLiteral("123456,5")), QStringLiteral("123") + group + QStringLiteral("456,5"));
    EXPECT_EQ(FormatThousands(QStringLiteral("-1000")), QStringLiteral("-1") + group + QStringLiteral("000"));
    QLocale::setDefault(previous);
}

TEST(ReferenceTexts, SmallConversions)
{
    EXPECT_EQ(HexToText(QStringLiteral("414243")), QStringLiteral("ABC"));
    // The text is read in pairs: "C0" gives the byte C0, "zz" gives 0 and the lone "4" is dropped.
    // The expected array needs its explicit length of 2, because without it the zero byte would
    // end the literal after one byte.
    EXPECT_EQ(HexToBytes(QStringLiteral("C0zz4")), QByteArray("\xC0\x00", 2)) << "no number gives 0, a last digit is left out";
    EXPECT_TRUE(StartsWithDigit(QStringLiteral("7abc")));
    EXPECT_FALSE(StartsWithDigit(QStringLiteral("a7")));
    EXPECT_FALSE(StartsWithDigit(QString()));
    EXPECT_EQ(YesNoCaption(QStringLiteral("Y")), QStringLiteral("Да"));
    // Only a capital "Y" counts as yes; a small one falls to the negative caption. The numeric
    // overload does not take 1 as yes either, so a bool converted to int must not be passed to it.
    EXPECT_EQ(YesNoCaption(QStringLiteral("y")), QStringLiteral("Нет"));
    EXPECT_EQ(YesNoCaption(1), QStringLiteral("Нет"));
    EXPECT_EQ(BoolToYN(true) + BoolToYN(false), QStringLiteral("YN"));

    TempDir dir;
    SaveTextToFile(dir.file(QStringLiteral("t.txt")), QStringLiteral("Счёт"));
    QFile file(dir.file(QStringLiteral("t.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds one byte per Cyrillic letter, as in Windows-1251, and a CR LF is added after
    // the text. It is opened without the text flag so that the line ending is compared as it was
    // written.
    EXPECT_EQ(file.readAll(), QByteArray("\xD1\xF7\xB8\xF2\r\n"));
}

TEST_F(ReferenceLookups, AccountGroupsComeFromTheAccountType)
{
    // The rows give one type of two characters, one of a single character and one that is switched
    // off. A lookup goes from the start of the account code to its type, and from there to the
    // group joined to that type.
    Exec(QStringLiteral("insert into account_types (account_type, description, in_use) values "
                        "('AB', 'two', 'Y'), ('C', 'one', 'Y'), ('XY', 'unused', 'N');"
                        "insert into account_type_groups (code) values ('OWNR'), ('TRST');"
                        "insert into rmm_depo_acc_type_group (type_code, type_group_code) values "
                        "('AB', 'OWNR'), ('C', 'TRST')"));
    const QStringList allowed{QStringLiteral("OWNR"), QStringLiteral("TRST")};
    EXPECT_EQ(GetAccountGroupOfAccount(QStringLiteral("AB0001"), allowed), QStringLiteral("OWNR"));
    EXPECT_EQ(GetAccountGroupOfAccount(QStringLiteral("XC0001"), allowed), QStringLiteral("TRST")) << "second character";
    // Two different fallbacks must be kept apart: "9999" means that no type in use fits the
    // account, while "OTHR" means that a group was found but is not in the allowed list.
    EXPECT_EQ(GetAccountGroupOfAccount(QStringLiteral("XY0001"), allowed), QStringLiteral("9999")) << "not in use";
    EXPECT_EQ(GetAccountGroupOfAccount(QStringLiteral("ZZ0001"), allowed), QStringLiteral("9999"));
    EXPECT_EQ(GetAccountGroupOfAccount(QStringLiteral("AB0001"), {QStringLiteral("TRST")}), QStringLiteral("OTHR"));
    // An allowed entry that contains quotes has to be compared as plain text. It matches no group,
    // so the result is the same "OTHR" as for any other list without OWNR.
    EXPECT_EQ(GetAccountGroupOfAccount(QStringLiteral("AB0001"), {QStringLiteral("x') or ('1'='1")}),
              QStringLiteral("OTHR"));
}

TEST_F(ReferenceLookups, ParticipantsAccountsAndKeys)
{
    // P1 meets all the conditions for a clearing client with a law, while P2 and P3 each miss one.
    // Sections 91 and 92 share account A1 and 93 lies in A2. One contragent has only a person code
    // and the other only an INN, so each can be found by one key alone.
    Exec(QStringLiteral(
        "insert into persons (person_code, is_client, clr_client_member, client_law) values "
        "('P1', 'Y', 'Y', 'law'), ('P2', 'Y', 'Y', ''), ('P3', 'N', 'Y', 'law');"
        "insert into accounts (account_code, person_code, account_type) values ('A1', 'P1', 'OWN'), ('A2', 'P1', 'TRS');"
        "insert into sections (section_id, account_code, person_code, section_code) values "
        "(91, 'A1', 'P1', 'S1'), (92, 'A1', 'P1', 'S2'), (93, 'A2', 'P1', 'S3');"
        "insert into sig_keys (person_code, key_id) values ('P1', 'K1'), ('P1', 'K2');"
        "insert into trzt_contragents (person_code, inn, contragent_type, location, address) values "
        "('D1', null, 'D', 'Москва', 'ул. Первая'), (null, '7700000000', 'C', 'Тверь', 'ул. Вторая');"
        "insert into global_var (var_name, var_value, in_use) values ('PAYMENT_BANK_ACC_TYPE', null, 'Y');"
        "insert into global_var_values (var_name, var_value, in_use) values ('PAYMENT_BANK_ACC_TYPE', '40702', 'Y')"));
    EXPECT_EQ(GetPersonAccountCode(QStringLiteral("P1"), QStringLiteral("TRS")), QStringLiteral("A2"));
    EXPECT_EQ(GetPersonAccountCode(QStringLiteral("P1"), QStringLiteral("NONE")), QString());
    // Only the number of joined keys is checked, so the test does not depend on the order in which
    // the rows come back.
    EXPECT_EQ(GetPersonSignKeys(QStringLiteral("P1"), QStringLiteral("; ")).split(QStringLiteral("; ")).size(), 2);
    // An empty person code is answered with true, unlike a code whose person fails a condition.
    // Callers that need a real person must check for the empty code themselves.
    EXPECT_TRUE(IsClearingClientWithLaw(QString()));
    EXPECT_TRUE(IsClearingClientWithLaw(QStringLiteral("P1")));
    EXPECT_FALSE(IsClearingClientWithLaw(QStringLiteral("P2"))) << "an empty law";
    EXPECT_FALSE(IsClearingClientWithLaw(QStringLiteral("P3"))) << "not a client";
    EXPECT_TRUE(AreSectionsOfOneAccount(QStringLiteral("P1"), QStringLiteral("91"), QStringLiteral("92")));
    EXPECT_FALSE(AreSectionsOfOneAccount(QStringLiteral("P1"), QStringLiteral("91"), QStringLiteral("93")));
    // The configured value 40702 is compared with the beginning of the account number, so
    // 40702810000000000001 fits and 40701810000000000001 does not. The value comes from
    // global_var_values, as the variable's own value is NULL.
    EXPECT_TRUE(IsPaymentBankAccType(QStringLiteral("40702810000000000001")));
    EXPECT_FALSE(IsPaymentBankAccType(QStringLiteral("40701810000000000001")));
    EXPECT_FALSE(IsPaymentBankAccType(QString()));

    // The outputs start as "old" to show that they are overwritten on every call here. A NULL
    // column, like the person code of the second contragent, and a contragent that is not found
    // both leave empty strings, never the values of the call before.
    QString location = QStringLiteral("old"), address = QStringLiteral("old"), person = QStringLiteral("old");
    GetTrztContragent(QStringLiteral("D1"), QString(), location, address, person);
    EXPECT_EQ(location + QLatin1Char('|') + address + QLatin1Char('|') + person, QStringLiteral("Москва|ул. Первая|D1"));
    GetTrztContragent(QString(), QStringLiteral("7700000000"), location, address, person);
    EXPECT_EQ(location + QLatin1Char('|') + address + QLatin1Char('|') + person, QStringLiteral("Тверь|ул. Вторая|"));
    GetTrztContragent(QStringLiteral("NOBODY"), QString(), location, address, person);
    EXPECT_EQ(location + address + person, QString());
}

TEST_F(ReferenceLookups, GlobalVariablesAndLimits)
{
    // OWN carries its value itself. LISTED has NULL there and one list row in use, so that row
    // supplies the value. TWO has two such rows and therefore no single answer, and OFF is ignored
    // because the variable is not in use.
    Exec(QStringLiteral(
        "insert into global_var (var_name, var_value, in_use) values ('OWN', 'own value', 'Y'), "
        "('LISTED', null, 'Y'), ('TWO', null, 'Y'), ('OFF', 'off', 'N'), ('OT_REPLACE_CODE', '', 'Y');"
        "insert into global_var_values (var_name, var_value, in_use) values ('LISTED', 'one', 'Y'), "
        "('LISTED', 'unused', 'N'), ('TWO', 'a', 'Y'), ('TWO', 'b', 'Y'), ('OT_REPLACE_CODE', 'R1', 'Y')"));
    EXPECT_EQ(GetGlobalVarValue(QStringLiteral("OWN")), QStringLiteral("own value"));
    EXPECT_EQ(GetGlobalVarValue(QStringLiteral("LISTED")), QStringLiteral("one"));
    EXPECT_EQ(GetGlobalVarValue(QStringLiteral("TWO")), QString()) << "no single value";
    EXPECT_EQ(GetGlobalVarValue(QStringLiteral("OFF")), QString()) << "not in use";
    // OT_REPLACE_CODE has an empty value of its own, yet R1 is recognised from the row in
    // global_var_values.
    EXPECT_TRUE(IsReplaceCode(QStringLiteral("R1")));
    EXPECT_FALSE(IsReplaceCode(QStringLiteral("R2")));

    // The limit is 10 until the variable is set, and falls back to 10 when the text is not a
    // number. The answer follows each SetControlVar at once, so an earlier 25 must not be
    // remembered.
    EXPECT_EQ(GetMaxOwnerListSize(), 10);
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("MAX_OL_SIZE"), QStringLiteral("25"));
    EXPECT_EQ(GetMaxOwnerListSize(), 25);
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("MAX_OL_SIZE"), QStringLiteral("abc"));
    EXPECT_EQ(GetMaxOwnerListSize(), 10);
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
    EXPECT_EQ(GetOwnCode(), QStringLiteral("OWN000000001"));

    // The size class is dbssSQLServer although the caption names PostgreSQL, and the limit held
    // for that class is 0. For dbssSQLExpress2008R2 the warning threshold lies 300 MB below the
    // maximum.
    EXPECT_EQ(GetDBSupportInMaxSize(), dbssSQLServer);
    EXPECT_EQ(DBSupportMaxSizeMB[dbssSQLServer], 0);
    EXPECT_EQ(DBSupportWarningSizeMB[dbssSQLExpress2008R2], DBSupportMaxSizeMB[dbssSQLExpress2008R2] - 300);
    // The prefix ends in "1" so that major versions 10 to 19 of the server all fit.
    EXPECT_TRUE(GetDBMSCaption().startsWith(QStringLiteral("СУБД - PostgreSQL 1"))) << GetDBMSCaption().toStdString();
    EXPECT_GT(GetDatabaseSizeMB(db()), 0);
}

TEST_F(ReferenceLookups, SecuritiesAndTheShortNameGetter)
{
    // The short name of SEC1 is stored with spaces at both ends, and the lookups must return it
    // trimmed. SEC2 has a row but a NULL name, which differs from a security that has no row at
    // all.
    Exec(QStringLiteral("insert into securities (security_c, short_name, isin_code, state_regi, registrator_code, "
                        "sec_type_07, isactive) values ('SEC1', ' Акции А ', 'RU0001', '1-01-001', 'REG1', '01', 'Y'), "
                        "('SEC2', null, null, null, null, null, 'Y');"
                        "insert into security_type_07 (issue_type, issue_name) values ('01', 'Акция')"));
    EXPECT_EQ(GetSecurityShortName(QStringLiteral("SEC1")), QStringLiteral("Акции А"));
    EXPECT_EQ(GetSecurityShortNameByCodeOrIsin(QStringLiteral("RU0001")), QStringLiteral("Акции А"));
    EXPECT_EQ(GetSecurityShortNameByStateReg(QStringLiteral("1-01-001")), QStringLiteral("Акции А"));
    EXPECT_EQ(GetSecurityCodeByStateReg(QStringLiteral("1-01-001")), QStringLiteral("SEC1"));
    EXPECT_EQ(GetSecurityRegistrar(QStringLiteral("SEC1")), QStringLiteral("REG1"));
    EXPECT_EQ(GetSecurityType07(QStringLiteral("SEC1")), QStringLiteral("01"));
    EXPECT_EQ(GetSecurityShortName(QStringLiteral("NONE")), QString());

    TSecurityShortNameGetter getter;
    EXPECT_EQ(getter.GetShortName(QString()), QString());
    EXPECT_EQ(getter.GetShortName(QStringLiteral("SEC1")), QStringLiteral("Акции А"));
    EXPECT_EQ(getter.GetShortName(QStringLiteral("SEC2")), QString());
    // Asked once: names given later are not seen by the getter.
    Exec(QStringLiteral("update securities set short_name = 'later'"));
    // The empty name is remembered just like a found one, so SEC2 stays empty for this getter's
    // lifetime. The free function called below reads the changed row, so a long-lived getter can
    // differ from it.
    EXPECT_EQ(getter.GetShortName(QStringLiteral("SEC2")), QString());
    EXPECT_EQ(getter.GetShortName(QStringLiteral("SEC1")), QStringLiteral("Акции А"));
    EXPECT_EQ(GetSecurityShortName(QStringLiteral("SEC2")), QStringLiteral("later"));
}

// The stored kind applies from its start date on; before it, the other one.
TEST_F(ReferenceLookups, TheSettlementKindAppliesFromItsStartDate)
{
    // The time is fixed at 12:00 so that start times one minute to either side can be tested. The
    // clock is declared before the object that installs it, and so is destroyed after it.
    const ManualClock clock(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    const ScopedClock installed(clock);
    struct Case
    {
        const char* code;
        const char* kind;
        const char* start;
        const char* expected;
    };
    // K_PAST started at 11:59 and keeps its kind; K_FUTURE starts at 12:01 and gets the other one,
    // so the time of day counts and not just the date. A NULL start applies at once. A kind that
    // is neither of the two gives "НД" before its start date, as a missing security does.
    const Case cases[] = {
        {"K_PAST", "КВБД", "'2024-06-15 11:59'", "КВБД"}, {"K_FUTURE", "КВБД", "'2024-06-15 12:01'", "НД"},
        {"K_NULL", "КВБД", "null", "КВБД"},            {"N_PAST", "НД", "'2024-01-01'", "НД"},
        {"N_FUTURE", "НД", "'2025-01-01'", "КВБД"},     {"OTHER", "XX", "'2025-01-01'", "НД"},
    };
    for (const Case& c : cases)
        Exec(QStringLiteral("insert into securities (security_c, type_nd, date_begin_nd) values ('%1', '%2', %3)")
                 .arg(QLatin1String(c.code), QString::fromUtf8(c.kind), QLatin1String(c.start)));
    for (const Case& c : cases)
        EXPECT_EQ(GetSecurityNDKind(QLatin1String(c.code)), QString::fromUtf8(c.expected)) << c.code;
    EXPECT_EQ(GetSecurityNDKind(QStringLiteral("MISSING")), QStringLiteral("НД"));
}

TEST_F(ReferenceLookups, ProvisionTakesTheStrongestCode)
{
    struct Case
    {
        const char* rests; // provisions of the rests of type 1
        TCAProvision expected;
    };
    // The strength runs from M through C and O down to N, whatever the order of the rows: "O,C,M"
    // gives pRequired, and "N,O,C" gives pOnlyForSomeCat. The last case has no rests of type 1 at
    // all.
    const Case cases[] = {{"O,C,M", pRequired}, {"N,O,C", pOnlyForSomeCat}, {"N,O", pAnyway},
                          {"N", pNotRequired},  {"", pAnyway}};
    for (const Case& c : cases) {
        const int advice = AddDocument(QStringLiteral("OLADVICE"));
        // Each advice also gets a rest of type 2 with the strongest code, M. If the type were not
        // filtered, all the cases would come out as pRequired.
        Exec(QStringLiteral("insert into ol_advice (doc_id) values (%1);"
                            "insert into ol_advice_rests (doc_id, ol_rest_id, rest_type, provision) "
                            "values (%1, %2, '2', 'M')")
                 .arg(advice)
                 .arg(advice * 10));
        int n = 0;
        for (const QString& code : QString::fromLatin1(c.rests).split(QLatin1Char(','), Qt::SkipEmptyParts))
            Exec(QStringLiteral("insert into ol_advice_rests (doc_id, ol_rest_id, rest_type, provision) "
                                "values (%1, %2, '1', '%3')")
                     .arg(advice)
                     .arg(advice * 10 + ++n)
                     .arg(code));
        EXPECT_EQ(GetOLAdviceProvision(advice), c.expected) << c.rests;

        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select provision from ol_advice_rests where doc_id = :P0 and rest_type = '1'"), {advice});
        // The two functions differ on an empty set: an advice without type 1 rests counts as
        // pAnyway, but a data set without rows gives pNotRequired.
        EXPECT_EQ(GetDataSetProvision(rows.get()), *c.rests ? c.expected : pNotRequired) << c.rests;
    }
    // An advice that does not exist is not treated like one without rests. The data set version
    // also has to accept a null pointer, a query without the provision column and a closed query,
    // and answers pNotRequired for each.
    EXPECT_EQ(GetOLAdviceProvision(987654), pNotRequired);
    EXPECT_EQ(GetDataSetProvision(nullptr), pNotRequired);
    const std::unique_ptr<TKVBQuery> noColumn = OpenParamQuery(QStringLiteral("select 'M' as other"), {});
    EXPECT_EQ(GetDataSetProvision(noColumn.get()), pNotRequired);
    noColumn->Close();
    EXPECT_EQ(GetDataSetProvision(noColumn.get()), pNotRequired);
}

TEST_F(ReferenceLookups, MatchingKeepsItsTextsAsTheyAre)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    const int report = AddDocument(QStringLiteral("REPORT"));
    AddMatching(order, report, QStringLiteral("EXEC"), QString(), QString(), QStringLiteral("it's 'done'"),
                QStringLiteral("R-1"), QStringLiteral("F01"), QString(), QString(), QStringLiteral("Y"));
    // The quotes in the message must arrive unchanged, and an empty argument is stored as NULL.
    // The coalesce is needed because joining with a NULL would turn the whole result into NULL.
    EXPECT_EQ(Scalar(QStringLiteral("select message || '|' || coalesce(assign_ord_reg, 'NULL') || '|' || report_form "
                                    "|| '|' || report_doc_id from matching where doc_id = %1")
                         .arg(order))
                  .toString(),
              QStringLiteral("it's 'done'|NULL|F01|%1").arg(report));
}

// Stands in for the desktop opener while it lives and notes the file names instead of opening
// them. The constructor installs it and keeps the opener that was set before; the destructor puts
// that one back, so nested instances must end in reverse order.
class RecordingOpener final : public IDesktopOpener
{
public:
    RecordingOpener() : m_previous(SetDesktopOpener(this)) {}
    ~RecordingOpener() override { SetDesktopOpener(m_previous); }
    void Open(const QString& fileName) override { opened << fileName; }
    QStringList opened;

private:
    // Declared after the list on purpose of order: its initialiser registers this object, and by
    // then the list is already built and can take names.
    IDesktopOpener* m_previous;
};

TEST_F(ReferenceLookups, HelpPagesAreWrittenAndOpened)
{
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.path());
    Exec(QStringLiteral("insert into help_files (help_id, help_file) values ('H1', convert_to('<html/>', 'UTF8'))"));
    // The name help.htm is occupied beforehand, so the page has to go to help-1.htm and the
    // existing file is not reused. The unknown id opens nothing, which is why the list holds a
    // single name.
    m_dir.write(QStringLiteral("help.htm"), "taken");
    RecordingOpener opener;
    ShowHelpFile(QStringLiteral("H1"));
    ShowHelpFile(QStringLiteral("NONE"));
    ASSERT_EQ(opener.opened, QStringList{m_dir.file(QStringLiteral("help-1.htm"))});
    QFile file(opener.opened.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<html/>");
}

TEST(ReferenceDbf, TheRegistrationDateIsReadWithoutEverRaising)
{
    TempDir dir;
    // Builds a table with one row and returns its path. An empty QVariant leaves the date field
    // blank.
    const auto table = [&](const QString& name, const QVariant& date) {
        TDbfCreate create;
        create.CreateFields() << QStringLiteral("IN_REG_DAT;D;8;0") << QStringLiteral("NAME;C;10;0");
        create.CreateTable(dir.file(name), false, {{date, QStringLiteral("x")}});
        return dir.file(name);
    };
    // The limit is inclusive: 1 January 2006 counts and the day before does not. A blank date, a
    // file that is no table and a missing file all give false, and an exception from any of them
    // would fail the test.
    EXPECT_TRUE(IsDBFRegDateFrom2006(table(QStringLiteral("new.dbf"), QDate(2006, 1, 1))));
    EXPECT_FALSE(IsDBFRegDateFrom2006(table(QStringLiteral("old.dbf"), QDate(2005, 12, 31))));
    EXPECT_FALSE(IsDBFRegDateFrom2006(table(QStringLiteral("empty.dbf"), QVariant())));
    EXPECT_FALSE(IsDBFRegDateFrom2006(dir.write(QStringLiteral("bad.dbf"), "not a table")));
    EXPECT_FALSE(IsDBFRegDateFrom2006(dir.file(QStringLiteral("missing.dbf"))));
}

// The issuer and issue-type caches are shared by the threads that look names
// up, each on its own connection.
class ReferenceCaches : public DocumentsTest
{
};

TEST_F(ReferenceCaches, TwoThreadsFillTheCachesAtOnce)
{
    constexpr int kKeys = 60;
    QStringList rows;
    for (int i = 0; i < kKeys; ++i)
        rows << QStringLiteral("('I%1', 'Эмитент %1')").arg(i);
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values %1;"
                        "insert into security_type_07 (issue_type, issue_name) values ('01', 'Акция')")
             .arg(rows.join(QLatin1Char(','))));
    // The caches outlive a single test, so they are emptied first; otherwise the threads might
    // find names already there and never fill them together.
    ClearIssuerCaches();
    std::barrier start(2);
    // Each thread writes only to its own element, so no lock is needed. The main thread reads them
    // after both joins.
    QString errors[2];
    int wrong[2] = {0, 0};
    auto worker = [&](int no) {
        // Tells whether this thread has already passed the barrier. If opening the connection
        // fails before that, the handler must still arrive in its place, or the other thread would
        // wait for ever.
        bool arrived = false;
        try {
            WithOwnConnection(QStringLiteral("caches_%1").arg(no), [&] {
                start.arrive_and_wait();
                arrived = true;
                for (int round = 0; round < 3; ++round)
                    for (int i = 0; i < kKeys; ++i) {
                        // One thread goes from 0 up to 59 and the other from 59 down to 0. They
                        // first load different keys, then meet in the middle and read names the
                        // other has stored; the later rounds read filled caches.
                        const int key = no == 0 ? i : kKeys - 1 - i;
                        if (GetIssuerShortName(QStringLiteral("I%1").arg(key)) != QStringLiteral("Эмитент %1").arg(key))
                            ++wrong[no];
                        if (GetIssueTypeName(QStringLiteral("01")) != QStringLiteral("Акция"))
                            ++wrong[no];
                    }
            });
        } catch (const std::exception& e) {
            // The text is kept for the main thread to check, since an exception that leaves a
            // thread function ends the whole program.
            errors[no] = QString::fromUtf8(e.what());
            if (!arrived)
                start.arrive_and_drop();
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
    EXPECT_EQ(errors[0] + errors[1], QString());
    EXPECT_EQ(wrong[0] + wrong[1], 0);

    // Found names are kept; a key without a row is asked again.
    Exec(QStringLiteral("update issuers set short_name = 'changed'"));
    EXPECT_EQ(GetIssuerShortName(QStringLiteral("I1")), QStringLiteral("Эмитент 1"));
    // The empty answer for a missing issuer must not be stored, or the row inserted next would
    // stay invisible until the caches are cleared.
    EXPECT_EQ(GetIssuerShortName(QStringLiteral("NEW")), QString());
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('NEW', 'Новый')"));
    EXPECT_EQ(GetIssuerShortName(QStringLiteral("NEW")), QStringLiteral("Новый"));
    ClearIssuerCaches();
}

TEST_F(ReferenceLookups, RepositorySendDataAndCheckExemption)
{
    const int doc = AddDocument(QStringLiteral("REPOZIT2"), QStringLiteral("EDIT"), QStringLiteral("WORK"), QStringLiteral("R-7"));
    const int plain = AddDocument(QStringLiteral("REPOZIT2"));
    Exec(QStringLiteral("insert into rpz2_docs (doc_id, sent_by, send_to, non_standard_terms) values "
                        "(%1, 'SND000000001', 'RCV000000002', 'Y'), (%2, null, null, null)")
             .arg(doc)
             .arg(plain));
    TRpz2DocInfo info;
    GetRpz2DocSendInfo(doc, info);
    EXPECT_EQ(info.DocId, doc);
    EXPECT_EQ(info.DocNum, QStringLiteral("R-7"));
    EXPECT_EQ(info.SendBy, QStringLiteral("SND000000001"));
    EXPECT_EQ(info.SendTo, QStringLiteral("RCV000000002"));
    EXPECT_TRUE(info.NonStandardTerms);
    // The same record is used again, so the true left by the first document has to be overwritten
    // with false when the column is NULL.
    GetRpz2DocSendInfo(plain, info);
    EXPECT_EQ(info.DocId, plain);
    EXPECT_FALSE(info.NonStandardTerms) << "NULL is not \"Y\"";

    // A document without repository data leaves the record as it was.
    TRpz2DocInfo untouched;
    untouched.DocNum = QStringLiteral("kept");
    untouched.NonStandardTerms = true;
    GetRpz2DocSendInfo(AddDocument(QStringLiteral("ORDER")), untouched);
    EXPECT_EQ(untouched.DocId, 0);
    EXPECT_EQ(untouched.DocNum, QStringLiteral("kept"));
    EXPECT_TRUE(untouched.NonStandardTerms);

    // Three separate ids are exempt, not a range: 222 and 237 lie between them and are still
    // checked.
    for (const int id : {221, 238, 239})
        EXPECT_TRUE(IsRpz2NoCheckDescriptor(id)) << id;
    for (const int id : {0, 220, 222, 237, 240})
        EXPECT_FALSE(IsRpz2NoCheckDescriptor(id)) << id;
}

TEST_F(ReferenceLookups, QuestionnaireTypeOfARepositoryQuestionnaire)
{
    const int doc = AddDocument(QStringLiteral("RPZTANK2"));
    // The type and the descriptor are taken from rows already in the database, so the test needs
    // both tables to be filled. The type may be padded there, while the function returns it
    // trimmed.
    const QString type = Scalar(QStringLiteral("select order_type_id from order_codes limit 1")).toString();
    const int desc = Scalar(QStringLiteral("select order_desc_id from order_descriptors limit 1")).toInt();
    Exec(QStringLiteral("insert into rpz2_ankets (doc_id, order_desc_id, anketa_type) values (%1, %2, '%3')")
             .arg(doc)
             .arg(desc)
             .arg(type));
    EXPECT_EQ(TRpz2AnketaDoc::GetAnketaType(doc), type.trimmed());
    EXPECT_EQ(TRpz2AnketaDoc::GetAnketaType(AddDocument(QStringLiteral("RPZTANK2"))), QString());
}

TEST_F(ReferenceLookups, CreditDealStatusByItsCode)
{
    // The codes may already be present, so existing rows are left as they are.
    Exec(QStringLiteral("insert into rc_status (code, name) values ('DFL', 'Дефолт'), ('PLG', 'Пролонгация') "
                        "on conflict do nothing"));
    struct Case
    {
        const char* code; // nullptr: NULL
        TCrediDealStatus expected;
    };
    const Case cases[] = {{"DFL", cdsDefault}, {"NEW", cdsNew}, {"PLG", cdsProlong}, {nullptr, cdsUnknown}};
    for (const Case& c : cases) {
        const int deal = AddDocument(QStringLiteral("CRDDEAL"));
        Exec(QStringLiteral("insert into rc_credi_deal (doc_id, reference, status_code) values (%1, 'REF', %2)")
                 .arg(deal)
                 .arg(c.code ? QStringLiteral("'%1'").arg(QLatin1String(c.code)) : QStringLiteral("null")));
        EXPECT_EQ(GetCrediDealStatus(deal), c.expected) << (c.code ? c.code : "NULL");
    }
    EXPECT_EQ(GetCrediDealStatus(AddDocument(QStringLiteral("CRDDEAL"))), cdsUnknown) << "no deal row";
}

TEST_F(ReferenceLookups, NewestAdviceOfACorporateAction)
{
    const int action = AddDocument(QStringLiteral("CORPACT"));
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id) values (%1, %1)").arg(action));
    // With no advice yet, the lookup must raise. The inner handler checks the message and throws
    // again, because EXPECT_THROW has to see the exception itself.
    EXPECT_THROW(
        {
            try {
                GetCorpActionAdviceDocId(action);
            } catch (const Exception& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Для корпоративного действия не найдено ни одного \"Уведомления ...\""));
                throw;
            }
        },
        Exception);
    const int older = AddDocument(QStringLiteral("OLADVICE"));
    const int newer = AddDocument(QStringLiteral("OLADVICE"));
    const int unnumbered = AddDocument(QStringLiteral("OLADVICE"));
    // The reports are numbered 5, 9 and NULL, and 9 must win. PostgreSQL puts NULL first in a
    // descending sort, so a plain sort by report id would pick the advice without a number.
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %4, 5), (%2, %4, 9), "
                        "(%3, %4, null)")
             .arg(older)
             .arg(newer)
             .arg(unnumbered)
             .arg(action));
    EXPECT_EQ(GetCorpActionAdviceDocId(action), newer) << "the highest report id; one without comes last";
}

} // namespace
