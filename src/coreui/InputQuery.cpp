/*
 * Lays out and runs a dialog that asks for one line of text. The font is measured first for the
 * units and the size of the wrapped prompt, plain arithmetic turns these into rectangles, and the
 * constructor puts the widgets there and fixes the window's size. The caller's string is written
 * after an accepted dialog and at no other time.
 */
#include "coreui/InputQuery.h"

#include "coreui/DialogRunner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    // A zero divisor gives -1, which ordinary operands can give too, so the result alone does not
    // tell the two apart.
    if (c == 0)
        return -1;
    // The product is taken in 64 bits, where two ints cannot overflow it. The sign is set aside so
    // that adding half the divisor rounds away from zero on both sides: -7 * 1 / 2 becomes (7 + 1)
    // / 2 = 4, then -4.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long q = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -q : q);
}

TInputQueryLayout ComputeInputQueryLayout(int cx, int cy, int width, QSize measuredPrompt, int textHeight)
{
    TInputQueryLayout l;
    int clientWidth = width != 0 ? width : MulDiv(180, cx, 4);
    int clientHeight = MulDiv(63, cy, 8);

    const int left = MulDiv(8, cx, 4);
    const int top = MulDiv(8, cy, 8);
    int labelWidth = clientWidth - 2 * left;
    // A word too long to wrap can measure wider than the label. The label then takes that width
    // and the window grows to keep both margins: with cx 7 the margin is 14 and the label 287 in a
    // window of 315; a prompt of 300 makes the window 328.
    if (measuredPrompt.width() > labelWidth)
        labelWidth = measuredPrompt.width();
    if (labelWidth + 2 * left > clientWidth)
        clientWidth = labelWidth + 2 * left;
    // The fixed heights allow for one line of prompt. What the prompt needs beyond that moves the
    // edit, the buttons and the bottom edge down alike: a prompt of 48 with a text height of 16
    // moves them by 32.
    const int extra = measuredPrompt.height() - textHeight;
    clientHeight += extra;
    l.label = QRect(left, top, labelWidth, measuredPrompt.height());

    // With a requested width the edit follows the window, even one widened by the prompt; with the
    // default width it stays at 164/4 units.
    const int editWidth = width != 0 ? clientWidth - 2 * left : MulDiv(164, cx, 4);
    l.edit = QRect(left, extra + MulDiv(19, cy, 8), editWidth, MulDiv(12, cy, 8));

    const int buttonWidth = MulDiv(50, cx, 4);
    const int buttonHeight = MulDiv(14, cy, 8);
    const int buttonTop = extra + MulDiv(41, cy, 8);
    const int gap = 10;
    // Centres the two buttons and their gap as one block: with cx 7 a button is 88 wide, so in a
    // window of 315 the first starts at (315 - 186) / 2 = 64.
    const int firstLeft = (clientWidth - (2 * buttonWidth + gap)) / 2;
    l.ok = QRect(firstLeft, buttonTop, buttonWidth, buttonHeight);
    l.cancel = QRect(firstLeft + buttonWidth + gap, buttonTop, buttonWidth, buttonHeight);
    l.client = QSize(clientWidth, clientHeight);
    return l;
}

TInputQueryLayout InputQueryLayoutFor(const QFontMetrics& fm, const QString& prompt, int width)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it: an advance of 364 gives 14, then 7.
    const int cx = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    const int cy = fm.height();
    const int left = MulDiv(8, cx, 4);
    const int labelWidth = (width != 0 ? width : MulDiv(180, cx, 4)) - 2 * left;
    const QRect measured = fm.boundingRect(QRect(0, 0, labelWidth, 100), Qt::TextWordWrap, prompt);
    return ComputeInputQueryLayout(cx, cy, width, measured.size(), fm.boundingRect(QStringLiteral("Ag")).height());
}

TInputQueryDialog::TInputQueryDialog(const QString& caption, const QString& prompt, const QString& value, int width,
                                     bool required, QChar passwordChar, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setWindowTitle(caption);
    m_layout = InputQueryLayoutFor(QFontMetrics(font()), prompt, width);

    m_prompt = new QLabel(prompt, this);
    m_prompt->setWordWrap(true);
    m_prompt->setGeometry(m_layout.label);

    m_edit = new QLineEdit(this);
    m_edit->setGeometry(m_layout.edit);
    m_edit->setMaxLength(255);
    m_edit->setText(value);
    m_edit->selectAll();
    if (!passwordChar.isNull())
        m_edit->setEchoMode(QLineEdit::Password);
    if (required) {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, QColor(0x00, 0xFF, 0xFF)); // aqua
        m_edit->setPalette(p);
    }

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(m_layout.ok);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setGeometry(m_layout.cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(m_layout.client);
    // Must follow setFixedSize, because rect() has to have its final size for the window to land
    // in the middle.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_edit->setFocus();
}

bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, int width, bool Required,
                  QChar passwordChar)
{
    TInputQueryDialog dialog(caption, prompt, value, width, Required, passwordChar);
    // Any other result, such as Esc or a closed window, counts as a cancel.
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    value = dialog.Edit()->text();
    return true;
}
