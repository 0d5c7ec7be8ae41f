#pragma once

#include "mainwindow/messages/SystemMessageUtils.h"

#include <QDateTime>
#include <QString>

#include <exception>

// How the main window reports an exception that nobody caught.
struct TExceptionReport
{
    // The box's text.
    QString text;
    // A warning box (else an information box).
    bool warning = true;
    // The type under which the text goes to the system messages.
    TSystemMessageType messageType = smtError;
    // The text recorded in the system messages.
    QString recorded;
};

// The report of an exception at a moment: the text is FormatExceptionForReport
// of the error-report port; when ShouldReportException holds it becomes
// FormatInternalErrorReport of it, shown as information and recorded as a
// warning for an expected exception, else shown as a warning headed
// "Внутренняя ошибка приложения:" and recorded as an error. When it does not
// hold, the text with the date and time is a warning recorded as an error.
TExceptionReport DescribeUnhandledException(const std::exception& e, const QDateTime& now);
// Shows the report and records it in the system messages.
void ReportUnhandledException(const std::exception& e);
