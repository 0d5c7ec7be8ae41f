#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

// The rows of a document list statement, read a page at a time: the count
// comes from its own count(*), a row is fetched only when it is shown, and a
// document is located by asking the server for its position. The statement
// must end in its order (the list always gives one, d.doc_id its tie-break),
// so that pages follow one another.
class TDocListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 200;

    explicit TDocListModel(QObject* parent = nullptr);

    void SetConnection(const QSqlDatabase& connection) { FConnection = connection; }
    // The time limit of each of the list's statements in seconds; 0: the connection's own.
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }
    // Opens the statement: its fields, its count; no row is read yet. Raises the database error.
    void Open(const QString& statement);
    // Forgets the rows and the fields.
    void Close();
    // Reads the count again and drops the pages read (the fields stay).
    void Requery();
    bool IsOpen() const { return FOpen; }
    const QString& Statement() const { return FStatement; }

    // The fields of the statement, in its order.
    const QSqlRecord& Fields() const { return FFields; }
    int FieldIndex(const QString& name) const { return FFields.indexOf(name); }
    // The value of a field in a row (the row's page read when it is not yet); null outside.
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString& field) const { return Value(row, FieldIndex(field)); }
    // The row of the document, -1 when the list does not hold it; reads no page.
    int LocateDocId(int docId) const;
    // How many pages were read from the server since opening.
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

private:
    const std::vector<QVariantList>& Page(int page) const;
    QSqlQuery RunStatement(const QString& sql) const;

    QSqlDatabase FConnection;
    QString FStatement;
    QSqlRecord FFields;
    bool FOpen = false;
    int FCommandTimeout = 0;
    int FCount = 0;
    std::vector<int> FColumns;
    QStringList FCaptions;
    TRowDataRole FRowData;
    std::map<int, QVariant> FHeaderDecorations;
    mutable std::map<int, std::vector<QVariantList>> FPages;
    mutable int FPagesFetched = 0;
};
