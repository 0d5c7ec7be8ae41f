/*
 * Sends posted and deleted rows to the update object's statements, or to the inherited writers
 * when there is no such object. InternalPost and InternalDelete choose the statement and settle
 * the cached and empty cases; RunUpdate then turns its names into positional binds and executes
 * it.
 */
#include "core/data/KvbPgQuery.h"

namespace {

bool IsEmptyText(const QStringList& text)
{
    return text.join(QLatin1Char('\n')).trimmed().isEmpty();
}

} // namespace

void TKvbPgQuery::RunUpdate(const QStringList& text, const QVector<QVariant>& values,
                            const QVector<QVariant>& oldValues)
{
    const TPositionalSql positional = ToPositionalSql(text.join(QLatin1Char('\n')));
    QVector<QVariant> binds;
    for (const QString& name : positional.binds) {
        // ":old_ID" binds field ID from oldValues, ":ID" from values; the prefix is matched in any
        // letter case.
        const bool old = name.startsWith(QLatin1String("old_"), Qt::CaseInsensitive);
        const QString fieldName = old ? name.mid(4) : name;
        const TField* field = FindField(fieldName);
        if (!field) {
            // A name that is no field is looked up among the query's parameters in full, prefix
            // included.
            const TParam* param = Params().FindParam(name);
            if (!param)
                throw EDatabaseError(QStringLiteral("Поле '%1' не найдено").arg(fieldName));
            binds << BindValue(param->Value);
            continue;
        }
        const QVector<QVariant>& source = old ? oldValues : values;
        binds << BindValue(source.value(field->Index()));
    }
    ExecuteStatement(positional.text, binds);
}

void TKvbPgQuery::InternalPost(TRowChange& change)
{
    if (!m_updateObject) {
        TAbsKvbPg::InternalPost(change);
        return;
    }
    const QStringList& text = change.inserting ? m_updateObject->InsertSQL : m_updateObject->ModifySQL;
    if (IsEmptyText(text)) {
        if (m_cachedUpdates)
            return;
        throw EDatabaseError(QStringLiteral("В компоненте %1 не заполнено свойство %2, сохранение невозможно")
                                 .arg(Name(), change.inserting ? QStringLiteral("SQLInsert") : QStringLiteral("SQLUpdate")));
    }
    if (m_cachedUpdates)
        return;
    // An inserted row has no earlier values, so ":old_" names read the new ones.
    RunUpdate(text, change.values, change.inserting ? change.values : change.oldValues);
}

void TKvbPgQuery::InternalDelete(const QVector<QVariant>& values)
{
    if (!m_updateObject) {
        TAbsKvbPg::InternalDelete(values);
        return;
    }
    // Tested before the empty statement, so a cached delete passes even without DeleteSQL.
    if (m_cachedUpdates)
        return;
    if (IsEmptyText(m_updateObject->DeleteSQL))
        throw EDatabaseError(QStringLiteral("В компоненте %1 не заполнено свойство %2, сохранение невозможно")
                                 .arg(Name(), QStringLiteral("SQLDelete")));
    RunUpdate(m_updateObject->DeleteSQL, values, values);
}
