#pragma once

#include "core/data/DU.h"
#include "core/data/ZeltTrans.h"

#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

// A test database with the calling thread's DU on the test's connection, and
// table control as the initial database creates it.
class DUDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table control ("
                            "  systemid    citext not null,"
                            "  varname     citext not null,"
                            "  VarValue    varchar(254),"
                            "  Description text,"
                            "  vardata     bytea,"
                            "  constraint control_key primary key (systemid, varname))"));
        m_du = std::make_unique<TDU>(db());
        m_du->CreateDBObjects();
        DU = m_du.get();
    }

    void TearDown() override
    {
        FreeThreadTransaction();
        m_du.reset();
        m_observer = QSqlDatabase();
        DatabaseTest::TearDown();
    }

    // The first value of the first row, read on a connection of its own (another
    // session: it sees only what is committed).
    QVariant Committed(const QString& sql)
    {
        if (!m_observer.isValid())
            m_observer = database().openAnother(QStringLiteral("observer_") + database().name());
        return Scalar(m_observer, sql);
    }

    std::unique_ptr<TDU> m_du;

private:
    QSqlDatabase m_observer;
};
