#include "pages/corporate-actions/beneficiary/Order653NPage.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/PageRowList.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryNames.h"
#include "pages/corporate-actions/beneficiary/ChooseDeponentClientDialog.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderRules.h"
#include "pages/corporate-actions/beneficiary/DeponentClientsRecord.h"
#include "pages/corporate-actions/beneficiary/DeponentClientsRequest.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653NPages.h"
#include "pages/corporate-actions/beneficiary/Order653NReferencedDocumentsFrame.h"
#include "pages/corporate-actions/beneficiary/TaxDeductionLookups.h"
#include "pages/corporate-actions/beneficiary/TaxDeductionRules.h"

#include <QLayout>
#include <QPushButton>

#include <type_traits>

namespace {

const QString kIntermediariesSql_Order653NPage =
    QStringLiteral("select * from beneficiary_order_intermediaries where doc_id = :doc_id "
                   "order by beneficiary_order_intermediaries_id");
const QString kDocumentsSql_Order653NPage =
    QStringLiteral("select refered_doc_id, doc_id, doc_name, doc_number, doc_date from tax_deduction_change_order_docs "
                   "where doc_id = :doc_id order by refered_doc_id");
const QString kAccountSql_Order653NPage = QStringLiteral("select * from accounts where person_code = :p0");
const QString kIdentifiersSql_Order653NPage = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
const QString kSectionSql_Order653NPage =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
const QString kSecuritiesSql_Order653NPage =
    QStringLiteral("select security_c, short_name, isin_code, case when isactive = 'Y' then 'Нет' else 'Да' end "
                   "unserved from securities");
const QString kUnservedQuestion_Order653NPage =
    QStringLiteral("Вы указываете ЦБ снятую с обслуживания. Продолжить?");

const QString kSectionIdCaption_Order653NPage = QStringLiteral("Идентификатор раздела счета депо");
const QString kAccountCaption_Order653NPage = QStringLiteral("Номер счета депо");
const QString kSectionCaption_Order653NPage = QStringLiteral("Раздел/субсчет депо");
const QString kSecurityCaption_Order653NPage = QStringLiteral("Код КВБ ценной бумаги ");

class TOrder653NPageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmOrder653NView1&>(described);
        if (event == TControlEvent::CodeChosen) {
            if (control == QLatin1String("ceIsin"))
                page.IsinChanged(circumstances);
            else if (control == QLatin1String("ceSecurityCode"))
                page.SecurityCodeChanged(circumstances);
            else if (control == QLatin1String("ceNewBeneficiar"))
                page.NewBeneficiaryChanged(circumstances);
            return;
        }
        if (event == TControlEvent::Left && control == QLatin1String("ceIsin")) {
            page.IsinLeft();
            return;
        }
        if (event != TControlEvent::Changed)
            return;
        if (control == QLatin1String("ceDeponent"))
            page.SetDeponentLookups();
        else if (control == QLatin1String("ceAccount"))
            page.SetSectionLookup();
        else if (control != QLatin1String("ceSection") && control != QLatin1String("ceSectionId"))
            return;
        if (control != QLatin1String("ceSectionId"))
            page.UpdateDeponentClientsButton();
        // The body being read shows its values one by one: the checks wait for all.
        if (page.OpeningBody() || control == QLatin1String("ceDeponent"))
            return;
        page.DeclareAccountChecks();
        page.MarkEdits();
    }

    void Defaulted(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder653NView1&>(described);
        if (!page.tblOrder().Active() || page.tblOrder().State() != dsInsert)
            return;
        page.SetFieldIfNull(QStringLiteral("deponent"), page.Initiator());
        page.SetFieldIfNull(QStringLiteral("action_type"), QStringLiteral("OTHR"));
        page.SetFieldIfNull(QStringLiteral("option_type"), QStringLiteral("CASH"));
    }

    void PageEntered(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder653NView1&>(described).UpdateDeponentClientsButton();
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder653NView1&>(described);
        page.DeclareAccountChecks();
        page.DeclareSecurityCodeCheck();
    }

    // The fourteen steps, in the order they are reported.
    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder653NView1&>(described);
        const QString deponent = page.Text(page.ceDeponent);
        const QString sectionId = page.Text(page.ceSectionId);
        const QString account = page.Text(page.ceAccount);
        const QString section = page.Text(page.ceSection);
        const QString initiator = page.Initiator();
        const bool loroOrTrust = AccountLoroOrTrust(account);
        const bool lacpsub = SectionLacpsub(account, section);
        // 1: another participant may not instruct on the deponent's own section.
        if (initiator != deponent && AccountOfPerson(deponent, account) && SectionOfPerson(deponent, section)
            && !lacpsub)
            OrderSyntaxChecker().AddErrorInList(etError, InitiatorNoRightMessage(initiator), 0, nullptr);
        // 2
        if (sectionId.isEmpty() && account.isEmpty() && section.isEmpty())
            page.AddErrorForControls(TaxDeductionAccountMissingMessage(),
                                     {page.ceSectionId, page.ceAccount, page.ceSection});
        // 3-5
        const QString code = page.Text(page.ceSecurityCode);
        const QString isin = page.Text(page.ceIsin);
        if (!code.isEmpty() && !SecurityByCode(code))
            page.AddError(SecurityNotFoundMessage(code), page.ceSecurityCode);
        if (!isin.isEmpty() && !SecurityByIsin(isin))
            page.AddError(IsinNotFoundMessage(code, isin), page.ceIsin);
        if (!code.isEmpty() && !isin.isEmpty() && !SecurityCodeHasIsin(code, isin))
            page.AddErrorForControls(IsinCodeMismatchMessage(isin, code), {page.ceIsin, page.ceSecurityCode});
        // 6
        const QString option = page.cbOptionNumber->currentText();
        if (const TOptionNumberFault fault = OptionNumberFault(option); fault != TOptionNumberFault::None)
            page.AddError(OptionNumberMessage(fault, option), page.cbOptionNumber);
        // 7
        if (QuantityNotPositive(page.edSecQuantity->text()))
            page.AddError(QuantityNotPositiveMessage(), page.edSecQuantity);
        // 8-10
        TTaxDeductionBeneficiaries values;
        values.oldBeneficiary = page.Text(page.ceOldBeneficiar);
        values.oldRate = page.Text(page.edOldWithholdingTaxRate);
        values.newBeneficiary = page.Text(page.ceNewBeneficiar);
        values.newRate = page.Text(page.edNewWithholdingTaxRate);
        const TBeneficiaryRateFaults faults = BeneficiaryRateFaults(values);
        if (faults.oldBoth)
            page.AddErrorForControls(OldBothMessage(), {page.ceOldBeneficiar, page.edOldWithholdingTaxRate});
        if (faults.newBoth)
            page.AddErrorForControls(NewBothMessage(), {page.ceNewBeneficiar, page.edNewWithholdingTaxRate});
        if (faults.same)
            page.AddError(SameTaxMessage(), nullptr);
        if (faults.unidentified)
            page.AddErrorForControls(UnidentifiedMessage(), {page.ceOldBeneficiar, page.ceNewBeneficiar});
        // 11
        for (QLineEdit* rate : {static_cast<QLineEdit*>(page.edOldWithholdingTaxRate),
                                 static_cast<QLineEdit*>(page.edNewWithholdingTaxRate)})
            if (!page.Text(rate).isEmpty() && RateOutOfRange(page.Text(rate)))
                page.AddError(RateMessage(page.Text(rate)), rate);
        // 12
        if (OwnersAccount(!account.isEmpty(), loroOrTrust, !section.isEmpty(), lacpsub)
            && (!values.oldBeneficiary.isEmpty() || !values.newBeneficiary.isEmpty()))
            page.AddErrorForControls(BeneficiaryNotNeededMessage(), {page.ceOldBeneficiar, page.ceNewBeneficiar});
        // 13: a warning; the document may still pass.
        if (page.ExchangeMethod() == kWebExchangeMethod && initiator == deponent && (loroOrTrust || lacpsub)
            && !values.newBeneficiary.isEmpty()) {
            if (!DeponentClientsRequestedToday())
                RequestDeponentClients();
            if (!DeponentClientHasW8TX(values.newBeneficiary))
                OrderSyntaxChecker().AddErrorInList(
                etWarning,
                UnregisteredBeneficiaryWarning(values.newBeneficiary, deponent, LastDeponentClientsRequestDate()),
                page.PageIndex, page.ceNewBeneficiar);
        }
        // 14
        page.IntermediariesFrame->SyntaxCheck();
        page.ReferencedDocumentsFrame->SyntaxCheck();
    }
};

} // namespace

