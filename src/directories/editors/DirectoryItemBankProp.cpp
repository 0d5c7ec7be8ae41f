/*
 * Edits one set of bank requisites through one of two frames, rouble or currency, with
 * FRubleRequisitions choosing which frame is shown, bound and checked, and which caption and help
 * page apply. EditItem settles that flag first, from the sender's name for a new row or from the
 * row itself for an existing one, then fills the row, shows the frame and hands over to the base
 * dialog. SetDataSet binds the frame of the flag as it stands at that moment, so EditItem binds
 * again once the kind is known. ConstructDataSet and UpdateBatch serve the directory's dataset
 * instead: one loads the joined statement, the other writes the pending rows.
 */
#include "directories/editors/DirectoryItemBankProp.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "directories/editors/DirectoryItemBankPropRules.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kProperCode = QStringLiteral("proper_cod");

} // namespace

TfrmDirectoryItemBankProp::TfrmDirectoryItemBankProp(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Банковские реквизиты"));

    pnCode = new QWidget(pnBody);
    pnCode->setObjectName(QStringLiteral("pnCode"));
    auto* grid = new QGridLayout(pnCode);
    grid->setContentsMargins(0, 0, 0, 0);
    cePersonCode = new TCodeEdit(pnCode);
    cePersonCode->setObjectName(QStringLiteral("cePersonCode"));
    cePersonCode->SetSQLText(QStringLiteral("select * from q_persons"));
    cePersonCode->SetFieldCode(QStringLiteral("person_code"));
    cePersonCode->SetFieldName(QStringLiteral("short_name"));
    cePersonCode->setMaximumWidth(160);
    // Only shown: the set belongs to the participant the window is opened for.
    cePersonCode->SetReadOnly(true);
    cePersonCode->setEnabled(false);
    edPersonName = new QLineEdit(pnCode);
    edPersonName->setObjectName(QStringLiteral("edPersonName"));
    cePersonCode->SetNameEdit(edPersonName);
    AddEditRow(*grid, QStringLiteral("Код анкеты"), cePersonCode, edPersonName);
    edDictProperCode = new TkvbDBEdit(pnCode);
    edDictProperCode->setObjectName(QStringLiteral("edDictProperCode"));
    edDictProperCode->SetDataSource(nullptr, kProperCode);
    edDictProperCode->setMaximumWidth(160);
    AddEditRow(*grid, QStringLiteral("Код реквизитов"), edDictProperCode);
    Body()->addWidget(pnCode);

    frmRubleRequisitions = new TfrmRubleRequisitions2(pnBody);
    frmRubleRequisitions->setObjectName(QStringLiteral("frmRubleRequisitions"));
    Body()->addWidget(frmRubleRequisitions);
    frmCurrencyRequisitions = new TfrmCurrencyReq2(pnBody);
    frmCurrencyRequisitions->setObjectName(QStringLiteral("frmCurrencyRequisitions"));
    Body()->addWidget(frmCurrencyRequisitions);
    Body()->addStretch();
    // Both frames are built here; the flag starts as true, so the rouble one is visible until
    // EditItem decides the kind.
    ShowFrameOfKind();
    Prepare();
}

TfrmDirectoryItemBankProp::~TfrmDirectoryItemBankProp() = default;

// Binding and both checks go through this choice, so the hidden frame takes no part in accepting
// the row.
TframeCustomBankRequisition* TfrmDirectoryItemBankProp::ShownFrame() const
{
    if (FRubleRequisitions)
        return frmRubleRequisitions;
    return frmCurrencyRequisitions;
}

void TfrmDirectoryItemBankProp::ShowFrameOfKind()
{
    frmRubleRequisitions->setVisible(FRubleRequisitions);
    frmCurrencyRequisitions->setVisible(!FRubleRequisitions);
    // The body holds the code panel and the shown frame, no more.
    if (QLayout* layout = this->layout())
        layout->activate();
    // The width is kept and only the height follows the size hint, which the layout activation
    // above has brought up to date for the frame now visible.
    resize(width(), sizeHint().height());
}

void TfrmDirectoryItemBankProp::ConstructDataSet(TDataSet* DataSet)
{
    // The cast also gives null for a null DataSet, so either case throws before the statement or
    // the data source is touched.
    auto* query = dynamic_cast<TKVBADOQuery*>(DataSet);
    if (!query)
        throw Exception(QStringLiteral("Набор данных справочника не является запросом"));
    query->Close();
    query->SetSQLText(BankPropsDirectorySql());
    query->Open();
    // The handlers go on fields found by name, so this follows Open, when the columns of the new
    // statement can be looked up.
    AttachBankPropShownTexts(*query);
    DataSource()->SetDataSet(query);
}

