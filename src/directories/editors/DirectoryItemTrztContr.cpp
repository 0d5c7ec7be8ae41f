/*
 * Builds the dialog for one settlement participant over the bound row and lets the participant's
 * type steer it. The type is read from the radio group: FormShow and a click on the group both end
 * in ApplyTypeRule, which refreshes the checks and opens or closes the edits that depend on the
 * type. CheckRequiredData is the common gate in front of OK and both buttons, and it reads the
 * controls rather than the row. Opening the payment requisites needs the row's key, so that path
 * may have to post, write, requery and find the row again before it can go on.
 */
#include "directories/editors/DirectoryItemTrztContr.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "coreui/ZeltStartup.h"
#include "directories/editors/DirectoryItemParticipantRules.h"
#include "directories/editors/SimpleItemEdits.h"
#include "directories/window/ShowDirectory.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <exception>
#include <functional>

namespace {


// Runs a button's handler and reports what it throws, because an exception must not travel out of
// a slot into Qt's event loop. Exceptions not derived from std::exception still pass through.
void Guarded_DirectoryItemTrztContr(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

} // namespace

TfrmDirectoryItemTrztContrF::TfrmDirectoryItemTrztContrF(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemTrztContrF"));
    setWindowTitle(QStringLiteral("Участники расчетов"));
    auto* grid = new QGridLayout;
    Body()->addLayout(grid);
    rgContragentType = new TDBRadioGroup(pnBody);
    rgContragentType->setObjectName(QStringLiteral("rgContragentType"));
    rgContragentType->setTitle(QStringLiteral("Тип участника сделок"));
    // Labels and stored values pair up by position, so both lists must keep the same order.
    rgContragentType->SetItems({QStringLiteral("Участник "), QStringLiteral("Клиент")},
                               {sParticipantTypeParticipant, sParticipantTypeClient});
    rgContragentType->SetDataSource(nullptr, QStringLiteral("contragent_type"));
    edINN = MakeItemEdit(pnBody, "edINN", QStringLiteral("inn"));
    cePersonCode = new TDBCodeEdit(pnBody);
    cePersonCode->setObjectName(QStringLiteral("cePersonCode"));
    cePersonCode->SetDataSource(nullptr, QStringLiteral("person_code"));
    cePersonCode->CaptionDialog = QStringLiteral("Депоненты");
    cePersonCode->SetSQLText(QStringLiteral("select * from q_persons"));
    cePersonCode->Columns.Clear();
    AddCodeEditColumn(*cePersonCode, QStringLiteral("person_code"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*cePersonCode, QStringLiteral("short_name"), QStringLiteral("Наименование"), -75);
    cePersonCode->SetMaxLength(12);
    edPersonName = new QLineEdit(pnBody);
    edPersonName->setObjectName(QStringLiteral("edPersonName"));
    // This edit is bound to no field. The name it shows reaches the row through FixChanges, which
    // copies it into short_name.
    cePersonCode->SetNameEdit(edPersonName);
    edFullName = MakeItemEdit(pnBody, "edFullName", QStringLiteral("full_name"));
    edAddress = MakeItemEdit(pnBody, "edAddress", QStringLiteral("address"));
    edLocation = MakeItemEdit(pnBody, "edLocation", QStringLiteral("location"));
    btAccounts = new QPushButton(QStringLiteral("Счета депо ..."), pnBody);
    btAccounts->setObjectName(QStringLiteral("btAccounts"));
    btBankProps = new QPushButton(QStringLiteral("Платежные реквизиты ..."), pnBody);
    btBankProps->setObjectName(QStringLiteral("btBankProps"));

    grid->addWidget(rgContragentType, 0, 0, 1, 3);
    PageBuilder::GridRow(*grid, QStringLiteral("ИНН / др. код"), edINN);
    PageBuilder::GridRow(*grid, QStringLiteral("Депозитарный код "), cePersonCode, edPersonName);
    // rowCount() is the index of the first row not used yet, so the full name goes under the rows
    // added so far. It has no label and covers columns 1 and 2.
    grid->addWidget(edFullName, grid->rowCount(), 1, 1, 2);
    PageBuilder::GridRow(*grid, QStringLiteral("Адрес, телефон, факс"), edAddress);
    PageBuilder::GridRow(*grid, QStringLiteral("Место нахождения"), edLocation);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btAccounts);
    buttons->addStretch(1);
    buttons->addWidget(btBankProps);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 3);
    grid->setColumnStretch(2, 1);

    // The group writes the field after the button's own click: the rule
    // reads the group's value.
    for (QRadioButton* button : rgContragentType->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, [this] { rgContragentTypeClick(); });
    connect(btAccounts, &QPushButton::clicked, this, [this] { Guarded_DirectoryItemTrztContr([this] { btAccountsClick(); }); });
    connect(btBankProps, &QPushButton::clicked, this, [this] { Guarded_DirectoryItemTrztContr([this] { btBankPropsClick(); }); });
    Prepare();
}

TfrmDirectoryItemTrztContrF::~TfrmDirectoryItemTrztContrF() = default;

// Gives the current row's field as text. No data set, a closed or empty one and an unknown field
// all give an empty string, so a caller can't tell these cases from a blank field.
QString TfrmDirectoryItemTrztContrF::FieldText(const char* name) const
{
    const TDataSet* row = DataSource()->DataSet();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

// The INN check depends on the type the group shows at the moment of the call, not on the row's
// field. The checks therefore go stale when the type changes, and ApplyTypeRule has to refresh
// them. A null data set gets no checks from here.
void TfrmDirectoryItemTrztContrF::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("person_code"), QStringLiteral("Депозитарный код"));
    if (ParticipantIsClient(rgContragentType->Value()))
        AddRequiredCheck(QStringLiteral("inn"), QStringLiteral("ИНН / др. код"));
}

