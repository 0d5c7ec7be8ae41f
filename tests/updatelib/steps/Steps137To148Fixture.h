#pragma once

// What the tests of versions 137 to 148 share: a database at 137 made by the
// real chain, on which the steps run in their order (or a routine of one step
// alone), and the check that the tables and routines of earlier versions that
// a step builds on are there (a test whose step needs one that the chain does
// not make yet is skipped, naming what is missing).

#include "LaterStepsFixture.h"

#include <QStringList>

#include <initializer_list>

class Steps137To148Test : public ChainStepTest<137>
{
protected:
    // The names among those given of which the database has neither a table
    // or view nor a routine.
    QString missing(std::initializer_list<const char*> names) const
    {
        QStringList absent;
        for (const char* name : names) {
            const QString n = QString::fromLatin1(name);
            const bool present =
                Scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace s on s.oid = c.relnamespace "
                                      "where s.nspname = current_schema() and c.relname = lower('%1')")
                           .arg(n))
                        .toInt() > 0 ||
                Scalar(QStringLiteral("select count(*) from pg_proc p join pg_namespace s on s.oid = p.pronamespace "
                                      "where s.nspname = current_schema() and p.proname = lower('%1')")
                           .arg(n))
                        .toInt() > 0;
            if (!present)
                absent << n;
        }
        return absent.join(QStringLiteral(", "));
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
