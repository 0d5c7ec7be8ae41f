/*
 * Runs an order page over the body row of one document: it opens the row for editing, keeps the
 * checks on its fields and gathers errors for the syntax check. OpenBodyOrder comes first and sets
 * the document id, the lock type and the variant that later calls rely on. FChecks holds the
 * page's own checks, while the rules stored for the order descriptor are read from order_checks,
 * once to mark required controls and again during SyntaxCheck. Edits stay in the batch of the body
 * query until UpdateEdit writes them or CancelEdit drops them.
 */
#include "editing/window/BaseOrderView.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "core/text/MiscUtil.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckItem.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldColouring.h"
#include "editing/window/DescriptorRuleMemo.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QPalette>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Serves both the test and the text of the error message, so the two cannot drift apart.
const QString kAllowedRuleChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");

// Whether every character of the text is one the depository's formats take
// in a field of rule type "R".
bool HasOnlyRuleChars(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return kAllowedRuleChars.contains(ch); });
}

// Whether the control is painted in the required colour now (by SetRequiredColor).
bool IsPaintedRequired(const QWidget* control)
{
    const auto* own = dynamic_cast<const IEditControl*>(control);
    // How the mark is read depends on the control. One that does not implement IEditControl is
    // judged by its background colour, and for the Flag kind only a TDBCodeEdit can answer True,
    // through its Required property.
    switch (own ? own->RequiredMark() : IEditControl::TRequiredMark::Colour) {
    case IEditControl::TRequiredMark::None:
        return false;
    case IEditControl::TRequiredMark::Flag: {
        const auto* codeEdit = dynamic_cast<const TDBCodeEdit*>(control);
        return codeEdit && codeEdit->Required();
    }
    case IEditControl::TRequiredMark::Colour:
        return control->palette().color(QPalette::Base) == RequiredFieldColour();
    }
    return false;
}

// Calls the action for every descendant of the object that it does not
// claim: a descendant for which the action answers True is not walked into.
template <class Action>
void WalkChildren(const QObject* object, const Action& action)
{
    // Depth first, each child before its own children. The loop runs over the object's live child
    // list, so an action must not add, remove or reparent children.
    for (QObject* child : object->children())
        if (!action(child))
            WalkChildren(child, action);
}

} // namespace

