/*
 * Shows a fixed-size picture and fades it in by stepping the window opacity. The constructor
 * centres the form on the primary screen and leaves it fully transparent, so the caller shows it
 * first and then runs the fade, which blocks until the last step.
 */
#include "updater/FormLogo.h"

#include "core/MsgDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

// The splash picture lives in the static library's resources.
static void initResources()
{
    // Resources inside a static library are not registered on their own; without this the picture
    // path finds nothing.
    Q_INIT_RESOURCE(updater);
}

TfrmLogo::TfrmLogo(QWidget* parent) : QDialog(parent)
{
    initResources();
    setWindowTitle(ApplicationTitle());
    setFont(QFont(QStringLiteral("Tahoma")));
    setFixedSize(793, 572);

    ImgLogo = new QLabel(this);
    ImgLogo->setPixmap(QPixmap(QStringLiteral(":/updater/logo.jpg")));
    ImgLogo->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImgLogo);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SetAlphaBlendValue(0);
}

void TfrmLogo::SetAlphaBlendValue(int value)
{
    FAlphaBlendValue = value;
    setWindowOpacity(value / 255.0);
}

void TfrmLogo::SlowlyShow(int stepDelayMs)
{
    for (int value = 0; value <= 255; ++value) {
        SetAlphaBlendValue(value);
        if (stepDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(stepDelayMs));
        // The loop holds the thread, so the form gets its paint events only here.
        QCoreApplication::processEvents();
    }
}
