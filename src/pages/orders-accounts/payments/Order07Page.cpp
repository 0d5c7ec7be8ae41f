/*
 * Runs the page of an order that carries payment requisite sets and the security lines under each
 * set. OpenFrames loads both into batch queries, and the add, edit, copy and delete commands
 * change them locally until UpdateEdit sends sets, lines and body in that order. The page's
 * version and the destination in the body decide which list is shown, which buttons work and which
 * checks apply, so a change of either the sets or the destination is followed by a refresh. The
 * current record of the sets query is what the commands act on; FFlag stays false while the page
 * is loading.
 */
#include "pages/orders-accounts/payments/Order07Page.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "directories/requisites/PaymentRequisitions.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/CheckToDestination.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/ports/HelpFiles.h"
#include "pages/orders-accounts/payments/Order07SetsFrame.h"
#include "pages/orders-accounts/payments/PaymentRequisitions2.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QTreeWidget>

#include <functional>
#include <tuple>

namespace {

// The parameters are spelled differently in the two statements, docID here and DocID below;
// OpenFrames passes each name in its own spelling.
const QString kSetsSql_Order07Page = QStringLiteral("select * from o07_payment_req where doc_id = :docID");
const QString kLinesSql_Order07Page = QStringLiteral("select * from o07_pay_req_sec where doc_id = :DocID");
const QString kPayReqId_Order07Page = QStringLiteral("pay_req_id");
const QString kPropCurr_Order07Page = QStringLiteral("prop_curr");
const QString kDestination_Order07Page = QStringLiteral("destinatio");

// A missing column gives the same empty text as a blank one. Trimming lets padded values be
// compared directly with the kind codes.
QString Order07FieldText(const TDataSet& rows, const char* field)
{
    const TField* found = rows.FindField(QString::fromLatin1(field));
    return found ? found->AsString().trimmed() : QString();
}

TBankPropType Order07PropType(TOrder07Kind kind)
{
    switch (kind) {
    case TOrder07Kind::Ruble:
        return bptRuble;
    case TOrder07Kind::Currency:
        return bptCurrency;
    case TOrder07Kind::Clearing:
        return bptCliring;
    case TOrder07Kind::Deregistration:
        return bptDeregistration;
    }
    // Reached only by a value outside the four enumerators, which is then treated as ruble.
    return bptRuble;
}

// The sets' and lines' current rows and filters, given back after a walk.
class TOrder07Walk
{
public:
    // Takes the filter, its on/off state and the place before the caller touches them. An empty
    // dataset has no row to mark, so it gets a default bookmark.
    explicit TOrder07Walk(TDataSet& rows)
        : m_rows(rows), m_filter(rows.Filter()), m_filtered(rows.Filtered()),
          m_place(rows.IsEmpty() ? TBookmark() : rows.GetBookmark())
    {
    }
    // The filter goes back before the bookmark, so that the place is looked for among the rows the
    // user had in view. Nothing may leave a destructor, above all while another exception is
    // already unwinding.
    ~TOrder07Walk()
    {
        try {
            if (m_rows.Filter() != m_filter)
                m_rows.SetFilter(m_filter);
            if (m_rows.Filtered() != m_filtered)
                m_rows.SetFiltered(m_filtered);
            // The marked row may have been deleted during the walk; the cursor then stays where
            // the walk left it.
            if (!m_rows.IsEmpty() && m_rows.BookmarkValid(m_place))
                m_rows.GotoBookmark(m_place);
        } catch (const std::exception&) {
            // The walk's rows stay where they are.
        }
    }

private:
    // Held by reference, so the dataset must outlive the walk. Callers keep the walk in a narrow
    // scope where the restored state is needed straight afterwards.
    TDataSet& m_rows;
    QString m_filter;
    bool m_filtered;
    TBookmark m_place;
};

// Keeps no state, so one object can serve several open pages. The cast below holds only if these
// rules are given to TfrmOrder07Page and to no other page.
class TOrder07PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        auto& page = static_cast<TfrmOrder07Page&>(described);
        // Values set while the body is being opened are not the user's edits and must not raise
        // questions or clear fields.
        if (page.OpeningBody())
            return;
        if (control == QLatin1String("ceRekvizitAssignment")) {
            if (event == TControlEvent::Entered)
                page.DestinationEntered();
            else if (event == TControlEvent::Changed)
                page.DestinationChanged();
            else if (event == TControlEvent::Left)
                page.DestinationExit();
        } else if (control == QLatin1String("ceDestinationDel") && event == TControlEvent::Left) {
            // Leaving this field can change neither the sets nor the destination, so the buttons
            // and the visible list are refreshed but the tree is not rebuilt.
            page.UpdateButtons();
            page.ShowGrid();
        }
    }
};

} // namespace

const IPageRules& Order07PageRules()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the pages that hold it.
    static const TOrder07PageRules rules;
    return rules;
}

