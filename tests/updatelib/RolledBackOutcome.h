#pragma once

#include "ErrorOf.h"
#include "UpdateTestSupport.h"
#include "updatelib/UpdateContext.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// What a write leaves and raises, for comparing two ways of writing the same.
// Each write runs in a transaction of the update context that is rolled back
// afterwards: after restart (run outside it, so that the sequences stand where
// they stood) and before (run through the update context, which sets its
// savepoint behind it), with the statements kept back or not. The outcome is
// the error ("(no error)") and the value of stateWritten, or, after an error,
// of stateFailed.
struct TRolledBackOutcome
{
    QSqlDatabase db;
    QString restart;
    QString stateWritten;
    QString stateFailed;

    QString operator()(const QString& before, bool kept, const std::function<void()>& write) const
    {
        execDirect(db, restart);
        BeginUpdateTransaction();
        if (!before.isEmpty())
            ExecuteStatement(before);
        SetDeferredStatements(kept);
        const QString error = ErrorOf([&] {
            write();
            SetDeferredStatements(false);
        });
        SetDeferredStatements(false);
        const QString result = error + QLatin1Char('\n') +
            valueDirect(db, error == QLatin1String("(no error)") ? stateWritten : stateFailed).toString();
        RollbackUpdateTransaction();
        return result;
    }

    // Empty when the two writes have the same outcome, kept back and not;
    // else the outcomes that differ.
    QString Difference(const QString& before, const std::function<void()>& oneByOne,
                       const std::function<void()>& together) const
    {
        QString difference;
        for (const bool kept : {false, true}) {
            const QString alone = (*this)(before, kept, oneByOne);
            const QString both = (*this)(before, kept, together);
            if (both != alone)
                difference += QStringLiteral("%1:\none by one: %2\ntogether: %3\n")
                                  .arg(kept ? QStringLiteral("kept") : QStringLiteral("not kept"), alone, both);
        }
        return difference;
    }
};
