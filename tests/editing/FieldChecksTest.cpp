// The code and value rules of payment and securities requisites, the
// character-set tests of the exchange formats, and the securities codes
// against the securities directory.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"
#include "ErrorOf.h"

#include "editing/checks/FieldChecks.h"

#include <QLineEdit>

namespace {

// A rule answering a verdict and a text.
using TextRule = bool (*)(const QString&, QString&);

// One call of a rule. The rule name serves only the failure message, and the expected verdict is
// not stored because it follows from whether the error is empty.
struct TextRuleCase
{
    const char* rule;
    TextRule check;
    const char* value;
    const char* error; // empty: passes
};

// Adds nothing to the base. It only gives the parameterised suite the name that TEST_P and the
// table refer to.
class TextRules : public ::testing::TestWithParam<TextRuleCase>
{
};

TEST_P(TextRules, AnswerTheirVerdictAndText)
{
    const TextRuleCase& c = GetParam();
    // Starts with a leftover text, so a rule that passes without clearing its output is caught.
    QString text = QStringLiteral("старый текст");
    const bool passed = c.check(QString::fromUtf8(c.value), text);
    EXPECT_EQ(text, QString::fromUtf8(c.error)) << c.rule << " " << c.value;
    // Verdict and text must agree: a rule returns true exactly when it leaves the text empty.
    EXPECT_EQ(passed, text.isEmpty()) << c.rule << " " << c.value;
}

// The rules hand back %s unfilled, so these texts are compared with the marker still in them.
const char* const kSwiftLetters = "В поле \"%s\" первые 6 символов должны быть заглавными латинскими буквами, остальные "
                                  "заглавными латинскими буквами или цифрами.";

// An empty value passes each of these rules. CheckSwiftBic judges the length first: "044525225"
// has nine characters and gets the length text, although its first six are not letters either.
// "ABCDE12A" has a good length and fails on its sixth character. CheckBicOrBik chooses by length:
// nine characters must be digits, eight or eleven follow the SWIFT rule, and seven gets a text of
// its own. The SWIFT character set takes in line breaks but neither Cyrillic nor the underscore.
INSTANTIATE_TEST_SUITE_P(
    Table, TextRules,
    ::testing::Values(
        TextRuleCase{"bik", CheckBik, "", ""}, TextRuleCase{"bik", CheckBik, "044525225", ""},
        TextRuleCase{"bik", CheckBik, "12345678", "При заполнении БИК необходимо указать 9 цифр"},
        TextRuleCase{"bik", CheckBik, "1234567A9", "БИК должен состоять из цифр"},
        TextRuleCase{"bik", CheckBik, "1234567890", "При заполнении БИК необходимо указать 9 цифр"},
        TextRuleCase{"swift", CheckSwiftBic, "", ""}, TextRuleCase{"swift", CheckSwiftBic, "ABCDEF2A", ""},
        TextRuleCase{"swift", CheckSwiftBic, "ABCDEF2AXXX", ""},
        TextRuleCase{"swift", CheckSwiftBic, "ABCDE12A", kSwiftLetters},
        TextRuleCase{"swift", CheckSwiftBic, "abcdef2a", kSwiftLetters},
        TextRuleCase{"swift", CheckSwiftBic, "ABCDEF2A-1X", kSwiftLetters},
        TextRuleCase{"swift", CheckSwiftBic, "ABCDEF2", "Поле \"%s\" должно содержать 8 или 11 символов"},
        TextRuleCase{"swift", CheckSwiftBic, "044525225", "Поле \"%s\" должно содержать 8 или 11 символов"},
        TextRuleCase{"bic or bik", CheckBicOrBik, "044525225", ""},
        TextRuleCase{"bic or bik", CheckBicOrBik, "ABCDEF2A", ""},
        TextRuleCase{"bic or bik", CheckBicOrBik, "", ""},
        TextRuleCase{"bic or bik", CheckBicOrBik, "12345678A", "В поле \"%s\" должны быть только цифры"},
        TextRuleCase{"bic or bik", CheckBicOrBik, "ABCDE12A", kSwiftLetters},
        TextRuleCase{"bic or bik", CheckBicOrBik, "ABCDEFG", "Поле \"%s\" должно содержать 8 или 9 или 11 символов"},
        TextRuleCase{"swift chars", CheckSwiftChars, "", ""},
        TextRuleCase{"swift chars", CheckSwiftChars, "Pay 1,5/2 (ref:A-7)?+'.\r\nnext", ""},
        TextRuleCase{"swift chars", CheckSwiftChars, "Оплата", "В поле \"%s\" должны быть только допустимые SWIFT символы."},
        TextRuleCase{"swift chars", CheckSwiftChars, "a_b", "В поле \"%s\" должны быть только допустимые SWIFT символы."}));

struct AccountCase
{
    const char* bik;
    const char* account;
    // 0 is the correspondent account, whose ending is compared with the BIK. 1 is checked for
    // length and digits only.
    int kind;
    // Switches the comparison of the last three digits on or off, and matters only for kind 0.
    bool lastDigits;
    const char* error;
};

class AccountNumber : public ::testing::TestWithParam<AccountCase>
{
};

// Runs one row of the table through CheckAccountNumber. As with the text rules, the verdict must
// be true exactly when the text is empty.
TEST_P(AccountNumber, IsTwentyDigitsMatchingTheBikForACorrespondentAccount)
{
    const AccountCase& c = GetParam();
    QString text;
    const bool passed =
        CheckAccountNumber(QString::fromUtf8(c.bik), QString::fromUtf8(c.account), c.kind, text, c.lastDigits);
    EXPECT_EQ(text, QString::fromUtf8(c.error));
    EXPECT_EQ(passed, text.isEmpty());
}

// For kind 0 the last three digits must repeat those of the BIK: 044525225 ends in 225, so an
// account ending in 225 passes and one ending in 226 fails, unless lastDigits is false. Spaces
// around the number are ignored. An empty account passes, and so do twenty zeros with an empty
// BIK. An account of kind 1 ending in 001 passes with the same BIK. Nineteen digits bring the
// length text, and twenty characters with a letter bring the digits text.
INSTANTIATE_TEST_SUITE_P(
    Table, AccountNumber,
    ::testing::Values(
        AccountCase{"044525225", "", 0, true, ""},
        AccountCase{"", "00000000000000000000", 0, true, ""},
        AccountCase{"044525225", " 30101810400000000225 ", 0, true, ""},
        AccountCase{"044525225", "30101810400000000226", 0, false, ""},
        AccountCase{"044525225", "40702810900000000001", 1, true, ""},
        AccountCase{"044525225", "3010181040000000022",
                    0, true, "При заполнении номера счета \"3010181040000000022\" необходимо указать 20 цифр"},
        AccountCase{"044525225", "3010181040000000022A", 1, true,
                    "Номер счета \"3010181040000000022A\" должен состоять из цифр"},
        AccountCase{"044525225", "30101810400000000226", 0, true,
                    "Последние 3 цифры в поле БИК \"225\" должны совпадать с последними 3 цифрами в счете \"226\""}));

TEST(AccountNumber, OfAnUnknownKindRaises)
{
    QString text;
    // The account itself is well formed, so the exception can only come from the kind. It is
    // raised instead of being returned as a text, since no input by the user can cause it.
    EXPECT_EQ(ErrorOf([&] { CheckAccountNumber(QStringLiteral("044525225"), QStringLiteral("40702810900000000001"), 2,
                                               text, true); }),
              QStringLiteral("неизвестный тип счета"));
    EXPECT_TRUE(CheckAccountNumber(QString(), QString(), 2, text, true)) << "an empty account needs no kind";
}

struct AccountsCase
{
    const char* bik;
    const char* corr;
    const char* personal;
    // The kind the rule must hand back: 0 when nothing is wrong, 1 when the two accounts are
    // equal, 2 for the BIK, 3 for a fault in the account numbers.
    int kind;
    const char* error;
};

class PersonalAndCorrAccounts : public ::testing::TestWithParam<AccountsCase>
{
};

TEST_P(PersonalAndCorrAccounts, NameTheFieldAtFault)
{
    const AccountsCase& c = GetParam();
    QString text;
    // Starts at a value the rule never returns in the table, so a rule that leaves the kind unset
    // on success fails the comparison with 0.
    int kind = -1;
    const bool passed = CheckPersonalAndCorrAccounts(QString::fromUtf8(c.bik), QString::fromUtf8(c.corr),
                                                     QString::fromUtf8(c.personal), text, kind);
    EXPECT_EQ(text, QString::fromUtf8(c.error));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(passed, text.isEmpty());
}

// The checks stop at the first level that fails. Equal accounts are told even though the BIK has a
// letter and both numbers are too short. A bad BIK is told without the mismatch of its ending with
// the account. An empty BIK ends the checks, so "301" and "407" pass. Faults in both accounts are
// joined by \r into one text. Twenty zeros pass as the correspondent account although they end in
// 000 and not in 225.
INSTANTIATE_TEST_SUITE_P(
    Table, PersonalAndCorrAccounts,
    ::testing::Values(
        AccountsCase{"044525225", "30101810400000000225", "40702810900000000001", 0, ""},
        // Only the equality is told.
        AccountsCase{"04452522X", "3010181040000000022", "3010181040000000022", 1,
                     "Значение лицевого и корреспондентского счета не должны совпадать"},
        AccountsCase{"04452522X", "30101810400000000225", "40702810900000000001", 2, "БИК должен состоять из цифр"},
        AccountsCase{"", "301", "407", 0, ""},
        // Twenty zeros and a personal account beginning with 4: length and digits only.
        AccountsCase{"044525225", "00000000000000000000", "40702810900000000001", 0, ""},
        AccountsCase{"044525225", "00000000000000000000", "4070281090000000000", 3,
                     "При заполнении номера счета \"4070281090000000000\" необходимо указать 20 цифр"},
        AccountsCase{"044525225", "00000000000000000000", "30702810900000000001", 0, ""},
        AccountsCase{"044525225", "30101810400000000226", "4070281090000000000X", 3,
                     "Последние 3 цифры в поле БИК \"225\" должны совпадать с последними 3 цифрами в счете "
                     "\"226\"\rНомер счета \"4070281090000000000X\" должен состоять из цифр"}));

// The code decides whether the length matters: nine characters demand a twenty-character account,
// while the eight of "ABCDEF2A" demand nothing, so the same "4070" passes. The text is reused
// between the calls to show that a pass clears it.
TEST(LengthForBik, AskesTwentyCharactersWithANineCharacterCode)
{
    QString text;
    EXPECT_FALSE(CheckAccountLengthForBik(QStringLiteral("4070"), QStringLiteral("044525225"), QStringLiteral("Счёт"),
                                          text));
    EXPECT_EQ(text, QStringLiteral("Поле \"Счёт\" должно содержать строго 20 символов"));
    EXPECT_TRUE(CheckAccountLengthForBik(QStringLiteral("4070"), QStringLiteral("ABCDEF2A"), QStringLiteral("Счёт"),
                                         text));
    EXPECT_TRUE(text.isEmpty());
}

// A valid number has twelve characters: two capital letters, nine digits and a check character,
// which may itself be a letter, as in "MS000000025C". Small letters fail in the prefix and at the
// end alike, a letter among the nine digits fails, and so do eleven or thirteen characters.
TEST(DepoAccount, EndsInTheCheckDigitOfItsNumber)
{
    const struct
    {
        const char* code;
        bool valid;
    } cases[] = {
        {"AB0000000130", true},  {"AB0000000131", false}, {"ab0000000130", false}, {"MS0000000255", false},
        {"MS000000025C", true},  {"MS000000025c", false}, {"MS00000002AC", false}, {"AB000000013", false},
        {"AB00000001300", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDepoAccount(QString::fromUtf8(c.code)), c.valid) << c.code;
}

// Only the length counts, and it is counted in characters, not bytes: "Раздел №000000001" is 6 + 1
// + 1 + 9 = 17. Content is not looked at, so letters, a space and a sign are accepted.
TEST(SectionCode, IsValidWithExactlySeventeenCharacters)
{
    EXPECT_TRUE(IsValidSectionCode(QStringLiteral("00000000000000001")));
    EXPECT_TRUE(IsValidSectionCode(QStringLiteral("Раздел №000000001")));
    EXPECT_FALSE(IsValidSectionCode(QStringLiteral("0000000000000001")));
    EXPECT_FALSE(IsValidSectionCode(QStringLiteral("000000000000000001")));
    EXPECT_FALSE(IsValidSectionCode(QString()));
}

// The length is judged first, then the characters, then the check digits. Under the LEI standard
// letters count as 10 to 35 and the whole number must leave a remainder of 1 when divided by 97.
// Ending in 13 instead of 12 raises the remainder to 2, so that code is wrong. A capital letter in
// one of the last two places is a permitted character and therefore gets the general text, while a
// small letter or a hyphen gets the text about characters.
TEST(Lei, IsCheckedByItsTwoCheckDigits)
{
    const struct
    {
        const char* lei;
        const char* error;
    } cases[] = {
        {"5493001KJTIIGC8Y1R12", ""},
        {"HWUPKR0MPOU8FGXBT394", ""},
        {"5493001KJTIIGC8Y1R13", "LEI указан неверно"},
        {"5493001KJTIIGC8Y1RA2", "LEI указан неверно"},
        {"5493001KJTIIGC8Y1R1A", "LEI указан неверно"},
        {"5493001kJTIIGC8Y1R12", "Недопустимые символы в коде LEI"},
        {"5493001KJT-IGC8Y1R12", "Недопустимые символы в коде LEI"},
        {"12", "Длина кода LEI должна быть не менее трёх символов"},
        {"", "Длина кода LEI должна быть не менее трёх символов"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckLei(QString::fromUtf8(c.lei)), QString::fromUtf8(c.error)) << c.lei;
}

// Empty text belongs to neither set. The SWIFT set accepts small letters, and a slash only inside
// the text and not doubled: "A/B" passes, "/ABC" and "A//B" fail.
TEST(CharSets, HoldOnlyTheirCharacters)
{
    const struct
    {
        const char* text;
        bool upperAlphaNum;
        bool swiftX;
    } cases[] = {
        {"", false, false},          {"AB12", true, true},          {"ab1", false, true},
        {"/ABC", false, false},      {"A//B", false, false},        {"A/B", false, true},
        {"PAY (1+2):'X'?.,-", false, true}, {"Ж", false, false},     {"A_B", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUpperAlphaNumText(QString::fromUtf8(c.text)), c.upperAlphaNum) << c.text;
        EXPECT_EQ(IsSwiftXCharsetText(QString::fromUtf8(c.text)), c.swiftX) << c.text;
    }
    // The set has one bit for each character code, so é is added by its code 0xE9, which is 233. Ā
    // has the code 256, one past the last bit, and stays outside even a set built from it.
    TCharSet set = CharSetOf(QStringLiteral("Ab"));
    set.set(0xE9);
    EXPECT_TRUE(IsTextInCharSet(QStringLiteral("bAé"), set));
    EXPECT_FALSE(IsTextInCharSet(QStringLiteral("Ā"), CharSetOf(QStringLiteral("Ā")))) << "above 255 never belongs";
}

// The rules that report into the program's error list against their edit.
class ReportingRules : public ::testing::Test
{
protected:
    void SetUp() override { OrderSyntaxChecker().BeginChecking(); }
    // Clears the errors after the test as well, since they refer to edits that were local to its
    // body and no longer exist.
    void TearDown() override { OrderSyntaxChecker().BeginChecking(); }
    static QStringList Reported() { return ReportedTexts(); }
};

// An empty edit passes here although IsValidDepoAccount and IsValidSectionCode both refuse an
// empty string, so leaving the field blank is not an error at this level. The four passing calls
// must add nothing: the list holds just the two later failures, each with the value quoted and
// tied to its own edit.
TEST_F(ReportingRules, DepoAccountAndSectionEditsReportToPageOne)
{
    QLineEdit account, section;
    EXPECT_TRUE(CheckDepoAccountEdit(&account));
    EXPECT_TRUE(CheckSectionEdit(&section)) << "empty edits pass";
    account.setText(QStringLiteral("AB0000000130"));
    section.setText(QStringLiteral("00000000000000001"));
    EXPECT_TRUE(CheckDepoAccountEdit(&account));
    EXPECT_TRUE(CheckSectionEdit(&section));
    account.setText(QStringLiteral("ab0000000130"));
    section.setText(QStringLiteral("0001"));
    EXPECT_FALSE(CheckDepoAccountEdit(&account));
    EXPECT_FALSE(CheckSectionEdit(&section));
    EXPECT_EQ(Reported(), (QStringList{QStringLiteral("Неверно указан счет депо \"ab0000000130\" @1"),
                                       QStringLiteral("Неверно указан раздел \"0001\" @1")}));
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), &account);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), &section);
    EXPECT_EQ(ReportedAt(0).ErrorType(), etError);
}

