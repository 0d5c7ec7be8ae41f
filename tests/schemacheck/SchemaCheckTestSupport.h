#pragma once

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"
#include "updatelib/InitialDatabase.h"

#include "QStringPrinter.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// The calling thread's DU on the test's database (Base a database fixture), a
// recording message service and a log file of its own; prepareDatabase runs on
// the database before the DU is made.
template <class Base>
class SchemaCheckSession : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        prepareDatabase();
        m_du = std::make_unique<TDU>(this->db());
        m_du->CreateDBObjects();
        DU = m_du.get();
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        GetLogFile()->SetBufferedLog(false);
        GetLogFile()->SetLogType(ltOrdinary);
        m_previousService = SetMessageService(&m_messages);
    }

    void TearDown() override
    {
        SetMessageService(m_previousService);
        FreeThreadTransaction();
        DU = nullptr;
        m_du.reset();
        Base::TearDown();
    }

    virtual void prepareDatabase() {}

    // What the program log holds so far.
    QString logText() const
    {
        QFile file(m_dir.file(QStringLiteral("zelt.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempDir m_dir;
    RecordingMessageService m_messages;
    std::unique_ptr<TDU> m_du;

private:
    IMessageService* m_previousService = nullptr;
};

// A fresh database (without the initial database's tables until initialDatabase()
// makes them) with the stand-ins of the tables that the checks after login read.
class SchemaCheckDatabaseTest : public SchemaCheckSession<DatabaseTest>
{
protected:
    void prepareDatabase() override { Exec(fixture(QStringLiteral("login_checks_schema.sql"))); }

    static QString fixture(const QString& name)
    {
        QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    }

    // The initial database, with the order codes' usage flag that version 41 adds
    // and the form rows that the closing steps of every update run load into.
    void initialDatabase()
    {
        ASSERT_TRUE(CreateInitialDatabase(db()));
        Exec(QStringLiteral("alter table order_codes add column if not exists in_use varchar(1)"));
        Exec(fixture(QStringLiteral("print_form_tables.sql")));
        Exec(fixture(QStringLiteral("print_form_rows.sql")));
    }

    void setStoredVersion(const QString& version)
    {
        Exec(QStringLiteral("update control set VarValue = '%1' where systemid = 'SYS' and varname = 'SCHEMA_VERSION'")
                 .arg(version));
    }
    QString storedVersion() const
    {
        return Scalar(QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
            .toString();
    }

    // The texts of the messages shown so far, in order.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : m_messages.Messages())
            texts << m.text;
        return texts;
    }
    void answerYes(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_messages.Answer(IDYES);
    }
};
