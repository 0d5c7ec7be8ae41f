#pragma once

#include "UpdateTestSupport.h"

#include <QSqlRecord>

// Every row of the select as one text, columns separated by "|", NULL as
// "<null>"; a failing select fails the test.
inline QStringList rowsDirect(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    QStringList result;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        result << values.join(QLatin1Char('|'));
    }
    return result;
}
