#pragma once

#include <QString>

// The main window's caption: "ПО "Талв" " and the program's version; while
// connected "<that>  [Собственный код - <own code>; Код пользователя - <user>]",
// with " Архивная база" after it in an archive database.
QString MainWindowCaption(const QString& versionText, bool connected, const QString& ownCode,
                          const QString& userName, bool isArchive);
