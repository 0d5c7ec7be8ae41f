/*
 * Runs the dialog that puts a client of the directory into the current holder of the open owner
 * list, either whole or in parts. The first page holds the client, account type and account
 * number; a changed client refills both account edits, a changed type refills the number.
 * ApplyDirectoryChoice carries the choice into the holder when the user leaves the first page,
 * when the client changes and from FixChanges. In part mode the edits are locked and three
 * switches over one TDirectoryChoiceBlock say what to include. OldPersonCode and OldAccountType
 * keep an unchanged code from being handled twice.
 */
#include "ownerlists/editor/SelectFromDirectory.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "coreui/ControlUtils.h"
#include "directories/items/OwnerListData.h"
#include "directories/window/ShowDirectory.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/WaitCursor.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/DornelAddInfoF.h"
#include "ownerlists/directory/OwnersFromDirectory.h"
#include "ownerlists/directory/OwnersToDirectory.h"
#include "ownerlists/editor/AccountTypeCollection.h"
#include "ownerlists/editor/ClientChoiceRules.h"
#include "ownerlists/editor/DirectorySwitches.h"
#include "ownerlists/editor/OlAccount.h"
#include "ownerlists/editor/OlAllSecBalances.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlBank.h"
#include "ownerlists/editor/OlBlocked.h"
#include "ownerlists/editor/OlFrozen.h"
#include "ownerlists/editor/OlSecBalances.h"
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/ManualEdit.h"
#include "ownerlists/model/Order62Sets.h"
#include "ownerlists/model/ShareholderCodes.h"
#include "ownerlists/model/ShareholderScanner.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The parent must already have a layout, as DirectorySwitchPair gives it, because the button is
// added to that layout here.
QToolButton* DirectorySwitchButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    parent->layout()->addWidget(button);
    return button;
}

// The pair of buttons of one switch: autoexclusive within its own parent.
QWidget* DirectorySwitchPair(QWidget* parent, QFormLayout* rows, const QString& label)
{
    auto* pair = new QWidget(parent);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    rows->addRow(label, pair);
    return pair;
}

// The left join keeps a client without a 'DO' document in the list, with its document columns
// null; a client with two such documents gets two rows with the same person_code. The aliases are
// the field names that PrepareClientLookup gives its columns.
const QStringList kClientLookupSql{
    QStringLiteral("select o.person_code,o.short_name, o.person_type, o.ogrn, o.inn, o.holder_code,"),
    QStringLiteral("  d.doc_type, d.doc_ser, d.doc_num, d.doc_date,"),
    QStringLiteral("  case when o.state = 'A' then 'Да' else 'Нет' end as state_str"),
    QStringLiteral("from rd_owner_list as o"),
    QStringLiteral("left join"),
    QStringLiteral("(select * from person_reg_docs where person_reg_docs.person_type = 'DO') as d on d.person_id = "
                   "o.owner_list_id"),
    QStringLiteral("where state='A'"),
    QStringLiteral("order by person_code"),
};

} // namespace

