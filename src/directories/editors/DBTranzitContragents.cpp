/*
 * Keeps the participants, their registration documents and their accounts in three batch queries
 * that are edited in memory. An observer on the participants refilters the two detail queries
 * whenever the current participant changes, so code working on the details acts on what they show.
 * Deleting a participant relies on that filter, and writing or cancelling runs over the same list
 * of queries. A separate flag marks changes besides those the queries themselves report.
 */
#include "directories/editors/DBTranzitContragents.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"

#include <utility>

namespace {

const QString kId = QStringLiteral("tranzit_contragent_id");

TDBTranzitContragents* gShared = nullptr;

std::unique_ptr<TKVBBatchQuery> OpenBatch(const QSqlDatabase& connection, const QString& sql)
{
    auto query = std::make_unique<TKVBBatchQuery>(connection);
    query->SetLockType(ltBatchOptimistic);
    query->SetSQLText(sql);
    return query;
}

// Deletes every row the detail shows (those of the current participant).
void DeleteShownRows(TKVBBatchQuery& detail)
{
    // The loop ends because a deleted row leaves the filtered view; the filter must already stand
    // on the intended participant, or another one's rows go.
    detail.First();
    while (!detail.IsEmpty())
        detail.Delete();
}

} // namespace

class TDBTranzitContragents::TMasterLink : public IDataSetObserver
{
public:
    explicit TMasterLink(TDBTranzitContragents& owner) : m_owner(owner) {}
    void CurrentRowChanged(TDataSet&, int) override { m_owner.FollowMaster(); }
    void RowChanged(TDataSet&, int) override { m_owner.FollowMaster(); }
    void DataSetReset(TDataSet&) override { m_owner.FollowMaster(); }
    // Without this the details would stay on the previous participant when the current row moves
    // while controls are disabled.
    bool FollowsWhileControlsDisabled() const override { return true; }

private:
    TDBTranzitContragents& m_owner;
};

TDBTranzitContragents::TDBTranzitContragents(const QSqlDatabase& connection)
    : FtblTranzitContragents(OpenBatch(connection, QStringLiteral("select * from tranzit_contragents"))),
      FtblAccounts(OpenBatch(connection, QStringLiteral("select * from tranzit_contragent_accounts"))),
      FtblPersonRegDocs(OpenBatch(
          connection, QStringLiteral("select person_reg_doc_id, person_id as tranzit_contragent_id, person_type, "
                                     "doc_type, doc_num, doc_ser, doc_date, org, doc_type_name, doc_place from "
                                     "person_reg_docs where person_type = 'DC' order by person_id, person_reg_doc_id"))),
      FIndexList(std::make_unique<TIndexList>()), FMasterLink(std::make_unique<TMasterLink>(*this))
{
    FtblTranzitContragents->SetUniqueTable(QStringLiteral("tranzit_contragents"));
    // The documents' link to their participant is written to the column it
    // is read from.
    FtblPersonRegDocs->SetFieldColumn(kId, QStringLiteral("person_id"));
    // The queries are opened before the first filtering, which reads the key from an open master;
    // the observer is added last, so opening does not trigger it.
    for (TKVBBatchQuery* query : Queries())
        query->Open();
    FollowMaster();
    FtblTranzitContragents->AddObserver(FMasterLink.get());
}

// The master query outlives the link during member destruction, so the link is taken off before it
// dies.
TDBTranzitContragents::~TDBTranzitContragents() { FtblTranzitContragents->RemoveObserver(FMasterLink.get()); }

QList<TKVBBatchQuery*> TDBTranzitContragents::Queries() const
{
    return {FtblTranzitContragents.get(), FtblPersonRegDocs.get(), FtblAccounts.get()};
}

void TDBTranzitContragents::FollowMaster()
{
    TKVBBatchQuery& master = *FtblTranzitContragents;
    const TField* key = master.Active() ? master.FindField(kId) : nullptr;
    // A participant without its id yet has no details.
    const int id = key && !master.IsEmpty() && !key->IsNull() ? key->AsInteger() : 0;
    // The followed id starts at -1, so the first call sets the filter even for id 0. Later calls
    // with the same id, such as after an edit of the name, leave the details alone.
    if (id == FFollowedId)
        return;
    FFollowedId = id;
    for (TKVBBatchQuery* detail : {FtblPersonRegDocs.get(), FtblAccounts.get()}) {
        detail->SetFiltered(false);
        detail->SetFilter(QStringLiteral("tranzit_contragent_id = %1").arg(id));
        detail->SetFiltered(true);
    }
}

void TDBTranzitContragents::DeleteTC()
{
    TKVBBatchQuery& participants = *FtblTranzitContragents;
    if (participants.IsEmpty())
        return;
    // Details go before the participant: deleting the participant moves the current row, and the
    // observer would then filter the details to a different one.
    FollowMaster();
    DeleteShownRows(*FtblAccounts);
    DeleteShownRows(*FtblPersonRegDocs);
    participants.Delete();
    FModified = true;
}

void TDBTranzitContragents::UpdateChange()
{
    // If the write throws, the flag below is not cleared and the data still counts as modified.
    ApplyUpdatesInOrder(Queries());
    FModified = false;
}

void TDBTranzitContragents::CancelChange()
{
    for (TKVBBatchQuery* query : Queries())
        query->CancelBatch();
    FModified = false;
}

bool TDBTranzitContragents::Modified() const
{
    if (FModified || HasPendingUpdates(Queries()))
        return true;
    // A row still being edited is not among the pending updates until it is posted, so the row
    // states are looked at as well.
    for (const TKVBBatchQuery* query : Queries())
        if ((query->State() == dsEdit || query->State() == dsInsert) && query->Modified())
            return true;
    return false;
}

TDBTranzitContragents* SharedTranzitContragents() { return gShared; }

TDBTranzitContragents* SetSharedTranzitContragents(TDBTranzitContragents* data)
{
    return std::exchange(gShared, data);
}
