/*
 * Shows and checks the reporting persons of one document in an embedded person list. Opening loads
 * the client names into a hash, then opens the frame's query and hands it to the list. Later
 * inserts and updates in the list call back to refresh the short name from that hash, without
 * another query.
 */
#include "repository/pages/RpzAgreementReporters.h"

#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "repository/pages/QuestionnaireRules.h"
#include "repository/pages/RpzItemForms.h"

#include <QGroupBox>
#include <QVBoxLayout>

// The index list is created before the body runs because the person list receives a raw pointer to
// it; the frame remains the owner.
TrpzFrameAgreementReporters::TrpzFrameAgreementReporters(QWidget* parent)
    : TrpzFrameBase(parent), FIndexList(std::make_unique<TIndexList>())
{
    SetCaption(QStringLiteral("Информирующие лица по договору"));
    FramePersonList = new TrpzFramePersonList(BodyPanel);
    FramePersonList->SetIndexList(FIndexList.get());
    BodyLayout()->addWidget(FramePersonList);
    // A row edited in the editor shows the name of its new code.
    FramePersonList->OnAfterInsert = [this](QObject*) { ShowShortName(); };
    FramePersonList->OnAfterUpdate = [this](QObject*) { ShowShortName(); };
}

// The unique_ptr needs the complete TIndexList, which the header only forward-declares.
TrpzFrameAgreementReporters::~TrpzFrameAgreementReporters() = default;

QString TrpzFrameAgreementReporters::ClientShortName(const QString& code) const
{
    if (code.trimmed().isEmpty())
        return {};
    // The keys were trimmed and upper-cased on loading, so the code must be brought to the same
    // form. An unknown code gives an empty string.
    return m_clients.value(code.trimmed().toUpper());
}

void TrpzFrameAgreementReporters::ShowShortName()
{
    TKVBBatchQuery& q = query();
    if (!q.Active() || q.IsEmpty())
        return;
    const QString name = ClientShortName(q.FBNS(QStringLiteral("code")));
    // Written only when it differs, so a row that already shows the right name is not changed for
    // nothing.
    if (q.FBNS(QStringLiteral("short_name")) != name)
        q.SetFBN(QStringLiteral("short_name"), name);
    // Only a row in the edit state is posted; one still being inserted is left open.
    if (q.State() == dsEdit)
        q.Post();
}

void TrpzFrameAgreementReporters::OpenBodyOrder()
{
    TrpzFrameBase::OpenBodyOrder();
    // Emptied first so that reopening the frame picks up renamed or removed clients.
    m_clients.clear();
    {
        // The inner block ends the pooled query's life before the frame's own query is opened.
        TPooledQuery pooled;
        TKVBQuery& clients = pooled.Open(QStringLiteral("select code, short_name from v_repozit_client"), {});
        for (clients.First(); !clients.Eof(); clients.Next()) {
            const QString code = clients.FieldByName(QStringLiteral("code")).AsString().trimmed().toUpper();
            // When codes differ only in case or outer spaces, the first one read keeps its name.
            if (!code.isEmpty() && !m_clients.contains(code))
                m_clients.insert(code, clients.FieldByName(QStringLiteral("short_name")).AsString());
        }
    }
    TKVBBatchQuery& q = query();
    q.Close();
    // The name is read with the row; only the columns of rpz_persons are written.
    q.SetSQLText(QStringLiteral(
        "select p.person_id, p.doc_id, p.person_type, p.code, p.rep_party, p.rep_dfi_type, "
        "cast((select c.short_name from v_repozit_client c where upper(c.code) = upper(p.code) order by c.code "
        "limit 1) as varchar(254)) as short_name from rpz_persons p where p.doc_id = :DocID and p.person_type = "
        ":PartyType order by p.person_id"));
    q.SetUniqueTable(QStringLiteral("rpz_persons"));
    SetDocIDParam(q);
    SetQueryParam(q, QStringLiteral("PartyType"), QStringLiteral("REPORTER"), ftString);
    OpenQuery(q);
    // An empty result has no person_id to take, but doc_id is set either way.
    if (!q.IsEmpty())
        FIndexList->SetIndex(QStringLiteral("person_id"), q.FBNI(QStringLiteral("person_id")));
    FIndexList->SetIndex(QStringLiteral("doc_id"), DocID());
    FramePersonList->DocID = DocID();
    FramePersonList->SetDataSet(&q);
    SetDataSet(&q);
}

bool TrpzFrameAgreementReporters::SyntaxCheck()
{
    bool passed = FramePersonList->SyntaxCheck();
    // The base check stands on the left of && so that it runs even after the list's check has
    // failed, and one pass collects the messages of both.
    passed = TrpzFrameBase::SyntaxCheck() && passed;
    const TKVBBatchQuery& q = query();
    // A query that is not open counts as an empty table and fails the check too.
    if (!q.Active() || q.IsEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, EmptyTableError(Caption()), kNoPage,
                                            FramePersonList->GetGrid());
        passed = false;
    }
    return passed;
}