void TfrmDirectoryItemTrztContrF::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    cePersonCode->GetInfoWithoutDialog();
    TDataSet* row = DataSource()->DataSet();
    // A blank type gets its default only where the row may be edited. Edit is called from browse
    // state alone, so an insert or edit already under way simply goes on.
    if (row && !ReadOnly() && FieldText("contragent_type").trimmed().isEmpty()) {
        if (row->State() == dsBrowse)
            row->Edit();
        row->FieldByName(QStringLiteral("contragent_type")).SetAsString(ParticipantTypeOrDefault(QString()));
    }
    // Runs after the default is written, so that the rule works with the type just filled in.
    ApplyTypeRule();
}

void TfrmDirectoryItemTrztContrF::rgContragentTypeClick()
{
    ApplyTypeRule();
}

void TfrmDirectoryItemTrztContrF::ApplyTypeRule()
{
    RefreshChecks();
    const bool client = ParticipantIsClient(rgContragentType->Value());
    // Enabled edits have the window colour, disabled ones the button face.
    for (QWidget* edit : {static_cast<QWidget*>(edINN), static_cast<QWidget*>(edFullName)}) {
        // The third argument is true just for a client's INN, in step with the INN check in
        // SetChecks. For a client both edits open and edINN alone gets the flag; for a participant
        // both close and neither has it.
        SetControlEnabled(edit, client, client && edit == edINN, ReadOnly());
        edit->setEnabled(client);
    }
}

// Reads what the controls show, so text not yet written to the row counts too. The rule itself is
// in ParticipantRequiredData, which names the missing item and supplies the warning.
bool TfrmDirectoryItemTrztContrF::CheckRequiredData()
{
    const TParticipantCheck check =
        ParticipantRequiredData(cePersonCode->Text(), rgContragentType->Value(), edINN->text());
    if (check.lack == TParticipantLack::None)
        return true;
    // Two outcomes are told apart: a missing code points at the code edit, and any other lack
    // points at the INN. A new kind of lack would need its own branch here.
    const bool code = check.lack == TParticipantLack::Code;
    MsgWarning(check.warning, code ? static_cast<QWidget*>(cePersonCode) : static_cast<QWidget*>(edINN));
    (code ? static_cast<QWidget*>(cePersonCode->Edit()) : static_cast<QWidget*>(edINN))->setFocus(Qt::OtherFocusReason);
    return false;
}

// The accounts are found by the code as typed, so the row need not be written first, unlike for
// the payment requisites.
void TfrmDirectoryItemTrztContrF::btAccountsClick()
{
    if (!CheckRequiredData())
        return;
    ShowDirectory(dtAccounts, QStringLiteral("PERSON_CODE"), cePersonCode->Text());
}

void TfrmDirectoryItemTrztContrF::btBankPropsClick()
{
    if (!CheckRequiredData())
        return;
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    QVariant id = row->FieldByName(QStringLiteral("trzt_contragent_id")).Value();
    // A row without a key has not been written yet. If the user declines to save, nothing is
    // written and no window opens. A row that has its key skips this block, and its pending edits
    // stay unposted.
    if (id.isNull() || !id.isValid()) {
        if (!MsgYesNo(sParticipantSaveQuestion, this))
            return;
        // Code and INN are taken before the post and the requery, while the controls still show
        // what the user entered.
        const QString code = cePersonCode->Text();
        const QString inn = edINN->text().trimmed();
        // The pending edit must be posted into the row before UpdateBatch can write it out.
        if (row->State() == dsEdit || row->State() == dsInsert)
            row->Post();
        UpdateBatch(row);
        // The write gave the new participant its key: it finds the very row
        // again, whichever others share its code and INN.
        const TParticipantLocateKey key =
            ParticipantLocateKey(row->FieldByName(QStringLiteral("trzt_contragent_id")).Value(), code, inn);
        if (auto* query = dynamic_cast<TKVBADOQuery*>(row))
            query->Requery();
        // If the row can't be found, the exception ends the handler before a window opens, but the
        // participant has already been written.
        if (!row->Locate(key.fields, key.values))
            throw Exception(sParticipantNotFoundAfterSave);
        id = row->FieldByName(QStringLiteral("trzt_contragent_id")).Value();
    }
    // The directory is filtered on person_id, yet the value passed is the row's
    // trzt_contragent_id.
    ShowDirectory(dtBankProps, QStringLiteral("person_id"), QString::number(id.toLongLong()), vtInteger);
}

bool TfrmDirectoryItemTrztContrF::FormCloseQuery(int& result)
{
    // Cancel and closing a read-only dialog skip the check, so missing data can't keep the user
    // from leaving.
    if (result == QDialog::Accepted && !ReadOnly() && !CheckRequiredData())
        return false;
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}

// Acts only when the code was found, so a failed lookup leaves the stored name alone. An equal
// name returns before Edit, which keeps an unchanged row out of edit state.
void TfrmDirectoryItemTrztContrF::FixChanges()
{
    TfrmDirectoryItemBase::FixChanges();
    TDataSet* row = DataSource()->DataSet();
    if (!row || ReadOnly() || !cePersonCode->Found())
        return;
    const QString name = cePersonCode->NameStr();
    if (name == FieldText("short_name"))
        return;
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(QStringLiteral("short_name")).SetAsString(name);
}
