/*
 * Serves the owner questionnaires through the editing framework's port. The adapter keeps no
 * state: it asks for the open directory on each call that needs it, so it follows the directory
 * being opened and closed. The uniqueness check leads out to EditedOwnerRequisitesAreUnique, which
 * comes back through the port for the directory's tables.
 */
#include "ownerlists/OwnerDirectoryPort.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/items/OwnerListData.h"
#include "editing/ports/OwnerDirectory.h"
#include "ownerlists/DornelAddInfoF.h"
#include "directories/items/OwnersCollection.h"
#include "ownerlists/OwnerCollectionLoad.h"

namespace {

class TOwnerDirectoryServices final : public IOwnerDirectory
{
public:
    // The tables of the directory of owners while one is open.
    TOwnerListTables OwnerListTables() override
    {
        TDBOwnerList* data = CurrentDBOwnerList();
        // With no directory open the result is value-initialised; EditedOwnerRequisitesAreUnique
        // tests its Owners member before using it.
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
    // The open directory's client, when he is its current one (the
    // questionnaire is positioned on him).
    void RefreshOwnerItem(int ownerListId) override
    {
        TDBOwnerList* data = CurrentDBOwnerList();
        // An empty table has no current owner to compare, so this test must precede the read of
        // the id.
        if (!data || data->tblOwners()->IsEmpty())
            return;
        // The refresh call takes no id, so it is made only when the table's current row is the
        // requested owner; for any other id nothing happens.
        if (data->tblOwners()->FieldByName(QStringLiteral("owner_list_id")).AsInteger() == ownerListId)
            data->RefreshOwnerItem();
    }
    TFrameBaseTypeF* CreateAddInfoFrame(QWidget* parent) override { return new TFrameDornelAddInfoF(parent); }
};

} // namespace

void InstallOwnerDirectory()
{
    // The port receives a bare pointer, so the object is static and outlives this call.
    static TOwnerDirectoryServices services;
    SetOwnerDirectory(&services);
}