// The version is read through Description(), since the parameter has already been moved into the
// base by then.
TfrmOrder07Page::TfrmOrder07Page(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FVersion(Order07Version(Description().id)),
      FPayReq(std::make_unique<TKVBBatchQuery>()), FPayReqSec(std::make_unique<TKVBBatchQuery>())
{
    frmSets = Control<TOrder07SetsFrame>(QStringLiteral("frmSets"));
    ceAnketCode = Control<TDBCodeEdit>(QStringLiteral("ceAnketCode"));
    ceRekvizitAssignment = Control<TDBCodeEdit>(QStringLiteral("ceRekvizitAssignment"));
    ceDestinationDel = Control<TDBCodeEdit>(QStringLiteral("ceDestinationDel"));
    // Not each version's page has this control or the ones after it; the code that uses them tests
    // for null first where the page may lack them.
    rgChange = Control<QComboBox>(QStringLiteral("rgChange"));
    cbCorporateCode = Control<QComboBox>(QStringLiteral("cbCorporateCode"));
    edFixingDate = Control(QStringLiteral("edFixingDate"));
    FPayReq->SetName(QStringLiteral("qrPayReq"));
    // A set is known by its order and number. A line adds its own number to these, so pay_req_id
    // is what ties a line to its set.
    FPayReq->SetKeyFields(QStringLiteral("doc_id;pay_req_id"));
    FPayReqSec->SetName(QStringLiteral("qrPayReqSec"));
    FPayReqSec->SetKeyFields(QStringLiteral("doc_id;pay_req_id;pay_req_sec_id"));

    // A command's failure is the user's message; the buttons follow what is left.
    const auto command = [this](QPushButton* button, std::function<void()> action) {
        // The action is captured by copy because it must live as long as the connection, well
        // after the constructor has returned.
        connect(button, &QPushButton::clicked, this, [this, action] { Reporting(action); });
    };
    command(frmSets->bt_Add, [this] { AddSet(kOrder07Ruble); });
    command(frmSets->bt_AddCurr, [this] { AddSet(kOrder07Currency); });
    command(frmSets->btnCLR, [this] { AddSet(kOrder07Clearing); });
    command(frmSets->btnDeregister, [this] { AddSet(kOrder07Deregistration); });
    command(frmSets->bt_Edit, [this] { EditSet(); });
    command(frmSets->bt_Del, [this] { DeleteSet(); });
    command(frmSets->btnCopy, [this] { CopySet(); });
    command(frmSets->btHelp, [] { OpenHelpPage(QStringLiteral("BANK_CLR")); });
    for (TFiltereddxDBGrid* grid : {frmSets->grdPaymentReq, frmSets->grdCliring, frmSets->grdDeregistration})
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
            // A double click follows the Edit button, so a set that cannot be edited by the button
            // cannot be opened this way either.
            if (!FPayReq->IsEmpty() && frmSets->bt_Edit->isEnabled())
                Reporting([this] { EditSet(); });
        });
    // Moving through the tree moves the sets query to the same set, which the commands then work
    // on.
    connect(frmSets->tlRequisitionList, &QTreeWidget::currentItemChanged, this,
            [this] { Reporting([this] { LocateFocusedSet(); }); });
    connect(frmSets->tlRequisitionList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (frmSets->bt_Edit->isEnabled())
            Reporting([this] { EditSet(); });
    });
    // The activated signal comes from the user's choice only, so setting the value in code does
    // not bring up the warning.
    if (rgChange)
        connect(rgChange, &QComboBox::activated, this, [this] { Reporting([this] { ActionChanged(); }); });
    if (cbCorporateCode) {
        connect(cbCorporateCode->lineEdit(), &QLineEdit::editingFinished, this,
                [this] { Reporting([this] { CorporateCodeExit(); }); });
        // An editable combo box can receive focus itself or through its line edit, so both are
        // watched.
        cbCorporateCode->installEventFilter(this);
        cbCorporateCode->lineEdit()->installEventFilter(this);
    }
    // A first choice by version alone; ShowGrid decides again once the destination is known.
    frmSets->grdPaymentReq->setVisible(FVersion == 1);
    frmSets->tlRequisitionList->setVisible(FVersion > 1);
    // Tooltip events of an item view arrive at its viewport, not at the tree itself.
    if (FVersion > 1)
        frmSets->tlRequisitionList->viewport()->installEventFilter(this);
}

