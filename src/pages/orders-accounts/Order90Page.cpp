/*
 * Edits the sections of a depo account beside the order's body, in two datasets kept in step by
 * section_id: a batch query with the rows to be written and a client dataset, joined with the
 * questionnaires, that the grid shows. Opening fills both, and the add and delete buttons change
 * both. Checks walk the shown rows, while saving sends the batch query before the base class saves
 * the rest. The version taken from the page id decides which checks apply.
 */
#include "pages/orders-accounts/Order90Page.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "editing/checks/DataSetCheckItem.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/AddSection.h"
#include "pages/orders-accounts/OrderRowsFrame.h"
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

#include <QToolButton>

namespace {

const QString kSectionId_Order90Page = QStringLiteral("section_id");
const QString kSectionCo_Order90Page = QStringLiteral("section_co");
const QString kChange_Order90Page = QStringLiteral("change");
const QString kAnketId_Order90Page = QStringLiteral("anket_id");

// Drives both the view's field definitions and the copying in FillSectionsView, so a name added
// here must also be a column of the joined select there.
const QStringList& ViewFields()
{
    static const QStringList names{QStringLiteral("anket_id"),   QStringLiteral("change"),
                                   QStringLiteral("doc_id"),     QStringLiteral("section_co"),
                                   QStringLiteral("section_id"), QStringLiteral("f_or_p"),
                                   QStringLiteral("person_c")};
    return names;
}

} // namespace

TfrmOrder90Page::TfrmOrder90Page(TPageDescription description, QWidget* parent)
    : TfrmOrderAnketBaseView(std::move(description), parent)
    , FOnlySections(std::make_unique<TKVBBatchQuery>())
    , FSections(std::make_unique<TKVBClientDataSet>())
{
    // Takes the number after the last underscore: "90_3" gives 3, and a tail that is not a number
    // gives 0, raised to 1. The id is read through Description() because the parameter has been
    // moved from.
    FVersion = qMax(1, Description().id.section(QLatin1Char('_'), -1).toInt());
    edDepoAcc = Control<TDBCodeEdit>(QStringLiteral("edDepoAcc"));
    frmSections = Control<TOrderRowsFrame>(QStringLiteral("frmSections"));
    frmSections->btAdd->setToolTip(QStringLiteral("Добавить раздел"));
    frmSections->btEdit->setToolTip(QStringLiteral("Изменить реквизиты раздела"));
    frmSections->btDel->setToolTip(QStringLiteral("Удалить раздел из списка"));
    connect(frmSections, &TOrderRowsFrame::AddClicked, this, &TfrmOrder90Page::bt_AddClick);
    connect(frmSections, &TOrderRowsFrame::EditClicked, this, &TfrmOrder90Page::bt_EditClick);
    connect(frmSections, &TOrderRowsFrame::DelClicked, this, &TfrmOrder90Page::bt_DelClick);
    FOnlySections->SetName(QStringLiteral("qrOnlySections"));
    for (const QString& name : ViewFields()) {
        TFieldDef def;
        def.name = name;
        // The names ending in _id become integers (anket_id, doc_id, section_id) and the other
        // four strings.
        def.type = name.endsWith(QLatin1String("_id")) ? ftInteger : ftString;
        def.size = name == kSectionCo_Order90Page ? 17 : 12;
        FSections->FieldDefs().push_back(def);
    }
}

// The view is a member and is destroyed before the child widgets, so the grid must release it
// first.
TfrmOrder90Page::~TfrmOrder90Page()
{
    Unhook();
    frmSections->Grid->SetDataSet(nullptr);
}

QString TfrmOrder90Page::DepoAccount() const
{
    return edDepoAcc->Text();
}

void TfrmOrder90Page::OpenBodyOrder(int ADocID)
{
    TfrmOrderAnketBaseView::OpenBodyOrder(ADocID);
    FSectModified = false;
    OpenSections(ADocID);
    FAnketVersion = FVersion;
    // Comes last because an override may look at the loaded sections, as the 90/ECS page does to
    // allow just one.
    UpdateSectionButtons();
}

void TfrmOrder90Page::OpenSections(int ADocID)
{
    TKVBBatchQuery& only = qrOnlySections();
    only.Close();
    only.SetConnection(ThreadDU().prior());
    only.SetSQLText(QStringLiteral("select *\nfrom o90_sections\nwhere doc_id = :DocID"));
    only.ParamByName(QStringLiteral("DocID")).Value = ADocID;
    only.SetUniqueTable(QStringLiteral("o90_sections"));
    only.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    only.Open();
    {
        TPooledQuery pooled;
        TKVBQuery& highest =
            pooled.Open(QStringLiteral("select max(Section_id) as ms from o90_sections where doc_id = :P0"), {ADocID});
        // The maximum is null for a document without sections, which is passed on as nullopt and
        // not as 0.
        const QVariant ms = highest.FieldByName(QStringLiteral("ms")).Value();
        FSectionID = NextSectionId(ms.isNull() ? std::nullopt : std::optional<int>(ms.toInt()));
    }
    FillSectionsView();
}

