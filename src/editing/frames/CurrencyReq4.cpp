/*
 * Extends the first-format requisites frame with the beneficiary's INN, the purpose of payment and
 * the currency operation code, and with rules that turn on two values the page sets: the sender's
 * bank code and the payment currency. IsKvbPayment compares the sender's code with the
 * depository's own codes; its answer and the currency then steer the required checks, the syntax
 * check and the filtering of keys. The key handlers and SyntaxCheck read both values as they run,
 * but the setters declare nothing, so a change reaches the required checks only when SetChecks
 * runs again. The text rules themselves are in CurrencyReqLaterErrors, and SyntaxCheck ties its
 * errors back to the edits.
 */
#include "editing/frames/CurrencyReq4.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "directories/requisites/CustomBankRequisition.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {

const QString kPurpOfPayCaption = QStringLiteral("Назначение платежа");
const QString kVoCodeCaption = QStringLiteral("Код валютной операции");
const QString kOwnerInnCaption = QStringLiteral("ИНН получателя");

// The frame's own key handlers decide; the family's filter lets every key through.
QChar AnyKey(QChar key)
{
    return key;
}

// The edit of the frame that a later-format check names.
QWidget* EditOf(const TFrmCurrencyReq4& frame, TCurrencyReqEdit edit)
{
    using E = TCurrencyReqEdit;
    // There is no default branch, so a compiler can warn when a new enumerator has no edit here;
    // null answers only a value outside the enumeration.
    switch (edit) {
    case E::OwAcc: return frame.edOwAcc;
    case E::OwAccN1: return frame.edOwAccN1;
    case E::OwAccN2: return frame.edOwAccN2;
    case E::OwAddr1: return frame.edOwAddr1;
    case E::OwAddr2: return frame.edOwAddr2;
    case E::OwBSwift: return frame.edOwBSwift;
    case E::OwBnN1: return frame.edOwBnN1;
    case E::OwBnN2: return frame.edOwBnN2;
    case E::OwBnA1: return frame.edOwBnA1;
    case E::OwBnA2: return frame.edOwBnA2;
    case E::MdBSwift: return frame.edMdBSwift;
    case E::MdBnN1: return frame.edMdBnN1;
    case E::MdBnN2: return frame.edMdBnN2;
    case E::MdBnA1: return frame.edMdBnA1;
    case E::MdBnA2: return frame.edMdBnA2;
    case E::VoCode: return frame.edVoCode;
    }
    return nullptr;
}

// The edits whose texts SyntaxCheck hands to the rules. One left out would be judged as empty,
// because TCurrencyReqValues::Text answers an empty string for a missing entry.
constexpr TCurrencyReqEdit kAllEdits[] = {
    TCurrencyReqEdit::OwAcc,  TCurrencyReqEdit::OwAccN1,  TCurrencyReqEdit::OwAccN2, TCurrencyReqEdit::OwAddr1,
    TCurrencyReqEdit::OwAddr2, TCurrencyReqEdit::OwBSwift, TCurrencyReqEdit::OwBnN1, TCurrencyReqEdit::OwBnN2,
    TCurrencyReqEdit::OwBnA1, TCurrencyReqEdit::OwBnA2,   TCurrencyReqEdit::MdBSwift, TCurrencyReqEdit::MdBnN1,
    TCurrencyReqEdit::MdBnN2, TCurrencyReqEdit::MdBnA1,   TCurrencyReqEdit::MdBnA2,  TCurrencyReqEdit::VoCode};

} // namespace

TFrmCurrencyReq4::TFrmCurrencyReq4(QWidget* parent) : TFrmCurrencyReq3(parent)
{
    setObjectName(QStringLiteral("FrmCurrencyReq4"));

    // The base constructor unbound and hid this edit and its label, so the field and the
    // visibility have to be set again.
    edOwnerINN->SetDataSource(nullptr, QStringLiteral("Ow_Inn"));
    edOwnerINN->setMaxLength(12);
    edOwnerINN->show();
    lbOwnerINN = LabelOf(edOwnerINN);
    if (lbOwnerINN) {
        lbOwnerINN->setText(kOwnerInnCaption);
        // CaptionOf prefers this property to the label's text, so the two must change together.
        lbOwnerINN->setProperty("caption", kOwnerInnCaption);
        lbOwnerINN->show();
    }

    edPurpOfPay = new TkvbDBEdit(pnAddInfo);
    edPurpOfPay->setObjectName(QStringLiteral("edPurpOfPay"));
    edPurpOfPay->SetDataSource(nullptr, QStringLiteral("Purp_Of_Pay"));
    edPurpOfPay->setMaxLength(200);
    // AddInfoRow appends below the last row of the grid, so the order of the calls is the order on
    // the panel: additional information, purpose of payment, operation code.
    Label27 = AddInfoRow(kPurpOfPayCaption, edPurpOfPay);
    edVoCode = new TkvbDBEdit(pnAddInfo);
    edVoCode->setObjectName(QStringLiteral("edVoCode"));
    edVoCode->SetDataSource(nullptr, QStringLiteral("VO_code"));
    edVoCode->setMaxLength(9);
    Label28 = AddInfoRow(kVoCodeCaption, edVoCode);

    // The keys go to the frame's handlers; the 57a account takes any key.
    for (TkvbDBEdit* edit : {edBankAccC, edOwBSwift, edOwBnN1, edOwBnN2, edOwBnA1, edOwBnA2, edMdBSwift, edMdBnN1,
                             edMdBnN2, edMdBnA1, edMdBnA2, edOwAcc, edOwSwift, edOwAccN1, edOwAccN2, edOwAddr1,
                             edOwAddr2}) {
        InstallKeyFilter(edit, &AnyKey);
        // eventFilter filters the keys of whatever it watches, by the strict or the conditional
        // rule, so an edit that takes any key must stay unwatched.
        if (edit != edBankAccC)
            edit->installEventFilter(this);
    }
}

