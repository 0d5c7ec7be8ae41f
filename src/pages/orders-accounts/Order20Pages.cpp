/*
 * Assembles the six page descriptions for transfers within one account as a chain of small changes
 * over order 10's base table, and registers them. "20_1", "201_1" and "202_1" start from "10" and
 * bring the rules; "20_2", "20_3" and "202_2" build on those and borrow panels and fields from
 * order 10's variants. The table list is built once on first use and then serves every lookup by
 * id.
 */
#include "pages/orders-accounts/Order20Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order20Page.h"

#include <vector>

namespace {

TDescChange Painted_Order20Pages(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::Painted};
}
TDescChange Optional_Order20Pages(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::No};
}
TDescChange Hidden_Order20Pages(const char* name)
{
    return {.kind = TChangeKind::Hide, .name = name};
}

// One account, its depositor and two sections: the target account and
// depositor are hidden, taken from the source on saving.
#define ORDER20_LAYOUT                                                                                               \
    Hidden_Order20Pages("pnSource1"), Hidden_Order20Pages("pnTarget1"), Hidden_Order20Pages("pnAccount2_part1"),     \
        Hidden_Order20Pages("pnDeponent2")
// Hides the receiving half first, then marks the four remaining code edits as required by
// painting.
const TDescChange kPainted[] = {ORDER20_LAYOUT,
                                Painted_Order20Pages("edDeponent1"),
                                Painted_Order20Pages("edDeponent1_code"),
                                Painted_Order20Pages("edAccount1_part2"),
                                Painted_Order20Pages("edAccount2_part2")};
const TDescChange kPlain[] = {ORDER20_LAYOUT};
#undef ORDER20_LAYOUT
// The identifiers' rules are declared instead of painted.
const TDescChange kUnpainted[] = {Optional_Order20Pages("edDeponent1"), Optional_Order20Pages("edDeponent1_code"),
                                  Optional_Order20Pages("edAccount1_part2"),
                                  Optional_Order20Pages("edAccount2_part2")};

// Over order 10's tables: 10_2 lends the settlement repo mark, 10_5 the section identifiers.
std::span<const TPageTable* const> Tables_Order20Pages()
{
    // Built inside a function rather than as a global, so order 10's tables are fetched on first
    // use and not during start-up in an unknown order.
    static const std::vector<const TPageTable*> tables = [] {
        const std::span<const TPageTable* const> order10 = Order10PageTables();
        // The two lenders are taken by position, so reordering order 10's list would silently
        // attach other panels and fields here.
        const TPageTable& repo = *order10[2];
        const TPageTable& identifiers = *order10[5];
        const IPageRules* rules = &Order20PageRules();
        // The array is static because the returned list keeps pointers to its elements after the
        // lambda has ended. Tables without .rules, such as "20_3", rely on inheriting them: "20_3"
        // from "20_2", and that from "20_1".
        static const TPageTable own[] = {
            {.id = "20_1", .base = "10", .changes = kPainted, .rules = rules},
            {.id = "20_2", .base = "20_1", .panels = repo.panels, .fields = repo.fields},
            {.id = "20_3", .base = "20_2", .panels = identifiers.panels, .fields = identifiers.fields,
             .changes = kUnpainted},
            {.id = "201_1", .base = "10", .changes = kPainted, .rules = rules},
            {.id = "202_1", .base = "10", .changes = kPlain, .rules = rules},
            {.id = "202_2", .base = "202_1", .panels = identifiers.panels, .fields = identifiers.fields},
        };
        // Order 10's first table goes in front because the tables based on "10" need it in the
        // same list.
        std::vector<const TPageTable*> all{order10[0]};
        for (const TPageTable& table : own)
            all.push_back(&table);
        return all;
    }();
    return tables;
}

} // namespace

const QStringList& Order20PageIds()
{
    // Kept by hand in step with the table ids above: a table missing here is not registered, and
    // an id without a table has no description to read.
    static const QStringList ids{QStringLiteral("20_1"),  QStringLiteral("20_2"),  QStringLiteral("20_3"),
                                 QStringLiteral("201_1"), QStringLiteral("202_1"), QStringLiteral("202_2")};
    return ids;
}

TPageDescription Order20Description(const QString& id)
{
    return ReadPageDescription(Tables_Order20Pages(), id);
}

void RegisterOrder20Pages(TOrderEditorFactory& registry)
{
    for (const QString& id : Order20PageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder20Page>(Order20Description(id)));
}
