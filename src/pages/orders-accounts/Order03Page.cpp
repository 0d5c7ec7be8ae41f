#include "pages/orders-accounts/Order03Page.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/text/StrUtils.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/window/AnketRules.h"
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {

const QString kPersonC_Order03Page = QStringLiteral("PERSON_C");
const QString kChange_Order03Page = QStringLiteral("CHANGE");

int VersionNumber(const QString& id)
{
    return id.section(QLatin1Char('_'), -1).toInt();
}

} // namespace

TfrmOrder03Page::TfrmOrder03Page(TPageDescription description, QWidget* parent)
    : TfrmOrderAnketBaseView(std::move(description), parent)
{
    CESchet = Control<TDBCodeEdit>(QStringLiteral("CESchet"));
    CESchetIn = Control<TDBCodeEdit>(QStringLiteral("CESchetIn"));
    edPersonCode = Control<TDBCodeEdit>(QStringLiteral("edPersonCode"));
    RBChange = Control<TDBRadioGroup>(QStringLiteral("RBChange"));
    rbAnketType = Control<TDBRadioGroup>(QStringLiteral("rbAnketType"));
    BitBtnAnketa = Control<QPushButton>(QStringLiteral("BitBtnAnketa"));
    connect(BitBtnAnketa, &QPushButton::clicked, this, &TfrmOrder03Page::BitBtnAnketaClick);
    for (QAbstractButton* button : RBChange->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &TfrmOrder03Page::RBChangeChange);
    for (QAbstractButton* button : rbAnketType->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &TfrmOrder03Page::rbAnketTypeClick);
    connect(CESchetIn, &TCodeEdit::Entered, this, &TfrmOrder03Page::CESchetInEnter);
}

TfrmOrder03Page::~TfrmOrder03Page()
{
    Unhook();
}

QString TfrmOrder03Page::Param(const QString& name) const
{
    return DocParamStore ? DocParamStore->GetPBNS(name) : QString();
}

TAnketType TfrmOrder03Page::AnketKind() const
{
    return OrderAnketKind(rbAnketType->Value());
}

void TfrmOrder03Page::ShowKind(const QString& letter)
{
    FFlag = false;
    rbAnketType->SetValue(letter);
    FShownKind = letter;
    FFlag = true;
}

void TfrmOrder03Page::OpenBodyOrder(int ADocID)
{
    TfrmOrderAnketBaseView::OpenBodyOrder(ADocID);
    FAnketVersion = VersionNumber(Description().id);
    RBChange->SetReadOnly(OrderReadOnly());
    if (RBChange->Value() == QLatin1String("1"))
        ShowKind(dsAnkets().IsEmpty() || dsAnkets().FieldByName(QStringLiteral("F_OR_P")).AsString() == QLatin1String("J")
                     ? QStringLiteral("J")
                     : QStringLiteral("I"));
    RBChangeChange();
}

void TfrmOrder03Page::OnPageEnter()
{
    TfrmOrderAnketBaseView::OnPageEnter();
    if (RBChange->Value().isEmpty() && !OrderReadOnly()) {
        tblOrder().Edit();
        tblOrder().FieldByName(kChange_Order03Page).SetAsString(QStringLiteral("0"));
    }
    if (rbAnketType->Value().isEmpty())
        ShowKind(QStringLiteral("J"));
    const QString initiator = Param(QStringLiteral("Initiator"));
    CESchet->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {initiator});
    CESchet->CaptionDialog = QStringLiteral("Счета депонента %1").arg(initiator);
    const TOperatorLookup operators = Order03OperatorLookup(Param(QStringLiteral("Receiver")));
    edPersonCode->SetBoundLookup(QStringLiteral("select person_code, short_name from %1").arg(operators.view), {});
    edPersonCode->CaptionDialog = operators.caption;
    RBChangeChange();
}

void TfrmOrder03Page::CESchetInEnter()
{
    const QString initiator = Param(QStringLiteral("Initiator"));
    const QString account = CESchet->Text();
    CESchetIn->SetBoundLookup(QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                              {initiator, account});
    CESchetIn->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(initiator, account);
}

void TfrmOrder03Page::RBChangeChange()
{
    const bool sendsNew = RBChange->Value() == QLatin1String("1");
    BitBtnAnketa->setEnabled(sendsNew);
    rbAnketType->setEnabled(sendsNew);
}

void TfrmOrder03Page::rbAnketTypeClick()
{
    if (!FFlag)
        return;
    if (OrderReadOnly() || !MsgYesNo(QStringLiteral("Изменить тип анкеты?"), rbAnketType)) {
        ShowKind(FShownKind);
        return;
    }
    FShownKind = rbAnketType->Value();
}

void TfrmOrder03Page::BitBtnAnketaClick()
{
    OpenAnket(edPersonCode->Text(), AnketKind(), ptNormal, false);
    if (!dsAnkets().IsEmpty())
        ShowKind(dsAnkets().FieldByName(QStringLiteral("F_OR_P")).AsString() == QLatin1String("J") ? QStringLiteral("J")
                                                                                                   : QStringLiteral("I"));
}

TAnketPersonType TfrmOrder03Page::GetPersonType()
{
    return ptNormal;
}

TAnketType TfrmOrder03Page::GetAnketType()
{
    return AnketKind();
}

void TfrmOrder03Page::UpdateEdit()
{
    if (tblOrder().Active()) {
        TField& person = tblOrder().FieldByName(kPersonC_Order03Page);
        const QString latin = CyrToLatLookAlike(person.AsString());
        if (latin != person.AsString()) {
            tblOrder().Edit();
            person.SetAsString(latin);
        }
        // An order that refers to the existing questionnaire sends none.
        if (tblOrder().FieldByName(kChange_Order03Page).AsString() == QLatin1String("0") && !dsAnkets().IsEmpty())
            dsAnkets().Delete();
    }
    TfrmOrderAnketBaseView::UpdateEdit();
}
