// The rules of the deal and package blocks, without a window: the characters
// of references and package numbers, the deal date against today, what the
// package fields require by what is filled and the package errors in order.
#include "editing/frames/DealPackRules.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Keeps the order of the errors, so comparing the result with an expected list checks their
// sequence as well as their wording.
QStringList Texts(const QList<TPackError>& errors)
{
    QStringList texts;
    for (const TPackError& e : errors)
        texts << e.text;
    return texts;
}

// Speaks of the order number, yet the error is reported on the count field: see the row P1/3/4 of
// the package errors below.
const QString kNotAbove = QStringLiteral("Порядковый номер поручения в пакете не может быть больше "
                                         "количества поручений депо в пакете");
const QString kCountAboveOne = QStringLiteral("Количество поручений депо в пакете должно быть больше 1");
const QString kNumberAtLeastOne = QStringLiteral("Порядковый номер поручения в пакете должен быть больше или равен 1");
const QString kPackNumChars = QStringLiteral("Поле \"Пакет №\" содержит недопустимые символы");
const QString kCountChars = QStringLiteral("Поле \"Количество поручений депо в пакете\" содержит "
                                           "недопустимые символы");
const QString kNumberChars = QStringLiteral("Поле \"Порядковый номер поручения в пакете\" содержит "
                                            "недопустимые символы");
const QString kPackNumRequired = QStringLiteral("Обязательное поле \"Пакет №\" должно быть заполнено");
const QString kCountRequired = QStringLiteral("Обязательное поле \"Количество поручений депо в пакете\" "
                                              "должно быть заполнено");
const QString kNumberRequired = QStringLiteral("Обязательное поле \"Порядковый номер поручения в пакете\" "
                                               "должно быть заполнено");

} // namespace

// An empty text is valid here. Whether a field has to be filled is a separate question, answered
// by PackRequirements and PackInfoErrors.
TEST(DealPackRulesTest, OnlyDigitsAndCapitalLatinLettersAreValid)
{
    const struct
    {
        // UTF-8 bytes, turned into a QString with fromUtf8 so that the Cyrillic row reaches the
        // check as three letters. Those are capitals too, but not Latin ones, and are refused.
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},      {"AZ09", true}, {"DEAL2024X", true}, {"Deal", false},
        {"A B", false},  {"A-1", false}, {" A", false},       {"АБВ", false}, // Cyrillic capitals
        {"12.5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDigitsAndCapitals(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(DealPackRulesTest, ADealDateAfterTodayByCalendarDayIsRefused)
{
    // Today is handed in and not read from the clock, so the result is the same on whatever day
    // the test runs.
    const QDate today(2026, 12, 14);
    EXPECT_TRUE(IsDealDateAfterToday(today.addDays(1), today));
    // The comparison is strict: 14 December against itself is not after today, 15 December is.
    EXPECT_FALSE(IsDealDateAfterToday(today, today));
    EXPECT_FALSE(IsDealDateAfterToday(today.addDays(-30), today));
    // A null date counts as not after today, so an unfilled date is not refused by this rule.
    EXPECT_FALSE(IsDealDateAfterToday(QDate(), today)) << "no date given";
}

// The package number and the count are required together as soon as either is filled. The order
// number depends on the count alone: with "P1" and no count it stays disabled and not required,
// with a count of "3" it is enabled and required even when the package number is still empty.
TEST(DealPackRulesTest, WhatIsFilledDecidesWhatIsRequired)
{
    const struct
    {
        const char* packNum;
        const char* count;
        bool packNumRequired, countRequired, numberRequired, numberDisabled;
    } cases[] = {
        {"", "", false, false, false, true},
        {"P1", "", true, true, false, true},
        {"", "3", true, true, true, false},
        {"P1", "3", true, true, true, false},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, such as "P1/3". The std::string is needed because
        // two char pointers cannot be joined with +.
        SCOPED_TRACE(std::string(c.packNum) + "/" + c.count);
        const TPackRequirements r = PackRequirements(QString::fromUtf8(c.packNum), QString::fromUtf8(c.count));
        EXPECT_EQ(r.packNumRequired, c.packNumRequired);
        EXPECT_EQ(r.countRequired, c.countRequired);
        EXPECT_EQ(r.numberRequired, c.numberRequired);
        EXPECT_EQ(r.numberDisabled, c.numberDisabled);
    }
}

// A field that fails one check is not put through the next: "P1", count "1", number "5" gives only
// the error that the count must exceed 1, though 5 is also above 1. Where two fields are at fault,
// the package number comes first, then the count or the order number.
TEST(DealPackRulesTest, PackageErrorsInTheirOrderWithTheFieldAtFault)
{
    const struct
    {
        const char* packNum;
        const char* count;
        const char* number;
        QStringList texts;
        // Runs parallel to texts: entry i of both lists describes the same error.
        QList<TPackField> fields;
    } cases[] = {
        {"", "", "", {}, {}},
        {"P1", "3", "2", {}, {}},
        {"P1", "3", "3", {}, {}},
        {"P1", "3", "4", {kNotAbove}, {TPackField::Count}},
        {"P1", "1", "1", {kCountAboveOne}, {TPackField::Count}},
        {"P1", "1", "5", {kCountAboveOne}, {TPackField::Count}},
        {"P1", "2a", "1", {kCountChars}, {TPackField::Count}},
        {"P1", "-3", "1", {kCountChars}, {TPackField::Count}},
        {"P1", "3", "0", {kNumberAtLeastOne}, {TPackField::Number}},
        {"P1", "3", "x", {kNumberChars}, {TPackField::Number}},
        {"p1", "3", "1", {kPackNumChars}, {TPackField::PackNum}},
        {"P1", "", "", {kCountRequired}, {TPackField::Count}},
        {"", "", "2", {kPackNumRequired, kCountRequired}, {TPackField::PackNum, TPackField::Count}},
        {"", "3", "", {kPackNumRequired, kNumberRequired}, {TPackField::PackNum, TPackField::Number}},
        // A number far beyond what an integer holds is no count either.
        {"P1", "99999999999999999999", "1", {kCountChars}, {TPackField::Count}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.packNum) + "/" + c.count + "/" + c.number);
        // A new value for each row, so the two flags for declared required checks keep their
        // defaults here; the next test sets them.
        TPackValues v;
        v.packNum = QString::fromUtf8(c.packNum);
        v.count = QString::fromUtf8(c.count);
        v.number = QString::fromUtf8(c.number);
        const QList<TPackError> errors = PackInfoErrors(v);
        EXPECT_EQ(Texts(errors), c.texts);
        QList<TPackField> fields;
        for (const TPackError& e : errors)
            fields << e.field;
        // Compared apart from the texts, since a right message attached to the wrong field would
        // pass the check above.
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(DealPackRulesTest, AFieldWithADeclaredRequiredCheckIsNotReportedTwice)
{
    TPackValues v;
    // A count alone makes the package number and the order number required, and both are left
    // empty, so two errors are due unless something suppresses them.
    v.count = QStringLiteral("3");
    v.packNumRequiredDeclared = true;
    v.numberRequiredDeclared = true;
    EXPECT_EQ(Texts(PackInfoErrors(v)), QStringList());
    // Only the order number's flag is taken back. The package number is still empty and still
    // declared, so exactly one of the two errors appears.
    v.numberRequiredDeclared = false;
    EXPECT_EQ(Texts(PackInfoErrors(v)), QStringList{kNumberRequired});
}