TFrmCurrencyReq4::~TFrmCurrencyReq4() = default;

void TFrmCurrencyReq4::SetSenderBic(const QString& value)
{
    FSenderBic = SenderBicValue(value);
}

const TKvbBankCodes& TFrmCurrencyReq4::GetKvbBics()
{
    if (FKvbBicsRead)
        return FKvbBics;
    // The flag, not the list, tells that the codes were read: a depository without codes gives an
    // empty list, which must not cause a new query on each question.
    FKvbBicsRead = true;
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select\r\n  bank_bic,\r\n  ow_swift\r\nfrom\r\n  clearing_organizations\r\nwhere\r\n  person_code = :P0"),
        {KvbPersonCode()});
    // A row that has both codes yields only its BIK, and repeated codes are dropped by
    // AddKvbBankCode.
    for (; !query->Eof(); query->Next())
        AddKvbBankCode(FKvbBics, query->FBNS(QStringLiteral("bank_bic")), query->FBNS(QStringLiteral("ow_swift")));
    return FKvbBics;
}

// The first call reads the database through GetKvbBics; later ones only search the list. An empty
// sender's code matches nothing, since blank codes never enter the list.
bool TFrmCurrencyReq4::IsKvbPayment(TBicType type)
{
    return IsKvbBankCode(GetKvbBics(), FSenderBic, type);
}

bool TFrmCurrencyReq4::IsBlockEmpty()
{
    if (!TFrmCurrencyReq3::IsBlockEmpty())
        return false;
    for (const char* field : {"Ow_Inn", "Purp_Of_Pay", "VO_code"})
        if (!RowText(QString::fromLatin1(field)).isEmpty())
            return false;
    return true;
}

bool TFrmCurrencyReq4::CheckSwiftCode(const QString& text, QString& errorText)
{
    return CheckBicOrBik(text, errorText);
}

bool TFrmCurrencyReq4::NeedOwnerBankChecks()
{
    return TFrmCurrencyReq3::NeedOwnerBankChecks() || IsKvbPayment(btUndefined);
}

// An empty currency is not the rouble, so a payment to the depository asks for the intermediary's
// checks until the currency is filled.
bool TFrmCurrencyReq4::NeedMediatorBankChecks()
{
    return TFrmCurrencyReq3::NeedMediatorBankChecks() ||
           (IsKvbPayment(btUndefined) && !IsRubleCurrency(FCurrencyCode));
}

bool TFrmCurrencyReq4::NeedCheckMediatorForAccount()
{
    return false;
}

bool TFrmCurrencyReq4::NeedCheckOwnerBankSwiftOrName()
{
    return !TrimmedText(edBankAccC).isEmpty();
}

// The name edit tells which block is being checked; for any other edit nothing is checked and
// Result stays as it came. The beneficiary bank's block is skipped only when the sender's code is
// a depository BIC and the 57a account is empty: with the account filled, the check runs for such
// a payment too.
void TFrmCurrencyReq4::CheckOneOfFilled(QWidget* swiftEdit, QWidget* nameEdit, const QString& caption, bool& Result)
{
    bool needed = false;
    if (nameEdit == edOwBnN1)
        needed = !(IsKvbPayment(btBic) && TrimmedText(edBankAccC).isEmpty());
    else if (nameEdit == edMdBnN1)
        needed = !IsKvbPayment(btBic);
    else if (nameEdit == edOwAccN1)
        needed = !IsKvbPayment(btUndefined);
    if (needed)
        TFrmCurrencyReq3::CheckOneOfFilled(swiftEdit, nameEdit, caption, Result);
}

// True here means "left to CurrencyReqLaterErrors", which tests these edits for a foreign currency
// only. With the rouble or an empty currency they may hold any characters.
bool TFrmCurrencyReq4::CheckChars(QWidget* edit, const QString& caption)
{
    for (QWidget* byCurrency : {edOwAccN1, edOwAccN2, edOwAddr1, edOwAddr2, edOwBnN1, edOwBnN2, edOwBnA1, edOwBnA2,
                                edMdBnN1, edMdBnN2, edMdBnA1, edMdBnA2})
        if (edit == byCurrency)
            return true;
    return TFrmCurrencyReq3::CheckChars(edit, caption);
}

