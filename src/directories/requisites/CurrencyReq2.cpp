/*
 * Builds the form of a currency bank requisite and keeps its validation rules in step with what is
 * typed. The constructor creates the edits, names their fields and connects change handlers. A
 * change in an account or code goes through PostTyped into the row, then SetChecks declares the
 * rules anew from the current texts and MarkEdits shows them. SyntaxCheck runs separately over the
 * whole form and collects errors in the shared checker's list. FDestination and the names-only
 * flag steer both paths, and m_posting keeps a handler from answering changes caused by its own
 * posting.
 */
#include "directories/requisites/CurrencyReq2.h"

#include "directories/requisites/BankRequisiteRules.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const QString kName_CurrencyReq2 = QStringLiteral("Наименование/ Name");
const QString kAddress = QStringLiteral("Адрес/ Address");
const QString kSwiftBic = QStringLiteral("Код SWIFT/ BIC");
// No label on the form shows this caption. It only names the second name line of a section in
// SyntaxCheck messages, because that line shares the label of the first.
const QString kName2 = QStringLiteral("Наименование2/ Name2");
const QString kAddInfo = QStringLiteral("bp_add_info");

QLabel* MakeLabel(QWidget* parent, const QString& caption, QWidget* buddy)
{
    QLabel* label = PageBuilder::LinedCaption(parent, caption, buddy);
    // The messages name the field by the caption as written, line breaks and blanks kept.
    label->setProperty("caption", caption);
    return label;
}

// A label's caption as the messages name it: its text without "&".
QString CaptionOf(const QLabel* label)
{
    if (!label)
        return QString();
    // A label made by MakeLabel carries its original caption in the property; any other label
    // falls back to its displayed text. Each "&" is dropped, so "&Name" is reported as "Name".
    const QVariant caption = label->property("caption");
    QString text = caption.isValid() ? caption.toString() : label->text();
    return text.remove(QLatin1Char('&'));
}

// Trimmed text for the questions "is it filled" and "which code is it": an edit holding only
// blanks counts as empty in all the rules that use this.
QString TextOf(const QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

// One captioned row of a section: the label, then the edits side by side.
void AddRow(QGridLayout& grid, QLabel* label, std::initializer_list<QWidget*> edits)
{
    // An empty QGridLayout already reports one row, so the first caption lands in row 1 and each
    // later call appends below. A single edit takes column 1 only, leaving the stretched column 2
    // free beside it.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    int column = 1;
    for (QWidget* edit : edits)
        grid.addWidget(edit, row, column++);
}

// Two lines of a name or address with their hints under a caption.
void AddTwoLines(QGridLayout& grid, QLabel* label, TkvbDBEdit* line1, TkvbDBEdit* line2)
{
    // The row number is read once, before anything is added, because adding the label makes
    // rowCount grow. In section 57a the account is row 1 and SWIFT row 2, so the name takes rows 3
    // and 4 and the address rows 5 and 6. Both edits span columns 1 and 2 and so widen with the
    // form.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(line1, row, 1, 1, 2);
    grid.addWidget(line2, row + 1, 1, 1, 2);
}

} // namespace

