/*
 * Edits one client together with its depository accounts and bank requisites. The three-table
 * SetDataSet fills in defaults, calls SaveOwner and hands the detail tables to the two list
 * frames; from then on Field and SetField read and write the client's record. The kind in the
 * combo box is not stored as such but derived from person_type and individual_type, and ChangeKind
 * removes what does not fit a new kind. UpdateEdit and CancelEdit end the work by refreshing or
 * restoring the client. The tables belong to the current TDBOwnerList, looked up at each use, and
 * the form copes with there being none.
 */
#include "directories/items/OwnerListItem.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/items/AccountItem.h"
#include "directories/items/BankPropList.h"
#include "directories/items/InfoListForm.h"
#include "directories/items/OwnerAnket.h"
#include "directories/items/OwnerListData.h"
#include "directories/requisites/CustomList.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "documents/reference/TextUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OwnerDirectory.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include <memory>

const QString sOwnerKindChangeQuestion = QStringLiteral(
    "Изменение типа лица приведет к удалению всех удостоверяющих документов и счетов с типом отличным от счета "
    "владельца.\r\nИзменить тип лица?");
// Starts with a line break because ValidCheck appends it to the text of the base class.
const QString sOwnerCodeMissing = QStringLiteral("\nКод клиента должен быть заполнен");
const QString sOwnerCodeNotUnique = QStringLiteral("Код клиента должен быть уникальным");
const QString sOwnerNoAccount = QStringLiteral("Должна быть указана информация хоть об одном счете депо.");
const QString sOwnerKindMissing = QStringLiteral("Надо выбрать тип лица");

namespace {

// Limits in characters, applied with left() before the texts go into short_name and name.
constexpr int kShortNameLength = 254;
constexpr int kNameLength = 350;

// Upper case as it is typed.
class TUpperValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Never refuses anything: it rewrites the input in place and accepts it, so "ab1" typed in the
    // edit turns into "AB1".
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The flags of the account list: "Да", "Нет" or the value as it is.
QString FlagText(const TField& field, bool displayText)
{
    const QString value = field.AsString();
    // Only the displayed text is translated; whoever asks for the value itself still gets "Y" or
    // "N".
    if (!displayText)
        return value;
    if (value == QLatin1String("Y"))
        return QStringLiteral("Да");
    if (value == QLatin1String("N"))
        return QStringLiteral("Нет");
    return value;
}

const char* const kFlagFields[] = {"tax_concession", "authorizat_receipt", "transfer_income"};
// The bank list's columns and the currency requisites' fields shown in them.
const std::pair<const char*, const char*> kBankColumns[] = {
    {"pay_name", "ow_acc_n1"}, {"bank_name", "ow_bn_n1"}, {"pay_accoun", "Ow_acc"}};

} // namespace

// The order is shared with OwnerKindCaptions: the combo box holds the captions, and its index is
// used to pick the code here. A kind added to one list must be added to the other at the same
// place.
const QStringList& OwnerKinds()
{
    static const QStringList kinds{QStringLiteral("LEGL"), QStringLiteral("INDV"), QStringLiteral("INBM"),
                                   QStringLiteral("NTRY"), QStringLiteral("OTHR")};
    return kinds;
}

const QStringList& OwnerKindCaptions()
{
    static const QStringList captions{QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо"),
                                      QStringLiteral("Индивидуальный предприниматель"), QStringLiteral("Нотариус"),
                                      QStringLiteral("Иное физ. лицо, получившее лицензию")};
    return captions;
}

// Folds two fields into one kind. INDV with individual_type "NTRY" gives "NTRY", INDV with an
// empty one gives "INDV", and LEGL stays "LEGL" whatever individual_type holds.
QString OwnerKindOf(const QString& personType, const QString& individualType)
{
    const QString type = personType.trimmed();
    if (type == QLatin1String("INDV") && !individualType.trimmed().isEmpty())
        return individualType.trimmed();
    return type;
}

// The way back from a kind to person_type: all kinds but LEGL are stored as INDV, and ChangeKind
// keeps the exact kind in individual_type.
QString OwnerPersonTypeOfKind(const QString& kind)
{
    return kind == QLatin1String("LEGL") ? QStringLiteral("LEGL") : QStringLiteral("INDV");
}

