/*
 * Words exceptions through the installed routines or, by default, as class name and message. The
 * default passes report text through unchanged and declines to report.
 */
#include "mainwindow/ports/ErrorReports.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogUtil.h"
#include "documents/ports/PortSlot.h"

namespace {

class PlainErrorReports final : public IErrorReports
{
public:
    QString FormatExceptionForReport(const std::exception& e) override { return ExceptionClassAndMessage(e); }
    bool ShouldReportException(const std::exception&) override { return false; }
    QString FormatInternalErrorReport(const QString& text) override { return text; }
};

PlainErrorReports gPlain;
TPortSlot<IErrorReports> gSlot_ErrorReports(gPlain);

} // namespace

QString ExceptionClassAndMessage(const std::exception& e)
{
    // The pointer form of the cast yields null for foreign exceptions instead of throwing; their
    // what() bytes are then decoded in the local 8-bit encoding, while Exception supplies its
    // message directly.
    const auto* own = dynamic_cast<const Exception*>(&e);
    const QString message = own ? own->message() : QString::fromLocal8Bit(e.what());
    return ExceptionClassName(e) + QStringLiteral(": ") + message;
}

IErrorReports& ErrorReports()
{
    return gSlot_ErrorReports.Get();
}

IErrorReports* SetErrorReports(IErrorReports* reports)
{
    return gSlot_ErrorReports.Set(reports);
}