// Slots run their work through here, so that a failed query or dialog ends as a message and no
// exception reaches Qt's event loop.
void TfrmOrder07Page::Reporting(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

TfrmOrder07Page::~TfrmOrder07Page()
{
    Unhook();
    try {
        // Within a destructor the virtual call resolves to this class's own CloseData, which
        // closes the lines, the sets and then the base's data.
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// A closed body, an empty one, a missing column and a blank value all read as empty text, so
// callers need no checks of their own.
QString TfrmOrder07Page::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

QString TfrmOrder07Page::Destination() const
{
    return BodyText(kDestination_Order07Page);
}

// Gives one entry per set in list order and keeps repeats: two ruble sets and a clearing set make
// three entries. The walk puts the current set back, so this may be called in the middle of a
// command.
QStringList TfrmOrder07Page::Kinds() const
{
    QStringList kinds;
    TKVBBatchQuery& sets = *FPayReq;
    if (!sets.Active())
        return kinds;
    TOrder07Walk walk(sets);
    for (sets.First(); !sets.Eof(); sets.Next())
        kinds << Order07FieldText(sets, "prop_curr");
    return kinds;
}

// The order matters: the queries are opened first, then the counters and defaults are set, then
// the list is bound and filled, and the buttons come last because they depend on the sets and the
// destination.
void TfrmOrder07Page::OpenFrames(int ADocID)
{
    FReqModified = false;
    // Stays false until the last line, so that the DestinationChanged call below marks the fields
    // without clearing destin_del in an order that is merely being opened.
    FFlag = false;
    FReadOnlyMode = OrderReadOnly();
    for (auto [query, sql, param] :
         {std::tuple{FPayReq.get(), kSetsSql_Order07Page, QStringLiteral("docID")},
          std::tuple{FPayReqSec.get(), kLinesSql_Order07Page, QStringLiteral("DocID")}}) {
        query->Close();
        query->SetConnection(ThreadDU().prior());
        // In batch mode posted rows stay local until UpdateEdit sends them. An order that cannot
        // be edited is opened read-only instead.
        query->SetLockType(FReadOnlyMode ? ltReadOnly : ltBatchOptimistic);
        query->SetSQLText(sql);
        query->ParamByName(param).Value = ADocID;
        query->Open();
    }
    std::vector<int> setIds, lineIds;
    for (FPayReq->First(); !FPayReq->Eof(); FPayReq->Next())
        setIds.push_back(FPayReq->FieldByName(kPayReqId_Order07Page).AsInteger());
    for (FPayReqSec->First(); !FPayReqSec->Eof(); FPayReqSec->Next())
        lineIds.push_back(FPayReqSec->FieldByName(QStringLiteral("pay_req_sec_id")).AsInteger());
    // The counters hold the last number taken and are raised before use: with FReqID at 4 the next
    // set becomes 5.
    const TOrder07Numbers numbers = Order07Numbers(setIds, lineIds);
    FReqID = numbers.reqId;
    FReqSecID = numbers.reqSecId;
    // The loops above left both queries past their last row, so they are brought back to the first
    // one.
    FPayReq->First();
    FPayReqSec->First();
    if (TField* kind = FPayReq->FindField(kPropCurr_Order07Page))
        kind->OnGetText = [](const TField& field, bool) { return Order07KindCaption(field.AsString().trimmed()); };
    // The action group of the later versions is hidden: the action stays "Ввод".
    if (!FReadOnlyMode && BodyText(QStringLiteral("change")).isEmpty() && BeginEditBody())
        tblOrder().FieldByName(QStringLiteral("change")).SetAsString(kOrder07Enter);
    // UpdateButtons returns at once for a read-only order, so the buttons are switched off here.
    // The Edit button is left out, as sets may still be opened for viewing.
    if (FReadOnlyMode)
        for (QPushButton* button : {frmSets->bt_Del, frmSets->bt_Add, frmSets->bt_AddCurr, frmSets->btnDeregister,
                                    frmSets->btnCLR, frmSets->btnCopy})
            button->setEnabled(false);
    frmSets->BindSets(FPayReq.get());
    // Gives DestinationExit a value to compare with and to return to, even before the field has
    // been entered.
    FPrevDestination = Destination();
    FillRequisitionList();
    ShowGrid();
    if (FVersion > 1 && !FReadOnlyMode)
        DestinationChanged();
    UpdateButtons();
    FFlag = true;
}

void TfrmOrder07Page::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    // Fills in the initiator only when the code is blank, so a code already present is kept.
    // Nothing is written if the body cannot be put into edit mode.
    if (!FReadOnlyMode && DocParamStore && BodyText(QStringLiteral("person_cod")).isEmpty() && BeginEditBody())
        tblOrder().FieldByName(QStringLiteral("person_cod")).SetAsString(DocParamStore->GetPBNS(QStringLiteral("Initiator")));
}

// Tooltips over the tree are handled here in full and go no further. The focus event only triggers
// the loading of the list and is then passed on to the base.
bool TfrmOrder07Page::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched == frmSets->tlRequisitionList->viewport()) {
        ShowTreeHint(static_cast<QHelpEvent&>(*event));
        return true;
    }
    // The references of the corporate actions are read when the list is first entered.
    if (event->type() == QEvent::FocusIn && cbCorporateCode && cbCorporateCode->count() == 0
        && (watched == cbCorporateCode || watched == cbCorporateCode->lineEdit())) {
        // Adding items to an empty combo box can change its text, so what was typed is kept and
        // written back, with the box's own signals held off meanwhile.
        const QString typed = cbCorporateCode->currentText();
        auto references = OpenParamQuery(QStringLiteral("select reference from ol_corp_actions order by reference"), {});
        QStringList items;
        for (references->First(); !references->Eof(); references->Next())
            items << references->Fields(0).AsString().trimmed();
        const QSignalBlocker quiet(cbCorporateCode);
        cbCorporateCode->addItems(items);
        cbCorporateCode->setEditText(typed);
    }
    return TfrmDescribedPage::eventFilter(watched, event);
}

