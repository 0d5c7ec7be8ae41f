/*
 * Adds collapsible blocks for the final sender and receiver and an additional information field,
 * and keeps the checks on the final parties in step with what is entered. SetFinalPartiesChecks is
 * the centre: it reads the two section codes and the twelve party texts, asks the functions of
 * Order10Rules what is required or disabled, and replaces the earlier checks. It runs when an
 * order opens, when the checks are set and when a relevant edit is left. SyntaxCheck adds the
 * conditions that span several fields, and the height methods follow the blocks as they fold.
 */
#include "pages/orders-accounts/Order10View3.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/Order10Rules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace {

TkvbDBEdit* TextEdit(QWidget* parent, const QString& name, const QString& field, int length)
{
    // The edit knows its column but has no data source yet.
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(length);
    edit->SetDataSource(nullptr, field);
    return edit;
}

// A block of account, BIC and name over the columns with the prefix.
QGroupBox* PartyBlock(QWidget* parent, const QString& caption, const QString& prefix, TkvbDBEdit*& acc,
                      TkvbDBEdit*& bic, TkvbDBEdit*& name)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QStringLiteral("gb") + prefix);
    auto* grid = new QGridLayout(box);
    // Object and column names both come from the prefix: "decu" gives the edits edDecuAcc,
    // edDecuBic and edDecuName over decu_acc, decu_bic and decu_name. These columns must match
    // those in FinalPartyFields, since the checks address fields by column.
    const QString edPrefix = QStringLiteral("ed") + prefix.left(1).toUpper() + prefix.mid(1);
    // The edits are handed back through the reference parameters, which fills the page's own
    // pointers. They must be created before the labels below, which take them as arguments.
    acc = TextEdit(box, edPrefix + QStringLiteral("Acc"), prefix + QStringLiteral("_acc"), 35);
    bic = TextEdit(box, edPrefix + QStringLiteral("Bic"), prefix + QStringLiteral("_bic"), 11);
    name = TextEdit(box, edPrefix + QStringLiteral("Name"), prefix + QStringLiteral("_name"), 140);
    grid->addWidget(NewOrder10Label(box, QStringLiteral("Номер счета"), acc), 0, 0);
    grid->addWidget(acc, 1, 0);
    grid->addWidget(NewOrder10Label(box, QStringLiteral("BIC"), bic), 0, 1);
    grid->addWidget(bic, 1, 1);
    grid->addWidget(NewOrder10Label(box, QStringLiteral("Наименование"), name), 0, 2);
    grid->addWidget(name, 1, 2);
    // The name's column takes the spare width.
    grid->setColumnStretch(2, 1);
    return box;
}

} // namespace

