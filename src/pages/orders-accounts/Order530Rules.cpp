/*
 * Holds the decisions and message texts behind the order change checks as plain functions. They
 * use no database and no controls: callers read the values first and pass them in, so each result
 * depends on the arguments alone.
 */
#include "pages/orders-accounts/Order530Rules.h"

#include <QHash>

TOrder530StatusRule Order530StatusRule(const QString& operationCode, const QStringList& replaceCodes)
{
    const QString code = operationCode.trimmed();
    if (code.isEmpty())
        return TOrder530StatusRule::None;
    // Both sides are trimmed, so padded codes still match. With an empty list any known code ends
    // in MustStayEmpty.
    for (const QString& replace : replaceCodes)
        if (replace.trimmed() == code)
            return TOrder530StatusRule::Required;
    return TOrder530StatusRule::MustStayEmpty;
}

QString Order530BadOperationMessage(const QString& operationCode)
{
    return QStringLiteral("Недопустимый код операции \"%1\" изменяемого поручения").arg(operationCode);
}

QStringList Order530RepeatedParameters(const QStringList& names)
{
    QHash<QString, int> counts;
    QStringList repeated;
    for (const QString& name : names)
        if (++counts[name] == 2)
            repeated << name;
    return repeated;
}

QString Order530RepeatedMessage(const QString& name)
{
    return QStringLiteral("Параметр '%1' повторяется в поручении").arg(name);
}

QString Order530ParamValidText(const QString& baseText, const QString& code, const QString& value)
{
    QString text = baseText;
    if (code.trimmed().isEmpty())
        text += QStringLiteral(" - Не указан код параметра\r\n");
    if (value.trimmed().isEmpty())
        text += QStringLiteral(" - Не указано новое значение параметра\r\n");
    return text;
}

QString Order530ShownParameterName(const QString& name, const QString& code)
{
    return name.trimmed().isEmpty() ? code : name;
}

QString Order530BadParameterMessage(const QString& orderType, const QString& name)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the first text is kept
    // as it is.
    return QStringLiteral("Для кода операции '%1' указан недопустимый изменяемый параметр поручения '%2'")
        .arg(orderType, name);
}

QString Order530BadValueMessage(const QString& name, const QString& value)
{
    return QStringLiteral("Для параметра '%1' указано недопустимое значение '%2'").arg(name, value);
}
