/*
 * Edits a registered person who may be a legal entity or an individual, with registration
 * documents, an address and, when the page gives a block code for it, an account. The kind is held
 * in the person row's block_type_code, and the documents' type and the disabled fields follow from
 * it. OpenBodyOrder has to come first: it stores the page's block codes, opens or makes the person
 * row and then the rows that hang on its id. Choosing a kind goes through rgPersonTypeClick,
 * choosing a counterparty through FillFromContragent, and both end in rgPersonTypeChange.
 * UpdateEdit writes the queries, the person first.
 */
#include "editing/frames/PgAuthorizationDocRCI.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/PersonRegDocsRCI.h"
#include "editing/frames/PgAccountAddress.h"
#include "editing/frames/PgAuthorizationDocRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kPersonDtlId_PgAuthorizationDocRCI = QStringLiteral("person_dtl_id");
const QString kBlockTypeCode_PgAuthorizationDocRCI = QStringLiteral("block_type_code");
const QString kPersonCode_PgAuthorizationDocRCI = QStringLiteral("person_code");
const QString kPersonName_PgAuthorizationDocRCI = QStringLiteral("person_name");
const QString kNameCaption_PgAuthorizationDocRCI = QStringLiteral("Зарегистрированное лицо - наименование");

// The key field is named for each query, since the rows are edited in a batch and written later by
// UpdateEdit.
std::unique_ptr<TKVBBatchQuery> BatchQuery_PgAuthorizationDocRCI(const char* name, const char* key)
{
    auto query = std::make_unique<TKVBBatchQuery>();
    query->SetName(QString::fromLatin1(name));
    query->SetLockType(ltBatchOptimistic);
    query->SetKeyFields(QString::fromLatin1(key));
    return query;
}

