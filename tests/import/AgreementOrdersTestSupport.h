#pragma once

// What the tests of orders from agreements share: the chain's database with
// the counters running and the tester logged in, the participant's own code,
// one active descriptor of each of the order types 16/2 and 16/3, recorded
// message boxes and action protocol lines, and a clock that stands on one day.

#include "../documents/CountersTestSupport.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "exchange/ports/ActionLog.h"

#include <QStringList>

#include <memory>

class TRecordedActionLog final : public IActionLog
{
public:
    void AddToActionLog(const QString& line, bool) override { lines << line; }
    void ClearActionLog() override { lines.clear(); }
    void CloseActionLog() override {}
    QStringList GetActionLogLines() override { return lines; }
    int ShowExtMessage(const QString&, const QString&, int, bool, bool) override { return 1; }

    QStringList lines;
};

class AgreementOrdersTest : public CountersDocumentsTest
{
protected:
    static constexpr const char* kOwnCode = "OWN000000001";

    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QLatin1String(kOwnCode));
        ActiveDescriptor(QStringLiteral("16/2"));
        ActiveDescriptor(QStringLiteral("16/3"));
        m_messages = std::make_unique<ScopedMessageService>(messages);
        m_previousLog = SetActionLog(&actionLog);
    }

    void TearDown() override
    {
        SetActionLog(m_previousLog);
        m_messages.reset();
        CountersDocumentsTest::TearDown();
    }

    // The one active descriptor of the type.
    int Descriptor(const QString& orderType)
    {
        return Scalar(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '%1' "
                                     "and isactive = 'Y'")
                          .arg(orderType))
            .toInt();
    }

    int Count(const QString& table)
    {
        return Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

    QString OrderType(int docId)
    {
        return Scalar(QStringLiteral("select od.order_type_id from orders o join order_descriptors od "
                                     "on od.order_desc_id = o.order_desc_id where o.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // The order's column of order170 as text.
    QString Order170(int docId, const char* column)
    {
        return Scalar(QStringLiteral("select coalesce(%1::text, 'NULL') from order170 where doc_id = %2")
                          .arg(QLatin1String(column))
                          .arg(docId))
            .toString();
    }

    // A security of the code with its face value (NULL: none) and the other system's code.
    void AddSecurity(const QString& code, const QString& faceValue, const QString& rtsCode = QString())
    {
        Exec(QStringLiteral("insert into securities (security_c, face_value, rts_code) values ('%1', %2, %3)")
                 .arg(code, faceValue, rtsCode.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + rtsCode + '\''));
    }

    RecordingMessageService messages;
    TRecordedActionLog actionLog;
    ManualClock clock{QDateTime(QDate(2026, 3, 12), QTime(10, 30))};
    ScopedClock installedClock{clock};

private:
    std::unique_ptr<ScopedMessageService> m_messages;
    IActionLog* m_previousLog = nullptr;
};