// With an empty last argument the standard text is built around the caption. A text given there
// replaces it entirely, and the caption is then not used. The hyphen is in the allowed list and
// the slash is not.
TEST_F(ReportingRules, AllowedCharactersWithTheStandardOrTheOwnText)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("12-34"));
    EXPECT_TRUE(CheckAllowedChars(&edit, QStringLiteral("0123456789-"), QStringLiteral("Номер"), QString()));
    edit.setText(QStringLiteral("12/34"));
    EXPECT_FALSE(CheckAllowedChars(&edit, QStringLiteral("0123456789-"), QStringLiteral("Номер"), QString()));
    EXPECT_FALSE(CheckAllowedChars(&edit, QStringLiteral("0123456789-"), QStringLiteral("Номер"),
                                   QStringLiteral("Только цифры и дефис")));
    EXPECT_EQ(Reported(), (QStringList{QStringLiteral("В поле \"Номер\" указаны недопустимые символы @-1"),
                                       QStringLiteral("Только цифры и дефис @-1")}));
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), &edit);
}

// Blank values pass and surrounding spaces are ignored. The eight-character code is compared with
// case, so "teskrumm" fails, but the branch part may be XXX or xxx. Another branch such as 001
// fails. The 3 passed to the rule comes back after the @ in the reported text.
TEST_F(ReportingRules, SettlementOrganisationBic)
{
    QLineEdit edit;
    const struct
    {
        const char* value;
        bool passes;
    } cases[] = {
        {"", true},          {"  ", true},           {"TESKRUMMXXX", true}, {"TESKRUMMxxx", true},
        {"QZVARUMM", true},  {" 040000777 ", true},  {"teskrumm", false},   {"TESKRUMM001", false},
        {"ABCDEF2A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSettlementOrgBic(QStringLiteral("БИК банка"), QString::fromUtf8(c.value), &edit, 3), c.passes)
            << c.value;
    const QString text = QStringLiteral("Поле «БИК банка» не совпадает с БИК/BIC расчетной организации, через которую "
                                        "осуществляется операция @3");
    // Exactly three of the nine values fail, and the text names the field but not the value, so
    // the three entries are identical.
    EXPECT_EQ(Reported(), (QStringList{text, text, text}));
}

TEST_F(ReportingRules, BankRequisitesReportEachEditAtFault)
{
    QLineEdit bik, corr, account;
    bik.setText(QStringLiteral("044525225"));
    corr.setText(QStringLiteral("30101810400000000225"));
    account.setText(QStringLiteral("40702810900000000001"));
    EXPECT_TRUE(CheckBankRequisites(&bik, &corr, &account));
    EXPECT_TRUE(Reported().isEmpty());

    // No empty-BIK stop: a filled correspondent account fails the last digits.
    bik.clear();
    account.setText(QStringLiteral("407"));
    // Here both account faults become separate errors, each on its own edit, where
    // CheckPersonalAndCorrAccounts would join them into one text. The ending "225" is compared
    // with the empty ending of the cleared BIK and fails, and "407" has three digits of the twenty
    // required.
    EXPECT_FALSE(CheckBankRequisites(&bik, &corr, &account));
    EXPECT_EQ(Reported(),
              (QStringList{QStringLiteral("Последние 3 цифры в поле БИК \"\" должны совпадать с последними 3 цифрами в "
                                          "счете \"225\" @-1"),
                           QStringLiteral("При заполнении номера счета \"407\" необходимо указать 20 цифр @-1")}));
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), &corr);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), &account);
}