// Gives an empty string for a closed query, an empty one or an unknown field. Callers can thus
// read rows of the address or the person without testing their state first.
QString Text_PgAuthorizationDocRCI(const TDataSet& row, const char* field)
{
    const TField* f = row.Active() && !row.IsEmpty() ? row.FindField(QString::fromLatin1(field)) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

TfrmPgAuthorizationDocRCI::TfrmPgAuthorizationDocRCI(QWidget* parent)
    : TFrameBaseTypeF(parent)
    , FPersonDtl(BatchQuery_PgAuthorizationDocRCI("qPersonDtl", "person_dtl_id"))
    , FPersonRegDocs(BatchQuery_PgAuthorizationDocRCI("qPersonRegDocs", "person_reg_doc_id"))
    , FAccount(BatchQuery_PgAuthorizationDocRCI("qAccount", "pg_account_id"))
    , FAddress(BatchQuery_PgAuthorizationDocRCI("qLegalAddress", "pg_address_id"))
    , FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("frmPgAuthorizationDocRCI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    rgbType = new QGroupBox(this);
    rgbType->setObjectName(QStringLiteral("rgbType"));
    auto* personGrid = new QGridLayout(rgbType);
    lbType = new QLabel(QStringLiteral("Зарегистрированное лицо"), rgbType);
    edPersonCode = new TDBCodeEdit(rgbType);
    edPersonCode->setObjectName(QStringLiteral("edPersonCode"));
    edPersonCode->SetDataSource(nullptr, kPersonCode_PgAuthorizationDocRCI);
    edPersonCode->SetMaxLength(12);
    edPersonCode->SetFieldCode(kPersonCode_PgAuthorizationDocRCI);
    edPersonCode->SetFieldName(QStringLiteral("short_name"));
    edPersonCode->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    mName = new TDBMemo(rgbType);
    mName->setObjectName(QStringLiteral("mName"));
    mName->SetDataSource(nullptr, kPersonName_PgAuthorizationDocRCI);
    mName->setMaximumHeight(48);
    personGrid->addWidget(lbType, 0, 0);
    personGrid->addWidget(edPersonCode, 0, 1);
    personGrid->addWidget(mName, 1, 0, 1, 3);
    personGrid->setColumnStretch(2, 1);
    layout->addWidget(rgbType);

    CollapsePanel = new TCollapsePanel(this);
    CollapsePanel->setObjectName(QStringLiteral("CollapsePanel"));
    QWidget* content = CollapsePanel->Content();
    rgPersonType = new TDBRadioGroup(content);
    rgPersonType->setObjectName(QStringLiteral("rgPersonType"));
    rgPersonType->SetDataSource(nullptr, kBlockTypeCode_PgAuthorizationDocRCI);
    // The captions stand without values at first; OpenBodyOrder sets them again with the block
    // codes that the choice stores.
    rgPersonType->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")});
    CollapsePanel->ContentLayout()->addWidget(rgPersonType);

    auto* particulars = new QWidget(content);
    auto* grid = new QGridLayout(particulars);
    grid->setContentsMargins(0, 0, 0, 0);
    edINN = PageBuilder::TextEdit(particulars, QStringLiteral("edINN"), QStringLiteral("inn"), 10);
    edIIN = PageBuilder::TextEdit(particulars, QStringLiteral("edIIN"), QStringLiteral("iin"), 6);
    edOKPO = PageBuilder::TextEdit(particulars, QStringLiteral("edOKPO"), QStringLiteral("okpo"), 8);
    edKPP = PageBuilder::TextEdit(particulars, QStringLiteral("edKPP"), QStringLiteral("kpp"), 9);
    edOKVED = PageBuilder::TextEdit(particulars, QStringLiteral("edOKVED"), QStringLiteral("okved"), 8);
    cbGender = new TDBComboBox(particulars);
    cbGender->setObjectName(QStringLiteral("cbGender"));
    cbGender->SetDataSource(nullptr, QStringLiteral("gender"));
    cbGender->addItems({QStringLiteral("М"), QStringLiteral("Ж")});
    edBirthtday = new TkvbDBDateEdit(particulars);
    edBirthtday->setObjectName(QStringLiteral("edBirthtday"));
    edBirthtday->SetDataSource(nullptr, QStringLiteral("birthtday"));
    edPlaceOfBirth =
        PageBuilder::TextEdit(particulars, QStringLiteral("edPlaceOfBirth"), QStringLiteral("place_of_birth"), 255);
    edNationality =
        PageBuilder::TextEdit(particulars, QStringLiteral("edNationality"), QStringLiteral("nationality"), 255);
    edSSN = PageBuilder::TextEdit(particulars, QStringLiteral("edSSN"), QStringLiteral("ssn"), 255);
    const std::pair<const char*, QWidget*> rows[] = {
        {"ИНН", edINN},          {"ИИН", edIIN},
        {"ОКПО", edOKPO},        {"КПП", edKPP},
        {"ОКВЭД", edOKVED},      {"Пол", cbGender},
        {"Дата рождения", edBirthtday}, {"Место рождения", edPlaceOfBirth},
        {"Гражданство", edNationality}, {"Номер страхового\r\nсвидетельства", edSSN}};
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), particulars);
        label->setBuddy(edit);
        grid->addWidget(label, row / 2, (row % 2) * 2);
        grid->addWidget(edit, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    CollapsePanel->ContentLayout()->addWidget(particulars);
    frmPersonRegDocsRCI = new TfrmPersonRegDocsRCI(content);
    CollapsePanel->ContentLayout()->addWidget(frmPersonRegDocsRCI);
    frmPgAddress = new TfrmPgAddress(content);
    CollapsePanel->ContentLayout()->addWidget(frmPgAddress);
    layout->addWidget(CollapsePanel);

    pnlAccount = new QWidget(this);
    pnlAccount->setObjectName(QStringLiteral("pnlAccount"));
    auto* accountLayout = new QVBoxLayout(pnlAccount);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    frmPgAccount = new TfrmPgAccount(pnlAccount);
    accountLayout->addWidget(frmPgAccount);
    layout->addWidget(pnlAccount);

    edPersonCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        edPersonCodeCodeChange(sender, circumstances);
    };
    // Opening or closing the panel changes the height the frame needs, so it is worked out again.
    connect(CollapsePanel, &TCollapsePanel::Resized, this, [this] { CollapsePanelResize(); });
}