// Legal forms are abbreviated before the cut, so the shortening can save words that a cut of the
// full name would lose. Names of natural persons are only cut.
QString OwnerShortNameOf(const QString& name, bool legal)
{
    return (legal ? AbbreviateLegalForms(name) : name).left(kShortNameLength);
}

bool OwnerMustCheckINN(const QString& personType, const QString& taxCategory)
{
    return personType.trimmed() == QLatin1String("LEGL") && taxCategory.trimmed() == QLatin1String("2");
}

QStringList OwnerCorpActionReferences(const QString& personCode)
{
    QStringList references;
    // The inner select finds the documents whose register list holds the client's code, the outer
    // one reads the corporate actions of those documents. The result is empty if the client is in
    // none.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select * from ol_corp_actions where doc_id in ( select distinct(ca.doc_id) from (ol_shareholders "
                       "sh inner join ol_register_list rl on sh.ol_register_id = rl.ol_register_id) inner join "
                       "ol_corp_actions ca on rl.doc_id = ca.doc_id where sh.sh_dtl_code = :P0) order by doc_id"),
        {personCode}, {ftString});
    for (; !q->Eof(); q->Next())
        references << q->FBNS(QStringLiteral("reference"));
    return references;
}

TfrmOwnerListItem::TfrmOwnerListItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmOwnerListItem"));
    setWindowTitle(QStringLiteral("Клиент/Владелец ценных бумаг"));
    auto* top = new QHBoxLayout;
    PersonTypeComboBox = new QComboBox(pnBody);
    PersonTypeComboBox->setObjectName(QStringLiteral("PersonTypeComboBox"));
    PersonTypeComboBox->addItems(OwnerKindCaptions());
    cbState = new TDBCheckBox(pnBody);
    cbState->setObjectName(QStringLiteral("cbState"));
    cbState->setText(QStringLiteral("Действующий"));
    cbState->ValueChecked = QStringLiteral("A");
    cbState->ValueUnchecked = QStringLiteral("D");
    // Controls get only their field names here; there is no record yet when the form is built.
    cbState->SetDataSource(nullptr, QStringLiteral("state"));
    btSearch = new QPushButton(QStringLiteral("Поиск клиента по КД"), pnBody);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    top->addWidget(PersonTypeComboBox, 1);
    top->addWidget(cbState);
    top->addWidget(btSearch);
    Body()->addLayout(top);

    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edName = new TDBMemo(pnBody);
    edName->setObjectName(QStringLiteral("edName"));
    edName->SetDataSource(nullptr, QStringLiteral("name"));
    edName->setMaximumHeight(48);
    // Needed for eventFilter to see the focus enter and leave the name, which is what drives the
    // short name.
    edName->installEventFilter(this);
    edPersonCode = new TkvbDBEdit(pnBody);
    edPersonCode->setObjectName(QStringLiteral("edPersonCode"));
    edPersonCode->SetDataSource(nullptr, QStringLiteral("person_code"));
    edPersonCode->setMaxLength(12);
    // The edit is the validator's parent and frees it.
    edPersonCode->setValidator(new TUpperValidator(edPersonCode));
    edHolderCode = new TDBCodeEdit(pnBody);
    edHolderCode->setObjectName(QStringLiteral("edHolderCode"));
    edHolderCode->SetDataSource(nullptr, QStringLiteral("holder_code"));
    edHolderCode->SetMaxLength(12);
    edHolderCode->CaptionDialog = QStringLiteral("Реквизиты клиентов/ владельцев ценных бумаг. Юридические лица");
    // Drops whatever columns the control starts with, so that its list shows just the two added
    // next.
    edHolderCode->Columns.Clear();
    AddCodeEditColumn(*edHolderCode, QStringLiteral("holder_code"), QStringLiteral("Код клиента"), -30);
    AddCodeEditColumn(*edHolderCode, QStringLiteral("holder_name"), QStringLiteral("Наименование клиента"), -70);
    edHolderName = new QLineEdit(pnBody);
    edHolderName->setObjectName(QStringLiteral("edHolderName"));
    edHolderName->setReadOnly(true);
    edHolderName->setFocusPolicy(Qt::NoFocus);
    edHolderCode->SetNameEdit(edHolderName);
    edShortName = new TDBMemo(pnBody);
    edShortName->setObjectName(QStringLiteral("edShortName"));
    edShortName->SetDataSource(nullptr, QStringLiteral("short_name"));
    edShortName->setLineWrapMode(QPlainTextEdit::NoWrap);
    edShortName->setMaximumHeight(48);
    btAnket = new QPushButton(QStringLiteral("Анкета клиента"), pnBody);
    btAnket->setObjectName(QStringLiteral("btAnket"));
    AddEditRow(*rows, QStringLiteral("Полное наименование Клиента / ФИО"), edName);
    AddEditRow(*rows, QStringLiteral("Код клиента"), edPersonCode, btAnket);
    AddEditRow(*rows, QStringLiteral("Код номинального держателя"), edHolderCode, edHolderName);
    AddEditRow(*rows, QStringLiteral("Краткое наименование/ \r\nимя"), edShortName);

    frameAccountList = new TfrmCustomList(pnBody);
    frameAccountList->setObjectName(QStringLiteral("frameAccountList"));
    Body()->addWidget(frameAccountList);
    frameBankPropList = new TfrmBankPropList(pnBody);
    // Asked through a callback so that the requisites follow the person type and tax category of
    // the moment, not those the form was opened with.
    frameBankPropList->OnMustCheckINN = [this] { return MustCheckINN(); };
    frameBankPropList->setObjectName(QStringLiteral("frameBankPropList"));
    Body()->addWidget(frameBankPropList);

    FKeyFields = QStringLiteral("person_code");
    // The index is checked because the combo box reports -1 when nothing is selected.
    connect(PersonTypeComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < OwnerKinds().size())
            ChangeKind(OwnerKinds().at(index));
    });
    // Passes on the code with every change of the text, before the record is saved. Without a
    // parameter store nothing happens.
    connect(edPersonCode, &QLineEdit::textChanged, this, [](const QString& text) {
        if (TZELTParamStore* store = ParamStore())
            store->SetPBNS(QStringLiteral("OLPersonCode"), text);
    });
    connect(btAnket, &QPushButton::clicked, this, [this] { btAnketClick(); });
    connect(btSearch, &QPushButton::clicked, this, [this] { btSearchClick(); });
    resize(900, 640);
    Prepare();
}

