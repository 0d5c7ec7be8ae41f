#pragma once

#include "core/MsgDialogs.h"

#include <QString>

#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

// The message boxes of the workstation as widgets: the box that the flags of a
// message ask for (buttons, icon, default button) with Russian button texts,
// shown modally through ExecDialog, and afterwards the control at fault focused.

// The icon of a box.
enum class TMessageIcon { None, Stop, Question, Warning, Information };

// One button of a box: the code it answers and its text.
struct TMessageButton
{
    int code;
    QString text;
};

// What a box shows, decided from the flags alone.
struct TMessageBoxLayout
{
    TMessageIcon icon = TMessageIcon::None;
    // In the order shown: "OK"; "OK", "Отмена"; "Да", "Нет"; "Да", "Нет", "Отмена";
    // "Да", "Да для всех", "Нет", "Нет для всех".
    std::vector<TMessageButton> buttons;
    // The button that Enter presses (the second one with MB_DEFBUTTON2).
    int defaultCode = IDOK;
    // The answer when the box is closed without a button: Cancel when there is one,
    // else No for a question, else OK.
    int escapeCode = IDOK;
};
TMessageBoxLayout MessageBoxLayout(int flags);

// The text as a box shows it: each CR LF, LF CR or lone CR a line break.
QString MessageBoxText(const QString& text);

// A box of that layout, caption and text (parent: the active window when null).
std::unique_ptr<QMessageBox> CreateMessageBox(const QString& caption, const QString& text,
                                              const TMessageBoxLayout& layout, QWidget* parent = nullptr);
// The code of the button that closed the box, or the layout's escape code.
int MessageBoxAnswer(const QMessageBox& box, const TMessageBoxLayout& layout);

// The widget message service. Messages from other threads are shown by the main
// thread while the calling thread waits for the answer.
class TWidgetMessageService : public IMessageService
{
public:
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override;
};
