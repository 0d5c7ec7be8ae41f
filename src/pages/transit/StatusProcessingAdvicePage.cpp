/*
 * Runs the status advice page: opens the body row and its reasons, keeps the two status edits
 * consistent, and saves, cancels and closes both data sets together. Opening determines the
 * transit id first, since the body query, the default values and the reasons query all use it;
 * OpenFrames then sets up the status dictionary and binds the child frames. Leaving a status edit
 * runs SetChecks, and the rules object passes the declaring of checks back to DeclareStatusChecks.
 */
#include "pages/transit/StatusProcessingAdvicePage.h"

#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "editing/checks/ControlText.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/AddInfo2.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "pages/transit/StatusAdviceRules.h"
#include "pages/transit/StatusReason.h"

#include <QLineEdit>

namespace {

const QString kStatusCode = QStringLiteral("status_code");
const QString kExtStatus = QStringLiteral("xtnded_status_code");
const QString kStatusCaption = QStringLiteral("Код статуса обработки документа");
const QString kTranzitDocId_StatusAdvice = QStringLiteral("tranzit_doc_id");

// Holds no state, so one constant object can serve several open pages; the page concerned comes in
// with each call.
class TStatusProcessingAdviceRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // Leaving either edit of the status weighs the pair again.
        if (event != TControlEvent::Left || described.OpeningBody())
            return;
        if (control != QLatin1String("edStatus") && control != QLatin1String("edExtStatus"))
            return;
        described.SetChecks();
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        // The cast is unchecked, so these rules may be attached only to a description that builds
        // a TFrameStatusProcessingAdvice.
        static_cast<TFrameStatusProcessingAdvice&>(described).DeclareStatusChecks();
    }
};

} // namespace

const IPageRules& StatusProcessingAdviceEvents()
{
    // Built on the first call, so the page table can take its address during static
    // initialisation, whatever order the source files are initialised in.
    static const TStatusProcessingAdviceRules rules;
    return rules;
}

