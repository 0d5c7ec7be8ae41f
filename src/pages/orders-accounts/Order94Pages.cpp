/*
 * Describes the order's page as data and registers it with the editor factory. The tables give the
 * panels, the fields with their lookup and checks, and the rules that supply defaults;
 * ReadPageDescription turns them into the description the page is built from. The id "94_1" ties
 * table, description and registration together and must be the same in all three.
 */
#include "pages/orders-accounts/Order94Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order94DepoAccountListFrame.h"
#include "pages/orders-accounts/Order94Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The order values count within one parent: 10 and 20 place the two rows in pnMain, and the
// account list, with 30 there, comes below them.
const TPanelDesc kOrder94Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnOperation", .kind = Row, .parent = "pnMain", .order = 20},
};

// In the combo, items and values are parallel lists split by "|": the second item stores "2", and
// the default "1" selects the first. A new choice needs an entry in both, at the same position.
const TFieldDesc kOrder94Fields[] = {
    {.name = "DeponentEdit", .column = "deponent_c", .caption = "Депонент", .kind = Code, .panel = "pnDeponent",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name", .dialogCaption = "Депоненты",
     .sql = "select person_code, short_name from q_deponents order by person_code",
     .notFound = "Не найдено в справочнике", .nameEdit = "DeponentNameEdit", .required = TRequired::Declared},
    {.name = "OperationTypeComboBox", .column = "oper_type", .caption = "Тип действия", .kind = Combo,
     .panel = "pnOperation", .order = 10,
     .items = "1 – Раскрытие информации о разделах счетов депо (по умолчанию)|2 – Отказ от раскрытия информации о "
              "разделах счетов депо",
     .values = "1|2", .required = TRequired::Declared, .defaultValue = "1"},
    {.name = "DepoAccountListFrame", .kind = Frame, .panel = "pnMain", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder94DepoAccountListFrame(parent); }, .stretch = true},
};

const TPageTable kPage_Order94Pages{.id = "94_1",
                                    .table = "order94",
                                    .tabCaption = "Поручение",
                                    .panels = kOrder94Panels,
                                    .fields = kOrder94Fields,
                                    .rules = &Order94PageRules()};

const TPageTable* const kTables_Order94Pages[] = {&kPage_Order94Pages};

} // namespace

TPageDescription Order94Description()
{
    return ReadPageDescription(kTables_Order94Pages, QStringLiteral("94_1"));
}

void RegisterOrder94Pages(TOrderEditorFactory& registry)
{
    registry.RegisterEditorOnce(QStringLiteral("94_1"), DescribedPageClass<TfrmOrder94View1>(Order94Description()));
}