TfrmOrder10View3::TfrmOrder10View3(QWidget* parent) : TfrmOrder10View2(parent)
{
    // Their requirements are declared by the page.
    for (QWidget* control : {static_cast<QWidget*>(edDeponent1), static_cast<QWidget*>(edDeponent1_code),
                             static_cast<QWidget*>(edAccount1_part2), static_cast<QWidget*>(edDeponent2),
                             static_cast<QWidget*>(edDeponent2_code), static_cast<QWidget*>(edAccount2_part2)})
        SetRequiredColor(control, false);

    // Both panels must be built before the connections at the end of the constructor, because
    // PartyBlock is what assigns the edit pointers used there.
    pnSellDecu = new TCollapsePanel(this);
    pnSellDecu->setObjectName(QStringLiteral("pnSellDecu"));
    pnSellDecu->SetCaption(QStringLiteral("Информация о конечном отправителе"));
    pnSellDecu->ContentLayout()->addWidget(
        PartyBlock(pnSellDecu->Content(), QStringLiteral("  Депозитарий"), QStringLiteral("decu"), edDecuAcc,
                   edDecuBic, edDecuName));
    pnSellDecu->ContentLayout()->addWidget(PartyBlock(pnSellDecu->Content(), QStringLiteral("Отправитель"),
                                                      QStringLiteral("sell"), edSellAcc, edSellBic, edSellName));
    InsertAfter(pnDeponent1, pnSellDecu);

    pnBuyrRecu = new TCollapsePanel(this);
    pnBuyrRecu->setObjectName(QStringLiteral("pnBuyrRecu"));
    pnBuyrRecu->SetCaption(QStringLiteral("Информация о конечном получателе"));
    pnBuyrRecu->ContentLayout()->addWidget(
        PartyBlock(pnBuyrRecu->Content(), QStringLiteral("  Депозитарий"), QStringLiteral("recu"), edRecuAcc,
                   edRecuBic, edRecuName));
    pnBuyrRecu->ContentLayout()->addWidget(PartyBlock(pnBuyrRecu->Content(), QStringLiteral("Получатель"),
                                                      QStringLiteral("buyr"), edBuyrAcc, edBuyrBic, edBuyrName));
    InsertAfter(pnAccount2_part2, pnBuyrRecu);

    pnAddInfo = new QGroupBox(QStringLiteral("Дополнительная информация"), this);
    pnAddInfo->setObjectName(QStringLiteral("pnAddInfo"));
    auto* addInfo = new QHBoxLayout(pnAddInfo);
    edAddInfo = TextEdit(pnAddInfo, QStringLiteral("edAddInfo"), QStringLiteral("ADD_INFO"), 254);
    addInfo->addWidget(NewOrder10Label(pnAddInfo, QStringLiteral("Дополнительная\nинформация"), edAddInfo));
    addInfo->addWidget(edAddInfo, 1);
    InsertBelowAfter(pnAutoBorr, pnAddInfo);

    // The section codes decide which columns are required, so leaving either section edit works
    // the checks out again.
    connect(edAccount1_part2, &TCodeEdit::CodeExit, this, &TfrmOrder10View3::SetFinalPartiesChecks);
    connect(edAccount2_part2, &TCodeEdit::CodeExit, this, &TfrmOrder10View3::SetFinalPartiesChecks);
    // The account edits are left out because their texts do not affect which columns are required
    // or disabled; they matter only in SyntaxCheck.
    for (TkvbDBEdit* edit : {edDecuBic, edDecuName, edSellBic, edSellName, edRecuBic, edRecuName, edBuyrBic,
                             edBuyrName})
        connect(edit, &QLineEdit::editingFinished, this, &TfrmOrder10View3::SetFinalPartiesChecks);
    // Folding or unfolding a panel changes the space needed, so the minimum heights are calculated
    // again.
    connect(pnSellDecu, &TCollapsePanel::Resized, this, &TfrmOrder10View3::CalcFormHeight);
    connect(pnBuyrRecu, &TCollapsePanel::Resized, this, &TfrmOrder10View3::CalcFormHeight);
}

TfrmOrder10View3::~TfrmOrder10View3() = default;

QList<TkvbDBEdit*> TfrmOrder10View3::FinalPartyEdits() const
{
    // Must stay in the order of FinalPartyFields, as texts and columns are paired by position:
    // edSellBic is at index 4, and so is sell_bic.
    return {edDecuAcc, edDecuBic, edDecuName, edSellAcc, edSellBic, edSellName,
            edRecuAcc, edRecuBic, edRecuName, edBuyrAcc, edBuyrBic, edBuyrName};
}

void TfrmOrder10View3::OpenBodyOrder(int ADocID)
{
    // The order is opened first, so that the checks at the end are worked out from its sections
    // and texts and not from those of the order shown before.
    TfrmOrder10View2::OpenBodyOrder(ADocID);
    pnSellDecu->SetCollapsed(true);
    pnBuyrRecu->SetCollapsed(true);
    SetFinalPartiesChecks();
}

void TfrmOrder10View3::SetChecks()
{
    TfrmOrder10View2::SetChecks();
    // Drops the checks collected so far, those of the parent included; this page then declares its
    // own full set. Checks added before this call would be lost.
    Checks().Clear();
    AddRequiredCheck(QStringLiteral("CORR_CODE"), QStringLiteral("Депонент"));
    SetTargetAccountChecks();
    AddRequiredCheck(QStringLiteral("DEPONENT_C"), QStringLiteral("Депонент"));
    SetSourceAccountChecks();
    SetFinalPartiesChecks();
    MarkEdits();
}

void TfrmOrder10View3::SetSourceAccountChecks()
{
    AddRequiredCheck(QStringLiteral("DEP_ACC_C"), QStringLiteral("Счет депо"));
    AddRequiredCheck(QStringLiteral("SEC_C"), QStringLiteral("Раздел счета депо"));
}

void TfrmOrder10View3::SetTargetAccountChecks()
{
    AddRequiredCheck(QStringLiteral("COR_ACC_C"), QStringLiteral("Счет депо"));
    AddRequiredCheck(QStringLiteral("COR_SEC_C"), QStringLiteral("Раздел счета депо"));
}

