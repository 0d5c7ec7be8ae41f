#include "documents/ports/OwnerLists.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "documents/ports/PortSlot.h"

namespace {

// Without the owner-list subsystem nothing can change a document's owner
// lists; a document that has none loses or moves nothing, so such a call is
// done as asked (every new order, and every order but 62 and 63, has none).
class MissingOwnerLists final : public IOwnerLists
{
public:
    void DeleteFullOrder(int docId) override
    {
        if (HasRows(docId, {"ol_register_list", "ol_order62_rest", "ol_order62"}))
            Missing();
    }
    void DeleteRegisterLists(int docId) override
    {
        if (HasRows(docId, {"ol_register_list"}))
            Missing();
    }
    void MoveRegisterList(int sourceId, int, const QString&, const QString&, const TRegisterListMoveStage&) override
    {
        if (HasRows(sourceId, {"ol_register_list"}))
            Missing();
    }
    // Even without a shareholder to copy the target gains a register list.
    void AddShareholdersFromOrder(int, int, const QStringList&) override { Missing(); }
    void CopyOwnerListDirectoryIntoDocument(int, const QStringList&) override { Missing(); }

private:
    static bool HasRows(int docId, std::initializer_list<const char*> tables)
    {
        for (const char* table : tables)
            if (GetParamValue(QStringLiteral("select exists (select from %1 where doc_id = :P0)").arg(QLatin1String(table)),
                              {docId})
                    .toBool())
                return true;
        return false;
    }

    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Модель списков владельцев (TDBOrder62) не подключена к документам"));
    }
};

MissingOwnerLists gMissing_OwnerLists;
TPortSlot<IOwnerLists> gSlot_OwnerLists(gMissing_OwnerLists);
int gCurrentOrder62 = -1;

} // namespace

IOwnerLists& OwnerLists()
{
    return gSlot_OwnerLists.Get();
}

IOwnerLists* SetOwnerLists(IOwnerLists* lists)
{
    return gSlot_OwnerLists.Set(lists);
}

int CurrentOrder62()
{
    return gCurrentOrder62;
}

void SetCurrentOrder62(int docId)
{
    gCurrentOrder62 = docId;
}