const IPageRules& Order653NPageRules()
{
    static const TOrder653NPageRules rules;
    return rules;
}

TfrmOrder653NView1::TfrmOrder653NView1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(ceDeponent, "ceDeponent");
    find(ceSectionId, "ceSectionId");
    find(ceAccount, "ceAccount");
    find(ceSection, "ceSection");
    find(ceActionType, "ceActionType");
    find(ceIsin, "ceIsin");
    find(ceSecurityCode, "ceSecurityCode");
    find(cbOptionNumber, "cbOptionNumber");
    find(ceOptionType, "ceOptionType");
    find(edSecQuantity, "edSecQuantity");
    find(ceOldBeneficiar, "ceOldBeneficiar");
    find(edOldWithholdingTaxRate, "edOldWithholdingTaxRate");
    find(ceNewBeneficiar, "ceNewBeneficiar");
    find(edNewWithholdingTaxRate, "edNewWithholdingTaxRate");
    find(IntermediariesFrame, "IntermediariesFrame");
    find(ReferencedDocumentsFrame, "ReferencedDocumentsFrame");
    // The fixed lists of Table A and Table B, ordered by code.
    ceActionType->SetSQLText(CodeNameListSql(CorporateActionEventTypes()));
    ceOptionType->SetSQLText(CodeNameListSql(CorporateActionOptionTypes()));
    IntermediariesFrame->SetLabelCaption(QStringLiteral("Информация о посредниках нового бенефициара"));

    btnDeponentClients = new QPushButton(QStringLiteral("Клиенты депонента из КВБ"), ceNewBeneficiar->parentWidget());
    btnDeponentClients->setObjectName(QStringLiteral("btnDeponentClients"));
    btnDeponentClients->setEnabled(false);
    if (QLayout* row = Control(QStringLiteral("pnAction6"))->layout())
        row->addWidget(btnDeponentClients);
    connect(btnDeponentClients, &QPushButton::clicked, this, &TfrmOrder653NView1::DeponentClientsClicked);

    for (TDBBCDStringEdit* rate : {edOldWithholdingTaxRate, edNewWithholdingTaxRate}) {
        rate->SetPositiveOnly(true);
        connect(rate, &QLineEdit::textEdited, this, [this, rate] { RateEdited(rate); });
    }

    FIntermediaries = std::make_unique<TPageRowList>(*IntermediariesFrame, QStringLiteral("IntermediariesQuery"),
                                                     QStringLiteral("beneficiary_order_intermediaries_id"),
                                                     kIntermediariesSql_Order653NPage);
    FReferencedDocuments =
        std::make_unique<TPageRowList>(*ReferencedDocumentsFrame, QStringLiteral("ReferencedDocumentsQuery"),
                                       QStringLiteral("refered_doc_id"), kDocumentsSql_Order653NPage);
}

