#include "editing/frames/CliringRequisition.h"

#include "core/data/DataSet.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClearingRequisiteRules.h"
#include "editing/frames/FrameGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kDepoAccNum = QStringLiteral("depo_acc_num");
const QString kSectionNum = QStringLiteral("section_num");
const QString kCurrency = QStringLiteral("Currency_c");
const QString kTolerance = QStringLiteral("tolerance");
const QString kBicBik = QStringLiteral("bic_bik");
const QString kBankName = QStringLiteral("bank_name");
const QString kBankAcc = QStringLiteral("bank_acc");
const QString kPersonalAcc = QStringLiteral("personal_acc");
const QString kOwnerCode = QStringLiteral("bank_acc_owner_code");
const QString kOwnerName = QStringLiteral("forein_owner_name");
const QString kOwnerAdr = QStringLiteral("forein_owner_adr");
const QString kClrClient = QStringLiteral("clr_client_code");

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

const QString kCentralBankCode = QStringLiteral("central_bank_code");
const int kPersonalAccLength = 120;

template <class Edit>
Edit* BoundEdit(QWidget* parent, const char* name, const QString& field)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    return edit;
}

TDBCodeEdit* CodeEdit(QWidget* parent, const char* name, const QString& field, int length)
{
    auto* edit = BoundEdit<TDBCodeEdit>(parent, name, field);
    edit->SetMaxLength(length);
    edit->Columns.FillUp();
    return edit;
}

TkvbDBEdit* TextEdit(QWidget* parent, const char* name, const QString& field, int length)
{
    auto* edit = BoundEdit<TkvbDBEdit>(parent, name, field);
    edit->setMaxLength(length);
    return edit;
}

// A read-only edit beside a code edit that shows the name of its code.
QLineEdit* NameEdit(QWidget* parent, TDBCodeEdit* codeEdit)
{
    auto* edit = new QLineEdit(parent);
    codeEdit->SetNameEdit(edit);
    return edit;
}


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
    CEDepoAcc = CodeEdit(top, "CEDepoAcc", kDepoAccNum, 12);
    CEDepoAcc->SetFieldCode(QStringLiteral("ACCOUNT_CODE"));
    CEDepoAcc->SetFieldName(QStringLiteral("ACCOUNT_CODE"));
    AddRow(grid, kDepoAccCaption, CEDepoAcc);
    edSectionNum = CodeEdit(top, "edSectionNum", kSectionNum, 17);
    edSectionNum->SetFieldCode(QStringLiteral("SECTION_CODE"));
    edSectionNum->SetFieldName(QStringLiteral("SECTION_CODE"));
    AddRow(grid, kSectionCaption, edSectionNum);
    edCurrencyCode = CodeEdit(top, "edCurrencyCode", kCurrency, 3);
    // The DVP check compares the currency's central bank code with the account.
    edCurrencyCode->SetSQL({QStringLiteral("select currency_code, name, central_bank_code"),
                            QStringLiteral("from currencies"), QStringLiteral("order by currency_code")});
    edCurrencyCode->SetFieldCode(QStringLiteral("currency_code"));
    edCurrencyCode->SetFieldName(QStringLiteral("name"));
    edCurrencyCode->NameNotFoundStr = QStringLiteral("Код валюты не найден!");
    edCurrencyName = NameEdit(top, edCurrencyCode);
    AddRow(grid, kCurrencyCaption, edCurrencyCode, edCurrencyName);
    edTolerance = BoundEdit<TDBBCDStringEdit>(top, "edTolerance", kTolerance);
    edTolerance->SetPrecision(13);
    edTolerance->SetScale(2);
    lbTolerance = AddRow(grid, kToleranceCaption, edTolerance);
    layout->addWidget(top);

    auto* bank = new QGroupBox(QStringLiteral("Расчетная организация"), this);
    grid = Grid(bank);
    edBankName = TextEdit(bank, "edBankName", kBankName, 120);
    AddRow(grid, kBankNameCaption, edBankName);
    edBicBik = TextEdit(bank, "edBicBik", kBicBik, 11);
    AddRow(grid, kBicBikCaption, edBicBik);
    edBankAcc = TextEdit(bank, "edBankAcc", kBankAcc, 34);
    AddRow(grid, kBankAccCaption, edBankAcc);
    edAccount = TextEdit(bank, "edAccount", kPersonalAcc, kPersonalAccLength);
    AddRow(grid, kPersonalAccCaption, edAccount);
    layout->addWidget(bank);

    auto* owner = new QGroupBox(QStringLiteral("Владелец банковского счета"), this);
    grid = Grid(owner);
    edBankAccOwnerCode = CodeEdit(owner, "edBankAccOwnerCode", kOwnerCode, 12);
    edBankAccOwnerCode->SetSQL({QStringLiteral("select q.person_code,q.short_name"),
                                QStringLiteral("from q_deponents q"), QStringLiteral("order by q.person_code")});
    edBankAccOwnerCode->CaptionDialog = QStringLiteral("Клиенты КВБ");
    edBankAccOwnerName = NameEdit(owner, edBankAccOwnerCode);
    lbBankAccOwnerCode = AddRow(grid, kOwnerCodeCaption, edBankAccOwnerCode, edBankAccOwnerName);
    edForeinOwnerName = TextEdit(owner, "edForeinOwnerName", kOwnerName, 70);
    lbForeinOwnerName = AddRow(grid, kOwnerNameCaption, edForeinOwnerName);
    edForeinOwnerAdr = TextEdit(owner, "edForeinOwnerAdr", kOwnerAdr, 70);
    AddRow(grid, kOwnerAdrCaption, edForeinOwnerAdr);
    layout->addWidget(owner);

    auto* client = new QWidget(this);
    grid = Grid(client);
    grid->setContentsMargins(0, 0, 0, 0);
    edClrClientCode = CodeEdit(client, "edClrClientCode", kClrClient, 12);
    edClrClientCode->SetSQL({QStringLiteral("select q.person_code,q.short_name"), QStringLiteral("from q_clients q"),
                             QStringLiteral("where clr_client_member = 'Y' "),
                             QStringLiteral("and (client_law <> '' and client_law is not null)"),
                             QStringLiteral("order by q.person_code")});
    edClrClientCode->CaptionDialog = QStringLiteral("Клиенты и инвесторы");
    edClrClientName = NameEdit(client, edClrClientCode);
    lbClrClientCode = AddRow(grid, kClrClientCaption, edClrClientCode, edClrClientName);
    layout->addWidget(client);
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
    if (field && field->Size() > 0)
        edAccount->setMaxLength(qMin(edAccount->maxLength(), field->Size()));
}

