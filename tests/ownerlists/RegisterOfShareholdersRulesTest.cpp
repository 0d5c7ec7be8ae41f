// What the registrar's owner-list pages decide over plain values: standing
// aside for the transit page's files, the linked messages, the issuer and
// fund lookups with their values bound, the fund's rules number and the
// issuer's identity.
#include "ownerlists/pages/RegisterOfShareholdersRules.h"

#include <gtest/gtest.h>

namespace {

// Table-driven checks of free functions that take plain values and return a decision, an issue or
// a query, so no database or form takes part. A std::nullopt result stands for "nothing to report"
// or "nothing to decide", and the tests compare it as a value of its own. Lookups are checked in
// two halves, the SQL text with its placeholders and the list of values bound to them.
// User-visible texts are compared word for word, so changing a message means changing it here too.
// The tests share no state and can run in any order.
TEST(RegisterOfShareholdersRules, TheManualEntryStandsAsideForTheTransitPagesFiles)
{
    // On a writable page that has a transit page, enabled is the opposite of standing aside: no
    // files gives true, files give false. Without a transit page the files alone change nothing.
    // The fourth row shows that read-only wins: the entry still stands aside, yet
    // PageEnabledOnEnter makes no decision.
    const struct
    {
        bool readOnly;
        bool hasTransitPage;
        bool holdsFiles;
        bool standsAside;
        // An optional rather than a bool, because std::nullopt is a third outcome that a caller
        // must not read as false.
        std::optional<bool> enabled;
    } cases[] = {
        {false, true, false, false, true},
        {false, true, true, true, false},
        {false, false, false, true, std::nullopt},
        {true, true, true, true, std::nullopt},
        {true, true, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // The three flags become the decimal digits of one number, so a failing row can be told
        // from the trace: 10 is the writable page with a transit page and no files, 111 the row
        // with all three set.
        SCOPED_TRACE(int(c.readOnly) * 100 + int(c.hasTransitPage) * 10 + int(c.holdsFiles));
        EXPECT_EQ(ManualEntryStandsAside(c.hasTransitPage, c.holdsFiles), c.standsAside);
        EXPECT_EQ(PageEnabledOnEnter(c.readOnly, c.hasTransitPage, c.holdsFiles), c.enabled);
    }
}

TEST(RegisterOfShareholdersRules, ALinkedMessageNeedsBothNumbers)
{
    // No number at all means there is no linked message, which is as acceptable as having both.
    // Only a half-filled pair is an issue.
    EXPECT_EQ(LinkedMessageIssue(QString(), QString()), std::nullopt);
    EXPECT_EQ(LinkedMessageIssue(QStringLiteral("O1"), QStringLiteral("I1")), std::nullopt);
    // The issue carries the message and the name of the control for the number that is missing,
    // not the one that was filled in. With "O1" given, it points at the incoming number's field.
    EXPECT_EQ(LinkedMessageIssue(QStringLiteral("O1"), QString()),
              (TRegisterPageIssue{QStringLiteral("Не задан входящий номер полученного документа."),
                                  QStringLiteral("edLinkedInDocNum")}));
    EXPECT_EQ(LinkedMessageIssue(QString(), QStringLiteral("I1")),
              (TRegisterPageIssue{QStringLiteral("Не задан исходящий номер связанного документа."),
                                  QStringLiteral("edLinkedOutDocNum")}));
}

TEST(RegisterOfShareholdersRules, TheListWantsTheMessageFunctionFirst)
{
    // The answer is true only when the flag is false and the text is empty; either the flag or a
    // value such as "NEWM" is enough to lift the demand.
    EXPECT_TRUE(NeedsDestination(false, QString()));
    EXPECT_FALSE(NeedsDestination(true, QString()));
    EXPECT_FALSE(NeedsDestination(false, QStringLiteral("NEWM")));
    EXPECT_EQ(kNeedDestinationText, QStringLiteral("Необходимо указать назначение"));
}

TEST(RegisterOfShareholdersRules, TheLookupsBindWhatTheUserTyped)
{
    // A quote and a whole statement inside the typed value make the difference visible: pasted
    // into the SQL they would change its text, while here the text keeps only :p0 and the value
    // arrives unaltered.
    const QString quoted = QStringLiteral("R'; drop table issuers; --");
    const auto issuers = IssuerLookupSql(quoted);
    EXPECT_EQ(issuers.sql, QStringLiteral("select * from v_issuer_union where person_code = :p0"));
    // An assertion that ends the test, because the next line reads element 0, which an empty list
    // does not have.
    ASSERT_EQ(issuers.values.size(), 1u);
    EXPECT_EQ(issuers.values.at(0).toString(), quoted);
    // An empty code drops the condition together with its value, and the query then reads issuers
    // instead of v_issuer_union. A placeholder left without a value would fail when the query
    // runs.
    EXPECT_TRUE(IssuerLookupSql(QString()).values.empty());
    EXPECT_TRUE(IssuerLookupSql(QString()).sql.endsWith(QStringLiteral("from issuers")));

    // The SQL is compared character by character, including the two spaces after issuer_code where
    // the optional conditions are inserted. Placeholders are numbered by the values really bound,
    // not by field: ogrn is :p0 when it stands alone and :p1 when fcsm_code comes before it. The
    // order of values must follow the same numbering.
    const struct
    {
        const char* fcsm;
        const char* ogrn;
        const char* sql;
        std::vector<QVariant> values;
    } cases[] = {
        {"", "", "select s.* from securities s join Issuers i on i.person_code = s.issuer_code  where s.issue_type = "
                 "'MFUN' and isactive = 'Y'",
         {}},
        {"1-01'", "",
         "select s.* from securities s join Issuers i on i.person_code = s.issuer_code  and fcsm_code = :p0 where "
         "s.issue_type = 'MFUN' and isactive = 'Y'",
         {QStringLiteral("1-01'")}},
        {"", "102", "select s.* from securities s join Issuers i on i.person_code = s.issuer_code  and ogrn = :p0 "
                    "where s.issue_type = 'MFUN' and isactive = 'Y'",
         {QStringLiteral("102")}},
        {"1-01", "102",
         "select s.* from securities s join Issuers i on i.person_code = s.issuer_code  and fcsm_code = :p0 and ogrn "
         "= :p1 where s.issue_type = 'MFUN' and isactive = 'Y'",
         {QStringLiteral("1-01"), QStringLiteral("102")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fcsm) + "/" + c.ogrn);
        const auto fund = FundLookupSql(QString::fromUtf8(c.fcsm), QString::fromUtf8(c.ogrn));
        EXPECT_EQ(fund.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(fund.values, c.values);
    }
}

TEST(RegisterOfShareholdersRules, TheTransferAgentErrorStaysWithin255Characters)
{
    const QString shortText = TransferAgentIssuerText(QStringLiteral("1-01"), QStringLiteral("АО Эмитент"),
                                                      QStringLiteral("REG1"));
    EXPECT_EQ(shortText, QStringLiteral("Эмитент АО Эмитент (код ФСФР 1-01) не входит в список допустимых для "
                                        "Регистратора REG1 при ЭДО через КВБ как трансфер-агента."));
    // The name alone is 300 characters, more than the whole text may have, so the limit can be met
    // only by shortening the name.
    const QString longText =
        TransferAgentIssuerText(QStringLiteral("1-01"), QString(300, QChar(u'Э')), QStringLiteral("REG1"));
    EXPECT_LE(longText.size(), 255);
    // The ending must survive whole: it holds the code, the registrar and the reason. Cutting the
    // finished text at 255 would pass the length check but lose this part.
    EXPECT_TRUE(longText.endsWith(QStringLiteral("(код ФСФР 1-01) не входит в список допустимых для Регистратора REG1 "
                                                 "при ЭДО через КВБ как трансфер-агента.")));
}

TEST(RegisterOfShareholdersRules, OneRestOfOtherRulesIsFoundWhereverItIs)
{
    const QString rules = QStringLiteral("0123-45");
    // The result is the index of the first rest whose number differs from the fund's, or -1. An
    // empty number counts as different, so the fourth row gives 1 and not 2. An empty fund number
    // switches the comparison off, giving -1 even against "9999", and so does an empty list of
    // rests.
    const struct
    {
        QStringList rests;
        const char* fund;
        int first;
    } cases[] = {
        {{rules, rules, rules}, "0123-45", -1},
        {{QStringLiteral("9999"), rules, rules}, "0123-45", 0},
        {{rules, rules, QStringLiteral("9999")}, "0123-45", 2},
        {{rules, QString(), QStringLiteral("9999")}, "0123-45", 1},
        {{QStringLiteral("9999")}, "", -1},
        {{}, "0123-45", -1},
    };
    // Rows are walked by index because they have no name of their own; the trace then gives the
    // row's position.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FirstRestWithOtherRules(cases[i].rests, QString::fromUtf8(cases[i].fund)), cases[i].first);
    }
    EXPECT_EQ(kRulesNumberMismatchText,
              QStringLiteral("Рег. номер правил ценной бумаги блока \"Раскрытие остатка\" не совпадает с Рег.номером "
                             "правил ПИФ формы распоряжения."));
}

TEST(RegisterOfShareholdersRules, TheIssuerNeedsItsCodeOrItsOgrn)
{
    // One of the two is enough, whichever it is. When both are empty there is a single issue,
    // whose text names both fields but which points at the code's field only.
    EXPECT_EQ(IssuerIdentityIssue(QStringLiteral("1-01"), QString()), std::nullopt);
    EXPECT_EQ(IssuerIdentityIssue(QString(), QStringLiteral("102")), std::nullopt);
    EXPECT_EQ(IssuerIdentityIssue(QString(), QString()),
              (TRegisterPageIssue{QStringLiteral("Должны быть заполнены либо поле «Код ФСФР», либо поле «ОГРН»"),
                                  QStringLiteral("edIssuerCode")}));
}

} // namespace