// FDs is built from FTblOrder, so the class must declare FTblOrder before it: members are
// initialised in the order of declaration, not in the order of this list.
TfrmBaseOrderView::TfrmBaseOrderView(QWidget* parent)
    : TFrame(parent)
    , TableName(QStringLiteral("orders"))
    , FTblOrder(std::make_unique<TKVBBatchQuery>())
    , FDs(std::make_unique<TDataSource>(FTblOrder.get()))
    , FChecks(std::make_unique<TCheckCollection>())
    , FCalcChecks(std::make_unique<TCalcChecksList>())
    , FPanel(new QWidget(this))
{
    FPanel->setObjectName(QStringLiteral("RzPanel1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPanel);
}

bool TfrmBaseOrderView::ContentLaidOut() const
{
    return FPanel->layout() != nullptr;
}

QSize TfrmBaseOrderView::minimumSizeHint() const
{
    QSize size = TFrame::minimumSizeHint();
    // Once the panel has a layout the page cannot be squeezed below its preferred height; the
    // minimum width stays that of the frame.
    if (ContentLaidOut())
        size.setHeight(sizeHint().height());
    return size;
}

TfrmBaseOrderView::~TfrmBaseOrderView()
{
    FCalcChecks.reset();
    try {
        // Runs this class's CloseData only, since overrides in derived pages are out of reach by
        // now. A derived page with data of its own has to close it in its own destructor.
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

bool TfrmBaseOrderView::VisibleForThisDoc(int)
{
    return true;
}

// A page without a parameter store reads parameters as absent: empty text here, False from
// DocumentFlag, 0 from OrderDescID. Such a page therefore counts as editable.
QString TfrmBaseOrderView::DocumentParam(const QString& name) const
{
    return DocParamStore ? DocParamStore->GetPBNS(name) : QString();
}

bool TfrmBaseOrderView::DocumentFlag(const QString& name) const
{
    return DocParamStore && DocParamStore->GetPBNB(name);
}

int TfrmBaseOrderView::OrderDescID() const
{
    return DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("OrderDescID"), 0) : 0;
}

bool TfrmBaseOrderView::OrderReadOnly() const
{
    return DocumentFlag(QStringLiteral("ReadOnly"));
}

// --- virtual operations ---

bool TfrmBaseOrderView::CheckTabular(TListError&)
{
    return false;
}

// The base ignores the names and sets up all checks again; a page that can rebuild single fields
// overrides this.
void TfrmBaseOrderView::SetChecksForFields(const QStringList&)
{
    SetChecks();
}

void TfrmBaseOrderView::AfterUpdateChecks() {}

void TfrmBaseOrderView::SetChecks()
{
    FChecks->Clear();
}

void TfrmBaseOrderView::RefreshDictionaries(QWidget* control)
{
    if (!control)
        return;
    // Answering True for a child that is not a widget, such as a layout, keeps the walk to
    // widgets. A code edit is refreshed and not entered. The control passed in is itself not
    // refreshed, only what lies inside it.
    WalkChildren(control, [](QObject* child) {
        if (auto* codeEdit = qobject_cast<TCodeEdit*>(child)) {
            codeEdit->RefreshDictionary();
            return true;
        }
        return !child->isWidgetType();
    });
}

void TfrmBaseOrderView::SetDefaultValue() {}

bool TfrmBaseOrderView::StoresFrameSettings() const
{
    return false;
}

void TfrmBaseOrderView::DoSaveFrameSettings(TParamStore&, const QString&) {}

void TfrmBaseOrderView::DoReadFrameSettings(TParamStore&, const QString&) {}

QString TfrmBaseOrderView::SetSqlOrder()
{
    // A table name cannot be a bound parameter and goes into the SQL as text, so its form is
    // checked first: "orders" passes, "orders o" throws because of the space. No percent sign
    // passes either, so the second arg below cannot hit a marker inside the name.
    static const QRegularExpression sqlName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    if (!sqlName.match(TableName).hasMatch())
        throw EAssertionFailed(QStringLiteral("Недопустимое имя таблицы \"%1\"").arg(TableName));
    return QStringLiteral("select * from %1 where DOC_ID = %2").arg(TableName).arg(DocID);
}

void TfrmBaseOrderView::OpenBodyOrder(int ADocID)
{
    TabName = QStringLiteral("Поручение");
    DocID = ADocID;
    TKVBBatchQuery& body = tblOrder();
    // The query is closed before its connection, SQL and lock type are changed, and all of them
    // are in place before Open.
    body.Close();
    // The body is read on the connection of the thread that opens it.
    body.SetConnection(ThreadDU().prior());
    body.SetSQLText(SetSqlOrder());
    // Controls that name a body field without a dataset of their own show the body.
    ds().BindControls(this);
    body.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    body.Open();
    // An order with no stored body gets a new row that carries DOC_ID from the start, so the same
    // select finds it once it is saved. A read-only order stays empty.
    if (body.LockType() != ltReadOnly && body.IsEmpty()) {
        body.Append();
        if (TField* docId = body.FindField(QStringLiteral("DOC_ID")))
            docId->SetAsInteger(DocID);
    }
    // The row must be in edit before SetDefaultValue runs: NeedDefaultValue answers False for a
    // body in browse state, and SetFieldDefault would then fill nothing.
    if (!OrderReadOnly())
        body.Edit();
    ApplyVariantChecks(QStringLiteral("1"));
    SetDefaultValue();
    // Comes after ApplyVariantChecks, and the base version empties FChecks. Required fields that
    // have no check of their own afterwards are picked up by CheckDescriptorRules through the mark
    // on their control.
    SetChecks();
    // Reset last, so that filling in defaults does not leave the flag raised. IsModified also asks
    // the dataset, so changes held there still count.
    Modified = false;
}

void TfrmBaseOrderView::CancelEdit()
{
    if (tblOrder().Active())
        tblOrder().CancelBatch();
}

void TfrmBaseOrderView::UpdateEdit()
{
    if (tblOrder().Active())
        tblOrder().UpdateBatch(arAll);
}

TErrorType TfrmBaseOrderView::SyntaxCheck(int)
{
    // The result is read only after the field checks, the descriptor's rules and the tabular check
    // have run. The answer of CheckTabular is not used; what it has to report must go into the
    // error list it is given.
    FChecks->CheckAll(this);
    if (DescriptorRuleMemo().NeedsEvaluation(OrderDescID(), FVariant))
        CheckDescriptorRules();
    CheckTabular(OrderSyntaxChecker().ListError());
    return OrderSyntaxChecker().CheckResult();
}

bool TfrmBaseOrderView::ValidCheck(QString&)
{
    return true;
}

bool TfrmBaseOrderView::IsModified()
{
    const TKVBBatchQuery& body = tblOrder();
    // Being in edit is not enough, since OpenBodyOrder leaves an editable row in that state; the
    // row must also hold a change. Posted rows that wait for UpdateBatch are caught by
    // HasPendingChanges, and Modified covers changes made outside the body.
    const bool unposted = body.Active() && (body.State() == dsEdit || body.State() == dsInsert) && body.Modified();
    return unposted || (body.Active() && body.HasPendingChanges()) || Modified;
}

void TfrmBaseOrderView::CloseData()
{
    // Set before the body closes, so code that runs during the close can already see it.
    FState = ovsClosing;
    if (FTblOrder && FTblOrder->Active())
        FTblOrder->Close();
}

void TfrmBaseOrderView::OnPageExit() {}

void TfrmBaseOrderView::OnPageEnter() {}

void TfrmBaseOrderView::Showing()
{
    FState = ovsPresent;
    show();
}

void TfrmBaseOrderView::OnDirectoryChanged(QObject*)
{
    RefreshDictionaries(this);
}

QWidget* TfrmBaseOrderView::GetAnketForm()
{
    return nullptr;
}

// --- ISetChecksInterface ---

void TfrmBaseOrderView::UpdateChecks(const QStringList& fieldNames)
{
    // The registered procedures run first, so AfterUpdateChecks finds the checks already rebuilt.
    UpdateChecksOf(*this, *FCalcChecks, fieldNames);
    AfterUpdateChecks();
}

TCustomCheckItem* TfrmBaseOrderView::AddCheck(const QString& AFieldName, const QString& ACaption,
                                              TCustomCheckType ACheckType, const QString& AFieldName2,
                                              const QString& ACustomErrStr)
{
    // A field keeps its first check of a type: a second call returns the existing item unchanged
    // and ignores the new caption, second field and message. Two required checks on one field with
    // captions "A" and then "B" leave one check captioned "A". AddLengthCheck behaves differently.
    const int index = FChecks->GetCheckIndex(AFieldName, ACheckType);
    if (index >= 0)
        if (auto* existing = dynamic_cast<TCustomCheckItem*>(FChecks->GetCheck(index)))
            return existing;
    return FChecks->AddCheck(AFieldName, ACaption, ACheckType, AFieldName2, ACustomErrStr);
}

void TfrmBaseOrderView::DeleteChecksOfFields(const QStringList& fieldNames)
{
    CheckNamesGiven(fieldNames);
    // An empty list stands for all fields, so it must not be passed to mean "nothing to delete".
    if (fieldNames.isEmpty()) {
        FChecks->Clear();
        return;
    }
    for (const QString& name : fieldNames)
        FChecks->DelChecks(name, nullptr);
}

void TfrmBaseOrderView::MarkEdits()
{
    FChecks->MarkEdits(this, OrderReadOnly());
    // Embedded frames keep checks of their own and mark their controls themselves.
    WalkChildren(this, [](QObject* child) {
        if (auto* frame = dynamic_cast<ISetChecksInterface*>(child)) {
            frame->MarkEdits();
            // Stops the walk at this frame, so frames nested inside it are not marked a second
            // time from here.
            return true;
        }
        return false;
    });
}

void TfrmBaseOrderView::RegisterCheckProc(const TCalcChecksProc& proc)
{
    FCalcChecks->Add(proc);
}

// --- helpers ---

TCustomCheckItem* TfrmBaseOrderView::AddCheck(const QString& AFieldName, const QString& ACaption,
                                              TCustomCheckType ACheckType)
{
    return AddCheck(AFieldName, ACaption, ACheckType, QString(), QString());
}

TCustomCheckItem* TfrmBaseOrderView::AddRequiredCheck(const QString& AFieldName, const QString& ACaption)
{
    return AddCheck(AFieldName, ACaption, ctRequired);
}

TCustomCheckItem* TfrmBaseOrderView::AddDisabledCheck(const QString& AFieldName, const QString& ACaption)
{
    return AddCheck(AFieldName, ACaption, ctDisabled);
}

TCustomCheckItem* TfrmBaseOrderView::AddReadOnlyCheck(const QString& AFieldName, const QString& ACaption)
{
    return AddCheck(AFieldName, ACaption, ctReadOnly);
}

TCustomCheckItem* TfrmBaseOrderView::AddOnlyNumeralsCheck(const QString& AFieldName, const QString& ACaption)
{
    return AddCheck(AFieldName, ACaption, ctOnlyNumerals);
}

TCustomCheckItem* TfrmBaseOrderView::AddLengthCheck(const QString& AFieldName, const QString& ACaption, int ALength)
{
    // Unlike AddCheck, the last call wins: lengths 12 and then 20 for one field leave a single
    // check for 20, with the later caption.
    const int index = FChecks->GetCheckIndex(AFieldName, ctLength);
    if (index >= 0) {
        if (auto* existing = dynamic_cast<TCustomCheckItem*>(FChecks->GetCheck(index))) {
            existing->Length = ALength;
            existing->Caption = ACaption;
            return existing;
        }
    }
    return FChecks->AddCheck(AFieldName, ACaption, ALength);
}

void TfrmBaseOrderView::AddRequiredCheckFor(const QStringList& fieldNames, const QString& AFieldName,
                                            const QString& ACaption)
{
    if (CheckListContains(fieldNames, AFieldName))
        AddRequiredCheck(AFieldName, ACaption);
}

void TfrmBaseOrderView::AddDisabledCheckFor(const QStringList& fieldNames, const QString& AFieldName)
{
    if (CheckListContains(fieldNames, AFieldName))
        AddDisabledCheck(AFieldName, QString());
}

void TfrmBaseOrderView::DeleteCheck(const QString& AFieldName, TCustomCheckType ACheckType)
{
    FChecks->DelChecks(AFieldName, ACheckType);
}

void TfrmBaseOrderView::ApplyVariantChecks(const QString& AVariant)
{
    // Remembered because SyntaxCheck later looks up the descriptor's rules for the same variant.
    FVariant = AVariant;
    // Decides which table links the document to its descriptor. Only these two fixed names enter
    // the SQL as text; the document id and the variant are bound as parameters.
    const bool tranzit =
        DocumentParam(QStringLiteral("DocType")).compare(QLatin1String("TRANZIT"), Qt::CaseInsensitive) == 0;
    const QString sql = QStringLiteral("Select oc.field_name, oc.required, oc.Caption from %1 o, order_checks oc "
                                       "where (o.DOC_ID = :P0)  and (o.order_desc_id = oc.order_desc_id) "
                                       " and (oc.Variant = :P1)")
                            .arg(tranzit ? QStringLiteral("tranzit_docs") : QStringLiteral("orders"));
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(sql, {DocID, AVariant});
    for (query.First(); !query.Eof(); query.Next()) {
        // Only required fields matter here. Length and character rules need the entered text and
        // wait for CheckDescriptorRules.
        if (query.FBNS(QStringLiteral("required")) != QLatin1String("Y"))
            continue;
        const QString fieldName = query.FBNS(QStringLiteral("field_name"));
        QWidget* control = nullptr;
        // A rule for a field with no control on this page is skipped, as the user would have no
        // place to enter the value.
        if (!FindControlByDataField(this, fieldName, control))
            continue;
        AddRequiredCheck(fieldName, query.FBNS(QStringLiteral("Caption")));
        SetRequiredColor(control, true);
    }
}

void TfrmBaseOrderView::CheckDescriptorRules()
{
    // An empty variant falls back to "1", the one OpenBodyOrder applies.
    const QString variant = FVariant.isEmpty() ? QStringLiteral("1") : FVariant;
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(
        QStringLiteral("Select oc.VARIANT, oc.FIELD_NAME, oc.REQUIRED, oc.LENGTH, oc.CAPTION, oc.CHECK_TYPE "
                       "from order_checks oc where   oc.order_desc_id = :P0  and (variant = :P1)"),
        {OrderDescID(), variant});
    // Tells the memo whether this descriptor and variant have any rules at all; SyntaxCheck asks
    // the memo before it calls this method.
    DescriptorRuleMemo().Evaluated(OrderDescID(), variant, !query.IsEmpty());
    for (query.First(); !query.Eof(); query.Next()) {
        QWidget* control = nullptr;
        const QString fieldName = query.FBNS(QStringLiteral("FIELD_NAME"));
        if (!FindControlByDataField(this, fieldName, control))
            continue;
        const QString text = GetTextFromComponent(control);
        const QString caption = query.FBNS(QStringLiteral("CAPTION"));
        // The rule alone does not raise an error: the control must still carry the required mark.
        // A page can thus lift a stored rule by taking the mark off, as ClearRequiredMarks does.
        const bool required = query.FBNS(QStringLiteral("REQUIRED")) == QLatin1String("Y");
        // A field the page checks itself is left to its own check.
        if (required && !FChecks->CheckIsDefine(fieldName, ctRequired) && text.isEmpty() && IsPaintedRequired(control))
            AddError(RequiredFieldMessage(caption), control);
        // Zero means no length rule, and an empty text is left to the required rule. With a length
        // of 12, a text of 11 characters gives a warning, not an error, and so does one of 13.
        const int length = query.FBNI(QStringLiteral("LENGTH"));
        if (length != 0 && !text.isEmpty() && text.size() != length)
            OrderSyntaxChecker().AddErrorInList(etWarning, FieldLengthMessage(caption, length), PageIndex, control);
        // An empty text passes, since it holds no character to reject.
        if (query.FBNS(QStringLiteral("CHECK_TYPE")) == QLatin1String("R") && !HasOnlyRuleChars(text))
            AddError(QStringLiteral("В поле \"%1\" могут содержаться только следующие символы:%2")
                         .arg(caption, kAllowedRuleChars),
                     control);
    }
}

void TfrmBaseOrderView::ClearRequiredMarks()
{
    WalkChildren(this, [](QObject* child) {
        if (child->isWidgetType() && IsDataAwareEdit(child))
            SetRequiredColor(static_cast<QWidget*>(child), false);
        // Never claims a child, so the walk also reaches controls inside composite controls and
        // embedded frames, where MarkEdits stops at the frame.
        return false;
    });
}

void TfrmBaseOrderView::AddError(const QString& text, QWidget* control)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, PageIndex, control);
}

void TfrmBaseOrderView::AddErrorForControls(const QString& text, const QList<QWidget*>& controls)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, PageIndex, controls);
}

