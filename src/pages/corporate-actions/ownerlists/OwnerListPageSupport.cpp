/*
 * Reads and writes single columns of an order page's body row, reads the row a code edit's lookup
 * found, and makes a code edit refuse typed text. The body helpers treat a closed or empty dataset
 * and a column it lacks alike: reading gives an empty string and writing does nothing. The
 * found-row helpers likewise give an empty value when there is nothing to read.
 */
#include "pages/corporate-actions/ownerlists/OwnerListPageSupport.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/window/BaseOrderView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QObject>

namespace {

// Asked before the code edit's own filter (installed after it): refuses
// printable keys, deleting, cutting, pasting and undoing.
class TOwnerListNoTypingFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses are judged; every other event goes on untouched.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key. Arrow and function keys carry no text, and Tab and
        // Enter carry control characters, so they pass; a space counts as printable and is
        // refused.
        return key == QKeySequence::Paste || key == QKeySequence::Cut || key == QKeySequence::Undo
               || key == QKeySequence::Redo || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
               || (!key->text().isEmpty() && key->text().at(0).isPrint());
    }
};

} // namespace

void RefuseOwnerListTyping(TCodeEdit& edit)
{
    QLineEdit* line = edit.Edit();
    // Dropped text and the context menu's commands arrive without a key press, so the filter would
    // not see them.
    line->setAcceptDrops(false);
    line->setContextMenuPolicy(Qt::NoContextMenu);
    line->installEventFilter(new TOwnerListNoTypingFilter(line));
}

QString OwnerListBodyText(const TfrmBaseOrderView& page, const QString& column)
{
    TDataSet& body = page.tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

void SetOwnerListBodyValue(TfrmBaseOrderView& page, const QString& column, const QVariant& value)
{
    TDataSet& body = page.tblOrder();
    if (!body.Active() || body.IsEmpty())
        return;
    TField* field = body.FindField(column);
    if (!field)
        return;
    // An empty string counts as null, so writing one to a null field changes nothing and does not
    // start an edit.
    const bool empty = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    if (empty ? field->IsNull() : (!field->IsNull() && field->Value() == value))
        return;
    // A row already being inserted or edited keeps its state.
    if (body.State() == dsBrowse)
        body.Edit();
    if (empty)
        field->Clear();
    else
        field->SetValue(value);
}

QVariant OwnerListFoundValue(TCodeEdit& edit, const QString& field)
{
    TDataSet* rows = edit.DictionarySQL();
    if (!edit.Found() || !rows || !rows->Active() || rows->Eof())
        return QVariant();
    TField* f = rows->FindField(field);
    return f ? f->Value() : QVariant();
}

QString OwnerListFoundText(TCodeEdit& edit, const QString& field)
{
    return OwnerListFoundValue(edit, field).toString().trimmed();
}

void SetOwnerListLookup(TCodeEdit& edit, const TBoundSql& lookup)
{
    edit.SetBoundLookup(lookup.sql, lookup.values);
}
