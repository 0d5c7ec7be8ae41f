#include "mainwindow/doclist/DocListModel.h"

#include "core/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QSqlQuery Run(const QSqlDatabase& connection, const QString& sql)
{
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw Exception(q.lastError().text());
    return q;
}

// Pages are read in the statement's own order: it ends in its order by.
QString PageSql(const QString& statement, int page)
{
    return statement + QStringLiteral("\r\nlimit %1 offset %2").arg(TDocListModel::kPageSize).arg(page * TDocListModel::kPageSize);
}

QString DisplayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString();
}

} // namespace

TDocListModel::TDocListModel(QObject* parent) : QAbstractTableModel(parent) {}

QSqlQuery TDocListModel::RunStatement(const QString& sql) const
{
    if (FCommandTimeout <= 0)
        return Run(FConnection, sql);
    // The list's own limit holds for its statements only; the connection is shared.
    Run(FConnection, QStringLiteral("set statement_timeout = %1").arg(qint64(FCommandTimeout) * 1000));
    struct TReset
    {
        const QSqlDatabase& connection;
        ~TReset() { QSqlQuery(connection).exec(QStringLiteral("reset statement_timeout")); }
    } reset{FConnection};
    return Run(FConnection, sql);
}

void TDocListModel::Open(const QString& statement)
{
    beginResetModel();
    FPages.clear();
    FPagesFetched = 0;
    FOpen = false;
    FCount = 0;
    try {
        FStatement = statement;
        QSqlQuery fields = RunStatement(QStringLiteral("select * from (%1) as qq limit 0").arg(statement));
        FFields = fields.record();
        QSqlQuery count = RunStatement(QStringLiteral("select count(*) from (%1) as qq").arg(statement));
        FCount = count.next() ? count.value(0).toInt() : 0;
        FOpen = true;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void TDocListModel::Close()
{
    beginResetModel();
    FOpen = false;
    FCount = 0;
    FPages.clear();
    FFields = QSqlRecord();
    endResetModel();
}

void TDocListModel::Requery()
{
    if (!FOpen)
        return;
    beginResetModel();
    FPages.clear();
    try {
        QSqlQuery count = RunStatement(QStringLiteral("select count(*) from (%1) as qq").arg(FStatement));
        FCount = count.next() ? count.value(0).toInt() : 0;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

const std::vector<QVariantList>& TDocListModel::Page(int page) const
{
    auto found = FPages.find(page);
    if (found != FPages.end())
        return found->second;
    std::vector<QVariantList> rows;
    QSqlQuery q = RunStatement(PageSql(FStatement, page));
    const int fields = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << q.value(i);
        rows.push_back(std::move(row));
    }
    ++FPagesFetched;
    return FPages.emplace(page, std::move(rows)).first->second;
}

QVariant TDocListModel::Value(int row, int field) const
{
    if (!FOpen || row < 0 || row >= FCount || field < 0)
        return QVariant();
    const std::vector<QVariantList>& page = Page(row / kPageSize);
    const std::size_t at = std::size_t(row % kPageSize);
    if (at >= page.size() || field >= page[at].size())
        return QVariant();
    return page[at][field];
}

int TDocListModel::LocateDocId(int docId) const
{
    if (!FOpen)
        return -1;
    // The subquery keeps the statement's order; its rows are numbered in it.
    QSqlQuery q = RunStatement(QStringLiteral("select n from (select row_number() over () as n, qq.doc_id from (%1) as qq) "
                                                  "as numbered where doc_id = %2 limit 1")
                                       .arg(FStatement)
                                       .arg(docId));
    return q.next() ? q.value(0).toInt() - 1 : -1;
}

void TDocListModel::SetColumns(const std::vector<int>& fields, const QStringList& captions)
{
    beginResetModel();
    FColumns = fields;
    FCaptions = captions;
    FHeaderDecorations.clear();
    endResetModel();
}

int TDocListModel::ColumnField(int column) const
{
    return column >= 0 && column < int(FColumns.size()) ? FColumns[std::size_t(column)] : -1;
}

int TDocListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FOpen ? 0 : FCount;
}

int TDocListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDocListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return DisplayText(Value(index.row(), ColumnField(index.column())));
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
