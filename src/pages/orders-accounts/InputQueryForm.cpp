/*
 * Asks the user for one value in a fixed-size dialog and hands it back through a reference. The
 * static entry builds the dialog, runs it and copies the editor's text out only after acceptance,
 * so a cancelled dialog leaves the caller's string untouched. The editor is held as a plain
 * QWidget, so reading its text has to tell apart the same kinds that were created. OK and Cancel
 * both end in done, where an empty required value is turned back.
 */
#include "pages/orders-accounts/InputQueryForm.h"

#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "coreui/InputQuery.h"
#include "editing/controls/DateEdits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// The colour of a required value, as the workstation's input dialog paints it.
const QColor kRequiredColour_InputQueryForm(0x00, 0xFF, 0xFF);

// Gives either a QPlainTextEdit or a QLineEdit descendant, and Text relies on there being no third
// kind. An unknown class name falls back to a plain line. A memo ignores both maxLength and
// passwordChar.
QWidget* MakeEditor(const QString& editorClass, const QString& value, int maxLength, QChar passwordChar,
                    QWidget* parent)
{
    if (editorClass == QLatin1String("TMemo")) {
        auto* memo = new QPlainTextEdit(parent);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setPlainText(value);
        return memo;
    }
    QLineEdit* line =
        editorClass == QLatin1String("TkvbDateEdit") ? new TkvbDateEdit(parent) : new QLineEdit(parent);
    // Zero or a negative limit keeps Qt's default length. In a plain line the limit also cuts the
    // initial value: with 5, "ABCDEFG" becomes "ABCDE".
    if (maxLength > 0)
        line->setMaxLength(maxLength);
    if (!passwordChar.isNull())
        line->setEchoMode(QLineEdit::Password);
    line->setText(value);
    line->selectAll();
    return line;
}

} // namespace

TfrmInputQuery::TfrmInputQuery(const QString& caption, const QString& prompt, const QString& value, int maxLength,
                               int width, bool required, QChar passwordChar, const QString& editorClass,
                               QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), FTextRequired(required), FPrompt(prompt)
{
    setObjectName(QStringLiteral("frmInputQuery"));
    setWindowTitle(caption);
    // The workstation's input dialog's layout: as wide as asked, or 180/4 of
    // the average character width, and at least as wide as the prompt.
    const TInputQueryLayout layout = InputQueryLayoutFor(QFontMetrics(font()), prompt, width);

    lbPrompt = new QLabel(prompt, this);
    lbPrompt->setWordWrap(true);
    lbPrompt->setGeometry(layout.label);
    Editor = MakeEditor(editorClass, value, maxLength, passwordChar, this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setGeometry(layout.edit);
    if (required) {
        QPalette p = Editor->palette();
        p.setColor(QPalette::Base, kRequiredColour_InputQueryForm);
        Editor->setPalette(p);
    }
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setGeometry(layout.ok);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setGeometry(layout.cancel);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(layout.client);
    // Needs the final size, so it follows setFixedSize. On a 1920x1080 area at the origin, a
    // 300x120 dialog moves to (959-149, 539-59), that is (810, 480).
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Editor->setFocus();
}

QString TfrmInputQuery::Text() const
{
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(Editor))
        return memo->toPlainText();
    return static_cast<const QLineEdit*>(Editor)->text();
}

// Returning without the base call is what keeps the dialog open. Cancel passes even when the text
// is empty, and a text of spaces counts as filled because nothing is trimmed.
void TfrmInputQuery::done(int r)
{
    if (r == QDialog::Accepted && FTextRequired && Text().isEmpty()) {
        MsgWarning(QStringLiteral("Поле \"%1\" обязательно для заполнения").arg(FPrompt), Editor);
        return;
    }
    QDialog::done(r);
}

bool TfrmInputQuery::InputQueryEx(const QString& caption, const QString& prompt, QString& value, int maxLength,
                                  int width, bool required, QChar passwordChar, const QString& editorClass)
{
    TfrmInputQuery dialog(caption, prompt, value, maxLength, width, required, passwordChar, editorClass);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    value = dialog.Text();
    return true;
}
