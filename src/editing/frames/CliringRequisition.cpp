/*
 * Edits and checks the clearing requisites: depo account, currency, settlement bank, account owner
 * and default clearing client. SetChecks declares a check per field, depending on FDestination
 * and, for the owner's address, on the bank code, so the destination has to be known before it
 * runs. A change of the bank code redeclares the part that hangs on it. SyntaxCheck runs the base
 * check first, then Values gathers the edits into a plain structure, ClearingRequisiteErrors
 * judges it, and each error is reported against the edit of its field.
 */
#include "editing/frames/CliringRequisition.h"

#include "core/data/DataSet.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClearingRequisiteRules.h"
#include "editing/controls/PageBuilder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Each name serves twice, to bind an edit and to key its checks, so AddCheck and DelChecks must go
// on using the constant the edit was built with.
const QString kDepoAccNum = QStringLiteral("depo_acc_num");
const QString kSectionNum = QStringLiteral("section_num");
const QString kCurrency_CliringRequisition = QStringLiteral("Currency_c");
const QString kTolerance = QStringLiteral("tolerance");
const QString kBicBik = QStringLiteral("bic_bik");
const QString kBankName = QStringLiteral("bank_name");
const QString kBankAcc = QStringLiteral("bank_acc");
const QString kPersonalAcc = QStringLiteral("personal_acc");
const QString kOwnerCode = QStringLiteral("bank_acc_owner_code");
const QString kOwnerName = QStringLiteral("forein_owner_name");
const QString kOwnerAdr = QStringLiteral("forein_owner_adr");
const QString kClrClient = QStringLiteral("clr_client_code");

// Used both as row labels and as the captions given to AddCheck, so a check names its field by the
// words the user sees beside it.
const QString kDepoAccCaption = QStringLiteral("Номер счета депо");
const QString kSectionCaption = QStringLiteral("Раздел счета депо");
const QString kCurrencyCaption = QStringLiteral("Код валюты");
const QString kToleranceCaption = QStringLiteral("Толеранс (в валюте счета)");
const QString kBankNameCaption = QStringLiteral("Наименование банка");
const QString kBicBikCaption = QStringLiteral("БИК/BIC Банка");
const QString kBankAccCaption = QStringLiteral("Номер банковского счета");
const QString kPersonalAccCaption = QStringLiteral("№ лицевого счета");
const QString kOwnerCodeCaption = QStringLiteral("Код владельца");
const QString kOwnerNameCaption = QStringLiteral("Наименование");
const QString kOwnerAdrCaption = QStringLiteral("Адрес");
const QString kClrClientCaption = QStringLiteral("Клиент участника клиринга по умолчанию");

// Values reads this column from the currency edit's dictionary. The edit's query has to keep
// selecting it, or no currency counts as found.
const QString kCentralBankCode = QStringLiteral("central_bank_code");
// The starting limit of the personal account edit; SetDataSet may lower it to the size of the
// bound field.
const int kPersonalAccLength = 120;

// Passing the parent installs the grid as its layout. A widget can have only one, so each section
// of the frame gets a widget or group box of its own.
QGridLayout* Grid(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setColumnStretch(2, 1);
    return grid;
}

} // namespace