TfrmCurrencyReq2::TfrmCurrencyReq2(QWidget* parent) : TframeCustomBankRequisition(parent)
{
    setObjectName(QStringLiteral("frmCurrencyReq2"));
    auto* layout = new QVBoxLayout(this);

    // The currency.
    auto* currencyRow = new QHBoxLayout;
    layout->addLayout(currencyRow);
    ceCurrencyCode = new TDBCodeEdit(this);
    ceCurrencyCode->setObjectName(QStringLiteral("ceCurrencyCode"));
    // Only the field name is given here, with no data source. The edits of the sections likewise
    // get just their field names during construction.
    ceCurrencyCode->SetDataSource(nullptr, QStringLiteral("Currency_c"));
    ceCurrencyCode->SetMaxLength(3);
    ceCurrencyCode->SetSQL({QStringLiteral("select currency_code, name"), QStringLiteral("from currencies"),
                            QStringLiteral("order by currency_code")});
    ceCurrencyCode->Columns.FillUp();
    ceCurrencyCode->SetCaptionCode(QStringLiteral("Код валюты"));
    ceCurrencyCode->SetCaptionName(QStringLiteral("Наименование"));
    edCurrencyName = new QLineEdit(this);
    ceCurrencyCode->SetNameEdit(edCurrencyName);
    currencyRow->addWidget(MakeLabel(this, QStringLiteral("Код валюты/ Currency"), ceCurrencyCode));
    currencyRow->addWidget(ceCurrencyCode);
    currencyRow->addWidget(edCurrencyName, 1);

    // 57a.
    gb57a = new QGroupBox(QStringLiteral("57a Банк получателя (Банк Бенефициара)/ ACCOUNT WITH INSTITUTION:"), this);
    layout->addWidget(gb57a);
    auto* g57 = new QGridLayout(gb57a);
    g57->setColumnStretch(2, 1);
    edBankAccC = PageBuilder::TextEdit(gb57a, QStringLiteral("edBankAccC"), QStringLiteral("Bank_acc_c"), 34);
    edOwBSwift = PageBuilder::TextEdit(gb57a, QStringLiteral("edOwBSwift"), QStringLiteral("Ow_b_swift"));
    edOwBnN1 = PageBuilder::TextEdit(gb57a, QStringLiteral("edOwBnN1"), QStringLiteral("Ow_bn_n1"));
    edOwBnN2 = PageBuilder::TextEdit(gb57a, QStringLiteral("edOwBnN2"), QStringLiteral("Ow_bn_n2"));
    edOwBnA1 = PageBuilder::TextEdit(gb57a, QStringLiteral("edOwBnA1"), QStringLiteral("Ow_bn_a1"));
    edOwBnA2 = PageBuilder::TextEdit(gb57a, QStringLiteral("edOwBnA2"), QStringLiteral("Ow_bn_a2"));
    edOwBBic = PageBuilder::TextEdit(gb57a, QStringLiteral("edOwBBic"), QStringLiteral("Ow_b_bic"));
    Label22 = MakeLabel(gb57a, QStringLiteral("Номер счета/ Account"), edBankAccC);
    Label21 = MakeLabel(gb57a, kSwiftBic, edOwBSwift);
    lbOwBnN = MakeLabel(gb57a, kName_CurrencyReq2, edOwBnN1);
    lbOwBnA = MakeLabel(gb57a, kAddress, edOwBnA1);
    AddRow(*g57, Label22, {edBankAccC});
    AddRow(*g57, Label21, {edOwBSwift});
    AddTwoLines(*g57, lbOwBnN, edOwBnN1, edOwBnN2);
    AddTwoLines(*g57, lbOwBnA, edOwBnA1, edOwBnA2);
    edOwBnA1->setPlaceholderText(QStringLiteral("город, страна, индекс"));
    edOwBnA2->setPlaceholderText(QStringLiteral("улица, дом"));
    AddRow(*g57, MakeLabel(gb57a, QStringLiteral("БИК банка (RUIG)"), edOwBBic), {edOwBBic});

    // 56a.
    gb56a = new QGroupBox(QStringLiteral("56a Банк корреспондент (Банк-Посредник)/ INTERMEDIARY INSTITUTION:"), this);
    layout->addWidget(gb56a);
    auto* g56 = new QGridLayout(gb56a);
    g56->setColumnStretch(2, 1);
    edMdBSwift = PageBuilder::TextEdit(gb56a, QStringLiteral("edMdBSwift"), QStringLiteral("Md_b_swift"));
    edMdBnN1 = PageBuilder::TextEdit(gb56a, QStringLiteral("edMdBnN1"), QStringLiteral("Md_bn_n1"));
    edMdBnN2 = PageBuilder::TextEdit(gb56a, QStringLiteral("edMdBnN2"), QStringLiteral("Md_bn_n2"));
    edMdBnA1 = PageBuilder::TextEdit(gb56a, QStringLiteral("edMdBnA1"), QStringLiteral("Md_bn_a1"));
    edMdBnA2 = PageBuilder::TextEdit(gb56a, QStringLiteral("edMdBnA2"), QStringLiteral("Md_bn_a2"));
    edMdBBic = PageBuilder::TextEdit(gb56a, QStringLiteral("edMdBBic"), QStringLiteral("Md_b_bic"));
    Label24 = MakeLabel(gb56a, kSwiftBic, edMdBSwift);
    lbMdBnN = MakeLabel(gb56a, kName_CurrencyReq2, edMdBnN1);
    lbMdBnA = MakeLabel(gb56a, kAddress, edMdBnA1);
    AddRow(*g56, Label24, {edMdBSwift});
    AddTwoLines(*g56, lbMdBnN, edMdBnN1, edMdBnN2);
    AddTwoLines(*g56, lbMdBnA, edMdBnA1, edMdBnA2);
    edMdBnA1->setPlaceholderText(QStringLiteral("город, страна, индекс"));
    edMdBnA2->setPlaceholderText(QStringLiteral("улица, дом"));
    AddRow(*g56, MakeLabel(gb56a, QStringLiteral("БИК банка-посред\r\nника (RUIG)"), edMdBBic), {edMdBBic});

    // 59a.
    gb59a = new QGroupBox(QStringLiteral("59a Получатель (Бенефициар)/ BENEFICIARY CUSTOMER:"), this);
    layout->addWidget(gb59a);
    auto* g59 = new QGridLayout(gb59a);
    g59->setColumnStretch(2, 1);
    edOwAcc = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwAcc"), QStringLiteral("Ow_acc"), 34);
    edOwSwift = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwSwift"), QStringLiteral("Ow_swift"));
    edOwAccN1 = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwAccN1"), QStringLiteral("Ow_acc_n1"));
    edOwAccN2 = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwAccN2"), QStringLiteral("Ow_acc_n2"));
    edOwAddr1 = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwAddr1"), QStringLiteral("Ow_addr1"));
    edOwAddr2 = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwAddr2"), QStringLiteral("Ow_addr2"));
    edOwnerINN = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwnerINN"), QStringLiteral("Owner_inn"));
    edOwnerIIN = PageBuilder::TextEdit(gb59a, QStringLiteral("edOwnerIIN"), QStringLiteral("Owner_iin"));
    // "Ассо" in Cyrillic, as the form always had it.
    lbOwAcc = MakeLabel(gb59a, QStringLiteral(u"Номер счета/ \u0410\u0441\u0441\u043eunt "), edOwAcc);
    lbOwSwift = MakeLabel(gb59a, QStringLiteral("Код SWIFT (BIC/BEI)"), edOwSwift);
    lbOwAccN = MakeLabel(gb59a, QStringLiteral("Наименование/ Name "), edOwAccN1);
    lbOwAddr = MakeLabel(gb59a, kAddress, edOwAddr1);
    AddRow(*g59, lbOwAcc, {edOwAcc});
    AddRow(*g59, lbOwSwift, {edOwSwift});
    AddTwoLines(*g59, lbOwAccN, edOwAccN1, edOwAccN2);
    AddTwoLines(*g59, lbOwAddr, edOwAddr1, edOwAddr2);
    edOwAddr1->setPlaceholderText(QStringLiteral("город, страна, индекс"));
    edOwAddr2->setPlaceholderText(QStringLiteral("улица, дом"));
    auto* ids = new QHBoxLayout;
    ids->addWidget(MakeLabel(gb59a, QStringLiteral("ИНН"), edOwnerINN));
    ids->addWidget(edOwnerINN);
    ids->addWidget(MakeLabel(gb59a, QStringLiteral("ИИН"), edOwnerIIN));
    ids->addWidget(edOwnerIIN);
    g59->addLayout(ids, g59->rowCount(), 1, 1, 2);

    // The additional information, shown only for a row that has it.
    pnAddInfo = new QWidget(this);
    pnAddInfo->setObjectName(QStringLiteral("pnAddInfo"));
    auto* addInfo = new QHBoxLayout(pnAddInfo);
    addInfo->setContentsMargins(0, 0, 0, 0);
    // Created without a field name, unlike the section edits: the field is optional in the row, so
    // SetDataSet names it only after finding it.
    edAddInfo = new TkvbDBEdit(pnAddInfo);
    edAddInfo->setObjectName(QStringLiteral("edAddInfo"));
    edAddInfo->setMaxLength(70);
    addInfo->addWidget(MakeLabel(pnAddInfo, QStringLiteral("Дополнительная информация"), edAddInfo));
    addInfo->addWidget(edAddInfo, 1);
    pnAddInfo->hide();
    layout->addWidget(pnAddInfo);
    layout->addStretch(1);

    // These are the same 17 edits that SyntaxCheck passes to CheckChars or CheckCode, so a new
    // SWIFT-form edit belongs in both places. Bank codes, INN, IIN and the additional information
    // are in neither.
    for (TkvbDBEdit* edit : {edBankAccC, edOwBSwift, edOwBnN1, edOwBnN2, edOwBnA1, edOwBnA2, edMdBSwift, edMdBnN1,
                             edMdBnN2, edMdBnA1, edMdBnA2, edOwAcc, edOwSwift, edOwAccN1, edOwAccN2, edOwAddr1,
                             edOwAddr2})
        InstallSwiftKeyFilter(edit);
    // The lambda copies the edit pointer, since the loop variable is gone by the time a change
    // arrives.
    for (TkvbDBEdit* edit : {edBankAccC, edOwBSwift, edMdBSwift, edOwSwift})
        edit->SetOnChange([this, edit] { SwiftChanged(edit); });
    // Only the first name and address lines get this handler, because DeclareNamesOnlySwiftCheck
    // looks at those alone. The last argument tells which of the two was typed into and has to be
    // posted.
    edOwBnN1->SetOnChange([this] { BankNameChanged(edOwBSwift, edOwBnN1, edOwBnA1, edOwBnN1); });
    edOwBnA1->SetOnChange([this] { BankNameChanged(edOwBSwift, edOwBnN1, edOwBnA1, edOwBnA1); });
    edMdBnN1->SetOnChange([this] { BankNameChanged(edMdBSwift, edMdBnN1, edMdBnA1, edMdBnN1); });
    edMdBnA1->SetOnChange([this] { BankNameChanged(edMdBSwift, edMdBnN1, edMdBnA1, edMdBnA1); });
}

