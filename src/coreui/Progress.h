#pragma once

#include "core/ProgressService.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

// The one progress window of the main thread ("Идет обработка..."): long work shows
// where it is, and the window lets the user see that the program has not frozen.
class TProgressWindow : public QDialog
{
public:
    explicit TProgressWindow(bool modal);
    void SetProgress(int percent, const QString& text);
    QProgressBar* Bar() const { return m_bar; }
    QLabel* Label() const { return m_label; }

private:
    QProgressBar* m_bar;
    QLabel* m_label;
};

// Shows or updates the window (created on first use, modal when asked at
// creation), brings it to the front and lets pending events run. Errors inside are
// swallowed: progress never stops the work it shows.
void ShowProgress(int percent, const QString& text, bool Modal = false);
// Frees the window when there is one and lets pending events run.
void HideProgress();
// The window while it is shown, else nullptr.
TProgressWindow* ProgressWindow();

// The progress service of the program: the window above, not modal.
class TWidgetProgressService : public IProgressService
{
public:
    void ShowProgress(int percent, const QString& text) override { ::ShowProgress(percent, text); }
    void HideProgress() override { ::HideProgress(); }
};
