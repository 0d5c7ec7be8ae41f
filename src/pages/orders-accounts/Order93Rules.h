#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The rules of the order changing the parameters of a depo account or of
// its section (order 93) over plain values: the lookups of the account and
// the section with their codes bound, how a stored value is shown, the
// section rules of the second format, and the checks of one parameter line
// with their texts.

// A lookup's statement with the values bound to its parameters (:p0, :p1 ...
// in order) and its dialog's caption.
struct TOrder93Lookup
{
    QString sql;
    std::vector<QVariant> values;
    QString caption;
};

// The account types whose parameters the order changes; the eleventh is the
// Cyrillic capital А.
const QStringList& Order93AccountTypes();
// The accounts of those types, of the depositor when one is given.
TOrder93Lookup Order93AccountLookup(const QString& depositor);
// The statement that finds the depositor of an account of those types (:p0 the account).
QString Order93DepositorOfAccountSql();
// The second format's sections: those of the depositor's account of type "L".
TOrder93Lookup Order93SectionLookupL(const QString& depositor, const QString& account);
// The third format's sections: those of the chosen account (of the depositor when one is given).
TOrder93Lookup Order93SectionLookupOfAccount(const QString& depositor, const QString& account);

// The value as the list shows it: a date parameter (type "2") stored as
// "yyyy-mm-dd" as "dd.mm.yyyy", any other value as stored.
QString Order93ShownValue(const QString& paramType, const QString& stored);

// One parameter line of the order.
struct TOrder93Line
{
    QString account;
    QString section;
    QString code;
    QString value;
};
// What the directories say of a line's parameter and codes.
struct TOrder93LineFacts
{
    // The parameter is in the directory: its name and whether its value is required.
    bool paramFound = false;
    QString paramName;
    bool required = false;
    // The values in use of a parameter with a list of values (none: any value).
    QStringList values;
    // The third format's facts.
    bool accountTypeAllowed = true;
    bool intermediaryKnown = true;
    bool admittedForObject = true;
};
// Whose an error of a line is: the line by its account, section, code and
// value; the line by its code; the list itself.
enum class TOrder93ErrorTarget { Line, Code, List };
struct TOrder93LineError
{
    QString text;
    TOrder93ErrorTarget target = TOrder93ErrorTarget::Line;
    // Reported under the page's tab (else under none).
    bool pageTab = true;
};
// The errors of a line: the second format's checks, and with thirdFormat the
// third's after them. No error: the line passes.
std::vector<TOrder93LineError> Order93LineErrors(const TOrder93Line& line, const TOrder93LineFacts& facts,
                                                 bool thirdFormat);

// The index of the first line with an error, each line's errors listed by
// errorsOf; -1 when every line passes. The walk stops there.
template <class ErrorsOf>
int Order93FirstFailingLine(int lineCount, ErrorsOf errorsOf)
{
    for (int i = 0; i < lineCount; ++i)
        if (!errorsOf(i).empty())
            return i;
    return -1;
}

// The second format's section rules: a section on an account that is not
// of type "L", and the client's questionnaire parameter without a section.
bool Order93SectionOnNonLAccount(const QString& section, bool accountIsNotL);
bool Order93QuestionnaireWithoutSection(bool hasQuestionnaireLine, const QString& section);
inline const QString kOrder93QuestionnaireParam = QStringLiteral("CLIENT_COD");

QString Order93EmptyListMessage();
QString Order93SectionOnlyForLMessage();
QString Order93QuestionnaireMessage();