// Builds the page first, then ties it to the open document, and throws when there is none. With
// forExternalSyntaxCheckOnly the edits are not filled from the holder, edAdditional is not bound
// and no switches are made, so later code must expect the switches to be null.
TfrmO62SelectFromDirectory::TfrmO62SelectFromDirectory(TChangeDataType changeDataType, bool forExternalSyntaxCheckOnly,
                                                       QWidget* parent)
    : TfrmO62BaseClientDialog(parent), FCheckOnly(forExternalSyntaxCheckOnly)
{
    setObjectName(QStringLiteral("frmO62SelectFromDirectory"));
    setWindowTitle(QStringLiteral("Выбор клиента из справочника"));
    BuildFirstPage();
    frmOLAnketa->SetViewAddInfo(false);
    // SetDBOrder62 runs only further down, so SetChangeDataType asks for the current document
    // itself. It touches the edits and gbChange, which BuildFirstPage must have made by now.
    SetChangeDataType(changeDataType);
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        throw Exception(QStringLiteral("Нет открытого списка владельцев"));
    SetDBOrder62(doc, FCheckOnly);
    pnQuantity->SetDBOrder62(*doc);
    // The register type decides the quantity panel: rltRestr08 hides the frozen grid, and other
    // types set the blocked grid for order 62.
    if (doc->RegisterListType() == rltRestr08) {
        pnQuantity->frmOlFrozen->hide();
    } else {
        pnQuantity->frmOlBlocked->SetForOrder62(true);
    }
    FAccountTypeCollection = std::make_unique<TAccountTypeCollection>();
    FDirectoryChoiceBlock =
        std::make_unique<TDirectoryChoiceBlock>(*doc, edClientCode, edAccountType, edAccountCode, edAdditional);
    if (!FCheckOnly) {
        dsShareHolder = std::make_unique<TDataSource>(&doc->tblShareholders());
        dsShareHolder->BindControls(edAdditional);
        doc->tblSecBalances().First();
        FDirectoryChoiceBlock->DiffPnlBody = pnBody;
        // The codes are remembered as the holder has them, so leaving an edit without a change
        // does not copy the client again. The edits are filled before PrepareAccountTypeLookup,
        // which reads the client and the type from them.
        OldPersonCode = HolderText("sh_dtl_code");
        OldAccountType = HolderText("account_type");
        edClientCode->SetText(OldPersonCode);
        edAccountType->SetText(OldAccountType);
        edAccountCode->SetText(HolderText("account_code"));
        PrepareAccountTypeLookup();
        // The switches exist only in part mode; elsewhere their pointers stay null and are tested
        // before use. All three are built on the one block, and the block is initialized once they
        // are there.
        if (FChangeDataType == cdtChangePartData) {
            FSwitchAnket = std::make_unique<TAnketSwitch>(btAnketChange, btAnketNotChange, QStringLiteral("change_anket"),
                                                          *FDirectoryChoiceBlock);
            FSwitchBankProp = std::make_unique<TBankPropSwitch>(btBankChange, btBankNotChange,
                                                                QStringLiteral("change_bank_prop"), *FDirectoryChoiceBlock);
            FSwitchQuantity = std::make_unique<TQuantitySwitch>(
                btQuantityChange, btQuantityNotChange, QStringLiteral("change_quantity"), *FDirectoryChoiceBlock,
                [this](bool viewOnly) { pnQuantity->SetViewOnly(viewOnly); });
            FDirectoryChoiceBlock->Initialize(pnBody);
        }
    }
    pgControl->setCurrentIndex(0);
    doc->tblClone(o62Shareholders).SetIndex(QStringLiteral("ByOwner"), QStringLiteral("sh_dtl_code;account_code;shareholder_category"));
    // Drops the connections from btOk to this dialog made so far, so that a click runs btOkClick
    // alone. It must come before the new connect, which it would otherwise remove as well.
    disconnect(btOk, nullptr, this, nullptr);
    connect(btOk, &QPushButton::clicked, this, [this] {
        try {
            btOkClick();
        } catch (const Exception& e) {
            MsgWarning(e.message(), this);
        }
    });
    // Leaving the first page carries the choice into the holder, so the other pages show the
    // chosen client's data. Index 0 is the first page itself and -1 means no page. It is connected
    // after setCurrentIndex(0), so building the dialog does not set it off.
    connect(pgControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index <= 0 || FCheckOnly || FChangeDataType != cdtChangeAllData || FFormReadOnly || FCorpActionViewOnly)
            return;
        try {
            TWaitCursor wait;
            ApplyDirectoryChoice();
        } catch (const Exception& e) {
            MsgWarning(e.message(), this);
        }
    });
    Prepare();
}

// The switches were built on *FDirectoryChoiceBlock and on buttons of this dialog, so they are let
// go first, while both still exist, whatever the order of the members.
TfrmO62SelectFromDirectory::~TfrmO62SelectFromDirectory()
{
    FSwitchAnket.reset();
    FSwitchBankProp.reset();
    FSwitchQuantity.reset();
}