TfrmPgAuthorizationDocRCI::~TfrmPgAuthorizationDocRCI()
{
    // Cleared before anything is detached, so that a late code change cannot start a takeover
    // during destruction.
    edPersonCode->OnCodeChange = nullptr;
    // The queries are members and go right after this body, while the child widgets live on until
    // the base class is destroyed. The documents list must therefore drop its query here.
    frmPersonRegDocsRCI->SetDataSet(nullptr);
}

void TfrmPgAuthorizationDocRCI::SetCaption(const QString& caption)
{
    rgbType->setTitle(caption);
}

// Takes effect at once on an opened person. OpenBodyOrder sets the requirement back to true, so a
// page that wants the block optional has to call this after opening.
void TfrmPgAuthorizationDocRCI::SetPersonBlockIsRequired(bool required)
{
    FPersonBlockIsRequired = required;
    UpdatePersonNameCheck();
}

// Any code other than the individual's counts as a legal entity, an empty one included. It
// compares with FIndlBTCode, so the answer means something only after OpenBodyOrder has stored the
// codes.
bool TfrmPgAuthorizationDocRCI::IsLegalEntity() const
{
    return Text_PgAuthorizationDocRCI(*FPersonDtl, "block_type_code") != FIndlBTCode;
}

// Loads the block in a fixed order: codes, person, documents, account, address, then the bound
// controls and the rules. The documents and the address need the person's id, and the rules need
// the rows, so the steps cannot be swapped freely. An empty AccountBTCode means a block without an
// account.
void TfrmPgAuthorizationDocRCI::OpenBodyOrder(int TranzitDocID, bool ReadOnly, const QString& JrdlBTCode,
                                              const QString& JrdlLegalAddressBTCode, const QString& IndlBTCode,
                                              const QString& IndlLegalAddressBTCode, const QString& AccountBTCode)
{
    Checks().MarkInnerFrames = false;
    FPersonBlockIsRequired = true;
    // The panel is opened for a moment so that the full height can be measured, then closed, which
    // is how the frame starts.
    CollapsePanel->SetCollapsed(false);
    FFrameHeight = rgbType->sizeHint().height() + CollapsePanel->PanelHeight() + pnlAccount->sizeHint().height();
    CollapsePanel->SetCollapsed(true);
    SetReadOnly(ReadOnly);
    FJrdlBTCode = JrdlBTCode;
    FJrdlLegalAddressBTCode = JrdlLegalAddressBTCode;
    FIndlBTCode = IndlBTCode;
    FIndlLegalAddressBTCode = IndlLegalAddressBTCode;
    FAccountBTCode = AccountBTCode;
    // Each button now carries its block code as value, so the chosen kind can be stored directly
    // in block_type_code.
    rgPersonType->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                           {JrdlBTCode, IndlBTCode});
    // A button tells of its click before the group writes the field: the
    // documents list may still refuse the kind then.
    for (QRadioButton* button : rgPersonType->findChildren<QRadioButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { rgPersonTypeClick(); });
    TCounterList& counters = *GetCounterList();

    // Every value is bound: the codes come from the page, the ids from the rows.
    ReopenParamQuery(*FPersonDtl,
                     QStringLiteral("select * from pg_person_dtl_info \r\nwhere tranzit_doc_id = :P0  \r\n"
                                    "and block_type_code in (:P1, :P2) "),
                     {TranzitDocID, JrdlBTCode, IndlBTCode});
    // A missing row is made for a read-only document as well, because its id is read just below;
    // UpdateEdit does not write it then. A new person starts as a legal entity.
    if (FPersonDtl->IsEmpty()) {
        FPersonDtl->Append();
        FPersonDtl->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(TranzitDocID);
        FPersonDtl->FieldByName(kPersonDtlId_PgAuthorizationDocRCI).SetAsInteger(counters.GetNextID(kPersonDtlId_PgAuthorizationDocRCI));
        FPersonDtl->FieldByName(kBlockTypeCode_PgAuthorizationDocRCI).SetAsString(JrdlBTCode);
        FPersonDtl->FieldByName(QStringLiteral("person_type")).SetAsString(PersonRole);
        FPersonDtl->Post();
    }
    // Posting ends the edit state, so the row is put back into it for the bound controls.
    FPersonDtl->Edit();
    // Remembered so that FillFromContragent can restore it when the user declines.
    FPersonCodeOld = FPersonDtl->FieldByName(kPersonCode_PgAuthorizationDocRCI).AsString();
    const int personDtlId = FPersonDtl->FieldByName(kPersonDtlId_PgAuthorizationDocRCI).AsInteger();

    // One id under two names: the person row calls it person_dtl_id, the documents refer to it as
    // person_id.
    FIndexList->SetIndex(kPersonDtlId_PgAuthorizationDocRCI, personDtlId);
    FIndexList->SetIndex(QStringLiteral("person_id"), personDtlId);
    frmPersonRegDocsRCI->SetIndexList(FIndexList.get());
    // The type 'RCI' is part of the search. FillFromContragent writes the same text into its
    // copies; with another value they would not be found when the document is opened again.
    ReopenParamQuery(*FPersonRegDocs,
                     QStringLiteral("select * from person_reg_docs where person_id = :P0 and person_type = 'RCI'"),
                     {personDtlId});
    frmPersonRegDocsRCI->SetReadOnly(ReadOnly);
    frmPersonRegDocsRCI->SetDataSet(FPersonRegDocs.get());
    // Told to the list after its rows are attached, so that it matches the kind read from the
    // person row.
    frmPersonRegDocsRCI->SetRegDocType(IsLegalEntity() ? QStringLiteral("LEGL") : QStringLiteral("INDV"));

    SetCaption(PersonBlockCaption(JrdlBTCode, IndlBTCode));

    // Without a block code the account is hidden and its query is left alone. The height, the
    // check and the saving test the same code.
    pnlAccount->setVisible(!AccountBTCode.isEmpty());
    if (!AccountBTCode.isEmpty()) {
        ReopenParamQuery(*FAccount,
                         QStringLiteral("select * from pg_account where tranzit_doc_id = :P0 and block_type_code = :P1"),
                         {TranzitDocID, AccountBTCode});
        // Unlike the person row, a missing account is made only for an editable document, since no
        // later step here needs its id.
        if (!ReadOnly) {
            if (FAccount->IsEmpty()) {
                FAccount->Append();
                FAccount->FieldByName(QStringLiteral("pg_account_id"))
                    .SetAsInteger(counters.GetNextID(QStringLiteral("pg_account_id")));
                FAccount->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(TranzitDocID);
                FAccount->FieldByName(kBlockTypeCode_PgAuthorizationDocRCI).SetAsString(AccountBTCode);
                FAccount->Post();
            }
            FAccount->Edit();
        }
        frmPgAccount->SetReadOnly(ReadOnly);
        frmPgAccount->PersonCode = FPersonCodeOld;
        frmPgAccount->SetDataSet(FAccount.get());
    }

    // The address hangs on the person's id, not on the document, and may be stored under the code
    // of either kind.
    ReopenParamQuery(*FAddress,
                     QStringLiteral("select * from pg_address where person_dtl_id = :P0 and (block_type_code = :P1 or "
                                    "block_type_code = :P2)"),
                     {personDtlId, JrdlLegalAddressBTCode, IndlLegalAddressBTCode});
    if (FAddress->IsEmpty()) {
        FAddress->Append();
        FAddress->FieldByName(QStringLiteral("pg_address_id"))
            .SetAsInteger(counters.GetNextID(QStringLiteral("pg_address_id")));
        FAddress->FieldByName(kPersonDtlId_PgAuthorizationDocRCI).SetAsInteger(personDtlId);
        // A new address gets the code that fits the person's present kind.
        FAddress->FieldByName(kBlockTypeCode_PgAuthorizationDocRCI)
            .SetAsString(IsLegalEntity() ? JrdlLegalAddressBTCode : IndlLegalAddressBTCode);
        FAddress->Post();
    }
    FAddress->Edit();
    frmPgAddress->SetReadOnly(ReadOnly);
    frmPgAddress->SetDataSet(FAddress.get());

    SetDataSet(FPersonDtl.get());
    edPersonCode->SetSQLText(QStringLiteral("select * from contragents"));
    edPersonCode->CaptionDialog = QStringLiteral("Контрагенты в реестрах/депозитариях");
    // Loading the row is not a choice by the user, so the rules for its kind are applied here
    // explicitly.
    rgPersonTypeChange();
    UpdatePersonNameCheck();
    // Left for the end, when the account's visibility and the panel's state are settled.
    CollapsePanelResize();
}

