#pragma once

#include <QString>
#include <QStringList>

// The rules of the order change pages (order 530) over plain values: the new
// status by the changed order's operation code, the parameter rows that
// repeat a name, and the texts of the parameter editor's checks.

// How the new status is checked: required for a replacement code, to stay
// empty for any other code; no rule before an operation code is known.
enum class TOrder530StatusRule { None, Required, MustStayEmpty };
TOrder530StatusRule Order530StatusRule(const QString& operationCode, const QStringList& replaceCodes);

// The operation code has no parameter in use.
QString Order530BadOperationMessage(const QString& operationCode);

// The names that more than one row holds, each once, in the order they first repeat.
QStringList Order530RepeatedParameters(const QStringList& names);
QString Order530RepeatedMessage(const QString& name);

// The editor's text of what a row lacks: the base's text, then each missing
// part on its own line.
QString Order530ParamValidText(const QString& baseText, const QString& code, const QString& value);

// The name a parameter is reported and counted by: its name, or its code
// when the directory gives it none.
QString Order530ShownParameterName(const QString& name, const QString& code);

// The parameter is not one of the operation's; the value is not one of the parameter's.
QString Order530BadParameterMessage(const QString& orderType, const QString& name);
QString Order530BadValueMessage(const QString& name, const QString& value);
