/*
 * Edits one row of a dataset in a modal dialog, with per-field checks and a test that the row's
 * key is unique. SetDataSet prepares the form, binds the controls through the data source,
 * declares the checks and marks the edits; EditItem then runs the dialog, whose closing protocol
 * calls back into IsDataChanged, ValidCheck and SyntaxCheck. Writing or dropping a batch is left
 * to separate calls by the caller. While FInBatchSyntaxCheck is set, SetDataSet only rebinds, so
 * that one editor can check many rows.
 */
#include "editing/forms/DirectoryItemBase.h"

#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/DataSource.h"

#include <QFrame>

namespace {

// Two key values are the same key: texts ignoring letter case, anything else by value.
bool SameKeyValue(const QVariant& a, const QVariant& b)
{
    // One text is enough to compare both as text: "ab" matches "AB", and the number 5 matches the
    // text "5".
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

} // namespace

TfrmDirectoryItemBase::TfrmDirectoryItemBase(QWidget* parent)
    : TfrmBaseDialog(parent)
    , FChecks(std::make_unique<TCheckCollection>())
    , m_dataSource(std::make_unique<TDataSource>())
{
}

TfrmDirectoryItemBase::~TfrmDirectoryItemBase()
{
    // Set before FormDestroy, so that code asking State during the teardown sees the closing. The
    // descendant's part is already destroyed here, so a virtual call no longer reaches its
    // overrides.
    FState = ovsClosing;
    FormDestroy();
}

bool TfrmDirectoryItemBase::ReadOnly() const
{
    return IsDataSetReadOnly(m_dataSource->DataSet());
}

void TfrmDirectoryItemBase::FormCreate()
{
    // Set first because the base call runs InitializeForm, whose overrides may ask State.
    FState = ovsOpening;
    TfrmBaseDialog::FormCreate();
}

void TfrmDirectoryItemBase::FormShow()
{
    TfrmBaseDialog::FormShow();
    // The focus chain is the tab order; the body's controls need not be next to each other in it.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // isVisibleTo(this) tells whether the control would show once the dialog does, so the test
        // also works before the dialog itself is visible. The chain is a ring: when no control
        // fits, the loop ends back at the dialog and the focus stays where it was.
        if (pnBody->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

bool TfrmDirectoryItemBase::IsDataChanged()
{
    const TDataSet* dataSet = m_dataSource->DataSet();
    // A row merely put into edit or insert state does not count; the dataset must also report
    // Modified.
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert) && dataSet->Modified();
}

void TfrmDirectoryItemBase::SetDataSet(TDataSet* DataSet)
{
    // The key fields and the controls come from InitializeForm.
    Prepare();
    m_dataSource->SetDataSet(DataSet);
    m_dataSource->BindControls(this);
    // In batch mode the checks were declared once before the first row; SetChecks would clear and
    // rebuild them for every row.
    if (!FInBatchSyntaxCheck) {
        SetChecks(DataSet);
        MarkEdits();
    }
    FState = ovsPresent;
}

bool TfrmDirectoryItemBase::EditItem(QObject*)
{
    Prepare();
    return exec() == QDialog::Accepted;
}

namespace {

// Raises for a dataset of another class and for null alike, since the cast gives null for both.
TKVBBatchQuery& BatchQuery(TDataSet* DataSet)
{
    auto* batch = dynamic_cast<TKVBBatchQuery*>(DataSet);
    if (!batch)
        throw Exception(QStringLiteral("Набор данных не ведёт пакетных изменений"));
    return *batch;
}

} // namespace

void TfrmDirectoryItemBase::UpdateBatch(TDataSet* DataSet)
{
    BatchQuery(DataSet).UpdateBatch();
}

void TfrmDirectoryItemBase::CancelBatch(TDataSet* DataSet)
{
    BatchQuery(DataSet).CancelBatch();
}

void TfrmDirectoryItemBase::DeleteCurRecord()
{
    TDataSet* dataSet = m_dataSource->DataSet();
    if (!dataSet)
        return;
    // A row being inserted was never posted, so cancelling is enough to drop it. A row in dsEdit
    // is deleted as a whole, not just its pending edits.
    if (dataSet->State() == dsInsert)
        dataSet->Cancel();
    else
        dataSet->Delete();
}

void TfrmDirectoryItemBase::SetChecks(TDataSet*)
{
    // Needed before declaring again: SetCheck returns a check it finds unchanged, so a leftover
    // one would keep its old caption and error text.
    FChecks->Clear();
}

bool TfrmDirectoryItemBase::CanDisableControlInSyntaxCheck()
{
    return false;
}

void TfrmDirectoryItemBase::PrepareToSytaxCheck()
{
    // CanDisableControlInSyntaxCheck must give the same answer here and in FinishSytaxCheck, or
    // the data source stays disabled after the run.
    if (CanDisableControlInSyntaxCheck())
        m_dataSource->SetEnabled(false);
    FInBatchSyntaxCheck = true;
}

void TfrmDirectoryItemBase::FinishSytaxCheck()
{
    FInBatchSyntaxCheck = false;
    if (CanDisableControlInSyntaxCheck())
        m_dataSource->SetEnabled(true);
}

// Compares the current row's key, read from the dataset's own fields, with each other row of a
// clone read by row number, so the dataset is not moved off the edited row. With key fields A;B
// and the current row (1, "x"), a row (1, "X") is a duplicate, while (1, NULL) is not.
bool TfrmDirectoryItemBase::IsKeyUnique()
{
    if (FKeyFields.isEmpty())
        return true;
    TDataSet* dataSet = m_dataSource->DataSet();
    if (!dataSet)
        return true;

    QList<TField*> keys;
    for (const QString& name : FKeyFields.split(QLatin1Char(';')))
        keys.append(&dataSet->FieldByName(name.trimmed()));
    // A row without its whole key can never be told apart.
    for (const TField* key : std::as_const(keys))
        if (key->IsNull())
            return false;

    // Every other row is compared, not only the first match: the current row
    // itself may come first.
    TDataSetClone clone(*dataSet);
    const TBookmark current = dataSet->GetBookmark();
    // Column positions are looked up once in the clone, in the order of keys, so that columns[i]
    // and keys[i] name the same field.
    QList<int> columns;
    for (const TField* key : std::as_const(keys))
        columns.append(clone.FieldByName(key->FieldName()).Index());
    for (int row = 0; row < clone.RecordCount(); ++row) {
        if (clone.BookmarkAt(row) == current)
            continue;
        bool same = true;
        for (int i = 0; same && i < keys.size(); ++i)
            same = !clone.IsNullAt(row, columns[i]) && SameKeyValue(clone.ValueAt(row, columns[i]), keys[i]->Value());
        if (same)
            return false;
    }
    return true;
}

QString TfrmDirectoryItemBase::GetKeyErrorText()
{
    return FKeyFields.contains(QLatin1Char(';')) ? QStringLiteral("Неуникальные значения в ключевых полях.")
                                                 : QStringLiteral("Неуникальное значение в ключевом поле.");
}

QString TfrmDirectoryItemBase::ValidCheck()
{
    // A NULL in the key gets this text too, because IsKeyUnique answers false for it. Any text
    // returned here keeps the dialog open before the syntax check is reached.
    return IsKeyUnique() ? QString() : GetKeyErrorText() + QStringLiteral("\r");
}

bool TfrmDirectoryItemBase::SyntaxCheck()
{
    // Has to run first: the base test judges by the program's error list, not by the result of
    // CheckAll.
    FChecks->CheckAll(this);
    return TfrmBaseDialog::SyntaxCheck();
}

TCustomCheckItem* TfrmDirectoryItemBase::SetCheck(const QString& AFieldName, const QString& ACaption,
                                                  TCustomCheckType ACheckType, const QString& AFieldName2,
                                                  const QString& ACustomErrStr)
{
    const int index = FChecks->GetCheckIndex(AFieldName, ACheckType);
    // The caption, second field and error text passed now are ignored for an existing check;
    // requiring the same field twice leaves one check with the first caption.
    if (index >= 0)
        return static_cast<TCustomCheckItem*>(FChecks->GetCheck(index));
    return FChecks->AddCheck(AFieldName, ACaption, ACheckType, AFieldName2, ACustomErrStr);
}

TCustomCheckItem* TfrmDirectoryItemBase::AddRequiredCheck(const QString& AFieldName, const QString& ACaption)
{
    return SetCheck(AFieldName, ACaption, ctRequired);
}

TCustomCheckItem* TfrmDirectoryItemBase::AddDisabledCheck(const QString& AFieldName)
{
    return SetCheck(AFieldName, QString(), ctDisabled);
}

TNODBCheckItem* TfrmDirectoryItemBase::AddEditCheck(QWidget* Edit, const QString& ACaption,
                                                    TCustomCheckType ACheckType, const QString& ACustomErrStr)
{
    return FChecks->AddCheck(Edit, QString(), ACaption, ACheckType, ACustomErrStr);
}

void TfrmDirectoryItemBase::MarkEdits()
{
    if (FChecks->Count() > 0)
        FChecks->MarkEdits(this, ReadOnly());
}

void TfrmDirectoryItemBase::RefreshChecks()
{
    // Unlike SetDataSet this does not look at the batch flag. The checks are declared before
    // marking because MarkEdits does nothing while there are none.
    SetChecks(m_dataSource->DataSet());
    MarkEdits();
}