TfrmOwnerListItem::~TfrmOwnerListItem()
{
    // The fields belong to the tables of TDBOwnerList, which outlives the form. The display
    // handlers are taken off so that the columns show their stored values again elsewhere.
    SetUpListTexts(false);
}

void TfrmOwnerListItem::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    FModified = false;
    TDBOwnerList* data = CurrentDBOwnerList();
    // Both frames get the same key list, the one in which TOwnerListDir::EditItem has set the
    // client's id. It is null if there is no current TDBOwnerList.
    TIndexList* keys = data ? data->IndexList() : nullptr;

    frameAccountList->SetLabelCaption(QStringLiteral("Счета депо клиента"));
    frameAccountList->SetEditDialogClass(DirectoryItemClassOf<TfrmAccountItem>());
    frameAccountList->AddColumn(QStringLiteral("account_type"), QStringLiteral("Тип счета депо"), ftString, 10);
    frameAccountList->AddColumn(QStringLiteral("account_code"), QStringLiteral("Номер счета депо"), ftString, 15);
    frameAccountList->AddColumn(QStringLiteral("tax_concession"), QStringLiteral("Налоговые льготы"), ftString, 15);
    frameAccountList->AddColumn(QStringLiteral("authorizat_receipt"), QStringLiteral("Полномочия НД на получение дохода"),
                                ftString, 15);
    frameAccountList->AddColumn(QStringLiteral("transfer_income"),
                                QStringLiteral("Перечисление дохода через расчетный счет НКО АО КВБ"), ftString, 15);
    frameAccountList->AddColumn(QStringLiteral("add_info"), QStringLiteral("Доп. информация"), ftMemo, 30);
    frameAccountList->SetIDFieldName(QStringLiteral("owner_account_id"));
    frameAccountList->SetIndexList(keys);

    frameBankPropList->SetLabelCaption(QStringLiteral("Банковские реквизиты получателя дохода"));
    frameBankPropList->AddColumn(QStringLiteral("currency_c"), QStringLiteral("Валюта"), ftString, 10);
    frameBankPropList->AddColumn(QStringLiteral("pay_name"), QStringLiteral("Наименование получателя"), ftString, 40);
    frameBankPropList->AddColumn(QStringLiteral("bank_name"), QStringLiteral("Банк получателя"), ftString, 40);
    frameBankPropList->AddColumn(QStringLiteral("pay_accoun"), QStringLiteral("Счет получателя"), ftString, 20);
    frameBankPropList->SetIDFieldName(QStringLiteral("bank_prop_id"));
    frameBankPropList->SetIndexList(keys);

    edHolderCode->SetSQLText(OwnerDirectory().GetHolderCodeSQL());
}

