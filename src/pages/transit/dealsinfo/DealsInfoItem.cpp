/*
 * Builds the form for one liability and narrows its two code lookups to the participant's own
 * code, kept in FOwnCode. The account lookup is fixed when the dataset is bound. The section
 * lookup depends on the account entered, so it is set again whenever the section edit is entered.
 */
#include "pages/transit/dealsinfo/DealsInfoItem.h"

#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PageBuilder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kNotFound_DealsInfoItem = QStringLiteral("Значение в справочнике не найдено");

} // namespace

TfrmDealsInfoItem::TfrmDealsInfoItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDealsInfoItem"));
    setWindowTitle(QStringLiteral("Обязательство"));

    edPaySum = PageBuilder::DecimalEdit(pnBody, QStringLiteral("edPaySum"), QStringLiteral("pay_sum"), 22, 16);
    edCreditSum = PageBuilder::DecimalEdit(pnBody, QStringLiteral("edCreditSum"), QStringLiteral("credit_sum"), 22, 16);
    edAccountCode = PageBuilder::BareCodeEdit(pnBody, QStringLiteral("edAccountCode"), QStringLiteral("depo_acc_code"), 12);
    // The name edit is handed its code edit, so the code edit has to be created first; the section
    // pair below follows the same order.
    edAccountName = PageBuilder::NameEdit(pnBody, QStringLiteral("edAccountName"), edAccountCode, 200);
    PageBuilder::SetLookupColumns(*edAccountCode, {{"account_code", "Код счета"}, {"account_type", "Тип счета"}});
    edAccountCode->NameNotFoundStr = kNotFound_DealsInfoItem;
    edSectionCode = PageBuilder::BareCodeEdit(pnBody, QStringLiteral("edSectionCode"), QStringLiteral("section_code"), 17);
    edSectionName = PageBuilder::NameEdit(pnBody, QStringLiteral("edSectionName"), edSectionCode, 200);
    PageBuilder::SetLookupColumns(*edSectionCode, {{"section_code", "Код раздела"}, {"section_type", "Тип раздела"}});
    edSectionCode->NameNotFoundStr = kNotFound_DealsInfoItem;

    lbPaySum = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbPaySum"), QStringLiteral("Сумма"), edPaySum);
    lbCreditSum = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbCreditSum"),
                                            QStringLiteral("Нетто позиция\r\nпо величине кредита"), edCreditSum);
    lbAccountCode = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbAccountCode"), QStringLiteral("Счет"), edAccountCode);
    lbSectionCode = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbSectionCode"), QStringLiteral("Раздел"), edSectionCode);

    auto* grid = new QGridLayout();
    PageBuilder::PlaceRow(*grid, lbPaySum, edPaySum);
    PageBuilder::PlaceRow(*grid, lbCreditSum, edCreditSum);
    PageBuilder::PlaceRow(*grid, lbAccountCode, edAccountCode, edAccountName);
    PageBuilder::PlaceRow(*grid, lbSectionCode, edSectionCode, edSectionName);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    // Entering the section edit is the moment its lookup is set, so the form needs no handler for
    // changes of the account.
    connect(edSectionCode, &TCodeEdit::Entered, this, &TfrmDealsInfoItem::edSectionCodeEnter);
    Prepare();
}

TfrmDealsInfoItem::~TfrmDealsInfoItem() = default;

void TfrmDealsInfoItem::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Read here only while still empty, since SetChecks reads it too; whichever of the two runs
    // first, the query below has a code to bind.
    if (FOwnCode.isEmpty())
        FOwnCode = GetOwnCode();
    edAccountCode->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {FOwnCode});
    edAccountCode->CaptionDialog = QStringLiteral("Счета депонента %1").arg(FOwnCode);
}

void TfrmDealsInfoItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // Read without the emptiness test used in SetDataSet, so a code kept from an earlier binding
    // is replaced.
    FOwnCode = GetOwnCode();
    AddRequiredCheck(QStringLiteral("pay_sum"), QStringLiteral("Сумма"));
    AddRequiredCheck(QStringLiteral("depo_acc_code"), QStringLiteral("Счет"));
    AddRequiredCheck(QStringLiteral("section_code"), QStringLiteral("Раздел"));
}

void TfrmDealsInfoItem::edSectionCodeEnter()
{
    // Taken from the edit rather than from the dataset, so an account just typed is followed.
    // Blanks around it are cut, because the query compares the code for equality.
    const QString account = edAccountCode->CodeStr().trimmed();
    edSectionCode->SetBoundLookup(QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                                  {FOwnCode, account});
    // Both codes go into one arg call, which fills the places in a single pass: own code A1 and
    // account B2 give "Разделы депонента A1, на счете B2".
    edSectionCode->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(FOwnCode, account);
}
