/*
 * Builds and runs the common part of the bank requisites editors: the basis field, the copying
 * from the participants' dictionary and the list of bound depo accounts, below a frame supplied by
 * the derived class. The owner's datasets have to be handed over before the row is bound, because
 * binding the row takes the snapshot that a cancel puts back and may add the first binding. Later
 * edits of the bindings go straight into their dataset, so a cancel has to undo them from that
 * snapshot. The type names read at setup are drawn by a delegate over a column bound to another
 * field.
 */
#include "directories/items/BankPropItem.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "coreui/ZeltStartup.h"
#include "directories/items/BankPropAccountItem.h"
#include "directories/requisites/ChangeMarks.h"
#include "directories/requisites/CustomBankRequisition.h"
#include "directories/requisites/CustomList.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CodeEditColumns.h"
#include "editing/controls/CodeNameDelegate.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString kAccountType_BankPropItem = QStringLiteral("account_type");
const QString kAccountCode_BankPropItem = QStringLiteral("account_code");
const QString kBindingId_BankPropItem = QStringLiteral("bank_prop_acc_id");
// The grid shows one column per field: the type's name is drawn in the column
// of the requisites key, which the account list does not show otherwise.
const QString kTypeNameField = QStringLiteral("bank_prop_id");
const QString kNoAccounts = QStringLiteral(
    "К введенным банковским реквизитам не привязано ни одного счета депо и они не будут использоваться при "
    "формировании списка владельцев ценных бумаг.");
const QString kOverwriteQuestion =
    QStringLiteral("Данные, введенные вручную, при выборе реквизитов из cправочника не сохранятся.\rПродолжить?");

// Draws the name of the account type of the cell's row.
class TTypeNameDelegate final : public QStyledItemDelegate
{
public:
    // The item is held by reference; the constructor below passes the editor as parent as well, so
    // the delegate is deleted with the editor it reads from.
    TTypeNameDelegate(const TfrmBankPropItem& item, QObject* parent) : QStyledItemDelegate(parent), m_item(item) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the cell's own value, the requisites key. The text
        // is replaced after it; in the other order the key would be drawn instead of the name.
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        // A name, though drawn in a number's column.
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const TDataSetModel* model = DataSetModelOf(index.model());
        // The type code comes from the same row's account_type cell. With another kind of model,
        // or without that column, typeColumn is -1, the sibling index is invalid and the cell
        // stays blank.
        const int typeColumn = model ? model->ColumnOfField(kAccountType_BankPropItem) : -1;
        const QModelIndex type = index.sibling(index.row(), typeColumn);
        option->text = typeColumn < 0 ? QString() : m_item.AccountTypeName(type.data().toString());
    }

private:
    const TfrmBankPropItem& m_item;
};

// A missing or closed dataset counts as having no rows, so callers need no check of their own.
int ShownRows(const TDataSet* d)
{
    return d && d->Active() ? d->RecordCount() : 0;
}

} // namespace

TfrmBankPropItem::TfrmBankPropItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Банковские реквизиты получателя дохода"));
    // An empty layout holds the top place: the derived class hands over its frame only after this
    // constructor has laid out the rest, and the frame still lands above it.
    m_frameHost = new QVBoxLayout;
    m_frameHost->setContentsMargins(0, 0, 0, 0);
    Body()->addLayout(m_frameHost);

    auto* basis = new QGridLayout;
    Body()->addLayout(basis);
    edAuthorizationInfo = new TkvbDBEdit(pnBody);
    edAuthorizationInfo->setObjectName(QStringLiteral("edAuthorizationInfo"));
    edAuthorizationInfo->SetDataSource(nullptr, QStringLiteral("authorization_info"));
    edAuthorizationInfo->setMaxLength(70);
    // The caption's line break as a label shows it.
    auto* basisLabel = new QLabel(QStringLiteral("Основание для получения \nдохода"), pnBody);
    basisLabel->setBuddy(edAuthorizationInfo);
    basis->addWidget(basisLabel, 0, 0);
    basis->addWidget(edAuthorizationInfo, 0, 1);
    basis->setColumnStretch(1, 1);

    auto* pasteRow = new QHBoxLayout;
    Body()->addLayout(pasteRow);
    btPastFromDict = new QPushButton(QStringLiteral("Выбрать реквизиты из справочника"), pnBody);
    btPastFromDict->setObjectName(QStringLiteral("btPastFromDict"));
    pasteRow->addWidget(btPastFromDict);
    pasteRow->addStretch();
    // Stays hidden: PasteFromDictionary uses its dictionary query and its selection dialog, not
    // its text box.
    ceSelectReqFromDir = new TCodeEdit(pnBody);
    ceSelectReqFromDir->setObjectName(QStringLiteral("ceSelectReqFromDir"));
    ceSelectReqFromDir->SetMaxLength(12);
    ceSelectReqFromDir->setVisible(false);
    // Exceptions are caught here because they must not leave a slot and run through Qt's event
    // loop.
    connect(btPastFromDict, &QPushButton::clicked, this, [this] {
        try {
            PasteFromDictionary();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });

    frmAccountList = new TfrmCustomList(pnBody);
    frmAccountList->setObjectName(QStringLiteral("frmAccountList"));
    frmAccountList->setMinimumHeight(140);
    Body()->addWidget(frmAccountList, 1);
    m_typeNameColumn = new TTypeNameDelegate(*this, this);
    // The delegate is set again at each change of the grid's data link, in addition to the direct
    // call in SetBankPropData.
    connect(frmAccountList->grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmBankPropItem::ApplyTypeNameColumn);
}

