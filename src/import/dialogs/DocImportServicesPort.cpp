/*
 * Passes the document model's import calls on to the free functions of the same names and
 * registers the object that does so.
 */
#include "import/dialogs/DocImportServicesPort.h"

#include "documents/ports/DocImportServices.h"
#include "editing/controls/WaitCursor.h"
#include "import/DbfOrderImport.h"
#include "import/dialogs/TransformationDialog.h"

namespace {

class TDocImportServices final : public IDocImportServices
{
public:
    void ImportOrdersFromDBF(const QString& fileName) override
    {
        TWaitCursor wait;
        ::ImportOrdersFromDBF(fileName);
    }
    bool ChooseTransformation(const QString& kindCode, QString& fileName, int& transformId) override
    {
        // The leading :: picks the free function; without it the method would call itself without
        // end.
        return ::ChooseTransformation(kindCode, fileName, transformId);
    }
};

} // namespace

void InstallDocImportServices()
{
    static TDocImportServices services;
    SetDocImportServices(&services);
}
