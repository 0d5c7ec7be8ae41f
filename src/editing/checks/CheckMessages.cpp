/*
 * Words the usual messages and runs the required and code checks directly on a control, without a
 * check item. The two Check functions add an error to the shared checker and return false, while
 * AppendRequiredMessage gathers the texts in the caller's string. Captions read from labels pass
 * through CleanCaption first.
 */
#include "editing/checks/CheckMessages.h"

#include "coreui/ControlUtils.h"
#include "editing/controls/CodeEdit.h"
#include "editing/checks/ControlText.h"
#include "editing/checks/SyntaxChecker.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

QString CleanCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    // Line breaks become blanks before the runs are joined: "&Имя\r\nклиента" first gets two
    // blanks and ends as "Имя клиента".
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    caption.replace(blanks, QStringLiteral(" "));
    return caption.trimmed();
}

} // namespace

QString RequiredFieldMessage(const QString& caption)
{
    return QStringLiteral("Обязательное поле \"") + caption + QStringLiteral("\" должно быть заполнено");
}

QString FieldLengthMessage(const QString& caption, int length)
{
    return QStringLiteral("В поле \"") + caption + QStringLiteral("\" должно быть значение длиной ")
           + QString::number(length) + QStringLiteral(" символов");
}

QString LabelCaption(const QLabel* label)
{
    return label ? CleanCaption(label->text()) : QString();
}

QString ControlCaption(const QWidget* control)
{
    if (!control)
        return QString();
    QString caption;
    // The blank put before the first text is trimmed off by CleanCaption.
    for (const QLabel* label : LabelsOfControl(control))
        caption += QLatin1Char(' ') + label->text();
    caption = CleanCaption(caption);
    // Tested after cleaning, so labels that hold only blanks or "&" also lead to the object name.
    return caption.isEmpty() ? control->objectName() : caption;
}

QString ControlRequiredMessage(const QWidget* control)
{
    return RequiredFieldMessage(ControlCaption(control));
}

bool CheckRequiredControl(QWidget* control, const QString& caption)
{
    if (!CheckedControlText(control).trimmed().isEmpty())
        return true;
    OrderSyntaxChecker().AddErrorInList(
        etError, caption.isEmpty() ? ControlRequiredMessage(control) : RequiredFieldMessage(caption), kNoPage,
        control);
    return false;
}

void AppendRequiredMessage(QString& message, const QWidget* edit, const QString& caption)
{
    if (!CheckedControlText(edit).trimmed().isEmpty())
        return;
    if (!message.isEmpty())
        message += QLatin1Char('\n');
    message += RequiredFieldMessage(caption);
}

bool CheckCodeEditFound(TCodeEdit* edit, const QLabel* label)
{
    // The order matters: a null edit is not touched, and an empty one passes without a search, its
    // emptiness being a matter for the required check.
    if (!edit || edit->Text().isEmpty() || edit->Find())
        return true;
    const QString caption = label ? LabelCaption(label) : ControlCaption(edit);
    OrderSyntaxChecker().AddErrorInList(
        etError, QStringLiteral("Введенное в поле \"%1\" значение на найдено в справочнике.").arg(caption), kNoPage,
        edit);
    return false;
}