// The page goes in front of the pages already in pgControl and takes index 0.
// SetCorpActionViewOnly and the page change handler rely on that index. The objects are made in
// the order in which they lean on each other: the lookups and handlers come last, when the edits
// and buttons exist.
void TfrmO62SelectFromDirectory::BuildFirstPage()
{
    tsFirst = new QWidget(pgControl);
    tsFirst->setObjectName(QStringLiteral("tsFirst"));
    pgControl->insertTab(0, tsFirst, QStringLiteral("Выбор клиента"));
    auto* page = new QVBoxLayout(tsFirst);

    pnDict = new QGroupBox(QStringLiteral(" Выбор из справочника "), tsFirst);
    pnDict->setObjectName(QStringLiteral("pnDict"));
    auto* dict = new QGridLayout(pnDict);
    edClientCode = new TCodeEdit(pnDict);
    edClientCode->setObjectName(QStringLiteral("edClientCode"));
    edClientCode->SetMaxLength(12);
    mmClientName = new QPlainTextEdit(pnDict);
    mmClientName->setObjectName(QStringLiteral("mmClientName"));
    mmClientName->setMaximumHeight(48);
    edClientCode->SetNameMemo(mmClientName);
    edAccountType = new TCodeEdit(pnDict);
    edAccountType->setObjectName(QStringLiteral("edAccountType"));
    edAccountType->SetTableReadOnly(true);
    edAccountTypeName = new QLineEdit(pnDict);
    edAccountTypeName->setObjectName(QStringLiteral("edAccountTypeName"));
    edAccountType->SetNameEdit(edAccountTypeName);
    edAccountCode = new TCodeEdit(pnDict);
    edAccountCode->setObjectName(QStringLiteral("edAccountCode"));
    edAccountCode->SetTableReadOnly(true);
    dict->addWidget(new QLabel(QStringLiteral("Код клиента"), pnDict), 0, 0);
    dict->addWidget(edClientCode, 0, 1);
    dict->addWidget(mmClientName, 0, 2, 1, 2);
    dict->addWidget(new QLabel(QStringLiteral("Тип счета депо"), pnDict), 1, 0);
    dict->addWidget(edAccountType, 1, 1);
    dict->addWidget(edAccountTypeName, 1, 2, 1, 2);
    dict->addWidget(new QLabel(QStringLiteral("Номер счета депо"), pnDict), 2, 0);
    dict->addWidget(edAccountCode, 2, 1);
    btChangeOwner = new QPushButton(QStringLiteral("Изменить/добавить данные клиента в справочник"), pnDict);
    btChangeOwner->setObjectName(QStringLiteral("btChangeOwner"));
    btFromDirectory = new QPushButton(QStringLiteral("Обновить из Справочника"), pnDict);
    btFromDirectory->setObjectName(QStringLiteral("btFromDirectory"));
    btToDirectory = new QPushButton(QStringLiteral("Перенести данные в Справочник"), pnDict);
    btToDirectory->setObjectName(QStringLiteral("btToDirectory"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btChangeOwner);
    buttons->addWidget(btFromDirectory);
    buttons->addWidget(btToDirectory);
    buttons->addStretch();
    dict->addLayout(buttons, 3, 0, 1, 4);
    dict->setColumnStretch(3, 1);
    page->addWidget(pnDict);
    for (TCodeEdit* edit : {edClientCode, edAccountType, edAccountCode})
        SetRequiredColor(edit, true);

    gbChange = new QGroupBox(QStringLiteral(" Включить в список "), tsFirst);
    gbChange->setObjectName(QStringLiteral("gbChange"));
    auto* change = new QFormLayout(gbChange);
    QWidget* anket = DirectorySwitchPair(gbChange, change, QStringLiteral("Анкетные данные / \r\nСчет / Налоговые льготы"));
    btAnketChange = DirectorySwitchButton(anket, "btAnketChange", QStringLiteral("Из справочника"));
    btAnketNotChange = DirectorySwitchButton(anket, "btAnketNotChange", QStringLiteral("Без изменений"));
    QWidget* bank = DirectorySwitchPair(gbChange, change, QStringLiteral("Банковские реквизиты"));
    btBankChange = DirectorySwitchButton(bank, "btBankChange", QStringLiteral("Из справочника"));
    btBankNotChange = DirectorySwitchButton(bank, "btBankNotChange", QStringLiteral("Без изменений"));
    QWidget* quantity = DirectorySwitchPair(gbChange, change, QStringLiteral("Количество"));
    btQuantityChange = DirectorySwitchButton(quantity, "btQuantityChange", QStringLiteral("Изменить"));
    btQuantityNotChange = DirectorySwitchButton(quantity, "btQuantityNotChange", QStringLiteral("Без изменений"));
    page->addWidget(gbChange);

    auto* additional = new QHBoxLayout;
    additional->addWidget(new QLabel(QStringLiteral("Доп. информация"), tsFirst));
    edAdditional = new TkvbDBEdit(tsFirst);
    edAdditional->setObjectName(QStringLiteral("edAdditional"));
    // Only the field name is given here; the constructor binds the edit to the holders through
    // dsShareHolder, and leaves it unbound when the dialog serves a check only.
    edAdditional->SetDataSource(nullptr, QStringLiteral("add_info"));
    additional->addWidget(edAdditional, 1);
    page->addLayout(additional);

    pnQuantity = new TframeOlAllSecBalancesF(tsFirst);
    pnQuantity->setObjectName(QStringLiteral("pnQuantity"));
    page->addWidget(pnQuantity, 1);
    frmSpbSecurities = new TfrmOlSpbSecuritiesView(tsFirst);
    frmSpbSecurities->hide();
    page->addWidget(frmSpbSecurities);

    PrepareClientLookup();
    // Only a choice in the dialog or leaving the edit counts as a change; other circumstances are
    // passed over, so a half-typed code does not start a copy. The exception is shown here and
    // does not travel up into the edit that made the call.
    edClientCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (circumstances != ccAfterDialog && circumstances != ccOnExit)
            return;
        try {
            ClientCodeChanged();
        } catch (const Exception& e) {
            MsgWarning(e.message(), this);
        }
    };
    edAccountType->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (circumstances != ccAfterDialog && circumstances != ccOnExit)
            return;
        try {
            AccountTypeChanged();
        } catch (const Exception& e) {
            MsgWarning(e.message(), this);
        }
    };
    connect(btChangeOwner, &QPushButton::clicked, this, [this] { btChangeOwnerClick(); });
    connect(btToDirectory, &QPushButton::clicked, this, [this] { btToDirectoryClick(); });
    connect(btFromDirectory, &QPushButton::clicked, this, [this] { btFromDirectoryClick(); });
}

