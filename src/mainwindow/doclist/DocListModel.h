#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSqlQuery;
class TListCountThread;

// The rows of a document list statement, read a page at a time: the first page
// is read with the fields and shown at once, a further row is fetched only when
// it is shown, and a document is located by asking the server for its position.
// The statement must end in its order (the list always gives one, d.doc_id its
// tie-break), so that pages follow one another.
//
// The rows are counted after the first page, by a count(*) of their own on an
// additional connection in a thread of its own (on the list's connection, once
// the page is shown, where there are no additional connections). Until the count
// arrives the model holds the rows read so far and reads the next page when the
// view asks for more; a page shorter than a page ends the list, its count known
// without counting. Moving on (Open, Requery, Close) cancels a running count, and
// a count that arrives for a list moved on from is dropped.
class TDocListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 200;

    explicit TDocListModel(QObject* parent = nullptr);
    // Cancels a running count.
    ~TDocListModel() override;

    void SetConnection(const QSqlDatabase& connection) { FConnection = connection; }
    // The time limit of each of the list's statements in seconds; 0: the connection's own.
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }
    // Opens the statement: its fields and its first page; the count follows. Raises the database error.
    void Open(const QString& statement);
    // Forgets the rows and the fields.
    void Close();
    // Reads the statement again from its first page and counts it anew.
    void Requery();
    bool IsOpen() const { return FOpen; }
    const QString& Statement() const { return FStatement; }

    // True once the number of rows is known: counted, or the list ended within the rows read.
    bool Counted() const { return FCounted; }
    // Counts the rows at once on the list's connection when they are not counted yet
    // (for what needs every row, as the export); raises the database error.
    void CountNow();
    // Cancels a running count; the rows read stay.
    void CancelCount();

    // The fields of the statement, in its order.
    const QSqlRecord& Fields() const { return FFields; }
    int FieldIndex(const QString& name) const { return FFields.indexOf(name); }
    // The value of a field in a row (the row's page read when it is not yet); null outside.
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString& field) const { return Value(row, FieldIndex(field)); }
    // The row of the document, -1 when the list does not hold it. Looks in the rows
    // read first; a row found beyond them makes the list read its page.
    int LocateDocId(int docId);
    // How many pages were read from the server since opening (the first one included).
    int PagesFetched() const { return FPagesFetched; }

    // The columns shown: fields by index (the grid's columns map onto them).
    void SetColumns(const std::vector<int>& fields, const QStringList& captions);
    int ColumnField(int column) const;
    // A picture in the header of a column (the read mark's).
    void SetHeaderDecoration(int column, const QVariant& picture) { FHeaderDecorations[column] = picture; }
    // Colours and fonts per row, decided by the list.
    using TRowDataRole = std::function<QVariant(int row, int column, int role)>;
    void SetRowDataRole(TRowDataRole hook) { FRowData = std::move(hook); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // More rows while the list is not counted: the next page.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The number of rows became known; rowCount is it now.
    void RowsCounted(int count);
    // The count failed (the list keeps the rows read, and more are read as they are shown).
    void CountFailed(const QString& message);

private:
    QSqlQuery RunStatement(const QString& sql) const;
    const std::vector<QVariantList>& Page(int page) const;
    const std::vector<QVariantList>& StorePage(int page, QSqlQuery& q) const;
    // Reads the page of the row when it is not read and holds the rows up to the page's end.
    void ReadUpTo(int row);
    // The model holds rows rows from now on (inserting or removing the difference).
    void SetKnownRows(int rows, bool counted);
    void StartCount();
    void CountArrived(quint64 generation, int count);

    QSqlDatabase FConnection;
    QString FStatement;
    QSqlRecord FFields;
    bool FOpen = false;
    int FCommandTimeout = 0;
    // The rows the model holds: the count once counted, until then the rows read.
    int FKnownRows = 0;
    bool FCounted = false;
    // Changes whenever the list moves on; a count carries the one it was started for.
    quint64 FGeneration = 0;
    std::unique_ptr<TListCountThread> FCountThread;
    std::vector<int> FColumns;
    QStringList FCaptions;
    TRowDataRole FRowData;
    std::map<int, QVariant> FHeaderDecorations;
    mutable std::map<int, std::vector<QVariantList>> FPages;
    mutable int FPagesFetched = 0;
};
