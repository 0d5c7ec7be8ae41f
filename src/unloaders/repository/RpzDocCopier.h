#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The copier's error: a table it knows nothing of.
class ErpzDocCopyException : public Exception
{
public:
    using Exception::Exception;
};

// Copies the rows of a fixed-format repository document, table by table, to
// another document, for the tables of RpzSingleRowTables (every row of the
// document, doc_id replaced) and RpzDetailTables (each row under a fresh key
// of its counter as well). The columns are read once per process from the
// catalogue of the database's own schema, so a column added later is copied
// as well without a change here. Every id is bound; the table and column names
// come from the catalogue. The copier opens no transaction: the caller's
// decides what survives a failure.
class TrpzDocCopier
{
public:
    // A table whose rows are keyed by the document alone.
    class TrpzDocTableInfo
    {
    public:
        // Raises ErpzDocCopyException "Информация о таблице %s не найдена."
        // when the catalogue lists no column of the table.
        TrpzDocTableInfo(const QString& tableName, const QString& idFieldName, const QStringList& columns);
        virtual ~TrpzDocTableInfo();

        const QString& TableName() const { return FTableName; }
        // Copied: every column but doc_id, in any letter case.
        virtual bool IsCopiedColumn(const QString& columnName) const;
        // Copies the source document's rows to the destination document.
        virtual void CopyTable(int sourceDocId, int destDocId);
        // The copying statement of the columns (values bound at copying).
        virtual void PrepareCopyQuery(const QStringList& columns);
        const QString& CopyRecordQuery() const { return FCopyRecordQuery; }

    protected:
        // The copied columns, in the catalogue's order.
        QStringList CopiedColumns(const QStringList& columns) const;

        QString FCopyRecordQuery;
        QString FTableName;
        QString FIDFieldName;
    };

    // A table whose rows carry their own key, numbered by a counter: each
    // copied row gets a fresh key.
    class TrpzDetailDocTableInfo : public TrpzDocTableInfo
    {
    public:
        TrpzDetailDocTableInfo(const QString& tableName, const QString& counterName, const QString& idFieldName,
                               const QStringList& columns);
        // Copied: every column but doc_id and the key, in any letter case.
        bool IsCopiedColumn(const QString& columnName) const override;
        // One row at a time in the order of the source's keys, each under the
        // next key of the counter, so that rows kept in key order (the
        // reporters of a questionnaire) keep it in the copy.
        void CopyTable(int sourceDocId, int destDocId) override;
        void PrepareCopyQuery(const QStringList& columns) override;

    protected:
        QString FCounterName;
    };

    // The process's copier, made on first use; a creation that failed (a
    // table missing from the database) leaves none and is tried again on the
    // next use.
    static TrpzDocCopier& Instance();
    // Forgets the process's copier so that the next use reads the catalogue
    // again (a database whose tables changed under a running test).
    static void Forget();

    // Copies the rows of the named table (any letter case) from one document to
    // the other; a table outside the lists raises ErpzDocCopyException
    // "Информация о таблице %s не найдена.".
    void CopyTable(const QString& tableName, int sourceDocId, int destDocId);
    // The table's description; nullptr when the table is outside the lists.
    const TrpzDocTableInfo* Find(const QString& tableName) const;

private:
    TrpzDocCopier();

    std::vector<std::unique_ptr<TrpzDocTableInfo>> FInfoList;
};