// Sets up the fixed part of the three lookups: captions, texts for an unknown code and columns.
// The account edits get their rows later, from PrepareAccountTypeLookup and
// PrepareAccountCodeLookup, since these depend on the client. Columns are cleared first, so that a
// second call would not double them.
void TfrmO62SelectFromDirectory::PrepareClientLookup()
{
    edClientCode->SetDataSetType(cedtADO);
    edClientCode->SetSQL(kClientLookupSql);
    edClientCode->CaptionDialog = QStringLiteral("Реквизиты клиентов/ владельцев ценных бумаг");
    edClientCode->NameNotFoundStr = QStringLiteral("Клиент не определён");
    const struct
    {
        const char* field;
        const char* caption;
    } columns[] = {{"person_code", "Код клиента"}, {"short_name", "Краткое наименование / имя"},
                   {"person_type", "Тип лица"},    {"ogrn", "ОГРН"},
                   {"inn", "ИНН"},                 {"doc_type", "Тип документа"},
                   {"doc_ser", "Серия"},           {"doc_num", "Номер документа"},
                   {"doc_date", "Дата выдачи"},    {"holder_code", "Код НД"},
                   {"state_str", "Действующий"}};
    edClientCode->Columns.Clear();
    for (const auto& c : columns) {
        TCodeEditColumn& column = edClientCode->Columns.Add();
        column.SetFieldName(QString::fromUtf8(c.field));
        column.SetCaption(QString::fromUtf8(c.caption));
    }
    edAccountType->CaptionDialog = QStringLiteral("Типы счетов депо");
    edAccountType->NameNotFoundStr = QStringLiteral("Тип счета не определён");
    edAccountCode->CaptionDialog = QStringLiteral("Счета депо");
    for (auto [edit, caption] : {std::pair{edAccountType, "Тип счета"}, std::pair{edAccountCode, "Номер счета депо"}}) {
        edit->Columns.Clear();
        TCodeEditColumn& code = edit->Columns.Add();
        code.SetFieldName(QStringLiteral("code"));
        code.SetCaption(QString::fromUtf8(caption));
        TCodeEditColumn& name = edit->Columns.Add();
        name.SetFieldName(QStringLiteral("name"));
        name.SetCaption(QStringLiteral("Наименование"));
    }
}