// Rebuilds the shown rows from the database with the grid detached, so pending changes in
// qrOnlySections do not appear. The left join keeps sections without a questionnaire; their f_or_p
// and person_c are null.
void TfrmOrder90Page::FillSectionsView()
{
    TKVBClientDataSet& view = qrSections();
    frmSections->Grid->SetDataSet(nullptr);
    view.Close();
    view.CreateDataSet();
    TKVBADOQuery joined(ThreadDU().prior());
    joined.SetSQLText(QStringLiteral("select s.anket_id, s.change, s.doc_id, s.section_co, \n"
                                     "s.section_id, a.f_or_p, a.person_c \n"
                                     "from o90_sections as s left join ankets as a on (s.doc_id = a.doc_id) and \n"
                                     "(s.anket_id = a.anket_id)\n"
                                     "where s.doc_id = :DocID order by s.section_id"));
    joined.ParamByName(QStringLiteral("DocID")).Value = DocID;
    joined.Open();
    for (joined.First(); !joined.Eof(); joined.Next()) {
        view.Append();
        for (const QString& name : ViewFields())
            view.FieldByName(name).SetValue(joined.FieldByName(name).Value());
        view.Post();
    }
    // Makes the loaded rows the dataset's original state, so they do not count as insertions.
    view.MergeChangeLog();
    view.First();
    view.FieldByName(kChange_Order90Page).OnGetText = [](const TField& field, bool) {
        return SectionAnketModeText(field.AsString());
    };
    // The text depends on the mode in the same row, so the handler reads it from the view, which
    // owns the field and outlives the handler.
    view.FieldByName(QStringLiteral("f_or_p")).OnGetText = [&view](const TField& field, bool) {
        return SectionAnketKindText(view.FieldByName(kChange_Order90Page).AsString(), field.AsString());
    };
    frmSections->ShowRows(&view, {kSectionCo_Order90Page, QStringLiteral("Код раздела"), kChange_Order90Page,
                                  QStringLiteral("Анкета"), QStringLiteral("f_or_p"), QStringLiteral("Тип анкеты"),
                                  QStringLiteral("person_c"), QStringLiteral("Код анкеты")});
}

// The edit button is left alone, because bt_EditClick also opens the dialog for a read-only order.
void TfrmOrder90Page::UpdateSectionButtons()
{
    frmSections->btAdd->setEnabled(!OrderReadOnly());
    frmSections->btDel->setEnabled(!OrderReadOnly());
}

bool TfrmOrder90Page::LocateOnlySection(const QVariant& sectionId)
{
    return qrOnlySections().Locate(kSectionId_Order90Page, sectionId);
}

// Appends a row to both datasets under one number, then lets the dialog work on them. With
// FSectionID at 4 both rows get 4 and the next section gets 5; deleting row 4 does not free its
// number. The buttons are refreshed last, when the row count is settled.
void TfrmOrder90Page::bt_AddClick()
{
    if (OrderReadOnly())
        return;
    const int id = FSectionID++;
    for (TDataSet* rows : {static_cast<TDataSet*>(&qrOnlySections()), static_cast<TDataSet*>(&qrSections())}) {
        rows->Append();
        rows->FieldByName(QStringLiteral("doc_id")).SetAsInteger(DocID);
        rows->FieldByName(kSectionId_Order90Page).SetAsInteger(id);
        rows->FieldByName(kChange_Order90Page).SetAsString(QStringLiteral("0"));
    }
    EditSection();
    FSectModified = true;
    UpdateSectionButtons();
}

void TfrmOrder90Page::bt_EditClick()
{
    if (qrSections().IsEmpty())
        return;
    // The dialog gets both datasets, so the row to be written must first be brought to the section
    // chosen in the grid. If it is not found, nothing is edited.
    if (!LocateOnlySection(qrSections().FieldByName(kSectionId_Order90Page).Value()))
        return;
    EditSection();
    if (!OrderReadOnly())
        FSectModified = true;
}

