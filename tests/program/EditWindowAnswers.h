#pragma once

// The program's own edit window, answered as a user answers it: whichever
// command opens it (modally, inside the program's event loop), the window is
// noted with its document and tab captions, the test's hook may fill it, and
// OK is pressed. A window that OK leaves open (a check found errors, a page
// refused the save) is noted with the reason the program gave and closed
// without keeping its changes.

#include "editing/window/EditOrder.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

// What the check says when OK saves a document it found faults in (the
// recorded boxes answer that the user goes on).
inline constexpr char kCheckFoundErrors[] =
    "При проверке обнаружены ошибки, без устранения которых документ может быть не принят к исполнению.";

class EditWindowAnswers
{
public:
    EditWindowAnswers()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    // "ViewOrderForm <doc id>" for each window opened, in turn.
    QStringList calls;
    // The tab captions of each window opened, joined by "|".
    QStringList tabs;
    // The documents whose window OK did not close.
    QList<int> leftOpen;
    // Runs on the open window before OK (fills it, or asks it to stay open by
    // closing it itself).
    std::function<void(TfrmEditOrder&)> whileOpen;
    // False: Cancel instead of OK.
    bool pressOk = true;

private:
    void Poll()
    {
        auto* edit = qobject_cast<TfrmEditOrder*>(QApplication::activeModalWidget());
        if (!edit || edit == m_last || !edit->isVisible())
            return;
        m_last = edit;
        const int docId = edit->DocumentID();
        calls << QStringLiteral("ViewOrderForm %1").arg(docId);
        QStringList captions;
        if (auto* pages = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
            for (int i = 0; i < pages->count(); ++i)
                captions << pages->tabText(i);
        tabs << captions.join(QLatin1Char('|'));
        if (whileOpen)
            whileOpen(*edit);
        if (!edit->isVisible())
            return;
        if (pressOk) {
            edit->btnOk->click();
            QApplication::processEvents();
        }
        if (edit->isVisible()) {
            if (pressOk)
                leftOpen << docId;
            edit->UndoSave();
            edit->SetModified(false);
            edit->reject();
        }
    }

    QTimer m_timer;
    QPointer<TfrmEditOrder> m_last;
};