void TfrmPgAuthorizationDocRCI::UpdateEdit()
{
    if (ReadOnly())
        return;
    // The person comes first because the documents and the address carry its id. The account is
    // put in only when the block has one.
    QList<TKVBBatchQuery*> queries{FPersonDtl.get(), FPersonRegDocs.get()};
    if (!FAccountBTCode.isEmpty())
        queries << FAccount.get();
    queries << FAddress.get();
    ApplyUpdatesInOrder(queries);
}

bool TfrmPgAuthorizationDocRCI::IsModified() const
{
    // Opening a read-only document can add a person and an address row in memory. Testing ReadOnly
    // first keeps these from being reported as changes.
    return !ReadOnly()
        && HasPendingUpdates({FPersonDtl.get(), FPersonRegDocs.get(), FAccount.get(), FAddress.get()});
}

bool TfrmPgAuthorizationDocRCI::SyntaxCheck()
{
    // The results are gathered before they are combined, so that one failing part does not keep
    // the others from listing their errors. A block without an account counts that part as
    // correct.
    const bool docs = frmPersonRegDocsRCI->SyntaxCheck();
    const bool own = TFrameBaseTypeF::SyntaxCheck();
    const bool address = frmPgAddress->SyntaxCheck();
    const bool account = FAccountBTCode.isEmpty() || frmPgAccount->SyntaxCheck();
    return docs && own && address && account;
}

