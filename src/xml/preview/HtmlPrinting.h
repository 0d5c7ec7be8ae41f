#pragma once

#include "core/Exceptions.h"
#include "xml/preview/PageLayout.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QTextDocument;

// Printing a print form: the orientation and margins of its frame go to the
// printer directly, the header and footer (page-code notation, see
// ExpandPageCodes) are drawn in the top and bottom margins of every page.
struct TPrintJob
{
    TPrintFrame Frame;
    QString Header;
    QString Footer;
    QString Title; // "&w"
};

// A printer that could not be started: "Не удалось начать печать на принтер
// «<name>»:\r<reason>" (PrinterFaultReason).
ZELT_DECLARE_EXCEPTION(EPrintNotStarted, Exception);

// Sets the printer's orientation and margins from the frame and prints the
// document onto it; returns the number of pages. Raises EPrintNotStarted when
// the printer cannot be started.
int PrintHtmlDocument(QPrinter& printer, QTextDocument& document, const TPrintJob& job);
// Why a printer that would not start did not: no printer set up in the
// system, a printer not found, a file that cannot be written, a printer in error.
QString PrinterFaultReason(const QPrinter& printer);

// The printer the preview prints to without asking: the system's default one.
// Tests install a factory that makes a printer writing a PDF file.
using TPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
std::unique_ptr<QPrinter> MakePreviewPrinter();
// Installs the factory (an empty one restores the default) and returns the previous one.
TPrinterFactory SetPreviewPrinterFactory(TPrinterFactory factory);
