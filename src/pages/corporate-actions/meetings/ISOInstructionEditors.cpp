/*
 * Builds and drives the instruction editor that three kinds of list share, one class body with the
 * differences chosen by kind. The constructor creates the controls the kind needs; SetDataSet then
 * binds the row and narrows the nested rights holder and voting datasets to its id, so the
 * meeting, the ISIN and those datasets must be given first. While the user edits, control signals
 * renew the storage rule and the voting frame's context, and a newly chosen account writes into
 * the row. SyntaxCheck works on the row's stored values and adds its findings to a checker that
 * may already hold others.
 */
#include "pages/corporate-actions/meetings/ISOInstructionEditors.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/meetings/ISORightsHoldersFrame.h"
#include "pages/corporate-actions/meetings/ISOVotingDetailsFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace {

// Ties an instruction to its nested rows: it is read from the instruction's row, used as the
// filter field of both nested datasets, and is the index name under which the id is handed to the
// frames.
const QString kInstructionKey_ISOInstructionEditors = QStringLiteral("instructions_id");
// Names both the bound field and its check. ApplyStorageRule deletes and adds the check by this
// name, so the two must stay the same.
const QString kStorageBic = QStringLiteral("storage_bic");

struct TEditorLook
{
    const char* objectName;
    const char* caption;
};

// UnopenedList leaves the switch for the final return, so each path yields a look and a value
// outside the enumeration gets that one too.
TEditorLook EditorLook(TInstructionList kind)
{
    switch (kind) {
    case TInstructionList::Instructions:
        return {"ISOInstructionForm", "Инструкция"};
    case TInstructionList::NotVotedOwners:
        return {"ISONotVotedOwnersForm", "Не голосовавшие владельцы"};
    case TInstructionList::UnopenedList:
        break;
    }
    return {"ISOUnopenedListForm", "Нераскрывшиеся НД"};
}

struct TRequiredField_ISOInstructionEditors
{
    const char* field;
    const char* caption;
};

// Required whatever the kind. The storage BIC is absent on purpose, since its need depends on the
// storage code and ApplyStorageRule decides it row by row.
const TRequiredField_ISOInstructionEditors kRequiredOfAll[] = {
    {"instruction_ident", "Идентификатор инструкции"},
    {"execution_confirm", "Подтверждение исполнения голосования"},
    {"account_ident", "Идентификатор счета депо"},
    {"security_count", "Количество ценных бумаг (в шт.)"},
    {"storage_code", "Код места хранения"},
};

// Required only for NotVotedOwners, the one kind whose constructor branch creates controls for
// these two fields.
const TRequiredField_ISOInstructionEditors kRequiredOfNotVoted[] = {
    {"issuer_label", "Номер, присвоенный эмитентом"},
    {"vote_option", "Вариант голосования"},
};

// Shows only the rows of one key value: with key instructions_id and id 12 the filter reads
// "instructions_id = 12". Filtering is switched off while the text is replaced and on again
// afterwards, and it stays on when the call returns. A null or closed dataset is left alone.
void NarrowTo(TDataSet* dataSet, const QString& key, int id)
{
    if (!dataSet || !dataSet->Active())
        return;
    dataSet->SetFiltered(false);
    dataSet->SetFilter(key + QStringLiteral(" = ") + QString::number(id));
    dataSet->SetFiltered(true);
}

// Reads a field of the dictionary row behind the chosen code. It gives an empty string when the
// code was not found or the dictionary is closed, so callers need no test of their own.
QString LookupText_ISOInstructionEditors(const TDBCodeEdit& edit, const char* field)
{
    const TDataSet* found = edit.Found() ? edit.DictionarySQL() : nullptr;
    return found && found->Active() ? found->FieldByName(QLatin1String(field)).AsString().trimmed() : QString();
}

} // namespace

