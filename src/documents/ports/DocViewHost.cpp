#include "documents/ports/DocViewHost.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart[] = "Главное окно";

class MissingDocViewHost final : public IDocViewHost
{
public:
    void ShowDocInMainView(int, int) override { RaiseMissingPart(kPart); }
    QObject* LentToolBar(const QString&) override { RaiseMissingPart(kPart); }
    void CloseToolBarForm(const QString&) override { RaiseMissingPart(kPart); }
    void ShowFilePanel(const QString&, QObject*) override { RaiseMissingPart(kPart); }
    void FillOrderListFields(int) override { RaiseMissingPart(kPart); }
    // Work goes on without an hourglass.
    void SetWaitCursor(bool) override {}
};

} // namespace

ZELT_DEFINE_PORT(IDocViewHost, MissingDocViewHost, DocViewHost, SetDocViewHost)