// Gives an empty text for a missing record, a closed data set or an unknown field alike, so
// callers test for emptiness and need no null checks.
QString TfrmOwnerListItem::Field(const char* name) const
{
    TDataSet* row = DataSource()->DataSet();
    const TField* field = row && row->Active() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

// The one way the form's own code writes to the client's record. It does nothing for an unknown
// field or in a read-only form.
void TfrmOwnerListItem::SetField(const char* name, const QVariant& value)
{
    TDataSet* row = DataSource()->DataSet();
    TField* field = row ? row->FindField(QString::fromLatin1(name)) : nullptr;
    if (!field || ReadOnly())
        return;
    // An equal value must not open the record for editing, or merely showing a client could count
    // as a change. An invalid QVariant stands for null, so clearing a field that is null already
    // is skipped too.
    if (field->Value() == value || (field->IsNull() && !value.isValid()))
        return;
    // Only a browsed record needs Edit; one being inserted or edited keeps its state.
    if (row->State() == dsBrowse)
        row->Edit();
    field->SetValue(value);
}

QString TfrmOwnerListItem::Kind() const
{
    return OwnerKindOf(Field("person_type"), Field("individual_type"));
}

void TfrmOwnerListItem::ShowKind()
{
    // Setting the index would otherwise fire currentIndexChanged and call ChangeKind, though only
    // the display is being brought in line. An unknown kind gives index -1, which leaves the box
    // without a selection.
    const QSignalBlocker quiet(PersonTypeComboBox);
    PersonTypeComboBox->setCurrentIndex(int(OwnerKinds().indexOf(Kind())));
}

void TfrmOwnerListItem::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet)
        return;
    // Defaults for a record that lacks them: state "A" and a legal person. They must be in place
    // before ShowKind, which reads person_type.
    if (Field("state").trimmed().isEmpty())
        SetField("state", QStringLiteral("A"));
    if (Field("person_type").trimmed().isEmpty())
        SetField("person_type", QStringLiteral("LEGL"));
    ShowKind();
}

void TfrmOwnerListItem::SetDataSet(TDataSet* owners, TDataSet* accounts, TDataSet* bankProps)
{
    SetDataSet(owners);
    TDBOwnerList* data = CurrentDBOwnerList();
    // SaveOwner is the counterpart of RestoreOwner in CancelEdit, so it has to run before the
    // lists below can change anything. The defaults are already filled in by then.
    if (data)
        data->SaveOwner();
    // At least one account is required; the frame reports sOwnerNoAccount otherwise.
    frameAccountList->SetMinEntries(1);
    frameAccountList->SetMinEtriesConstraintViolatedMsg(sOwnerNoAccount);
    frameAccountList->SetDataSet(accounts);
    // With a current TDBOwnerList the frame also gets the accounts and the links between both
    // tables. The bankProps argument counts only when there is none.
    if (data)
        frameBankPropList->SetDataSets(data->tblBankProp(), data->tblBankPropAcc(), data->tblAccount(), data->IndexList());
    else
        frameBankPropList->SetDataSet(bankProps);
    // Dependent rows go before the row they hang on: once the account is deleted, another record
    // is current and its exemptions would be meant. The same holds for the requisites below.
    frameAccountList->OnBeforeDelete = [](QObject*) {
        if (TDBOwnerList* current = CurrentDBOwnerList())
            current->DeleteTaxExemptions();
    };
    frameBankPropList->OnBeforeDelete = [](QObject*) {
        if (TDBOwnerList* current = CurrentDBOwnerList())
            current->DeleteBankPropAccs();
    };
    SetUpListTexts(true);
}