TfrmCurrencyReq2::~TfrmCurrencyReq2() = default;

// Replaces any value given earlier through SetNeedDisableSwiftRequisites, so a caller that wants
// its own value must set it after the destination.
void TfrmCurrencyReq2::SetOrder07Destination(const QString& destination)
{
    FDestination = destination;
    // Everything that follows from the destination is worked out anew, so
    // that a destination left behind leaves nothing of its own.
    FNeedDisableSwiftRequisites = IsNameOnlyDestination(destination);
    // In any other state just the code and the flag are kept, and SetChecks reads them the next
    // time it runs. Checks are declared before marking so that the marks show the new rules.
    if (State() == ovsPresent) {
        SetChecks(ds()->DataSet());
        MarkEdits();
    }
}

bool TfrmCurrencyReq2::CheckSwiftCode(const QString& text, QString& errorText)
{
    return CheckSwiftBic(text, errorText);
}

// The answer depends on the edit's current text, so it can change while the user types;
// SwiftChanged runs SetChecks again for that reason. For destination "10" it is true only while
// the bank's SWIFT code is filled.
bool TfrmCurrencyReq2::NeedOwnerBankChecks()
{
    return !TextOf(edOwBSwift).isEmpty() || !IsKvbDestination(FDestination);
}

bool TfrmCurrencyReq2::NeedMediatorBankChecks()
{
    return !TextOf(edMdBSwift).isEmpty();
}

