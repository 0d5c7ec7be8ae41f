#include "documents/ports/ReportViews.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart[] = "Просмотр отчетов";

class MissingReportViews final : public IReportViews
{
public:
    void ShowReportFile(const QString&, const QString&, const QString&, bool, QObject*, bool, bool) override
    {
        RaiseMissingPart(kPart);
    }
    void ExportReportFile(const QString&, const QString&, const QString&, bool, bool) override { RaiseMissingPart(kPart); }
    void OpenCA014Report(int) override { RaiseMissingPart(kPart); }
    void OpenGS642Report(int) override { RaiseMissingPart(kPart); }
    void OpenIS4A1Report(int, const QString&) override { RaiseMissingPart(kPart); }
    void ShowTradeSessionReport(int, const QString&, int) override { RaiseMissingPart(kPart); }
    void ShowGraphicDoc(const QString&) override { RaiseMissingPart(kPart); }
    void ShowReestrReport(int) override { RaiseMissingPart(kPart); }
};

} // namespace

ZELT_DEFINE_PORT(IReportViews, MissingReportViews, ReportViews, SetReportViews)