// Creates the common controls, then those of the kind. Pointers to controls of other kinds stay
// null, so the methods below must test them before use. Handlers are attached near the end, when
// the controls they touch exist.
TISOInstructionEditor::TISOInstructionEditor(TInstructionList kind, QWidget* parent)
    : TfrmDirectoryItemBase(parent), FKind(kind), FIndexList(std::make_unique<TIndexList>())
{
    const TEditorLook look = EditorLook(kind);
    setObjectName(QLatin1String(look.objectName));
    setWindowTitle(QString::fromUtf8(look.caption));
    auto* grid = new QGridLayout();
    InstructionIdentEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("InstructionIdentEdit"),
                                                 QStringLiteral("instruction_ident"), 35);
    ExecutionConfirmCheckBox = PageBuilder::CheckBox(
        pnBody, QStringLiteral("ExecutionConfirmCheckBox"), QStringLiteral("Подтверждение исполнения голосования"),
        QStringLiteral("execution_confirm"), QStringLiteral("Y"), QStringLiteral("N"));
    // No query is set here: the owners depend on the meeting and the ISIN, which are not known
    // during construction. SetDataSet supplies the query.
    PageBuilder::TCodeLookup owners;
    owners.length = 35;
    owners.codeField = QStringLiteral("account_code");
    owners.nameField = QStringLiteral("account_type");
    owners.dialogCaption = QStringLiteral("Зарегистрированные владельцы");
    owners.codeCaption = QStringLiteral("Счёт депо");
    owners.nameCaption = QStringLiteral("Тип счёта");
    owners.hideName = false;
    AccountIdentCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("AccountIdentCodeEdit"),
                                                 QStringLiteral("account_ident"), owners);
    // The columns vary by kind, as does the owners' query that SetDataSet builds from FKind, so a
    // change to one has to be checked against the other.
    if (kind == TInstructionList::Instructions)
        PageBuilder::SetLookupColumns(*AccountIdentCodeEdit,
                                      {{"account_code", "Счёт депо", 110},
                                       {"account_type", "Тип счёта", 70},
                                       {"total_quantity", "Кол-во ц.б.", 70},
                                       {"sh_dtl_code", "Код клиента", 90},
                                       {"name", "Наименование", 180}});
    else
        PageBuilder::SetLookupColumns(*AccountIdentCodeEdit, {{"account_code", "Счёт депо", 110},
                                                              {"account_type", "Тип счёта", 70},
                                                              {"total_quantity", "Кол-во ц.б.", 70},
                                                              {"name", "Наименование", 180}});
    SecurityCountEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("SecurityCountEdit"),
                                                 QStringLiteral("security_count"), 19, 0);
    StorageCodeComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("StorageCodeComboBox"),
                                                QStringLiteral("storage_code"), StorageCodes());
    // Only this kind lets the user type a storage code outside the list, up to four characters. A
    // combo box has no line edit until it is editable, so setEditable must come first.
    if (kind == TInstructionList::UnopenedList) {
        StorageCodeComboBox->setEditable(true);
        StorageCodeComboBox->lineEdit()->setMaxLength(4);
    }
    StorageBicEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("StorageBicEdit"), kStorageBic, 11);
    StorageInfoEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("StorageInfoEdit"), QStringLiteral("storage_info"), 35);
    PageBuilder::GridRow(*grid, QStringLiteral("Идентификатор инструкции"), InstructionIdentEdit);
    // The check box carries its own caption, so it goes straight into the input column with no
    // label beside it.
    grid->addWidget(ExecutionConfirmCheckBox, grid->rowCount(), 1);
    PageBuilder::GridRow(*grid, QStringLiteral("Идентификатор счета депо"), AccountIdentCodeEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество ценных бумаг (в шт.)"), SecurityCountEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Код места хранения"), StorageCodeComboBox);
    PageBuilder::GridRow(*grid, QStringLiteral("BIC места хранения"), StorageBicEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Дополнительная информация о месте хранения"), StorageInfoEdit);
    if (kind == TInstructionList::Instructions)
        BuildVotingFields(*grid);
    if (kind == TInstructionList::NotVotedOwners) {
        IssuerLabelComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("IssuerLabelComboBox"),
                                                    QStringLiteral("issuer_label"), {QString(), QStringLiteral("ALL")});
        VoteOptionEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("VoteOptionEdit"), QStringLiteral("vote_option"),
                                                  18, 0);
        PageBuilder::GridRow(*grid, QStringLiteral("Номер, присвоенный эмитентом"), IssuerLabelComboBox);
        PageBuilder::GridRow(*grid, QStringLiteral("Вариант голосования"), VoteOptionEdit);
    }
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    // The nested frames get a stretch of 1, so extra height goes to them rather than to the single
    // fields above.
    if (ListHasRightsHolders(kind)) {
        ISORightsHoldersFrame = new TISORightsHoldersFrame(pnBody);
        ISORightsHoldersFrame->setMinimumHeight(140);
        Body()->addWidget(ISORightsHoldersFrame, 1);
    }
    if (kind == TInstructionList::Instructions) {
        ISOVotingDetailsFrame = new TISOVotingDetailsFrame(pnBody);
        ISOVotingDetailsFrame->setMinimumHeight(160);
        Body()->addWidget(ISOVotingDetailsFrame, 1);
    }
    resize(760, kind == TInstructionList::UnopenedList ? 320 : 720);
    // The callback captures this, which is why the destructor clears it.
    AccountIdentCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        AccountIdentCodeEditCodeChange(circumstances);
    };
    // The new code may make the BIC required or optional, so the checks are rebuilt before the
    // controls are marked by them.
    connect(StorageCodeComboBox, &QComboBox::currentTextChanged, this, [this] {
        ApplyStorageRule();
        MarkEdits();
    });
    // The voting frame keeps a copy of the count, which would go stale without this. In kinds
    // without that frame the call returns at once.
    connect(SecurityCountEdit, &QLineEdit::textChanged, this, [this] { PassVotingContext(); });
    Prepare();
}