bool TfrmCurrencyReq2::NeedCheckMediatorForAccount()
{
    return true;
}

bool TfrmCurrencyReq2::NeedCheckOwnerBankSwiftOrName()
{
    return true;
}

// Result is only ever lowered to false and never raised, so a caller can pass one variable through
// a series of these checks and keep an earlier failure.
void TfrmCurrencyReq2::CheckOneOfFilled(QWidget* swiftEdit, QWidget* nameEdit, const QString& caption, bool& Result)
{
    if (!TextOf(swiftEdit).isEmpty() || !TextOf(nameEdit).isEmpty())
        return;
    OrderSyntaxChecker().AddErrorInList(etError, OneOfFilledError(caption), kNoPage,
                                        QList<QWidget*>{swiftEdit, nameEdit});
    Result = false;
}

// Works in one direction: with a name filled and its address empty the error goes on the address
// edit, while an address without a name passes. Asking for both directions takes a second call
// with the arguments swapped, as SyntaxCheck does.
void TfrmCurrencyReq2::CheckDependentFilled(QWidget* filledEdit, QWidget* dependentEdit, const QLabel* filledLabel,
                                            const QLabel* dependentLabel, bool& Result)
{
    if (TextOf(filledEdit).isEmpty() || !TextOf(dependentEdit).isEmpty())
        return;
    OrderSyntaxChecker().AddErrorInList(
        etError, DependentFilledError(CaptionOf(filledLabel), CaptionOf(dependentLabel)), kNoPage, dependentEdit);
    Result = false;
}