void TfrmPgAuthorizationDocRCI::FixChanges()
{
}

void TfrmPgAuthorizationDocRCI::FullExpand()
{
    TFrameBaseTypeF::FullExpand();
    // The panel is touched only when closed, so an open one is not opened again.
    if (CollapsePanel->Collapsed())
        CollapsePanel->SetCollapsed(false);
}

// Adds up the parts that are shown and passes the new size on to the owner, if it has set
// OnResizeFrame. With a person box of 100, a panel of 30 and an account of 60 the minimum is 190;
// without an account it is 130.
void TfrmPgAuthorizationDocRCI::CollapsePanelResize()
{
    int height = rgbType->sizeHint().height() + CollapsePanel->PanelHeight();
    if (!FAccountBTCode.isEmpty())
        height += pnlAccount->sizeHint().height();
    setMinimumHeight(height);
    if (OnResizeFrame)
        OnResizeFrame(this);
}

void TfrmPgAuthorizationDocRCI::edPersonCodeCodeChange(QObject*, int circumstances)
{
    // Done before the filter below, so the account part follows the code even while it is being
    // typed or cleared.
    frmPgAccount->PersonCode = edPersonCode->Text();
    // A takeover starts only from a code found by the quick search or picked in the dialog.
    if (circumstances != ccDueToFastFind && circumstances != ccAfterDialog)
        return;
    // One refusal skips one change: restoring the old code must not ask the question a second
    // time.
    if (FCancelEdit) {
        FCancelEdit = false;
        return;
    }
    FillFromContragent();
}

