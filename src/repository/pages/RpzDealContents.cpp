/*
 * Edits one contract through two rows of the same document: the contract row in the frame's own
 * query and the rpz_declaration_dtls row in m_generalInfo. The constructor lays out the controls
 * without reading data; OpenBodyOrder then reads both rows, appends a missing one, fills the lists
 * and binds the controls. After that the change handlers keep the looked-up registry dates and the
 * check of maRealDate in step with the typed codes. The purpose comes from the open document's
 * msgAction, which TrpzFrameDocParameters publishes when it opens, so that frame has to open
 * before this one.
 */
#include "repository/pages/RpzDealContents.h"

#include "core/Clock.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"
#include "repository/pages/QuestionnaireLookups.h"
#include "repository/pages/QuestionnaireRules.h"
#include "repository/pages/RpzScanCopyFile.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Items and values run in parallel: an entry shows its second part and stores its code, so both
// lists must grow together. With emptyFirst two codes A and B give three entries, and the blank
// one at index 0 stores an empty string.
void FillDealList(TDBComboBox& combo, const QString& dictId, bool emptyFirst)
{
    QStringList items;
    QStringList values;
    if (emptyFirst) {
        items << QString();
        values << QString();
    }
    for (const auto& [code, shown] : RepozitDictEntries(dictId)) {
        items << shown;
        values << code;
    }
    // Adding items appends to those already there, so without the clearing a second opening of the
    // frame would double the list.
    combo.clear();
    combo.addItems(items);
    combo.Values = values;
    combo.DataChange();
}

// Reads the parameter anew at each call, so a purpose published after this frame was constructed
// is still seen.
QString DocParam(const char* name)
{
    return GetOpenDocParam().GetPBNS(QString::fromLatin1(name));
}

} // namespace