TFrameStatusProcessingAdvice::TFrameStatusProcessingAdvice(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FIndexList(std::make_unique<TIndexList>())
    , FReasons(std::make_unique<TKVBBatchQuery>())
{
    edStatus = Control<TDBCodeEdit>(QStringLiteral("edStatus"));
    edExtStatus = Control<TkvbDBEdit>(QStringLiteral("edExtStatus"));
    frmReasons = Control<TStatusReasonList>(QStringLiteral("frmReasons"));
    frmAddInfo = Control<TfrmAddInfo2>(QStringLiteral("frmAddInfo"));
    FReasons->SetName(QStringLiteral("qReasons"));
    FReasons->SetKeyFields(QStringLiteral("spa_reason_id"));
}

TFrameStatusProcessingAdvice::~TFrameStatusProcessingAdvice()
{
    // Runs while the members still exist. An exception that left the destructor would end the
    // program, hence the catch around closing.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

QString TFrameStatusProcessingAdvice::DocParam(const QString& name) const
{
    // An empty published value counts as unpublished. Any name other than "Version" falls back to
    // the schema type.
    const QString published = DocParamStore ? DocParamStore->GetPBNS(name) : QString();
    if (!published.isEmpty())
        return published;
    return name == QLatin1String("Version") ? GetDocXmlVersion(DocID) : GetTranzitSchemaType(DocID);
}

QString TFrameStatusProcessingAdvice::SetSqlOrder()
{
    // The transit id is an integer the page read itself.
    return QStringLiteral("select * from pg_status_processing_advice where tranzit_doc_id = %1").arg(FTranzitDocId);
}

void TFrameStatusProcessingAdvice::OpenBodyOrder(int ADocID)
{
    // Set before the base opens the body, because SetSqlOrder puts this id into the query; in the
    // other order the query would carry 0 or the previous document's id.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TFrameStatusProcessingAdvice::SetDefaultValue()
{
    TKVBBatchQuery& body = tblOrder();
    // Only a new row without an id receives one; a stored row keeps its own.
    if (body.State() == dsInsert && body.FieldByName(kTranzitDocId_StatusAdvice).IsNull())
        body.FieldByName(kTranzitDocId_StatusAdvice).SetAsInteger(FTranzitDocId);
    TfrmDescribedPage::SetDefaultValue();
}

void TFrameStatusProcessingAdvice::OpenFrames(int ADocID)
{
    const QString version = DocParam(QStringLiteral("Version"));
    const QString schemaType = DocParam(QStringLiteral("SchemaType"));
    // Set up before the refresh below, so the dictionary is read for this document's version and
    // schema type.
    SetupPartadCodeEdit(*edStatus, Control<QLineEdit>(QStringLiteral("edStatusName")), kStatusCaption,
                        QStringLiteral("PRSC"), 0, schemaType, version, QString(), pctKvbCode, true, 12);
    edStatus->RefreshDictionary();

    const bool readOnly = OrderReadOnly();
    FIndexList->SetIndex(kTranzitDocId_StatusAdvice, FTranzitDocId);
    TKVBBatchQuery& reasons = *FReasons;
    // The query object is reused between openings, so the previous document's rows are closed
    // before its text and parameters change.
    reasons.Close();
    reasons.SetConnection(ThreadDU().prior());
    const TBoundSql sql = StatusReasonsSql(FTranzitDocId, version, schemaType);
    reasons.SetSQLText(sql.sql);
    // Values are matched by position: 0 to P0 (transit id), 1 to P1 (version), 2 to P2 (schema
    // type).
    for (size_t i = 0; i < sql.values.size(); ++i)
        reasons.ParamByName(QStringLiteral("P%1").arg(i)).Value = sql.values[i];
    // In batch mode edited reasons wait in memory until UpdateEdit sends them, which is what lets
    // CancelEdit drop them.
    reasons.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    reasons.Open();
    frmReasons->SetIndexList(FIndexList.get());
    frmReasons->SetReadOnly(readOnly);
    frmReasons->SetDataSet(&reasons);

    frmAddInfo->SetDestination(QString());
    frmAddInfo->SetDataSet(&tblOrder());
    frmAddInfo->SetReadOnly(readOnly);
    Q_UNUSED(ADocID);
    // Comes last, once the dictionary, the reasons and the frames are in place.
    SetChecks();
}

void TFrameStatusProcessingAdvice::DeclareStatusChecks()
{
    // Earlier checks go first: if the user cleared the code and typed an extended text, the old
    // ones would still demand the code and close the text.
    DeleteChecksOfFields({kStatusCode, kExtStatus});
    const TStatusPairChecks pair = StatusPairChecks(CheckedControlText(edStatus), CheckedControlText(edExtStatus));
    if (pair.codeRequired)
        AddRequiredCheck(kStatusCode, kStatusCaption);
    if (pair.extendedRequired)
        AddRequiredCheck(kExtStatus, kStatusCaption);
    if (pair.codeDisabled)
        AddDisabledCheck(kStatusCode, kStatusCaption);
    if (pair.extendedDisabled)
        AddDisabledCheck(kExtStatus, kStatusCaption);
}

void TFrameStatusProcessingAdvice::UpdateEdit()
{
    // The body first: the reasons refer to it.
    TfrmDescribedPage::UpdateEdit();
    if (FReasons->Active() && FReasons->LockType() != ltReadOnly)
        FReasons->UpdateBatch();
    // Reached only when saving did not throw, so a failed save leaves the list marked as modified.
    frmReasons->SetModified(false);
}

void TFrameStatusProcessingAdvice::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FReasons->Active()) {
        // Cancel drops the row still being edited, CancelBatch then the rows already posted to the
        // batch.
        FReasons->Cancel();
        FReasons->CancelBatch();
    }
    frmReasons->SetModified(false);
}

bool TFrameStatusProcessingAdvice::IsModified()
{
    // The list's flag and the batch are asked separately, so a change known to just one of them
    // still counts.
    return TfrmDescribedPage::IsModified() || frmReasons->Modified()
           || (FReasons->Active() && FReasons->HasPendingChanges());
}

bool TFrameStatusProcessingAdvice::ValidCheck(QString& ErrorText)
{
    const QString error = frmAddInfo->ValidCheck();
    if (!error.isEmpty()) {
        ErrorText = error;
        return false;
    }
    return TfrmDescribedPage::ValidCheck(ErrorText);
}

void TFrameStatusProcessingAdvice::CloseData()
{
    TfrmDescribedPage::CloseData();
    // A second call finds the query inactive and leaves it alone, so the destructor can follow an
    // ordinary close.
    if (FReasons && FReasons->Active())
        FReasons->Close();
}
