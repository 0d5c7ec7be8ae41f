#pragma once

#include "editing/checks/SyntaxChecker.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class TDataSet;

// What choosing a deponent in the intermediary editor does with the
// intermediary's own data.
enum class TDeponentChoice {
    Unknown,  // no such deponent: nothing is filled, the questionnaire is off
    Fill,     // the intermediary has no code yet: filled without asking
    Ask,      // another code: filled only when the user agrees
    Keep      // the same code: nothing to fill
};
TDeponentChoice ChooseDeponent(bool found, const QString& intmCode, const QString& depoCode);

// The question before another deponent's code replaces the intermediary's.
QString ReplaceIntermediaryCodeQuestion(const QString& intmCode, const QString& depoCode);

// How long the intermediary's INN may be after filling from a deponent of the
// person kind: 10 for a legal entity ("J"), 12 otherwise.
int IntermediaryInnMaxLength(const QString& personKind);

// The intermediary's own findings beyond its required fields: a code that is
// no deponent's is a warning on the code; a deponent code other than the
// intermediary's code is an error on both.
struct TIntermediaryFinding
{
    TErrorType type;
    QString text;
    bool onCode;
    bool onDepoCode;
};
QList<TIntermediaryFinding> IntermediaryFindings(const QString& intmCode, const QString& intmName,
                                                 const QString& depoCode, bool codeIsDeponent);

// "Посредник с таким кодом "<code>" в системе присутствует".
QString IntermediaryKeyErrorText(const QString& intmCode);
// What refuses the save: the refusal of a code already taken (empty when the
// code is free), then, for an empty code, the required-field text with the
// code's caption put before it, each text ending with "\r".
QString IntermediaryValidText(const QString& keyRefusal, const QString& intmCode, const QString& codeCaption);

// True when no other row of the dataset holds the current row's code (letter
// case and blanks at the ends ignored); an empty code is left to the
// required-field check.
bool IntermediaryCodeIsUnique(TDataSet& intermediaries);

// Whether the code is a person code of the depository's deponents.
bool IsDeponentCode(const QSqlDatabase& db, const QString& code);