void TfrmDirectoryItemBankProp::SetDataSet(TDataSet* DataSet)
{
    // An open row with trzt_contragent_id gives "trzt_contragent_id;proper_cod"; one without it,
    // like a null or closed dataset, gives "person_id;proper_cod". The participant is part of the
    // key, so two participants may use the same requisites code.
    FKeyFields = (DataSet && DataSet->Active() ? ParticipantLinkField(*DataSet) : QStringLiteral("person_id"))
                 + QLatin1Char(';') + kProperCode;
    if (!FRubleRequisitions)
        frmCurrencyRequisitions->SetNeedDisableSwiftRequisites(true);
    ShownFrame()->SetDataSet(DataSet);
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    const TField* code = DataSet && DataSet->Active() ? DataSet->FindField(kProperCode) : nullptr;
    // A field size of 0 is not passed on; the edit then keeps the length limit it had.
    if (code && code->Size() > 0)
        edDictProperCode->setMaxLength(code->Size());
}

void TfrmDirectoryItemBankProp::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // Typed freely; an empty code is refused by ValidCheck with its own text.
    SetCheck(kProperCode, QStringLiteral("Код реквизитов"), ctEnabled);
}

bool TfrmDirectoryItemBankProp::EditItem(QObject* Sender)
{
    Prepare();
    TDataSet* row = DataSource()->DataSet();
    if (!row || !row->Active())
        return false;
    // Read once, before Edit and Post below can change the state, because both the choice of kind
    // and the later Post depend on how the row came in.
    const bool inserting = row->State() == dsInsert;
    if (inserting) {
        FRubleRequisitions = RoubleRequisitesAsked(Sender ? Sender->objectName() : QString());
    } else {
        FRubleRequisitions = IsRoubleRequisites(*row);
        // A row that cannot be modified stays in browse state, so the kind's columns are not
        // written to it and it is only shown.
        if (row->State() == dsBrowse && row->CanModify() && !row->IsEmpty())
            row->Edit();
    }

    setWindowTitle(BankPropEditorCaption(FRubleRequisitions));
    if (!FRubleRequisitions)
        frmCurrencyRequisitions->SetNeedDisableSwiftRequisites(true);
    // The frame bound by SetDataSet may be of the other kind, so the one matching the flag is
    // bound now, before the kind's columns are written and the dialog opens.
    ShownFrame()->SetDataSet(row);
    if (row->State() == dsEdit || row->State() == dsInsert)
        MakeRequisitesOfKind(*row, FRubleRequisitions);
    ShowFrameOfKind();
    ShowPersonCode(*row);

    // The existing row is posted before the dialog, including one that was already in edit on
    // entry, as after TfrmDirectoryItemBankPropKVB has filled its person code. A new row stays in
    // insert state.
    if (!inserting && row->State() == dsEdit)
        row->Post();
    SetHelpTopic();
    return TfrmDirectoryItemBase::EditItem(Sender);
}

void TfrmDirectoryItemBankProp::ShowPersonCode(TDataSet& row)
{
    // The code is read from trzt_contragents by the row's link and not from the joined person_code
    // column. A null link, or an id with no participant, leaves the text empty and so clears the
    // edit.
    const TField* link = row.FindField(ParticipantLinkField(row));
    QString code;
    if (link && !link->IsNull()) {
        const auto query = OpenParamQuery(
            QStringLiteral("select person_code from trzt_contragents where trzt_contragent_id = :P0"),
            {link->AsInteger()}, {ftInteger});
        if (!query->Eof())
            code = query->Fields(0).AsString();
    }
    cePersonCode->SetText(code);
}

void TfrmDirectoryItemBankProp::SetHelpTopic()
{
    SetHelpIndex(BankPropHelpTopic(FRubleRequisitions));
}

bool TfrmDirectoryItemBankProp::SyntaxCheck()
{
    return ShownFrame()->SyntaxCheck();
}

QString TfrmDirectoryItemBankProp::ValidCheck()
{
    const TDataSet* row = DataSource()->DataSet();
    // An empty code is said to be empty, not taken for one that is not unique.
    QString text = row && row->Active() ? ProperCodeRefusal(*row) : QString();
    if (text.isEmpty())
        text = TfrmDirectoryItemBase::ValidCheck();
    // The frame's text is added to whatever was found about the code, so one message can carry
    // both: with a blank code, the refusal from ProperCodeRefusal comes first and the frame's
    // complaints follow.
    return text + ShownFrame()->ValidCheck();
}

void TfrmDirectoryItemBankProp::UpdateBatch(TDataSet* DataSet)
{
    auto* batch = dynamic_cast<TKVBBatchQuery*>(DataSet);
    if (!batch)
        throw Exception(QStringLiteral("Набор данных не ведёт пакетных изменений"));
    // The rows join the participants; only the requisites' own columns are
    // written, each row found by its key.
    batch->SetUniqueTable(QStringLiteral("bank_props"));
    batch->UpdateBatch(arAll);
}