void TfrmOrder07Page::ShowTreeHint(const QHelpEvent& help)
{
    QTreeWidget* tree = frmSets->tlRequisitionList;
    const QTreeWidgetItem* node = tree->itemAt(help.pos());
    const int column = tree->columnAt(help.pos().x());
    // A top-level node is a set. Its caption sits in column 0 but spans the whole row, so it is
    // measured against the viewport's width, while a line's text is measured against its own
    // column.
    const bool setLine = node && !node->parent();
    const QString text = node ? node->text(setLine ? 0 : column).trimmed() : QString();
    const int columnWidth = setLine ? tree->viewport()->width() : tree->columnWidth(column);
    if (!ParamStore() || !ParamStore()->GetPBNB(QStringLiteral("ShowGridHints")) || text.isEmpty()
        || !Order07TreeHintShown(setLine, tree->fontMetrics().horizontalAdvance(text), columnWidth)) {
        QToolTip::hideText();
        return;
    }
    const QFontMetrics metrics(QToolTip::font());
    // The hint is wrapped at half the screen's width; without a screen 1024 pixels are assumed,
    // which gives lines of up to 512.
    const int half = (tree->screen() ? tree->screen()->availableGeometry().width() : 1024) / 2;
    const QString lines =
        Order07HintLines(text, half, [&](const QString& line) { return metrics.horizontalAdvance(line); });
    QRect cell = tree->visualItemRect(node);
    // The rectangle is narrowed to the cell under the mouse, because the tooltip closes when the
    // mouse leaves it. Without this the hint of one column would stay up over the next.
    if (!setLine)
        cell.setLeft(tree->header()->sectionViewportPosition(column)), cell.setWidth(columnWidth);
    QToolTip::showText(help.globalPos() + QPoint(0, 20), lines, tree->viewport(), cell, 3000);
}

// True means that the sets query stands on the set to work on. The flat grids are bound to the
// query and need no search; false comes only from a failed search for the tree's node.
bool TfrmOrder07Page::LocateFocusedSet()
{
    if (FVersion == 1 || !frmSets->tlRequisitionList->isVisible())
        return true;
    const QTreeWidgetItem* node = frmSets->tlRequisitionList->currentItem();
    if (!node || FPayReq->IsEmpty())
        return true;
    // A line's node leads to its parent set, so commands work with either kind of node selected.
    return FPayReq->Locate(kPayReqId_Order07Page, TOrder07SetsFrame::NodeSet(node));
}

// Leaves the new record unposted, so that the caller can either post it or hand it to the dialog.
// Only a ruble set gets its currency here.
void TfrmOrder07Page::AppendSet(const QString& propCurr)
{
    FPayReq->Append();
    FPayReq->FieldByName(kPayReqId_Order07Page).SetAsInteger(++FReqID);
    if (propCurr == kOrder07Ruble)
        FPayReq->FieldByName(QStringLiteral("currency_c")).SetAsString(QStringLiteral("RUB"));
    FPayReq->FieldByName(kPropCurr_Order07Page).SetAsString(propCurr);
    FPayReq->FieldByName(QStringLiteral("doc_id")).SetAsInteger(DocID);
}

void TfrmOrder07Page::AddSet(const QString& propCurr)
{
    if (FReadOnlyMode)
        return;
    try {
        AppendSet(propCurr);
        // A deregistration set of the earlier versions has nothing to edit.
        if (propCurr == kOrder07Deregistration && FVersion < 5) {
            // With no dialog to finish the record, it is posted at once and the page is marked as
            // changed by hand.
            FPayReq->Post();
            FReqModified = true;
        } else {
            EditRequisites();
        }
    } catch (...) {
        // The set may have been appended before the failure, so the buttons and the tree are
        // brought in line with the query first. The exception then goes on to Reporting for the
        // message.
        UpdateButtons();
        FillRequisitionList();
        throw;
    }
    UpdateButtons();
    FillRequisitionList();
}

void TfrmOrder07Page::EditSet()
{
    if (FPayReq->IsEmpty() || !LocateFocusedSet())
        return;
    const QString kind = Order07FieldText(*FPayReq, "prop_curr");
    if (kind == kOrder07Deregistration && FVersion < 5)
        return;
    // In a read-only order the dialog still opens on the record, but the record is not put into
    // edit mode.
    if (!FReadOnlyMode)
        FPayReq->Edit();
    try {
        EditRequisites();
    } catch (...) {
        UpdateButtons();
        throw;
    }
    UpdateButtons();
    FillRequisitionList();
}

void TfrmOrder07Page::EditRequisites()
{
    const QString kind = Order07FieldText(*FPayReq, "prop_curr");
    const int payReqId = FPayReq->FieldByName(kPayReqId_Order07Page).AsInteger();
    if (FVersion == 1) {
        // The first version has its own dialog, which is told only whether the set is ruble; the
        // later ones go through the shared dialog with a property type.
        ShowPaymentReqForm(kind == kOrder07Ruble, *FPayReq, *FPayReqSec, DocID, FReqModified, FReqSecID,
                           Destination(), FReadOnlyMode, payReqId, this);
        return;
    }
    // Stands in when the page has no parameter store, so the dialog still gets the destination and
    // the document's number. It lasts for this call only.
    TParamStore fallback;
    TParamStore& params = DocParamStore ? *DocParamStore : fallback;
    params.SetPBNS(QStringLiteral("Destination"), Destination());
    // A number already in the store is kept; only a zero or unset DocId is filled in.
    if (!params.GetPBNI(QStringLiteral("DocId")))
        params.SetPBNI(QStringLiteral("DocId"), DocID);
    const QString anketa = FVersion >= 3 && ceAnketCode ? ceAnketCode->Text().trimmed() : QString();
    ShowPaymentReqForm2(Order07PropType(Order07KindOf(FVersion, kind)), payReqId, *FPayReq, anketa, params,
                        FReqModified, FReqSecID, *FPayReqSec, this);
}

