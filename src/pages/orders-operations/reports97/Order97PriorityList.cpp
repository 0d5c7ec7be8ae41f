/*
 * Keeps a list whose row order carries meaning, with buttons to move, renumber and copy rows. The
 * priority field, named by the derived class, and the rows' places in the batch query are changed
 * together, so that the list reads in priority order without being reopened. Button commands go
 * through one wrapper that reports exceptions, and a completed change ends in AfterChange, which
 * repaints the grid and refreshes the buttons. Derived lists add what hangs on a row through
 * CopyDependents and fetch names through CachedName.
 */
#include "pages/orders-operations/reports97/Order97PriorityList.h"

#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "coreui/ZeltStartup.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-operations/reports97/Order97Rules.h"

#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* Button_Order97PriorityList(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

} // namespace

TOrder97PriorityList::TOrder97PriorityList(QWidget* parent, const QString& priorityField)
    : TfrmCustomList(parent)
    , FPriorityField(priorityField)
{
    btUp = Button_Order97PriorityList(Panel5, "btUp", QStringLiteral("Переместить вверх"), QStyle::SP_ArrowUp);
    btDown = Button_Order97PriorityList(Panel5, "btDown", QStringLiteral("Переместить вниз"), QStyle::SP_ArrowDown);
    btSetPriority = Button_Order97PriorityList(Panel5, "btSetPriority", QStringLiteral("Установить приоритет"),
                                               QStyle::SP_BrowserReload);
    btCopy = Button_Order97PriorityList(Panel5, "btCopy", QStringLiteral("Копировать"), QStyle::SP_FileLinkIcon);
    if (auto* buttons = qobject_cast<QVBoxLayout*>(Panel5->layout())) {
        // In a layout of four items whose last is the stretch, at starts at 3: the buttons take
        // places 3 to 6 and the stretch moves to 7.
        int at = buttons->count() - 1; // before the closing stretch
        for (QToolButton* button : {btUp, btDown, btSetPriority, btCopy})
            buttons->insertWidget(at++, button);
    }
    // Qt does not support exceptions that leave a slot, so each command is wrapped and its error
    // reported here.
    const auto run = [this](void (TOrder97PriorityList::*command)()) {
        return [this, command] {
            try {
                (this->*command)();
            } catch (const std::exception& e) {
                ReportException(e);
            }
        };
    };
    connect(btUp, &QToolButton::clicked, this, run(&TOrder97PriorityList::MoveUp));
    connect(btDown, &QToolButton::clicked, this, run(&TOrder97PriorityList::MoveDown));
    connect(btSetPriority, &QToolButton::clicked, this, run(&TOrder97PriorityList::SetPriorities));
    connect(btCopy, &QToolButton::clicked, this, run(&TOrder97PriorityList::CopyRecord));
    // The list adds a row where its cursor stands; a new rule takes the last
    // priority, and so the last place, or the priorities set from the list's
    // order would put it before rules the user placed first.
    OnAfterInsert = [this](QObject*) { MoveCurrentToEnd(); };
    UpdateButtons();
}

TOrder97PriorityList::~TOrder97PriorityList() = default;

// RecNo counts from 1 and ExchangeRows from 0. Record 2 of 4 starts at index 1 and is swapped with
// 2, then with 3; the rows it passes keep their order among themselves. One row alone, or a
// dataset of another kind, is left as it is.
void TOrder97PriorityList::MoveCurrentToEnd()
{
    auto* batch = dynamic_cast<TKVBBatchQuery*>(ds()->DataSet());
    if (!batch || !batch->Active() || batch->RecordCount() < 2)
        return;
    batch->CheckBrowseMode();
    for (int at = batch->RecNo() - 1; at + 1 < batch->RecordCount(); ++at)
        batch->ExchangeRows(at, at + 1);
    AfterChange();
}

bool TOrder97PriorityList::MayChangeRows() const
{
    const TDataSet* d = ds()->DataSet();
    return d && d->Active() && !ReadOnly() && d->RecordCount() > 0;
}

void TOrder97PriorityList::UpdateButtons()
{
    TfrmCustomList::UpdateButtons();
    // Until the constructor has made the buttons there is nothing to enable.
    if (!btUp)
        return;
    const TDataSet* d = ds()->DataSet();
    const bool may = MayChangeRows();
    // d may be null, but may is true only for an open dataset with rows, so the tests that follow
    // it do not touch a null pointer.
    const bool several = may && d->RecordCount() > 1;
    btUp->setEnabled(several && d->RecNo() > 1);
    btDown->setEnabled(several && d->RecNo() < d->RecordCount());
    btSetPriority->setEnabled(may);
    btCopy->setEnabled(may);
}

void TOrder97PriorityList::AfterChange()
{
    TfrmCustomList::AfterChange();
    grid->viewport()->update();
    UpdateButtons();
}