void TfrmOrder90Page::bt_DelClick()
{
    TKVBClientDataSet& view = qrSections();
    if (OrderReadOnly() || view.IsEmpty())
        return;
    if (!MsgYesNo(DeleteSectionQuestion(view.FieldByName(kSectionCo_Order90Page).AsString()), frmSections->Grid))
        return;
    // The shown row supplies the questionnaire's and the section's ids, so it is deleted last. A
    // section without a questionnaire has a null anket_id and skips the first deletion.
    const QVariant anketId = view.FieldByName(kAnketId_Order90Page).Value();
    if (!anketId.isNull() && dsAnkets().Locate(QStringLiteral("ANKET_ID"), anketId))
        dsAnkets().Delete();
    if (LocateOnlySection(view.FieldByName(kSectionId_Order90Page).Value()))
        qrOnlySections().Delete();
    view.Delete();
    FSectModified = true;
    UpdateSectionButtons();
}

void TfrmOrder90Page::EditSection()
{
    TAddSectionSimpleForm dialog(this);
    EditSectionInDialog(qrSections(), qrOnlySections(), *this, DepoAccount(), OrderReadOnly(), dialog);
}

bool TfrmOrder90Page::CheckSectionRow()
{
    const QString code = qrSections().FieldByName(kSectionCo_Order90Page).AsString();
    if (SectionCodeCharsValid(code))
        return true;
    AddGridRowError(SectionCodeCharsMessage(), frmSections->Grid, {code}, kSectionCo_Order90Page);
    return false;
}

// The version limits add up: version 1 tests the section rows, version 2 also the depo account,
// and from version 3 an empty list is an error too. CheckSectionRow is virtual, so a derived
// page's test runs in the same loop.
TErrorType TfrmOrder90Page::SyntaxCheck(int ADocID)
{
    TfrmOrderAnketBaseView::SyntaxCheck(ADocID);
    TKVBClientDataSet& view = qrSections();
    view.CheckBrowseMode();
    if (FVersion >= 3 && view.IsEmpty())
        AddError(NoSectionMessage(), frmSections->Grid);
    for (view.First(); !view.Eof(); view.Next())
        CheckSectionRow();
    if (FVersion >= 2)
        CheckDepoAccountEdit(edDepoAcc);
    return OrderSyntaxChecker().CheckResult();
}

bool TfrmOrder90Page::CheckTabular(TListError& ErrorList)
{
    if (FVersion < 2)
        return TfrmOrderAnketBaseView::CheckTabular(ErrorList);
    TKVBADOQuery rules(ThreadDU().prior());
    // The rules of the document's descriptor.
    rules.SetSQLText(QStringLiteral("select c.* from sec_checks c join orders o on o.order_desc_id = c.order_desc_id "
                                    "where o.doc_id = :P0"));
    rules.ParamByName(QStringLiteral("P0")).Value = DocID;
    rules.Open();
    // The result comes from comparing error counts, since the list may already hold errors: 2
    // before and 2 after means passed, 3 after means failed.
    const int before = OrderSyntaxChecker().ListError().Count();
    TDataSetCheckItem item(&rules, &qrSections(), PageIndex, frmSections->Grid);
    item.DoCheck(this);
    return OrderSyntaxChecker().ListError().Count() == before;
}

void TfrmOrder90Page::UpdateEdit()
{
    // The window puts the body back when the save fails; the sections and
    // questionnaires are put back here, so that they stay the user's pending
    // changes once the transaction has taken them back.
    std::vector<TKVBBatchQuery*> details;
    for (TKVBBatchQuery* query : {&qrOnlySections(), &dsAnkets()})
        if (query->Active() && query->LockType() != ltReadOnly)
            details.push_back(query);
    // Must be taken before UpdateBatch. The questionnaires are included although this method does
    // not send them itself.
    TBatchState pending(details);
    const bool modified = FSectModified;
    try {
        if (qrOnlySections().Active() && qrOnlySections().LockType() != ltReadOnly)
            qrOnlySections().UpdateBatch(arAll);
        FSectModified = false;
        TfrmOrderAnketBaseView::UpdateEdit();
    } catch (...) {
        pending.Restore();
        FSectModified = modified;
        throw;
    }
}

// The shown rows have no link to the batch query, so cancelling the batch leaves them as edited.
// OpenSections reads both again and also resets the next section number from the table.
void TfrmOrder90Page::CancelEdit()
{
    if (qrOnlySections().Active())
        qrOnlySections().CancelBatch();
    TfrmOrderAnketBaseView::CancelEdit();
    FSectModified = false;
    if (qrOnlySections().Active())
        OpenSections(DocID);
    UpdateSectionButtons();
}

bool TfrmOrder90Page::IsModified()
{
    return TfrmOrderAnketBaseView::IsModified() || FSectModified;
}

void TfrmOrder90Page::CloseData()
{
    // The grid is detached before its dataset closes, and the base class closes its own data last.
    frmSections->Grid->SetDataSet(nullptr);
    qrSections().Close();
    if (qrOnlySections().Active())
        qrOnlySections().Close();
    TfrmOrderAnketBaseView::CloseData();
}
