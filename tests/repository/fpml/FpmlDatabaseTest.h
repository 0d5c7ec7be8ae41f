#pragma once

#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"

#include "ChainTemplates.h"
#include "QStringPrinter.h"
#include "TempDir.h"
#include "ThreadModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A fresh copy of the chain's database with the thread's data module on it,
// the program log and the parameter store ("TempDir" a folder of the test's).
class FpmlDatabaseTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module.emplace(db());
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), dir.path());
    }

    void TearDown() override
    {
        FreeLogFile();
        SetParamStore(nullptr);
        m_module.reset();
        DatabaseTest::TearDown();
    }

    int AddDocument(const QString& kind = QStringLiteral("REPOZIT2"))
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-03-01 10:00:00', '%1', '1', "
                                     "'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(kind))
            .toInt();
    }

    // A document version of the message type (the newest), with the format's product set.
    int FormatOf(const QString& orderType, const QString& outForm)
    {
        Exec(QStringLiteral("update order_codes set out_form = %1 where order_type_id = '%2'")
                 .arg(outForm.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + outForm + QLatin1Char('\''),
                      orderType));
        return Scalar(QStringLiteral("select coalesce(max(doc_version_id), -1) from v_doc_version_xml "
                                     "where order_type_id = '%1'")
                          .arg(orderType))
            .toInt();
    }

    TempDir dir;

private:
    std::optional<ScopedThreadModule> m_module;
};
