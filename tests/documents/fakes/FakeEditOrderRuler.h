#pragma once

#include "documents/ports/EditOrderRuler.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <QStringList>

// An edit window that is open or not, whose saving succeeds or not and
// whose checks pass except for the documents named; records every call.
class FakeEditOrderRuler final : public IEditOrderRuler
{
public:
    FakeEditOrderRuler() : m_previous(SetEditOrderRuler(this)) {}
    ~FakeEditOrderRuler() override { SetEditOrderRuler(m_previous); }

    bool ViewOrderForm(int docId, bool defaultModified) override
    {
        calls << QStringLiteral("ViewOrderForm %1").arg(docId);
        if (whileOpen)
            whileOpen(docId);
        (void)defaultModified;
        return !cancelled.contains(docId);
    }
    bool SyntaxCheck(int docId, bool messageView) override
    {
        calls << QStringLiteral("SyntaxCheck %1 %2").arg(docId).arg(messageView);
        return !failingChecks.contains(docId);
    }
    QStringList MissingPages(int docId) override { return missingPages.value(docId); }
    bool SaveAndCloseEditForm(bool mustClose) override
    {
        calls << QStringLiteral("SaveAndCloseEditForm %1").arg(mustClose);
        if (saves && mustClose)
            open = false;
        return saves;
    }
    bool AssignedEditOrder() override { return open; }
    void CloseEditOrder() override
    {
        calls << QStringLiteral("CloseEditOrder");
        open = false;
    }
    void SetEditOrderResult(int modalResult) override { calls << QStringLiteral("SetEditOrderResult %1").arg(modalResult); }

    bool open = false;
    bool saves = true;
    // The documents whose window the user cancels.
    QSet<int> cancelled;
    // What happens while a window is open.
    std::function<void(int docId)> whileOpen;
    QSet<int> failingChecks;
    // The missing-page texts of the documents named.
    QHash<int, QStringList> missingPages;
    QStringList calls;

private:
    IEditOrderRuler* m_previous;
};
