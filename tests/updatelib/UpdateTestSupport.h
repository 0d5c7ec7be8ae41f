#pragma once

#include "TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <ostream>
#include <stdexcept>

#include "QStringPrinter.h"

// Runs a statement on a connection directly (not through the update context);
// a failure fails the test.
inline void execDirect(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// The first value of the first row of a select run directly, or an invalid
// variant when there is no row.
inline QVariant valueDirect(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q.next() ? q.value(0) : QVariant();
}

// The first column of every row of a select run directly.
inline QStringList columnDirect(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// A fresh database with the update context open on it; the protocol lines are
// recorded in `protocol`.
class UpdateContextFixture : public DatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QStringList protocol;
};

// A fresh initial database with table fake_steps, where version steps record
// the version they ran for: the steps of the fake library and the tests' own.
class VersionStepsFixture : public DatabaseTest
{
protected:
    void SetUp() override;

    // The schema version stored in control, written and read directly.
    void setStoredVersion(const QString& version) const;
    QString storedVersion() const;
    // What the steps recorded, in the order they ran.
    QStringList stepsRun() const;
    void clearStepsRun() const;
};
