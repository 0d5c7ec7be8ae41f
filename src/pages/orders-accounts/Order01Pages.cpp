/*
 * Describes the order 01 page as static tables of panels and fields and registers an editor for
 * each of its versions. Registration walks the list of identifiers, resolves each one against the
 * tables and wraps the resulting description in the common page class. A new version therefore
 * needs a table, an entry in the table list and an identifier.
 */
#include "pages/orders-accounts/Order01Pages.h"

#include "editing/frames/SecList.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/AnketChoicePage.h"
#include "pages/orders-accounts/Order01Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Panels name their parent, and pnMain is the root. The gap at order 30 belongs to frmSecList1, a
// field placed straight in pnMain, which puts the sections between pnContract at 20 and pnAnket at
// 40.
const TPanelDesc kOrder01Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnPerson", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnContract", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnAnket", .kind = Row, .parent = "pnMain", .order = 40},
    // Kept for the columns the order still has, never shown.
    {.name = "pnCorr", .kind = Row, .parent = "pnMain", .order = 50, .hidden = true},
};

// The page class finds some controls by these names, frmSecList1 among them, so a rename has to be
// made there too. The statement of edPersonCode is only the starting one: entering the page
// replaces it with a lookup chosen by the receiver.
const TFieldDesc kOrder01Fields[] = {
    {.name = "edPersonCode", .column = "PERSON_C", .caption = "Депонент/\nМесто хранения", .kind = Code,
     .panel = "pnPerson", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Депонент / Место хранения", .sql = "select person_code, short_name from q_deponents",
     .nameEdit = "edPersonName"},
    {.name = "edAccountType", .column = "ACCOUNT_T", .caption = "Тип счета", .kind = Code, .panel = "pnContract",
     .order = 10, .length = 1, .codeField = "account_type", .nameField = "description", .dialogCaption = "Типы счетов",
     .sql = "select * from account_types", .notFound = "Тип счета не определен!", .nameEdit = "edAccountTypeName"},
    {.name = "edContrNum", .column = "CONTR_NUM", .caption = "Номер депозитарного договора", .panel = "pnContract",
     .order = 20, .length = 16},
    {.name = "edContrDate", .column = "CONTR_DATE", .caption = "Дата договора", .kind = Date, .panel = "pnContract",
     .order = 30},
    {.name = "frmSecList1", .kind = Frame, .panel = "pnMain", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
    {.name = "RBChange", .caption = "  Анкета депонента  ", .kind = Frame, .panel = "pnAnket", .order = 10,
     .make = MakeAnketChoiceGroup},
    {.name = "rbAnketType", .caption = "  Тип анкеты  ", .kind = Frame, .panel = "pnAnket", .order = 20,
     .make = MakeAnketKindGroup},
    {.name = "BitBtnAnketa", .kind = Frame, .panel = "pnAnket", .order = 30, .make = MakeAnketButton},
    {.name = "edCorrCode", .column = "CORR_CODE", .caption = "Код \nкорреспондирующего\nпассивного счета",
     .panel = "pnCorr", .order = 10},
    {.name = "cbTransNot", .column = "TRANS_NOT", .caption = "Зачисление по копии Уведомления", .kind = Check,
     .panel = "pnCorr", .order = 20},
};

// Only the first version carries a table, panels and fields; "01_3" reaches them through "01_2",
// so a change here affects all three. The identifier is more than a label, since the page switches
// its extra checks on by the number at its end.
const TPageTable kOrder01_1{.id = "01_1", .table = "order01", .panels = kOrder01Panels, .fields = kOrder01Fields};
const TPageTable kOrder01_2{.id = "01_2", .base = "01_1"};
const TPageTable kOrder01_3{.id = "01_3", .base = "01_2"};

const TPageTable* const kOrder01Tables[] = {&kOrder01_1, &kOrder01_2, &kOrder01_3};

} // namespace

std::span<const TPageTable* const> Order01PageTables()
{
    return kOrder01Tables;
}

const QStringList& Order01PageIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList ids{QStringLiteral("01_1"), QStringLiteral("01_2"), QStringLiteral("01_3")};
    return ids;
}

TPageDescription Order01Description(const QString& id)
{
    return ReadPageDescription(Order01PageTables(), id);
}

void RegisterOrder01Pages(TOrderEditorFactory& registry)
{
    for (const QString& id : Order01PageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder01Page>(Order01Description(id)));
}
