/*
 * Describes the requisites page of a sale agreement in two forms and drives its frames. Static
 * tables declare the panels and frames, the later form adding guarantor blocks to the base one,
 * and the page object finds its frames by name among the built controls. OpenFrames points the
 * page at the text page's agreement row and opens each frame's requisites row; OnPageEnter then
 * tells the blocks their parties. Saving and cancelling reach only the requisites rows, since the
 * text page writes the agreement row.
 */
#include "pages/transit/agreements/SaleRequisitesPages.h"

#include "core/Exceptions.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/DataSource.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/agreements/SaleAgreementRules.h"
#include "pages/transit/agreements/SaleRequisitesFrames.h"

#include <QGroupBox>
#include <QLabel>
#include <QList>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The clearing organisation of every sale agreement: the depository itself.
const char kClearingCode[] = "KVB000000000";

// The group caption is provisional: OpenFrames replaces it with one that carries the section
// number.
const TPanelDesc kRequisitesPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbClearOrgProp", .kind = Group, .caption = " Реквизиты Клиринговой Организации", .parent = "pnMain",
     .order = 10},
};

// A party block gets its role from its make function, and the role decides its columns and
// captions. The names must match those the page's constructor looks up.
const TFieldDesc kRequisitesFields[] = {
    {.name = "ClirBankPropsF", .kind = Frame, .panel = "gbClearOrgProp", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_BankPropsF(parent); }},
    {.name = "With_Trzt_RekvF", .kind = Frame, .panel = "pnMain", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_RekvF(parent, rtSeller); }},
    {.name = "Dep_Trzt_RekvF", .kind = Frame, .panel = "pnMain", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_RekvF(parent, rtBuyer); }},
};

const TPageTable kRequisitesPage{.id = "trz_agr2",
                                 .tabCaption = "Реквизиты",
                                 .panels = kRequisitesPanels,
                                 .fields = kRequisitesFields};

// The later form: the guarantors' blocks, each in a panel of its own.
const TPanelDesc kGuarantorPanels[] = {
    {.name = "pnWithRepr", .kind = Column, .parent = "pnMain", .order = 40},
    {.name = "pnDepRepr", .kind = Column, .parent = "pnMain", .order = 50},
};

// Each guarantor block sits alone in its panel, so OnPageEnter can hide one without the other.
// Panel orders 40 and 50 follow the seller's 20 and the buyer's 30.
const TFieldDesc kGuarantorFields[] = {
    {.name = "With_Rep_Trzt_RekvF", .kind = Frame, .panel = "pnWithRepr", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_RekvF(parent, rtSellerRepresent); }},
    {.name = "Dep_Rep_Trzt_RekvF", .kind = Frame, .panel = "pnDepRepr", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_RekvF(parent, rtBuyerRepresent); }},
};

// The guarantor panels name pnMain as their parent, and that panel is declared only by the base
// page.
const TPageTable kGuarantorsPage{.id = "trz_agr2_2",
                                 .base = "trz_agr2",
                                 .panels = kGuarantorPanels,
                                 .fields = kGuarantorFields};

// Both tables are passed for either form, because the later page refers to the earlier one as its
// base.
const TPageTable* const kTables_SaleRequisitesPages[] = {&kRequisitesPage, &kGuarantorsPage};

} // namespace

TPageDescription SaleRequisitesDescription()
{
    return ReadPageDescription(kTables_SaleRequisitesPages, QStringLiteral("trz_agr2"));
}

TPageDescription SaleRequisitesGuarantorsDescription()
{
    return ReadPageDescription(kTables_SaleRequisitesPages, QStringLiteral("trz_agr2_2"));
}

TTrzt_Agreement_Sell2F::TTrzt_Agreement_Sell2F(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    TableName = QStringLiteral("tranzit_doc_agr_sell");
    ClirBankPropsF = Control<TTrzt_BankPropsF>(QStringLiteral("ClirBankPropsF"));
    ClirBankPropsF->lbCode->setText(QStringLiteral("Счет КВБ"));
    With_Trzt_RekvF = Control<TTrzt_RekvF>(QStringLiteral("With_Trzt_RekvF"));
    Dep_Trzt_RekvF = Control<TTrzt_RekvF>(QStringLiteral("Dep_Trzt_RekvF"));
    // The earlier form describes no guarantor frames, so Blocks tests for a null pointer before
    // using these.
    With_Rep_Trzt_RekvF = Control<TTrzt_RekvF>(QStringLiteral("With_Rep_Trzt_RekvF"));
    Dep_Rep_Trzt_RekvF = Control<TTrzt_RekvF>(QStringLiteral("Dep_Rep_Trzt_RekvF"));
}

TTrzt_Agreement_Sell2F::~TTrzt_Agreement_Sell2F()
{
    Unhook();
}

bool TTrzt_Agreement_Sell2F::LaterForm() const
{
    return Description().id == QLatin1String("trz_agr2_2");
}

QString TTrzt_Agreement_Sell2F::GetPrefix(TBankPropType CurType, TRoleType RoleType) const
{
    return RequisitesSectionPrefix(LaterForm(), CurType, RoleType);
}

