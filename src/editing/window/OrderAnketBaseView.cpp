/*
 * Keeps an order's questionnaires in one batch dataset over the ankets table and lets the user
 * edit them in the directory's questionnaire form. OpenBodyOrder must come first: it loads the
 * rows and sets the numbering that PrepareAnketRow continues. OpenAnket and OpenAnketThis prepare
 * a row, fill it from the persons directory and bind an editor to it. Changes gather in the batch
 * until UpdateEdit writes them or CancelEdit drops them.
 */
#include "editing/window/OrderAnketBaseView.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/data/RecordUtils.h"
#include "core/settings/ParamStores.h"
#include "directories/items/AnketaForms.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FieldLink.h"

#include <QDialog>

namespace {

const QString kAnketId = QStringLiteral("ANKET_ID");
const QString kDocId = QStringLiteral("DOC_ID");
const QString kPersonC = QStringLiteral("PERSON_C");
const QString kFOrP = QStringLiteral("F_OR_P");

QString NotOverridden(const char* name)
{
    return QStringLiteral("Ошибка при вызове \"%1\". Функция должна быть переопределена в потомке.")
        .arg(QString::fromLatin1(name));
}

// The directory's row of the person, read on the thread's connection (the
// code bound, never written into the statement).
std::unique_ptr<TKVBADOQuery> OpenPerson(const QString& code)
{
    // The row is also written through this dataset: CopyOrderToAnket posts into it. If a code
    // occurs more than once, callers work on the row with the lowest person_id, since they use
    // only the first.
    auto person = std::make_unique<TKVBADOQuery>(ThreadDU().prior());
    person->SetSQLText(QStringLiteral("select * from persons where PERSON_CODE = :code order by person_id"));
    person->ParamByName(QStringLiteral("code")).Value = code;
    person->SetUniqueTable(QStringLiteral("persons"));
    person->Open();
    return person;
}

void SetTextIfDiffers(TDataSet& dataSet, const QString& fieldName, const QString& text)
{
    TField& field = dataSet.FieldByName(fieldName);
    // An equal value is not written, so opening a questionnaire again for the same person and type
    // does not touch the row here.
    if (field.AsString() != text)
        field.SetAsString(text);
}

} // namespace

TfrmOrderAnketBaseView::TfrmOrderAnketBaseView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FAnkets(std::make_unique<TKVBBatchQuery>())
    , FAnketsSource(std::make_unique<TDataSource>(FAnkets.get()))
{
    FAnkets->SetName(QStringLiteral("dsAnkets"));
}

TfrmOrderAnketBaseView::~TfrmOrderAnketBaseView()
{
    // An exception leaving a destructor would end the program. CloseData called from here runs
    // this class's version, not a descendant's.
    try {
        CloseData();
    } catch (const std::exception&) {
        // Questionnaires that cannot be closed cleanly go with the page all the same.
    }
}

TAnketPersonType TfrmOrderAnketBaseView::GetPersonType()
{
    throw Exception(NotOverridden("TfrmOrderAnketBaseView.GetPersonType"));
}

TAnketType TfrmOrderAnketBaseView::GetAnketType()
{
    throw Exception(NotOverridden("TfrmOrderAnketBaseView.GetAnketType"));
}

bool TfrmOrderAnketBaseView::CheckAnkets()
{
    return false;
}

