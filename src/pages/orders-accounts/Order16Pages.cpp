/*
 * Builds the page descriptions of two order families as chains of small deltas and hands them to
 * the editor registry. The constant arrays hold the changes, fields and panels; Tables() joins
 * them, with parts borrowed from order 10's tables, into one list in which an entry names its
 * predecessor by identifier. Order16Description resolves one identifier against that list, and
 * RegisterOrder16Pages does so for the identifiers in the two public lists. Entries whose
 * identifier ends in ":parties" are steps on the way to a version and appear in neither list.
 */
#include "pages/orders-accounts/Order16Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order16Page.h"

#include <vector>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Both queries return the same two columns, so either can stand behind a depositor edit; the
// families differ in which side gets which query.
constexpr const char* kContragSql = "select person_code, short_name from q_contrag";
constexpr const char* kDeponentsSql = "select person_code, short_name from q_deponents";

// This helper and the four after it fill only the members their kind of change needs. The name
// pointer is passed on as it is, so callers hand over string literals, whose storage lasts as long
// as the static tables.
TDescChange Painted_Order16Pages(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::Painted};
}
// Takes back a Painted change made by an earlier version: "DBEdit1" is painted in 16_1 and set to
// TRequired::No in 16_2.
TDescChange Optional_Order16Pages(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::No};
}
TDescChange Hidden_Order16Pages(const char* name)
{
    return {.kind = TChangeKind::Hide, .name = name};
}
TDescChange Shown_Order16Pages(const char* name)
{
    return {.kind = TChangeKind::Show, .name = name};
}
TDescChange Removed_Order16Pages(const char* name)
{
    return {.kind = TChangeKind::Remove, .name = name};
}
TDescChange Participants_Order16Pages(const char* name, const char* sql)
{
    return {.kind = TChangeKind::Relookup, .name = name, .sql = sql};
}

// --- the first version of each family: the sub-depositary blocks hidden, the
// client's account shown, the required fields painted; the debit and credit
// depositors from the counterparties or the depositors ---

#define ORDER16_FIRST_CHANGES(debitSql, creditSql)                                                                   \
    Hidden_Order16Pages("pnSource1"), Hidden_Order16Pages("pnTarget1"), Hidden_Order16Pages("pnAccount2_part1"), Shown_Order16Pages("pnLoroAcc"),                       \
        Painted_Order16Pages("edDeponent1"), Painted_Order16Pages("edDeponent1_code"), Painted_Order16Pages("edAccount1_part2"), Painted_Order16Pages("edDeponent2"),   \
        Painted_Order16Pages("edDeponent2_code"), Painted_Order16Pages("edAccount2_part2"), Painted_Order16Pages("DBEdit1"), Painted_Order16Pages("kvbDBDateEdit1"),    \
        Participants_Order16Pages("edDeponent1_code", debitSql), Participants_Order16Pages("edDeponent2_code", creditSql)

// The first argument goes to the debit depositor, the second to the credit one: here
// edDeponent1_code looks in q_contrag and edDeponent2_code in q_deponents. The counter-order below
// passes the same two queries exchanged.
const TDescChange k16V1Changes[] = {ORDER16_FIRST_CHANGES(kContragSql, kDeponentsSql)};
// The inherited DBCodeEdit1 has to go because k161V1Fields brings a field of the same name with
// its own lookup in q_clients.
const TDescChange k161V1Changes[] = {ORDER16_FIRST_CHANGES(kDeponentsSql, kContragSql), Removed_Order16Pages("DBCodeEdit1")};
#undef ORDER16_FIRST_CHANGES

// 16/1 offers the investors' internal codes as the client's account.
const TFieldDesc k161V1Fields[] = {
    {.name = "DBCodeEdit1", .column = "LORO_ACC_C", .caption = "Номер счета депо\nклиента депонента", .kind = Code,
     .panel = "pnLoroAcc", .order = 10, .length = 17, .codeField = "SELF_CODE", .nameField = "SHORT_NAME",
     .sql = "select SELF_CODE, SHORT_NAME from q_clients", .codeCaption = "Внутренний код"},
};

