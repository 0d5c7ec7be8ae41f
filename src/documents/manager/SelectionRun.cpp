/*
 * Carries one operation through the selected documents: a question first, then an optional check,
 * then the step for each document with its progress and failures handled around it. The step's
 * answer and the user's choice after a failure decide whether the loop goes on. The progress
 * object lives on the stack of the run, so a return, a break or an exception all close the window.
 */
#include "documents/manager/SelectionRun.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "core/text/FormatText.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/ProgressDisplay.h"

bool AskForSelection(const TIntArray& Docs, const QString& Action)
{
    // An empty selection is not exempt: size 0 goes on to the question.
    if (Docs.size() == 1)
        return true;
    return LogMsgYesNo(Action + QStringLiteral(" выделенные документы?"));
}

TSelectionProgress::~TSelectionProgress()
{
    if (!m_shown)
        return;
    try {
        ProgressDisplay().HideProgress();
    } catch (...) {
        // The window is only a view of the run: closing it never changes the run's outcome.
    }
}

void TSelectionProgress::Show(int position, const QString& text)
{
    if (m_count <= 1)
        return;
    // Adding m_count - 1 before the integer division rounds up: with 3 documents positions 0, 1
    // and 2 give 0, 34 and 67.
    const int percent = (position * 100 + m_count - 1) / m_count;
    ProgressDisplay().ShowProgress(percent, text, false);
    m_shown = true;
}

bool RunSelection(const TIntArray& Docs, const TSelectionTexts& texts, bool skipEmptySelection,
                  const std::function<TSelectionStep(int docId, bool checkPermission)>& step,
                  const std::function<bool()>& afterQuestion)
{
    const int count = Docs.size();
    if (count == 0 && skipEmptySelection)
        return true;
    if (!AskForSelection(Docs, QString::fromUtf8(texts.Action)))
        return true;
    // An empty std::function tests as false, so a run without afterQuestion goes straight to the
    // documents.
    if (afterQuestion && !afterQuestion())
        return false;

    bool result = true;
    TSelectionProgress progress(count);
    for (int i = 0; i < count; ++i) {
        progress.Show(i, FormatText(QString::fromUtf8(texts.Progress), {i + 1, count}));
        try {
            const TSelectionStep done = step(Docs.at(i), i == 0);
            if (done == TSelectionStep::Refused)
                return false;
            if (done == TSelectionStep::Skipped)
                result = false;
        } catch (const Exception& e) {
            AppFlasher().StartAppFlasher(false);
            // Rethrows the step's own exception with its type kept; after the last document there
            // is nothing left to continue with, so no question is asked.
            if (i == count - 1)
                throw;
            const bool goOn = LogMsgBox(QString::fromUtf8(texts.ErrorHead) + e.message() + QStringLiteral("\r")
                                            + QString::fromUtf8(texts.ContinueQuestion),
                                        nullptr, MB_YESNO | MB_ICONWARNING)
                              == IDYES;
            AppFlasher().StopAppFlasher();
            // Leaving here returns the result as the earlier documents set it.
            if (!goOn)
                break;
        }
    }
    return result;
}
