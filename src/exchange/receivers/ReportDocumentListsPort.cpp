#include "exchange/receivers/ReportDocumentListsPort.h"

#include "documents/manager/DocManager.h"
#include "exchange/ports/ReportDocumentLists.h"

namespace {

// The receive run checks every list it took in without asking anybody.
class TManagerReportDocumentLists final : public IReportDocumentLists
{
public:
    void CheckReportDocumentList(int docId) override { DocManager().CheckReportDocumentList(docId, false); }
};

} // namespace

void InstallReportDocumentListsPort()
{
    static TManagerReportDocumentLists lists;
    SetReportDocumentLists(&lists);
}
