#pragma once

#include <QString>

class QLabel;
class QWidget;
class TCodeEdit;

// The texts of the usual check results, and the checks of the base page that
// report them into the program's error list (SyntaxChecker.h).

// "Обязательное поле "<caption>" должно быть заполнено".
QString RequiredFieldMessage(const QString& caption);
// "В поле "<caption>" должно быть значение длиной <length> символов".
QString FieldLengthMessage(const QString& caption, int length);
// A label's text as a caption: every "&" removed, line breaks as blanks, runs
// of blanks as one, the ends trimmed.
QString LabelCaption(const QLabel* label);
// The caption of a control: the texts of the labels beside it (on its parent)
// whose buddy it is, joined with blanks and cleaned as LabelCaption does;
// without such a label, the control's object name.
QString ControlCaption(const QWidget* control);
// RequiredFieldMessage of the control's caption.
QString ControlRequiredMessage(const QWidget* control);

// True when the control's text, trimmed, is not empty; otherwise an error
// with RequiredFieldMessage(caption), or ControlRequiredMessage when the
// caption is empty, against the control without a page, and False.
bool CheckRequiredControl(QWidget* control, const QString& caption);
// When the edit's trimmed text is empty, appends RequiredFieldMessage(caption)
// to the message, on a line of its own when the message is not empty.
void AppendRequiredMessage(QString& message, const QWidget* edit, const QString& caption);
// True unless the code edit holds a code its directory does not know; then an
// error "Введенное в поле "<label>" значение на найдено в справочнике."
// against the edit without a page, and False. Without a label the edit's
// caption names the field.
bool CheckCodeEditFound(TCodeEdit* edit, const QLabel* label);