// --- the second: the basis no longer painted; the package and deal blocks ---

const TDescChange k16V2Changes[] = {
    Optional_Order16Pages("DBEdit1"), Optional_Order16Pages("kvbDBDateEdit1"), Shown_Order16Pages("pnlOrderPackInfo"), Shown_Order16Pages("pnlOrderDealInfo")};
// Differs from the second version of 16 in one entry: the debit account part edAccount1_part2
// stops being required as well.
const TDescChange k161V2Changes[] = {Optional_Order16Pages("DBEdit1"), Optional_Order16Pages("kvbDBDateEdit1"), Optional_Order16Pages("edAccount1_part2"),
                                     Shown_Order16Pages("pnlOrderPackInfo"), Shown_Order16Pages("pnlOrderDealInfo")};

// --- the final parties: "Клиент депонента" typed in place of the client's account ---

const TFieldDesc kLoroFields[] = {
    {.name = "edLoroAccC", .column = "Loro_Acc_C", .caption = "Клиент депонента", .panel = "pnLoroAcc", .order = 10,
     .length = 12},
};
// Shared by both families: in 16 it drops the field inherited from "10", in 16/1 the one
// k161V1Fields put there. edLoroAccC takes over the same panel and the same place, order 10.
const TDescChange kLoroChanges[] = {Removed_Order16Pages("DBCodeEdit1")};

// --- the pool of orders; the package block and the settlement repo mark hidden ---

const TPanelDesc kPoolPanels[] = {{.name = "pnPool", .kind = Group, .caption = "Пул поручений", .order = 45}};
// The leading bar in the combo lists gives an empty first entry, so the choice can be left blank;
// items and values are equal, so the stored text is the one shown. The priority is not part of
// TOrder16Pool, so the all-or-none rule of the pool does not cover it.
const TFieldDesc kPoolFields[] = {
    {.name = "edPoolReference", .column = "pool_reference", .caption = "Пул №", .panel = "pnPool", .order = 10,
     .length = 16},
    {.name = "cbPoolType", .column = "pool_type", .caption = "Вид пула", .kind = Combo, .panel = "pnPool",
     .order = 20, .items = "|DCR|RCD", .values = "|DCR|RCD"},
    {.name = "edPoolOrderNum", .column = "pool_order_num", .caption = "Порядковый номер поручения в пуле",
     .panel = "pnPool", .order = 30, .length = 3},
    {.name = "edPoolOrderCount", .column = "pool_order_count", .caption = "Количество поручений в пуле",
     .panel = "pnPool", .order = 40, .length = 3},
    {.name = "cbPriority", .column = "priority", .caption = "Приоритет", .kind = Combo, .panel = "pnPool",
     .order = 50, .items = "|1|2|3", .values = "|1|2|3"},
};
// Only 16 hides pnAutoBorr: the tables of 16/1 never take the settlement repo parts, so its list
// below has one entry fewer.
const TDescChange k16V7Changes[] = {Hidden_Order16Pages("pnlOrderPackInfo"), Hidden_Order16Pages("pnAutoBorr")};
const TDescChange k161V6Changes[] = {Hidden_Order16Pages("pnlOrderPackInfo")};

