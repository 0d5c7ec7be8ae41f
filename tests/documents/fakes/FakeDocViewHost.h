/*
 * Takes the place of the window that shows documents and logs what it is asked to display, so a
 * test can compare the order of calls.
 */
#pragma once

#include "documents/ports/DocViewHost.h"
#include "ScopedPort.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

// Records every call; lends one object as each tool bar.
class FakeDocViewHost final : public ScopedPort<IDocViewHost, SetDocViewHost>
{
public:
    void ShowDocInMainView(int docId, int categoryId) override
    {
        calls << QStringLiteral("ShowDocInMainView %1 %2").arg(docId).arg(categoryId);
    }
    QObject* LentToolBar(const QString& name) override
    {
        calls << QStringLiteral("LentToolBar %1").arg(name);
        // The single object is renamed at each loan, so a pointer lent earlier then carries the
        // latest name too.
        toolBar.setObjectName(name);
        // The fake keeps ownership: borrowers must not delete the object or use it once the fake
        // is gone.
        return &toolBar;
    }
    void CloseToolBarForm(const QString& name) override { calls << QStringLiteral("CloseToolBarForm %1").arg(name); }
    void ShowFilePanel(const QString& fileName, QObject*) override
    {
        calls << QStringLiteral("ShowFilePanel %1").arg(QFileInfo(fileName).fileName());
    }
    void FillOrderListFields(int docId) override { calls << QStringLiteral("FillOrderListFields %1").arg(docId); }
    // Cursor changes leave no entry, so they do not disturb the expected call sequence.
    void SetWaitCursor(bool) override {}

    QObject toolBar;
    QStringList calls;
};
