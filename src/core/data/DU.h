#pragma once

#include "core/Exceptions.h"

#include <QSqlDatabase>
#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TKVBQuery;
class TKVBTable;

// The data utility module of one thread: the thread's connection `prior`, the
// pool of numbered scratch queries SQLs and tables TBLs that code all over the
// system borrows by index, and the accessor Control of the control variables.
//
// Every thread that works with the database creates its own module on a
// connection opened in that thread and keeps it in the thread variable DU; the
// module refuses a connection that belongs to another thread, so a connection
// never crosses threads. The module owns all its datasets; the connection is the
// creator's.
class TDU
{
public:
    // A module on the thread's connection (it may be given later by SetPrior).
    explicit TDU(const QSqlDatabase& connection = QSqlDatabase());
    ~TDU();
    TDU(const TDU&) = delete;
    TDU& operator=(const TDU&) = delete;

    // The thread's connection.
    const QSqlDatabase& prior() const { return m_prior; }
    // Sets the thread's connection; EAssertionFailed when it belongs to another thread.
    void SetPrior(const QSqlDatabase& connection);
    // Points Control at prior.
    void SetConnection();

    // Creates Control and slots 0 to 10 of both pools (the argument has no effect).
    void CreateDBObjects(bool unused = false);

    // The accessor of table "control" (key "control_key": system id, variable
    // name), once CreateDBObjects has run (EAssertionFailed before). It holds the
    // row of the key it was last positioned on by SeekControl; posted rows go back
    // to "control" by its key.
    TKVBTable& Control();
    // Reads the row of the key into Control afresh (the BLOBs of other rows are
    // never loaded; a value written by another session is seen at once) and
    // answers whether it exists. The key is compared as the table's columns compare.
    bool SeekControl(const QString& systemId, const QString& varName);

    // The pooled query or table at the index. A negative index raises
    // "Обращение к отрицательной TmpSQLs" ("... TmpTBLs"); an index that was never
    // taken or was given back raises "Обращение к SQLs без предварительного
    // FirstUnusedQuery" ("Обращение к TBLs без предварительного FirstUnusedTbl").
    TKVBQuery& SQLs(int index) const;
    TKVBTable& TBLs(int index) const;
    TKVBQuery& TmpSQL() const { return SQLs(0); }
    TKVBQuery& TmpSQL2() const { return SQLs(1); }
    TKVBTable& TmpTbl() const { return TBLs(0); }
    TKVBTable& TmpTbl2() const { return TBLs(1); }

    // Puts a new dataset into the slot (the pool lengthened as needed);
    // "Попытка повторной инициализации запроса DU.SQLs" when the slot is taken.
    TKVBQuery& InitQuery(int index);
    TKVBTable& InitTable(int index);
    // The first empty slot from 11 up, filled with a new dataset.
    int GetFirstUnusedQuery();
    int GetFirstUnusedTable();
    // SQLs(GetFirstUnusedQuery()).
    TKVBQuery& CreateQuery();

    // Gives the dataset's slot back (frees the dataset). Nothing for nullptr, for a
    // dataset that is not in the pool and for slots 0 and 1.
    void FreeQuery(TKVBQuery* query);
    void FreeTable(TKVBTable* table);
    // Gives back SQLs(index) (TBLs(index)); an invalid index raises as SQLs does.
    void FreeQuery(int index);
    void FreeTable(int index);
    void FreeQuery(std::initializer_list<int> indexes);

    // For the SQL helpers: the statement query of ExecuteSQL (in no pool) and the
    // pooled value query of GetValue and GetRecordFmt with its slot, both made on
    // first use and kept while the module lives.
    TKVBQuery& StatementQuery();
    int ValueQueryIndex();
    // The pool index of the query that a unit keeps under its key for the
    // module's life: taken from the pool on the first call with the key (and
    // again after its slot was given back), the same slot on every later call.
    int KeptQueryIndex(const QString& key);

    // EAssertionFailed when prior belongs to another thread than the calling one.
    void CheckThread() const;

    // A module of this thread on a second connection to prior's database, opened
    // on first use (standard strings on, lock waits bounded to 10 s) and closed
    // with this module: for bookkeeping that the thread's own transaction must
    // not undo (the rows of the locks between sessions). Raises Exception when it
    // cannot be opened.
    TDU& AutonomousDU();
    // The second module when it was opened, else nullptr.
    TDU* ExistingAutonomousDU() const { return m_autonomous.get(); }
    // Closes the second module and its connection (a lost one); the next
    // AutonomousDU opens them anew.
    void DropAutonomousDU();

private:

    QSqlDatabase m_prior;
    std::unique_ptr<TKVBTable> m_control;
    std::vector<std::unique_ptr<TKVBQuery>> FQueryList;
    std::vector<std::unique_ptr<TKVBTable>> FTableList;
    std::unique_ptr<TKVBQuery> m_statementQuery;
    int m_valueQueryIndex = -1;
    std::vector<std::pair<QString, int>> m_keptQueries;
    std::unique_ptr<TDU> m_autonomous;
};

// The calling thread's module (nullptr when the thread has none). The thread that
// sets it frees the module before it ends; a module being destroyed clears it.
extern thread_local TDU* DU;

// The calling thread's module; EAssertionFailed "DataModule(DU) не инициализирован!"
// when the thread has none.
TDU& ThreadDU();
