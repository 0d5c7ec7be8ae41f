/*
 * Builds and runs a message box with an icon, a text, two buttons and a foldable details pane, and
 * answers the modal result of the button pressed. The ShowExt... functions pack their arguments
 * into a TDetailedMessage and pass it to MsgDetailed;
 * TExtDialogMessageService::ShowDetailedMessage turns such a message into a TfrmExtDialog. One
 * flags number carries two choices: bits 4 to 7 pick the icon and bits 0 to 3 the button set. The
 * chosen set fixes the results that the buttons and Escape pass to done().
 */
#include "editing/ExtDialog.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/MsgSeries.h"
#include "coreui/DialogRunner.h"
#include "editing/checks/ErrorListFrames.h"
#include "editing/forms/MessageDialogYesNoToAll.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kDetailsHeight = 160;
constexpr int kIconPanelHeight = 113;

// The buttons of a button set: captions and modal results, Cancel's enabled
// state, and the answer Escape gives: the one that changes nothing (No, Cancel,
// or going back to correct the errors), never a Yes that goes on.
struct TButtonSet {
    int value;
    const char* okCaption;
    int okResult;
    const char* cancelCaption;
    int cancelResult;
    bool cancelEnabled;
    int escapeResult;
};
// In set 4 the buttons answer 6 and 7 and Escape answers 7; in set 6 Escape answers 6, because
// there the first button is the one that goes back to the errors. Set 0 has Cancel disabled, so
// Escape answers 1 like OK. The values 2 and 3 have no row, and SetFlags raises for them.
const TButtonSet kButtonSets[] = {
    {0, "OK", 1, "Отмена", 2, false, 1},          {1, "ОК", 1, "Отмена", 2, true, 1},
    {4, "Да", 6, "Нет", 7, true, 7},              {5, "Повтор", 4, "Отмена", 2, true, 2},
    {6, "Исправить", 6, "Продолжить", 7, true, 6}, {7, "Продолжить", 6, "Отменить", 2, true, 2},
};

