// The decisions of the payment requisite dialogs over plain values: OK's
// findings for ruble and currency sets and its question, the fixing date and
// KPP of destination "05", the KPP lookup, the section lookup and what a
// securities line lacks.
#include "directories/requisites/PaymentReqRules.h"

#include <gtest/gtest.h>

#include "../testsupport/QStringPrinter.h"

#include <functional>

namespace {

// A set that yields no findings. The cases below start from it and spoil single fields, so that
// whatever is found comes from their change. Both flags are off, which is why the empty KPP
// passes.
TRublePaymentReqTexts CompleteRubleSet()
{
    return {QStringLiteral("Банк"), QStringLiteral("044525225"), QStringLiteral("30101810400000000225"),
            QStringLiteral("7707083893"), QStringLiteral("Получатель"), QStringLiteral("40702810900000000001"),
            false, false, {}};
}

} // namespace

// The findings are compared as a whole list, so an additional message or another order fails as
// well.
TEST(PaymentReqRulesTest, RubleSetFindingsNameEachEmptyOrNonNumericFieldInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(TRublePaymentReqTexts&)> change;
        QStringList findings;
    };
    const Case cases[] = {
        {"complete", [](TRublePaymentReqTexts&) {}, {}},
        {"blank name and BIK",
         [](TRublePaymentReqTexts& s) {
             // Spaces alone count as empty, just as the cleared BIK does. The empty BIK gives only
             // the "must be filled" finding and not the one about digits too.
             s.bankName = QStringLiteral("   ");
             s.bankBic.clear();
         },
         {QStringLiteral("Поле «Наименование банка» должно быть заполнено"),
          QStringLiteral("Поле «БИК банка» должно быть заполнено")}},
        {"letters in the numbers",
         [](TRublePaymentReqTexts& s) {
             s.bankBic = QStringLiteral("04452522A");
             // A space between digits is enough to make the number non-numeric.
             s.bankCorr = QStringLiteral("3010 181");
             s.payAccount = QStringLiteral("4070281090000000000X");
         },
         {QStringLiteral("Поле «БИК банка» допускает ввод только числовых значений"),
          QStringLiteral("Поле «Корр./счет банка» допускает ввод только числовых значений"),
          QStringLiteral("Поле «Номер счета» допускает ввод только числовых значений")}},
        {"INN and payee empty",
         [](TRublePaymentReqTexts& s) {
             s.inn.clear();
             s.payName.clear();
             s.payAccount.clear();
         },
         {QStringLiteral("Поле «ИНН» должно быть заполнено"), QStringLiteral("Поле «Наименование» должно быть заполнено"),
          QStringLiteral("Поле «Номер счета» должно быть заполнено")}},
        {"fixing date missing", [](TRublePaymentReqTexts& s) { s.fixingDateMissing = true; },
         {QStringLiteral("Поле «Дата фиксации реестра акционеров» должно быть заполнено")}},
        {"KPP required and blank",
         [](TRublePaymentReqTexts& s) {
             s.kppRequired = true;
             // With the flag set a blank KPP is a finding; the last case clears the KPP with the
             // flag off and expects none.
             s.kpp = QStringLiteral(" ");
         },
         {QStringLiteral("Поле «КПП» должно быть заполнено (для ценных бумаг, у которых эмитентом является "
                         "MS0093900000)")}},
        {"KPP required and given",
         [](TRublePaymentReqTexts& s) {
             s.kppRequired = true;
             s.kpp = QStringLiteral("770701001");
         },
         {}},
        {"KPP optional and blank", [](TRublePaymentReqTexts& s) { s.kpp.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, so that no change leaks into the next one.
        TRublePaymentReqTexts set = CompleteRubleSet();
        c.change(set);
        EXPECT_EQ(RublePaymentReqFindings(set), c.findings);
    }
}

TEST(PaymentReqRulesTest, CurrencySetNeedsCurrencyAccountAndOneOfInnIinAndNumericBiks)
{
    struct Case
    {
        TCurrencyPaymentReqTexts set;
        QStringList findings;
    };
    // The first two cases show that either INN or IIN alone is enough, and that the two BIKs may
    // be empty but pass with digits only. In the third, spaces count as empty for the currency and
    // the INN, and both BIKs contain letters, so all five findings come in order.
    const Case cases[] = {
        {{QStringLiteral("USD"), QStringLiteral("123"), QStringLiteral("7707"), {}, {}, {}}, {}},
        {{QStringLiteral("USD"), QStringLiteral("123"), {}, QStringLiteral("IIN1"), QStringLiteral("0445"),
          QStringLiteral("0446")},
         {}},
        {{QStringLiteral(" "), {}, QStringLiteral(" "), {}, QStringLiteral("04A"), QStringLiteral("B")},
         {QStringLiteral("Поле «Код валюты» должно быть заполнено"),
          QStringLiteral("Поле «Номер счета» должно быть заполнено"),
          QStringLiteral("Хотя бы одно из полей ИНН и ИИН должно быть заполнено"),
          QStringLiteral("Поле «БИК банка (RUIG)» допускает ввод только числовых значений"),
          QStringLiteral("Поле «БИК банка-посредника (RUIG)» допускает ввод только числовых значений")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyPaymentReqFindings(c.set), c.findings) << c.set.currency.toStdString();
}

TEST(PaymentReqRulesTest, TheQuestionListsTheFindingsThenAsksToCorrect)
{
    // A single line feed separates the findings, while two carriage returns set the question apart
    // from them.
    EXPECT_EQ(PaymentReqCorrectQuestion({QStringLiteral("Первое"), QStringLiteral("Второе")}),
              QStringLiteral("Первое\nВторое\r\rИсправить?"));
}

TEST(PaymentReqRulesTest, DestinationFiveKeepsTheFixingDateAndKppInTheAdditionalInformation)
{
    // Both conditions are needed: destination "05" and the flag in the second argument.
    EXPECT_TRUE(KeepsFixingDate(QStringLiteral("05"), true));
    EXPECT_FALSE(KeepsFixingDate(QStringLiteral("05"), false));
    EXPECT_FALSE(KeepsFixingDate(QStringLiteral("06"), true));

    // The current day is handed in and not read from the clock, so the result for an empty text
    // can be checked against a fixed date.
    const QDate today(2026, 12, 16);
    const QString stored = FixingAddInfo(QDate(2026, 3, 7), QStringLiteral("770701001"));
    EXPECT_EQ(stored, QStringLiteral("07.03.2026КПП:770701001"));
    // The round trip gives back both parts.
    const TFixingAddInfo read = ParseFixingAddInfo(stored, today);
    EXPECT_EQ(read.kind, TFixingAddInfo::Dated);
    EXPECT_EQ(read.date, QDate(2026, 3, 7));
    EXPECT_EQ(read.kpp, QStringLiteral("770701001"));
    // A date without a KPP.
    EXPECT_EQ(ParseFixingAddInfo(FixingAddInfo(QDate(2026, 3, 7), {}), today).kpp, QString());

    // An empty text is not an error: it proposes today as the date, and its own kind tells it from
    // a date that was stored.
    const TFixingAddInfo empty = ParseFixingAddInfo(QString(), today);
    EXPECT_EQ(empty.kind, TFixingAddInfo::Empty);
    EXPECT_EQ(empty.date, today);
    EXPECT_TRUE(empty.kpp.isEmpty());

    // A text that does not begin with a date gives an invalid date and not today, so the caller
    // can tell it from an empty one.
    const TFixingAddInfo text = ParseFixingAddInfo(QStringLiteral("Выплата по итогам года"), today);
    EXPECT_EQ(text.kind, TFixingAddInfo::Unreadable);
    EXPECT_FALSE(text.date.isValid());
    // The shape is right but February has no 31st, so the whole text is unreadable in spite of its
    // KPP part.
    EXPECT_EQ(ParseFixingAddInfo(QStringLiteral("31.02.2026КПП:1"), today).kind, TFixingAddInfo::Unreadable);
}

TEST(PaymentReqRulesTest, TheKppLookupBindsTheCodesAndIsSkippedWithoutSecurities)
{
    // Blank codes are dropped first. If none are left there is no lookup at all, which also avoids
    // an empty "in ()" list.
    EXPECT_FALSE(KppRequiredLookup({}).has_value());
    EXPECT_FALSE(KppRequiredLookup({QString(), QStringLiteral("  ")}).has_value());

    // Three codes go in and two remain, so the marks are numbered over the kept ones without a
    // gap: :p0 is the issuer, :p1 and :p2 are the securities. The quote in the first code reaches
    // the database as part of a bound value and needs no escaping.
    const auto lookup = KppRequiredLookup({QStringLiteral("SEC'1"), QString(), QStringLiteral("SEC2")});
    ASSERT_TRUE(lookup.has_value());
    EXPECT_EQ(lookup->sql,
              QStringLiteral("select count(*) from securities where issuer_code = :p0 and security_c in (:p1, :p2)"));
    // Fatal, because the lines below index the three values.
    ASSERT_EQ(lookup->values.size(), 3u);
    EXPECT_EQ(lookup->values[0].toString(), kKppIssuer);
    EXPECT_EQ(lookup->values[1].toString(), QStringLiteral("SEC'1"));
    EXPECT_EQ(lookup->values[2].toString(), QStringLiteral("SEC2"));
}

TEST(PaymentReqRulesTest, TheSectionLookupFollowsTheAccount)
{
    // A blank account means the sections of all accounts: nothing is bound, and the account code
    // is in the query so that the sections can be told apart.
    const TSectionLookup all = PaymentReqSectionLookup(QStringLiteral("  "));
    EXPECT_TRUE(all.withAccount);
    EXPECT_EQ(all.caption, QStringLiteral("Допустимые разделы счетов"));
    EXPECT_TRUE(all.sql.values.empty());
    EXPECT_TRUE(all.sql.sql.contains(QStringLiteral("s.account_code")));

    // With an account given, the list is limited to it and withAccount is off. The account shows
    // in the caption, quote included.
    const TSectionLookup ofAccount = PaymentReqSectionLookup(QStringLiteral("MS'01"));
    EXPECT_FALSE(ofAccount.withAccount);
    EXPECT_EQ(ofAccount.caption, QStringLiteral("Разделы счета «MS'01»"));
    ASSERT_EQ(ofAccount.sql.values.size(), 1u);
    EXPECT_EQ(ofAccount.sql.values[0].toString(), QStringLiteral("MS'01"));
    // The account must appear only among the bound values, never in the text of the statement.
    EXPECT_FALSE(ofAccount.sql.sql.contains(QStringLiteral("MS'01")));
}

TEST(PaymentReqRulesTest, ALineNeedsOneFieldAndASectionNeedsItsAccount)
{
    const QString one = QStringLiteral("Хотя бы одно из полей должно быть заполнено");
    const QString section = QStringLiteral("Заполение раздела счета допускается только при заполнении номера счета");
    struct Case
    {
        QString security, account, sectionCode;
        std::vector<std::pair<QString, QString>> findings;
    };
    // A section alone already counts as a filled field, so the last case gives the finding about
    // the account and not the one about empty fields. An account of one space counts as missing.
    // The section finding names depo_acc_c, the field that has to be filled, while the finding for
    // an empty line names no field.
    const Case cases[] = {
        {{}, {}, {}, {{one, {}}}},
        {QStringLiteral("SEC"), {}, {}, {}},
        {{}, QStringLiteral("MS01"), QStringLiteral("S1"), {}},
        {QStringLiteral("SEC"), QStringLiteral(" "), QStringLiteral("S1"), {{section, QStringLiteral("depo_acc_c")}}},
        {{}, {}, QStringLiteral("S1"), {{section, QStringLiteral("depo_acc_c")}}},
    };
    for (const Case& c : cases) {
        // The findings are turned into pairs of text and field, which can be compared with the
        // expected list in one step, order included.
        std::vector<std::pair<QString, QString>> found;
        for (const TPaymentReqSecFinding& f : PaymentReqSecFindings(c.security, c.account, c.sectionCode))
            found.emplace_back(f.text, f.field);
        EXPECT_EQ(found, c.findings) << c.security.toStdString() << "/" << c.sectionCode.toStdString();
    }
}