TfrmOrder653NView1::~TfrmOrder653NView1()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrder653NView1::IntermediariesQuery() const
{
    return FIntermediaries->Rows();
}

TKVBBatchQuery& TfrmOrder653NView1::ReferencedDocumentsQuery() const
{
    return FReferencedDocuments->Rows();
}

QString TfrmOrder653NView1::Text(QWidget* control) const
{
    return GetTextFromComponent(control).trimmed();
}

QString TfrmOrder653NView1::Initiator() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
}

QString TfrmOrder653NView1::ExchangeMethod() const
{
    // No settings installed: no channel, the web service not among them.
    const TZELTParamStore* settings = ParamStore();
    return settings ? settings->GetPBNS(QStringLiteral("ExchangeMethod")).trimmed().toLower() : QString();
}

void TfrmOrder653NView1::SetBodyText(const QString& column, const QString& text)
{
    if (!BeginEditBody())
        return;
    tblOrder().FieldByName(column).SetAsString(text);
}

void TfrmOrder653NView1::SetDeponentLookups()
{
    const QString deponent = ceDeponent->Text();
    ceAccount->SetBoundLookup(kAccountSql_Order653NPage, {deponent});
    ceAccount->CaptionDialog = QStringLiteral("Счета депонента %1").arg(deponent);
    ceSectionId->SetBoundLookup(kIdentifiersSql_Order653NPage, {deponent});
    ceSectionId->CaptionDialog = QStringLiteral("Идентификаторы разделов депонента %1").arg(deponent);
    SetSectionLookup();
}

