#include "exchange/ports/ReportDocumentLists.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingReportDocumentLists final : public IReportDocumentLists
{
public:
    // The id is ignored and nothing is recorded on the document; the caller sees an exception,
    // just as when a real check fails.
    void CheckReportDocumentList(int) override
    {
        throw Exception(
            QStringLiteral("Проверка описей документов (CheckReportDocumentList) не подключена к программе"));
    }
};

MissingReportDocumentLists gMissing_ReportDocumentLists;
TPortSlot<IReportDocumentLists> gSlot_ReportDocumentLists(gMissing_ReportDocumentLists);

} // namespace

IReportDocumentLists& ReportDocumentLists()
{
    return gSlot_ReportDocumentLists.Get();
}

IReportDocumentLists* SetReportDocumentLists(IReportDocumentLists* lists)
{
    return gSlot_ReportDocumentLists.Set(lists);
}