// Runs for the voting list only, and before its voting frame is created. A combo signal arriving
// in between finds ISOVotingDetailsFrame null in PassVotingContext and does nothing.
void TISOInstructionEditor::BuildVotingFields(QGridLayout& grid)
{
    // Offers the fixed items but also takes typed text, limited to 35 characters. As above, the
    // line edit exists only once the box is editable.
    ProxyComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("ProxyComboBox"), QStringLiteral("proxy"), ProxyItems());
    ProxyComboBox->setEditable(true);
    ProxyComboBox->lineEdit()->setMaxLength(35);
    PageBuilder::GridRow(grid, QStringLiteral("Доверенное лицо"), ProxyComboBox);
    auto* owner = PageBuilder::GroupBox(pnBody, QStringLiteral("gbOwner"), QStringLiteral("Владелец депозитарных расписок"));
    auto* ownerGrid = new QGridLayout(owner);
    OwnerIdentComboBox = PageBuilder::ComboBox(owner, QStringLiteral("OwnerIdentComboBox"), QStringLiteral("owner_ident"),
                                               {QString(), QStringLiteral("DR")});
    OrgIssuerComboBox = PageBuilder::ComboBox(owner, QStringLiteral("OrgIssuerComboBox"), QStringLiteral("org_issuer"),
                                              {QString(), QStringLiteral("KVBR")});
    PageBuilder::GridRow(*ownerGrid, QStringLiteral("Идентификатор владельца счета"), OwnerIdentComboBox);
    PageBuilder::GridRow(*ownerGrid, QStringLiteral("Организация, присвоившая код"), OrgIssuerComboBox);
    auto* note = new QLabel(QStringLiteral("Используется для указания \r\nпризнака голосования владельцев \r\n"
                                           "депозитарных расписок"),
                            owner);
    note->setObjectName(QStringLiteral("OwnerNoteLabel"));
    ownerGrid->addWidget(note, ownerGrid->rowCount(), 0, 1, 2);
    grid.addWidget(owner, grid.rowCount(), 0, 1, 2);
    // These two values decide whether several answers are allowed, so a change in either renews
    // the voting context. The issuer box is not an input to that rule and needs no connection.
    for (QComboBox* box : {static_cast<QComboBox*>(ProxyComboBox), static_cast<QComboBox*>(OwnerIdentComboBox)})
        connect(box, &QComboBox::currentTextChanged, this, [this] { PassVotingContext(); });
}

// The controls outlive this body and the members destroyed right after it. A signal or callback
// sent during their own destruction would reach an editor already partly gone, so the links are
// cut first.
TISOInstructionEditor::~TISOInstructionEditor()
{
    AccountIdentCodeEdit->OnCodeChange = nullptr;
    StorageCodeComboBox->disconnect(this);
    SecurityCountEdit->disconnect(this);
    // BuildVotingFields creates both boxes together, so one test covers the pair.
    if (ProxyComboBox) {
        ProxyComboBox->disconnect(this);
        OwnerIdentComboBox->disconnect(this);
    }
}

