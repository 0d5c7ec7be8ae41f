/*
 * Keeps one progress window from the first update until it is hidden, and switches it between a
 * bar and a looping animation. ShowGauge creates the window when there is none and hands the
 * progress to SetProgr, which refits the window to its text and runs pending events, so that it is
 * painted while the caller's work holds the thread. The window is kept in a static QPointer, which
 * turns null if the window is deleted elsewhere. Since these calls run events, other handlers of
 * the program can run inside them.
 */
#include "coreui/Progress.h"

#include "coreui/GaugeAnimation.h"
#include "coreui/TabProgressBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int kClientWidth = 321;
// Where the text starts and how tall the window is before its text, with the
// bar and with the taller animation. The base heights count the caption and
// frame of the window as well; the inside is that much lower.
constexpr int kBarTextTop = 38;
constexpr int kBarBaseHeight = 85;
constexpr int kAnimationTextTop = 65;
constexpr int kAnimationBaseHeight = 110;
constexpr int kCaptionAndFrame = 27;

QPointer<TfrmGauge>& window()
{
    static QPointer<TfrmGauge> w;
    return w;
}

// Centres the window over the main window, or the screen when there is none.
void CentreOver(QWidget* window, QWidget* over)
{
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

TfrmBaseGauge::TfrmBaseGauge(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBaseGauge"));
}

void TfrmBaseGauge::SetProgr(int, const QString&)
{
}

int GaugeClientHeight(bool animation, int textHeight)
{
    // With one line of text 14 high the bar needs 85 - 27 + 14 = 72 and the animation 110 - 27 +
    // 14 = 97.
    return (animation ? kAnimationBaseHeight : kBarBaseHeight) - kCaptionAndFrame + textHeight;
}

QString GaugeText(const QString& Msg)
{
    return Msg.isEmpty() ? QStringLiteral("Идет обработка данных...") : Msg;
}

TfrmGauge::TfrmGauge(bool modalStyle)
{
    setObjectName(QStringLiteral("frmGauge"));
    setWindowTitle(QStringLiteral("Идет обработка..."));
    // A dialog frame with a caption and no buttons in it: the work ends the window, not the user.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    Gauge = new TabProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setGeometry(10, 5, 301, 24);
    Gauge->SetGradientFill(true);
    QFont bold = Gauge->font();
    bold.setBold(true);
    Gauge->setFont(bold);
    An = new TGaugeAnimation(this);
    An->setObjectName(QStringLiteral("An"));
    An->setGeometry(12, 3, 300, 56);
    An->hide();
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblText->setWordWrap(true);
    lblText->setGeometry(0, kBarTextTop, kClientWidth, 14);
    setFixedSize(kClientWidth, GaugeClientHeight(false, 14));
    if (modalStyle) {
        // Taken before this window is shown, while the user's own window is still the active one.
        // Disabling that window is all the modal style does: setModal stays false, so other
        // windows go on taking input.
        FLastActivForm = QApplication::activeWindow();
        if (FLastActivForm)
            FLastActivForm->setEnabled(false);
    }
    CentreOver(this, FLastActivForm ? FLastActivForm.data() : QApplication::activeWindow());
}

TfrmGauge::~TfrmGauge()
{
    if (FLastActivForm) {
        // Clicks and keys that piled up for the disabled window are delivered now, while it still
        // ignores them; enabled first, it would act on them.
        QCoreApplication::processEvents();
        // Tested again because the events just run may have deleted that window, which clears the
        // pointer.
        if (FLastActivForm)
            FLastActivForm->setEnabled(true);
    }
}

void TfrmGauge::SetProgr(int Progress, const QString& Msg)
{
    const bool animation = Progress < 0;
    if (animation) {
        Gauge->hide();
        An->Stop();
        // The sign is dropped to get the kind: -2 shows kind 2, and anything below -3 is held to
        // kind 3 by SetKind. The animation keeps its frame over Stop and Start, so a repeated call
        // does not begin the picture anew.
        An->SetKind(-Progress);
        An->show();
        An->Start();
    } else {
        Gauge->show();
        An->hide();
        An->Stop();
        Gauge->SetPercent(qMin(Progress, 100));
    }
    const QString text = GaugeText(Msg);
    // The height of 14 is just where measuring starts: with word wrap the resulting rectangle
    // grows with the number of lines, and both the label and the window take their height from it.
    const int textHeight = QFontMetrics(lblText->font())
                               .boundingRect(QRect(0, 0, lblText->width(), 14),
                                             Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextExpandTabs, text)
                               .height();
    lblText->setGeometry(0, animation ? kAnimationTextTop : kBarTextTop, kClientWidth, textHeight);
    // A new text is painted at once, without waiting for the event loop; an unchanged one is left
    // alone, which spares a repaint on frequent updates.
    if (lblText->text() != text) {
        lblText->setText(text);
        lblText->repaint();
    }
    setFixedSize(kClientWidth, GaugeClientHeight(animation, textHeight));
    if (!isActiveWindow())
        show();
    QCoreApplication::processEvents();
}

void ShowGauge(int Progress, const QString& Text, bool ModalStyle)
{
    try {
        QPointer<TfrmGauge>& w = window();
        if (!w)
            w = new TfrmGauge(ModalStyle);
        w->show();
        w->SetProgr(Progress, Text);
        w->raise();
    } catch (...) {
        // The progress shown is never worth stopping the work for.
    }
    QCoreApplication::processEvents();
}

void HideGauge()
{
    if (TfrmGauge* w = window()) {
        // Cleared before the delete because the destructor may run pending events: a HideGauge
        // called from one of them then finds no window and cannot delete it a second time.
        window() = nullptr;
        try {
            delete w;
        } catch (...) {
        }
    }
    QCoreApplication::processEvents();
}

TfrmGauge* ProgressWindow()
{
    return window().data();
}