TfrmBankPropItem::~TfrmBankPropItem() = default;

void TfrmBankPropItem::SetBankPropFrame(TframeCustomBankRequisition* frame)
{
    FBankPropFrame = frame;
    m_frameHost->addWidget(frame);
}

void TfrmBankPropItem::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    FModified = false;
    frmAccountList->SetLabelCaption(QStringLiteral("Счета депо"));
    frmAccountList->SetHeaderMinRowCount(1);
    // The function reads FData when an account editor is made, not now, so datasets handed over
    // after this setup still reach it.
    frmAccountList->SetEditDialogClass(TDirectoryItemClass{
        [this](QWidget* parent) -> TfrmDirectoryItemBase* {
            auto* editor = new TfrmBankPropAccountItem(parent);
            editor->SetBankPropData(FData);
            return editor;
        },
        &TfrmBankPropAccountItem::NeedSyntaxCheck});
    frmAccountList->AddColumn(kAccountType_BankPropItem, QStringLiteral("Тип счета депо"), ftString, 20);
    frmAccountList->AddColumn(kTypeNameField, QStringLiteral("Наименование типа счета"), ftString, 40);
    frmAccountList->AddColumn(kAccountCode_BankPropItem, QStringLiteral("Номер счета депо"), ftString, 40);
    frmAccountList->SetIDFieldName(kBindingId_BankPropItem);

    // Codes are trimmed here and again in AccountTypeName, so padding on either side does not
    // matter, but letter case does. If a code came twice, the later name would replace the earlier
    // one.
    FDocTypes.clear();
    const std::unique_ptr<TKVBQuery> types = OpenParamQuery(
        QStringLiteral("SELECT kvb_code, display_value FROM v_partad_dicts where partad_dict_id = 'ACCT' order by "
                       "display_order"),
        {});
    for (types->First(); !types->Eof(); types->Next())
        FDocTypes.insert(types->Fields(0).AsString().trimmed(), types->Fields(1).AsString());
}

void TfrmBankPropItem::SetBankPropData(const TBankPropDataSets& data)
{
    // Has to run before SetDataSet: without the bindings and accounts in FData, that method
    // returns before it takes a snapshot, and a cancel would have no bindings to put back.
    FData = data;
    frmAccountList->SetIndexList(data.IndexList);
    frmAccountList->SetDataSet(data.BankPropAccounts);
    ApplyTypeNameColumn();
}

void TfrmBankPropItem::ApplyTypeNameColumn()
{
    SetFieldColumnDelegate(*frmAccountList->grid, kTypeNameField, m_typeNameColumn);
}

void TfrmBankPropItem::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (FBankPropFrame)
        FBankPropFrame->SetDataSet(DataSet);
    // A batch check only reads the records, so it must neither take a snapshot nor add a binding
    // to a row it passes over.
    if (InBatchSyntaxCheck() || !DataSet || !FData.BankPropAccounts || !FData.Accounts)
        return;
    // The snapshot comes before the automatic binding. For a row without bindings it holds an
    // empty set, so a cancel deletes the binding added below and puts nothing in its place.
    FSaved.Save(FData);
    // A new set of requisites gets the owner's only account when it is free.
    if (DataSet->State() != dsEdit || ShownRows(FData.BankPropAccounts) != 0 || ShownRows(FData.Accounts) != 1)
        return;
    // Reached only with a row in edit, no bindings and exactly one account. With two accounts
    // nothing is added and the choice is left to the user.
    TDataSet& accounts = *FData.Accounts;
    const QString type = accounts.FieldByName(kAccountType_BankPropItem).AsString().trimmed();
    const QString code = accounts.FieldByName(kAccountCode_BankPropItem).AsString().trimmed();
    // These requisites have no binding yet, so there is none to leave out of the search, hence -1.
    if (AccountBoundToOtherBankProp(FData, code, type, QString(), -1))
        return;
    frmAccountList->AddRecordWithKeys();
    TDataSet& bindings = *FData.BankPropAccounts;
    bindings.FieldByName(kAccountType_BankPropItem).SetAsString(type);
    bindings.FieldByName(kAccountCode_BankPropItem).SetAsString(code);
    bindings.Post();
    // The binding was added here and not through the list's editor; this flag makes IsDataChanged
    // report it and lets CancelEdit take it back.
    FModified = true;
}

void TfrmBankPropItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    SetCheck(QStringLiteral("authorization_info"), QStringLiteral("Основание для получения дохода"), ctEnabled);
}

bool TfrmBankPropItem::IsDataChanged()
{
    // A change to the bindings is enough by itself, even when the base finds the requisites row
    // unchanged.
    return TfrmDirectoryItemBase::IsDataChanged() || frmAccountList->Modified() || FModified;
}

bool TfrmBankPropItem::SyntaxCheck()
{
    // Each check is called before its result is joined with the earlier ones, so a failure does
    // not cut the rest short. If the frame fails, the base and the account list are still checked
    // and all their errors appear together. Writing result first in the && would skip them.
    bool result = !FBankPropFrame || FBankPropFrame->SyntaxCheck();
    result = TfrmDirectoryItemBase::SyntaxCheck() && result;
    result = frmAccountList->SyntaxCheck() && result;
    // A missing or closed bindings dataset counts as zero rows and fails here too. The error is
    // attached to the grid, where the accounts have to be added.
    if (ShownRows(FData.BankPropAccounts) == 0) {
        OrderSyntaxChecker().AddErrorInList(etError, kNoAccounts, kNoPage, frmAccountList->grid);
        result = false;
    }
    return result;
}

void TfrmBankPropItem::CancelEdit()
{
    // The snapshot is used only if SetDataSet took one and the bindings were touched. Restore
    // works once: it drops its saved state at the start, so a second cancel does nothing.
    TfrmDirectoryItemBase::CancelEdit();
    // Bindings left as they were are not rewritten: the owner's data would
    // count as changed for nothing.
    if (FSaved.Saved() && (frmAccountList->Modified() || FModified) && !ReadOnly())
        FSaved.Restore(FData);
}

void TfrmBankPropItem::PasteFromDictionary()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row || !row->CanModify() || row->IsEmpty())
        return;
    const TBankPropType kind = GetBankPropType();
    const QString currency = GetCurrencyCode();
    auto query = std::make_unique<TKVBADOQuery>(ceSelectReqFromDir->QueryProxy().EffectiveConnection());
    // The query is built anew at each click, since its text depends on the kind, the owner's own
    // code and the currency the row has now.
    query->SetSQLText(SettlementRequisitesSql(kind, GetOwnCode(), currency));
    ceSelectReqFromDir->SetDictionarySQL(std::move(query));
    ceSelectReqFromDir->CaptionDialog = SettlementRequisitesCaption(currency);
    ceSelectReqFromDir->Columns.Clear();
    const struct
    {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"proper_cod", "Код реквизитов", -25},
                   {"bank_name", "Название банка", -55},
                   {"currency_c", "Код валюты", -20}};
    for (const auto& c : columns) {
        TCodeEditColumn& column = ceSelectReqFromDir->Columns.Add();
        column.SetFieldName(QString::fromUtf8(c.field));
        column.SetCaption(QString::fromUtf8(c.caption));
        column.SetWidth(c.width);
    }
    // Tells a real pick from a closed dialog: only a code change that arrives with ccAfterDialog
    // sets it.
    bool chosen = false;
    ceSelectReqFromDir->OnCodeChange = [&chosen](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccAfterDialog)
            chosen = true;
    };
    // The handler refers to the local variable chosen, so it must be gone on every way out,
    // exceptions included. It is removed before the text is cleared, so that clearing does not
    // call it.
    struct TCleanUp
    {
        TCodeEdit* edit;
        ~TCleanUp()
        {
            edit->OnCodeChange = nullptr;
            edit->SetText(QString());
        }
    } cleanUp{ceSelectReqFromDir};
    ceSelectReqFromDir->SetText(QString());
    ceSelectReqFromDir->GetInfoWithDialog();
    TDataSet* entry = ceSelectReqFromDir->DictionarySQL();
    if (!chosen || !entry || !entry->Active() || entry->IsEmpty())
        return;
    // An entry without a type or a key is not copied. TfrmBankPropList picks the editor of a row
    // by its bank_prop_type.
    const TField* type = entry->FindField(QStringLiteral("bank_prop_type"));
    const TField* id = entry->FindField(QStringLiteral("bank_prop_id"));
    if (!type || type->AsString().trimmed().isEmpty() || !id || id->IsNull())
        return;
    // Asked only after a usable entry was picked; answering no leaves the row untouched.
    if (!IsFrameEmpty(FBankPropFrame) && !MsgYesNo(kOverwriteQuestion, this))
        return;
    CopyRecordEx(*row, *entry, {QStringLiteral("bank_prop_id")}, false, false);
}