// Reads the stored value of the current row, not what a control shows. No dataset, a closed one or
// one without rows gives an empty string, and a value of spaces alone also counts as empty after
// trimming.
QString TISOInstructionEditor::RowText(const char* field) const
{
    const TDataSet* row = DataSource()->DataSet();
    return row && row->Active() && !row->IsEmpty() ? row->FieldByName(QLatin1String(field)).AsString().trimmed()
                                                   : QString();
}

// Hands the voting frame what its rules depend on, taken from the controls because the user may
// just have changed them. SetDataSet fills the same four members from the row instead, so a member
// added here belongs there too.
void TISOInstructionEditor::PassVotingContext()
{
    // Also guards the combo boxes used below: they exist in the same kind as this frame.
    if (!ISOVotingDetailsFrame)
        return;
    ISOVotingDetailsFrame->ActionIdent = ActionIdent;
    ISOVotingDetailsFrame->SecurityISIN = SecurityISIN;
    ISOVotingDetailsFrame->IsAvailableSeveral =
        SeveralAnswersAllowed(ProxyComboBox->currentText().trimmed(), OwnerIdentComboBox->currentText().trimmed());
    bool ok = false;
    // "1500" becomes the number 1500. Text that does not parse gives a default TBcd, so the frame
    // never goes on with the count of an earlier text.
    const TBcd count = TBcd::fromString(SecurityCountEdit->text().trimmed(), &ok);
    ISOVotingDetailsFrame->SecurityCount = ok ? count : TBcd();
}

// Sets the owners' lookup before the base binds the row, so that the row's account meets the query
// for this meeting. The lookup is set even when the dataset turns out to be null or closed; the
// nested lists are not touched then.
void TISOInstructionEditor::SetDataSet(TDataSet* DataSet)
{
    QList<QVariant> values;
    // RegisteredOwnersSql returns the query text and fills values with its parameters, which are
    // bound along with it in the same order.
    const QString sql = RegisteredOwnersSql(FKind, ActionIdent, SecurityISIN, values);
    AccountIdentCodeEdit->SetBoundLookup(sql, std::vector<QVariant>(values.begin(), values.end()));
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet || !DataSet->Active())
        return;
    const int id = DataSet->FieldByName(kInstructionKey_ISOInstructionEditors).AsInteger();
    // The index list carries the row's keys to the nested frames and back to the account handler.
    // The frames get a bare pointer, while this editor owns the object.
    FIndexList->SetIndex(kInstructionKey_ISOInstructionEditors, id);
    FIndexList->SetIndex(QStringLiteral("doc_id"), DataSet->FieldByName(QStringLiteral("doc_id")).AsInteger());
    // The dataset is narrowed before the frame is bound to it, so the frame starts with this
    // instruction's holders. The address dataset is handed over first as well, ready for when the
    // holders are bound.
    if (ISORightsHoldersFrame && RightsHolderDataSet && RightsHolderDataSet->Active()) {
        NarrowTo(RightsHolderDataSet, kInstructionKey_ISOInstructionEditors, id);
        ISORightsHoldersFrame->SetIndexList(FIndexList.get());
        ISORightsHoldersFrame->AddressDataSet = AddressDataSet;
        ISORightsHoldersFrame->SetDataSet(RightsHolderDataSet);
        ISORightsHoldersFrame->SetReadOnly(ReadOnly());
    }
    if (ISOVotingDetailsFrame && VotingDetailsDataSet && VotingDetailsDataSet->Active()) {
        NarrowTo(VotingDetailsDataSet, kInstructionKey_ISOInstructionEditors, id);
        ISOVotingDetailsFrame->SetIndexList(FIndexList.get());
        ISOVotingDetailsFrame->SetDataSet(VotingDetailsDataSet);
        ISOVotingDetailsFrame->SetReadOnly(ReadOnly());
        // At least one voting row is demanded, and the message is the same one SyntaxCheck reports
        // when the voting dataset is not open at all.
        ISOVotingDetailsFrame->SetMinEntries(1);
        ISOVotingDetailsFrame->SetMinEtriesConstraintViolatedMsg(VotingDetailsMinimumMessage());
        // The row's values: in a batch check the controls do not follow the rows.
        ISOVotingDetailsFrame->ActionIdent = ActionIdent;
        ISOVotingDetailsFrame->SecurityISIN = SecurityISIN;
        ISOVotingDetailsFrame->IsAvailableSeveral = SeveralAnswersAllowed(RowText("proxy"), RowText("owner_ident"));
        bool ok = false;
        const TBcd count = TBcd::fromString(RowText("security_count"), &ok);
        ISOVotingDetailsFrame->SecurityCount = ok ? count : TBcd();
    }
    // The need for a BIC belongs to the row just bound, so the answer left from the previous row
    // must be replaced.
    ApplyStorageRule();
    if (!InBatchSyntaxCheck())
        MarkEdits();
}