// Deletes the lines before their set, so no line is left pointing at a number that is gone. The
// number is read first, since the current row changes on deletion.
void TfrmOrder07Page::DeleteCurrentSet()
{
    const int payReqId = FPayReq->FieldByName(kPayReqId_Order07Page).AsInteger();
    {
        // The block ends before the set is deleted, so the lines' filter and place are back by
        // then. Lifting the filter brings in lines that the current view hides.
        TOrder07Walk walk(*FPayReqSec);
        FPayReqSec->SetFiltered(false);
        FPayReqSec->First();
        // A deletion already brings up the following row, so Next is called only for rows that
        // stay. With lines of sets 3, 3 and 5, moving on after the first deletion would skip the
        // second 3.
        while (!FPayReqSec->Eof()) {
            if (FPayReqSec->FieldByName(kPayReqId_Order07Page).AsInteger() == payReqId)
                FPayReqSec->Delete();
            else
                FPayReqSec->Next();
        }
    }
    FReqModified = true;
    FPayReq->Delete();
}

void TfrmOrder07Page::DeleteSet()
{
    if (FReadOnlyMode || FPayReq->IsEmpty() || !LocateFocusedSet())
        return;
    const QString kind = Order07FieldText(*FPayReq, "prop_curr");
    // From version 3 on clearing and deregistration sets may be shown in flat lists of their own;
    // the question is then worded for that list instead of the general text.
    const bool flat = FVersion >= 3 && Order07ListView(FVersion, Destination()) != TOrder07ListView::Tree;
    QString question = Order07DeleteQuestion(kind);
    if (flat && kind == kOrder07Clearing)
        question = QStringLiteral("Удалить набор реквизитов для клиринга?");
    else if (flat && kind == kOrder07Deregistration)
        question = QStringLiteral("Удалить набор реквизитов для дерегистрации?");
    if (!MsgYesNo(question, this))
        return;
    DeleteCurrentSet();
    UpdateButtons();
    FillRequisitionList();
}

// Each pass removes the current set with its lines and the next pass takes whichever set has
// become current, so the loop ends when none is left. The user must have been asked beforehand.
void TfrmOrder07Page::DeleteAllSets()
{
    FPayReq->First();
    while (!FPayReq->IsEmpty())
        DeleteCurrentSet();
    FReqModified = true;
}

void TfrmOrder07Page::CopySet()
{
    if (FReadOnlyMode || FPayReq->IsEmpty() || !LocateFocusedSet())
        return;
    // The values are copied out before Append, which moves the query off the source record.
    const QVariant set = RecordToVarArray(*FPayReq);
    const int source = FPayReq->FieldByName(kPayReqId_Order07Page).AsInteger();
    std::vector<QVariant> lines;
    {
        // The source's lines are gathered first and appended later, so the loop never meets the
        // rows it is adding.
        TOrder07Walk walk(*FPayReqSec);
        FPayReqSec->SetFiltered(false);
        for (FPayReqSec->First(); !FPayReqSec->Eof(); FPayReqSec->Next())
            if (FPayReqSec->FieldByName(kPayReqId_Order07Page).AsInteger() == source)
                lines.push_back(RecordToVarArray(*FPayReqSec));
    }
    FPayReq->Append();
    VarArrayToRecord(*FPayReq, set);
    // Overwrites the number copied from the source. If set 2 is copied while FReqID is 4, the copy
    // becomes set 5, its lines get pay_req_id 5, and each line takes the next free line number.
    FPayReq->FieldByName(kPayReqId_Order07Page).SetAsInteger(++FReqID);
    for (const QVariant& line : lines) {
        FPayReqSec->Append();
        try {
            VarArrayToRecord(*FPayReqSec, line);
            FPayReqSec->FieldByName(kPayReqId_Order07Page).SetAsInteger(FReqID);
            FPayReqSec->FieldByName(QStringLiteral("pay_req_sec_id")).SetAsInteger(++FReqSecID);
            FPayReqSec->Post();
        } catch (...) {
            // Drops only the line being filled in; lines posted before it remain.
            FPayReqSec->Cancel();
            throw;
        }
    }
    FReqModified = true;
    EditRequisites();
    FillRequisitionList();
}