// The tables of both families over order 10's: its versions lend their parts
// (10_2 the settlement repo mark, 10_3 the final parties, 10_4 the
// encumbrances, 10_5 the section identifiers). Made on first use, after
// order 10's tables exist.
std::span<const TPageTable* const> Tables()
{
    static const std::vector<const TPageTable*> tables = [] {
        // Order 10's tables are picked by position, so the list must hold at least six, in this
        // order. A table inserted among them would shift the parts taken below without any compile
        // error.
        const std::span<const TPageTable* const> order10 = Order10PageTables();
        const TPageTable& base = *order10[0];
        const TPageTable& repo = *order10[2];
        const TPageTable& parties = *order10[3];
        const TPageTable& encumbrances = *order10[4];
        const TPageTable& identifiers = *order10[5];
        // Only the first table of each family names the rules; the later ones leave that member at
        // its default.
        const IPageRules* rules = &Order16PageRules();
        // Static because the list keeps pointers to these elements; a plain local array would
        // leave them dangling after the first call. A table has room for one set of fields and one
        // set of changes, so a version that needs both the borrowed final parties and kLoroFields
        // is split in two, the ":parties" step first.
        static const TPageTable own[] = {
            // order 16
            {.id = "16_1", .base = "10", .changes = k16V1Changes, .rules = rules},
            {.id = "16_2", .base = "16_1", .changes = k16V2Changes},
            {.id = "16_3", .base = "16_2", .panels = repo.panels, .fields = repo.fields},
            {.id = "16_4:parties", .base = "16_3", .panels = parties.panels, .fields = parties.fields,
             .changes = parties.changes},
            {.id = "16_4", .base = "16_4:parties", .fields = kLoroFields, .changes = kLoroChanges},
            {.id = "16_5", .base = "16_4", .panels = encumbrances.panels, .fields = encumbrances.fields},
            {.id = "16_6", .base = "16_5", .panels = identifiers.panels, .fields = identifiers.fields,
             .changes = identifiers.changes},
            {.id = "16_7", .base = "16_6", .panels = kPoolPanels, .fields = kPoolFields, .changes = k16V7Changes},
            // order 16/1
            {.id = "161_1", .base = "10", .fields = k161V1Fields, .changes = k161V1Changes, .rules = rules},
            {.id = "161_2", .base = "161_1", .changes = k161V2Changes},
            {.id = "161_3:parties", .base = "161_2", .panels = parties.panels, .fields = parties.fields,
             .changes = parties.changes},
            {.id = "161_3", .base = "161_3:parties", .fields = kLoroFields, .changes = kLoroChanges},
            {.id = "161_4", .base = "161_3", .panels = encumbrances.panels, .fields = encumbrances.fields},
            {.id = "161_5", .base = "161_4", .panels = identifiers.panels, .fields = identifiers.fields,
             .changes = identifiers.changes},
            {.id = "161_6", .base = "161_5", .panels = kPoolPanels, .fields = kPoolFields, .changes = k161V6Changes},
        };
        // The base page comes first so that the name "10" used by both families can be found. The
        // other order 10 tables only lend parts and are not entered themselves.
        std::vector<const TPageTable*> all{&base};
        for (const TPageTable& table : own)
            all.push_back(&table);
        return all;
    }();
    return tables;
}

} // namespace

// The part after the underscore is read back as a number by Order16Stage, so a new identifier must
// keep the form type_version.
const QStringList& Order16PageIds()
{
    static const QStringList ids{QStringLiteral("16_1"), QStringLiteral("16_2"), QStringLiteral("16_3"),
                                 QStringLiteral("16_4"), QStringLiteral("16_5"), QStringLiteral("16_6"),
                                 QStringLiteral("16_7")};
    return ids;
}

const QStringList& Order161PageIds()
{
    static const QStringList ids{QStringLiteral("161_1"), QStringLiteral("161_2"), QStringLiteral("161_3"),
                                 QStringLiteral("161_4"), QStringLiteral("161_5"), QStringLiteral("161_6")};
    return ids;
}

// An identifier is resolved through its chain of bases: "16_3" draws on "16_2", "16_1" and "10" in
// turn.
TPageDescription Order16Description(const QString& id)
{
    return ReadPageDescription(Tables(), id);
}

void RegisterOrder16Pages(TOrderEditorFactory& registry)
{
    // The braces hold pointers because an initializer list of QStringList objects would copy both
    // lists.
    for (const QStringList* ids : {&Order16PageIds(), &Order161PageIds()})
        for (const QString& id : *ids)
            registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder16Page>(Order16Description(id)));
}
