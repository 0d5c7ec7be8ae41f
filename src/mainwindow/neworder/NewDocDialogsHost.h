#pragma once

class QWidget;

// Installs the main window's new-order and new file document dialogs as the
// document model's new-document dialogs (owned by the window); the transit
// dialogs come with their own subsystems. Uninstall restores what was installed before.
void InstallNewDocDialogs(QWidget* owner);
void UninstallNewDocDialogs();
