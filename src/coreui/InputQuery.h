#pragma once

#include <QChar>
#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QPushButton;

// The input dialog of the workstation: a caption, a word-wrapped prompt, one edit
// and the buttons OK and "Отмена", laid out in units of the main font's average
// character width cx and height cy.

// Where everything of the dialog goes (client coordinates).
struct TInputQueryLayout
{
    QSize client;
    QRect label;
    QRect edit;
    QRect ok;
    QRect cancel;
};

// MulDiv of the old platform: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// The layout for a font of cx and cy, a requested client width (0: the default
// width), the prompt's size measured word-wrapped within the label's width and a
// height of 100, and the height of the text "Ag".
TInputQueryLayout ComputeInputQueryLayout(int cx, int cy, int width, QSize measuredPrompt, int textHeight);
// The layout for the font and the prompt: the window as wide as asked (0:
// 180/4 of the font's average character width) and never narrower than the
// prompt, which is wrapped within the label's width.
TInputQueryLayout InputQueryLayoutFor(const QFontMetrics& fm, const QString& prompt, int width);

// The dialog, built from the layout for its own font.
class TInputQueryDialog : public QDialog
{
public:
    // passwordChar: when not zero the edit hides what is typed. Required: the edit's
    // background is aqua.
    TInputQueryDialog(const QString& caption, const QString& prompt, const QString& value, int width, bool required,
                      QChar passwordChar, QWidget* parent = nullptr);

    QLabel* Prompt() const { return m_prompt; }
    QLineEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    const TInputQueryLayout& Layout() const { return m_layout; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    TInputQueryLayout m_layout;
};

// Asks for a value: on OK value := the edit's text and true; otherwise false and
// value unchanged. The dialog runs through ExecDialog.
bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, int width = 0,
                  bool Required = false, QChar passwordChar = QChar());
