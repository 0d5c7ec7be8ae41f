#pragma once

// A fresh database at version Version (made by the real chain of steps), for
// the tests of the step after it, with the checks those tests share.

#include "../StepChain.h"

#include "core/Exceptions.h"

#include <initializer_list>

template <int Version>
class ChainStepTest : public StepChainTest
{
protected:
    int chainVersion() const override { return Version; }

    // Every row of each table, as text, in a stable order: what a second run
    // must leave unchanged.
    QString dump(std::initializer_list<const char*> tables) const
    {
        QString all;
        for (const char* table : tables)
            all += QLatin1String(table) + QLatin1Char(':') +
                   Column(QStringLiteral("select t::text from %1 t order by 1").arg(QLatin1String(table))) + QLatin1Char('\n');
        return all;
    }

    // The first value, "<null>" for NULL, "<no row>" without a row.
    QString text(const QString& sql) const
    {
        const QVariant v = valueDirect(db(), sql);
        if (!v.isValid())
            return QStringLiteral("<no row>");
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // True when the table (or view) of the test's schema has the column; the
    // names are matched as the server folds unquoted names, in lower case.
    bool hasColumn(const QString& table, const QString& column) const
    {
        return Scalar(QStringLiteral("select count(*) from information_schema.columns where table_schema = "
                                     "current_schema() and table_name = lower('%1') and column_name = lower('%2')")
                          .arg(table, column))
                   .toInt() > 0;
    }

    // The number of rows of "table [where ...]".
    int count(const QString& from) const { return Scalar(QStringLiteral("select count(*) from ") + from).toInt(); }

    // The message of the error the step raises, "<no failure>" when it runs
    // through.
    QString failureOf(void (*step)())
    {
        try {
            RunStep(step);
        } catch (const Exception& e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }
};