TrpzFrameDealContents::TrpzFrameDealContents(QWidget* parent)
    : TrpzFrameBase(parent), m_generalInfo(std::make_unique<TKVBBatchQuery>())
{
    using namespace PageBuilder;
    SetCaption(QStringLiteral("Содержание договора"));
    m_generalInfo->SetName(QStringLiteral("GeneralInfoQuery"));
    m_generalInfo->SetLockType(ltBatchOptimistic);
    // The page collects the queries of its frames to remember their pending changes before saving,
    // so this second query has to be listed as well. The list gets a bare pointer; m_generalInfo
    // keeps the ownership.
    FQueries.append(m_generalInfo.get());

    auto* grid = new QGridLayout();
    BodyLayout()->addLayout(grid);
    DealUTIEdit = TextEdit(BodyPanel, QStringLiteral("DealUTIEdit"), QStringLiteral("dealUTI"), 35);
    GridRow(*grid, QStringLiteral("Репозитарный код договора"), DealUTIEdit);
    // Bound to no field: the date is looked up from the repository code by DealUTIEditChange,
    // which is why the user cannot type here.
    RegistryDateEdit = Named<TkvbDateEdit>(BodyPanel, QStringLiteral("RegistryDateEdit"));
    RegistryDateEdit->SetReadOnly(true);
    GridRow(*grid, QStringLiteral("Дата внесения записи в реестр договоров"), RegistryDateEdit);
    // Static, so that the array outlives the constructor if the lookup goes on referring to it.
    static const TLookupColumn agreementColumns[] = {{"doc_num", "Номер", 0}, {"doc_date", "Дата", 0}};
    TCodeLookup agreements;
    agreements.length = 35;
    agreements.codeField = QStringLiteral("doc_num");
    agreements.nameField = QStringLiteral("doc_date");
    agreements.codeCaption = QStringLiteral("Номер");
    agreements.nameCaption = QStringLiteral("Дата");
    agreements.dialogCaption = QStringLiteral("Генеральные соглашения");
    agreements.keepCase = true;
    agreements.columns = agreementColumns;
    // Offers the numbers of documents that have an RF002 questionnaire. The inequality also drops
    // documents whose number is null, and a document with two such questionnaires would be listed
    // twice.
    agreements.sql = QStringLiteral("select d.doc_num, d.doc_date from documents d join repozit_ankets a on a.doc_id = "
                                    "d.doc_id where a.anketa_type = 'RF002' and d.doc_num <> 'NONREF' order by "
                                    "d.doc_num");
    MasterAgreementIDEdit = CodeEdit(BodyPanel, QStringLiteral("MasterAgreementIDEdit"), QStringLiteral("maId"),
                                     agreements);
    MasterAgreementIDEdit->SetFastFind(false);
    GridRow(*grid, QStringLiteral("Регистрационный номер генерального  соглашения в системе репозитария"),
            MasterAgreementIDEdit);
    MasterAgreementRegistryDateEdit = Named<TkvbDateEdit>(BodyPanel, QStringLiteral("MasterAgreementRegistryDateEdit"));
    MasterAgreementRegistryDateEdit->SetReadOnly(true);
    GridRow(*grid, QStringLiteral("Дата внесения ген. соглашения в реестр"), MasterAgreementRegistryDateEdit);
    RealDateEdit = DateEdit(BodyPanel, QStringLiteral("RealDateEdit"), QStringLiteral("maRealDate"));
    GridRow(*grid, QStringLiteral("Дата актуальности сведений, предоставленных в анкете"), RealDateEdit);
    DealDateEdit = DateEdit(BodyPanel, QStringLiteral("DealDateEdit"), QStringLiteral("dealDate"));
    GridRow(*grid, QStringLiteral("Дата заключения договора"), DealDateEdit);
    TerminationDateEdit = DateEdit(BodyPanel, QStringLiteral("TerminationDateEdit"), QStringLiteral("terminationDate"));
    GridRow(*grid, QStringLiteral("Дата окончания срока действия договора"), TerminationDateEdit);
    // The three lists are created empty here and get their entries from the dictionaries in
    // OpenBodyOrder.
    StateComboBox = ComboBox(BodyPanel, QStringLiteral("StateComboBox"), QStringLiteral("dfiState"), {});
    GridRow(*grid, QStringLiteral("Состояние договора"), StateComboBox);
    DealStatusComboBox = ComboBox(BodyPanel, QStringLiteral("DealStatusComboBox"), QStringLiteral("dealStatus"), {});
    GridRow(*grid, QStringLiteral("Состояние обязательств по договору"), DealStatusComboBox);
    ReconciliationTypeComboBox =
        ComboBox(BodyPanel, QStringLiteral("ReconciliationTypeComboBox"), QStringLiteral("reconciliation_type"), {});
    GridRow(*grid, QStringLiteral("Условия согласования договоров"), ReconciliationTypeComboBox);
    EffectiveDateEdit = DateEdit(BodyPanel, QStringLiteral("EffectiveDateEdit"), QStringLiteral("effectiveDate"));
    GridRow(*grid, QStringLiteral("Дата начала срока"), EffectiveDateEdit);
    QLabel* addInfo = GroupCaption(BodyPanel, QStringLiteral("Дополнительная информация"));
    addInfo->setObjectName(QStringLiteral("gbAddInfo"));
    BodyLayout()->addWidget(addInfo);
    ScanCopyFileFrame = new TrpzFrameScanCopyFile(BodyPanel);
    BodyLayout()->addWidget(ScanCopyFileFrame);

    // QLineEdit reports text set by code as well as typed text, so loading the row can run this
    // handler while m_opening is still true.
    connect(DealUTIEdit, &QLineEdit::textChanged, this, [this] { DealUTIEditChange(); });
    MasterAgreementIDEdit->OnCodeChange = [this](QObject*, TChangeCircumstances) { MasterAgreementIDEditChange(); };
}

TrpzFrameDealContents::~TrpzFrameDealContents() = default;

