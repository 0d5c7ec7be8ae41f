// The rules of the money-return order over plain values: the periodicity
// and the amount, the report form and the columns the currency decides, and
// the page's findings with the answer they make.
#include "pages/orders-accounts/payments/Order164Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

TEST(Order164RulesTest, ADailyReturnDropsAFilledAmountOfAnEditableOrder)
{
    EXPECT_TRUE(Order164AmountEnabled(QStringLiteral("Q")));
    EXPECT_FALSE(Order164AmountEnabled(QStringLiteral("D")));
    EXPECT_TRUE(Order164DropsAmount(QStringLiteral("D"), true, true));
    EXPECT_FALSE(Order164DropsAmount(QStringLiteral("D"), false, true));
    EXPECT_FALSE(Order164DropsAmount(QStringLiteral("D"), true, false));
    EXPECT_FALSE(Order164DropsAmount(QStringLiteral("Q"), true, true));
}

// Leaving "RUB" empties the currency requisites and asks for form "2"; any
// other currency empties the ruble ones and asks for "1"; a form already
// stored (in any case) is not written again.
TEST(Order164RulesTest, TheCurrencyDecidesTheReportFormAndTheColumnsItEmpties)
{
    const struct
    {
        const char* currency;
        const char* stored;
        QString write;
        bool clearsCurrency;
    } cases[] = {
        {"RUB", "1", QStringLiteral("2"), true},
        {"RUB", "2", QString(), true},
        {"USD", "2", QStringLiteral("1"), false},
        {"USD", "1", QString(), false},
        {"USD", "", QStringLiteral("1"), false},
        {"rub", "1", QString(), false},
    };
    for (const auto& c : cases) {
        const QString currency = QString::fromLatin1(c.currency);
        EXPECT_EQ(Order164RepFormToWrite(currency, QString::fromLatin1(c.stored)), c.write) << c.currency << c.stored;
        EXPECT_EQ(&Order164ColumnsToClear(currency),
                  c.clearsCurrency ? &Order164CurrencyColumns() : &Order164RubleColumns())
            << c.currency;
    }
    EXPECT_EQ(Order164CurrencyColumns().size(), 21);
    EXPECT_TRUE(Order164CurrencyColumns().contains(QStringLiteral("md_b_bic")));
    EXPECT_EQ(Order164RubleColumns().size(), 7);
}

TEST(Order164RulesTest, ThePagesFindingsAndTheWorstOfThemAnswer)
{
    using T = TOrder164Target;
    const QString dealDate =
        QStringLiteral("Поле 'Дата заключения' должно быть обязательным после заполнения '№ сделки'");
    const struct
    {
        const char *currency, *bic, *account, *deal;
        bool dateEmpty;
        std::vector<std::tuple<TErrorType, QString, T>> findings;
    } cases[] = {
        {"USD", "DEUTDEFF", "123", "", true, {}},
        {"", "", "", "", true,
         {{etError, QStringLiteral("Обязательное поле \"Код валюты\" должно быть заполнено"), T::Currency},
          {etError, QStringLiteral("Обязательное поле \"БИК/BIC SWIFT Банка\" должно быть заполнено"), T::Bic},
          {etError, QStringLiteral("Обязательное поле \"Лицевой счет\" должно быть заполнено"), T::FacialAccount}}},
        // "RU" is only warned about.
        {"RU", "044525225", "123", "", true,
         {{etWarning, QStringLiteral("В поле \"Код валюты\" должно быть значение длиной 3 символов"), T::Currency}}},
        {"RUB", "044525225", "123", "D-1", true, {{etError, dealDate, T::DealDate}}},
        {"RUB", "044525225", "123", "D-1", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::tuple<TErrorType, QString, T>> found;
        for (const TOrder164Finding& f :
             Order164Findings(QString::fromLatin1(c.currency), QString::fromLatin1(c.bic),
                              QString::fromLatin1(c.account), QString::fromLatin1(c.deal), c.dateEmpty))
            found.emplace_back(f.type, f.text, f.target);
        EXPECT_EQ(found, c.findings) << c.currency << "/" << c.bic << "/" << c.deal;
    }

    const std::vector<TOrder164Finding> warning{{etWarning, QStringLiteral("w"), T::Currency}};
    EXPECT_EQ(Order164Result({}, true, true), etSuccess);
    EXPECT_EQ(Order164Result(warning, true, true), etWarning);
    EXPECT_EQ(Order164Result(warning, false, true), etError);
    // A wrong BIK, account or SWIFT code fails the page, whatever else was found.
    EXPECT_EQ(Order164Result(warning, true, false), etError);
    EXPECT_EQ(Order164Result({}, true, false), etError);
    EXPECT_TRUE(Order164DealDateRequired(QStringLiteral("D-1")));
    EXPECT_FALSE(Order164DealDateRequired(QStringLiteral("  ")));
}
