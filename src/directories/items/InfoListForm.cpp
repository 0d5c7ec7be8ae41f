/*
 * Shows a message above a list of text lines and lets the user copy them by clicking an underlined
 * label. The lines are kept only in the list widget: SetItems replaces them and Items reads them
 * back, so a copy takes what the widget holds at that moment. A QLabel has no clicked signal, so
 * the dialog filters the label's events and calls lCopyClick itself.
 */
#include "directories/items/InfoListForm.h"

#include "editing/checks/ErrorListFrames.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

TInfoListForm::TInfoListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoListForm"));
    setWindowFlags(windowFlags() | Qt::Tool);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    lMessage = new QLabel(this);
    lMessage->setObjectName(QStringLiteral("lMessage"));
    lMessage->setAlignment(Qt::AlignCenter);
    lMessage->setWordWrap(true);
    lCopy = new QLabel(QStringLiteral("Копировать"), this);
    lCopy->setObjectName(QStringLiteral("lCopy"));
    lCopy->setCursor(Qt::PointingHandCursor);
    QFont link = lCopy->font();
    link.setUnderline(true);
    lCopy->setFont(link);
    lCopy->installEventFilter(this);
    lbInfoList = new QListWidget(this);
    lbInfoList->setObjectName(QStringLiteral("lbInfoList"));
    layout->addWidget(lMessage);
    layout->addWidget(lCopy);
    layout->addWidget(lbInfoList, 1);
    resize(400, 300);
}

TInfoListForm::~TInfoListForm() = default;

QStringList TInfoListForm::Items() const
{
    QStringList items;
    for (int i = 0; i < lbInfoList->count(); ++i)
        items << lbInfoList->item(i)->text();
    return items;
}

void TInfoListForm::SetItems(const QStringList& items)
{
    lbInfoList->clear();
    lbInfoList->addItems(items);
}

QString TInfoListForm::MessageText() const
{
    return lMessage->text();
}

void TInfoListForm::SetMessageText(const QString& text)
{
    lMessage->setText(text);
}

bool TInfoListForm::eventFilter(QObject* watched, QEvent* event)
{
    // No button is tested, so releasing the right one copies too. The event still goes on to the
    // base class.
    if (watched == lCopy && event->type() == QEvent::MouseButtonRelease)
        lCopyClick();
    return QDialog::eventFilter(watched, event);
}

void TInfoListForm::lCopyClick()
{
    const QPalette normal = lCopy->palette();
    QPalette blue = normal;
    blue.setColor(QPalette::WindowText, Qt::blue);
    lCopy->setPalette(blue);
    CopyTextToClipboard(Items().join(QLatin1Char('\n')));
    // The label is the timer's context object: if the dialog is destroyed within the 200 ms, the
    // lambda is dropped and never touches a deleted label.
    QTimer::singleShot(200, lCopy, [label = lCopy, normal] { label->setPalette(normal); });
}
