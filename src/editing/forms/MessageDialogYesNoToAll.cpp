/*
 * Asks one question with five possible answers and hands the answer back as the dialog's result
 * code. The constructor builds the icon, the text and the row of buttons, and a click on a button
 * ends the dialog through done() with the code tied to it. The caller puts the question in with
 * SetTextMessage() and reads the result once the dialog has ended.
 */
#include "editing/forms/MessageDialogYesNoToAll.h"

#include "core/MsgDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmMessageDialogYesNoToAll::TfrmMessageDialogYesNoToAll(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(ApplicationTitle());

    auto* Panel3 = new QVBoxLayout;
    Img = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Img->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    Panel3->addWidget(Img);
    Panel3->addStretch();

    auto* Panel2 = new QVBoxLayout;
    Panel2->setContentsMargins(10, 10, 10, 10);
    L_Message = new QLabel(this);
    L_Message->setWordWrap(true);
    L_Message->setTextFormat(Qt::PlainText);
    L_Message->setMinimumWidth(300);
    Panel2->addWidget(L_Message);
    Panel2->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(Panel3);
    top->addLayout(Panel2, 1);

    auto* Panel1 = new QHBoxLayout;
    Panel1->addStretch();
    const auto button = [&](const QString& caption, int result) {
        auto* b = new QPushButton(caption, this);
        // With auto-default off, a focused button does not become the default one, so Enter keeps
        // meaning Button1.
        b->setAutoDefault(false);
        // The code is captured by value because the handler runs long after this helper has
        // returned.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        Panel1->addWidget(b);
        return b;
    };
    Button1 = button(QStringLiteral("&Да"), IDYES);
    Button2 = button(QStringLiteral("&Нет"), IDNO);
    Button3 = button(QStringLiteral("Да для всех"), IDYESTOALL);
    Button4 = button(QStringLiteral("Нет для всех"), IDNOTOALL);
    Button5 = button(QStringLiteral("&Отменить"), IDCANCEL);
    Button1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(Panel1);
    // The dialog keeps to its layout's size hint, so it follows the message's length and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmMessageDialogYesNoToAll::~TfrmMessageDialogYesNoToAll() = default;

QString TfrmMessageDialogYesNoToAll::TextMessage() const
{
    return L_Message->text();
}

void TfrmMessageDialogYesNoToAll::SetTextMessage(const QString& text)
{
    L_Message->setText(text);
}

void TfrmMessageDialogYesNoToAll::reject()
{
    // The base version would end with QDialog::Rejected, 0, which is none of the buttons' codes.
    done(IDCANCEL);
}
