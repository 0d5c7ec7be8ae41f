/*
 * Turns progress reports into a list of texts, so a test can check the steps and the final hiding
 * in order.
 */
#pragma once

#include "documents/ports/ProgressDisplay.h"

#include <QStringList>

// Records "<percent>% <text>" for each show and "hide".
class FakeProgressDisplay final : public IProgressDisplay
{
public:
    FakeProgressDisplay() : m_previous(SetProgressDisplay(this)) {}
    ~FakeProgressDisplay() override { SetProgressDisplay(m_previous); }

    void ShowProgress(int percent, const QString& text, bool) override
    {
        // Percent 50 with the text "Loading" is logged as "50% Loading".
        calls << QStringLiteral("%1% %2").arg(percent).arg(text);
    }
    void HideProgress() override { calls << QStringLiteral("hide"); }

    QStringList calls;

private:
    IProgressDisplay* m_previous;
};