TfrmCliringRequisition::TfrmCliringRequisition(QWidget* parent) : TframeCustomBankRequisition(parent)
{
    setObjectName(QStringLiteral("frmCliringRequisition"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(this);
    QGridLayout* grid = Grid(top);
    grid->setContentsMargins(0, 0, 0, 0);
    // The page supplies the account and section queries; the frame fixes the columns it reads.
    CEDepoAcc = PageBuilder::BareCodeEdit(top, QStringLiteral("CEDepoAcc"), kDepoAccNum, 12);
    CEDepoAcc->SetFieldCode(QStringLiteral("ACCOUNT_CODE"));
    CEDepoAcc->SetFieldName(QStringLiteral("ACCOUNT_CODE"));
    PageBuilder::GridRow(*grid, kDepoAccCaption, CEDepoAcc);
    edSectionNum = PageBuilder::BareCodeEdit(top, QStringLiteral("edSectionNum"), kSectionNum, 17);
    edSectionNum->SetFieldCode(QStringLiteral("SECTION_CODE"));
    edSectionNum->SetFieldName(QStringLiteral("SECTION_CODE"));
    PageBuilder::GridRow(*grid, kSectionCaption, edSectionNum);
    edCurrencyCode = PageBuilder::BareCodeEdit(top, QStringLiteral("edCurrencyCode"), kCurrency_CliringRequisition, 3);
    // The DVP check compares the currency's central bank code with the account.
    edCurrencyCode->SetSQL({QStringLiteral("select currency_code, name, central_bank_code"),
                            QStringLiteral("from currencies"), QStringLiteral("order by currency_code")});
    edCurrencyCode->SetFieldCode(QStringLiteral("currency_code"));
    edCurrencyCode->SetFieldName(QStringLiteral("name"));
    edCurrencyCode->NameNotFoundStr = QStringLiteral("Код валюты не найден!");
    edCurrencyName = PageBuilder::NameEdit(top, QString(), edCurrencyCode);
    PageBuilder::GridRow(*grid, kCurrencyCaption, edCurrencyCode, edCurrencyName);
    edTolerance = PageBuilder::DecimalEdit(top, QStringLiteral("edTolerance"), kTolerance, 13, 2);
    // The label is kept in a member because SetChecks enables or disables it with the destination.
    lbTolerance = PageBuilder::GridRow(*grid, kToleranceCaption, edTolerance);
    layout->addWidget(top);

    auto* bank = new QGroupBox(QStringLiteral("Расчетная организация"), this);
    grid = Grid(bank);
    edBankName = PageBuilder::TextEdit(bank, QStringLiteral("edBankName"), kBankName, 120);
    PageBuilder::GridRow(*grid, kBankNameCaption, edBankName);
    edBicBik = PageBuilder::TextEdit(bank, QStringLiteral("edBicBik"), kBicBik, 11);
    PageBuilder::GridRow(*grid, kBicBikCaption, edBicBik);
    edBankAcc = PageBuilder::TextEdit(bank, QStringLiteral("edBankAcc"), kBankAcc, 34);
    PageBuilder::GridRow(*grid, kBankAccCaption, edBankAcc);
    edAccount = PageBuilder::TextEdit(bank, QStringLiteral("edAccount"), kPersonalAcc, kPersonalAccLength);
    PageBuilder::GridRow(*grid, kPersonalAccCaption, edAccount);
    layout->addWidget(bank);

    auto* owner = new QGroupBox(QStringLiteral("Владелец банковского счета"), this);
    grid = Grid(owner);
    edBankAccOwnerCode = PageBuilder::BareCodeEdit(owner, QStringLiteral("edBankAccOwnerCode"), kOwnerCode, 12);
    edBankAccOwnerCode->SetSQL({QStringLiteral("select q.person_code,q.short_name"),
                                QStringLiteral("from q_deponents q"), QStringLiteral("order by q.person_code")});
    edBankAccOwnerCode->CaptionDialog = QStringLiteral("Клиенты КВБ");
    edBankAccOwnerName = PageBuilder::NameEdit(owner, QString(), edBankAccOwnerCode);
    lbBankAccOwnerCode = PageBuilder::GridRow(*grid, kOwnerCodeCaption, edBankAccOwnerCode, edBankAccOwnerName);
    edForeinOwnerName = PageBuilder::TextEdit(owner, QStringLiteral("edForeinOwnerName"), kOwnerName, 70);
    lbForeinOwnerName = PageBuilder::GridRow(*grid, kOwnerNameCaption, edForeinOwnerName);
    edForeinOwnerAdr = PageBuilder::TextEdit(owner, QStringLiteral("edForeinOwnerAdr"), kOwnerAdr, 70);
    PageBuilder::GridRow(*grid, kOwnerAdrCaption, edForeinOwnerAdr);
    layout->addWidget(owner);

    auto* client = new QWidget(this);
    grid = Grid(client);
    grid->setContentsMargins(0, 0, 0, 0);
    edClrClientCode = PageBuilder::BareCodeEdit(client, QStringLiteral("edClrClientCode"), kClrClient, 12);
    // The list offers clearing members' clients with a law only. A code can also reach the edit
    // without the dialog, so Values tests the entered one again through IsClearingClientWithLaw.
    edClrClientCode->SetSQL({QStringLiteral("select q.person_code,q.short_name"), QStringLiteral("from q_clients q"),
                             QStringLiteral("where clr_client_member = 'Y' "),
                             QStringLiteral("and (client_law <> '' and client_law is not null)"),
                             QStringLiteral("order by q.person_code")});
    edClrClientCode->CaptionDialog = QStringLiteral("Клиенты и инвесторы");
    edClrClientName = PageBuilder::NameEdit(client, QString(), edClrClientCode);
    lbClrClientCode = PageBuilder::GridRow(*grid, kClrClientCaption, edClrClientCode, edClrClientName);
    layout->addWidget(client);
    // Takes the spare height, so the sections stay together at the top.
    layout->addStretch();

    // A signal of its own: the page may give the edit its change handler.
    connect(edBicBik, &QLineEdit::textChanged, this, &TfrmCliringRequisition::edBicBikChange);
}

TfrmCliringRequisition::~TfrmCliringRequisition() = default;

void TfrmCliringRequisition::FixChanges()
{
}

void TfrmCliringRequisition::SetDataSet(TDataSet* DataSet)
{
    TframeCustomBankRequisition::SetDataSet(DataSet);
    const TField* field = DataSet ? DataSet->FindField(kPersonalAcc) : nullptr;
    // The limit only goes down: from 120, a field of size 50 gives 50 and one of size 200 leaves
    // 120. A size of zero is passed over, since a maximum length of 0 would let nothing be typed.
    if (field && field->Size() > 0)
        edAccount->setMaxLength(qMin(edAccount->maxLength(), field->Size()));
}

// Six fields are required for every destination. Destination "17" declares the tolerance, the
// owner, the clearing client and the personal account ctDisabled; any other requires the owner's
// code and name and declares nothing for the tolerance, the client and the personal account, which
// stay optional as far as these checks go.
void TfrmCliringRequisition::SetChecks(TDataSet* DataSet)
{
    TframeCustomBankRequisition::SetChecks(DataSet);
    AddCheck(kDepoAccNum, kDepoAccCaption, ctRequired);
    AddCheck(kSectionNum, kSectionCaption, ctRequired);
    AddCheck(kCurrency_CliringRequisition, kCurrencyCaption, ctRequired);
    AddCheck(kBicBik, kBicBikCaption, ctRequired);
    AddCheck(kBankName, kBankNameCaption, ctRequired);
    AddCheck(kBankAcc, kBankAccCaption, ctRequired);
    const bool depositorySettles = FDestination == QLatin1String("17");
    // Set in both directions, so the labels come back when the checks are declared again for
    // another destination.
    for (QLabel* label : {lbTolerance, lbBankAccOwnerCode, lbForeinOwnerName, lbClrClientCode})
        label->setEnabled(!depositorySettles);
    if (depositorySettles) {
        AddCheck(kTolerance, kToleranceCaption, ctDisabled);
        AddCheck(kOwnerCode, kOwnerCodeCaption, ctDisabled);
        AddCheck(kOwnerName, kOwnerNameCaption, ctDisabled);
        AddCheck(kClrClient, kClrClientCaption, ctDisabled);
        AddCheck(kPersonalAcc, kPersonalAccCaption, ctDisabled);
    } else {
        AddCheck(kOwnerCode, kOwnerCodeCaption, ctRequired);
        AddCheck(kOwnerName, kOwnerNameCaption, ctRequired);
    }
    // Kept apart from the checks above because it depends on the bank code as well, and
    // edBicBikChange has to repeat it alone.
    UpdateOwnerAddressCheck();
    // Called once the set of checks is complete, here as in edBicBikChange.
    MarkEdits();
}

void TfrmCliringRequisition::edBicBikChange()
{
    // While the frame is being bound the checks are declared after the edits are filled.
    if (State() != ovsPresent)
        return;
    // The handler runs on every keystroke and on text set from code. Deleting first keeps one
    // declaration for the field however often the text changes.
    Checks().DelChecks(kPersonalAcc, nullptr);
    if (FDestination == QLatin1String("17"))
        AddCheck(kPersonalAcc, kPersonalAccCaption, ctDisabled);
    UpdateOwnerAddressCheck();
    MarkEdits();
}

// The address has three outcomes: ctDisabled for destination "17", no check when the bank is the
// Bank of Russia or the depository, required for any other bank. While "044501002" is being typed
// the address stays required up to "04450100" and becomes optional with the last digit. An empty
// bank code is neither of the two, so it requires the address as well.
void TfrmCliringRequisition::UpdateOwnerAddressCheck()
{
    Checks().DelChecks(kOwnerAdr, nullptr);
    const QString bank = GetTextFromComponent(edBicBik);
    if (FDestination == QLatin1String("17"))
        AddCheck(kOwnerAdr, kOwnerAdrCaption, ctDisabled);
    else if (!IsCentralBankBic(bank) && !IsKvbBic(bank))
        AddCheck(kOwnerAdr, kOwnerAdrCaption, ctRequired);
}

// Takes the values from the edits rather than from the dataset, so the rules judge what the user
// sees. Nothing is reported from here; SyntaxCheck passes the result on.
TClearingValues TfrmCliringRequisition::Values() const
{
    TClearingValues v;
    v.destination = FDestination;
    v.depoAcc = GetTextFromComponent(CEDepoAcc);
    v.section = GetTextFromComponent(edSectionNum);
    v.bicBik = GetTextFromComponent(edBicBik);
    v.bankName = GetTextFromComponent(edBankName);
    v.bankAcc = GetTextFromComponent(edBankAcc);
    v.personalAcc = GetTextFromComponent(edAccount);
    v.ownerCode = GetTextFromComponent(edBankAccOwnerCode);
    v.ownerName = GetTextFromComponent(edForeinOwnerName);
    v.ownerAddress = GetTextFromComponent(edForeinOwnerAdr);
    v.clrClientWithLaw = IsClearingClientWithLaw(GetTextFromComponent(edClrClientCode));
    // NeedsOwnCode looks at the values gathered so far, so the destination and the bank code must
    // be filled in before this line. In other cases ownCode stays empty and GetOwnCode is not
    // called.
    if (NeedsOwnCode(v))
        v.ownCode = GetOwnCode();
    // The row the currency edit's lookup positioned on the entered code.
    const TDataSet* currencies = edCurrencyCode->DictionarySQL();
    const QString currency = GetTextFromComponent(edCurrencyCode);
    // An inactive or empty dictionary, or no code entered, leaves currencyFound false and the
    // central bank code empty.
    if (currencies && currencies->Active() && !currencies->IsEmpty() && !currency.isEmpty()) {
        const TField* code = currencies->FindField(edCurrencyCode->FieldCode());
        const TField* centralBank = currencies->FindField(kCentralBankCode);
        // The dictionary may stand on a row of another currency. With "USD" in the edit and the
        // row on "EUR" the currency counts as not found, and the euro's central bank code is not
        // compared with the account. The comparison is exact, letter case included.
        if (code && centralBank && code->AsString() == currency) {
            v.currencyFound = true;
            v.centralBankCode = centralBank->AsString();
        }
    }
    return v;
}

// The rules run even when the base check has failed, so the user gets both sets of errors in one
// pass. Either of them is enough to make the result false.
bool TfrmCliringRequisition::SyntaxCheck()
{
    bool result = TframeCustomBankRequisition::SyntaxCheck();
    // Ties the rules, which know only field identifiers, to the edits of this frame. A value added
    // to TRequisiteField needs a case here, otherwise its errors are reported without a control.
    const auto controlOf = [this](TRequisiteField field) -> QWidget* {
        switch (field) {
        case TRequisiteField::DepoAcc:
            return CEDepoAcc;
        case TRequisiteField::Section:
            return edSectionNum;
        case TRequisiteField::Currency:
            return edCurrencyCode;
        case TRequisiteField::BicBik:
            return edBicBik;
        case TRequisiteField::BankName:
            return edBankName;
        case TRequisiteField::BankAcc:
            return edBankAcc;
        case TRequisiteField::OwnerCode:
            return edBankAccOwnerCode;
        case TRequisiteField::OwnerName:
            return edForeinOwnerName;
        case TRequisiteField::OwnerAddress:
            return edForeinOwnerAdr;
        case TRequisiteField::ClrClient:
            return edClrClientCode;
        // Listed instead of a default branch, so a compiler that warns about unhandled enumerators
        // can point out a new one.
        case TRequisiteField::None:
            break;
        }
        return nullptr;
    };
    // ReportRequisiteErrors returns true when the list was empty, so a success here leaves a
    // failure of the base check standing.
    if (!ReportRequisiteErrors(ClearingRequisiteErrors(Values()), controlOf))
        result = false;
    return result;
}