// Sets the display handlers of the list columns, or with false removes them. SetDataSet and the
// destructor call it as a pair; fields that a table lacks are skipped.
void TfrmOwnerListItem::SetUpListTexts(bool on)
{
    TDBOwnerList* data = CurrentDBOwnerList();
    if (!data)
        return;
    for (const char* name : kFlagFields)
        if (TField* field = data->tblAccount()->FindField(QString::fromLatin1(name)))
            field->OnGetText = on ? &FlagText : std::function<QString(const TField&, bool)>();
    TKVBBatchQuery* bank = data->tblBankProp();
    if (TField* currency = bank->FindField(QStringLiteral("currency_c")))
        currency->OnGetText = on ? [](const TField& field, bool displayText) {
            const QString value = field.AsString();
            // Rouble requisites keep no currency.
            return displayText && value.trimmed().isEmpty() ? QStringLiteral("RUB") : value;
        }
                                 : std::function<QString(const TField&, bool)>();
    for (const auto& [column, currencyField] : kBankColumns)
        if (TField* field = bank->FindField(QString::fromLatin1(column))) {
            // Copied into the handler, because the handler is called long after this loop has
            // ended.
            const QString other = QString::fromLatin1(currencyField);
            field->OnGetText = on ? [other](const TField& f, bool displayText) {
                if (!displayText)
                    return f.AsString();
                const TField* type = f.DataSet().FindField(QStringLiteral("bank_prop_type"));
                const TField* shown = f.DataSet().FindField(other);
                // For any bank_prop_type but "R" the column shows the other field: "pay_name" then
                // displays "ow_acc_n1". Type "R", or a table without one of these fields, shows
                // the column's own value.
                if (type && shown && type->AsString().trimmed() != QLatin1String("R"))
                    return shown->AsString();
                return f.AsString();
            }
                                  : std::function<QString(const TField&, bool)>();
        }
}

// Order matters here: the question comes first, then the details are dropped, and only then are
// the fields changed, so a refusal leaves the client as it was.
void TfrmOwnerListItem::ChangeKind(const QString& kind)
{
    TDataSet* row = DataSource()->DataSet();
    if (!row || kind == Kind())
        return;
    TDBOwnerList* data = CurrentDBOwnerList();
    // The warning is shown only if there are identity documents or accounts that the change could
    // affect.
    const bool loses = data && (!data->tblPersonRegDoc()->IsEmpty() || !data->tblAccount()->IsEmpty());
    if (loses) {
        if (MsgBox(sOwnerKindChangeQuestion, PersonTypeComboBox, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            // The user's choice is already visible in the combo box, so a refusal has to put the
            // old kind back.
            ShowKind();
            return;
        }
        DeleteAllRecords(*data->tblPersonRegDoc());
        TKVBBatchQuery& accounts = *data->tblAccount();
        // Ids are collected first and deleted afterwards, since deleting inside the count shifts
        // the rows: with row 1 gone, the old row 2 becomes row 1 and would be passed over.
        QList<QVariant> dropped;
        const int key = accounts.FieldByName(QStringLiteral("owner_account_id")).Index();
        const int type = accounts.FieldByName(QStringLiteral("account_type")).Index();
        for (int i = 0; i < accounts.RecordCount(); ++i)
            if (!IsNaturalPersonAccountType(accounts.ValueAt(i, type).toString()))
                dropped << accounts.ValueAt(i, key);
        for (const QVariant& id : dropped)
            if (accounts.Locate(QStringLiteral("owner_account_id"), id)) {
                // Works on the account just located, so it must come before the account itself is
                // deleted.
                data->DeleteTaxExemptions();
                accounts.Delete();
            }
        // The rows were removed behind the frame's back, so it is told of the change for Modified
        // and IsDataChanged to notice.
        frameAccountList->SetModified(true);
        FModified = true;
    }
    const QString personType = OwnerPersonTypeOfKind(kind);
    SetField("person_type", personType);
    // A legal person keeps no individual type. For the others the kind itself is stored, so "NTRY"
    // gives person_type "INDV" with individual_type "NTRY", which OwnerKindOf turns back into
    // "NTRY".
    SetField("individual_type", personType == QLatin1String("LEGL") ? QVariant() : QVariant(kind));
    ClearFieldsOfOtherKind(row);
    ShowKind();
}

// Reads person_type, so it must run after the new one is set. DataSet has to be the form's own
// record: the argument is read, but SetField writes to the record of the form's data source.
void TfrmOwnerListItem::ClearFieldsOfOtherKind(TDataSet* DataSet)
{
    if (!DataSet)
        return;
    auto isEmpty = [DataSet](const char* name) {
        const TField* f = DataSet->FindField(QString::fromLatin1(name));
        // A missing field counts as empty; the SetField that follows then does nothing.
        return !f || f->AsString().trimmed().isEmpty();
    };
    if (DataSet->FieldByName(QStringLiteral("person_type")).AsString().trimmed() != QLatin1String("INDV")) {
        for (const char* name : {"nationality", "gps", "birthday", "zq_own_status"})
            SetField(name, QVariant());
        return;
    }
    for (const char* name : {"kpp", "okpo", "okved", "ogrn", "nonresident_type", "director_name"})
        SetField(name, QVariant());
    if (isEmpty("zq_own_status"))
        SetField("zq_own_status", QStringLiteral("1"));
    // The country of registration serves as a first guess and never replaces a nationality already
    // entered: a new client with reg_country "RU" that becomes a natural person gets "RU".
    if (isEmpty("nationality"))
        SetField("nationality", Field("reg_country"));
}

bool TfrmOwnerListItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edName) {
        if (event->type() == QEvent::FocusIn)
            NameEntered();
        else if (event->type() == QEvent::FocusOut) {
            // The filter sees the event before the memo handles it, so the text is taken from the
            // control and cut to kNameLength here. It must be in the field before NameLeft derives
            // the short name from it.
            const bool result = TfrmDirectoryItemBase::eventFilter(watched, event);
            // The memo writes its text when left; the short name follows.
            SetField("name", edName->toPlainText().left(kNameLength));
            NameLeft();
            return result;
        }
    }
    return TfrmDirectoryItemBase::eventFilter(watched, event);
}

