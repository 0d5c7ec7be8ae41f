/*
 * Edits the credit side of a deal in the row of a neighbouring order page and keeps only the
 * collateral lines in a dataset of its own. OpenFrames closes the page's own row, finds the
 * neighbour, points the data source at its row, then fills the drop-downs and opens the lines.
 * DisableAnketa switches controls and required fields together and empties the data behind them.
 * UpdateEdit writes the neighbour's late changes before the lines, and CloseData puts the data
 * source back on the page's own table.
 */
#include "pages/orders-accounts/AnkOfDealPage.h"

#include "core/Exceptions.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/frames/SecList.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-accounts/Order170Page.h"
#include "pages/orders-accounts/Order170Rules.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

const TPanelDesc kPanels_AnkOfDealPage[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDates", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnCredit", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnState", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnZalog", .kind = Column, .parent = "pnMain", .order = 40},
};

// The names are looked up as strings by the rest of the page: FillDropDown asks for the two
// combos, the constructor for frmSecList1, and DisableAnketa for each name and nameEdit.
// frmSecList1 has no column, because its lines come from a dataset of their own.
const TFieldDesc kFields_AnkOfDealPage[] = {
    {.name = "edCR_DATE_OU", .column = "CR_DATE_OU", .caption = "Дата расчетов при выдаче кредита", .kind = Date,
     .panel = "pnDates", .order = 10},
    {.name = "edCR_DATE_IN", .column = "CR_DATE_IN", .caption = "Дата расчетов при возврате кредита", .kind = Date,
     .panel = "pnDates", .order = 20},
    {.name = "cbADD_PERCEN", .column = "ADD_PERCEN", .caption = "Начисление процентов при погашении кредита",
     .kind = Combo, .panel = "pnDates", .order = 30},
    {.name = "edCURR_CREDI", .column = "CURR_CREDI", .caption = "Валюта кредита", .kind = Code, .panel = "pnCredit",
     .order = 10, .length = 3, .codeField = "CURRENCY_CODE", .nameField = "NAME", .dialogCaption = "Валюты",
     .sql = "select CURRENCY_CODE, NAME from currencies", .nameEdit = "edCURR_CREDI_NAME"},
    {.name = "edSUM_CREDIT", .column = "SUM_CREDIT", .caption = "Сумма кредита", .kind = Decimal,
     .panel = "pnCredit", .order = 20, .precision = 13, .scale = 2},
    {.name = "edRATE_CREDI", .column = "RATE_CREDI", .caption = "Ставка (цена) \nкредита", .kind = Decimal,
     .panel = "pnCredit", .order = 30, .precision = 12, .scale = 3},
    {.name = "cbSTATE_DEAL", .column = "STATE_DEAL", .caption = "Состояние сделки", .kind = Combo,
     .panel = "pnState", .order = 10},
    {.name = "frmSecList1", .kind = Frame, .panel = "pnZalog", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
};

const TPageTable kTable_AnkOfDealPage{.id = "ANK_DEAL_1",
                                      .table = "order170",
                                      .tabCaption = "Анкета сделки",
                                      .panels = kPanels_AnkOfDealPage,
                                      .fields = kFields_AnkOfDealPage};
const TPageTable* const kTables_AnkOfDealPage[] = {&kTable_AnkOfDealPage};

// The collateral lines of the questionnaire ("Y"), apart from the transferred securities ("N").
const QString kCollateralDirection = QStringLiteral("Y");

// The credit-deal columns a switched-off questionnaire empties.
const QStringList& ClearedColumns()
{
    // These are the seven columns bound in kFields_AnkOfDealPage. A column added there is emptied
    // on switching off only if it is listed here too.
    static const QStringList columns{QStringLiteral("ADD_PERCEN"), QStringLiteral("CR_DATE_IN"),
                                     QStringLiteral("CR_DATE_OU"), QStringLiteral("CURR_CREDI"),
                                     QStringLiteral("SUM_CREDIT"), QStringLiteral("RATE_CREDI"),
                                     QStringLiteral("STATE_DEAL")};
    return columns;
}

} // namespace

