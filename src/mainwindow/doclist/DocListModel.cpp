/*
 * Feeds a grid from an SQL statement in pages of 200 rows, keeping the pages already read and
 * fetching others when their rows are asked for. Open reads page 0 and, when it is full, starts a
 * row count that arrives later; RunStatement applies the time limit, and SetKnownRows announces
 * rows added or removed outside a model reset. FKnownRows and FCounted tell the view how many rows
 * there are and whether more may follow, while FGeneration lets a late count be dropped. The
 * connection must be set before Open, and nothing is shown until SetColumns has mapped columns to
 * fields.
 */
#include "mainwindow/doclist/DocListModel.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/doclist/ListCount.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {

// A forward-only result streams from the server and is lost to the next statement
// on the connection; one that a statement follows is read whole first.
QSqlQuery Run(const QSqlDatabase& connection, const QString& sql, bool forwardOnly = true)
{
    QSqlQuery q(connection);
    q.setForwardOnly(forwardOnly);
    if (!q.exec(sql))
        throw Exception(q.lastError().text());
    return q;
}

// Pages are read in the statement's own order: it ends in its order by.
QString PageSql(const QString& statement, int page)
{
    // Page 3 gives limit 200 offset 600. The clause is appended as plain text, so the statement
    // may not end in a semicolon or a limit of its own.
    return statement + QStringLiteral("\r\nlimit %1 offset %2").arg(TDocListModel::kPageSize).arg(page * TDocListModel::kPageSize);
}

QString DisplayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A timestamp at exactly midnight is shown as a bare date: 05.03.2024 00:00:00 becomes
        // 05.03.2024, while 14:30:00 on that day keeps its time.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString();
}

} // namespace

TDocListModel::TDocListModel(QObject* parent) : QAbstractTableModel(parent) {}

TDocListModel::~TDocListModel()
{
    CancelCount();
}

// A limit of 30 seconds is set as 30000 ms, the statement runs, and the setting is reset before
// the caller sees the result. With 0 or less the result streams under the connection's own limit.
QSqlQuery TDocListModel::RunStatement(const QString& sql) const
{
    if (FCommandTimeout <= 0)
        return Run(FConnection, sql);
    // The list's own limit holds for its statements only; the connection is shared.
    Run(FConnection, QStringLiteral("set statement_timeout = %1").arg(qint64(FCommandTimeout) * 1000));
    // The reset sits in a destructor so that it is also sent when the statement raises.
    struct TReset
    {
        const QSqlDatabase& connection;
        ~TReset() { QSqlQuery(connection).exec(QStringLiteral("reset statement_timeout")); }
    } reset{FConnection};
    // The reset is a further statement on the same connection, so this result may not be a
    // forward-only one.
    return Run(FConnection, sql, false);
}

void TDocListModel::Open(const QString& statement)
{
    CancelCount();
    beginResetModel();
    FPages.clear();
    FPagesFetched = 0;
    FOpen = false;
    FKnownRows = 0;
    FCounted = false;
    // The old rows are gone before the query runs, so a failure leaves a closed, empty model. Both
    // ways out call endResetModel, because a reset once begun has to be ended for the views.
    try {
        // Requery passes FStatement itself; nothing above changes it, so the text survives being
        // assigned to itself.
        FStatement = statement;
        QSqlQuery first = RunStatement(PageSql(statement, 0));
        FFields = first.record();
        FKnownRows = int(StorePage(0, first).size());
        // 199 rows end the list at once. A full 200 leave it open whether more follow, even when
        // the list has exactly 200.
        FCounted = FKnownRows < kPageSize;
        FOpen = true;
    } catch (...) {
        FFields = QSqlRecord();
        endResetModel();
        throw;
    }
    endResetModel();
    // The signal waits for the end of the reset, so that a receiver asking for rowCount gets the
    // new number.
    if (FCounted)
        emit RowsCounted(FKnownRows);
    else
        StartCount();
}

void TDocListModel::Close()
{
    CancelCount();
    beginResetModel();
    // FStatement is kept, but Requery does nothing until the next successful Open, as it tests
    // FOpen.
    FOpen = false;
    FKnownRows = 0;
    FCounted = false;
    FPages.clear();
    FFields = QSqlRecord();
    endResetModel();
}

void TDocListModel::Requery()
{
    if (FOpen)
        Open(FStatement);
}