// Swaps the current row with the one at the given distance. With priorities 1, 2, 3 and the second
// row moved up, here is 1 and there is 0: the first row gets 2, the second gets 1, and exchanging
// the rows makes the list read 1, 2, 3 again with the moved rule on top. A move past either end
// does nothing.
void TOrder97PriorityList::Exchange(int distance)
{
    if (!MayChangeRows())
        return;
    TDataSet& d = *ds()->DataSet();
    d.CheckBrowseMode();
    const int here = d.RecNo() - 1;
    const int there = here + distance;
    if (there < 0 || there >= d.RecordCount())
        return;
    // The priorities change hands; the keys, and with them the rows that
    // reference each rule, stay where they are.
    const QVariant mine = d.FieldByName(FPriorityField).Value();
    d.SetRecNo(there + 1);
    const QVariant theirs = d.FieldByName(FPriorityField).Value();
    d.Edit();
    d.FieldByName(FPriorityField).SetValue(mine);
    d.Post();
    d.SetRecNo(here + 1);
    d.Edit();
    d.FieldByName(FPriorityField).SetValue(theirs);
    d.Post();
    // Only a batch query can exchange its rows; in another dataset the priorities change while the
    // rows keep their places.
    if (auto* batch = dynamic_cast<TKVBBatchQuery*>(&d))
        batch->ExchangeRows(here, there);
    SetModified(true);
    AfterChange();
}

void TOrder97PriorityList::MoveUp()
{
    Exchange(-1);
}

void TOrder97PriorityList::MoveDown()
{
    Exchange(1);
}

// Numbers the rows 1 to n in the order they stand, so 3, 3, 7 becomes 1, 2, 3. A row that already
// has its number is not edited: for 1, 5, 3 only the second is posted. The selected record is
// restored after the walk.
void TOrder97PriorityList::SetPriorities()
{
    if (!MayChangeRows())
        return;
    TDataSet& d = *ds()->DataSet();
    d.CheckBrowseMode();
    const int selected = d.RecNo();
    int position = 0;
    for (d.First(); !d.Eof(); d.Next()) {
        ++position;
        if (d.FieldByName(FPriorityField).AsInteger() == position)
            continue;
        d.Edit();
        d.FieldByName(FPriorityField).SetAsInteger(position);
        d.Post();
    }
    d.SetRecNo(selected);
    SetModified(true);
    AfterChange();
}

void TOrder97PriorityList::CopyRecord()
{
    if (!MayChangeRows())
        return;
    TDataSet& d = *ds()->DataSet();
    d.CheckBrowseMode();
    // The values are read before Append, which makes a new, empty row the current one.
    QVector<QVariant> values;
    for (int i = 0; i < d.FieldCount(); ++i)
        values << d.Fields(i).Value();
    const int keyIndex = d.FieldByName(IDFieldName()).Index();
    const int sourceKey = d.FieldByName(IDFieldName()).AsInteger();
    // The key is drawn before the row is added, so a failure here leaves no half-made row behind.
    const int copyKey = GetNextID();
    d.Append();
    try {
        // The key and the read-only fields are skipped. The priority is copied too, so source and
        // copy share one until SetPriorities renumbers the list.
        for (int i = 0; i < d.FieldCount(); ++i)
            if (i != keyIndex && !d.Fields(i).ReadOnly())
                d.Fields(i).SetValue(values[i]);
        d.FieldByName(IDFieldName()).SetAsInteger(copyKey);
        d.Post();
    } catch (...) {
        // Takes the unfinished row away, then passes the error on to the button's wrapper to
        // report.
        d.Cancel();
        throw;
    }
    // Called only after the copy is posted, so dependents are not made for a row that failed.
    CopyDependents(sourceKey, copyKey);
    SetModified(true);
    AfterChange();
}

// A list whose rows have nothing hanging on them needs no override.
void TOrder97PriorityList::CopyDependents(int, int)
{
}

QStringList TOrder97PriorityList::Priorities() const
{
    QStringList priorities;
    TDataSet* d = ds()->DataSet();
    if (!d || !d->Active())
        return priorities;
    // Walking a clone leaves the user's selected row where it is.
    TDataSetClone rows(*d);
    for (rows.First(); !rows.Eof(); rows.Next())
        priorities << rows.FieldByName(FPriorityField).AsString();
    return priorities;
}

// The base check's findings are taken from the growth of the shared error list, not from its
// return value. The result is true only if neither it nor the duplicate test added an entry.
bool TOrder97PriorityList::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    const int before = checker.ListError().Count();
    TfrmCustomList::SyntaxCheck();
    for (const QString& text : Order97DuplicatePriorityErrors(Priorities()))
        checker.AddErrorInList(etError, text, kNoPage, grid);
    return checker.ListError().Count() == before;
}

// Asks the database once per trimmed code, so "AB" and "AB " share an entry. No row, or more than
// one, gives an empty name, and that is cached as well; a name changed in the database later is
// not seen while the cache lives. The statement must have a :code parameter and the name in its
// first column.
QString TOrder97PriorityList::CachedName(QHash<QString, QString>& cache, const QString& sql, const QString& code) const
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return {};
    auto cached = cache.constFind(key);
    if (cached == cache.constEnd()) {
        // The code is bound; only a single answer counts.
        TKVBADOQuery q(ThreadDU().prior());
        q.SetSQLText(sql);
        q.ParamByName(QStringLiteral("code")).Value = key;
        q.Open();
        const QString name = q.RecordCount() == 1 ? q.Fields(0).AsString().trimmed() : QString();
        cached = cache.insert(key, name);
    }
    return *cached;
}

void TOrder97PriorityList::AddColumns(std::span<const TColumnDesc> columns)
{
    for (const TColumnDesc& c : columns)
        AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), ftString, c.width);
    SetColumnsFitCaptions(true);
}
