// The default texts of the declared checks and their life over check runs.
#include "editing/checks/SyntaxChecker.h"
#include "editing/checks/CheckTypes.h"

#include <gtest/gtest.h>

namespace {

// Puts the process-wide texts back as a run begins, whatever a test left.
class CheckTexts : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ErrorMessage().SetMessage(ctReadOnly, QString());
        OrderSyntaxChecker().BeginChecking();
    }
};

TEST_F(CheckTexts, DefaultsAreTheSystemsOwnTexts)
{
    const struct
    {
        TCustomCheckType type;
        const char* text;
    } cases[] = {
        {ctRequired, "Обязательное поле \"%s\" должно быть заполнено"},
        {ctLength, "Поле \"%s\" должно содержать строго %d символов"},
        {ctDisabled, "Поле \"%s\" не должно быть заполнено"},
        {ctEnabled, ""},
        {ctOnlyNumerals, "Значение поля \"%s\" должно быть цифровым"},
        {ctCodeEditFound, "Значение \"%s\" поля \"%s\" отсутствует в справочнике"},
        {ctDesired, "Поле \"%s\" желательно к заполнению"},
        {ctRequiredInBlock, "Обязательное в блоке поле \"%s\" должно быть заполнено"},
        {ctReadOnly, ""},
    };
    const TErrorMessage fresh;
    for (const auto& c : cases)
        EXPECT_EQ(fresh.GetMessage(c.type), QString::fromUtf8(c.text)) << c.type;
}

// A page words a check its own way for one run: the text holds until the
// next run begins; the read-only text is nobody's default and stays.
TEST_F(CheckTexts, ATextSetDuringARunLastsUntilTheNextRun)
{
    const QString own = QStringLiteral("Укажите счёт \"%s\"");
    const QString readOnly = QStringLiteral("Поле \"%s\" только для чтения");
    OrderSyntaxChecker().BeginChecking();
    ErrorMessage().SetMessage(ctRequired, own);
    ErrorMessage().SetMessage(ctReadOnly, readOnly);
    EXPECT_EQ(ErrorMessage().GetMessage(ctRequired), own);

    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(ErrorMessage().GetMessage(ctRequired), QStringLiteral("Обязательное поле \"%s\" должно быть заполнено"));
    EXPECT_EQ(ErrorMessage().GetMessage(ctReadOnly), readOnly);
}

TEST(CheckTypeSet, HoldsEachKindApart)
{
    TSetOfCustomCheckType set{ctRequired, ctReadOnly};
    EXPECT_TRUE(set.Contains(ctRequired));
    EXPECT_TRUE(set.Contains(ctReadOnly));
    EXPECT_FALSE(set.Contains(ctLength));
    set.Exclude(ctRequired);
    set.Include(ctLength);
    EXPECT_EQ(set, (TSetOfCustomCheckType{ctLength, ctReadOnly}));
    EXPECT_TRUE(TSetOfCustomCheckType{}.IsEmpty());
}

} // namespace
