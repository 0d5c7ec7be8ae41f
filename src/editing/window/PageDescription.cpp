/*
 * Builds a full page description from a chain of tables, each stating only its differences from
 * the base it names. ReadPageDescription follows the base links up to a table without one, then
 * replays the chain from that root downwards through Apply, so later tables override earlier ones.
 * A missing table, a chain that loops or a change to an unknown name raises EPageDescriptionError.
 */
#include "editing/window/PageDescription.h"

#include <algorithm>

namespace {

// The tables hold C strings; converting them makes comparisons go by content, not by address.
QString Name(const char* text)
{
    return QString::fromUtf8(text);
}

const TPageTable* FindTable(std::span<const TPageTable* const> tables, const QString& id)
{
    for (const TPageTable* table : tables)
        if (Name(table->id) == id)
            return table;
    return nullptr;
}

// Never returns, so Apply may use its iterators after a call without testing them again.
[[noreturn]] void Refuse(const TPageTable& delta, const char* name)
{
    throw EPageDescriptionError(
        QStringLiteral("Описание страницы %1: поле \"%2\" в ее основе %3 не описано")
            .arg(Name(delta.id), Name(name), Name(delta.base)));
}

void Apply(TPageDescription& page, const TPageTable& delta)
{
    page.id = Name(delta.id);
    // An empty text or null rules keep the base's value, so a derived table cannot blank them.
    if (*delta.table)
        page.table = Name(delta.table);
    if (*delta.tabCaption)
        page.tabCaption = Name(delta.tabCaption);
    if (delta.rules)
        page.rules = delta.rules;
    // Changes run before this table's own panels and fields are appended, so they can name only
    // what was inherited or they are refused.
    for (const TDescChange& change : delta.changes) {
        const QString name = Name(change.name);
        // Searched anew for each change, since an earlier Remove invalidates iterators. Where a
        // field and a panel share a name, Remove and Move take the field.
        auto field = std::find_if(page.fields.begin(), page.fields.end(),
                                  [&](const TFieldDesc& f) { return Name(f.name) == name; });
        auto panel = std::find_if(page.panels.begin(), page.panels.end(),
                                  [&](const TPanelDesc& p) { return Name(p.name) == name; });
        const bool isField = field != page.fields.end();
        const bool isPanel = panel != page.panels.end();
        switch (change.kind) {
        case TChangeKind::Remove:
            if (isField)
                page.fields.erase(field);
            else if (isPanel)
                page.panels.erase(panel);
            else
                Refuse(delta, change.name);
            break;
        case TChangeKind::Move:
            if (isField) {
                if (*change.panel)
                    field->panel = change.panel;
                // Unlike the panel, the order is always taken from the change, so a move to
                // another panel must state it too.
                field->order = change.order;
            } else if (isPanel) {
                if (*change.panel)
                    panel->parent = change.panel;
                panel->order = change.order;
            } else {
                Refuse(delta, change.name);
            }
            break;
        case TChangeKind::Require:
            if (!isField)
                Refuse(delta, change.name);
            field->required = change.required;
            break;
        case TChangeKind::Hide:
        case TChangeKind::Show:
            if (!isPanel)
                Refuse(delta, change.name);
            panel->hidden = change.kind == TChangeKind::Hide;
            break;
        case TChangeKind::Relookup:
            if (!isField)
                Refuse(delta, change.name);
            if (*change.sql)
                field->sql = change.sql;
            if (*change.nameField)
                field->nameField = change.nameField;
            if (*change.nameCaption)
                field->nameCaption = change.nameCaption;
            break;
        }
    }
    page.panels.insert(page.panels.end(), delta.panels.begin(), delta.panels.end());
    page.fields.insert(page.fields.end(), delta.fields.begin(), delta.fields.end());
}

} // namespace

const TFieldDesc* TPageDescription::Field(const QString& name) const
{
    for (const TFieldDesc& field : fields)
        if (Name(field.name) == name)
            return &field;
    return nullptr;
}

const TPanelDesc* TPageDescription::Panel(const QString& name) const
{
    for (const TPanelDesc& panel : panels)
        if (Name(panel.name) == name)
            return &panel;
    return nullptr;
}

QStringList TPageDescription::Contents(const QString& panel) const
{
    std::vector<std::pair<int, QString>> items;
    for (const TPanelDesc& p : panels)
        if (Name(p.parent) == panel)
            items.emplace_back(p.order, Name(p.name));
    for (const TFieldDesc& f : fields)
        if (Name(f.panel) == panel)
            items.emplace_back(f.order, QStringLiteral("field:") + Name(f.name));
    // Panels were collected before fields and the sort is stable, so panels come first at equal
    // order. Panel A at 20 with fields B at 10 and C at 20 gives "field:B", "A", "field:C".
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& item : items)
        names << item.second;
    return names;
}

TPageDescription ReadPageDescription(std::span<const TPageTable* const> tables, const QString& id)
{
    std::vector<const TPageTable*> chain;
    for (QString next = id; !next.isEmpty();) {
        const TPageTable* table = FindTable(tables, next);
        if (!table)
            throw EPageDescriptionError(QStringLiteral("Описание страницы %1 не найдено").arg(next));
        // Without this test, A based on B based on A would be followed for ever; here the third
        // step finds A in the chain and raises.
        if (std::find(chain.begin(), chain.end(), table) != chain.end())
            throw EPageDescriptionError(QStringLiteral("Описание страницы %1 опирается само на себя").arg(next));
        chain.push_back(table);
        next = Name(table->base);
    }
    TPageDescription page;
    // The chain starts with the requested table, so it is walked backwards: C based on B based on
    // A is applied as A, B, C, and the page ends with C's id.
    for (auto table = chain.rbegin(); table != chain.rend(); ++table)
        Apply(page, **table);
    return page;
}