void TfrmBaseOrderView::AddGridRowError(const QString& text, QWidget* grid, const QVariantList& keyValues,
                                        const QString& keyFields)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, keyValues, keyFields, PageIndex, grid);
}

bool TfrmBaseOrderView::NeedDefaultValue(const QString& fieldName) const
{
    const TKVBBatchQuery& body = tblOrder();
    // The state is tested before the field is looked up, so a closed body gives False. After that
    // a default is wanted only for a NULL or empty field of an editable order whose document has
    // the SetDefaultValue flag; a value already there is kept.
    if (!body.Active() || body.State() == dsBrowse)
        return false;
    const TField& field = body.FieldByName(fieldName);
    return (field.IsNull() || field.AsString().isEmpty()) && !OrderReadOnly()
           && DocumentFlag(QStringLiteral("SetDefaultValue"));
}

void TfrmBaseOrderView::SetFieldDefault(const QString& fieldName, const QString& text)
{
    if (NeedDefaultValue(fieldName))
        tblOrder().FieldByName(fieldName).SetAsString(text);
}

void TfrmBaseOrderView::SetFieldIfNull(const QString& fieldName, const QString& text)
{
    // Looks at neither the SetDefaultValue flag nor the read-only flag, unlike SetFieldDefault,
    // and takes an empty text that is not NULL as filled. The caller must have the body in edit.
    TField& field = tblOrder().FieldByName(fieldName);
    if (field.IsNull())
        field.SetAsString(text);
}

