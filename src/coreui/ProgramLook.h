#pragma once

class QIcon;
class QWidget;

// How every program with windows looks from its first window on: Qt's own
// texts in Russian, the program's icon on every window and dialogs that show
// the whole of their contents.

// Loads Qt's Russian translations ("qtbase_ru" from Qt's translations folder)
// into the application, once: the standard dialogs and buttons ("Отмена",
// "Открыть", "Папка:") then speak the language of the program's own texts,
// whatever the user's locale. False when they are not installed.
bool InstallQtRussianTranslations();
// The machine's locale is C (or POSIX): it names no language.
bool SystemLocaleIsC();
// The program's icon, at every size it is drawn in.
QIcon ProgramIcon();
// Grows a window to what its layout asks for (its size hint, and for wrapped
// texts the height they need at the window's width), within its maximum size
// and its screen; never shrinks it, so a size the user chose stays.
void FitWindowToLayout(QWidget* window);
// All of the above for the running application: call once the application
// object exists, before the first window. Windows without an icon of their
// own (MDI sub-windows too) show the program's, and every dialog is fitted
// to its layout when it is shown and whenever its contents change. On a
// machine in the C locale the program's locale becomes Russian (dates,
// numbers, Qt's texts) and file dialogs are Qt's own, not the desktop's;
// every file dialog's lists show sizes, dates and folders in Russian.
void PrepareProgramLook();
