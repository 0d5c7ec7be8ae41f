// The personal account of a registrar's register: only the account is required.
#include "directories/items/FacialAccounts.h"

#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "../editing/CheckResultsSupport.h"
#include "../testsupport/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(FacialAccounts, OnlyTheAccountIsRequiredAndNoDeclaredCheckRuns)
{
    TfrmFacialAccounts form;
    // A declared check the editor would fail if it ran.
    form.AddEditCheck(form.edReestrCode, QStringLiteral("Код реестра"), ctRequired);
    for (const auto& [account, errors] :
         {std::pair<const char*, QStringList>{"", {QStringLiteral("Обязательное поле \"Лицевой счет\" должно быть заполнено")}},
          {"  ", {QStringLiteral("Обязательное поле \"Лицевой счет\" должно быть заполнено")}},
          {"0001", {}}}) {
        form.edAccountCode->setText(QString::fromLatin1(account));
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(form.SyntaxCheck(), errors.isEmpty()) << account;
        EXPECT_EQ(ReportedDescriptions(), errors) << account;
    }
    OrderSyntaxChecker().BeginChecking();
}

} // namespace
