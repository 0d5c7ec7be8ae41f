#pragma once

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "mainwindow/AdditionalConnections.h"

#include "../documents/DocumentsTestSupport.h"

#include <QFile>

#include <memory>

// A fresh copy of the current database with the calling thread's DU on it, a
// logged-in tester, the additional connections cloned from the test's
// connection, and the boxes answered by the test.
class MainWindowDbTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_connections = std::make_unique<TConnectionCollection>(db());
        m_previousConnections = SetAdditionalConnections(m_connections.get());
        m_messages = std::make_unique<ScopedMessageService>(messages);
    }

    void TearDown() override
    {
        m_messages.reset();
        if (m_connections) {
            SetAdditionalConnections(m_previousConnections);
            m_connections.reset();
        }
        DocumentsTest::TearDown();
    }

    // What the program log holds so far.
    QString LogText() const
    {
        GetLogFile()->FlushBuffer();
        QFile file(GetLogFile()->FileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    RecordingMessageService messages;

private:
    std::unique_ptr<TConnectionCollection> m_connections;
    TConnectionCollection* m_previousConnections = nullptr;
    std::unique_ptr<ScopedMessageService> m_messages;
};
