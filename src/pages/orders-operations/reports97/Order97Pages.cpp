/*
 * Describes the order 97 page as constant tables and registers its editor. Panels give the layout,
 * fields are placed on panels by name, and the page table joins both with the page's rules.
 * Registration turns that table into a description and binds it to TfrmOrder97View1.
 */
#include "pages/orders-operations/reports97/Order97Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/TransferPageParts.h"
#include "pages/orders-operations/reports97/Order97ChangeRulesFrame.h"
#include "pages/orders-operations/reports97/Order97Page.h"
#include "pages/orders-operations/reports97/Order97SwiftReportsFrame.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Panels refer to their parent by name. Within pnMain the order values 10, 20 and 30 put the
// receiver first, then the rules, then the SWIFT settings.
const TPanelDesc kPanels_Order97Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnReceiver", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnRules", .kind = Column, .parent = "pnMain", .order = 20},
    {.name = "pnSwift", .kind = Column, .parent = "pnMain", .order = 30},
};

// The page finds ReceiverEdit, ChangeRulesFrame and SwiftReportsFrame by these very names, so a
// renaming has to be made there too. Each frame is created with the given parent, which then owns
// it as Qt parents do.
const TFieldDesc kFields_Order97Pages[] = {
    {.name = "ReceiverEdit", .column = "reciv_code", .caption = "Получатель отчетов", .kind = Code,
     .panel = "pnReceiver", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Клиенты КВБ", .sql = "select PERSON_CODE, SHORT_NAME from q_deponents order by person_code",
     .notFound = "Не найдено в справочнике", .nameEdit = "ReceiverNameEdit", .required = TRequired::Declared},
    {.name = "HelpButton", .kind = TFieldKind::Frame, .panel = "pnReceiver", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return MakeTransferHelpButton(parent, QStringLiteral("O97_ORDER")); }},
    {.name = "ChangeRulesFrame", .kind = TFieldKind::Frame, .panel = "pnRules", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder97ChangeRulesFrame(parent); }, .stretch = true},
    {.name = "SwiftReportsFrame", .kind = TFieldKind::Frame, .panel = "pnSwift", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder97SwiftReportsFrame(parent); }, .stretch = true},
};

const TPageTable kOrder97_Order97Pages{.id = "order97",
                                       .table = "order97",
                                       .tabCaption = "Поручение",
                                       .panels = kPanels_Order97Pages,
                                       .fields = kFields_Order97Pages,
                                       .rules = &Order97PageRules()};

// ReadPageDescription looks the id up here, so a table has to be listed to be found.
const TPageTable* const kTables_Order97Pages[] = {&kOrder97_Order97Pages};

} // namespace

TPageDescription Order97Description(const QString& id)
{
    return ReadPageDescription(kTables_Order97Pages, id);
}

void RegisterOrder97Pages(TOrderEditorFactory& registry)
{
    // The editor is registered under the same id as its table; the description is read once, at
    // registration.
    registry.RegisterEditorOnce(QStringLiteral("order97"),
                                DescribedPageClass<TfrmOrder97View1>(Order97Description(QStringLiteral("order97"))));
}