// Asks the row and not the edits, so a text still waiting in an edit does not make the block count
// as filled.
bool TfrmCurrencyReq2::IsBlockEmpty()
{
    return AllFieldsEmpty([this](const QString& field) { return RowText(field); }, CurrencyBlockFields());
}

// Takes the text untrimmed, unlike the other checks, so leading and trailing blanks also come
// under the character rule.
bool TfrmCurrencyReq2::CheckChars(QWidget* edit, const QString& caption)
{
    QString error;
    if (CheckSwiftChars(GetTextFromComponent(edit), error))
        return true;
    OrderSyntaxChecker().AddErrorInList(etError, WithCaption(error, caption), kNoPage, edit);
    return false;
}

// Checks the trimmed code through the virtual CheckSwiftCode, so a derived frame that replaces
// that rule changes the result here too.
bool TfrmCurrencyReq2::CheckCode(QWidget* edit, const QString& caption)
{
    QString error;
    if (CheckSwiftCode(TextOf(edit), error))
        return true;
    OrderSyntaxChecker().AddErrorInList(etError, WithCaption(error, caption), kNoPage, edit);
    return false;
}

bool TfrmCurrencyReq2::SyntaxCheck()
{
    // In every line below the check stands to the left of "&& result". With the operands swapped,
    // the first failure would short-circuit the later checks and their errors would never reach
    // the list.
    bool result = CheckChars(edOwAcc, CaptionOf(lbOwAcc));
    result = TframeCustomBankRequisition::SyntaxCheck() && result;
    result = CheckCode(edOwSwift, CaptionOf(lbOwSwift)) && result;
    result = CheckChars(edOwAccN1, CaptionOf(lbOwAccN)) && result;
    result = CheckChars(edOwAccN2, kName2) && result;
    result = CheckChars(edOwAddr1, CaptionOf(lbOwAddr)) && result;
    result = CheckChars(edOwAddr2, CaptionOf(lbOwAddr)) && result;
    result = CheckChars(edBankAccC, CaptionOf(Label22)) && result;
    result = CheckCode(edOwBSwift, CaptionOf(Label21)) && result;
    result = CheckChars(edOwBnN1, CaptionOf(lbOwBnN)) && result;
    result = CheckChars(edOwBnN2, kName2) && result;
    result = CheckChars(edOwBnA1, CaptionOf(lbOwBnA)) && result;
    result = CheckChars(edOwBnA2, CaptionOf(lbOwBnA)) && result;
    result = CheckCode(edMdBSwift, CaptionOf(Label24)) && result;
    result = CheckChars(edMdBnN1, CaptionOf(lbMdBnN)) && result;
    result = CheckChars(edMdBnN2, kName2) && result;
    result = CheckChars(edMdBnA1, CaptionOf(lbMdBnA)) && result;
    result = CheckChars(edMdBnA2, CaptionOf(lbMdBnA)) && result;

    CheckOneOfFilled(edOwSwift, edOwAccN1, QStringLiteral("Код SWIFT (BIC/BEI)"), result);
    CheckDependentFilled(edOwAccN1, edOwAddr1, lbOwAccN, lbOwAddr, result);

    if (NeedCheckOwnerBankSwiftOrName())
        CheckOneOfFilled(edOwBSwift, edOwBnN1, kSwiftBic, result);
    CheckDependentFilled(edOwBnN1, edOwBnA1, lbOwBnN, lbOwBnA, result);

    // The name already asks for its address in any case. This adds the opposite direction for both
    // banks, so that name and address must be filled together or left empty together.
    if (NeedCheckNameOnAddress()) {
        CheckDependentFilled(edOwBnA1, edOwBnN1, lbOwBnA, lbOwBnN, result);
        CheckDependentFilled(edMdBnA1, edMdBnN1, lbMdBnA, lbMdBnN, result);
    }

    const bool accountFilled = !TextOf(edBankAccC).isEmpty();
    // For "10" a filled account is an error in itself, so the demand for an intermediary is not
    // added on top. Otherwise, unless the destination is a names-only one, an account with neither
    // SWIFT nor name in section 56a puts the error on the intermediary's SWIFT edit.
    if (accountFilled && IsKvbDestination(FDestination)) {
        OrderSyntaxChecker().AddErrorInList(etError, KvbAccountError(), kNoPage, edBankAccC);
        result = false;
    } else if (NeedCheckMediatorForAccount() && !IsNameOnlyDestination(FDestination) && accountFilled &&
               TextOf(edMdBSwift).isEmpty() && TextOf(edMdBnN1).isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, AccountNeedsIntermediaryError(), kNoPage, edMdBSwift);
        result = false;
    }

    if (IsKvbDestination(FDestination)) {
        // One message covers the whole section, tied to no edit, and the loop stops at the first
        // filled one. It also looks at the bank code and the second lines, for which SetChecks
        // declares no read-only check.
        for (QWidget* edit : {edMdBSwift, edMdBBic, edMdBnN1, edMdBnN2, edMdBnA1, edMdBnA2}) {
            if (!TextOf(edit).isEmpty()) {
                OrderSyntaxChecker().AddErrorInList(etError, KvbIntermediaryError(), kNoPage, nullptr);
                result = false;
                break;
            }
        }
        if (TextOf(edOwBSwift) != KvbBankSwift()) {
            OrderSyntaxChecker().AddErrorInList(etError, KvbBankSwiftError(), kNoPage, edOwBSwift);
            result = false;
        }
    }

    CheckDependentFilled(edMdBnN1, edMdBnA1, lbMdBnN, lbMdBnA, result);
    return result;
}

