/*
 * Carries out the document model's requests on owner lists, each on order models created for that
 * call alone. A request opens the model by document id, changes it and calls UpdateChange; the
 * model is destroyed when the method returns. No model is shared between calls.
 */
#include "ownerlists/OwnerListsPort.h"

#include "core/data/KVBClientDataSet.h"
#include "documents/ports/OwnerLists.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/formatcheck/FormatDisabledFields.h"

namespace {

class TOwnerListsModel final : public IOwnerLists
{
public:
    void DeleteFullOrder(int docId) override
    {
        TDBOrder62 order(docId);
        order.DeleteFullOrder();
        order.UpdateChange();
    }

    void DeleteRegisterLists(int docId) override
    {
        TDBOrder62 order(docId);
        order.DeleteRegisterList();
        order.UpdateChange();
    }

    // Carries the lists of one account and section to the target document as a single QVariant.
    // Progress is announced before each step, in the order OpenSource, LoadSource, Transfer,
    // SaveTarget. UpdateChange is called on the target only.
    void MoveRegisterList(int sourceId, int targetId, const QString& accountCode, const QString& sectionCode,
                          const TRegisterListMoveStage& onStage) override
    {
        // The caller may pass an empty callback, and calling an empty std::function would throw.
        const auto stage = [&onStage](TRegisterListMove move) {
            if (onStage)
                onStage(move);
        };
        stage(TRegisterListMove::OpenSource);
        QVariant lists;
        {
            // The inner block destroys the source model before the target is opened, so the two
            // are never open together and only the saved lists remain.
            TDBOrder62 source(sourceId, accountCode, sectionCode);
            stage(TRegisterListMove::LoadSource);
            lists = source.SaveRegisterList();
        }
        stage(TRegisterListMove::Transfer);
        TDBOrder62 target(targetId);
        // Set before the restore, so that the setting is already in force when the shareholders
        // arrive.
        target.SetChangeShareholderCode(true);
        target.RestoreRegisterList(lists);
        stage(TRegisterListMove::SaveTarget);
        target.UpdateChange();
    }

    // Copies the named shareholders one at a time, with both models open throughout. The source is
    // placed on its default list for additions, and the target gets one new list of that kind,
    // which receives all of them.
    void AddShareholdersFromOrder(int sourceId, int targetId, const QStringList& shareholderCodes) override
    {
        TDBOrder62 source(sourceId);
        TDBOrder62 target(targetId);
        target.SetChangeShareholderCode(true);
        source.LocateToDefaultRegisterList(rlcAdd);
        target.AddRegisterList(rlcAdd);
        // These are references into the two models and are valid only while source and target
        // exist.
        TKVBADOClientDataSet& from = source.tblShareholders();
        TKVBADOClientDataSet& to = target.tblShareholders();
        for (const QString& code : shareholderCodes) {
            // Locate also makes the shareholder the current row of the source, which the reads
            // below depend on. A code that is not found adds nobody.
            if (from.Locate(QStringLiteral("shareholder_code"), code)) {
                target.AddShareholder(scAdd);
                target.RestoreSavedShareholder(source.SaveShareholder());
                to.Edit();
                // Records the code the shareholder had in the source document. It is written after
                // the restore, so that the restored data cannot overwrite it.
                to.FieldByName(QStringLiteral("old_shareholder_code")).SetValue(from.FBNS(QStringLiteral("shareholder_code")));
                to.Post();
            }
            // Saves after each code: three codes give three calls, including for a code that was
            // not found. An empty list makes none.
            target.UpdateChange();
        }
    }

    // The document in a model of its own, saved at once: the open editor's
    // model, if any, is not this one.
    void CopyOwnerListDirectoryIntoDocument(int docId, const QStringList& clientCodes) override
    {
        TDBOrder62 order(docId);
        order.CopyOwnerListDirectoryIntoDocumentAndUpdateAccounts(clientCodes);
        order.UpdateChange();
    }
};

} // namespace

// Also installs the disabled fields of the format check, so one call sets up both.
void InstallOwnerLists()
{
    static TOwnerListsModel lists;
    SetOwnerLists(&lists);
    InstallOrder62FormatDisabledFields();
}