// Drops the BIC check and adds it again only if the storage code calls for it. Deleting first
// keeps repeated calls from piling up checks and clears the demand when the code changes to one
// that needs no BIC.
void TISOInstructionEditor::ApplyStorageRule()
{
    Checks().DelChecks(kStorageBic, nullptr);
    // A batch check has to look at the row, because the controls do not follow it there. Otherwise
    // the control is read, as it shows the user's latest choice.
    const QString code =
        InBatchSyntaxCheck() ? RowText("storage_code") : StorageCodeComboBox->currentText().trimmed();
    if (StorageBicRequired(code))
        AddRequiredCheck(kStorageBic, QStringLiteral("BIC места хранения"));
}

// Adds to the base's checks the fixed required fields, the kind's own, and last the storage rule,
// which depends on the current code. Marking comes after all of them so that it reflects the full
// set.
void TISOInstructionEditor::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    for (const TRequiredField_ISOInstructionEditors& field : kRequiredOfAll)
        AddRequiredCheck(QLatin1String(field.field), QString::fromUtf8(field.caption));
    // A second demand on the account besides being filled: the lookup has to find it.
    SetCheck(QStringLiteral("account_ident"), QStringLiteral("Идентификатор счета депо"), ctCodeEditFound);
    if (FKind == TInstructionList::NotVotedOwners)
        for (const TRequiredField_ISOInstructionEditors& field : kRequiredOfNotVoted)
            AddRequiredCheck(QLatin1String(field.field), QString::fromUtf8(field.caption));
    ApplyStorageRule();
    MarkEdits();
}

// Gathers findings from the base checks, the instruction rules and the nested lists without
// stopping at the first, so the user sees them together. The base's return value is not used; the
// verdict comes from the errors added to the checker.
bool TISOInstructionEditor::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list may already hold messages from elsewhere, so only later entries count. With 3
    // entries before and a warning and an error added, entries 3 and 4 are looked at, and entry 4
    // makes the result false.
    const int before = checker.ListError().Count();
    // Comes before the base check, which would otherwise judge the BIC by the storage code of
    // another row.
    ApplyStorageRule();
    TfrmDirectoryItemBase::SyntaxCheck();
    // The rules get stored values, so they serve a batch check as well. SetDataSet has narrowed
    // the holders' dataset to this instruction; without an open dataset or a frame the count is 0.
    const TInstructionEntry entry{.ownerIdent = RowText("owner_ident"),
                                  .orgIssuer = RowText("org_issuer"),
                                  .proxy = RowText("proxy"),
                                  .storageCode = RowText("storage_code"),
                                  .rightsHolders = RightsHolderDataSet && RightsHolderDataSet->Active() &&
                                                           ISORightsHoldersFrame
                                                       ? RightsHolderDataSet->RecordCount()
                                                       : 0};
    for (const TRuleFault& fault : InstructionFaults(FKind, entry)) {
        QList<QWidget*> controls;
        // The rules name controls by object name, so renaming a control in the constructor means
        // renaming it in the rules as well.
        for (const QString& name : fault.controls)
            controls << findChild<QWidget*>(name);
        checker.AddErrorInList(etError, fault.message, kNoPage, controls);
    }
    if (ISORightsHoldersFrame && RightsHolderDataSet && RightsHolderDataSet->Active())
        ISORightsHoldersFrame->SyntaxCheck();
    // A closed voting dataset is an error, since a voting instruction needs at least one voting
    // row. For rights holders a closed dataset is simply passed over.
    if (ISOVotingDetailsFrame && VotingDetailsDataSet && VotingDetailsDataSet->Active())
        ISOVotingDetailsFrame->SyntaxCheck();
    else if (ISOVotingDetailsFrame)
        checker.AddErrorInList(etError, VotingDetailsMinimumMessage(), kNoPage, ISOVotingDetailsFrame);
    // A warning alone does not refuse the instruction.
    for (int i = before; i < checker.ListError().Count(); ++i)
        if (checker.ListError().GetItem(i).ErrorType() == etError)
            return false;
    return true;
}