// Replaces kind, name, address and documents by those of the chosen counterparty. The user is
// asked first if an address or documents are present; after a refusal the old code goes back and
// the rest stays untouched.
void TfrmPgAuthorizationDocRCI::FillFromContragent()
{
    if (!edPersonCode->Found() || !FPersonDtl->Active())
        return;
    // A read-only address counts as filled even when its fields are empty, so the question is
    // asked in that case too.
    const bool addressEmpty = Text_PgAuthorizationDocRCI(*FAddress, "partad_country").isEmpty() && Text_PgAuthorizationDocRCI(*FAddress, "partad_address").isEmpty()
        && Text_PgAuthorizationDocRCI(*FAddress, "partad_index").isEmpty() && !frmPgAddress->ReadOnly();
    const bool ask = !addressEmpty || !FPersonRegDocs->IsEmpty();
    if (ask) {
        const bool editing = FPersonDtl->State() == dsEdit || FPersonDtl->State() == dsInsert;
        // With a row not in edit state the question is skipped and treated as refused.
        if (!editing || !MsgYesNo(QStringLiteral("Извлечь данные из справочника?"), this)) {
            // Raised before the field is written, so that the flag is already up if the write
            // comes back as a code change.
            FCancelEdit = true;
            TryEdit(*FPersonDtl);
            FPersonDtl->FieldByName(kPersonCode_PgAuthorizationDocRCI).SetAsString(FPersonCodeOld);
            return;
        }
    }
    const QString code = edPersonCode->Text();
    // The accepted code becomes the one a later refusal returns to.
    FPersonCodeOld = code;
    TryEdit(*FPersonDtl);
    FPersonDtl->FieldByName(kPersonCode_PgAuthorizationDocRCI).SetAsString(code);
    const std::unique_ptr<TKVBQuery> particulars = OpenContragentParticulars(code);
    // When the directory has no particulars for the code, kind, name and address keep their
    // values; the code is stored and the documents are replaced all the same.
    if (!particulars->IsEmpty()) {
        // "LEGL" in any letter case means a legal entity; any other value, an empty one included,
        // makes the person an individual.
        const bool legal =
            particulars->FieldByName(QStringLiteral("f_or_p")).AsString().compare(QLatin1String("LEGL"), Qt::CaseInsensitive) == 0;
        FPersonDtl->FieldByName(kBlockTypeCode_PgAuthorizationDocRCI).SetAsString(legal ? FJrdlBTCode : FIndlBTCode);
        FPersonDtl->FieldByName(kPersonName_PgAuthorizationDocRCI).SetAsString(particulars->FieldByName(QStringLiteral("name")).AsString());
        TryEdit(*FAddress);
        // The two tables name the same things differently: the left name is read from the
        // counterparty, the right one is written to the address.
        const std::pair<const char*, const char*> fills[] = {{"country_code", "partad_country"},
                                                             {"postal_index", "partad_index"},
                                                             {"postal_address", "partad_address"}};
        for (const auto& [from, to] : fills)
            FAddress->FieldByName(QString::fromLatin1(to))
                .SetValue(particulars->FieldByName(QString::fromLatin1(from)).Value());
        // Not among the copied columns, so it is emptied; otherwise the value of the former
        // address would stay beside the new one.
        FAddress->FieldByName(QStringLiteral("kladr")).Clear();
    }
    // The old documents go even when the counterparty has none, so the list shows that
    // counterparty's documents and no others.
    DeleteAllRecords(*FPersonRegDocs);
    const int personDtlId = FPersonDtl->FieldByName(kPersonDtlId_PgAuthorizationDocRCI).AsInteger();
    const std::unique_ptr<TKVBQuery> docs = OpenContragentRegDocs(code);
    static const char* const copied[] = {"doc_type", "doc_num", "doc_ser", "doc_date", "org", "doc_place",
                                         "doc_type_name", "ogrn"};
    for (docs->First(); !docs->Eof(); docs->Next()) {
        FPersonRegDocs->Append();
        // Every copy gets a new key and this person's id; the columns listed in copied are taken
        // over with their values.
        FPersonRegDocs->FieldByName(QStringLiteral("person_reg_doc_id"))
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("person_reg_doc_id")));
        FPersonRegDocs->FieldByName(QStringLiteral("person_id")).SetAsInteger(personDtlId);
        FPersonRegDocs->FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("RCI"));
        for (const char* field : copied)
            FPersonRegDocs->FieldByName(QString::fromLatin1(field))
                .SetValue(docs->FieldByName(QString::fromLatin1(field)).Value());
        FPersonRegDocs->Post();
    }
    // The kind may have changed through the block code, and the address now counts towards the
    // name's check, so both sets of rules are renewed.
    rgPersonTypeChange();
    UpdatePersonNameCheck();
}

