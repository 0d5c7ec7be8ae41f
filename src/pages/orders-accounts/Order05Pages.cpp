/*
 * Describes the questionnaire order pages 05_1 to 06_5 as constant tables and registers an editor
 * for each. A version holds only its own changes and names its predecessor in .base, so the two
 * chains rest on 05_1 and 06_1, which share the panels and the field macro. The array
 * kOrder05Tables feeds the identifier list, and through it the registration, so a version left out
 * of it gets no editor here.
 */
#include "pages/orders-accounts/Order05Pages.h"

#include "editing/controls/DBControls.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order05Page.h"

#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Binds the group to the column CHANGE by name only; the data source passed is null. The field
// entry for rgChange has no .column, so this is where its column is set.
QWidget* MakeChoices_Order05Pages(QWidget* parent)
{
    auto* group = new TDBRadioGroup(parent);
    group->SetDataSource(nullptr, QStringLiteral("CHANGE"));
    return group;
}

QWidget* MakeAnketButton_Order05Pages(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Анкета >>"), parent);
}

const TPanelDesc kOrder05Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnCode", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnChange", .kind = Row, .parent = "pnMain", .order = 20},
};

// Both orders take their fields from here, so an edit changes order 05 and order 06 alike; only
// the lookup statement and the dialog caption differ. The last entry ends without a comma because
// the arrays add it after the macro call.
#define ORDER05_FIELDS(lookupSql, dialog)                                                                              \
    {.name = "edPersonCode", .column = "PERSON_C", .caption = "Код анкеты", .kind = Code, .panel = "pnCode",          \
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = dialog,       \
     .sql = lookupSql, .nameEdit = "edPersonName", .required = TRequired::Painted},                                   \
        {.name = "rgChange", .caption = "Анкета депонента", .kind = Frame, .panel = "pnChange", .order = 10,          \
         .make = MakeChoices_Order05Pages},                                                                           \
        {.name = "BitBtnAnketa", .kind = Frame, .panel = "pnChange", .order = 20,                                     \
         .make = MakeAnketButton_Order05Pages}

const TFieldDesc kOrder05Fields[] = {
    ORDER05_FIELDS("SELECT * FROM q_CTOSD_contr\nwhere f_or_p = 'J'", "Анкеты"),
};
const TFieldDesc kOrder06Fields[] = {
    ORDER05_FIELDS("select * from q_clients\nwhere f_or_p  = 'I'", "Клиенты и инвесторы"),
};

// From the clearing members' version on, the legal entities are looked up among the clients.
const TDescChange kOrder05View5Changes[] = {
    {.kind = TChangeKind::Relookup,
     .name = "edPersonCode",
     .sql = "SELECT q.*, clr_client_member FROM q_clients q\nwhere f_or_p = 'J'"},
};

const TPageTable kOrder05_1{.id = "05_1", .table = "order05", .panels = kOrder05Panels, .fields = kOrder05Fields};
const TPageTable kOrder05_2{.id = "05_2", .base = "05_1"};
const TPageTable kOrder05_3{.id = "05_3", .base = "05_2"};
const TPageTable kOrder05_4{.id = "05_4", .base = "05_3"};
// The replaced lookup reaches 05_6 as well, since that version builds on this one and changes
// nothing itself.
const TPageTable kOrder05_5{.id = "05_5", .base = "05_4", .changes = kOrder05View5Changes};
const TPageTable kOrder05_6{.id = "05_6", .base = "05_5"};
const TPageTable kOrder06_1{.id = "06_1", .table = "order06", .panels = kOrder05Panels, .fields = kOrder06Fields};
const TPageTable kOrder06_2{.id = "06_2", .base = "06_1"};
const TPageTable kOrder06_3{.id = "06_3", .base = "06_2"};
const TPageTable kOrder06_4{.id = "06_4", .base = "06_3"};
const TPageTable kOrder06_5{.id = "06_5", .base = "06_4"};

const TPageTable* const kOrder05Tables[] = {&kOrder05_1, &kOrder05_2, &kOrder05_3, &kOrder05_4,
                                            &kOrder05_5, &kOrder05_6, &kOrder06_1, &kOrder06_2,
                                            &kOrder06_3, &kOrder06_4, &kOrder06_5};

} // namespace

std::span<const TPageTable* const> Order05PageTables()
{
    return kOrder05Tables;
}

// The list is built once, on the first call, and the reference stays valid for the rest of the
// program. Its order is that of kOrder05Tables.
const QStringList& Order05PageIds()
{
    static const QStringList ids = [] {
        QStringList list;
        for (const TPageTable* table : kOrder05Tables)
            list << QString::fromLatin1(table->id);
        return list;
    }();
    return ids;
}

// The whole set of tables is passed, not a single one, because a version refers to its base by
// identifier: 05_3 leads to 05_2, and that to 05_1, which holds the panels and fields.
TPageDescription Order05Description(const QString& id)
{
    return ReadPageDescription(Order05PageTables(), id);
}

void RegisterOrder05Pages(TOrderEditorFactory& registry)
{
    for (const QString& id : Order05PageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder05Page>(Order05Description(id)));
}