// Decides on entry whether the short name should follow, while the field still holds the old name.
// It follows if it is empty or equals what the old name yields; one the user worded differently is
// left alone.
void TfrmOwnerListItem::NameEntered()
{
    const bool legal = Field("person_type").trimmed() == QLatin1String("LEGL");
    const QString shortName = Field("short_name");
    AutoChangeShortName = shortName.isEmpty() || shortName == OwnerShortNameOf(Field("name"), legal);
}

void TfrmOwnerListItem::NameLeft()
{
    if (!AutoChangeShortName)
        return;
    const bool legal = Field("person_type").trimmed() == QLatin1String("LEGL");
    // Uses the same derivation as NameEntered, so the result is recognised as automatic the next
    // time the name is entered.
    SetField("short_name", OwnerShortNameOf(Field("name"), legal));
}

void TfrmOwnerListItem::btAnketClick()
{
    TDataSet* row = DataSource()->DataSet();
    const QString personType = Field("person_type").trimmed();
    // The questionnaire depends on the person type. All kinds other than a legal person share one
    // form, since they are stored as INDV.
    std::unique_ptr<TfrmCustomOwnerAnketItem> anket;
    if (personType == QLatin1String("LEGL"))
        anket = std::make_unique<TfrmOwnerAnketJItem>(this);
    else if (personType == QLatin1String("INDV"))
        anket = std::make_unique<TfrmOwnerAnketIItem>(this);
    else {
        MsgWarning(sOwnerKindMissing, PersonTypeComboBox);
        return;
    }
    TDBOwnerList* data = CurrentDBOwnerList();
    // Called before the questionnaire can change the record, which it shares with this form;
    // RestoreAnket below takes the changes back if it is cancelled.
    if (data)
        data->SaveAnket();
    anket->SetDataSet(row);
    const bool ok = anket->EditItem(this);
    if (!anket->Modified())
        return;
    // A confirmed change has to be noted in both places: FModified for this dialog, and the list's
    // flag for the directory that saves it.
    if (ok) {
        FModified = true;
        if (data)
            data->SetModified(true);
    } else if (data) {
        data->RestoreAnket();
    }
}

void TfrmOwnerListItem::btSearchClick()
{
    TInfoListForm form(this);
    form.setWindowTitle(QStringLiteral("Поиск клиента по КД"));
    form.SetMessageText(QStringLiteral(
        "Перечень корпоративных действий, в зарегистрированных списках которых участвует данный клиент"));
    // Searches by the code in the record, which for a client without one finds nothing to match.
    form.SetItems(OwnerCorpActionReferences(Field("person_code")));
    form.exec();
}