TPageDescription AnkOfDealDescription()
{
    return ReadPageDescription(kTables_AnkOfDealPage, kDealQuestionnaireId);
}

void RegisterAnkOfDealPage(TOrderEditorFactory& registry)
{
    registry.RegisterEditorOnce(kDealQuestionnaireId, DescribedPageClass<TfrmAnkOfDealView>(AnkOfDealDescription()));
}

TfrmAnkOfDealView::TfrmAnkOfDealView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    frmSecList1 = Control<TfrmSecList>(QStringLiteral("frmSecList1"));
}

TfrmAnkOfDealView::~TfrmAnkOfDealView()
{
    Unhook();
    // The call resolves to this class's CloseData, as the object still has this type here. An
    // exception leaving a destructor would end the program, so a std::exception stops here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A page going away closes what it can.
    }
}

void TfrmAnkOfDealView::FillDropDown(const char* control, const char* table, const QString& sql)
{
    auto* box = Control<TDBComboBox>(QString::fromLatin1(control));
    box->clear();
    box->Values.clear();
    // Values and the visible items run in parallel, entry n of one belonging to entry n of the
    // other, so both are always extended together. Entry 0 is blank in both and stands for an
    // empty column.
    box->addItem(QString());
    box->Values << QString();
    TPooledQuery pooled;
    // A database without the code list offers none. The probe's answer is
    // read as a boolean: its text is the dataset's ("True"), not the server's.
    if (!pooled.Open(QStringLiteral("select to_regclass(:P0) is not null"), {QString::fromLatin1(table)})
             .Fields(0)
             .AsBoolean())
        return;
    // The probe's query object is used again here, so its answer has to be read before this point.
    TKVBQuery& query = pooled.Open(sql, {});
    for (query.First(); !query.Eof(); query.Next()) {
        box->Values << query.Fields(0).AsString().trimmed();
        box->addItem(query.Fields(1).AsString().trimmed());
    }
    // The data source already points at the sibling's row while the list is being built, so the
    // box is refreshed once its entries are complete.
    box->DataChange();
}

void TfrmAnkOfDealView::OpenFrames(int ADocID)
{
    // The row is the order page's: whatever opening put into a row of the
    // page's own is dropped, and the own row closed.
    if (tblOrder().Active()) {
        tblOrder().CancelBatch();
        tblOrder().Close();
    }
    // Cleared first, so that a reopening that finds no partner does not keep the previous one.
    FSibling = nullptr;
    if (BodyList)
        for (const QString& id : DealQuestionnaireSiblings())
            if (BodyList->ViewExists(id)) {
                // The first listed view of the right class wins. A view of another class gives
                // null from the cast, and the search goes on.
                FSibling = dynamic_cast<TfrmOrder170BaseView*>(BodyList->VBN(id));
                if (FSibling)
                    break;
            }
    if (!FSibling)
        throw Exception(QStringLiteral("Анкета сделки не может соседствовать c поручением."));
    // From here on the bound controls show and change the sibling's row, so this comes before the
    // drop-downs and the checks.
    ds().SetDataSet(&FSibling->tblOrder());
    TabName = QStringLiteral("Анкета сделки");
    FillDropDown("cbADD_PERCEN", "o_add_percent", QStringLiteral("select add_percent, description from o_add_percent order by 1"));
    FillDropDown("cbSTATE_DEAL", "o_state_deal", QStringLiteral("select state_deal, description from o_state_deal order by 1"));
    frmSecList1->OpenSecList(ADocID, slZalog, kCollateralDirection, qrPositive);
    // The page starts as enabled, with variant "2". If the sibling reports a questionnaire,
    // DisableAnketa(false) finds no change and returns; if not, DisableAnketa(true) runs the whole
    // switch-off, including the emptying on an editable order.
    FDisabled = false;
    ClearRequiredMarks();
    ApplyVariantChecks(QStringLiteral("2"));
    DisableAnketa(!FSibling->AnketExists());
    if (OrderReadOnly())
        frmSecList1->ReadOnlyMode();
}