void TfrmOrder10View3::SetFinalPartiesChecks()
{
    // The checks of all twelve columns are removed before new ones are added. Otherwise repeated
    // calls would pile up duplicates and keep requirements of a section no longer chosen.
    const std::vector<TFinalPartyField>& fields = FinalPartyFields();
    QStringList columns;
    for (const TFinalPartyField& field : fields)
        columns << field.column;
    DeleteChecksOfFields(columns);

    // With source "DR01" and target "0001" only buyr_name is required; with the two swapped, all
    // twelve columns are.
    const QStringList required = RequiredFinalPartyColumns(edAccount1_part2->Text(), edAccount2_part2->Text());
    // Texts are trimmed, so a field holding only spaces counts as empty. With the receiver
    // depository's BIC filled and its name empty, recu_name is disabled below.
    QStringList texts;
    for (TkvbDBEdit* edit : FinalPartyEdits())
        texts << GetTextFromComponent(edit).trimmed();
    const QStringList excluded = ExcludedFinalPartyColumns(texts);
    // A column can be in both lists; its required check is then added first and its disabled check
    // second.
    for (const TFinalPartyField& field : fields) {
        if (required.contains(field.column))
            AddRequiredCheck(field.column, field.caption);
        if (excluded.contains(field.column))
            AddDisabledCheck(field.column, field.caption);
    }
    // Brings the marking of the edits in line with the new checks, as this method also runs on its
    // own, outside SetChecks.
    MarkEdits();
}

bool TfrmOrder10View3::CheckFinalPartySide(TkvbDBEdit* depoAcc, TkvbDBEdit* depoBic, TkvbDBEdit* depoName,
                                           TkvbDBEdit* acc, TkvbDBEdit* bic, TkvbDBEdit* name,
                                           const QString& blockName)
{
    const auto text = [](TkvbDBEdit* edit) { return GetTextFromComponent(edit).trimmed(); };
    // The values fill TFinalPartySide by position, the depository's three before the party's
    // three; swapping the groups would compile and reverse the rule.
    const TFinalPartyFaults faults =
        FinalPartySideFaults({text(depoAcc), text(depoBic), text(depoName), text(acc), text(bic), text(name)});
    // The two faults are reported separately and can both appear: a filled depository block with
    // only the party's account gives two messages, the first on all three edits, the second on BIC
    // and name.
    if (faults.partyBlockMissing)
        AddErrorForControls(FinalPartyBlockMessage(blockName), {acc, bic, name});
    if (faults.bicOrNameMissing)
        AddErrorForControls(FinalPartyBicOrNameMessage(blockName), {bic, name});
    return faults.partyBlockMissing || faults.bicOrNameMissing;
}

TErrorType TfrmOrder10View3::SyntaxCheck(int ADocID)
{
    const TErrorType result = TfrmOrder10View2::SyntaxCheck(ADocID);
    // Both sides are checked into variables before they are combined. Calling them inside the ||
    // would skip the receiver's messages whenever the sender has a fault.
    const bool sender = CheckFinalPartySide(edDecuAcc, edDecuBic, edDecuName, edSellAcc, edSellBic, edSellName,
                                            QStringLiteral("Отправитель"));
    const bool receiver = CheckFinalPartySide(edRecuAcc, edRecuBic, edRecuName, edBuyrAcc, edBuyrBic, edBuyrName,
                                              QStringLiteral("Получатель"));
    // A fault on either side turns the result into etError; otherwise the parent's result is
    // passed on unchanged.
    return sender || receiver ? etError : result;
}

int TfrmOrder10View3::GetFormHeight()
{
    int height = 0;
    // isHidden tells whether a panel itself was hidden, so panels count even while the window
    // around them is not yet shown.
    for (QWidget* panel : {pnAddInfo, pnlOrderDealInfo, pnlOrderPackInfo, pnMain()})
        if (!panel->isHidden())
            height += panel->sizeHint().height();
    return height;
}

void TfrmOrder10View3::CalcFormHeight()
{
    QLayout* layout = pnMain()->layout();
    int height = 0;
    for (int i = 0; i < layout->count(); ++i) {
        // Layout items without a widget, such as spacers, give null here and are left out.
        QWidget* block = layout->itemAt(i)->widget();
        // The spacing is added once per visible block: blocks of 100 and 50 with a spacing of 6
        // give 106 + 56 = 162.
        if (block && !block->isHidden())
            height += block->sizeHint().height() + layout->spacing();
    }
    // The inner panel gets the sum of its blocks, while the page's own minimum comes from the size
    // hints of the four outer panels.
    pnMain()->setMinimumHeight(height);
    setMinimumHeight(GetFormHeight());
}