bool TfrmOwnerListItem::MustCheckINN() const
{
    return OwnerMustCheckINN(Field("person_type"), Field("tax_category"));
}

void TfrmOwnerListItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("person_code"), QStringLiteral("Код клиента"));
    AddRequiredCheck(QStringLiteral("name"), QStringLiteral("ФИО / Полное наименование Клиента"));
    // The holder code is checked by ctCodeEditFound and, unlike the two fields above, not added as
    // required.
    SetCheck(QStringLiteral("holder_code"), QStringLiteral("Код номинального держателя"), ctCodeEditFound);
}

// Runs every check even after one has failed, so that the user sees all errors at once. This is
// why each call stands to the left of "&& ok": the other way round, a false ok would skip it.
bool TfrmOwnerListItem::SyntaxCheck()
{
    bool ok = frameAccountList->SyntaxCheck();
    ok = TfrmDirectoryItemBase::SyntaxCheck() && ok;
    ok = frameBankPropList->SyntaxCheck() && ok;
    std::unique_ptr<TfrmCustomOwnerAnketItem> anket;
    const QString personType = Field("person_type").trimmed();
    if (personType == QLatin1String("LEGL"))
        anket = std::make_unique<TfrmOwnerAnketJItem>(this);
    else if (personType == QLatin1String("INDV"))
        anket = std::make_unique<TfrmOwnerAnketIItem>(this);
    // The questionnaire's form is built unseen just to run its checks on the same record. It is
    // left out for a person type that has no questionnaire.
    if (anket) {
        TListError& errors = OrderSyntaxChecker().ListError();
        // Marks where the questionnaire's errors begin: with 3 errors found before and 5 after,
        // entries 3 and 4 are redirected, and the earlier ones keep their own controls.
        const int before = errors.Count();
        anket->SetDataSet(DataSource()->DataSet());
        ok = anket->SyntaxCheck() && ok;
        // The questionnaire is not open: its errors point at its button.
        for (int i = before; i < errors.Count(); ++i)
            if (auto* info = dynamic_cast<TDefaultErrorInfo*>(&errors.GetItem(i)))
                info->SetResponsibleControls({btAnket});
    }
    return ok;
}

// Goes with FKeyFields, which the constructor sets to person_code.
QString TfrmOwnerListItem::GetKeyErrorText()
{
    return sOwnerCodeNotUnique;
}

QString TfrmOwnerListItem::ValidCheck()
{
    QString text = TfrmDirectoryItemBase::ValidCheck();
    // A code made up of spaces counts as missing. The message is added to what the base class
    // found and does not replace it.
    if (Field("person_code").trimmed().isEmpty())
        text += sOwnerCodeMissing;
    return text;
}

bool TfrmOwnerListItem::IsDataChanged()
{
    // The lists keep their rows in tables of their own, so a change there does not show in the
    // client's record and has to be asked for separately.
    return TfrmDirectoryItemBase::IsDataChanged() || frameAccountList->Modified() || frameBankPropList->Modified();
}

// More than a query: it also passes the change on to the current TDBOwnerList. The flag there is
// only ever raised, as its old value is joined in, so an unchanged form does not wipe out an
// earlier change to another client.
bool TfrmOwnerListItem::Modified()
{
    const bool changed = TfrmBaseDialog::Modified();
    if (TDBOwnerList* data = CurrentDBOwnerList())
        data->SetModified(changed || data->Modified());
    return changed;
}

// The base class finishes the edit first; the client is refreshed in the tables only if something
// was changed.
void TfrmOwnerListItem::UpdateEdit()
{
    TfrmDirectoryItemBase::UpdateEdit();
    if (TDBOwnerList* data = CurrentDBOwnerList(); data && Modified())
        data->RefreshOwnerItem();
}

// The base class cancels the edit of the record first. RestoreOwner then goes back to what
// SaveOwner kept when the form was opened, and is skipped if nothing was changed.
void TfrmOwnerListItem::CancelEdit()
{
    TfrmDirectoryItemBase::CancelEdit();
    if (TDBOwnerList* data = CurrentDBOwnerList(); data && Modified())
        data->RestoreOwner();
}
