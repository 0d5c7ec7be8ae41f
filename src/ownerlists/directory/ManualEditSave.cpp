// The manual-edit marks of an owner list written back into the directory of
// owners when the editor closes.
#include "ownerlists/model/ManualEdit.h"

#include "core/data/DU.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/ZeltLocks.h"
#include "directories/items/OwnerListData.h"
#include "ownerlists/directory/OwnersToDirectory.h"
#include "ownerlists/model/DBOrder62.h"

bool TManualEdit::SaveMakeManualEdit()
{
    std::unique_ptr<TLock> lock;
    if (!LockDirectoryOfOwners(lock))
        return false;
    TDBOwnerList ownerList(ThreadDU().prior());
    FDB62.DisableControls();
    struct TEnd
    {
        TManualEdit& edit;
        ~TEnd()
        {
            edit.FMarks.clear();
            edit.FDB62.EnableControls();
        }
    } end{*this};
    TKVBADOClientDataSet& lists = FDB62.tblRegisterList();
    TKVBADOClientDataSet& holders = FDB62.tblShareholders();
    const QString listKey = QStringLiteral("ol_register_id");
    int at = 0;
    while (at < FMarks.size()) {
        const QString mark = FMarks.at(at);
        const int listId = mark.section(QLatin1Char(';'), 0, 0).toInt();
        const int holderId = mark.section(QLatin1Char(';'), 1).toInt();
        if (lists.IsEmpty() || lists.FieldByName(listKey).AsInteger() != listId)
            lists.Locate(listKey, listId);
        const TRegisterListCategory category = FDB62.CurrentRegisterListCategory();
        const bool written = !lists.IsEmpty() && lists.FieldByName(listKey).AsInteger() == listId &&
                             (category == rlcAdd || category == rlcReplace) &&
                             holders.Locate(QStringLiteral("ol_shareholder_id"), holderId);
        if (written)
            PutShareholderToDirectory(FDB62, ownerList);
        // The write takes the mark away, so the same position holds the next
        // one; a mark still there is passed over.
        if (at < FMarks.size() && FMarks.at(at) == mark)
            ++at;
    }
    return true;
}