void TfrmCurrencyReq2::SetDataSet(TDataSet* DataSet)
{
    // A null data set counts as having no such field, so the panel is hidden then as well.
    const bool hasAddInfo = DataSet && DataSet->FindField(kAddInfo);
    pnAddInfo->setVisible(hasAddInfo);
    // The field name is in place before the base class receives the data set.
    if (hasAddInfo)
        edAddInfo->SetDataSource(nullptr, kAddInfo);
    TframeCustomBankRequisition::SetDataSet(DataSet);
}

// Which checks are declared depends on the texts at the moment of the call. Whatever changes an
// account, a SWIFT code or the destination must therefore call this again and then MarkEdits.
void TfrmCurrencyReq2::SetChecks(TDataSet* DataSet)
{
    TframeCustomBankRequisition::SetChecks(DataSet);
    AddCheck(QStringLiteral("currency_c"), QStringLiteral("Код валюты"), ctRequired);
    AddCheck(QStringLiteral("Ow_acc"), CaptionOf(lbOwAcc), ctRequired);
    // A filled SWIFT code already identifies the beneficiary, so name and address are declared
    // disabled. The two banks follow the same pattern below, each behind its own virtual
    // condition.
    if (!TextOf(edOwSwift).isEmpty()) {
        AddCheck(QStringLiteral("Ow_acc_n1"), CaptionOf(lbOwAccN), ctDisabled, QStringLiteral("Ow_acc_n2"), QString());
        AddCheck(QStringLiteral("Ow_addr1"), CaptionOf(lbOwAddr), ctDisabled, QStringLiteral("Ow_addr2"), QString());
    }
    if (NeedOwnerBankChecks()) {
        AddCheck(QStringLiteral("Ow_bn_n1"), CaptionOf(lbOwBnN), ctDisabled, QStringLiteral("Ow_bn_n2"), QString());
        AddCheck(QStringLiteral("Ow_bn_a1"), CaptionOf(lbOwBnA), ctDisabled, QStringLiteral("Ow_bn_a2"), QString());
    }
    if (NeedMediatorBankChecks()) {
        AddCheck(QStringLiteral("Md_bn_n1"), CaptionOf(lbMdBnN), ctDisabled, QStringLiteral("Md_bn_n2"), QString());
        AddCheck(QStringLiteral("Md_bn_a1"), CaptionOf(lbMdBnA), ctDisabled, QStringLiteral("Md_bn_a2"), QString());
    }
    if (NeedDisableSwiftRequisites()) {
        DeclareNamesOnlySwiftCheck(edOwBSwift, edOwBnN1, edOwBnA1);
        DeclareNamesOnlySwiftCheck(edMdBSwift, edMdBnN1, edMdBnA1);
    }
    if (!IsKvbDestination(FDestination))
        AddCheck(QStringLiteral("Ow_b_swift"), kSwiftBic, ctRequired);
    else
        // The depository's own bank has no intermediary.
        for (const QString& field : {QStringLiteral("Md_b_swift"), QStringLiteral("Md_bn_n1"), QStringLiteral("Md_bn_a1")})
            AddCheck(field, QString(), ctReadOnly);
}