struct SecurityCodesCase
{
    const char* code;
    const char* group;
    const char* issuer;
    const char* reported; // empty: passes
    // Tells which edit the error must point to: the group edit if true, the code edit if false. It
    // has no effect in a row that passes.
    bool againstGroup;
};

// WithParamInterface is used because the database fixture already brings the test base class, and
// TestWithParam would bring it a second time.
class SecurityCodes : public EditingDatabaseTest, public ::testing::WithParamInterface<SecurityCodesCase>
{
};

TEST_P(SecurityCodes, MustBelongToOneRowOfTheDirectory)
{
    const SecurityCodesCase& c = GetParam();
    // Doubled quotes inside an SQL literal stand for one, so the third row holds T'SEC3 and
    // T'ISS3. The codes in the table are written with the single quote.
    Exec(QStringLiteral("insert into securities (security_c, sec_type_07, issuer_code) values "
                        "('T-SEC1', 'T1', 'T-ISS1'), ('T-SEC2', 'T2', 'T-ISS2'), ('T''SEC3', 'T2', 'T''ISS3')"));
    // The edits stay empty, because the values are passed as strings and the edits serve only to
    // show where an error belongs.
    QLineEdit group, code, issuer;
    const bool passed = CheckSecurityCodes(QString::fromUtf8(c.code), QString::fromUtf8(c.group),
                                           QString::fromUtf8(c.issuer), &code, &group, &issuer);
    const QString reported = QString::fromUtf8(c.reported);
    EXPECT_EQ(passed, reported.isEmpty());
    EXPECT_EQ(Reported(), reported.isEmpty() ? QStringList() : QStringList{reported});
    // A row that passes has no error to inspect, and reading entry 0 would go past the end of the
    // list.
    if (!reported.isEmpty()) {
        EXPECT_EQ(ReportedAt(0).ErrorType(), etError);
        EXPECT_EQ(FirstControlOf(ReportedAt(0)), c.againstGroup ? &group : &code);
    }
}

