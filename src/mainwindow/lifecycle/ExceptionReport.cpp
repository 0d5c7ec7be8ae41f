/*
 * Turns an exception that nobody caught into a text to show and an entry for the system messages.
 * The describing step takes the moment as an argument and only builds the report, while the
 * reporting step reads the clock, shows the text and then records it.
 */
#include "mainwindow/lifecycle/ExceptionReport.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/ports/ErrorReports.h"

namespace {

QString WithMoment(const QString& text, const QDateTime& now)
{
    // The bare CR suits the recorded copy too: AddSystemMessage stores it as ":&".
    return text + QLatin1Char('\r') + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

TExceptionReport DescribeUnhandledException(const std::exception& e, const QDateTime& now)
{
    IErrorReports& reports = ErrorReports();
    TExceptionReport report;
    const QString text = reports.FormatExceptionForReport(e);
    if (!reports.ShouldReportException(e)) {
        report.text = WithMoment(text, now);
        report.recorded = report.text;
        return report;
    }
    const QString full = reports.FormatInternalErrorReport(text);
    // Recorded without the moment, unlike the branch above, which records the dated text.
    report.recorded = full;
    if (IsExpectedException(e)) {
        report.text = WithMoment(full, now);
        report.warning = false;
        report.messageType = smtWarning;
    } else {
        report.text = QStringLiteral("Внутренняя ошибка приложения:\r=============================\r") + full;
    }
    return report;
}

void ReportUnhandledException(const std::exception& e)
{
    const TExceptionReport report = DescribeUnhandledException(e, Clock::now());
    if (report.warning)
        LogMsgWarning(report.text);
    else
        LogMsgInfo(report.text);
    AddSystemMessage(report.recorded, report.messageType);
}
