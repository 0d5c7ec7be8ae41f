#pragma once

// What the registrar, issuer and participant editors' tests share: the
// directories they open, and the message boxes with the control each names.

#include "core/MsgDialogs.h"
#include "directories/window/ShowDirectory.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

// Records the directories opened while it lives, in place of the window.
class TOpenedDirectories
{
public:
    TOpenedDirectories()
        : m_previous(SetShowDirectoryHook([this](const TShowDirectoryRequest& request) { m_opened.push_back(request); }))
    {
    }
    ~TOpenedDirectories() { SetShowDirectoryHook(m_previous); }
    TOpenedDirectories(const TOpenedDirectories&) = delete;
    TOpenedDirectories& operator=(const TOpenedDirectories&) = delete;

    const std::vector<TShowDirectoryRequest>& Opened() const { return m_opened; }

private:
    std::vector<TShowDirectoryRequest> m_opened;
    TShowDirectoryHook m_previous;
};

// Answers the boxes as queued and keeps, for each, the name of the control it
// gives the focus back to.
class TBoxesWithControls : public RecordingMessageService
{
public:
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override
    {
        m_controls << (control ? control->objectName() : QString());
        return RecordingMessageService::ShowMessage(kind, caption, text, flags, control);
    }
    const QStringList& Controls() const { return m_controls; }

private:
    QStringList m_controls;
};
