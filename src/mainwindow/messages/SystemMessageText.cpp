/*
 * Restores stored message text for display and steps through the message list, wrapping round at
 * its ends if the user agrees.
 */
#include "mainwindow/messages/SystemMessageText.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"

QString SystemMessageDisplayText(const QString& description)
{
    QString text = description;
    // Only whole groups of 29 go: a run of 30 leaves one sign.
    text.remove(QString(29, QLatin1Char('=')));
    text.replace(QLatin1String(":&"), QLatin1String("\n"));
    return text;
}

void ShowPriorMessage(TDataSet& list)
{
    if (list.IsEmpty())
        return;
    // Records count from 1, so in a list of one row both directions ask at once.
    if (list.RecNo() > 1)
        list.Prior();
    else if (MsgYesNo(QStringLiteral("Достигнуто начало списка. Продолжить просмотр с конца?")))
        list.Last();
}

void ShowNextMessage(TDataSet& list)
{
    if (list.IsEmpty())
        return;
    if (list.RecNo() < list.RecordCount())
        list.Next();
    else if (MsgYesNo(QStringLiteral("Достигнут конец списка. Продолжить просмотр с начала?")))
        list.First();
}
