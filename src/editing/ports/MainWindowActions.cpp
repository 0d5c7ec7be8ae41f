/*
 * Reaches the main window through a replaceable port whose default has no actions or menu items
 * and reports a missing part on a refresh.
 */
#include "editing/ports/MainWindowActions.h"

#include "documents/ports/PortDefinition.h"

#include <QAction>

namespace {

class MissingMainWindowActions final : public IMainWindowActions
{
public:
    QAction* Action(const QString&) override { return nullptr; }
    QList<TDirectoryMenuItem> DirectoryMenuItems() override { return {}; }
    void RefreshDocActions(int) override { RaiseMissingPart("Главное окно (его действия над документами)"); }
    void UpdateDirectoryActions(bool) override { RaiseMissingPart("Главное окно (его действия над документами)"); }
};

} // namespace

ZELT_DEFINE_PORT(IMainWindowActions, MissingMainWindowActions, MainWindowActions, SetMainWindowActions)

bool MainActionEnabled(const QString& name)
{
    const QAction* action = MainWindowActions().Action(name);
    // A null action counts as disabled, so callers need no check of their own.
    return action && action->isEnabled();
}