void TfrmOrder653NView1::SetSectionLookup()
{
    const QString deponent = ceDeponent->Text();
    const QString account = ceAccount->Text();
    ceSection->SetBoundLookup(kSectionSql_Order653NPage, {deponent, account});
    ceSection->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(deponent, account);
}

void TfrmOrder653NView1::DeclareAccountChecks()
{
    const QString sectionId = QStringLiteral("section_id");
    const QString account = QStringLiteral("account");
    const QString section = QStringLiteral("section");
    DeleteChecksOfFields({sectionId, account, section});
    const TTaxDeductionAccountRules rules =
        TaxDeductionAccountRules(!Text(ceAccount).isEmpty(), !Text(ceSectionId).isEmpty());
    if (rules.sectionIdDisabled)
        AddDisabledCheck(sectionId, kSectionIdCaption_Order653NPage);
    if (rules.accountDisabled)
        AddDisabledCheck(account, kAccountCaption_Order653NPage);
    if (rules.accountRequired)
        AddRequiredCheck(account, kAccountCaption_Order653NPage);
    if (rules.sectionDisabled)
        AddDisabledCheck(section, kSectionCaption_Order653NPage);
    if (rules.sectionRequired)
        AddRequiredCheck(section, kSectionCaption_Order653NPage);
    AddLengthCheck(sectionId, kSectionIdCaption_Order653NPage, kSectionIdLength);
    AddLengthCheck(account, kAccountCaption_Order653NPage, kAccountLength);
    AddLengthCheck(section, kSectionCaption_Order653NPage, kSectionLength);
}

void TfrmOrder653NView1::UpdateDeponentClientsButton()
{
    const QString account = Text(ceAccount);
    btnDeponentClients->setEnabled(DeponentClientsButtonEnabled(Initiator(), Text(ceDeponent), ExchangeMethod(),
                                                                 AccountLoroOrTrust(account),
                                                                 SectionLacpsub(account, Text(ceSection))));
}

void TfrmOrder653NView1::DeponentClientsClicked()
{
    if (!DeponentClientsRequestedToday())
        RequestDeponentClients();
    const QString code = ChooseDeponentClient(this);
    if (code.isEmpty() || OrderReadOnly() || !BeginEditBody())
        return;
    ceNewBeneficiar->SetText(code);
    tblOrder().FieldByName(QStringLiteral("new_beneficiary_code")).SetAsString(code);
    IntermediariesFrame->setEnabled(ceNewBeneficiar->Found());
}

void TfrmOrder653NView1::NewBeneficiaryChanged(TChangeCircumstances circumstances)
{
    if (circumstances != ccAfterDialog && circumstances != ccDueToFastFind)
        return;
    if (OrderReadOnly() || !tblOrder().Active() || !RowBeingEdited(tblOrder()))
        return;
    IntermediariesFrame->setEnabled(ceNewBeneficiar->Found());
}

void TfrmOrder653NView1::NarrowSecurityLookup()
{
    const QString isin = Text(ceIsin);
    if (isin.isEmpty())
        ceSecurityCode->SetBoundLookup(kSecuritiesSql_Order653NPage, {});
    else
        ceSecurityCode->SetBoundLookup(kSecuritiesSql_Order653NPage + QStringLiteral(" where isin_code = :p0 "),
                                       {isin});
}