// The caller must look at known before using the result: for icon bits outside the four cases the
// returned pixmap is only a filler.
QStyle::StandardPixmap IconOf(int icon, bool& known)
{
    known = true;
    switch (icon) {
    case 0x10:
        return QStyle::SP_MessageBoxCritical;
    case 0x20:
        return QStyle::SP_MessageBoxQuestion;
    case 0x30:
        return QStyle::SP_MessageBoxWarning;
    case 0x40:
        return QStyle::SP_MessageBoxInformation;
    default:
        known = false;
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

TfrmExtDialog::TfrmExtDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExtDialog"));
    setWindowTitle(ApplicationTitle());
    setMinimumSize(440, 140);
    imgIcon = new QLabel(this);
    lbText = new QLabel(this);
    lbText->setWordWrap(true);
    OKBtn = new QPushButton(QStringLiteral("ОК"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    DetailsBtn = new QPushButton(QStringLiteral("Подробнее >>"), this);
    // The handlers read the result members when the click comes, so a later SetFlags changes what
    // the buttons answer without connecting them again.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(m_okResult); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(m_cancelResult); });
    connect(DetailsBtn, &QPushButton::clicked, this, [this] { ShowDetails(!Details()); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(DetailsBtn);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(imgIcon, 0, Qt::AlignTop);
    top->addWidget(lbText, 1);
    top->addLayout(buttons);

    DetailsPanel = new QWidget(this);
    mmText = new QPlainTextEdit(DetailsPanel);
    mmText->setReadOnly(true);
    lbMessageText = new QListWidget(DetailsPanel);
    auto* details = new QVBoxLayout(DetailsPanel);
    details->setContentsMargins(5, 5, 5, 5);
    details->addWidget(mmText);
    details->addWidget(lbMessageText);
    lbMessageText->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DetailsPanel, 1);
    // 64 is 0x40: the information icon with button set 0. Both calls write into the label, the
    // buttons and the panel, so they have to come after all of these are created.
    SetFlags(64);
    ShowDetails(false);
}

void TfrmExtDialog::SetFlags(int Flags)
{
    bool known = false;
    // Flags 0x34, for example, split into 0x30, the warning icon, and 4, the Yes/No set. When the
    // icon bits are not known, the label keeps the picture it had.
    const QStyle::StandardPixmap icon = IconOf(Flags & 0xF0, known);
    if (known)
        imgIcon->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    const int buttons = Flags & 0x0F;
    for (const TButtonSet& set : kButtonSets)
        if (set.value == buttons) {
            OKBtn->setText(QString::fromUtf8(set.okCaption));
            m_okResult = set.okResult;
            CancelBtn->setText(QString::fromUtf8(set.cancelCaption));
            m_cancelResult = set.cancelResult;
            CancelBtn->setEnabled(set.cancelEnabled);
            m_escapeResult = set.escapeResult;
            return;
        }
    throw Exception(QStringLiteral("Функция TfrmExtDialog.SetFlags(%1), AFlags and MB_TYPEMASK = %2\rНеизвестное значение!")
                        .arg(Flags)
                        .arg(buttons));
}

void TfrmExtDialog::ShowDetails(bool Value)
{
    DetailsPanel->setVisible(Value);
    DetailsPanel->setEnabled(Value);
    DetailsBtn->setText(Value ? QStringLiteral("<< Подробнее") : QStringLiteral("Подробнее >>"));
    // Opened, the height asked for is 113 + 160 = 273. Closed it is 113, which Qt raises to the
    // minimum height of 140 set in the constructor. The width stays as the user left it.
    resize(width(), Value ? kIconPanelHeight + kDetailsHeight : kIconPanelHeight);
}

bool TfrmExtDialog::Details() const
{
    // Asks for visibility relative to the dialog, so the answer is right even before the dialog is
    // shown, when isVisible() would still be false.
    return DetailsPanel->isVisibleTo(this);
}

int TExtDialogMessageService::ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                                          QObject* control)
{
    // Another thread's question comes back here on the main thread.
    if ((flags & 0x0F) != MB_YESNOTOALLCANCEL || !qApp || QThread::currentThread() != qApp->thread())
        return TWidgetMessageService::ShowMessage(kind, caption, text, flags, control);
    // Only the low four flag bits led here, so icon bits in flags have no effect on this dialog.
    // With an empty caption it keeps its own title.
    TfrmMessageDialogYesNoToAll dialog(QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.SetTextMessage(text);
    return ExecDialog(dialog);
}

int TExtDialogMessageService::ShowDetailedMessage(const TDetailedMessage& message)
{
    TfrmExtDialog dialog;
    dialog.lbText->setText(message.text);
    // The details come from the first source that has something: the widget, then the lines, then
    // a text that is not blank. A null or non-widget object casts to null and falls through to the
    // lines. The QPointer turns null if the widget is destroyed while the dialog runs, which the
    // check after ExecDialog relies on.
    QPointer<QWidget> widget = qobject_cast<QWidget*>(message.detailsWidget);
    if (widget) {
        dialog.mmText->hide();
        // The layout makes the panel the widget's parent, so the dialog would delete the widget
        // with itself if it were not detached again after the answer.
        dialog.DetailsPanel->layout()->addWidget(widget);
    } else if (!message.lines.isEmpty()) {
        dialog.mmText->hide();
        dialog.lbMessageText->show();
        dialog.lbMessageText->addItems(message.lines);
    } else if (!message.details.trimmed().isEmpty()) {
        dialog.mmText->setPlainText(message.details);
    }
    dialog.SetFlags(message.flags);
    // Has to follow SetFlags, which sets the Cancel button from the table; the message's own wish
    // overrides that.
    dialog.CancelBtn->setEnabled(message.cancelEnabled);
    dialog.ShowDetails(message.showDetails);
    if (!message.detailsButton)
        dialog.DetailsBtn->hide();
    const int answer = ExecDialog(dialog);
    // The widget stays its caller's.
    if (widget)
        widget->setParent(nullptr);
    return answer;
}

int ShowExtMessage(const QString& Msg, const QString& Details, int Flags, bool CancelEnabled, bool ShowDetails)
{
    TDetailedMessage message;
    message.text = Msg;
    message.details = Details;
    message.flags = Flags;
    message.cancelEnabled = CancelEnabled;
    message.showDetails = ShowDetails;
    return MsgDetailed(message);
}

int ShowExtMessageList(const QString& Msg, const QStringList& Lines, int Flags, bool CancelEnabled)
{
    TDetailedMessage message;
    message.text = Msg;
    message.lines = Lines;
    message.flags = Flags;
    message.cancelEnabled = CancelEnabled;
    return MsgDetailed(message);
}

int ShowExtMessageNoDetails(const QString& Msg, int Flags)
{
    TDetailedMessage message;
    message.text = Msg;
    message.flags = Flags;
    message.detailsButton = false;
    return MsgDetailed(message);
}

int ShowExtMessageFrame(const QString& Msg, TFrmErrorListCustom* ErrorList, int Flags, bool CancelEnabled)
{
    // Takes ownership of the frame at once, so it is freed on every way out, also when MsgDetailed
    // throws.
    std::unique_ptr<TFrmErrorListCustom> frame(ErrorList);
    TDetailedMessage message;
    message.text = Msg;
    message.flags = Flags;
    message.cancelEnabled = CancelEnabled;
    message.showDetails = true;
    message.detailsButton = false;
    if (frame) {
        // The lines go along with the widget for a service that cannot show widgets; empty lines
        // of the errors text are dropped.
        message.lines = frame->GetErrorsText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        message.detailsWidget = frame.get();
    }
    const int answer = MsgDetailed(message);
    // The list is closed while the frame still exists; the unique_ptr deletes it only on return.
    if (frame)
        frame->CloseList();
    return answer;
}