void TfrmCurrencyReq2::DeclareNamesOnlySwiftCheck(TkvbDBEdit* swiftEdit, TkvbDBEdit* nameEdit,
                                                  TkvbDBEdit* addressEdit)
{
    const QString field = swiftEdit->DataField();
    // Earlier disabled checks of the field go first, since this runs again on each change of a
    // name or address. Typing "A" and then "AB" leaves one check instead of two, and clearing both
    // lines leaves none. The loop ends only because DelChecks removes what GetCheckIndex finds.
    while (Checks().GetCheckIndex(field, ctDisabled) >= 0)
        Checks().DelChecks(field, ctDisabled);
    // Any edit other than the 57a SWIFT is taken for the 56a one when the caption is chosen.
    if (!TextOf(nameEdit).isEmpty() || !TextOf(addressEdit).isEmpty())
        AddCheck(field, swiftEdit == edOwBSwift ? CaptionOf(Label21) : CaptionOf(Label24), ctDisabled);
}

bool TfrmCurrencyReq2::PostTyped(TkvbDBEdit* edit)
{
    // Posting shows the row again in the edits, which can fire their change handlers. Such a
    // nested call gets false here and its handler stops, so checks are not redeclared halfway
    // through.
    if (m_posting || State() != ovsPresent || ReadOnly())
        return false;
    TDataSet* dataSet = ds()->DataSet();
    // A browsing data set without rows has no record to take the text. One that is already
    // inserting passes, even if it is otherwise empty.
    if (!dataSet || !dataSet->Active() || (dataSet->State() == dsBrowse && dataSet->IsEmpty()))
        return false;
    // Marking empties the fields that must stay empty and shows the row again
    // in every edit: the typed text must be in its field by then, or it
    // would be lost.
    TField* field = dataSet->FindField(edit->DataField());
    // Copied before Edit(), which refreshes the edit from the row and would replace what was
    // typed.
    const QString typed = edit->text();
    // A missing or read-only field, or one that already holds this text, is left alone, yet the
    // result is still true: the caller's checks have to follow the edit's text either way.
    if (field && !field->ReadOnly() && field->AsString() != typed) {
        // Starting the edit shows the row, without the typed text, first.
        const QScopedValueRollback<bool> posting(m_posting, true);
        if (dataSet->State() == dsBrowse)
            dataSet->Edit();
        field->SetText(typed);
        edit->setModified(false);
    }
    return true;
}

void TfrmCurrencyReq2::SwiftChanged(TkvbDBEdit* edit)
{
    // Posting comes first because MarkEdits shows the row again in the edits, and a text not yet
    // in its field would be overwritten.
    if (!PostTyped(edit))
        return;
    SetChecks(ds()->DataSet());
    MarkEdits();
}

void TfrmCurrencyReq2::BankNameChanged(TkvbDBEdit* swiftEdit, TkvbDBEdit* nameEdit, TkvbDBEdit* addressEdit,
                                       TkvbDBEdit* changed)
{
    // Without the names-only rule these lines influence no declared check, so the handler leaves
    // before posting anything. With it, only the check on this bank's SWIFT field is redone, not
    // the whole set as in SwiftChanged.
    if (!NeedDisableSwiftRequisites() || !PostTyped(changed))
        return;
    DeclareNamesOnlySwiftCheck(swiftEdit, nameEdit, addressEdit);
    MarkEdits();
}