// Brings the documents' type and the disabled fields into line with the kind stored in the row. It
// can be called repeatedly, since the old rules are removed before the new ones are set.
void TfrmPgAuthorizationDocRCI::rgPersonTypeChange()
{
    const QString kind = Text_PgAuthorizationDocRCI(*FPersonDtl, "block_type_code");
    // Without a kind there is nothing to choose rules by; IsLegalEntity alone would take the empty
    // code for a legal entity.
    if (kind.isEmpty())
        return;
    const bool legal = IsLegalEntity();
    // The list is told only of a real change of type.
    if (frmPersonRegDocsRCI->RegDocType() != (legal ? QStringLiteral("LEGL") : QStringLiteral("INDV")))
        frmPersonRegDocsRCI->SetRegDocType(legal ? QStringLiteral("LEGL") : QStringLiteral("INDV"));
    // Cleared before the new rules are added. Otherwise, after a switch from individual to legal
    // entity, the fields barred for an individual would stay disabled.
    for (const QString& field : PersonKindRuledFields())
        Checks().DelChecks(field, nullptr);
    for (const auto& [field, caption] : PersonKindDisabledFields(legal))
        AddCheck(field, caption, ctDisabled);
    MarkEdits();
}

// Handles the user's choice of a kind, which the documents list can refuse. The type is compared
// first, so clicking the kind already set asks nothing of the list.
void TfrmPgAuthorizationDocRCI::rgPersonTypeClick()
{
    const QString chosen = rgPersonType->Value();
    const QString kind = chosen == FIndlBTCode ? QStringLiteral("INDV") : QStringLiteral("LEGL");
    if (kind != frmPersonRegDocsRCI->RegDocType() && !frmPersonRegDocsRCI->CanChangeLeglOrIndv(kind)) {
        // The signals are held back while the choice is reversed, so that the reversal is not
        // taken for another choice.
        const QSignalBlocker blocker(rgPersonType);
        // With two kinds the former one is simply the other: a refused "INDV" puts the group back
        // to the legal entity's code. The row has not been written by this method yet and needs no
        // repair.
        rgPersonType->SetValue(chosen == FIndlBTCode ? FJrdlBTCode : FIndlBTCode);
        return;
    }
    TryEdit(*FPersonDtl);
    // Stored here because rgPersonTypeChange reads the kind from the row, not from the buttons.
    FPersonDtl->FieldByName(kBlockTypeCode_PgAuthorizationDocRCI).SetAsString(chosen);
    rgPersonTypeChange();
}

// Decides from the other particulars and the address whether the name must be filled, and declares
// or removes its check accordingly. The values are read from the rows, so a closed or empty person
// query ends the call.
void TfrmPgAuthorizationDocRCI::UpdatePersonNameCheck()
{
    if (!FPersonDtl->Active() || FPersonDtl->IsEmpty())
        return;
    TPersonBlockValues v;
    const TDataSet& p = *FPersonDtl;
    v.inn = Text_PgAuthorizationDocRCI(p, "inn");
    v.okpo = Text_PgAuthorizationDocRCI(p, "okpo");
    v.kpp = Text_PgAuthorizationDocRCI(p, "kpp");
    v.okved = Text_PgAuthorizationDocRCI(p, "okved");
    v.nationality = Text_PgAuthorizationDocRCI(p, "nationality");
    v.birthday = Text_PgAuthorizationDocRCI(p, "birthtday");
    v.placeOfBirth = Text_PgAuthorizationDocRCI(p, "place_of_birth");
    v.ssn = Text_PgAuthorizationDocRCI(p, "ssn");
    v.gender = Text_PgAuthorizationDocRCI(p, "gender");
    // The address is part of the decision, so its row should be open by the time this runs; a
    // closed one simply counts as empty.
    v.country = Text_PgAuthorizationDocRCI(*FAddress, "partad_country");
    v.index = Text_PgAuthorizationDocRCI(*FAddress, "partad_index");
    v.address = Text_PgAuthorizationDocRCI(*FAddress, "partad_address");
    v.kladr = Text_PgAuthorizationDocRCI(*FAddress, "kladr");
    const bool required = PersonNameRequired(v, FPersonBlockIsRequired);
    const bool declared = Checks().CheckIsDefine(kPersonName_PgAuthorizationDocRCI, ctRequired);
    // Nothing is done when the declared check already fits, which avoids a second declaration and
    // a needless marking of the edits.
    if (required == declared)
        return;
    if (required)
        AddCheck(kPersonName_PgAuthorizationDocRCI, kNameCaption_PgAuthorizationDocRCI, ctRequired);
    else
        Checks().DelChecks(kPersonName_PgAuthorizationDocRCI, ctRequired);
    MarkEdits();
}