QList<TTrzt_RekvF*> TTrzt_Agreement_Sell2F::Blocks() const
{
    // The later form declares both guarantor blocks together, so testing one pointer covers both.
    // Membership follows the form and not visibility: a hidden guarantor block is still in the
    // list.
    QList<TTrzt_RekvF*> blocks{With_Trzt_RekvF, Dep_Trzt_RekvF};
    if (With_Rep_Trzt_RekvF)
        blocks << With_Rep_Trzt_RekvF << Dep_Rep_Trzt_RekvF;
    return blocks;
}

QString TTrzt_Agreement_Sell2F::SetSqlOrder()
{
    // The page's own row is never used: the text page's row is the body.
    return QStringLiteral("select * from tranzit_doc_agr_sell where tranzit_doc_id = %1").arg(FTrztDocID);
}

void TTrzt_Agreement_Sell2F::OpenFrames(int)
{
    if (tblOrder().Active()) {
        tblOrder().CancelBatch();
        tblOrder().Close();
    }
    if (!BodyList)
        throw Exception(QStringLiteral("Форма \"trz_agr_text\" не найдена"));
    TfrmBaseOrderView* text = BodyList->VBN(QStringLiteral("trz_agr_text"));
    // Edits made through this page's controls land in the very row that the text page holds and
    // writes.
    ds().SetDataSet(&text->tblOrder());
    // The steps build on each other: the id gives the currency kind, and the kind gives the
    // section numbers and the requisites table. Without a parameter store the id is 0.
    FTrztDocID = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocID"), 0) : 0;
    const bool readOnly = OrderReadOnly();
    FCurType = GetAgreementKind(FTrztDocID) ? bptCurrency : bptRuble;
    const QString clearing = GetPrefix(FCurType, rtClearing);
    ClirBankPropsF->OpenBodyOrder(FTrztDocID, FCurType, readOnly, clearing + QStringLiteral(".1"), rtClearing);
    // This party is fixed, so it is named at once; the other blocks get theirs in OnPageEnter from
    // the agreement row. With section "5" the group title starts with 5 and the requisites are
    // opened under 5.1.
    ClirBankPropsF->OnShow(QString::fromLatin1(kClearingCode), QString());
    if (auto* group = Control<QGroupBox>(QStringLiteral("gbClearOrgProp")))
        group->setTitle(QStringLiteral(" %1. Реквизиты Клиринговой Организации").arg(clearing));
    for (TTrzt_RekvF* block : Blocks())
        block->OpenBodyOrder(GetPrefix(FCurType, block->RoleType()), readOnly, FTrztDocID, FCurType);
    ClearRequiredMarks();
    ApplyVariantChecks(QStringLiteral("1"));
    // Reset last, so that nothing set while opening counts as the user's change.
    Modified = false;
}

void TTrzt_Agreement_Sell2F::OnPageEnter()
{
    TDataSet* body = ds().DataSet();
    if (body && body->Active()) {
        // Must come before the blocks are entered: they fill in address, location and account
        // owner only when the row is not in browse state. A read-only document is not switched to
        // editing.
        if (!OrderReadOnly() && body->State() == dsBrowse)
            body->Edit();
        const TDataSetAgreementRow row(*body);
        for (TTrzt_RekvF* block : {With_Trzt_RekvF, Dep_Trzt_RekvF}) {
            const TRequisitesParty party = RequisitesParty(row, block->DataPrefix());
            block->OnPageEnter(party.code, party.inn);
        }
        if (LaterForm()) {
            // A guarantor is identified by code alone, so no INN is passed, and without a code its
            // panel is hidden. The form height is calculated after visibility is settled.
            const QString withGuarantor = row.Value(QStringLiteral("with_rep_deponent_code"));
            const QString depGuarantor = row.Value(QStringLiteral("dep_rep_deponent_code"));
            With_Rep_Trzt_RekvF->OnPageEnter(withGuarantor, QString());
            Dep_Rep_Trzt_RekvF->OnPageEnter(depGuarantor, QString());
            Control(QStringLiteral("pnWithRepr"))->setVisible(!withGuarantor.isEmpty());
            Control(QStringLiteral("pnDepRepr"))->setVisible(!depGuarantor.isEmpty());
            CalcFormHeight();
        }
    }
    TfrmDescribedPage::OnPageEnter();
}

void TTrzt_Agreement_Sell2F::UpdateEdit()
{
    // The agreement row is written by the text page; the requisites rows here.
    ClirBankPropsF->UpdateEdit();
    for (TTrzt_RekvF* block : Blocks())
        block->UpdateEdit();
}

bool TTrzt_Agreement_Sell2F::IsModified()
{
    // The page's own flag is separate from the requisites rows, each of which tracks its own
    // changes. The first one found changed settles the answer.
    if (Modified || ClirBankPropsF->IsModified())
        return true;
    for (TTrzt_RekvF* block : Blocks())
        if (block->IsModified())
            return true;
    return false;
}

// Drops only the requisites batches; the shared agreement row is left untouched.
void TTrzt_Agreement_Sell2F::CancelEdit()
{
    ClirBankPropsF->CancelEdit();
    for (TTrzt_RekvF* block : Blocks())
        block->TrztBankPropsF->CancelEdit();
}

void TTrzt_Agreement_Sell2F::CloseData()
{
    ClirBankPropsF->CloseData();
    for (TTrzt_RekvF* block : Blocks())
        block->TrztBankPropsF->CloseData();
    // Lets go of the text page's row before the base class closes its data, so the page no longer
    // refers to a data set it does not own.
    ds().SetDataSet(&tblOrder());
    TfrmDescribedPage::CloseData();
}