void TfrmOrderAnketBaseView::OpenBodyOrder(int ADocID)
{
    {
        // New questionnaires are numbered on from the document's highest ANKET_ID: if that is 3,
        // the next one gets 4. The block ends the pooled query's life before the dataset is
        // opened.
        TPooledQuery pooled;
        TKVBQuery& highest =
            pooled.Open(QStringLiteral("select max(ANKET_ID) as MAI from ankets where DOC_ID = :P0"), {ADocID});
        FAnketID = highest.FBNI(QStringLiteral("MAI"));
    }
    TKVBBatchQuery& ankets = dsAnkets();
    ankets.Close();
    ankets.SetConnection(ThreadDU().prior());
    ankets.SetSQLText(QStringLiteral("select * from ankets where DOC_ID = :doc_id order by ANKET_ID"));
    ankets.ParamByName(QStringLiteral("doc_id")).Value = ADocID;
    // With batch locking, posted rows stay in memory until UpdateBatch, which is what lets
    // CancelEdit undo them. A read-only order gets a dataset that cannot be changed.
    ankets.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    ankets.Open();
    FAnketVersion = 1;
    // The base page opens last, when the questionnaires are already loaded.
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

bool TfrmOrderAnketBaseView::PrepareAnketRow(bool ForceNew)
{
    // True means that a row was appended, and OpenAnket relies on this to know what to undo. A
    // read-only order answers false and its dataset is left alone.
    if (OrderReadOnly())
        return false;
    TKVBBatchQuery& ankets = dsAnkets();
    if (ForceNew || ankets.IsEmpty()) {
        // The counter is not turned back when a row is cancelled: after a cancelled 4 the next
        // questionnaire gets 5.
        ++FAnketID;
        ankets.Append();
        ankets.FieldByName(kAnketId).SetAsInteger(FAnketID);
        ankets.FieldByName(kDocId).SetAsInteger(DocID);
        return true;
    }
    ankets.Edit();
    return false;
}

TfrmDirectoryItemAnketa* TfrmOrderAnketBaseView::NewAnketEditor(TAnketType AnketType, int Version)
{
    return CreateAnketaForm(AnketType, Version);
}

std::unique_ptr<TfrmDirectoryItemAnketa> TfrmOrderAnketBaseView::CreateAnketForm(TAnketType AnketType,
                                                                                TAnketPersonType PersonType)
{
    // Passes false so that no further row is forced when the caller has just appended one.
    PrepareAnketRow(false);
    std::unique_ptr<TfrmDirectoryItemAnketa> editor(NewAnketEditor(AnketType, FAnketVersion));
    // The order keeps the person's code in PERSON_C, the directory in person_code.
    if (auto* code = dynamic_cast<TFieldDataControl*>(editor->findChild<QWidget*>(QStringLiteral("DBEdit29"))))
        code->SetDataSource(nullptr, kPersonC);
    editor->SetDataSet(&dsAnkets());
    editor->SetPersonType(PersonType, AnketType);
    return editor;
}

void TfrmOrderAnketBaseView::SetAnketPerson(const QString& Person_c, TAnketType AnketType)
{
    if (OrderReadOnly())
        return;
    TKVBBatchQuery& ankets = dsAnkets();
    // Copying is offered only when the person changes. The two writes below happen even if the
    // user declines the copy, so the row then gets the new code and type letter but keeps its
    // other fields. They come after the copy so that the requested type prevails over a letter
    // taken from the directory.
    if (ankets.FieldByName(kPersonC).AsString() != Person_c)
        CopyAnketToOrder(Person_c, AnketType);
    SetTextIfDiffers(ankets, kPersonC, Person_c);
    SetTextIfDiffers(ankets, kFOrP, AnketTypeLetter(AnketType));
}

int TfrmOrderAnketBaseView::OpenAnket(const QString& Person_c, TAnketType AnketType, TAnketPersonType PersonType,
                                      bool ForceNew)
{
    const TAnketPersonType role = EditorPersonType(DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver"))
                                                                 : QString(),
                                                   PersonType);
    TKVBBatchQuery& ankets = dsAnkets();
    const bool appended = PrepareAnketRow(ForceNew);
    const bool hasRow = !ankets.IsEmpty();
    const int anketId = hasRow ? ankets.FieldByName(kAnketId).AsInteger() : 0;
    // The snapshot has to be taken before SetAnketPerson, which may already overwrite the row
    // before the user has seen the form.
    const QVariant kept = hasRow ? RecordToVarArray(ankets) : QVariant();
    SetAnketPerson(Person_c, AnketType);

    bool accepted = false;
    {
        // The block destroys the editor before the row is cancelled or restored, so no form is
        // bound to the dataset by then.
        std::unique_ptr<TfrmDirectoryItemAnketa> editor = CreateAnketForm(AnketType, role);
        accepted = editor->exec() == QDialog::Accepted;
    }
    // On refusal an appended row is withdrawn and 0 returned, while an existing row gets its old
    // values back and its id is still returned. For a read-only order there is nothing to undo.
    if (!accepted && !OrderReadOnly()) {
        if (appended) {
            if (ankets.State() == dsInsert)
                ankets.Cancel();
            return 0;
        }
        if (hasRow)
            VarArrayToRecord(ankets, kept);
    }
    return anketId;
}

int TfrmOrderAnketBaseView::OpenAnketThis(const QString& Person_c, TAnketType AnketType,
                                          TAnketPersonType PersonType)
{
    const TAnketPersonType role = EditorPersonType(DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver"))
                                                                 : QString(),
                                                   PersonType);
    PrepareAnketRow(false);
    SetAnketPerson(Person_c, AnketType);
    std::unique_ptr<TfrmDirectoryItemAnketa> editor = CreateAnketForm(AnketType, role);
    // Follows the same path as OpenAnket but never shows the form: it is built only to check the
    // row and is marked accepted. No snapshot is taken, so what SetAnketPerson wrote stays. The
    // result is always -1, not a questionnaire id.
    editor->SyntaxCheck();
    editor->setResult(QDialog::Accepted);
    return -1;
}

void TfrmOrderAnketBaseView::CopyAnketToOrder(const QString& Person_c, TAnketType AnketType)
{
    if (Person_c.isEmpty())
        return;
    TKVBBatchQuery& ankets = dsAnkets();
    const bool clearing = IsClearingAnketType(AnketType);
    std::unique_ptr<TKVBADOQuery> person = OpenPerson(Person_c);
    // A directory row with an empty F_OR_P is treated like a missing person and leads to a new
    // questionnaire.
    if (!person->IsEmpty() && !person->FBNS(QStringLiteral("F_OR_P")).isEmpty()) {
        const TAnketType kind =
            AnketKindOf(person->FBNS(QStringLiteral("F_OR_P")), person->FBNS(QStringLiteral("clr_client_member")));
        // The type mismatch is mentioned only within the question below, so for clearing types,
        // which are copied without asking, it is not reported.
        const QString prefix =
            kind == AnketType ? QString()
                              : QStringLiteral("Анкета <%1> в справочнике имеет другой тип!\r").arg(Person_c);
        QStringList skip;
        if (!clearing) {
            // The clearing client's marks stay the order's own.
            skip << QStringLiteral("client_law") << QStringLiteral("clr_client_member");
            if (!MsgYesNo(QStringLiteral("%1Копировать анкету <%2> из справочника в поручение?").arg(prefix, Person_c)))
                return;
        }
        ankets.FieldByName(kPersonC).SetAsString(Person_c);
        CopyRecordEx(ankets, *person, skip, false, false);
        return;
    }
    // Declining leaves the row's fields untouched here; SetAnketPerson still writes the code and
    // the letter afterwards.
    if (!clearing && !MsgYesNo(QStringLiteral("Вставить новую анкету <%1> в поручение?").arg(Person_c)))
        return;
    ankets.FieldByName(kPersonC).Clear();
    // A new questionnaire starts empty in every column the directory shares.
    for (int i = 0; i < ankets.FieldCount(); ++i) {
        // The person query serves here as a list of columns, so it is of use even when it returned
        // no row. Columns that only the order has keep their values.
        TField& field = ankets.Fields(i);
        if (person->FindField(field.FieldName()) && !field.IsNull())
            field.Clear();
    }
}

bool TfrmOrderAnketBaseView::AnketsUnsaved() const
{
    const TKVBBatchQuery& ankets = dsAnkets();
    if (!ankets.Active())
        return false;
    // Unsaved work can sit in two places: in the current row, edited but not posted, and in posted
    // rows still waiting in the batch.
    const bool unposted = (ankets.State() == dsEdit || ankets.State() == dsInsert) && ankets.Modified();
    return unposted || ankets.HasPendingChanges();
}

void TfrmOrderAnketBaseView::CopyOrderToAnket()
{
    if (!AnketsUnsaved())
        return;
    TKVBBatchQuery& ankets = dsAnkets();
    // Settles the row being edited before the walk starts moving through the dataset.
    ankets.CheckBrowseMode();
    const TBookmark current = ankets.GetBookmark();
    for (ankets.First(); !ankets.Eof(); ankets.Next()) {
        const QString code = ankets.FieldByName(kPersonC).AsString();
        if (code.isEmpty())
            continue;
        std::unique_ptr<TKVBADOQuery> person = OpenPerson(code);
        // Only people already in the directory are updated; none is added from here.
        if (person->IsEmpty())
            continue;
        if (!MsgYesNo(QStringLiteral("Копировать анкету <%1> из поручения в справочник ?").arg(code)))
            continue;
        // A differing type needs a second yes, and declining skips this person only. The loop's
        // Next still runs on continue.
        if (person->FBNS(QStringLiteral("f_or_p")) != ankets.FieldByName(kFOrP).AsString()
            && !MsgYesNo(
                QStringLiteral("Анкета <%1> в поручении и в справочнике имеет разный тип! Копируем?").arg(code)))
            continue;
        CopyRecord(*person, ankets);
        person->Post();
    }
    if (ankets.BookmarkValid(current))
        ankets.GotoBookmark(current);
}

void TfrmOrderAnketBaseView::UpdateEdit()
{
    TKVBBatchQuery& ankets = dsAnkets();
    if (ankets.Active() && ankets.LockType() != ltReadOnly) {
        // Must run before UpdateBatch: CopyOrderToAnket does nothing once no unsaved
        // questionnaires are left, so after the batch was written the directory would never be
        // offered the changes.
        CopyOrderToAnket();
        ankets.CheckBrowseMode();
        const TBookmark current = ankets.GetBookmark();
        for (ankets.First(); !ankets.Eof(); ankets.Next()) {
            ClearOtherKindFields(ankets);
            // Posts what ClearOtherKindFields changed in this row before moving to the next.
            ankets.CheckBrowseMode();
        }
        if (ankets.BookmarkValid(current))
            ankets.GotoBookmark(current);
        ankets.UpdateBatch(arAll);
    }
    // The page's own data is saved after the questionnaires, so an exception from the batch stops
    // it from being saved.
    TfrmDescribedPage::UpdateEdit();
}

void TfrmOrderAnketBaseView::CancelEdit()
{
    if (dsAnkets().Active())
        dsAnkets().CancelBatch();
    TfrmDescribedPage::CancelEdit();
}

TErrorType TfrmOrderAnketBaseView::SyntaxCheck(int ADocID)
{
    // Runs ahead of the page's own checks; the error type returned is theirs alone.
    CheckAnkets();
    return TfrmDescribedPage::SyntaxCheck(ADocID);
}

bool TfrmOrderAnketBaseView::IsModified()
{
    return TfrmDescribedPage::IsModified() || AnketsUnsaved();
}

void TfrmOrderAnketBaseView::CloseData()
{
    // May be called repeatedly: the destructor calls it again for a page that is closed already.
    if (FAnkets && FAnkets->Active())
        FAnkets->Close();
    TfrmDescribedPage::CloseData();
}

void TfrmOrderAnketBaseView::SummarizeAnketErrors(int firstIndex, const QString& text, QWidget* control)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // firstIndex is the error count noted before the questionnaire was checked. With 2 noted and 5
    // now, the entries from index 2 on are replaced by one text, leaving 3. If nothing was added,
    // the list stays as it is.
    if (checker.ListError().Count() <= firstIndex)
        return;
    checker.DiscardErrorsFrom(firstIndex);
    AddError(text, control);
}

bool TfrmOrderAnketBaseView::CheckAnketCode(QWidget* control)
{
    // The control's text is only judged, not corrected; on false the user has already seen the
    // warning, so the caller need not give another.
    if (IsValidAnketCode(GetTextFromComponent(control)))
        return true;
    MsgWarning(AnketCodeCharsMessage(), control);
    return false;
}
