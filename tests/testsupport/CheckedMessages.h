#pragma once

#include "core/MsgDialogs.h"

// The recorded boxes of a test that also knows which of its queued answers no
// box has taken: an answer left over would be given to the next case's first
// question, so a table of cases starts each case afresh and fails the case
// that leaves one.
class CheckedMessages : public RecordingMessageService
{
public:
    void Answer(int buttonCode)
    {
        RecordingMessageService::Answer(buttonCode);
        ++m_pending;
    }

    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override
    {
        if (m_pending > 0)
            --m_pending;
        return RecordingMessageService::ShowMessage(kind, caption, text, flags, control);
    }

    // The answers queued that no box has taken yet.
    int PendingAnswers() const { return m_pending; }

    // No message recorded and no answer queued, as at the start of a test.
    void Reset()
    {
        static_cast<RecordingMessageService&>(*this) = RecordingMessageService();
        m_pending = 0;
    }

private:
    int m_pending = 0;
};
