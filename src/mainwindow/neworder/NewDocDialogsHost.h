#pragma once

#include "documents/ports/NewDocDialogs.h"

#include <functional>
#include <memory>

class QWidget;

// Installs the main window's new-order and new file document dialogs as the
// document model's new-document dialogs (owned by the window); the transit
// dialogs come with their own subsystems. Uninstall restores what was installed before.
void InstallNewDocDialogs(QWidget* owner);
void UninstallNewDocDialogs();

// The bank edition's new transit order dialog belongs to the import
// subsystem, which the program assembles: the program gives the host the
// way to make it. Without one the command fails naming what is missing.
using TNewFMQDocDialogFactory =
    std::function<std::unique_ptr<INewDocDialog>(QWidget* owner, TTranzitDocType tranzitType, TDocTypeExt extType)>;
void SetNewFMQDocDialogFactory(TNewFMQDocDialogFactory factory);
// The new transit document dialog of every other transit kind, likewise.
void SetNewTranzitDialogFactory(TNewFMQDocDialogFactory factory);