void TfrmBaseOrderView::ClearFields(const QStringList& fieldNames)
{
    for (const QString& name : fieldNames) {
        TField& field = tblOrder().FieldByName(name);
        // Fields that are already NULL are passed over, so a list with nothing to clear leaves the
        // row untouched.
        if (!field.IsNull())
            field.Clear();
    }
}

bool TfrmBaseOrderView::CanEditBody() const
{
    const TKVBBatchQuery& body = tblOrder();
    return body.Active() && body.State() != dsBrowse && !OrderReadOnly();
}

bool TfrmBaseOrderView::BeginEditBody()
{
    // Goes into edit only from browse; a row already in edit or insert is left as it is. On False
    // the body is closed or read-only and must not be written to.
    TKVBBatchQuery& body = tblOrder();
    if (body.Active() && body.State() == dsBrowse && !OrderReadOnly())
        body.Edit();
    return CanEditBody();
}

bool TfrmBaseOrderView::FieldChanged(const QString& fieldName) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (body.LockType() == ltReadOnly)
        return false;
    const TField& field = body.FieldByName(fieldName);
    // Both values are turned into text by way of the same field and compared as text, not as
    // variants.
    return body.FieldValueText(field, field.Value()) != body.FieldValueText(field, body.OriginalValue(fieldName));
}