// Values that the directory knows must all stand in one row. With three known values the common
// text is told, as for T-SEC1, T2 and T-ISS1. With two, the text names the pair. An unknown value
// is dropped first: T9 leaves T-SEC1 against T-ISS2, which disagree, while T-ISS9 leaves T-SEC1
// and T1, which agree and pass. A single remaining value has nothing to be compared with.
INSTANTIATE_TEST_SUITE_P(
    Table, SecurityCodes,
    ::testing::Values(
        SecurityCodesCase{"T-SEC1", "T1", "T-ISS1", "", false},
        SecurityCodesCase{"T'SEC3", "T2", "T'ISS3", "", false},
        SecurityCodesCase{"T-SEC1", "T2", "T-ISS1",
                          "В полях \"Код ценной бумаги\", \"Группа ц/б для выплаты доходов\", \"Эмитент\" введены "
                          "несоответствующие друг другу значения @-1",
                          false},
        SecurityCodesCase{"T-SEC1", "T2", "",
                          "\"Группа ц/б для выплаты доходов\" не соответствует указанному \"Коду ценной бумаги\" @-1",
                          true},
        SecurityCodesCase{"", "T1", "T-ISS2",
                          "\"Группа ц/б для выплаты доходов\" не соответствует указанному \"Эмитенту\" @-1", true},
        SecurityCodesCase{"T-SEC1", "", "T-ISS2",
                          "\"Код ценной бумаги\" не соответствует указанному \"Эмитенту\" @-1", false},
        // A value the directory does not know counts as not given.
        SecurityCodesCase{"T-SEC1", "T9", "T-ISS2",
                          "\"Код ценной бумаги\" не соответствует указанному \"Эмитенту\" @-1", false},
        SecurityCodesCase{"T-SEC1", "T1", "T-ISS9", "", false},
        // Nothing to compare: a code alone, an issuer alone.
        SecurityCodesCase{"T-SEC1", "", "", "", false}, SecurityCodesCase{"", "", "T-ISS2", "", false},
        SecurityCodesCase{"", "T1", "", "", false}));

