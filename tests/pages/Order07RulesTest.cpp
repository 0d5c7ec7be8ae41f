// The rules of the payment requisites order over plain values: numbering,
// captions and questions, the buttons the action and the sets allow, and the
// page's own findings.
#include "pages/orders-accounts/payments/Order07Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// A new order numbers its first set 2; a line's number is past every line of
// every set, even when a later set holds the highest.
TEST(Order07RulesTest, NumbersStartPastEverySetAndEveryLineOfTheDocument)
{
    struct Case
    {
        std::vector<int> sets, lines;
        int reqId, reqSecId;
    } cases[] = {
        {{}, {}, 1, 1},
        {{2}, {}, 2, 1},
        {{2, 5, 3}, {1, 2}, 5, 2},
        // The first set's lines end at 2, the third set's go to 9.
        {{2, 3, 4}, {1, 2, 9, 4}, 4, 9},
    };
    for (const Case& c : cases) {
        const TOrder07Numbers numbers = Order07Numbers(c.sets, c.lines);
        EXPECT_EQ(numbers.reqId, c.reqId);
        EXPECT_EQ(numbers.reqSecId, c.reqSecId);
    }
    EXPECT_EQ(Order07LinesFilter(7), QStringLiteral("pay_req_id = 7"));
}

TEST(Order07RulesTest, TheListNamesEachKindAndAsksBeforeDeletingIt)
{
    const struct
    {
        const char* kind;
        QString caption, question;
    } cases[] = {
        {"R", QStringLiteral("Реквизиты в рублях"), QStringLiteral("Удалить набор рублевых реквизитов?")},
        {"C", QStringLiteral("Реквизиты в валюте"), QStringLiteral("Удалить набор валютных реквизитов?")},
        {"D", QStringLiteral("Дерегистрация реквизитов"),
         QStringLiteral("Удалить запись о дерегистрации банковских реквизитов?")},
        {"CL", QStringLiteral("CL"), QStringLiteral("Удалить набор валютных реквизитов?")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Order07KindCaption(QString::fromLatin1(c.kind)), c.caption);
        EXPECT_EQ(Order07DeleteQuestion(QString::fromLatin1(c.kind)), c.question);
    }
}

// Deregistration is offered only with "Внесение изменений" and never beside
// registration sets.
TEST(Order07RulesTest, DeregistrationOnlyWithChangeAndNeverMixed)
{
    const struct
    {
        const char* action;
        QStringList kinds;
        bool add, edit, addCurrency, deregister;
    } cases[] = {
        {"I", {}, true, true, true, false},
        {"I", {QStringLiteral("R")}, true, true, true, false},
        {"C", {}, true, true, true, true},
        {"C", {QStringLiteral("R"), QStringLiteral("C")}, true, true, true, false},
        {"C", {QStringLiteral("D")}, false, false, false, false},
    };
    for (const auto& c : cases) {
        const TOrder07Buttons b = Order07Buttons(QString::fromLatin1(c.action), c.kinds);
        SCOPED_TRACE(testing::Message() << c.action << " " << c.kinds.join(u',').toStdString());
        EXPECT_EQ(b.add, c.add);
        EXPECT_EQ(b.edit, c.edit);
        EXPECT_EQ(b.addCurrency, c.addCurrency);
        EXPECT_EQ(b.deregister, c.deregister);
    }
}

TEST(Order07RulesTest, ThePagesCheckFindsEachFaultOnItsControl)
{
    const QString anket = QStringLiteral("Код анкеты должен совпадать с кодом инициатора поручения");
    const QString none = QStringLiteral("Должна быть хотя бы одна строка с реквизитами");
    const QString action = QStringLiteral("Запись о дерегистрации банковских реквизитов допускается включать в "
                                          "поручение, только если производится «Внесение изменений»");
    const QString mixed = QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация банковских реквизитов");
    using T = TOrder07Target;
    const struct
    {
        const char* initiator;
        const char* anket;
        QStringList kinds;
        const char* action;
        std::vector<std::pair<QString, T>> findings;
    } cases[] = {
        {"MS01", "MS01", {QStringLiteral("R")}, "I", {}},
        {"MS01", "MS02", {QStringLiteral("R")}, "I", {{anket, T::AnketCode}}},
        // The depository itself may use any questionnaire.
        {"KVB000000000", "MS02", {QStringLiteral("R")}, "I", {}},
        {"MS01", "MS01", {}, "I", {{none, T::List}}},
        {"MS01", "MS01", {QStringLiteral("D")}, "C", {}},
        {"MS01", "MS01", {QStringLiteral("D")}, "I", {{action, T::Action}}},
        {"MS01", "MS01", {QStringLiteral("R"), QStringLiteral("D")}, "C", {{mixed, T::List}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<QString, T>> found;
        for (const TOrder07Finding& f : Order07Findings(QString::fromLatin1(c.initiator), QString::fromLatin1(c.anket),
                                                        c.kinds, QString::fromLatin1(c.action)))
            found.emplace_back(f.text, f.target);
        EXPECT_EQ(found, c.findings) << c.anket << " " << c.kinds.join(u',').toStdString() << " " << c.action;
    }
    EXPECT_EQ(Order07DeregistrationActionWarning(),
              QStringLiteral("Запись о дерегистрации банковских реквизитов\rдопускается включать в поручение, только "
                             "если\rпроизводится «Внесение изменений»"));
}
