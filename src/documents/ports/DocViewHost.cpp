#include "documents/ports/DocViewHost.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart_DocViewHost[] = "Главное окно";

class MissingDocViewHost final : public IDocViewHost
{
public:
    void ShowDocInMainView(int, int) override { RaiseMissingPart(kPart_DocViewHost); }
    // Without the main window there is no tool bar to lend and no window that carries one.
    QObject* LentToolBar(const QString&) override { return nullptr; }
    void CloseToolBarForm(const QString&) override {}
    void ShowFilePanel(const QString&, QObject*) override { RaiseMissingPart(kPart_DocViewHost); }
    void FillOrderListFields(int) override { RaiseMissingPart(kPart_DocViewHost); }
    // Work goes on without an hourglass.
    void SetWaitCursor(bool) override {}
};

} // namespace

ZELT_DEFINE_PORT(IDocViewHost, MissingDocViewHost, DocViewHost, SetDocViewHost)
