#pragma once

// The database the registration sets of versions 25 to 41 first run on: the
// real chain to version 24.

#include "ChainStepTest.h"

#include <QStringList>

class RegistrationSetsTest : public ChainStepTest<24>
{
protected:
    // Every row of each table as text, table by table, in a fixed order: what
    // a repeated run must leave unchanged.
    QStringList dump(const QStringList& tables) const
    {
        QStringList rows;
        for (const QString& table : tables) {
            rows << QStringLiteral("== ") + table;
            rows << columnDirect(db(), QStringLiteral("select (x.*)::text from %1 x order by 1").arg(table));
        }
        return rows;
    }

    bool hasTable(const QString& table) const
    {
        return valueDirect(db(), QStringLiteral("select to_regclass('%1') is not null").arg(table)).toBool();
    }
};
