/*
 * Supplies the report views to the document manager through a slot built by the shared port macro.
 * With no views installed, each call throws the same message, whichever report was asked for.
 */
#include "documents/ports/ReportViews.h"

#include "documents/ports/PortDefinition.h"

namespace {

// One name shared by the methods below; RaiseMissingPart decodes it as UTF-8.
const char kPart_ReportViews[] = "Просмотр отчетов";

class MissingReportViews final : public IReportViews
{
public:
    void ShowReportFile(const QString&, const QString&, const QString&, bool, QObject*, bool, bool) override
    {
        RaiseMissingPart(kPart_ReportViews);
    }
    void ExportReportFile(const QString&, const QString&, const QString&, bool, bool) override { RaiseMissingPart(kPart_ReportViews); }
    void OpenCA014Report(int) override { RaiseMissingPart(kPart_ReportViews); }
    void OpenGS642Report(int) override { RaiseMissingPart(kPart_ReportViews); }
    void OpenIS4A1Report(int, const QString&) override { RaiseMissingPart(kPart_ReportViews); }
    void ShowTradeSessionReport(int, const QString&, int) override { RaiseMissingPart(kPart_ReportViews); }
    void ShowGraphicDoc(const QString&) override { RaiseMissingPart(kPart_ReportViews); }
    void ShowReestrReport(int) override { RaiseMissingPart(kPart_ReportViews); }
};

} // namespace

// Expands to gReportViewsMissing, gReportViewsSlot and both accessor functions, so it stands at
// file scope, after the class it instantiates.
ZELT_DEFINE_PORT(IReportViews, MissingReportViews, ReportViews, SetReportViews)
