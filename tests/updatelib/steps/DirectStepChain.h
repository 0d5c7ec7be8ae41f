#pragma once

// Databases at versions 30 to 40 for the tests of steps 31 to 41, made from the
// chain at 29 by running the real steps one after the other, each in its own
// transaction, without the closing steps in between: the way a workstation's
// database passes these versions on its way to the current one. (The closing
// steps reload print forms that only later steps of the range create, so a run
// that stops inside the range would stop on them.)

#include "../StepChain.h"

#include "updatelib/UpdateContext.h"

#include <QSqlDatabase>

extern "C" void UpdateVersion30();
extern "C" void UpdateVersion31();
extern "C" void UpdateVersion32();
extern "C" void UpdateVersion33();
extern "C" void UpdateVersion34();
extern "C" void UpdateVersion35();
extern "C" void UpdateVersion36();
extern "C" void UpdateVersion37();
extern "C" void UpdateVersion38();
extern "C" void UpdateVersion39();
extern "C" void UpdateVersion40();
extern "C" void UpdateVersion41();

template <int Version>
class DirectChainAt : public StepChainTest
{
protected:
    int chainVersion() const override { return Version; }

    QString templateName() const override { return directTemplate(server(), Version); }

    static QString directTemplate(const TestServer& server, int version)
    {
        constexpr int kFrom = 29;
        if (version <= kFrom)
            return ChainTemplate(server, version);
        static void (*const steps[])() = {&UpdateVersion30, &UpdateVersion31, &UpdateVersion32, &UpdateVersion33,
                                          &UpdateVersion34, &UpdateVersion35, &UpdateVersion36, &UpdateVersion37,
                                          &UpdateVersion38, &UpdateVersion39, &UpdateVersion40, &UpdateVersion41};
        const QString source = directTemplate(server, version - 1);
        const QString name = ChainTemplate(server, kFrom) + QStringLiteral("_steps_to_%1").arg(version);
        TestDatabase::ensureTemplate(
            server, name,
            [version](QSqlDatabase& db) {
                InitUpdateContext(db);
                BeginUpdateTransaction();
                try {
                    steps[version - 30]();
                } catch (...) {
                    RollbackUpdateTransaction();
                    DoneUpdateContext();
                    throw;
                }
                CommitUpdateTransaction();
                DoneUpdateContext();
            },
            source);
        return name;
    }

    // Every row of each table, as text, in a stable order.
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

    bool hasColumn(const char* table, const char* column) const
    {
        return Scalar(QStringLiteral("select count(*) from information_schema.columns where table_name = '%1' and column_name = "
                                     "'%2'")
                          .arg(QLatin1String(table), QLatin1String(column)))
                   .toInt() > 0;
    }
};
