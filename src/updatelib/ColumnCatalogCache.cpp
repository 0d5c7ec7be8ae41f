/*
 * Keeps a process-wide map of what was read about relations, keyed by the name exactly as the
 * caller spelled it, and corrects it after schema changes. Reading needs the same spelling, while
 * forgetting compares in lower case and takes in whatever spelling might mean the same table. A
 * column change is patched into an entry whose unqualified name matches; entries that match less
 * certainly are erased, so the next probe asks the server again.
 */
#include "updatelib/ColumnCatalogCache.h"

#include <algorithm>

namespace {

std::map<QString, TCatalogRelation>& kept()
{
    static std::map<QString, TCatalogRelation> relations;
    return relations;
}

// True when the name a relation is kept under may stand for the unqualified,
// unquoted name (in lower case): the name itself, or a qualified or quoted one.
bool mayStandFor(const QString& keptName, const QString& name)
{
    const QString key = keptName.toLower();
    // For "orders", the kept names "Orders" and "public.orders" match and "orders_old" does not. A
    // name with a quote in it matches whatever it says, since quotes may hide dots and letter
    // case.
    return key == name || key.contains(QLatin1Char('"')) || key.section(QLatin1Char('.'), -1) == name;
}

} // namespace

TCatalogRelation* KeptRelation(const QString& name)
{
    const auto found = kept().find(name);
    // The pointer leads into the map itself: it stays valid while other entries come and go, but
    // not once this one is erased.
    return found == kept().end() ? nullptr : &found->second;
}

TCatalogRelation& KeepRelation(const QString& name, TCatalogRelation relation)
{
    return kept().insert_or_assign(name, std::move(relation)).first->second;
}

void ForgetColumnsOf(const QString& relation)
{
    const QString name = relation.toLower();
    for (auto it = kept().begin(); it != kept().end();)
        it = mayStandFor(it->first, name) ? kept().erase(it) : std::next(it);
}

void KeepAddedColumn(const QString& relation, const QString& key, const TCatalogColumn& column, bool retyped)
{
    const QString name = relation.toLower();
    for (auto it = kept().begin(); it != kept().end();) {
        TCatalogRelation& known = it->second;
        if (it->first.toLower() == name && known.kind != 0) {
            TCatalogColumns& columns = known.columns;
            const auto found = columns.find(key);
            if (!retyped) {
                if (found == columns.end())
                    columns.emplace(key, column);
                else if (found->second.name != column.name)
                    found->second.twin = true; // perhaps a second one now
                ++it;
                continue;
            }
            if (found != columns.end() && found->second.name == column.name) {
                // The caller's description replaces the old one except for the number, which
                // usedByViews refers to, and the twin mark, which depends on the other columns.
                const TCatalogColumn before = found->second;
                found->second = column;
                found->second.number = before.number;
                found->second.twin = before.twin;
                ++it;
                continue;
            }
        }
        it = mayStandFor(it->first, name) ? kept().erase(it) : std::next(it);
    }
}

void KeepDroppedColumn(const QString& relation, const QString& key)
{
    ForgetKeptIndexes();
    const QString name = relation.toLower();
    for (auto it = kept().begin(); it != kept().end();) {
        TCatalogColumns& columns = it->second.columns;
        const auto found = columns.find(key);
        // With a twin, the lower-case key stands for two columns and cannot tell which one went,
        // so the entry is erased instead of patched.
        if (it->first.toLower() == name && it->second.kind != 0 && (found == columns.end() || !found->second.twin)) {
            if (found != columns.end())
                columns.erase(found);
            ++it;
            continue;
        }
        it = mayStandFor(it->first, name) ? kept().erase(it) : std::next(it);
    }
}

void ForgetKeptIndexes()
{
    for (auto it = kept().begin(); it != kept().end();)
        it = it->second.kind == 'i' || it->second.kind == 'I' ? kept().erase(it) : std::next(it);
}

void ForgetColumnsBeginningWith(const QString& prefix)
{
    for (auto it = kept().begin(); it != kept().end();) {
        const QString key = it->first.toLower();
        // The prefix is compared with the part after the last dot: "public.orders_idx" goes for
        // the prefix "orders".
        const bool mayStand = key.contains(QLatin1Char('"')) || key.section(QLatin1Char('.'), -1).startsWith(prefix);
        it = mayStand ? kept().erase(it) : std::next(it);
    }
}

void ForgetViewUse()
{
    for (auto it = kept().begin(); it != kept().end();) {
        // A column known from the statement that added it has no number to look for in views.
        const TCatalogColumns& columns = it->second.columns;
        if (std::any_of(columns.cbegin(), columns.cend(), [](const auto& c) { return c.second.number == 0; })) {
            it = kept().erase(it);
            continue;
        }
        it->second.usedByViews.reset();
        ++it;
    }
}

void ForgetAllColumns()
{
    kept().clear();
}
