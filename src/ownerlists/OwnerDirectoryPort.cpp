#include "ownerlists/OwnerDirectoryPort.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/items/OwnerListData.h"
#include "editing/ports/OwnerDirectory.h"
#include "ownerlists/DornelAddInfoF.h"
#include "ownerlists/OwnerCollection.h"
#include "ownerlists/OwnerCollectionLoad.h"

namespace {

class TOwnerDirectoryServices final : public IOwnerDirectory
{
public:
    // The tables of the directory of owners while one is open.
    TOwnerListTables OwnerListTables() override
    {
        TDBOwnerList* data = CurrentDBOwnerList();
        if (!data)
            return {};
        return {data->tblOwners(), data->tblPersonRegDoc(), data->tblPhone(), data->tblCodes(), data->IndexList()};
    }
    QString GetHolderCodeSQL() override { return TOwnerCollection::GetHolderCodeSQL(); }
    bool RequisitesAreUnique(int ownerListId, const QString& kind, QWidget* innEdit, TDataSet* personRegDocs,
                             QWidget* regDocsGrid, QWidget* ogrnEdit, QWidget* iinEdit) override
    {
        return EditedOwnerRequisitesAreUnique(ownerListId, kind, innEdit, personRegDocs, regDocsGrid, ogrnEdit, iinEdit);
    }
    // The owners are read from the database each time: nothing is kept to refresh.
    void RefreshOwnerItem(int) override {}
    TFrameBaseTypeF* CreateAddInfoFrame(QWidget* parent) override { return new TFrameDornelAddInfoF(parent); }
};

} // namespace

void InstallOwnerDirectory()
{
    static TOwnerDirectoryServices services;
    SetOwnerDirectory(&services);
}