class SecuritiesLookup : public EditingDatabaseTest
{
};

// Despite its name, CountSecurities returns the code it found, or an empty string if the chosen
// column does not hold it. The same T'SEC3 is found as a security code and not as an issuer.
TEST_F(SecuritiesLookup, FindsACodeInItsColumnOnly)
{
    Exec(QStringLiteral("insert into securities (security_c, sec_type_07, issuer_code) values "
                        "('T''SEC3', 'T2', 'T''ISS3')"));
    EXPECT_EQ(CountSecurities(scSecurityCode, QStringLiteral("T'SEC3")), QStringLiteral("T'SEC3"));
    EXPECT_EQ(CountSecurities(scIssuerCode, QStringLiteral("T'SEC3")), QString());
    EXPECT_EQ(CountSecurities(scIssuerCode, QStringLiteral("T'ISS3")), QStringLiteral("T'ISS3"));
    EXPECT_EQ(CountSecurities(scSecType07, QStringLiteral("T2")), QStringLiteral("T2"));
    // A code that would end the literal and go on finds nothing and breaks nothing.
    EXPECT_EQ(CountSecurities(scSecurityCode, QStringLiteral("X' or '1'='1")), QString());
    EXPECT_EQ(CountSecurities(scSecurityCode, QStringLiteral("X'; delete from securities; --")), QString());
    // Looks up the first code again to show that the row is still in the table after the two
    // lookups with odd values.
    EXPECT_EQ(CountSecurities(scSecurityCode, QStringLiteral("T'SEC3")), QStringLiteral("T'SEC3"));
}

} // namespace