void TDocListModel::CancelCount()
{
    // The number changes even when there is no thread: a result already queued for this model, or
    // a timer still waiting in StartCount, then no longer matches and is dropped.
    ++FGeneration;
    if (FCountThread) {
        FCountThread->Stop();
        FCountThread.reset();
    }
}

void TDocListModel::StartCount()
{
    const quint64 generation = FGeneration;
    TConnectionCollection* connections = AdditionalConnections();
    if (!connections) {
        // The list's own connection counts, but only once the page is on the screen.
        QTimer::singleShot(0, this, [this, generation] {
            // By the time the timer fires the list may have been reopened, closed or counted by
            // CountNow.
            if (generation != FGeneration || FCounted)
                return;
            try {
                QSqlQuery count = RunStatement(ListCountSql(FStatement));
                CountArrived(generation, count.next() ? count.value(0).toInt() : 0);
            } catch (const Exception& e) {
                emit CountFailed(e.message());
            }
        });
        return;
    }
    TListCountJob job{ListCountSql(FStatement), QString(), QString(), FCommandTimeout, generation};
    // The count sees what the list sees: the session user of the list's connection.
    QSqlQuery user(FConnection);
    // The second argument makes a setting that does not exist read as null instead of failing. If
    // the query fails, the ids stay empty and the count is started all the same.
    if (user.exec(QStringLiteral("select current_setting('zelt.user_id', true), current_setting('zelt.user_code', true)")) &&
        user.next()) {
        job.userId = user.value(0).toString();
        job.userCode = user.value(1).toString();
    }
    FCountThread = std::make_unique<TListCountThread>(*connections, std::move(job));
    // Queued delivery runs both handlers in the model's thread, where rows may be inserted and
    // views notified. It also lets a result arrive after a cancel, hence the generation test in
    // each.
    connect(FCountThread.get(), &TListCountThread::Counted, this, &TDocListModel::CountArrived, Qt::QueuedConnection);
    connect(FCountThread.get(), &TListCountThread::Failed, this,
            [this](quint64 from, const QString& message) {
                if (from == FGeneration)
                    emit CountFailed(message);
            },
            Qt::QueuedConnection);
    FCountThread->start(QThread::LowPriority);
}

void TDocListModel::CountArrived(quint64 generation, int count)
{
    // FCounted is tested too, because scrolling may reach the end of the list first; the number
    // found by reading then stands.
    if (generation != FGeneration || !FOpen || FCounted)
        return;
    SetKnownRows(count, true);
    emit RowsCounted(count);
}

void TDocListModel::CountNow()
{
    if (!FOpen || FCounted)
        return;
    // The background count is given up before the same count runs here. If this one raises, the
    // list stays uncounted and goes on growing page by page.
    CancelCount();
    QSqlQuery count = RunStatement(ListCountSql(FStatement));
    SetKnownRows(count.next() ? count.value(0).toInt() : 0, true);
    emit RowsCounted(FKnownRows);
}

// Going from 200 rows to 650 announces 200 to 649 as inserted; going from 600 to 437 announces 437
// to 599 as removed. FCounted changes between the begin and end calls, so a view that asks
// canFetchMore on the notification gets the new state.
void TDocListModel::SetKnownRows(int rows, bool counted)
{
    rows = qMax(rows, 0);
    if (rows > FKnownRows) {
        beginInsertRows(QModelIndex(), FKnownRows, rows - 1);
        FKnownRows = rows;
        FCounted = counted;
        endInsertRows();
    } else if (rows < FKnownRows) {
        beginRemoveRows(QModelIndex(), rows, FKnownRows - 1);
        FKnownRows = rows;
        FCounted = counted;
        endRemoveRows();
    } else {
        FCounted = counted;
    }
}

// Row 450 lies on page 2. If that page is full, the model holds 600 rows; if it has 37 rows, the
// list ends at 437. Page 1 may still be unread then, and Value fetches it when one of its rows is
// asked for.
void TDocListModel::ReadUpTo(int row)
{
    const int page = row / kPageSize;
    const int size = int(Page(page).size());
    if (size == kPageSize)
        SetKnownRows(qMax(FKnownRows, (page + 1) * kPageSize), false);
    else
        SetKnownRows(page * kPageSize + size, true);
    if (FCounted)
        emit RowsCounted(FKnownRows);
}

bool TDocListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && FOpen && !FCounted;
}

void TDocListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        // While the list is uncounted FKnownRows is a multiple of 200, so it is the index of the
        // first row of the next page. An empty page there marks the list as counted at its present
        // size.
        ReadUpTo(FKnownRows);
    } catch (const Exception& e) {
        // The view asks again as it scrolls; the rows read stay.
        LogMsg(e.message());
    }
}

// The returned reference stays good while other pages are added, since map elements do not move.
// It ends when Open or Close clears FPages.
const std::vector<QVariantList>& TDocListModel::StorePage(int page, QSqlQuery& q) const
{
    std::vector<QVariantList> rows;
    const int fields = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << q.value(i);
        rows.push_back(std::move(row));
    }
    ++FPagesFetched;
    return FPages.insert_or_assign(page, std::move(rows)).first->second;
}

const std::vector<QVariantList>& TDocListModel::Page(int page) const
{
    auto found = FPages.find(page);
    if (found != FPages.end())
        return found->second;
    QSqlQuery q = RunStatement(PageSql(FStatement, page));
    return StorePage(page, q);
}

QVariant TDocListModel::Value(int row, int field) const
{
    if (!FOpen || row < 0 || row >= FKnownRows || field < 0)
        return QVariant();
    const std::vector<QVariantList>& page = Page(row / kPageSize);
    const std::size_t at = std::size_t(row % kPageSize);
    // Count and page come from separate statements, so the count can promise a row that its page
    // does not have; such a row reads as null.
    if (at >= page.size() || field >= page[at].size())
        return QVariant();
    return page[at][field];
}

int TDocListModel::LocateDocId(int docId)
{
    if (!FOpen)
        return -1;
    // Usually the document is among the rows shown (a list read again, sorted anew).
    const int idField = FieldIndex(QStringLiteral("doc_id"));
    // Entry 50 of page 2 is row 450. The comparison with FKnownRows passes over rows still kept in
    // a page but cut off by a lower count.
    for (const auto& [page, rows] : FPages)
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (idField >= 0 && rows[i].value(idField).toInt() == docId && page * kPageSize + int(i) < FKnownRows)
                return page * kPageSize + int(i);
    // Whether the list holds it at all: the key's condition reaches the documents' index
    // where numbering the rows would read the whole list (a category left for another
    // seldom holds the document that was current there).
    if (!RunStatement(QStringLiteral("select 1 from (%1) as qq where qq.doc_id = %2 limit 1").arg(FStatement).arg(docId)).next())
        return -1;
    // The subquery keeps the statement's order; its rows are numbered in it.
    QSqlQuery q = RunStatement(QStringLiteral("select n from (select row_number() over () as n, qq.doc_id from (%1) as qq) "
                                              "as numbered where doc_id = %2 limit 1")
                                   .arg(FStatement)
                                   .arg(docId));
    // row_number starts at 1, so n = 451 means row 450.
    const int row = q.next() ? q.value(0).toInt() - 1 : -1;
    // Once the list is counted no page is read here, and a position past the count gives -1.
    if (row >= FKnownRows && !FCounted)
        ReadUpTo(row);
    return row < FKnownRows ? row : -1;
}

void TDocListModel::SetColumns(const std::vector<int>& fields, const QStringList& captions)
{
    beginResetModel();
    FColumns = fields;
    FCaptions = captions;
    // The pictures are kept by column number, so SetHeaderDecoration has to be called again after
    // the columns change.
    FHeaderDecorations.clear();
    endResetModel();
}

int TDocListModel::ColumnField(int column) const
{
    // The -1 for an unmapped column makes Value return null.
    return column >= 0 && column < int(FColumns.size()) ? FColumns[std::size_t(column)] : -1;
}

int TDocListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FOpen ? 0 : FKnownRows;
}

int TDocListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

// Asking for a row on an unread page sends a statement to the server from within this call.
QVariant TDocListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return DisplayText(Value(index.row(), ColumnField(index.column())));
    // The value itself: what the grid groups the rows by.
    if (role == Qt::EditRole)
        return Value(index.row(), ColumnField(index.column()));
    if (FRowData)
        return FRowData(index.row(), index.column(), role);
    return QVariant();
}

QVariant TDocListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tooltip carries the whole caption of a column too narrow for it.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && section >= 0 &&
        section < FCaptions.size())
        return FCaptions.at(section);
    if (orientation == Qt::Horizontal && role == Qt::DecorationRole && FHeaderDecorations.count(section))
        return FHeaderDecorations.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