void TfrmAnkOfDealView::DisableAnketa(bool disable)
{
    if (disable == FDisabled)
        return;
    // The collateral frame is one of these fields, so it is switched as well. edCURR_CREDI_NAME is
    // only the companion of edCURR_CREDI, not a field with an entry of its own, and needs the
    // second call.
    for (const TFieldDesc& field : Description().fields) {
        Control(QString::fromLatin1(field.name))->setEnabled(!disable);
        if (*field.nameEdit)
            Control(QString::fromLatin1(field.nameEdit))->setEnabled(!disable);
    }
    FDisabled = disable;
    ClearRequiredMarks();
    ApplyVariantChecks(disable ? QStringLiteral("1") : QStringLiteral("2"));
    // Only switching off an editable order goes on to change data. Switching on again brings back
    // the controls but not the emptied values.
    if (!disable || !FSibling || !FSibling->CanEditBody())
        return;
    if (frmSecList1->tblSecList().Active())
        frmSecList1->DelAllLines();
    TKVBBatchQuery& body = FSibling->tblOrder();
    for (const QString& column : ClearedColumns()) {
        TField& field = body.FieldByName(column);
        if (!field.IsNull())
            field.SetValue(QVariant());
    }
}

bool TfrmAnkOfDealView::CheckTabular(TListError&)
{
    // A switched-off questionnaire has nothing to check. Otherwise each result except etError
    // counts as passed.
    if (FDisabled)
        return true;
    return frmSecList1->SyntaxCheck(PageIndex, QStringLiteral("2")) != etError;
}

void TfrmAnkOfDealView::UpdateEdit()
{
    if (!FDisabled && FSibling) {
        FSibling->SetFieldDefault(QStringLiteral("SUM_CREDIT"), QStringLiteral("0"));
        FSibling->SetFieldDefault(QStringLiteral("RATE_CREDI"), QStringLiteral("0"));
    }
    // Only an open line list takes part; if it is closed, the list stays empty and no line state
    // is kept.
    std::vector<TKVBBatchQuery*> details;
    if (frmSecList1->tblSecList().Active())
        details.push_back(&frmSecList1->tblSecList());
    // The lines' state and their modified mark are taken before either write. If one of the writes
    // throws, both are put back before the exception goes on, so the lines still count as unsaved.
    TBatchState pending(details);
    const bool linesModified = frmSecList1->IsModified();
    try {
        // The order page wrote the row before; what was set here since goes too.
        if (FSibling && FSibling->tblOrder().Active() && FSibling->IsModified())
            FSibling->tblOrder().UpdateBatch(arAll);
        if (frmSecList1->tblSecList().Active())
            frmSecList1->Store();
    } catch (...) {
        pending.Restore();
        frmSecList1->SetModified(linesModified);
        throw;
    }
}

void TfrmAnkOfDealView::CancelEdit()
{
    // Pending line changes are dropped before the dataset closes. The modified mark is lowered
    // even when the lines were not open.
    if (frmSecList1->tblSecList().Active()) {
        frmSecList1->tblSecList().CancelBatch();
        frmSecList1->tblSecList().Close();
    }
    frmSecList1->SetModified(false);
    TfrmDescribedPage::CancelEdit();
}

bool TfrmAnkOfDealView::IsModified()
{
    return TfrmDescribedPage::IsModified() || frmSecList1->IsModified();
}

void TfrmAnkOfDealView::CloseData()
{
    if (frmSecList1 && frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().Close();
    // The data source leaves the sibling's row before the base class closes its data, so closing
    // this page works on its own table.
    ds().SetDataSet(&tblOrder());
    TfrmDescribedPage::CloseData();
}
