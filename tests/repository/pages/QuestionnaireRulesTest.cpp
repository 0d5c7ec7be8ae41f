// The decisions of the questionnaire frames taken from plain values: the
// message's action and order type, the contract's numbers, the dates, the
// stored navigator width and the ISIN of a basket row.
#include "repository/pages/QuestionnaireRules.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Besides letter case, surrounding spaces are ignored: " dEri " still counts as a termination. The
// whole code has to match, so neither the longer "DERIV" nor the shorter "DER" passes.
TEST(QuestionnaireRulesTest, ActionsAreComparedWithoutRegardToCase)
{
    for (const char* action : {"DERI", "deri", "Deri", " dEri "})
        EXPECT_TRUE(IsTerminationAction(QString::fromLatin1(action))) << action;
    for (const char* action : {"", "REGI", "DERIV", "DER"})
        EXPECT_FALSE(IsTerminationAction(QString::fromLatin1(action))) << action;
    EXPECT_TRUE(IsRegistrationAction(QStringLiteral("regi")));
    EXPECT_FALSE(IsRegistrationAction(QStringLiteral("RERE")));
    EXPECT_TRUE(IsChangeAction(QStringLiteral("Rere")));
    EXPECT_FALSE(IsChangeAction(QStringLiteral("TCRS")));
}

// The number is padded with zeros to three digits, and positions count from 0, so the first frame
// is Frame000.
TEST(QuestionnaireRulesTest, FramesAreNamedByTheirPositionInThreeDigits)
{
    EXPECT_EQ(DocumentFrameName(0), QStringLiteral("Frame000"));
    EXPECT_EQ(DocumentFrameName(7), QStringLiteral("Frame007"));
    EXPECT_EQ(DocumentFrameName(123), QStringLiteral("Frame123"));
}