void TfrmCliringRequisition::SetChecks(TDataSet* DataSet)
{
    TframeCustomBankRequisition::SetChecks(DataSet);
    AddCheck(kDepoAccNum, kDepoAccCaption, ctRequired);
    AddCheck(kSectionNum, kSectionCaption, ctRequired);
    AddCheck(kCurrency, kCurrencyCaption, ctRequired);
    AddCheck(kBicBik, kBicBikCaption, ctRequired);
    AddCheck(kBankName, kBankNameCaption, ctRequired);
    AddCheck(kBankAcc, kBankAccCaption, ctRequired);
    const bool depositorySettles = FDestination == QLatin1String("17");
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
    UpdateOwnerAddressCheck();
    MarkEdits();
}

void TfrmCliringRequisition::edBicBikChange()
{
    // While the frame is being bound the checks are declared after the edits are filled.
    if (State() != ovsPresent)
        return;
    Checks().DelChecks(kPersonalAcc, nullptr);
    if (FDestination == QLatin1String("17"))
        AddCheck(kPersonalAcc, kPersonalAccCaption, ctDisabled);
    UpdateOwnerAddressCheck();
    MarkEdits();
}

void TfrmCliringRequisition::UpdateOwnerAddressCheck()
{
    Checks().DelChecks(kOwnerAdr, nullptr);
    const QString bank = GetTextFromComponent(edBicBik);
    if (FDestination == QLatin1String("17"))
        AddCheck(kOwnerAdr, kOwnerAdrCaption, ctDisabled);
    else if (!IsCentralBankBic(bank) && !IsKvbBic(bank))
        AddCheck(kOwnerAdr, kOwnerAdrCaption, ctRequired);
}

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
    if (NeedsOwnCode(v))
        v.ownCode = GetOwnCode();
    // The row the currency edit's lookup positioned on the entered code.
    const TDataSet* currencies = edCurrencyCode->DictionarySQL();
    const QString currency = GetTextFromComponent(edCurrencyCode);
    if (currencies && currencies->Active() && !currencies->IsEmpty() && !currency.isEmpty()) {
        const TField* code = currencies->FindField(edCurrencyCode->FieldCode());
        const TField* centralBank = currencies->FindField(kCentralBankCode);
        if (code && centralBank && code->AsString() == currency) {
            v.currencyFound = true;
            v.centralBankCode = centralBank->AsString();
        }
    }
    return v;
}

bool TfrmCliringRequisition::SyntaxCheck()
{
    bool result = TframeCustomBankRequisition::SyntaxCheck();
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
        case TRequisiteField::None:
            break;
        }
        return nullptr;
    };
    if (!ReportRequisiteErrors(ClearingRequisiteErrors(Values()), controlOf))
        result = false;
    return result;
}
