#include "coreui/Progress.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QPointer<TProgressWindow>& window()
{
    static QPointer<TProgressWindow> w;
    return w;
}

} // namespace

TProgressWindow::TProgressWindow(bool modal)
    : QDialog(QApplication::activeWindow())
{
    setWindowTitle(QStringLiteral("Идет обработка..."));
    setModal(modal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    resize(360, 90);
}

void TProgressWindow::SetProgress(int percent, const QString& text)
{
    m_bar->setValue(qBound(0, percent, 100));
    m_label->setText(text);
}

void ShowProgress(int percent, const QString& text, bool Modal)
{
    try {
        QPointer<TProgressWindow>& w = window();
        if (!w)
            w = new TProgressWindow(Modal);
        w->SetProgress(percent, text);
        w->show();
        w->raise();
    } catch (...) {
    }
    QCoreApplication::processEvents();
}

void HideProgress()
{
    try {
        delete window().data();
        window() = nullptr;
    } catch (...) {
    }
    QCoreApplication::processEvents();
}

TProgressWindow* ProgressWindow()
{
    return window().data();
}