void TfrmBaseOrderView::CloseOwnerForm()
{
    QWidget* top = window();
    // A page with no parent is its own window, and the test keeps it from closing itself.
    if (top && top != this)
        top->close();
}

void TfrmBaseOrderView::SetModified(QObject*)
{
    Modified = true;
}

void TfrmBaseOrderView::SaveFrameSettings(TParamStore& store)
{
    // The page's object name and a dot form the prefix handed on, so a page named "pgA" gets
    // "pgA.". Reading builds the same prefix, so the object name must be the same at both times.
    if (StoresFrameSettings())
        DoSaveFrameSettings(store, objectName() + QLatin1Char('.'));
}

void TfrmBaseOrderView::ReadFrameSettings(TParamStore& store)
{
    if (StoresFrameSettings())
        DoReadFrameSettings(store, objectName() + QLatin1Char('.'));
}

void LimitNumberEditDigits(QLineEdit* edit, int intDigits, int fracDigits)
{
    if (!edit)
        return;
    const QString text = edit->text();
    const int separator = text.indexOf(DecimalSeparator());
    const QString intPart = separator < 0 ? text : text.left(separator);
    const QString fracPart = separator < 0 ? QString() : text.mid(separator + 1);
    int caret = edit->cursorPosition();
    // One undo takes back the whole last change, be it a key or a paste. With 3 integer digits
    // allowed, typing 4 after "123" gives "1234" with the caret at 4; undo restores "123" and the
    // caret moves to 4 - (4 - 3) = 3. The length has to be taken before the undo for this sum.
    if (intPart.size() > intDigits || fracPart.size() > fracDigits) {
        const int grown = text.size();
        edit->undo();
        caret = qMax(0, caret - (grown - edit->text().size()));
    }
    // Setting the same text again empties the edit's undo history.
    const QSignalBlocker quiet(edit);
    // With the history emptied on each call, a later undo can go back no further than this text.
    edit->setText(edit->text());
    edit->setCursorPosition(caret);
}
