// The rules of the security item editor and the rows its first step writes.
#include "directories/items/SecurityRules.h"

#include "../documents/DocumentsTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/DBLib.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Checks the rules of the security editor as plain functions, mostly from tables of inputs and
// expected answers, and then the rows of its first step against the test database.
// TSecurityFirstStepRows only remembers a proposed issuer or the SLF distribution centre; nothing
// reaches the tables until Write, and CancelIssuers drops what is pending. The database tests
// therefore look at the tables on both sides of Write. A fixed number is passed in place of a
// random one, so the codes to expect are known in advance.
TEST(SecurityRules, TheFirstStepWarnsOfTheIssuerThenTheRegistrarThenTheNumber)
{
    // Fields are tested in the order issuer, registrar, number, and the first empty one gives the
    // warning. A lone space counts as empty, as the first and third rows show. Either an existing
    // issuer code or a new issuer name satisfies the issuer check.
    const struct
    {
        const char *issuer, *newIssuer, *registrar, *stateRegi, *warning;
    } cases[] = {
        {"", " ", "", "", "Поле \"Эмитент\" должно быть заполнено!"},
        {"ISSR0001", "", "", "", "Поле \"Регистратор\" должно быть заполнено!"},
        {"", "Новый эмитент", "REG", " ", "Поле \"Рег. номер\" должно быть заполнено!"},
        {"", "Новый эмитент", "REG", "1-01-00001-A", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecurityFirstStepWarning(QString::fromUtf8(c.issuer), QString::fromUtf8(c.newIssuer),
                                           QString::fromUtf8(c.registrar), QString::fromUtf8(c.stateRegi)),
                  QString::fromUtf8(c.warning));
}

TEST(SecurityRules, FreeCodesStartAtTheRandomNumberAndWrapAfter9999ToOne)
{
    QStringList tried;
    // Starting from 9998, the search meets three taken codes in a row, 9998, 9999 and 0001, and
    // settles on 0002. The step from 9999 to 0001 shows that 0000 is passed over when wrapping.
    const QSet<QString> taken{"SECR9998", "SECR9999", "SECR0001"};
    // The callback both tests and claims a code: true ends the search with that code, false moves
    // on to the next number. It also records the order of the attempts.
    const auto take = [&](const QString& code) {
        tried << code;
        return !taken.contains(code);
    };
    int bound = 0;
    // The number source receives the upper bound as its argument, which is captured here to prove
    // that 9999 is asked for.
    const QString code = FindFreeCode(QStringLiteral("SECR"), [&bound](int b) { bound = b; return 9998; }, take);
    EXPECT_EQ(bound, 9999);
    EXPECT_EQ(code, QStringLiteral("SECR0002"));
    EXPECT_EQ(tried, QStringList({"SECR9998", "SECR9999", "SECR0001", "SECR0002"}));

    // A starting number of zero is used as it is and padded to four digits.
    EXPECT_EQ(FindFreeCode(QStringLiteral("ISSR"), [](int) { return 0; }, take), QStringLiteral("ISSR0000"));

    int tries = 0;
    // A callback that refuses every code must not loop forever: the search gives up after 10000
    // tries and returns an empty string, which callers have to tell from a code.
    EXPECT_TRUE(FindFreeCode(QStringLiteral("ISSR"), [](int) { return 5; }, [&tries](const QString&) {
                    ++tries;
                    return false;
                }).isEmpty());
    EXPECT_EQ(tries, 10000);
}

TEST(SecurityRules, TheIssueTypeDecidesCategoryNumberAndPoolName)
{
    // Each of the three special types switches on one flag alone. BOND and an empty type leave all
    // three off, so a type without a rule of its own gets the plain behaviour.
    const struct
    {
        const char* type;
        bool category, regiReadOnly, pool;
    } cases[] = {{"SHAR", true, false, false}, {"MFUN", false, true, false}, {"CPC", false, false, true},
                 {"BOND", false, false, false}, {"", false, false, false}};
    for (const auto& c : cases) {
        const TSecurityIssueTypeRule rule = SecurityIssueTypeRule(QString::fromLatin1(c.type));
        EXPECT_EQ(rule.categoryEditable, c.category) << c.type;
        EXPECT_EQ(rule.stateRegiReadOnly, c.regiReadOnly) << c.type;
        EXPECT_EQ(rule.poolNameEditable, c.pool) << c.type;
    }
    // The length limit depends on the code passed: 20 characters for KVB, 35 for SLF.
    EXPECT_EQ(SecurityStateRegiMaxLength(QStringLiteral("KVB")), 20);
    EXPECT_EQ(SecurityStateRegiMaxLength(QStringLiteral("SLF")), 35);
}

TEST(SecurityRules, TheLinkedFieldsRequireEachOther)
{
    // With an existing issuer code and no new name, only the existing issuer is required. CPC also
    // drops the depository requirement that SHAR has below.
    const TSecurityCheckPlan cpc = SecurityCheckPlan(QStringLiteral("CPC"), {}, {}, QStringLiteral("ISSR0001"), {});
    EXPECT_FALSE(cpc.depositoryRequired);
    EXPECT_FALSE(cpc.newIssuerRequired);
    EXPECT_TRUE(cpc.existingIssuerRequired);
    // The second argument is the integer part and the third the denominator. Filling SEC1 as the
    // integer part makes the denominator required, and a new issuer name moves the requirement
    // from the existing issuer to the new one.
    const TSecurityCheckPlan shares =
        SecurityCheckPlan(QStringLiteral("SHAR"), QStringLiteral("SEC1"), {}, {}, QStringLiteral("Новый"));
    EXPECT_TRUE(shares.depositoryRequired);
    EXPECT_TRUE(shares.denominatorRequired);
    EXPECT_FALSE(shares.integerPartRequired);
    EXPECT_TRUE(shares.newIssuerRequired);
    EXPECT_FALSE(shares.existingIssuerRequired);
    // The reverse direction: a denominator of 4 without an integer part makes the integer part
    // required, and not the denominator that is already there.
    const TSecurityCheckPlan fraction = SecurityCheckPlan(QStringLiteral("SHAR"), {}, QStringLiteral("4"), {}, {});
    EXPECT_TRUE(fraction.integerPartRequired);
    EXPECT_FALSE(fraction.denominatorRequired);
}

TEST(SecurityRules, ValueChecksReportTheirTexts)
{
    const QString currency = QStringLiteral("Поле «Валюта» должно быть заполнено при заполнении поля «Номинал»");
    const QString value = QStringLiteral("Поле «Номинал» должно быть заполнено при заполнении поля «Валюта»");
    const QString lower = QStringLiteral("Поле «Рег. номер» содержит буквы нижнего регистра");
    const QString pool =
        QStringLiteral("Поле «Наименование имущественного пула» должно быть заполнено, если вид ценной бумаги «CPC»");
    // The values stand in the order nominal, currency, registration number, issue type, pool name.
    // Nominal and currency require each other, but both may be empty. The number check answers a
    // space with the same text as lower case letters, while capitals, digits and hyphens pass; Ё
    // has a row because it lies outside the Unicode range from А to Я.
    const struct
    {
        TSecurityValues values;
        QStringList errors;
    } cases[] = {
        {{"100", "", "1-01-АБВ", "SHAR", ""}, {currency}},
        {{"", "RUB", "1-01", "SHAR", ""}, {value}},
        {{"100", "RUB", "ab/1", "SHAR", ""}, {lower}},
        {{"", "", "1 01", "SHAR", ""}, {lower}},
        {{"", "", "1-01-ЁЯ-Z9", "CPC", ""}, {pool}},
        {{"", "", "", "CPC", "Пул"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecurityValueErrors(c.values), c.errors) << c.values.stateRegi.toStdString();
}

TEST(SecurityRules, ValidCheckRefusesASelfReferenceAndAFractionWithoutPositiveDenominator)
{
    // Both texts end with a carriage return, so they can be joined into one message without a
    // separator.
    const QString self = QStringLiteral("Поле \"Код цел\" заполнено неправильно. Бумага не может ссылаться сама на себя.\r");
    const QString fraction =
        QStringLiteral("Для дробных ЦБ поле \"Знам\" должно обязательно заполняться и быть положительным целым числом.\r");
    // The denominator matters only when an integer part is given, so the first row passes with
    // both empty. Zero is refused like an empty denominator. The two checks are independent: SEC1
    // pointing at itself without a denominator yields both texts, the self reference first.
    const struct
    {
        const char *code, *integerPart, *denominator;
        QString expected;
    } cases[] = {
        {"SEC1", "", "", ""},
        {"SEC1", "SEC2", "4", ""},
        {"SEC1", "SEC2", "", fraction},
        {"SEC1", "SEC2", "0", fraction},
        {"SEC1", "SEC1", "2", self},
        {"SEC1", "SEC1", "", self + fraction},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecurityValidCheckText(QString(), QString::fromLatin1(c.code), QString::fromLatin1(c.integerPart),
                                         QString::fromLatin1(c.denominator), QStringLiteral("Код цел"),
                                         QStringLiteral("Знам")),
                  c.expected)
            << c.integerPart << "/" << c.denominator;
    // Everything but digits is dropped, the comma included, so 3,5 becomes 35 and is not read as a
    // decimal.
    EXPECT_EQ(SecurityDenominatorDigits(QStringLiteral("1a2 3,5")), QStringLiteral("1235"));
}

using SecurityFirstStepRowsTest = DocumentsTest;

TEST_F(SecurityFirstStepRowsTest, ANewIssuerIsProposedUnderAFreeCodeAndWrittenOnlyWithBoundValuesAtTheWrite)
{
    // Occupies the code that the fixed number 42 would give, which pushes the proposal on to 0043.
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('ISSR0042', 'Занят')"));
    TSecurityFirstStepRows rows(db(), [](int) { return 42; });
    // The double quotes and the apostrophe would break a statement put together from text; the
    // name must come back unchanged.
    const QString name = QStringLiteral("ООО \"Ромашка\" d'Artagnan");
    EXPECT_EQ(rows.AddIssuer(name), QStringLiteral("ISSR0043"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from issuers where person_code = 'ISSR0043'")).toInt(), 0);
    EXPECT_EQ(rows.Write(), QStringLiteral("ISSR0043"));
    EXPECT_EQ(Scalar(QStringLiteral("select short_name from issuers where person_code = 'ISSR0043'")).toString(),
              name);
    EXPECT_EQ(Scalar(QStringLiteral("select short_name from issuers where person_code = 'ISSR0042'")).toString(),
              QStringLiteral("Занят"));
}

TEST_F(SecurityFirstStepRowsTest, ACodeTakenAfterTheProposalIsFoundByTheInsertAndTheNextOneWritten)
{
    TSecurityFirstStepRows rows(db(), [](int) { return 9999; });
    EXPECT_EQ(rows.AddIssuer(QStringLiteral("Новый")), QStringLiteral("ISSR9999"));
    // Another workstation takes the code before the security is saved.
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('ISSR9999', 'Чужой')"));
    // After 9999 the search goes on with 0001, so that code has to be free for the expected result
    // to hold.
    Exec(QStringLiteral("delete from issuers where person_code = 'ISSR0001'"));
    // Write may return another code than AddIssuer proposed, so the security must take its issuer
    // from the result of Write.
    EXPECT_EQ(rows.Write(), QStringLiteral("ISSR0001"));
    EXPECT_EQ(Scalar(QStringLiteral("select short_name from issuers where person_code = 'ISSR9999'")).toString(),
              QStringLiteral("Чужой"));
    EXPECT_EQ(Scalar(QStringLiteral("select short_name from issuers where person_code = 'ISSR0001'")).toString(),
              QStringLiteral("Новый"));
}

TEST_F(SecurityFirstStepRowsTest, CancellingForgetsTheIssuerAndTheCentreSoNothingIsWritten)
{
    // Rows that refer to the centre go before the centre itself, and without the centre
    // EnsureSelfDistributionCenter has something to add.
    Exec(QStringLiteral("delete from distr_center_tables where dc = 'SLF'"));
    Exec(QStringLiteral("delete from distribution_centers where distribution_center = 'SLF'"));
    TSecurityFirstStepRows rows(db(), [](int) { return 7; });
    const QString code = rows.AddIssuer(QStringLiteral("Отменён"));
    EXPECT_TRUE(rows.EnsureSelfDistributionCenter(QStringLiteral("OWN01")));
    EXPECT_TRUE(rows.Pending());
    // Despite its name, this call also forgets the pending distribution centre, which the count at
    // the end confirms.
    rows.CancelIssuers();
    EXPECT_FALSE(rows.Pending());
    EXPECT_TRUE(rows.Write().isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from issuers where person_code = '%1'").arg(code)).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from distribution_centers where distribution_center = 'SLF'")).toInt(),
              0);
}

TEST_F(SecurityFirstStepRowsTest, TheOwnDistributionCentreIsWrittenOnce)
{
    Exec(QStringLiteral("delete from distr_center_tables where dc = 'SLF'"));
    Exec(QStringLiteral("delete from distribution_centers where distribution_center = 'SLF'"));
    // No issuer is proposed in this test, so the number source is left empty.
    TSecurityFirstStepRows rows(db(), {});
    EXPECT_TRUE(rows.EnsureSelfDistributionCenter(QStringLiteral("OWN01")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from distribution_centers where distribution_center = 'SLF'")).toInt(),
              0);
    rows.Write();
    EXPECT_EQ(Scalar(QStringLiteral("select person_code from distribution_centers where distribution_center = 'SLF'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("OWN01"));
    // False means that the centre already exists and nothing was queued.
    EXPECT_FALSE(rows.EnsureSelfDistributionCenter(QStringLiteral("OWN01")));
}

TEST_F(SecurityFirstStepRowsTest, WithoutAGivenCodeTheCentreIsTheDatabasesOwnParticipants)
{
    Exec(QStringLiteral("delete from distr_center_tables where dc = 'SLF'"));
    Exec(QStringLiteral("delete from distribution_centers where distribution_center = 'SLF'"));
    const QString own = QStringLiteral("DEP000000007");
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), own);
    TSecurityFirstStepRows rows(db(), {});
    // An empty code makes the centre fall back on the SYS variable OWN_CODE set above.
    EXPECT_TRUE(rows.EnsureSelfDistributionCenter(QString()));
    rows.Write();
    EXPECT_EQ(Scalar(QStringLiteral("select person_code from distribution_centers where distribution_center = 'SLF'"))
                  .toString()
                  .trimmed(),
              own);
}

} // namespace
