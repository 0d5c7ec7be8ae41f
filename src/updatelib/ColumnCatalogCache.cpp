#include "updatelib/ColumnCatalogCache.h"

namespace {

std::map<QString, TCatalogColumns>& kept()
{
    static std::map<QString, TCatalogColumns> relations;
    return relations;
}

} // namespace

const TCatalogColumns* KeptColumnsOf(const QString& relation)
{
    const auto found = kept().find(relation);
    return found == kept().end() ? nullptr : &found->second;
}

const TCatalogColumns& KeepColumnsOf(const QString& relation, TCatalogColumns columns)
{
    return kept().insert_or_assign(relation, std::move(columns)).first->second;
}

void ForgetColumnsOf(const QString& relation)
{
    const QString name = relation.toLower();
    for (auto it = kept().begin(); it != kept().end();) {
        // A qualified or quoted name may stand for it too.
        const QString key = it->first.toLower();
        const bool same = key == name || key.contains(QLatin1Char('"')) || key.section(QLatin1Char('.'), -1) == name;
        it = same ? kept().erase(it) : std::next(it);
    }
}

void KeepAddedColumn(const QString& relation, const QString& key, const TCatalogColumn& column, bool retyped)
{
    const QString name = relation.toLower();
    for (auto it = kept().begin(); it != kept().end();) {
        const QString keptName = it->first.toLower();
        TCatalogColumns& columns = it->second;
        if (keptName == name && !columns.empty()) {
            const auto found = columns.find(key);
            if (!retyped) {
                columns.emplace(key, column);
                ++it;
                continue;
            }
            if (found != columns.end() && found->second.name == column.name) {
                found->second = column;
                ++it;
                continue;
            }
        }
        const bool same = keptName == name || keptName.contains(QLatin1Char('"')) ||
                          keptName.section(QLatin1Char('.'), -1) == name;
        it = same ? kept().erase(it) : std::next(it);
    }
}

void ForgetAllColumns()
{
    kept().clear();
}
