#pragma once

#include "core/data/DU.h"
#include "core/locks/ZeltLockEngines.h"
#include "core/locks/ZeltLocks.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"

#include "ChainTemplates.h"
#include "ThreadModule.h"
#include "TempDir.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Texts and moments show as text in test failures (the exchange tests' support prints texts alike).
#include "QStringPrinter.h"
inline void PrintTo(const QDateTime& t, std::ostream* os)
{
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}

// A fresh copy of the database the real chain makes at the current version,
// with the calling thread's DU on the test's connection and a logged-in user
// of the test's own (the session parameter "UserID").
class DocumentsTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module.emplace(db());
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(m_dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        userId = AddUser(QStringLiteral("tester"));
        ParamStore()->SetPBNI(QStringLiteral("UserID"), userId);
    }

    void TearDown() override
    {
        FreeThreadTransaction();
        FreeLogFile();
        SetParamStore(nullptr);
        m_module.reset();
        m_other = QSqlDatabase();
        DatabaseTest::TearDown();
    }

    // A user of s_users; its id.
    int AddUser(const QString& code, const QString& status = QStringLiteral("A"))
    {
        return Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('%1', '%1', '%2') "
                                     "returning user_id")
                          .arg(code, status))
            .toInt();
    }

    // A documents row written directly; its id.
    int AddDocument(const QString& kind, const QString& status = QStringLiteral("EDIT"),
                    const QString& keep = QStringLiteral("WORK"), const QString& num = QStringLiteral("1"))
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2024-03-01 10:00:00', '%1', '%4', "
                                     "'%2', '%3', 'N', 'Y') returning doc_id")
                          .arg(kind, status, keep, num))
            .toInt();
    }

    // The order type's active descriptor, made when the database has none.
    int ActiveDescriptor(const QString& orderType)
    {
        const int existing = Scalar(QStringLiteral("select coalesce(max(order_desc_id), -1) from order_descriptors "
                                                   "where order_type_id = '%1' and isactive = 'Y'")
                                        .arg(orderType))
                                 .toInt();
        if (existing > 0)
            return existing;
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                                     "select max(order_desc_id) + 1, '%1', 'Y' from order_descriptors "
                                     "returning order_desc_id")
                          .arg(orderType))
            .toInt();
    }

    // Runs the work with a module of the calling thread's own on a new session to
    // the test's database (a thread of its own needs one), closed afterwards.
    void WithOwnConnection(const QString& name, const std::function<void()>& work)
    {
        const QString connectionName = name + QLatin1Char('_') + database().name();
        std::exception_ptr failure;
        {
            QSqlDatabase connection = server().open(connectionName, database().name());
            try {
                TDU du(connection);
                du.CreateDBObjects();
                DU = &du;
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            connection.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
        if (failure)
            std::rethrow_exception(failure);
    }

    // A second session on the test's database (another workstation).
    QSqlDatabase Other()
    {
        if (!m_other.isValid())
            m_other = database().openAnother(QStringLiteral("other_") + database().name());
        return m_other;
    }

    int userId = 0;
    TempDir m_dir;

private:
    std::optional<ScopedThreadModule> m_module;
    QSqlDatabase m_other;
};

// The same on the program's shared copy, in a transaction rolled back at the
// end: for tests that only read and whose own rows go with the rollback. The
// code under test must open no transaction of its own there.
class SharedDocumentsTest : public DocumentsTest
{
protected:
    bool sharesDatabase() const override { return true; }
};

// A lock held by another workstation (the user given, computer "PC-TWO") on
// its own session while the object lives, or until Release.
class OtherWorkstationLock
{
public:
    OtherWorkstationLock(const QSqlDatabase& session, int userId, TLockTypes type, const QString& param = QString())
        : m_du(session)
    {
        m_du.CreateDBObjects();
        const TLockOwner owner{userId, QStringLiteral("PC-TWO"), QStringLiteral("/opt/zelt")};
        ResetLockEngineClass();
        TDU* own = DU;
        DU = &m_du;
        SetThreadLockOwner(&owner);
        m_taken = TLock::CreateLock(m_lock, type, param);
        SetThreadLockOwner(nullptr);
        DU = own;
    }
    ~OtherWorkstationLock() { Release(); }
    OtherWorkstationLock(const OtherWorkstationLock&) = delete;
    OtherWorkstationLock& operator=(const OtherWorkstationLock&) = delete;

    bool Taken() const { return m_taken; }
    void Release()
    {
        if (!m_lock)
            return;
        TDU* own = DU;
        DU = &m_du;
        m_lock.reset();
        DU = own;
        ResetLockEngineClass();
    }

private:
    TDU m_du;
    std::unique_ptr<TLock> m_lock;
    bool m_taken = false;
};
