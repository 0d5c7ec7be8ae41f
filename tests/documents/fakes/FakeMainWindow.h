/*
 * Logs requests made to the main window in call order without showing anything, and hands the port
 * back to the window it displaced when destroyed.
 */
#pragma once

#include "documents/ports/MainWindow.h"

#include <QStringList>

// Records "ShowSendDocsForm" and "RefreshDocList".
class FakeMainWindow final : public IMainWindow
{
public:
    FakeMainWindow() : m_previous(SetMainWindow(this)) {}
    ~FakeMainWindow() override { SetMainWindow(m_previous); }

    void ShowSendDocsForm() override { calls << QStringLiteral("ShowSendDocsForm"); }
    void RefreshDocList() override { calls << QStringLiteral("RefreshDocList"); }

    QStringList calls;

private:
    IMainWindow* m_previous;
};