// An empty optional means there is no usable width. Spaces around the number are tolerated, but a
// fraction is not cut to its whole part, and -5 is refused although it is an integer.
TEST(QuestionnaireRulesTest, AStoredNavigatorWidthThatIsNoIntegerIsPassedOver)
{
    EXPECT_EQ(StoredSplitterPosition(QStringLiteral("200")), 200);
    EXPECT_EQ(StoredSplitterPosition(QStringLiteral(" 180 ")), 180);
    EXPECT_EQ(StoredSplitterPosition(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(StoredSplitterPosition(QStringLiteral("12.5")), std::nullopt);
    EXPECT_EQ(StoredSplitterPosition(QString()), std::nullopt);
    EXPECT_EQ(StoredSplitterPosition(QStringLiteral("-5")), std::nullopt);
}

// In the registration rows the deal's number starts as NONREF, while the master agreement's does
// so for RF003 and RF004 but stays empty for RF006 and RF008. Under RERE or an empty action both
// start empty.
TEST(QuestionnaireRulesTest, ARegistrationStartsWithUnregisteredNumbers)
{
    const struct
    {
        const char* action;
        const char* type;
        const char* dealUTI;
        const char* maId;
    } cases[] = {
        {"REGI", "RF003", "NONREF", "NONREF"}, {"regi", "RF004", "NONREF", "NONREF"},
        {"REGI", "RF006", "NONREF", ""},       {"REGI", "RF008", "NONREF", ""},
        {"RERE", "RF003", "", ""},             {"", "RF003", "", ""},
    };
    for (const auto& c : cases) {
        const TNewContractRow row = NewContractRow(QString::fromLatin1(c.action), QString::fromLatin1(c.type));
        EXPECT_EQ(row.dealUTI, QString::fromLatin1(c.dealUTI)) << c.action << " " << c.type;
        EXPECT_EQ(row.maId, QString::fromLatin1(c.maId)) << c.action << " " << c.type;
    }
}

// A registration locks the deal's number even when it is empty and leaves the master agreement's
// open. Under RERE with RF008 or RF009 each number is locked on its own, exactly when it is
// filled: "UTI-1" with an empty agreement gives true and false. RF003 under RERE locks neither.
TEST(QuestionnaireRulesTest, TheContractsNumbersAreLockedByActionTypeAndContent)
{
    const struct
    {
        const char* action;
        const char* type;
        const char* dealUTI;
        const char* maId;
        bool dealReadOnly;
        bool maReadOnly;
    } cases[] = {
        {"REGI", "RF003", "NONREF", "NONREF", true, false},
        {"REGI", "RF003", "", "", true, false},
        {"RERE", "RF008", "UTI-1", "MA-1", true, true},
        {"RERE", "RF009", "UTI-1", "", true, false},
        {"RERE", "RF008", "", "MA-1", false, true},
        {"RERE", "RF008", "", "", false, false},
        // Only the changes of a contract lock a filled number.
        {"RERE", "RF003", "UTI-1", "MA-1", false, false},
    };
    for (const auto& c : cases) {
        const TContractNumberRules rules =
            ContractNumberRules(QString::fromLatin1(c.action), QString::fromLatin1(c.type),
                                QString::fromLatin1(c.dealUTI), QString::fromLatin1(c.maId));
        EXPECT_EQ(rules.dealUTIReadOnly, c.dealReadOnly) << c.action << " " << c.type << " " << c.dealUTI;
        EXPECT_EQ(rules.maIdReadOnly, c.maReadOnly) << c.action << " " << c.type << " " << c.maId;
    }
    // The real date is asked for on a change, in either letter case, and not on a registration.
    EXPECT_TRUE(RealDateRequired(QStringLiteral("RERE")));
    EXPECT_TRUE(RealDateRequired(QStringLiteral("rere")));
    EXPECT_FALSE(RealDateRequired(QStringLiteral("REGI")));
    EXPECT_FALSE(RealDateRequired(QStringLiteral("TCRS")));
}

// The contract's date comes first, the effective date second. With a contract of 10 March, the 9th
// is too early, while the 10th itself and the 11th are accepted.
TEST(QuestionnaireRulesTest, TheEffectiveDateMayNotPrecedeTheContractsDate)
{
    const QDate deal(2026, 3, 10);
    EXPECT_FALSE(EffectiveDateBeforeDealDate(deal, deal));
    EXPECT_TRUE(EffectiveDateBeforeDealDate(deal, deal.addDays(-1)));
    EXPECT_FALSE(EffectiveDateBeforeDealDate(deal, deal.addDays(1)));
    EXPECT_FALSE(EffectiveDateBeforeDealDate(QDate(), deal));
    // An unset date on either side counts as no violation. This needs its own handling, because a
    // null QDate compares as earlier than a valid one, and a bare comparison would report an error
    // here.
    EXPECT_FALSE(EffectiveDateBeforeDealDate(deal, QDate()));
    EXPECT_EQ(EffectiveDateError(), QStringLiteral("Дата начала срока договора не может быть меньше даты заключения."));
}

// For a registration of RF003, RF004 or RF014 the outcome depends on the contents flag and the
// agreement: with contents and no agreement a number is required, while "MA-7" or absent contents
// lifts the demand. Otherwise the reference itself decides: a number or a date alone is enough to
// show it read-only, and with both empty it is hidden.
TEST(QuestionnaireRulesTest, TheReferencedDocumentFollowsTheActionAndTheMasterAgreement)
{
    const struct
    {
        const char* action;
        const char* type;
        bool contents;
        const char* maId;
        const char* refNumber;
        const char* refDate;
        TReferenceRule rule;
    } cases[] = {
        {"REGI", "RF003", true, "", "", "", TReferenceRule::NumberRequired},
        {"regi", "RF014", true, "", "", "", TReferenceRule::NumberRequired},
        {"REGI", "RF003", true, "MA-7", "", "", TReferenceRule::Nothing},
        {"REGI", "RF004", false, "", "", "", TReferenceRule::Nothing},
        // A registration of another form follows the general rule.
        {"REGI", "RF002", true, "", "", "", TReferenceRule::Hidden},
        {"RERE", "RF003", true, "", "", "", TReferenceRule::Hidden},
        {"RERE", "RF008", true, "", "R-1", "", TReferenceRule::FilledReadOnly},
        {"RERE", "RF008", true, "", "", "01.02.2026", TReferenceRule::FilledReadOnly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReferenceRule(QString::fromLatin1(c.action), QString::fromLatin1(c.type), c.contents,
                                QString::fromLatin1(c.maId), QString::fromLatin1(c.refNumber),
                                QString::fromLatin1(c.refDate)),
                  c.rule)
            << c.action << " " << c.type << " " << c.maId << " " << c.refNumber;
}

// The checks have an order. A code that was not found keeps the row's ISIN, and so does an
// unchanged code, even where RU0001 and RU0009 differ. After a real change an empty ISIN is filled
// without asking, an equal one is kept, and only two different filled ones lead to the question.
TEST(QuestionnaireRulesTest, TheIsinQuestionComesOnlyWhenTheCodeChangedAndTheIsinDiffers)
{
    const struct
    {
        bool found;
        const char* code;
        const char* previous;
        const char* rowIsin;
        const char* foundIsin;
        TIsinAction action;
    } cases[] = {
        // The same security chosen again.
        {true, "SEC1", "SEC1", "RU0001", "RU0009", TIsinAction::Keep},
        // Another one whose ISIN is the row's.
        {true, "SEC2", "SEC1", "RU0002", "RU0002", TIsinAction::Keep},
        {true, "SEC2", "SEC1", "RU0001", "RU0002", TIsinAction::Ask},
        {true, "SEC2", "SEC1", "", "RU0002", TIsinAction::TakeFound},
        {true, "SEC2", "", "", "RU0002", TIsinAction::TakeFound},
        // A code the look-up did not find changes nothing.
        {false, "NOPE", "SEC1", "", "", TIsinAction::Keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsinOnCodeChange(c.found, QString::fromLatin1(c.code), QString::fromLatin1(c.previous),
                                   QString::fromLatin1(c.rowIsin), QString::fromLatin1(c.foundIsin)),
                  c.action)
            << c.code << " " << c.previous << " " << c.rowIsin;
    EXPECT_EQ(IsinQuestion(), QStringLiteral("Обновить ISIN ценной бумаги из справочника?"));
}

// The given text goes into the message unchanged: the apostrophe in "A'1" is not doubled as it
// would be in an SQL literal.
TEST(QuestionnaireRulesTest, TheTextsNameWhatTheyRefuse)
{
    EXPECT_EQ(EmptyTableError(QStringLiteral("Информирующие лица по договору")),
              QStringLiteral("Таблица \"Информирующие лица по договору\" должна содержать хотя бы одну запись."));
    EXPECT_EQ(DuplicateNumberError(QStringLiteral("A'1")),
              QStringLiteral("Репозитарный документ с номером \"A'1\" уже существует."));
    EXPECT_TRUE(IsNoReference(QStringLiteral("NONREF")));
    // Blanks alone count as no reference, just like NONREF. A longer text that merely begins with
    // those letters is a real number.
    EXPECT_TRUE(IsNoReference(QStringLiteral("  ")));
    EXPECT_FALSE(IsNoReference(QStringLiteral("nonref1")));
}

} // namespace
