#pragma once

#include <QString>

#include <exception>

// How the main window's handler of unhandled exceptions words an error report
// and whether it reports one. The exchange subsystem installs its routines at
// start; until then the text is the exception's class name and message and no
// exception is reported.
class IErrorReports
{
public:
    virtual ~IErrorReports() = default;
    // The text of the exception for the user and the journal.
    virtual QString FormatExceptionForReport(const std::exception& e) = 0;
    // True when the exception is reported as an internal error (never for missing rights).
    virtual bool ShouldReportException(const std::exception& e) = 0;
    // The report built around the text (headed by the database version).
    virtual QString FormatInternalErrorReport(const QString& text) = 0;
};

// "<class name>: <message>", the text every report starts from.
QString ExceptionClassAndMessage(const std::exception& e);

// The installed routines, or the default described above.
IErrorReports& ErrorReports();
// Installs the routines (null: the default) and returns the ones installed
// before. The caller keeps ownership and keeps them alive while installed.
IErrorReports* SetErrorReports(IErrorReports* reports);