void TfrmOrder653NView1::IsinChanged(TChangeCircumstances circumstances)
{
    if (FRestoring || circumstances != ccDueToFastFind || OrderReadOnly() || !tblOrder().Active()
        || !RowBeingEdited(tblOrder()))
        return;
    if (const std::optional<TTaxDeductionSecurity> security = SecurityByIsin(Text(ceIsin))) {
        if (security->unserved && !MsgYesNo(kUnservedQuestion_Order653NPage)) {
            FRestoring = true;
            ceIsin->SetText(FOldIsin);
            SetBodyText(QStringLiteral("isin"), FOldIsin);
            FRestoring = false;
        }
        FOldIsin = Text(ceIsin);
    }
    NarrowSecurityLookup();
}

void TfrmOrder653NView1::SecurityCodeChanged(TChangeCircumstances circumstances)
{
    if (FRestoring || circumstances != ccDueToFastFind || OrderReadOnly() || !tblOrder().Active()
        || !RowBeingEdited(tblOrder()))
        return;
    const std::optional<TTaxDeductionSecurity> security = SecurityByCode(Text(ceSecurityCode));
    FRestoring = true;
    if (!security) {
        if (!Text(ceIsin).isEmpty())
            SetBodyText(QStringLiteral("isin"), QString());
    } else if (!security->unserved || MsgYesNo(kUnservedQuestion_Order653NPage)) {
        if (Text(ceIsin) != security->isin)
            SetBodyText(QStringLiteral("isin"), security->isin);
        FOldSecCode = security->code;
    } else {
        ceSecurityCode->SetText(FOldSecCode);
        SetBodyText(QStringLiteral("security_code"), FOldSecCode);
    }
    FRestoring = false;
}

void TfrmOrder653NView1::DeclareSecurityCodeCheck()
{
    const QString securityCode = QStringLiteral("security_code");
    DeleteChecksOfFields({securityCode});
    if (SecuritiesWithIsin(Text(ceIsin)) > 1)
        AddRequiredCheck(securityCode, kSecurityCaption_Order653NPage);
}

void TfrmOrder653NView1::IsinLeft()
{
    DeclareSecurityCodeCheck();
    MarkEdits();
}

void TfrmOrder653NView1::RateEdited(QLineEdit* edit)
{
    const QString kept = RateTyped(edit->text());
    if (kept != edit->text())
        edit->setText(kept);
}

void TfrmOrder653NView1::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    FIntermediaries->Open(ADocID, readOnly);
    FReferencedDocuments->Open(ADocID, readOnly);
    // New intermediaries are the new beneficiary's: no beneficiary row of the instruction.
    FIndexList.clear();
    FIndexList.SetIndex(QStringLiteral("doc_id"), ADocID);
    FIndexList.SetIndex(QStringLiteral("beneficiary_order_beneficiaries_id"), 0);
    IntermediariesFrame->SetIndexList(&FIndexList);
    IntermediariesFrame->setEnabled(true);
    SetDeponentLookups();
    NarrowSecurityLookup();
    FOldIsin = Text(ceIsin);
    FOldSecCode = Text(ceSecurityCode);
}

void TfrmOrder653NView1::UpdateEdit()
{
    // The body, the documents, then the intermediaries (discarded while the
    // list is disabled). When a later step fails, the transaction takes back
    // what was written before it; the pending changes are put back for the next save.
    std::vector<TKVBBatchQuery*> pending;
    for (TKVBBatchQuery* rows : {&tblOrder(), &ReferencedDocumentsQuery(), &IntermediariesQuery()})
        if (rows->Active())
            pending.push_back(rows);
    TBatchState before(pending);
    try {
        TfrmDescribedPage::UpdateEdit();
        FReferencedDocuments->Save();
        if (IntermediariesFrame->isEnabled())
            FIntermediaries->Save();
        else
            FIntermediaries->Cancel();
    } catch (...) {
        before.Restore();
        throw;
    }
}

void TfrmOrder653NView1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FReferencedDocuments->Cancel();
    FIntermediaries->Cancel();
}

void TfrmOrder653NView1::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FReferencedDocuments)
        FReferencedDocuments->Close();
    if (FIntermediaries)
        FIntermediaries->Close();
}

bool TfrmOrder653NView1::IsModified()
{
    return TfrmDescribedPage::IsModified() || FReferencedDocuments->Modified() || FIntermediaries->Modified();
}
