/*
 * Keeps three things in step: the choice stored in CHANGE, the kind shown in the radio group and
 * the questionnaire row that OpenAnket works on. Opening and entering the page set the groups, the
 * user's clicks pass through RBChangeChange and rbAnketTypeClick, and UpdateEdit adjusts the order
 * before the base class saves it. FShownKind remembers the last accepted kind, so that a refused
 * change can be undone.
 */
#include "pages/orders-accounts/AnketChoicePage.h"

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

const QString kPersonC_AnketChoicePage = QStringLiteral("PERSON_C");
const QString kChange_AnketChoicePage = QStringLiteral("CHANGE");

int VersionNumber(const QString& id)
{
    // The number is the part after the last underscore: "ANK_DEAL_1" gives 1. An ending that is
    // not a number gives 0.
    return id.section(QLatin1Char('_'), -1).toInt();
}

} // namespace

QWidget* MakeAnketChoiceGroup(QWidget* parent)
{
    auto* group = new TDBRadioGroup(parent);
    group->SetDataSource(nullptr, kChange_AnketChoicePage);
    // Captions and values pair by position. The first stores "1", which SendsNewAnket tests for;
    // the second stores "0", on which UpdateEdit drops the questionnaire.
    group->SetItems({QStringLiteral("Новая"), QStringLiteral("Существующая")}, {QStringLiteral("1"), QStringLiteral("0")});
    return group;
}

QWidget* MakeAnketKindGroup(QWidget* parent)
{
    auto* group = new TDBRadioGroup(parent);
    group->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                    {QStringLiteral("J"), QStringLiteral("I")});
    return group;
}

QWidget* MakeAnketButton(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Анкета >>"), parent);
}

TfrmAnketChoicePage::TfrmAnketChoicePage(TPageDescription description, QWidget* parent)
    : TfrmOrderAnketBaseView(std::move(description), parent)
{
    edPersonCode = Control<TDBCodeEdit>(QStringLiteral("edPersonCode"));
    RBChange = Control<TDBRadioGroup>(QStringLiteral("RBChange"));
    rbAnketType = Control<TDBRadioGroup>(QStringLiteral("rbAnketType"));
    BitBtnAnketa = Control<QPushButton>(QStringLiteral("BitBtnAnketa"));
    connect(BitBtnAnketa, &QPushButton::clicked, this, &TfrmAnketChoicePage::BitBtnAnketaClick);
    // Qt emits clicked for a user's press but not for setChecked. OpenBodyOrder and OnPageEnter
    // therefore call RBChangeChange themselves after setting values.
    for (QAbstractButton* button : RBChange->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &TfrmAnketChoicePage::RBChangeChange);
    for (QAbstractButton* button : rbAnketType->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &TfrmAnketChoicePage::rbAnketTypeClick);
}

QString TfrmAnketChoicePage::Param(const QString& name) const
{
    return DocParamStore ? DocParamStore->GetPBNS(name) : QString();
}

TAnketType TfrmAnketChoicePage::AnketKind() const
{
    return OrderAnketKind(rbAnketType->Value());
}

bool TfrmAnketChoicePage::SendsNewAnket() const
{
    return RBChange->Value() == QLatin1String("1");
}

void TfrmAnketChoicePage::ShowKind(const QString& letter)
{
    // While the flag is down rbAnketTypeClick returns at once, so the user is not asked to confirm
    // a kind that the page set itself.
    FFlag = false;
    rbAnketType->SetValue(letter);
    FShownKind = letter;
    FFlag = true;
}

void TfrmAnketChoicePage::ShowKindOfAnket()
{
    // With no questionnaire the kind is "J". With one, an F_OR_P other than "J", even an empty
    // one, shows as "I".
    ShowKind(dsAnkets().IsEmpty() || dsAnkets().FieldByName(QStringLiteral("F_OR_P")).AsString() == QLatin1String("J")
                 ? QStringLiteral("J")
                 : QStringLiteral("I"));
}

void TfrmAnketChoicePage::OpenBodyOrder(int ADocID)
{
    TfrmOrderAnketBaseView::OpenBodyOrder(ADocID);
    FAnketVersion = VersionNumber(Description().id);
    RBChange->SetReadOnly(OrderReadOnly());
    if (SendsNewAnket())
        ShowKindOfAnket();
    RBChangeChange();
}

void TfrmAnketChoicePage::OnPageEnter()
{
    TfrmOrderAnketBaseView::OnPageEnter();
    // An editable order without a choice gets "0"; a read-only one keeps its empty choice. Edit
    // comes first because the dataset must be in an editing state to take a value.
    if (RBChange->Value().isEmpty() && !OrderReadOnly()) {
        tblOrder().Edit();
        tblOrder().FieldByName(kChange_AnketChoicePage).SetAsString(QStringLiteral("0"));
    }
    if (rbAnketType->Value().isEmpty())
        ShowKind(QStringLiteral("J"));
    RBChangeChange();
}

void TfrmAnketChoicePage::RBChangeChange()
{
    const bool sendsNew = SendsNewAnket();
    BitBtnAnketa->setEnabled(sendsNew);
    rbAnketType->setEnabled(sendsNew);
}

void TfrmAnketChoicePage::rbAnketTypeClick()
{
    if (!FFlag)
        return;
    // A read-only order is turned back without a question, since the first condition already
    // decides.
    if (OrderReadOnly() || !MsgYesNo(QStringLiteral("Изменить тип анкеты?"), rbAnketType)) {
        ShowKind(FShownKind);
        return;
    }
    FShownKind = rbAnketType->Value();
}

void TfrmAnketChoicePage::BitBtnAnketaClick()
{
    // The code is taken as it stands in the control, saved or not. Afterwards the group follows
    // the kind in the questionnaire's row; without a row the user's choice stays.
    OpenAnket(edPersonCode->Text(), AnketKind(), ptNormal, false);
    if (!dsAnkets().IsEmpty())
        ShowKindOfAnket();
}

TAnketPersonType TfrmAnketChoicePage::GetPersonType()
{
    return ptNormal;
}

TAnketType TfrmAnketChoicePage::GetAnketType()
{
    return AnketKind();
}

void TfrmAnketChoicePage::UpdateEdit()
{
    if (tblOrder().Active()) {
        TField& person = tblOrder().FieldByName(kPersonC_AnketChoicePage);
        const QString latin = CyrToLatLookAlike(person.AsString());
        // The row is put into editing only when the conversion really changes the code.
        if (latin != person.AsString()) {
            tblOrder().Edit();
            person.SetAsString(latin);
        }
        // The hook sees the converted code and runs before CHANGE is read, so a choice it sets
        // there still counts. The deletion has to come before the base UpdateEdit, which does the
        // saving.
        PrepareBodyForSave();
        // An order that refers to the existing questionnaire sends none.
        if (tblOrder().FieldByName(kChange_AnketChoicePage).AsString() == QLatin1String("0") && !dsAnkets().IsEmpty())
            dsAnkets().Delete();
    }
    TfrmOrderAnketBaseView::UpdateEdit();
}
