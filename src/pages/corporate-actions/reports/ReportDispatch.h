#pragma once

#include <QString>

class QWidget;

// The report dispatch: a received report's print form shown, prepared for
// docking, printed or exported in the generation its folder calls for
// (GetReportCrystalVersion of the folder's "reporth.dbf"), through the
// installed report form renderer. During each call the current directory is
// the report's folder, as the print forms open their tables by relative name;
// the previous one is restored afterwards, also after an error. The newer
// generation, forced onto a folder of the older one, first converts every DBF
// table of the folder from CP866 to Windows-1251.
//
// Errors: "Не найден файл с отчетом: <path>" and "Не установлен необходимый
// компонент для просмотра отчетов Crystal Reports 11!" on the newer path;
// "Версия Crystal Report не поддерживается!" for an export of the older one.

void OpenReportPreviewModal(const QString& reportFile, const QString& title, const QString& note, bool force,
                            bool groupTree, bool verify);
// The prepared preview the caller docks (owns); nullptr when it could not be
// prepared, after the error was shown to the user.
QWidget* OpenReportPreview(const QString& reportFile, const QString& title, bool force, bool groupTree, bool verify,
                           const QString& note);
void PrintReportFile(const QString& reportFile, const QString& title, const QString& note, bool force, bool verify);
void ExportReportFile(const QString& reportFile, const QString& targetFile, const QString& title, bool force,
                      bool verify, const QString& note);

// Converts every "*.dbf" of the folder from CP866 to Windows-1251 in place,
// leaving the tables whose header already names Windows-1251; raises naming a
// table that could not be converted.
void ConvertReportDbfsToAnsi(const QString& folder);
