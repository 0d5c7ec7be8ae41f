#include "exchange/ports/ReportDocumentLists.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingReportDocumentLists final : public IReportDocumentLists
{
public:
    void CheckReportDocumentList(int) override
    {
        throw Exception(
            QStringLiteral("Проверка описей документов (CheckReportDocumentList) не подключена к программе"));
    }
};

MissingReportDocumentLists gMissing;
TPortSlot<IReportDocumentLists> gSlot(gMissing);

} // namespace

IReportDocumentLists& ReportDocumentLists()
{
    return gSlot.Get();
}

IReportDocumentLists* SetReportDocumentLists(IReportDocumentLists* lists)
{
    return gSlot.Set(lists);
}
