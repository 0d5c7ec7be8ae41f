/*
 * Builds the main window's title in steps, each extending the text so far, so the archive mark
 * appears with or without a connection.
 */
#include "mainwindow/lifecycle/MainCaption.h"

QString MainWindowCaption(const QString& versionText, bool connected, const QString& ownCode,
                          const QString& userName, bool isArchive)
{
    QString caption = QStringLiteral("ПО \"Талв\" ") + versionText;
    if (connected)
        caption = QStringLiteral("%1  [Собственный код - %2; Код пользователя - %3]").arg(caption, ownCode, userName);
    if (isArchive)
        caption += QStringLiteral(" Архивная база");
    return caption;
}