bool TFrmCurrencyReq4::SyntaxCheck()
{
    // A failure here does not end the method, so the user gets the inherited errors and the later
    // ones in one list.
    bool result = TFrmCurrencyReq3::SyntaxCheck();
    TCurrencyReqValues values;
    values.currency = FCurrencyCode;
    values.kvbPayment = IsKvbPayment(btUndefined);
    for (const TCurrencyReqEdit edit : kAllEdits)
        values.text[edit] = GetTextFromComponent(EditOf(*this, edit));
    using E = TCurrencyReqEdit;
    // The second lines of names and addresses have no caption of their own: their errors use the
    // first line's. The account has none either, as its error text is taken as it stands.
    values.caption = {{E::OwAccN1, CaptionOf(lbOwAccN)}, {E::OwAddr1, CaptionOf(lbOwAddr)},
                      {E::OwBSwift, CaptionOf(Label21)}, {E::OwBnN1, CaptionOf(lbOwBnN)},
                      {E::OwBnA1, CaptionOf(lbOwBnA)},   {E::MdBSwift, CaptionOf(Label24)},
                      {E::MdBnN1, CaptionOf(lbMdBnN)},   {E::MdBnA1, CaptionOf(lbMdBnA)},
                      {E::VoCode, kVoCodeCaption}};
    // Every error found here fails the check: a frame that lists an error
    // and still answers success would let the order be saved with it.
    for (const TCurrencyReqError& error : CurrencyReqLaterErrors(values)) {
        OrderSyntaxChecker().AddErrorInList(etError, error.text, kNoPage, EditOf(*this, error.edit));
        result = false;
    }
    return result;
}

void TFrmCurrencyReq4::SetChecks(TDataSet* DataSet)
{
    TFrmCurrencyReq3::SetChecks(DataSet);
    // The first format has just declared this check, so it can be removed only after the inherited
    // call; the rouble branch below declares it again.
    Checks().DelChecks(QStringLiteral("Bank_acc_c"), ctRequired);
    if (!IsKvbPayment(btUndefined))
        return;
    AddCheck(QStringLiteral("Purp_Of_Pay"), kPurpOfPayCaption, ctRequired);
    AddCheck(QStringLiteral("Ow_acc_n1"), CaptionOf(lbOwAccN), ctRequired, QStringLiteral("Ow_acc_n2"), QString());
    AddCheck(QStringLiteral("Ow_swift"), CaptionOf(lbOwSwift), ctDisabled);
    AddCheck(QStringLiteral("VO_code"), kVoCodeCaption, ctRequired);
    // Example: a payment to the depository in RUB requires the INN, the 57a account and the bank
    // code on top of the fields above, while one in USD requires the address instead. An empty
    // currency goes the way of USD.
    if (IsRubleCurrency(FCurrencyCode)) {
        AddCheck(QStringLiteral("Ow_Inn"), kOwnerInnCaption, ctRequired);
        AddCheck(QStringLiteral("Bank_acc_c"), CaptionOf(Label22), ctRequired);
        // The inherited checks may ask for it already; one message is enough.
        if (!Checks().CheckIsDefine(QStringLiteral("Ow_b_swift"), ctRequired))
            AddCheck(QStringLiteral("Ow_b_swift"), CaptionOf(Label21), ctRequired);
    } else {
        AddCheck(QStringLiteral("Ow_addr1"), CaptionOf(lbOwAddr), ctRequired, QStringLiteral("Ow_addr2"), QString());
    }
}

void TFrmCurrencyReq4::StrictSwiftSymbolsPress(QObject*, QChar& Key)
{
    Key = SwiftCharKeyFilter(Key);
}

void TFrmCurrencyReq4::ConditionalSwiftSymbolsPress(QObject* Sender, QChar& Key)
{
    // The two rules part on an empty currency: the bank code is then filtered, unless the payment
    // goes to a depository BIC, while the names and addresses are not.
    const bool filtered = Sender == edOwBSwift ? FiltersOwnerBankSwiftKeys(FCurrencyCode, IsKvbPayment(btBic))
                                               : FiltersNameKeys(FCurrencyCode);
    if (filtered)
        Key = SwiftCharKeyFilter(Key);
}

bool TFrmCurrencyReq4::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TFrmCurrencyReq3::eventFilter(watched, event);
    const bool strict = watched == edMdBSwift || watched == edOwAcc || watched == edOwSwift;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // The handlers get a copy of each character, so they can refuse a key but not replace it. One
    // refused character swallows the whole event, and a key without text, such as an arrow, skips
    // the loop and goes on to the base.
    for (QChar key : text) {
        if (strict)
            StrictSwiftSymbolsPress(watched, key);
        else
            ConditionalSwiftSymbolsPress(watched, key);
        if (key.isNull())
            return true;
    }
    return TFrmCurrencyReq3::eventFilter(watched, event);
}
