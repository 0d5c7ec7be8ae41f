#pragma once

// What the tests of versions 137 to 148 share: a database made by the real
// chain up to kStepsBaseVersion, on which the steps run in their order (or a
// routine of one step alone), and the check that the tables and routines of
// earlier versions that a step builds on are there (a test whose step needs one
// that the chain does not make yet is skipped, naming what is missing).

#include "LaterStepsFixture.h"

#include <QStringList>

#include <initializer_list>

// The highest version the chain reaches with every step before it built; it
// rises to 137 once the steps of 108 to 136 are all there.
constexpr int kStepsBaseVersion = 107;

class Steps137To148Test : public ChainStepTest<kStepsBaseVersion>
{
protected:
    // The names among those given of which the database has neither a table
    // or view nor a routine; "table.column" names a column of a table.
    QString missing(std::initializer_list<const char*> names) const
    {
        QStringList absent;
        for (const char* name : names) {
            const QString n = QString::fromLatin1(name);
            bool present = false;
            if (n.contains(QLatin1Char('.')))
                present = hasColumn(n.section(QLatin1Char('.'), 0, 0), n.section(QLatin1Char('.'), 1));
            else
                present = Scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace s on s.oid = "
                                                "c.relnamespace where s.nspname = current_schema() and c.relname = lower('%1')")
                                     .arg(n))
                                  .toInt() > 0 ||
                          Scalar(QStringLiteral("select count(*) from pg_proc p join pg_namespace s on s.oid = "
                                                "p.pronamespace where s.nspname = current_schema() and p.proname = lower('%1')")
                                     .arg(n))
                                  .toInt() > 0;
            if (!present)
                absent << n;
        }
        return absent.join(QStringLiteral(", "));
    }

    // Descriptors that earlier versions register, for tests that link them.
    void ensureDescriptors(std::initializer_list<int> ids) const
    {
        for (int id : ids)
            Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (%1, 'T%1', 'Y') "
                                "on conflict do nothing")
                     .arg(id));
    }

    // The values of a one-column select, in byte order whatever the server's
    // collation and the column's type (codes with "_" and "/" sort apart).
    QString sortedColumn(const QString& select) const
    {
        return Column(QStringLiteral("select v from (%1) q(v) order by v::text collate \"C\"").arg(select));
    }

    // The message of the server's refusal of the statement, "<no failure>".
    QString serverError(const QString& sql) const { return ServerError(db(), sql); }
};

// Skips the test while an earlier version's table or routine is missing.
#define SKIP_UNLESS_PRESENT(...)                                                                                   \
    do {                                                                                                           \
        const QString absent_ = missing({__VA_ARGS__});                                                            \
        if (!absent_.isEmpty())                                                                                    \
            GTEST_SKIP() << "needs what earlier versions make: " << absent_.toStdString();                        \
    } while (false)