// Rebuilds the tree from the queries, one node per set with its lines beneath. Called after
// changes to the sets or the destination, since the captions and greyed headings depend on both.
void TfrmOrder07Page::FillRequisitionList()
{
    QTreeWidget* tree = frmSets->tlRequisitionList;
    tree->clear();
    if (FVersion == 1 || !FPayReq->Active())
        return;
    TOrder07Walk setsWalk(*FPayReq);
    TOrder07Walk linesWalk(*FPayReqSec);
    // All sets' lines are needed here, so the filter is lifted; linesWalk puts it back at the end.
    FPayReqSec->SetFiltered(false);
    const TCheckerToDest& rules = CheckerForDestination(Destination());
    const char* const lineFields[] = {"depo_acc_c", "security_c", "sec_type_07", "issuer_code", "section_co"};
    // The headings follow the order of lineFields, column by column. Those the destination forbids
    // are drawn in the disabled colour.
    for (int c = 0; c < 5; ++c) {
        const bool forbidden = rules.GetFieldCheckState(QString::fromLatin1(lineFields[c])) == cuNo;
        tree->headerItem()->setForeground(c, forbidden ? palette().color(QPalette::Disabled, QPalette::Text)
                                                       : palette().color(QPalette::WindowText));
    }
    for (FPayReq->First(); !FPayReq->Eof(); FPayReq->Next()) {
        const TDataSet& set = *FPayReq;
        const int payReqId = set.FieldByName(kPayReqId_Order07Page).AsInteger();
        auto* node = new QTreeWidgetItem(tree);
        // Spanning works only for an item that already belongs to a tree, which the constructor
        // call above ensures.
        node->setFirstColumnSpanned(true);
        node->setText(0, Order07SetCaption(
                             FVersion, {Order07FieldText(set, "prop_curr"), Order07FieldText(set, "currency_c"),
                                        Order07FieldText(set, "pay_accoun"), Order07FieldText(set, "ow_acc"),
                                        Order07FieldText(set, "bank_acc"), Order07FieldText(set, "bank_bic"),
                                        Order07FieldText(set, "ow_b_swift"), Order07FieldText(set, "bic_bik"),
                                        Order07FieldText(set, "bank_name"), Order07FieldText(set, "ow_bn_n1"),
                                        Order07FieldText(set, "ow_bn_n2")}));
        // Column 5 carries the set's number on set nodes and line nodes alike, so either can be
        // traced back to its set.
        node->setText(5, QString::number(payReqId));
        node->setBackground(0, QColor(0xC0, 0xC0, 0xC0));
        // The lines are read through once for each set: 3 sets and 10 lines make 30 steps.
        for (FPayReqSec->First(); !FPayReqSec->Eof(); FPayReqSec->Next()) {
            if (FPayReqSec->FieldByName(kPayReqId_Order07Page).AsInteger() != payReqId)
                continue;
            auto* line = new QTreeWidgetItem(node);
            const QString group = Order07FieldText(*FPayReqSec, "sec_type_07");
            const QString issuer = Order07FieldText(*FPayReqSec, "issuer_code");
            line->setText(0, Order07FieldText(*FPayReqSec, "depo_acc_c"));
            line->setText(1, Order07FieldText(*FPayReqSec, "security_c"));
            // An empty code is left empty, which avoids a lookup and a stray trailing space.
            line->setText(2, group.isEmpty() ? group : group + QLatin1Char(' ') + GetIssueTypeName(group));
            line->setText(3, issuer.isEmpty() ? issuer : issuer + QLatin1Char(' ') + GetIssuerShortName(issuer));
            if (FVersion >= 3)
                line->setText(4, Order07FieldText(*FPayReqSec, "section_co"));
            line->setText(5, QString::number(payReqId));
        }
    }
    tree->expandAll();
}

void TfrmOrder07Page::UpdateButtons()
{
    if (FReadOnlyMode || !FPayReq->Active())
        return;
    const QString destination = Destination();
    const TOrder07DestButtons buttons = Order07DestinationButtons(
        FVersion, destination, BodyText(QStringLiteral("change")), Kinds(), !FPayReq->IsEmpty());
    // Both stay true for the first version and for an empty destination, so the currency rules can
    // only take a button away, never grant one that Order07DestinationButtons refused.
    bool ruble = true, currency = true;
    if (FVersion >= 2 && !destination.isEmpty()) {
        const TCheckerToDest& rules = CheckerForDestination(destination);
        ruble = IsCurrencyAllowedForDestination(destination, true, QString())
                && rules.CheckAllowCurrency(frmSets->bt_Add);
        currency = IsCurrencyAllowedForDestination(destination, false, QString())
                   && rules.CheckAllowCurrency(frmSets->bt_AddCurr);
    }
    frmSets->bt_Add->setEnabled(buttons.add && ruble);
    frmSets->bt_AddCurr->setEnabled(buttons.addCurrency && currency);
    // The clearing destinations admit no ruble or currency button by their
    // currency rule; the clearing button is theirs whatever that rule says, or
    // no clearing set could ever be added.
    frmSets->btnCLR->setEnabled(buttons.clearing);
    frmSets->btnDeregister->setEnabled(buttons.deregister);
    frmSets->bt_Edit->setEnabled(buttons.edit);
    frmSets->bt_Del->setEnabled(buttons.del);
    frmSets->btnCopy->setEnabled(buttons.copy);
    frmSets->btnCLR->setVisible(buttons.clearingShown);
    frmSets->btnDeregister->setVisible(buttons.deregisterShown);
    frmSets->btnCopy->setVisible(buttons.copyShown);
    frmSets->btHelp->setVisible(buttons.helpShown);
}

// Shows the one list that suits the version and destination and hides the others. It does not fill
// them, so callers that changed the data also call FillRequisitionList.
void TfrmOrder07Page::ShowGrid()
{
    const TOrder07ListView view = Order07ListView(FVersion, Destination());
    frmSets->grdPaymentReq->setVisible(view == TOrder07ListView::Grid);
    frmSets->tlRequisitionList->setVisible(view == TOrder07ListView::Tree);
    frmSets->pnCliringRequisition->setVisible(view == TOrder07ListView::Clearing);
    frmSets->pnDeregistrationRequisition->setVisible(view == TOrder07ListView::Deregistration);
    frmSets->btHelp->setVisible(FVersion >= 4 && view == TOrder07ListView::Clearing);
    if (ceDestinationDel) {
        const bool deregistration = view == TOrder07ListView::Deregistration;
        // The field belongs to deregistration alone, so it is closed for the other views and for a
        // read-only order.
        ceDestinationDel->setEnabled(deregistration && !FReadOnlyMode);
        if (deregistration)
            CheckerForDestination(Destination()).MarkEdit(ceDestinationDel->Edit(), QStringLiteral("destin_del"));
    }
}