// A descendant's statement has to keep the DocID parameter and return doc_id, dealUTI and maId,
// because OpenBodyOrder and SetChecks use these names.
QString TrpzFrameDealContents::GetContentsSQL() const
{
    return QStringLiteral("select * from rpz_repo_request where doc_id = :DocID");
}

void TrpzFrameDealContents::OpenBodyOrder()
{
    BeginMarkEdits();
    // While this is set, UpdateRealDateCheck leaves the marking of the edits to the closing
    // EndMarkEdits.
    m_opening = true;
    try {
        TrpzFrameBase::OpenBodyOrder();
        const QString orderType = DocParam("OrderType");
        const QString action = DocParam("msgAction");
        TKVBBatchQuery& q = query();
        q.Close();
        q.SetSQLText(GetContentsSQL());
        SetDocIDParam(q);
        OpenQuery(q);
        // An empty result means the document has no contract row yet. A read-only query gets none
        // appended, so viewing a document does not create data.
        if (q.LockType() != ltReadOnly && q.IsEmpty()) {
            const TNewContractRow row = NewContractRow(action, orderType);
            q.Append();
            q.FieldByName(QStringLiteral("doc_id")).SetAsInteger(DocID());
            // A code for which NewContractRow gives nothing is left unassigned, so the field is
            // not overwritten with an empty string.
            if (!row.dealUTI.isEmpty())
                q.FieldByName(QStringLiteral("dealUTI")).SetAsString(row.dealUTI);
            if (!row.maId.isEmpty())
                q.FieldByName(QStringLiteral("maId")).SetAsString(row.maId);
            q.Post();
        }
        TKVBBatchQuery& info = *m_generalInfo;
        info.Close();
        info.SetSQLText(QStringLiteral("select * from rpz_declaration_dtls where doc_id = :DocID"));
        SetDocIDParam(info);
        OpenQuery(info);
        if (info.LockType() != ltReadOnly && info.IsEmpty()) {
            info.Append();
            info.FieldByName(QStringLiteral("doc_id")).SetAsInteger(DocID());
            // An invalid QTime beside a valid date gives midnight, so a row created at 15:40
            // stores 00:00 of the same day.
            info.FieldByName(QStringLiteral("maRealDate")).SetAsDateTime(QDateTime(Clock::now().date(), QTime()));
            info.Post();
        }
        // The scan frame is a child of this one and not in the page's list of frames, so it has to
        // be opened here, and asked and saved in IsModified and UpdateEdit.
        ScanCopyFileFrame->OpenBodyOrder(DocID(), ReadOnly());
        // The lists are filled before the controls are bound below, so that a stored code finds
        // its entry. Only dfiState gets a blank entry; SetChecks requires the other two.
        FillDealList(*StateComboBox, QStringLiteral("dfiState_et"), true);
        FillDealList(*DealStatusComboBox, QStringLiteral("dealStatus_et"), false);
        FillDealList(*ReconciliationTypeComboBox, QStringLiteral("fields_type_et"), false);
        // The dates and states follow the declaration row, the rest the contract row.
        for (TFieldDataControl* control : std::initializer_list<TFieldDataControl*>{
                 RealDateEdit, DealDateEdit, TerminationDateEdit, StateComboBox, DealStatusComboBox,
                 ReconciliationTypeComboBox, EffectiveDateEdit})
            control->SetDataSource(&info, control->DataField());
        SetDataSet(&q);
        UpdateRealDateCheck();
        DealUTIEditChange();
        RegistryDateEdit->SetDate(RegistryDate(q.FBNS(QStringLiteral("dealUTI"))));
        // Set straight from the row, since MasterAgreementIDEditChange would also fire
        // OnMasterAgreementIDChanged.
        MasterAgreementRegistryDateEdit->SetDate(RegistryDate(q.FBNS(QStringLiteral("maId"))));
    } catch (...) {
        // The same closing steps as on success. If m_opening stayed true after a failure, later
        // changes of the code would no longer mark the edits.
        m_opening = false;
        EndMarkEdits();
        throw;
    }
    m_opening = false;
    EndMarkEdits();
}

