/*
 * Names are checked and returned unquoted, while values become quoted literals.
 */
#include "updatelib/SqlNames.h"

#include "core/Exceptions.h"

#include <QRegularExpression>

QString SqlName(const QString& name)
{
    // At most one dot: a.b passes, a.b.c raises.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    if (!plain.match(name).hasMatch())
        throw EAssertionFailed(QStringLiteral("Недопустимое имя объекта базы данных: \"%1\"").arg(name));
    return name;
}

QString SqlLiteral(const QString& text)
{
    QString s = text;
    // Runs before the enclosing apostrophes are added, which must stay single: it's becomes
    // 'it''s'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}
