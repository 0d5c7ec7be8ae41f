/*
 * Holds constant tables of lookup columns, panels and fields and exposes them through spans, so
 * that several page descriptions can take the same rows. The arrays are private to this source and
 * live for the whole run, which the spans need because they hold only a pointer and a length. The
 * one function makes a help button; nothing here reads or writes an order.
 */
#include "pages/orders-operations/TransferPageParts.h"

#include "editing/frames/EncumbrancesList.h"
#include "editing/ports/HelpFiles.h"

#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

const PageBuilder::TLookupColumn kSecurityColumns_TransferPageParts[] = {
    {.field = "security_c", .caption = "Код"},
    {.field = "short_name", .caption = "Наименование"},
    {.field = "state_regi", .caption = "Регистрационный номер"},
    {.field = "isin_code", .caption = "ISIN"},
    {.field = "issuer_code", .caption = "Код Эмитента/УК (для инв.паев)"},
    {.field = "sec_type_07", .caption = "Группа ценных бумаг"},
    {.field = "kvb_dcc_bridge", .caption = "Мост КВБ-ДКК"},
};

const PageBuilder::TLookupColumn kIdentifierColumns_TransferPageParts[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};

// The parent pnMain is not declared in these tables, so the description that takes this row has to
// bring that panel. The 35_base0 and 36_base0 tables declare a pnBasis of their own, of kind
// Column, under the same name.
const TPanelDesc kBasisPanels_TransferPageParts[] = {
    {.name = "pnBasis", .kind = Row, .parent = "pnMain", .order = 95},
};
const TFieldDesc kBasisFields_TransferPageParts[] = {
    {.name = "edCodeBaseTransactions", .column = "code_base_transactions", .caption = "Код основания операции",
     .kind = Code, .panel = "pnBasis", .order = 10, .length = 4, .codeField = "kvb_code",
     .nameField = "display_value", .dialogCaption = "Коды основания операций",
     .sql = "select kvb_code, display_value from v_partad_dicts_all_version where partad_dict_id = 'BACO'",
     .nameEdit = "edCodeBaseTransactionsName"},
};

const TPanelDesc kBasisNamePanels_TransferPageParts[] = {
    {.name = "pnBasisName", .kind = Row, .parent = "pnMain", .order = 96},
};

const TPanelDesc kEncumbrancePanels_TransferPageParts[] = {
    {.name = "pnEncumbrancesFlag", .kind = Row, .parent = "pnMain", .order = 130},
    {.name = "pnEncumbrances", .kind = Column, .parent = "pnMain", .order = 140},
};

// A cleared check box stands for a single space in promise_ch, not for an empty text. The list
// names no column: its widget comes from the make function, which hands it the parent it is given.
const TFieldDesc kEncumbranceFields_TransferPageParts[] = {
    {.name = "EncumbrancesFrameEnableCheckBox", .column = "promise_ch",
     .caption = "Ценные бумаги обременены обязательствами", .kind = Check, .panel = "pnEncumbrancesFlag",
     .order = 10, .unchecked = " "},
    {.name = "EncumbrancesListFrame", .kind = Frame, .panel = "pnEncumbrances", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TEncumbrancesListFrame(parent); }, .stretch = true},
};

} // namespace

const std::span<const PageBuilder::TLookupColumn> kTransferSecurityColumns = kSecurityColumns_TransferPageParts;
const std::span<const PageBuilder::TLookupColumn> kTransferIdentifierColumns = kIdentifierColumns_TransferPageParts;
const std::span<const TPanelDesc> kTransferBasisPanels = kBasisPanels_TransferPageParts;
const std::span<const TFieldDesc> kTransferBasisFields = kBasisFields_TransferPageParts;
const std::span<const TPanelDesc> kTransferBasisNamePanels = kBasisNamePanels_TransferPageParts;
// A single field rather than a span, so a page has to place it in a field table of its own. It
// names no kind and therefore gets the default one of TFieldDesc.
const TFieldDesc kTransferBasisNameField = {.name = "TransactionBaseNameEdit",
                                            .column = "name_base_transactions",
                                            .caption = "Наименование основания операции",
                                            .panel = "pnBasisName",
                                            .order = 10,
                                            .span = 4,
                                            .length = 210};
const std::span<const TPanelDesc> kTransferEncumbrancePanels = kEncumbrancePanels_TransferPageParts;
const std::span<const TFieldDesc> kTransferEncumbranceFields = kEncumbranceFields_TransferPageParts;

QWidget* MakeTransferHelpButton(QWidget* parent, const QString& topic)
{
    auto* button = new QPushButton(QStringLiteral("Подсказка"), parent);
    // The topic is captured by value because the caller's string may be gone when the button is
    // clicked. The connection ends with the button, which a non-null parent deletes.
    QObject::connect(button, &QPushButton::clicked, [topic] { OpenHelpPage(topic); });
    return button;
}