// Each of the two codes is either required or read only, as ContractNumberRules decides from the
// purpose, the order type and the codes in the row. While the query is closed the codes are passed
// as empty strings. The check of maRealDate is not declared here but in UpdateRealDateCheck.
void TrpzFrameDealContents::SetChecks(TDataSet* DataSet)
{
    TrpzFrameBase::SetChecks(DataSet);
    const TKVBBatchQuery& q = query();
    const TContractNumberRules rules =
        ContractNumberRules(DocParam("msgAction"), DocParam("OrderType"), q.Active() ? q.FBNS(QStringLiteral("dealUTI")) : QString(),
                            q.Active() ? q.FBNS(QStringLiteral("maId")) : QString());
    AddCheck(QStringLiteral("dealUTI"), QStringLiteral("Репозитарный код договора"),
             rules.dealUTIReadOnly ? ctReadOnly : ctRequired);
    AddCheck(QStringLiteral("maId"), QStringLiteral("Регистрационный номер генерального соглашения"),
             rules.maIdReadOnly ? ctReadOnly : ctRequired);
    AddCheck(QStringLiteral("dealDate"), QStringLiteral("Дата заключения договора"), ctRequired);
    AddCheck(QStringLiteral("dealStatus"), QStringLiteral("Состояние обязательств по договору"), ctRequired);
    AddCheck(QStringLiteral("reconciliation_type"), QStringLiteral("Условия согласования договоров"), ctRequired);
}

// The old check is dropped before the new one is added, because this runs at each change of the
// code and the checks would otherwise pile up. When the purpose does not require the date, the
// field is left without this check.
void TrpzFrameDealContents::UpdateRealDateCheck()
{
    DeleteChecksOfFields({QStringLiteral("maRealDate")});
    if (RealDateRequired(DocParam("msgAction")))
        AddCheck(QStringLiteral("maRealDate"), QStringLiteral("Дата актуальности сведений"), ctRequired);
    if (!m_opening)
        MarkEdits();
}

// Runs at each change of the text, so half-typed codes are looked up too. Blanks around the code
// are ignored.
void TrpzFrameDealContents::DealUTIEditChange()
{
    RegistryDateEdit->SetDate(RegistryDate(DealUTIEdit->text().trimmed()));
    UpdateRealDateCheck();
}

// The date is set before the event fires, so a listener already finds the new date in the control.
void TrpzFrameDealContents::MasterAgreementIDEditChange()
{
    MasterAgreementRegistryDateEdit->SetDate(RegistryDate(MasterAgreementIDEdit->Text()));
    if (OnMasterAgreementIDChanged)
        OnMasterAgreementIDChanged(this);
}

bool TrpzFrameDealContents::IsModified()
{
    return TrpzFrameBase::IsModified() || ScanCopyFileFrame->Modified();
}

void TrpzFrameDealContents::UpdateEdit()
{
    TrpzFrameBase::UpdateEdit();
    ScanCopyFileFrame->UpdateEdit();
}

// Goes on after a failure of the base checks, so that the user sees the date error together with
// the others. Only the date parts are compared, so a time of day stored in either field has no
// effect. An unopened or empty declaration row skips the comparison.
bool TrpzFrameDealContents::SyntaxCheck()
{
    bool passed = TrpzFrameBase::SyntaxCheck();
    const TKVBBatchQuery& info = *m_generalInfo;
    if (info.Active() && !info.IsEmpty()
        && EffectiveDateBeforeDealDate(info.FBND(QStringLiteral("dealDate")).date(),
                                       info.FBND(QStringLiteral("effectiveDate")).date())) {
        OrderSyntaxChecker().AddErrorInList(etError, EffectiveDateError(), kNoPage, EffectiveDateEdit);
        passed = false;
    }
    return passed;
}