// The nested rows live in datasets of their own, so the base's answer is joined with the frames'
// Modified flags. A frame the kind does not have counts as unchanged.
bool TISOInstructionEditor::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || (ISORightsHoldersFrame && ISORightsHoldersFrame->Modified()) ||
           (ISOVotingDetailsFrame && ISOVotingDetailsFrame->Modified());
}

// Carries the chosen account's balance into the row, then passes its owner on to the rights
// holders where the list has them.
void TISOInstructionEditor::AccountIdentCodeEditCodeChange(TChangeCircumstances circumstances)
{
    TDataSet* row = DataSource()->DataSet();
    // A refresh of the dictionary is not a choice by the user and must not overwrite the row. Nor
    // is anything written when the editor is read-only, there is no row, or the code was not
    // found.
    if (circumstances == ccOnAfterRefreshDictionary || ReadOnly() || !row || !row->Active() || row->IsEmpty() ||
        !AccountIdentCodeEdit->Found())
        return;
    const QString account = GetTextFromComponent(AccountIdentCodeEdit).trimmed();
    // Choosing the stored account again leaves the count and the holders alone, so values
    // corrected by hand survive.
    if (account == row->FieldByName(QStringLiteral("account_ident")).AsString().trimmed())
        return;
    // Fields can be written only in an edit or insert state. A row being inserted is already
    // writable and keeps its state.
    if (row->State() != dsEdit && row->State() != dsInsert)
        row->Edit();
    // Replaces whatever count was there; a lookup row without a quantity leaves it empty.
    row->FieldByName(QStringLiteral("security_count"))
        .SetAsString(LookupText_ISOInstructionEditors(*AccountIdentCodeEdit, "total_quantity"));
    if (!ISORightsHoldersFrame || !RightsHolderDataSet || !RightsHolderDataSet->Active())
        return;
    // The owner is copied out of the lookup row as plain values. An empty or non-numeric
    // shareholder id becomes 0 through toInt.
    const TRegisteredOwner owner{
        .shareholderId = LookupText_ISOInstructionEditors(*AccountIdentCodeEdit, "ol_shareholder_id").toInt(),
        .name = LookupText_ISOInstructionEditors(*AccountIdentCodeEdit, "name"),
        .address = LookupText_ISOInstructionEditors(*AccountIdentCodeEdit, "address"),
        .postCode = LookupText_ISOInstructionEditors(*AccountIdentCodeEdit, "index"),
        .country = LookupText_ISOInstructionEditors(*AccountIdentCodeEdit, "country")};
    // Both keys come from the index list, so SetDataSet must have bound an open dataset before
    // this point.
    ISORightsHoldersFrame->AddHoldersRecords(FIndexList->GetIndex(QStringLiteral("doc_id")),
                                             FIndexList->GetIndex(kInstructionKey_ISOInstructionEditors), owner);
}

// This class and the two after it only fix the kind. A type for each lets a list name its editor
// as a class, with no kind to pass when one is created.
TISOInstructionForm::TISOInstructionForm(QWidget* parent)
    : TISOInstructionEditor(TInstructionList::Instructions, parent)
{
}

TISONotVotedOwnersForm::TISONotVotedOwnersForm(QWidget* parent)
    : TISOInstructionEditor(TInstructionList::NotVotedOwners, parent)
{
}

TISOUnopenedListForm::TISOUnopenedListForm(QWidget* parent)
    : TISOInstructionEditor(TInstructionList::UnopenedList, parent)
{
}