void TfrmOrder07Page::DestinationChanged()
{
    if (FVersion == 1)
        return;
    // The marks on the fixing date and corporate code follow the destination as it is typed; the
    // sets are left alone until the field is left.
    TCheckerToDest& rules = CheckerForDestination(Destination());
    if (edFixingDate)
        rules.MarkControl(edFixingDate, QStringLiteral("fixing_date"));
    if (cbCorporateCode)
        rules.MarkCombo(cbCorporateCode, QStringLiteral("corporate_code"));
    if (FReadOnlyMode)
        return;
    // From version 5 on destin_del has a meaning only for the deregistration destination. FFlag
    // keeps this from altering an order while it is being opened.
    if (FVersion >= 5 && Destination() != kOrder07DeregistrationDest && CanEditBody() && FFlag)
        ClearFields({QStringLiteral("destin_del")});
    UpdateButtons();
}

void TfrmOrder07Page::DestinationEntered()
{
    // Kept so that DestinationExit can tell what changed and put the old value back if the user
    // refuses.
    FPrevDestination = Destination();
}

// Uses the ordinary field checks as a probe: the flag is reset, the checks raise it if a forbidden
// field is filled, and only then is the user asked. True is returned only when fields were really
// cleared.
bool TfrmOrder07Page::ClearFieldsQuestion()
{
    if (!CanEditBody())
        return false;
    TCheckerToDest& rules = CheckerForDestination(Destination());
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.BeginChecking();
    rules.SetInaccessibleFieldsAreFilled(false);
    rules.CheckAllFields(tblOrder(), *FPayReq, *FPayReqSec);
    // The errors found by the probe are not a check the user asked for, so they are dropped before
    // the question appears.
    checker.ListError().Clear();
    if (!rules.InaccessibleFieldsAreFilled() || !MsgYesNo(Order07ClearForbiddenQuestion(), this))
        return false;
    rules.ClearFieldsShouldBeEmpty(tblOrder(), *FPayReqSec);
    FReqModified = true;
    return true;
}

// Settles a change of destination: first the sets that no longer fit, then the forbidden fields,
// then the display. A refusal in the first step restores the old destination and skips the rest of
// it.
void TfrmOrder07Page::DestinationExit()
{
    if (FVersion == 1 || FReadOnlyMode)
        return;
    const QString destination = Destination();
    if (FVersion >= 3) {
        for (const QString& question : Order07ResetQuestions(FVersion, FPrevDestination, destination,
                                                             !FPayReq->IsEmpty())) {
            // One "yes" deletes all sets, so any further question would be about nothing and is
            // not asked.
            if (FPayReq->IsEmpty())
                break;
            if (!MsgYesNo(question, this)) {
                if (BeginEditBody())
                    tblOrder().FieldByName(kDestination_Order07Page).SetAsString(FPrevDestination);
                // The old destination is back, so the marks, the visible list and the tree must be
                // drawn for it again.
                DestinationChanged();
                ShowGrid();
                FillRequisitionList();
                return;
            }
            DeleteAllSets();
        }
        // The accepted value becomes the new base for comparison, so leaving the field once more
        // without a change does not compare with the earlier one.
        FPrevDestination = destination;
    }
    ClearFieldsQuestion();
    FillRequisitionList();
    UpdateButtons();
    ShowGrid();
}

void TfrmOrder07Page::CorporateCodeExit()
{
    if (!cbCorporateCode || FReadOnlyMode)
        return;
    const QString kept = Order07CorporateCode(cbCorporateCode->currentText());
    // The text is written back only when it differs, which avoids a needless change to the field.
    if (kept != cbCorporateCode->currentText())
        cbCorporateCode->setEditText(kept);
    if (FVersion >= 3)
        ClearFieldsQuestion();
}

void TfrmOrder07Page::ActionChanged()
{
    if (FReadOnlyMode)
        return;
    UpdateButtons();
    // Only a warning: the action the user chose is kept and the focus returns to it. It appears
    // when a deregistration set exists while the action is still the entering one.
    if (FFlag && Kinds().contains(kOrder07Deregistration) && BodyText(QStringLiteral("change")) == kOrder07Enter) {
        MsgWarning(Order07DeregistrationActionWarning(), this);
        rgChange->setFocus(Qt::OtherFocusReason);
    }
}

