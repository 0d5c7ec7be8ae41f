#pragma once

#include "core/data/KvbPgAbstract.h"

#include <QStringList>

// The statements that write a PostgreSQL query's rows: ":name" stands for the
// row's new value of field name, ":old_name" for the value it had when read.
class TZ_UpdateSQL
{
public:
    QStringList InsertSQL;
    QStringList ModifySQL;
    QStringList DeleteSQL;
    QStringList RefreshSQL;
};

// The PostgreSQL query: with an update object, posted and deleted rows are
// written by its statements, and a row whose statement is missing is refused
// with EDatabaseError "В компоненте <name> не заполнено свойство <SQLUpdate |
// SQLInsert | SQLDelete>, сохранение невозможно" unless updates are cached (kept in
// memory only). Without an update object the rows go to the query's table as the
// workstation's other queries write them.
class TKvbPgQuery : public TAbsKvbPg
{
public:
    TZ_UpdateSQL* UpdateObject() const { return m_updateObject; }
    // The update object (not owned), or nullptr.
    void SetUpdateObject(TZ_UpdateSQL* updateObject) { m_updateObject = updateObject; }
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool on) { m_cachedUpdates = on; }

protected:
    void InternalPost(TRowChange& change) override;
    void InternalDelete(const QVector<QVariant>& values) override;

private:
    // Runs one of the update object's statements for a row.
    void RunUpdate(const QStringList& text, const QVector<QVariant>& values, const QVector<QVariant>& oldValues);

    TZ_UpdateSQL* m_updateObject = nullptr;
    bool m_cachedUpdates = false;
};
