/*
 * Describes the three marking pages as constant tables and registers them with the editor factory.
 * The pages share panels, rules and database table and differ in id and in the frame class their
 * list field creates. Registration turns an id into a description, binds it to a page class and
 * hands the result to the factory under the same id.
 */
#include "pages/orders-operations/marking/Order18MarkPages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/marking/Order18MARKMarkupsV2Frame.h"
#include "pages/orders-operations/marking/Order18MarkPage.h"

#include <utility>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The two selected columns are the ones codeField and nameField name below, so a column renamed
// here must be renamed there.
constexpr const char* kPersonsSql_Order18MarkPages =
    "select PERSON_CODE, SHORT_NAME \nfrom q_deponents\norder by person_code";

// Panels form a tree by parent name: pnMain holds the participant's row (order 10) and below it
// the distributions (order 20). The field tables refer to these names.
const TPanelDesc kPanels_Order18MarkPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnMarkups", .kind = Column, .parent = "pnMain", .order = 20},
};

// Builds one field table; only the frame class varies. Order18MarkPage.cpp looks up
// "DeponentCodeEdit" and "MarkupsFrame" by these very strings, so they must change together. The
// macro is needed because the creating lambda captures nothing and must have the class written
// into it.
#define ORDER18MARK_FIELDS(Name, FrameClass)                                                                               \
    const TFieldDesc Name[] = {                                                                                       \
        {.name = "DeponentCodeEdit", .column = "deponent_c", .caption = "Депонент", .kind = Code,                     \
         .panel = "pnDeponent", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",    \
         .dialogCaption = "Клиенты КВБ", .sql = kPersonsSql_Order18MarkPages, .notFound = "Депонент не найден",      \
         .nameEdit = "DeponentCodeEditName", .required = TRequired::Declared},                                        \
        {.name = "MarkupsFrame", .kind = TFieldKind::Frame, .panel = "pnMarkups", .order = 10,                        \
         .make = [](QWidget* parent) -> QWidget* { return new FrameClass(parent); }, .stretch = true},                     \
    }

// One table per format. The frame classes derive from one another, so the page can take each of
// them as a TOrder18MARKMarkupsFrame.
ORDER18MARK_FIELDS(kFields1_Order18MarkPages, TOrder18MARKMarkupsFrame);
ORDER18MARK_FIELDS(kFields2_Order18MarkPages, TOrder18MARKMarkupsV2Frame);
ORDER18MARK_FIELDS(kFields3_Order18MarkPages, TOrder18MARKMarkupsV3Frame);

#undef ORDER18MARK_FIELDS

// Order18MarkPageRules() returns a function-local static, made on first call, so its address can
// be taken here during static initialisation whatever the order between source files.
const TPageTable kMark1_Order18MarkPages{.id = "18mark_1",
                                         .table = "order18",
                                         .tabCaption = "Поручение",
                                         .panels = kPanels_Order18MarkPages,
                                         .fields = kFields1_Order18MarkPages,
                                         .rules = &Order18MarkPageRules()};
const TPageTable kMark2_Order18MarkPages{.id = "18mark_2",
                                         .table = "order18",
                                         .tabCaption = "Поручение",
                                         .panels = kPanels_Order18MarkPages,
                                         .fields = kFields2_Order18MarkPages,
                                         .rules = &Order18MarkPageRules()};
const TPageTable kMark3_Order18MarkPages{.id = "18mark_3",
                                         .table = "order18",
                                         .tabCaption = "Поручение",
                                         .panels = kPanels_Order18MarkPages,
                                         .fields = kFields3_Order18MarkPages,
                                         .rules = &Order18MarkPageRules()};

// The tables searched by id; one left out here cannot be found by Order18MarkDescription, and its
// registration below would have no description.
const TPageTable* const kTables_Order18MarkPages[] = {&kMark1_Order18MarkPages, &kMark2_Order18MarkPages,
                                                      &kMark3_Order18MarkPages};

// Reads the description once, when the class is registered, and ties it to the page type given as
// the template argument.
template <class Page>
TOrderViewClass PageClass_Order18MarkPages(const char* id)
{
    return DescribedPageClass<Page>(Order18MarkDescription(QString::fromLatin1(id)));
}

} // namespace

TPageDescription Order18MarkDescription(const QString& id)
{
    return ReadPageDescription(kTables_Order18MarkPages, id);
}

void RegisterOrder18MarkPages(TOrderEditorFactory& registry)
{
    // Each id stands twice: first as the factory's key, then to choose the table, and the two must
    // agree. The page class must suit the table as well: the pages of formats 2 and 3 cast their
    // frame to TOrder18MARKMarkupsV2Frame, and with a plain frame file drop would stay off.
    const std::pair<const char*, TOrderViewClass> pages[] = {
        {"18mark_1", PageClass_Order18MarkPages<TfrmOrder18MARKView1>("18mark_1")},
        {"18mark_2", PageClass_Order18MarkPages<TfrmOrder18MARKView2>("18mark_2")},
        {"18mark_3", PageClass_Order18MarkPages<TfrmOrder18MARKView3>("18mark_3")},
    };
    for (const auto& [id, page] : pages)
        registry.RegisterEditorOnce(QString::fromLatin1(id), page);
}