TErrorType TfrmOrder07Page::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Errors about sets as a whole need a control to point to; this is the grid in the first
    // version and the tree in the later ones.
    QWidget* list = FVersion == 1 ? static_cast<QWidget*>(frmSets->grdPaymentReq)
                                  : static_cast<QWidget*>(frmSets->tlRequisitionList);
    bool failed = false;
    if (FVersion == 1) {
        TfrmDescribedPage::SyntaxCheck(ADocID);
        const QString initiator = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        for (const TOrder07Finding& finding :
             Order07Findings(initiator, ceAnketCode->Text().trimmed(), Kinds(), BodyText(QStringLiteral("change")))) {
            QWidget* at = finding.target == TOrder07Target::AnketCode ? static_cast<QWidget*>(ceAnketCode)
                          : finding.target == TOrder07Target::Action  ? static_cast<QWidget*>(rgChange)
                                                                      : list;
            AddError(finding.text, at);
        }
        // The first version ends here; its result comes from the checker's own list, without the
        // destination rules below.
        return checker.CheckResult();
    }
    const QString destination = Destination();
    checker.RememberErrorIndex();
    // 1. Each set through the dialog's checks, the errors on the list.
    {
        TOrder07Walk setsWalk(*FPayReq);
        for (FPayReq->First(); !FPayReq->Eof(); FPayReq->Next()) {
            // The count before the set's check marks where its errors begin: with 2 errors before
            // and 5 after, first is 2. Those errors are then tied to the list, since the dialog's
            // own controls are not open.
            const int first = checker.ListError().Count();
            const TOrder07Kind kind = Order07KindOf(FVersion, Order07FieldText(*FPayReq, "prop_curr"));
            // A failed set is noted and the loop goes on, so the user sees the errors of all sets
            // in one go.
            if (!CheckPaymentReqForm2(Order07PropType(kind), destination, ADocID, *FPayReqSec, *FPayReq,
                                      FPayReq->FieldByName(kPayReqId_Order07Page).AsInteger()))
                failed = true;
            if (checker.ListError().Count() > first)
                checker.ChangeResponsibleControl(first, list, PageIndex);
        }
    }
    // 2. The base's checks, who may register, the sets.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TCheckerToDest& rules = CheckerForDestination(destination);
    // The checks from here on do not depend on each other's outcome; each one can set failed
    // without stopping the next.
    if (!rules.CheckAllowOnlyDepon(ceAnketCode->Text().trimmed(), ceAnketCode))
        failed = true;
    for (const TOrder07DestFinding& finding :
         Order07DestinationFindings(FVersion, destination, Kinds(), BodyText(QStringLiteral("destin_del")))) {
        QWidget* at = finding.target == TOrder07DestTarget::DestinationDel ? static_cast<QWidget*>(ceDestinationDel)
                      : finding.target == TOrder07DestTarget::List         ? list
                                                                           : frmSets->grdPaymentReq;
        AddError(finding.text, at);
        failed = true;
    }
    // 3. Uniqueness, the fixing date and the corporate action's reference.
    if (!rules.CheckUniqueProperty(*FPayReq, *FPayReqSec, list))
        failed = true;
    if (edFixingDate && !rules.CheckAllowFixDate(BodyText(QStringLiteral("fixing_date")), edFixingDate))
        failed = true;
    if (cbCorporateCode && !rules.CheckAllowKorpCode(BodyText(QStringLiteral("corporate_code")), cbCorporateCode))
        failed = true;
    // 5. "10": one bank account per currency for a depo account.
    if (destination == kOrder07OneAccountPerCurrency && !rules.CheckSingleSec(*FPayReq, *FPayReqSec, list))
        failed = true;
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    // A check may fail without the checker's list showing it, so failed takes precedence over the
    // list's own result.
    return failed ? etError : checker.CheckResult();
}

void TfrmOrder07Page::UpdateEdit()
{
    // The sets, then their lines, then the body, in the window's one save; a
    // failure leaves every pending change for the user to save again.
    TBatchState pending({FPayReq.get(), FPayReqSec.get()});
    try {
        if (FPayReq->Active()) {
            // Settles a record still being edited, so that its values are part of the batch sent
            // next.
            FPayReq->CheckBrowseMode();
            FPayReq->UpdateBatch();
        }
        if (FPayReqSec->Active()) {
            FPayReqSec->CheckBrowseMode();
            // With the filter off, lines of all sets are in view when the batch is sent, not just
            // those of the current one.
            FPayReqSec->SetFiltered(false);
            FPayReqSec->UpdateBatch();
        }
        TfrmDescribedPage::UpdateEdit();
    } catch (...) {
        // Puts the pending state of both queries back before the exception goes on, because the
        // sets may already have been sent when the lines or the body fail.
        pending.Restore();
        throw;
    }
    // Reached only when sets, lines and body have all been written; after a failure the page still
    // counts as changed.
    FReqModified = false;
}

void TfrmOrder07Page::CancelEdit()
{
    for (TKVBBatchQuery* query : {FPayReq.get(), FPayReqSec.get()})
        if (query->Active()) {
            // Cancel drops the record being edited, CancelBatch the rows already posted but not
            // yet sent. The record has to be released before the batch is undone.
            query->Cancel();
            query->CancelBatch();
        }
    FReqModified = false;
    TfrmDescribedPage::CancelEdit();
}

void TfrmOrder07Page::CloseData()
{
    // The lines are closed before the sets they belong to. The tests let this run again from the
    // destructor after the data was already closed.
    if (FPayReqSec && FPayReqSec->Active())
        FPayReqSec->Close();
    if (FPayReq && FPayReq->Active())
        FPayReq->Close();
    TfrmDescribedPage::CloseData();
}

bool TfrmOrder07Page::IsModified()
{
    // FReqModified catches changes made by the commands, the pending changes those left in either
    // batch. A query is asked about them only while it is open.
    return TfrmDescribedPage::IsModified() || FReqModified || (FPayReq->Active() && FPayReq->HasPendingChanges())
           || (FPayReqSec->Active() && FPayReqSec->HasPendingChanges());
}
