#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The rules of the deal and package blocks of transfer orders, apart from
// their frames.

// True when the text consists of the characters 0-9 and A-Z only (an empty
// text passes).
bool IsDigitsAndCapitals(const QString& text);

// True when the deal date lies after today by calendar day; an invalid date
// (none given) never does.
bool IsDealDateAfterToday(const QDate& dealDate, const QDate& today);

// The texts of the three package fields, trimmed, and which of them carry a
// declared required check already (those report through the check itself).
struct TPackValues
{
    QString packNum;
    QString count;
    QString number;
    bool packNumRequiredDeclared = false;
    bool countRequiredDeclared = false;
    bool numberRequiredDeclared = false;
};

enum class TPackField
{
    PackNum,
    Count,
    Number
};

struct TPackError
{
    TPackField field;
    QString text;
};

// The captions of the package fields.
extern const QString kPackNumCaption;
extern const QString kOrderCountPackCaption;
extern const QString kOrderNumPackCaption;

// Which of the package fields are required and which must stay empty for an
// enabled block, by what is filled: the number and the count together; the
// order number with the count, and empty without it.
struct TPackRequirements
{
    bool packNumRequired = false;
    bool countRequired = false;
    bool numberRequired = false;
    bool numberDisabled = false;
};
TPackRequirements PackRequirements(const QString& packNum, const QString& count);

// The errors of an enabled package block, in the order they are reported.
QList<TPackError> PackInfoErrors(const TPackValues& values);
