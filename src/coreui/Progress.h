#pragma once

#include "core/ProgressService.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class TabProgressBar;
class TGaugeAnimation;

// A window that shows how far long work has come.
class TfrmBaseGauge : public QDialog
{
public:
    explicit TfrmBaseGauge(QWidget* parent = nullptr);
    // Progress 0..100 or, below 0, an animation; and the text under it.
    virtual void SetProgr(int Progress, const QString& Msg);
};

// The one progress window of the main thread ("Идет обработка..."): long work
// shows where it is, or a looping picture when it cannot say, and the user sees
// that the program has not frozen. In modal style the window that was active
// is disabled while this one lives.
class TfrmGauge : public TfrmBaseGauge
{
public:
    explicit TfrmGauge(bool modalStyle);
    ~TfrmGauge() override;

    // 0 and above: the bar, capped at 100. -1, -2, -3: the first, second or
    // third animation. An empty text reads "Идет обработка данных...". The
    // window is as tall as its wrapped text needs.
    void SetProgr(int Progress, const QString& Msg) override;

    TabProgressBar* Gauge = nullptr;
    QLabel* lblText = nullptr;
    TGaugeAnimation* An = nullptr;

    // The window disabled while this one is shown, if any.
    QWidget* LastActiveForm() const { return FLastActivForm; }

private:
    QPointer<QWidget> FLastActivForm;
};

// The height of the progress window's inside: the base (the bar's, or the
// taller animation's) plus the text's.
int GaugeClientHeight(bool animation, int textHeight);
// The text shown for a message: an empty one says that data is being processed.
QString GaugeText(const QString& Msg);

// Shows or updates the window (created on first use, in modal style when asked
// at creation), brings it to the front and lets pending events run. Errors
// inside are swallowed: progress never stops the work it shows.
void ShowGauge(int Progress, const QString& Text, bool ModalStyle = false);
// Frees the window when there is one and lets pending events run.
void HideGauge();

// The program's names for the two above.
inline void ShowProgress(int percent, const QString& text, bool Modal = false)
{
    ShowGauge(percent, text, Modal);
}
inline void HideProgress()
{
    HideGauge();
}
// The window while it is shown, else nullptr.
TfrmGauge* ProgressWindow();

// The progress service of the program: the window above, not modal.
class TWidgetProgressService : public IProgressService
{
public:
    void ShowProgress(int percent, const QString& text) override { ShowGauge(percent, text); }
    void HideProgress() override { HideGauge(); }
};
