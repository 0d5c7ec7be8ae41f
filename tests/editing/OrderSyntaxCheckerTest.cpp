// The program's error list of a check run.
#include "editing/OrderSyntaxChecker.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CheckErrorList, KeepsTheRunsResultsAndItsWorstType)
{
    TOrderSyntaxChecker checker;
    EXPECT_EQ(checker.CheckResult(), etSuccess);
    // The edit is owned by a unique_ptr so that it can be destroyed while the error list still
    // refers to it.
    auto edit = std::make_unique<QLineEdit>();
    EXPECT_EQ(checker.AddErrorInList(etWarning, QStringLiteral("предупреждение"), 2, nullptr), etWarning);
    EXPECT_EQ(checker.CheckResult(), etWarning);
    EXPECT_EQ(checker.AddErrorInList(etError, QStringLiteral("ошибка"), kNoPage, edit.get()), etError);
    // CheckResult holds the worst type so far, not the last one added, so this third, milder
    // result must leave it at etError.
    checker.AddErrorInList(etWarning, QStringLiteral("ещё"), 1, nullptr);
    EXPECT_EQ(checker.CheckResult(), etError) << "a milder result does not lower it";

    ASSERT_EQ(checker.ListError().size(), 3u);
    const TErrorInfo& error = checker.ListError().at(1);
    EXPECT_EQ(error.Description, QStringLiteral("ошибка"));
    EXPECT_EQ(error.PageIndex, kNoPage);
    // The second result added has SortNumber 1, which fits numbering from zero in the order of
    // adding.
    EXPECT_EQ(error.SortNumber, 1);
    ASSERT_EQ(error.ResponsibleControls.size(), 1);
    EXPECT_EQ(error.ResponsibleControls.front(), edit.get());
    // A null control leaves the list empty; it does not become one null entry.
    EXPECT_TRUE(checker.ListError().front().ResponsibleControls.isEmpty());
    edit.reset();
    EXPECT_TRUE(checker.ListError().at(1).ResponsibleControls.front().isNull()) << "a destroyed control is not kept";

    checker.BeginChecking();
    EXPECT_TRUE(checker.ListError().empty());
    EXPECT_EQ(checker.CheckResult(), etSuccess);
}

} // namespace
