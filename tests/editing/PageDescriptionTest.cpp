// Page descriptions read over their bases: a delta adds, removes, moves and
// re-requires fields, shows and hides panels and keeps what it does not
// name; a delta naming what its base lacks is refused with page and field.
#include "editing/window/DescribedPage.h"
#include "editing/window/PageDescription.h"

#include <gtest/gtest.h>

namespace {

// Has no content because the tests compare only addresses: two instances are enough to tell whose
// rules a page received.
class TTestRules final : public IPageRules
{
};
const TTestRules kBaseRules;
const TTestRules kDeltaRules;

// Order numbers decide the sequence, and the gaps leave room for a delta: edFour with order 15
// falls between edOne at 10 and edTwo at 20.
const TPanelDesc kBasePanels[] = {
    {.name = "pnA", .kind = TPanelKind::Row, .order = 10},
    {.name = "pnB", .kind = TPanelKind::Row, .order = 20, .hidden = true},
};
const TFieldDesc kBaseFields[] = {
    {.name = "edOne", .column = "one", .caption = "Один", .panel = "pnA", .order = 10, .length = 5},
    {.name = "edTwo", .column = "two", .caption = "Два", .panel = "pnA", .order = 20,
     .required = TRequired::Painted},
    {.name = "edThree", .column = "three", .caption = "Три", .kind = TFieldKind::Code, .panel = "pnA",
     .order = 30, .sql = "select a from b", .required = TRequired::Declared},
};
const TPageTable kBase{.id = "t_1", .table = "tbody", .tabCaption = "Вкладка", .panels = kBasePanels,
                       .fields = kBaseFields, .rules = &kBaseRules};

const TPanelDesc kDeltaPanels[] = {{.name = "pnC", .kind = TPanelKind::Column, .order = 5}};
const TFieldDesc kDeltaFields[] = {
    {.name = "edFour", .column = "four", .caption = "Четыре", .panel = "pnA", .order = 15},
};
// Traced over the base, pnA goes from edOne, edTwo, edThree to edFour at 15 and edTwo at 20, while
// pnB receives edThree. Two entries name edThree, and the effects of both must be seen on the same
// field.
const TDescChange kDeltaChanges[] = {
    {.kind = TChangeKind::Remove, .name = "edOne"},
    {.kind = TChangeKind::Move, .name = "edThree", .panel = "pnB", .order = 5},
    {.kind = TChangeKind::Require, .name = "edTwo", .required = TRequired::No},
    {.kind = TChangeKind::Show, .name = "pnB"},
    {.kind = TChangeKind::Hide, .name = "pnA"},
    {.kind = TChangeKind::Relookup, .name = "edThree", .sql = "select c from d", .nameField = "c"},
};
// Gives no table, tab caption or rules of its own, so these have to come from t_1.
const TPageTable kDelta{.id = "t_2", .base = "t_1", .panels = kDeltaPanels, .fields = kDeltaFields,
                        .changes = kDeltaChanges};
// Stands two steps from t_1 and sets only the rules. Reading it means applying t_2 to t_1 first.
const TPageTable kSecondDelta{.id = "t_3", .base = "t_2", .rules = &kDeltaRules};

// A base is named by its id and not by a pointer, so it must be in the list handed to
// ReadPageDescription.
const TPageTable* const kTables[] = {&kBase, &kDelta, &kSecondDelta};

TEST(PageDescriptionTest, ABaseIsReadAsItsTablesSayInTheirOrder)
{
    const TPageDescription page = ReadPageDescription(kTables, QStringLiteral("t_1"));
    EXPECT_EQ(page.id, QStringLiteral("t_1"));
    EXPECT_EQ(page.table, QStringLiteral("tbody"));
    EXPECT_EQ(page.tabCaption, QStringLiteral("Вкладка"));
    EXPECT_EQ(page.rules, &kBaseRules);
    // A null name asks for the top level. The hidden pnB is listed as well: hiding a panel does
    // not take it out of the page.
    EXPECT_EQ(page.Contents(QString()), (QStringList{QStringLiteral("pnA"), QStringLiteral("pnB")}));
    // Fields are listed with the prefix "field:", which keeps them apart from panels, listed by
    // their bare names.
    EXPECT_EQ(page.Contents(QStringLiteral("pnA")),
              (QStringList{QStringLiteral("field:edOne"), QStringLiteral("field:edTwo"),
                           QStringLiteral("field:edThree")}));
    EXPECT_EQ(page.Field(QStringLiteral("edOne"))->length, 5);
    EXPECT_EQ(page.Field(QStringLiteral("edTwo"))->required, TRequired::Painted);
    EXPECT_TRUE(page.Panel(QStringLiteral("pnB"))->hidden);
}

TEST(PageDescriptionTest, ADeltaChangesWhatItNamesAndInheritsTheRest)
{
    // Since t_3 changes nothing but the rules, both ids must give the same content. The rules
    // differ and are checked after the loop.
    for (const char* id : {"t_2", "t_3"}) {
        SCOPED_TRACE(id);
        const TPageDescription page = ReadPageDescription(kTables, QString::fromLatin1(id));
        EXPECT_EQ(page.id, QString::fromLatin1(id));
        EXPECT_EQ(page.table, QStringLiteral("tbody")) << "inherited";
        EXPECT_EQ(page.tabCaption, QStringLiteral("Вкладка"));
        // The delta's pnC has order 5 and so comes before the inherited panels at 10 and 20; it is
        // sorted in, not appended.
        EXPECT_EQ(page.Contents(QString()),
                  (QStringList{QStringLiteral("pnC"), QStringLiteral("pnA"), QStringLiteral("pnB")}));
        EXPECT_EQ(page.Contents(QStringLiteral("pnA")),
                  (QStringList{QStringLiteral("field:edFour"), QStringLiteral("field:edTwo")}));
        EXPECT_EQ(page.Contents(QStringLiteral("pnB")), QStringList{QStringLiteral("field:edThree")});
        EXPECT_EQ(page.Field(QStringLiteral("edOne")), nullptr);
        EXPECT_EQ(page.Field(QStringLiteral("edTwo"))->required, TRequired::No) << "made optional";
        const TFieldDesc& three = *page.Field(QStringLiteral("edThree"));
        // Neither the Move nor the Relookup entry for edThree sets a requirement. A change must
        // touch only what its kind is about, or the base's Declared would be lost here.
        EXPECT_EQ(three.required, TRequired::Declared) << "kept";
        EXPECT_STREQ(three.sql, "select c from d");
        EXPECT_STREQ(three.nameField, "c");
        EXPECT_STREQ(three.caption, "Три");
        EXPECT_TRUE(page.Panel(QStringLiteral("pnA"))->hidden);
        EXPECT_FALSE(page.Panel(QStringLiteral("pnB"))->hidden);
    }
    // t_2 names no rules and gets those of its base, while t_3 replaces them with its own.
    EXPECT_EQ(ReadPageDescription(kTables, QStringLiteral("t_2")).rules, &kBaseRules);
    EXPECT_EQ(ReadPageDescription(kTables, QStringLiteral("t_3")).rules, &kDeltaRules);
    // The base is read as it was.
    EXPECT_NE(ReadPageDescription(kTables, QStringLiteral("t_1")).Field(QStringLiteral("edOne")), nullptr);
}

TEST(PageDescriptionTest, ADeltaNamingWhatItsBaseLacksIsRefusedWithPageAndField)
{
    // Each entry is tried alone. Two of them name something that exists but is of the wrong kind:
    // Require is given the panel pnA, and Show is given the field edOne. They are refused like the
    // names that are missing altogether.
    const TDescChange changes[] = {
        {.kind = TChangeKind::Remove, .name = "edMissing"},
        {.kind = TChangeKind::Move, .name = "edMissing", .order = 1},
        {.kind = TChangeKind::Require, .name = "edMissing", .required = TRequired::Declared},
        {.kind = TChangeKind::Require, .name = "pnA", .required = TRequired::Declared},
        {.kind = TChangeKind::Hide, .name = "edMissing"},
        {.kind = TChangeKind::Show, .name = "edOne"},
        {.kind = TChangeKind::Relookup, .name = "edMissing", .sql = "select 1"},
    };
    for (const TDescChange& change : changes) {
        SCOPED_TRACE(change.name);
        // The span covers just this one entry and copies nothing. It refers into the changes
        // array, which outlives the delta.
        const TPageTable delta{.id = "t_bad", .base = "t_1", .changes = std::span(&change, 1)};
        const TPageTable* const tables[] = {&kBase, &delta};
        try {
            ReadPageDescription(tables, QStringLiteral("t_bad"));
            // Reached only if nothing was thrown. ADD_FAILURE records the failure without leaving
            // the test, so the remaining entries are still tried.
            ADD_FAILURE() << "not refused";
        } catch (const EPageDescriptionError& error) {
            // The text is compared whole and calls the name a field even when the change is about
            // a panel, as Hide and Show are.
            EXPECT_EQ(error.message(), QStringLiteral("Описание страницы t_bad: поле \"%1\" в ее основе t_1 не описано")
                                           .arg(QString::fromLatin1(change.name)));
        }
    }
    // Changes are applied one after another to the result so far. The first Remove succeeds, and
    // the second no longer finds edOne although the base has it.
    const TDescChange twice[] = {{.kind = TChangeKind::Remove, .name = "edOne"},
                                 {.kind = TChangeKind::Remove, .name = "edOne"}};
    const TPageTable delta{.id = "t_twice", .base = "t_1", .changes = twice};
    const TPageTable* const tables[] = {&kBase, &delta};
    EXPECT_THROW(ReadPageDescription(tables, QStringLiteral("t_twice")), EPageDescriptionError);
}

TEST(PageDescriptionTest, AMissingOrCircularBaseIsRefused)
{
    const TPageTable orphan{.id = "t_orphan", .base = "t_none"};
    // Names itself as its base. The reader has to notice the repetition, because following the
    // bases would otherwise never end.
    const TPageTable loop{.id = "t_loop", .base = "t_loop"};
    const TPageTable* const tables[] = {&kBase, &orphan, &loop};
    try {
        ReadPageDescription(tables, QStringLiteral("t_orphan"));
        ADD_FAILURE() << "not refused";
    } catch (const EPageDescriptionError& error) {
        // The message names t_none, the base that was not found, and not t_orphan, the page that
        // was asked for.
        EXPECT_EQ(error.message(), QStringLiteral("Описание страницы t_none не найдено"));
    }
    EXPECT_THROW(ReadPageDescription(tables, QStringLiteral("t_loop")), EPageDescriptionError);
    // An unknown id asked for directly is refused with the same exception type as a missing base.
    EXPECT_THROW(ReadPageDescription(tables, QStringLiteral("t_unknown")), EPageDescriptionError);
}

} // namespace
