#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class TFrmErrorListCustom;

// The error window: a small tool window beside the document that holds a list
// frame, shown without being modal so that the user corrects the document
// while it stays open. Escape closes it, whichever of its controls has the
// focus; closing closes the list (its marks are written) and frees the window.
class TErrorListWindow : public QWidget
{
public:
    // Takes the frame as its child; the window belongs to the application.
    explicit TErrorListWindow(TFrmErrorListCustom* frame);

    TFrmErrorListCustom* Frame() const;
    // Called once the window is closing.
    std::function<void()> OnClosed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_frame;
};
