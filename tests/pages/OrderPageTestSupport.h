#pragma once

// What the tests of an order's page on a copy of the chain's database share:
// the program's log and counters (new list rows take their keys from them),
// an order in EDIT of the descriptor, and the user's typing.
#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "editing/controls/CodeEdit.h"

#include "../editing/EditingTestSupport.h"
#include "../editing/ProgramLogCapture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <memory>

// The user types the text into the edit and leaves it.
inline void TypeIntoEdit(QWidget* control, const QString& text)
{
    QWidget* target = control;
    if (auto* code = dynamic_cast<TCodeEdit*>(control))
        target = code->Edit();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(target, &in);
    auto* line = static_cast<QLineEdit*>(target);
    line->setText(text);
    line->setModified(true);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(target, &out);
    QApplication::processEvents();
}

class OrderPageTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_log.Start();
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
    }

    void TearDown() override
    {
        FreeCounterList();
        m_connections.reset();
        m_log.Stop();
        EditingDatabaseTest::TearDown();
    }

    // An order of the descriptor in EDIT, dated 1 December 2026; its id.
    int AddEditOrder(int descriptor, const QString& number)
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                              "10:00:00', 'ORDER', '%1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                                   .arg(number))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(doc).arg(descriptor));
        return doc;
    }

    ProgramLogCapture m_log;

private:
    std::unique_ptr<TConnectionCollection> m_connections;
};
