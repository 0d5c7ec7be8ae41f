#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

#include <functional>

// Running one operation over the documents the user selected in the list:
// one question for the whole selection, the shared progress window for more
// than one document, and a question whether to go on when a document fails.

// True without asking for exactly one document; otherwise asks (Yes/No,
// logged) the action followed by " выделенные документы?".
bool AskForSelection(const TIntArray& Docs, const QString& Action);

// The progress window while a selection of more than one document runs:
// shown for each document, hidden when the run ends however it ends.
class TSelectionProgress
{
public:
    explicit TSelectionProgress(int count) : m_count(count) {}
    ~TSelectionProgress();
    TSelectionProgress(const TSelectionProgress&) = delete;
    TSelectionProgress& operator=(const TSelectionProgress&) = delete;

    // Shows the text at the document's position (0-based) with the share of
    // the documents before it, rounded up.
    void Show(int position, const QString& text);

private:
    int m_count;
    bool m_shown = false;
};

// What the operation did with one document of a selection.
enum class TSelectionStep { Done, Refused, Skipped };

// The texts of a selection run; each progress text has the placeholders of
// the position (1-based) and the count.
struct TSelectionTexts
{
    const char* Action;
    const char* Progress;
    const char* ErrorHead;
    const char* ContinueQuestion;
};

// Runs the step for every document in order; the right is checked at the
// first document only (the step's second argument). Refused stops the run
// with False; Skipped goes on and makes the result False. A document that
// fails with an exception flashes the main window; the last one's exception
// passes to the caller, for any other the user is asked the error head, the
// message and the continuation question, and No stops the run. Without
// documents the run asks its question and does nothing, unless
// skipEmptySelection, when it does nothing at all.
// afterQuestion, when given, runs once the user has agreed, before the first
// document; False from it ends the run with False.
bool RunSelection(const TIntArray& Docs, const TSelectionTexts& texts, bool skipEmptySelection,
                  const std::function<TSelectionStep(int docId, bool checkPermission)>& step,
                  const std::function<bool()>& afterQuestion = {});