// Gives the current holder's field trimmed, and an empty string when the set is closed or empty or
// lacks the field. Callers that turn ol_shareholder_id into a number then get 0.
QString TfrmO62SelectFromDirectory::HolderText(const char* field) const
{
    TDataSet& holders = FDBOrder62->tblShareholders();
    const TField* f = holders.Active() && !holders.IsEmpty() ? holders.FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// With cdtChangeAllData the whole client is replaced, so the group of switches is hidden.
// Otherwise the client and account are fixed: their edits are locked, the two transfer buttons
// disabled and the switches shown. It sets the window title too, so a caption of the caller's own
// has to be set afterwards.
void TfrmO62SelectFromDirectory::SetChangeDataType(TChangeDataType value)
{
    FChangeDataType = value;
    if (value == cdtChangeAllData) {
        TDBOrder62* doc = CurrentDBOrder62();
        setWindowTitle(DirectoryDialogCaption(false, doc && doc->CurrentRegisterListCategory() == rlcReplace));
        gbChange->hide();
    } else {
        setWindowTitle(DirectoryDialogCaption(true, false));
        gbChange->show();
        SetControlListReadOnly({edClientCode, edAccountType, edAccountCode, btFromDirectory, btToDirectory}, true);
        btFromDirectory->setEnabled(false);
        btToDirectory->setEnabled(false);
    }
}

// Turns the dialog into a view of the balances: without the directory group, the switches and the
// OK button. A false value is only stored and does not bring the hidden parts back.
void TfrmO62SelectFromDirectory::SetCorpActionViewOnly(bool value)
{
    FCorpActionViewOnly = value;
    if (!value)
        return;
    pnDict->hide();
    gbChange->hide();
    pgControl->setTabText(0, QStringLiteral("Остатки"));
    btOk->hide();
}

// Locks the first page and marks the title; the suffix is added once, even on repeated calls. A
// false value reaches only the stored flag and the switches, so controls locked by an earlier true
// stay locked.
void TfrmO62SelectFromDirectory::SetFormReadOnly(bool value)
{
    FFormReadOnly = value;
    if (value) {
        pnQuantity->SetViewOnly(true);
        edAdditional->setReadOnly(true);
        edAdditional->setFrame(false);
        SetControlListReadOnly({pnDict}, true, true, true);
        if (!windowTitle().endsWith(kReadOnlyCaptionSuffix))
            setWindowTitle(windowTitle() + kReadOnlyCaptionSuffix);
        btFromDirectory->setEnabled(false);
        btChangeOwner->setEnabled(false);
        // The securities view is filled for rltO62 lists alone, by the id of the current holder;
        // without a holder that id is 0.
        if (FDBOrder62 && FDBOrder62->RegisterListType() == rltO62) {
            frmSpbSecurities->show();
            frmSpbSecurities->SetOlShareholderId(HolderText("ol_shareholder_id").toInt());
        }
    }
    for (const auto& s : {FSwitchAnket.get(), FSwitchBankProp.get(), FSwitchQuantity.get()})
        if (s)
            s->SetReadOnly(value);
}

QString TfrmO62SelectFromDirectory::AccountCode() const
{
    return edAccountCode->Text();
}

// A locked edit keeps its text. ApplyFormatChecks clears and locks the number when the format has
// account_code disabled, and a later change of client or type must not fill it again.
void TfrmO62SelectFromDirectory::SetAccountCode(const QString& code)
{
    if (!edAccountCode->ReadOnly())
        edAccountCode->SetText(code);
}

// Adds the first page's fields to the base class's checks. The format says, for the current
// holder, which fields are disabled; names are compared without regard to case. In part mode
// nothing is done here, since SetChangeDataType has locked the account edits already.
void TfrmO62SelectFromDirectory::ApplyFormatChecks()
{
    TfrmO62BaseClientDialog::ApplyFormatChecks();
    if (FChangeDataType != cdtChangeAllData || !FDBOrder62 || !edAdditional)
        return;
    QStringList disabled;
    FDBOrder62->FormatCheck().GetDisabledFieldListShareholder(FDBOrder62->tblShareholders(), disabled);
    edAdditional->setReadOnly(disabled.contains(QStringLiteral("add_info"), Qt::CaseInsensitive));
    // The number is emptied before it is locked, so that FixChanges writes an empty account_code.
    // The lock is also what frees btOkClick from asking for a number.
    if (disabled.contains(QStringLiteral("account_code"), Qt::CaseInsensitive)) {
        edAccountCode->SetText(QString());
        edAccountCode->SetReadOnly(true);
    }
}

// The rest is refreshed only when the holder can be edited here; the two view modes leave the
// document as it is.
void TfrmO62SelectFromDirectory::FormShow()
{
    TfrmO62BaseClientDialog::FormShow();
    if (FDBOrder62 && !FFormReadOnly && !FCorpActionViewOnly)
        FDBOrder62->ShareholderRefreshRest();
}

// Compares the edits with the current holder and copies the client only when something differs.
// Take a holder with client 100, type A, account 5. The same three values: nothing happens. Client
// 200 with A and 5: client 200 is copied. Client 100 with A and 6: the account fields are posted,
// if the holders can be modified, and client 100 is copied again. Works in cdtChangeAllData only.
void TfrmO62SelectFromDirectory::ApplyDirectoryChoice()
{
    if (FChangeDataType != cdtChangeAllData || !FDBOrder62)
        return;
    TDBOrder62& doc = *FDBOrder62;
    TKVBADOClientDataSet& holders = doc.tblShareholders();
    const QString client = edClientCode->Text().trimmed();
    const QString type = edAccountType->Text().trimmed();
    const QString account = edAccountCode->Text().trimmed();
    bool copy = true;
    // The first branch decides by the client alone, as the account already agrees. In the other
    // one the account fields are posted before the copy, which goes on to update accounts.
    if (type == HolderText("account_type") && account == HolderText("account_code")) {
        copy = client != HolderText("sh_dtl_code");
    } else if (holders.CanModify()) {
        holders.Edit();
        holders.FieldByName(QStringLiteral("account_type")).SetValue(type);
        holders.FieldByName(QStringLiteral("account_code")).SetValue(account);
        holders.Post();
    }
    if (!copy)
        return;
    doc.CopyOnePersonIntoDocumentAndUpdateAccounts(client);
    // The copy may have changed values the format's rules look at, so the disabled fields are
    // worked out again.
    ApplyFormatChecks();
}

// Takes a new client: warns about quantities already entered, copies the additional information
// and the client's data, then offers the new client's accounts. OldPersonCode is set only near the
// end, so after an exception on the way the same code is handled again at the next change.
void TfrmO62SelectFromDirectory::ClientCodeChanged()
{
    const QString code = edClientCode->Text().trimmed();
    if (code == OldPersonCode || !FDBOrder62)
        return;
    TDBOrder62& doc = *FDBOrder62;
    TDataSetClone& balances = doc.tblClone(o62SecBalances);
    const int holderId = HolderText("ol_shareholder_id").toInt();
    bool anyQuantity = false;
    // Stops at the holder's first balance other than zero, and looks through the clone instead of
    // tblSecBalances. For holder 7 with the rows (7, 0), (9, 50), (7, 3) the first two do not
    // count and the third brings the warning.
    for (balances.First(); !balances.Eof() && !anyQuantity; balances.Next())
        anyQuantity = balances.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger() == holderId
                      && balances.FieldByName(QStringLiteral("total_quantity")).AsFloat() != 0;
    if (anyQuantity)
        MsgWarning(kCheckQuantityText, this);
    bool disabledAddInfo = false;
    doc.CopyAddInfoFromDirectory(code, disabledAddInfo);
    edAdditional->setReadOnly(disabledAddInfo);
    ApplyDirectoryChoice();
    ApplyFormatChecks();
    FAccountTypeCollection->LoadData(code);
    QString type;
    QString account;
    // A single account is filled in at once. Otherwise both edits are emptied, so that the former
    // client's account does not stay with the new client and the user has to choose.
    if (FAccountTypeCollection->GetSingleAccountTC(type, account)) {
        edAccountType->SetText(type);
        OldAccountType = type;
        SetAccountCode(account);
    } else {
        edAccountType->SetText(QString());
        SetAccountCode(QString());
    }
    OldPersonCode = code;
    PrepareAccountTypeLookup();
}

// Picks the number for a newly chosen type and narrows the number lookup to that type. An
// unchanged type returns early, which keeps a number the user has already chosen.
void TfrmO62SelectFromDirectory::AccountTypeChanged()
{
    const QString type = edAccountType->Text().trimmed();
    if (type == OldAccountType)
        return;
    FAccountTypeCollection->LoadData(edClientCode->Text().trimmed());
    QString account;
    FAccountTypeCollection->GetSingleAccountC(type, account);
    SetAccountCode(account);
    OldAccountType = type;
    PrepareAccountCodeLookup();
}

// Loads the accounts of the client in the edit and gives the type edit its rows as SQL with bound
// values. The type's name is then fetched without opening the dialog, and the number lookup
// follows, because it depends on both the client and the type.
void TfrmO62SelectFromDirectory::PrepareAccountTypeLookup()
{
    FAccountTypeCollection->LoadData(edClientCode->Text().trimmed());
    const TBoundRows lookup = AccountTypeLookup(*FAccountTypeCollection);
    edAccountType->SetBoundLookup(lookup.sql, lookup.values);
    edAccountType->GetInfoWithoutDialog();
    PrepareAccountCodeLookup();
}

// Works from the accounts already in FAccountTypeCollection, so LoadData must have run for the
// current client before.
void TfrmO62SelectFromDirectory::PrepareAccountCodeLookup()
{
    const TBoundRows lookup = AccountCodeLookup(*FAccountTypeCollection, edAccountType->Text().trimmed());
    edAccountCode->SetBoundLookup(lookup.sql, lookup.values);
}

// Leaves the data set in edit state and does not post, so that several fields can go into one Post
// made by the caller. The stored value is compared trimmed: " 12 " and "12" are the same and cause
// no edit. Throws when a change is needed but the holders cannot be modified.
void TfrmO62SelectFromDirectory::ChangeValueIfDifferent(const char* field, const QString& value)
{
    TKVBADOClientDataSet& holders = FDBOrder62->tblShareholders();
    TField& f = holders.FieldByName(QLatin1String(field));
    if (f.AsString().trimmed() == value)
        return;
    if (!holders.CanModify())
        throw Exception(QStringLiteral("ChangeValueIfDifferent: Нет возможности изменить DataSet"));
    holders.Edit();
    f.SetValue(value);
}

// Writes the final choice into the holder. ApplyDirectoryChoice comes first, since it may copy the
// client and post the holder itself; the four fields are then compared with what it left, and
// those that still differ are written. shareholder_code is built from the client code and the
// holder's id.
void TfrmO62SelectFromDirectory::FixChanges()
{
    if (!FDBOrder62)
        return;
    ApplyDirectoryChoice();
    TDBOrder62& doc = *FDBOrder62;
    doc.tblSecBalances().CheckBrowseMode();
    const QString client = edClientCode->Text().trimmed();
    ChangeValueIfDifferent("sh_dtl_code", client);
    ChangeValueIfDifferent("account_type", edAccountType->Text().trimmed());
    ChangeValueIfDifferent("account_code", edAccountCode->Text().trimmed());
    ChangeValueIfDifferent("shareholder_code", AppendIdToCode(client, HolderText("ol_shareholder_id").toInt()));
    TKVBADOClientDataSet& holders = doc.tblShareholders();
    // When no field differed the set is still in browse state and there is nothing to post.
    if (holders.State() != dsBrowse)
        holders.Post();
}

// Hands the base class's text and the state of the first page to DirectoryChoiceValidText. The
// number's third state matters here: whether it can be entered at all goes along as its own flag.
// Without switches anyChanged stays false, and the part mode flag beside it tells the two cases
// apart.
QString TfrmO62SelectFromDirectory::ValidCheck()
{
    bool anyChanged = false;
    for (const auto& s : {FSwitchAnket.get(), FSwitchBankProp.get(), FSwitchQuantity.get()})
        anyChanged = anyChanged || (s && s->Changed());
    return DirectoryChoiceValidText(TfrmO62BaseClientDialog::ValidCheck(), edClientCode->Text(), edAccountType->Text(),
                                    edAccountCode->Text(), !edAccountCode->ReadOnly(),
                                    FChangeDataType == cdtChangePartData, anyChanged);
}

// Joins the base check, the checks of the pages and the findings of DirectoryChoiceIssues into one
// answer. When the dialog is not visible, the pages and the quantity panel are passed over and the
// document's data alone are judged.
bool TfrmO62SelectFromDirectory::SyntaxCheck()
{
    TDBOrder62& doc = *FDBOrder62;
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Checking for another window, whose list already holds that window's
    // entries: only this dialog's own findings decide.
    bool passed = FCheckOnly || TfrmO62BaseClientDialog::SyntaxCheck();
    const bool visible = isVisible();
    TDBOrder62::PrepareShareholderErorrMessages();
    try {
        if (visible) {
            // The call stands to the left of passed, so a page is checked and can list its errors
            // even after an earlier one has failed. With the operands turned round, the first
            // failure would silence the rest.
            passed = CheckFrameOnPage(frmOLAnketa, tsAnketa) && passed;
            passed = CheckFrameOnPage(frmOlBank, tsBank) && passed;
            passed = CheckFrameOnPage(frmOlAccount, tsAccount) && passed;
            passed = CheckFrameOnPage(FrameDornelAddInfoF1, tsAnketa) && passed;
        }
    } catch (...) {
        // The shareholder messages are set for the whole class, so they are put back on the
        // failing path too, before the exception goes on.
        TDBOrder62::SetDefaultErrorMessage();
        throw;
    }
    TDBOrder62::SetDefaultErrorMessage();
    if (visible) {
        // The order matters: the place in the error list is marked, the panel adds its errors,
        // they are given the first page's index, and the mark is dropped.
        checker.RememberErrorIndex();
        passed = pnQuantity->SyntaxCheck() && passed;
        checker.ChangePageIndex(pgControl->indexOf(tsFirst));
        checker.ForgetErrorIndex();
    }
    TDirectoryCheckState state;
    state.visible = visible;
    state.frozenShown = doc.RegisterListType() == rltO62;
    for (const TClientIssue& issue : DirectoryChoiceIssues(doc, state)) {
        // Stays null for an issue without a target; the currency and the pay account lead to the
        // same bank frame.
        QWidget* control = nullptr;
        switch (issue.target) {
        case ctClient: control = edClientCode; break;
        case ctFrozenGrid: control = pnQuantity->frmOlFrozen; break;
        case ctBlockedGrid: control = pnQuantity->frmOlBlocked; break;
        case ctCurrency:
        case ctPayAccount: control = frmOlBank->BankPropFrame(); break;
        case ctNone: break;
        }
        checker.AddErrorInList(etError, issue.text, issue.pageIndex, control);
        // An issue is listed as an error in either case, but only one with failsCheck turns the
        // answer to false.
        passed = passed && !issue.failsCheck;
    }
    return passed;
}

// The base class is asked first, then the grids of the quantity panel. The frozen grid counts only
// while shown, as the constructor hides it for rltRestr08. Last, a holder not in browse state has
// an edit that is not posted yet.
bool TfrmO62SelectFromDirectory::IsDataChanged()
{
    if (TfrmO62BaseClientDialog::IsDataChanged())
        return true;
    if (pnQuantity->frmOlSecBalances->Modified() || pnQuantity->frmOlBlocked->Modified()
        || (pnQuantity->frmOlFrozen->isVisible() && pnQuantity->frmOlFrozen->Modified()))
        return true;
    return FDBOrder62 && FDBOrder62->tblShareholders().State() != dsBrowse;
}

// Closes the dialog only when the required codes are filled in. The tests run in order and stop at
// the first gap: with a client but neither type nor number, the user gets one warning, about the
// type, and the focus goes there. The number is asked for only when it can be entered, or a list
// whose format has it disabled could not be accepted.
void TfrmO62SelectFromDirectory::btOkClick()
{
    const auto require = [this](TCodeEdit* edit, const QString& text) {
        if (!edit->Text().trimmed().isEmpty())
            return true;
        MsgWarning(text, this);
        edit->setFocus();
        return false;
    };
    if (!require(edClientCode, QStringLiteral("Заполните поле \"Код клиента\""))
        || !require(edAccountType, QStringLiteral("Заполните поле \"Тип счета депо\""))
        || (!edAccountCode->ReadOnly() && !require(edAccountCode, QStringLiteral("Заполните поле \"Номер счета депо\""))))
        return;
    done(QDialog::Accepted);
}

// Opens the directory at the client in the edit, or at the active clients when the edit is empty.
// The focus is moved first, so that an edit being left can finish its change before the client
// code is read.
void TfrmO62SelectFromDirectory::btChangeOwnerClick()
{
    btChangeOwner->setFocus();
    const QString client = edClientCode->Text().trimmed();
    if (!client.isEmpty())
        ShowDirectoryEx(dtOwnerList, QVariantList{true, QStringLiteral("EDIT")}, {}, vtString, client,
                        QStringLiteral("person_code"));
    else
        ShowDirectoryEx(dtOwnerList, QVariantList{true, QString()}, {QStringLiteral("state_str"), QStringLiteral("Да")},
                        vtString, QString(), QString());
    // The directory may have been changed meanwhile, so the client's dictionary and the accounts
    // are read again. The dialog counts as modified however the directory was closed.
    edClientCode->RefreshDictionary();
    PrepareAccountTypeLookup();
    FModified = true;
}

void TfrmO62SelectFromDirectory::btToDirectoryClick()
{
    if (!MsgYesNo(QStringLiteral("В справочнике \"Реквизиты клиентов/владельцев ценных бумаг\" будут обновлены реквизиты "
                                 "клиента в соответствии с его данными, указанными в списке. Продолжить?"),
                  this))
        return;
    TDBOwnerList ownerList(ThreadDU().prior());
    PutShareholderToDirectory(*FDBOrder62, ownerList);
    // Reached only when the transfer did not throw, so a failed one leaves the manual edit mark in
    // place.
    FDBOrder62->ManualEdit().UnMakeManualEdit();
}

// Overwrites the client's data in the list, hence the question first. What was done is gathered in
// the report and shown afterwards.
void TfrmO62SelectFromDirectory::btFromDirectoryClick()
{
    if (!MsgYesNo(QStringLiteral("Реквизиты клиента в списке будут обновлены на основе данных, указанных в "
                                 "Справочнике. Продолжить?"),
                  this))
        return;
    TDirectoryUpdateReport report;
    GetOwnerFromDirectory(*FDBOrder62, report);
    ShowDirectoryUpdateReport(report);
}

// Opens the dialog on the current holder and returns true only when it was accepted. Without an
// open owner list the constructor's exception goes on to the caller.
bool SelectClientFromDirectory(TChangeDataType changeDataType, bool corpActionViewOnly, bool formReadOnly,
                               const QString& caption)
{
    TfrmO62SelectFromDirectory dialog(changeDataType, false);
    // The caption replaces the title set in the constructor and has to come before
    // SetFormReadOnly, which adds its suffix to the title it finds.
    dialog.setWindowTitle(caption);
    dialog.SetCorpActionViewOnly(corpActionViewOnly);
    dialog.SetFormReadOnly(formReadOnly);
    return dialog.exec() == QDialog::Accepted;
}
