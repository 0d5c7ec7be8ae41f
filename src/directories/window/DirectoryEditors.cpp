/*
 * Maps a directory type to the code that serves it: a factory for an item editor, a factory for a
 * plug-in directory, or neither. A built-in table is indexed by the type's ordinal, and a map of
 * replacements is searched before it. Lookups return copies, so a later replacement does not
 * change a row already fetched. Whether a type counts as a plug-in is read from DirectoryConfig
 * instead, so the two tables have to agree.
 */
#include "directories/window/DirectoryEditors.h"

#include "directories/editors/DirectoryIntermediary.h"
#include "directories/editors/DirectoryItemAccount.h"
#include "directories/editors/DirectoryItemBankProp.h"
#include "directories/editors/DirectoryItemBankPropKVB.h"
#include "directories/editors/DirectoryItemBankPropRules.h"
#include "directories/editors/DirectoryItemBaseName.h"
#include "directories/editors/DirectoryItemCountry.h"
#include "directories/editors/DirectoryItemCurrency.h"
#include "directories/editors/DirectoryItemDeponent.h"
#include "directories/editors/DirectoryItemDistributionCenter.h"
#include "directories/editors/DirectoryItemIssuers.h"
#include "directories/editors/DirectoryItemPayOrderAccount.h"
#include "directories/editors/DirectoryItemPeriod.h"
#include "directories/editors/DirectoryItemRegistrator.h"
#include "directories/editors/DirectoryItemRpzClients.h"
#include "directories/editors/DirectoryItemSection.h"
#include "directories/editors/DirectoryItemSubSection.h"
#include "directories/editors/DirectoryItemTrztContr.h"
#include "directories/editors/EntrustorsDirectory.h"
#include "directories/editors/TranzitContragentsDirectory.h"
#include "directories/items/DirectoryItemSecurity.h"
#include "directories/items/DirectoryItemTransform.h"
#include "directories/items/OwnerListDir.h"
#include "directories/items/ReestrContragents.h"
#include "directories/window/DirectoryConfig.h"

#include <array>
#include <map>

namespace {

// The lambda captures nothing, so one factory in the static table can serve many windows, each
// call building a new editor. T must derive from TfrmDirectoryItemBase and take the owner as its
// constructor argument.
template <class T>
TItemEditorFactory Editor()
{
    return [](QWidget* owner) -> TfrmDirectoryItemBase* { return new T(owner); };
}

// The connection is an argument of each call and not stored, which lets the row sit in a static
// table. Ownership of the new plug-in passes to the caller.
template <class T>
TPluginFactory Plugin()
{
    return [](const QSqlDatabase& connection) -> std::unique_ptr<TDirectory> {
        return std::make_unique<T>(connection);
    };
}

// The payment requisites list the statement their editor gives.
QString BankPropsSelectText(TfrmDirectoryItemBase&)
{
    return BankPropsDirectorySql();
}

// One line per type, in the order of the types; an empty line opens the
// directory view-only (a plug-in type: not at all).
const std::array<TDirectoryEditorRow, DirectoryTypeCount>& ProgramRows()
{
    // The position is the key, as the lookup indexes by ordinal: a line added or moved in the
    // middle shifts the types after it to the wrong editors. An extra line does not compile, but a
    // missing one does, leaving an empty row at the end.
    static const std::array<TDirectoryEditorRow, DirectoryTypeCount> rows = {
        TDirectoryEditorRow{},                                      // dtNone
        TDirectoryEditorRow{Editor<TfrmDirectoryItemSecurity>(), {}}, // dtSecurities
        TDirectoryEditorRow{Editor<TfrmDirectoryItemCountry>(), {}}, // dtCountries
        TDirectoryEditorRow{Editor<TfrmDirectoryItemCurrency>(), {}}, // dtCurrencies
        TDirectoryEditorRow{Editor<TfrmDirectoryItemRegion>(), {}}, // dtRegions
        TDirectoryEditorRow{Editor<TfrmDirectoryItemDeponent>(), {}}, // dtDeponents
        TDirectoryEditorRow{Editor<TfrmDirectoryItemAccount>(), {}}, // dtAccounts
        TDirectoryEditorRow{Editor<TfrmDirectoryItemSection>(), {}}, // dtSections
        TDirectoryEditorRow{Editor<TfrmDirectoryItemBaseName>(), {}}, // dtBases
        TDirectoryEditorRow{Editor<TfrmDirectoryItemDeponent>(), {}}, // dtClients
        TDirectoryEditorRow{{}, Plugin<TEntrustorsDirectory>()},    // dtEntrustors
        TDirectoryEditorRow{Editor<TfrmDirectoryItemSubSection>(), {}}, // dtKRVHSections
        TDirectoryEditorRow{Editor<TfrmDirectoryItemPeriod>(), {}}, // dtPeriods
        TDirectoryEditorRow{},                                      // dtOwnSections
        TDirectoryEditorRow{{}, Plugin<TReestrContragentsDir>()},   // dtContragents
        TDirectoryEditorRow{},                                      // dtTrztAgreement
        TDirectoryEditorRow{Editor<TfrmDirectoryItemTrztContrF>(), {}}, // dtTrztContragents
        TDirectoryEditorRow{Editor<TfrmDirectoryItemBankPropKVB>(), {}}, // dtKVB_BankProps
        TDirectoryEditorRow{Editor<TfrmDirectoryItemBankProp>(), {}, BankPropsSelectText, AttachBankPropShownTexts}, // dtBankProps
        TDirectoryEditorRow{Editor<TfrmDirectoryItemTransform>(), {}}, // dtTransform
        TDirectoryEditorRow{Editor<TfrmDirectoryItemRegistrator>(), {}}, // dtRegistrators
        TDirectoryEditorRow{Editor<TfrmDirectoryItemIssuers>(), {}}, // dtIssuers
        TDirectoryEditorRow{},                                      // dtContragentAccounts
        TDirectoryEditorRow{Editor<TfrmDirectoryItemSecurity>(), {}}, // dtSecurityRegistrator
        TDirectoryEditorRow{{}, Plugin<TTranzitContragentsDir>()},  // dtTranzitContragents
        TDirectoryEditorRow{{}, Plugin<TOwnerListDir>()},           // dtOwnerList
        TDirectoryEditorRow{Editor<TfrmDirectoryItemDistributionCenter>(), {}}, // dtDistributionCenters
        TDirectoryEditorRow{},                                      // dtXSDTemplates
        TDirectoryEditorRow{Editor<TfrmDirectoryItemRpzClients>(), {}}, // dtRpzClients
        TDirectoryEditorRow{Editor<TfrmDirectoryItemPayOrderAccount>(), {}}, // dtPayOrderAccounts
        TDirectoryEditorRow{Editor<TfrmDirectoryIntermediary>(), {}}, // dtIntermediaries
    };
    return rows;
}

// The map lives inside the function, so it is built at the first call and does not depend on the
// order in which static objects are initialised.
std::map<int, TDirectoryEditorRow>& Replacements()
{
    static std::map<int, TDirectoryEditorRow> rows;
    return rows;
}

} // namespace

TDirectoryEditorRow DirectoryEditorRow(TDirectoryType type)
{
    // The check comes before the cast to size_t below, which would turn a negative ordinal into a
    // huge index.
    if (type < 0 || type >= DirectoryTypeCount)
        return {};
    const auto it = Replacements().find(type);
    // A replacement counts as a whole and is not merged with the built-in row: one for dtBankProps
    // that sets just an editor has neither selectText nor afterOpen.
    if (it != Replacements().end())
        return it->second;
    return ProgramRows()[size_t(type)];
}

// Putting the returned row back restores the earlier behaviour. If no replacement was set, that
// row is a copy of the built-in one; if the built-in one is empty, putting it back erases the map
// entry.
TDirectoryEditorRow SetDirectoryEditorRow(TDirectoryType type, TDirectoryEditorRow row)
{
    // Read before the map changes, or the answer would be the new row.
    TDirectoryEditorRow before = DirectoryEditorRow(type);
    // A row counts as empty when it has neither editor nor plug-in, even if selectText or
    // afterOpen is set.
    if (row.editor || row.plugin)
        Replacements()[type] = std::move(row);
    else
        Replacements().erase(type);
    return before;
}

// Replacements have no say here: a fake editor set for a plug-in type leaves the answer true.
bool IsPluginDirectory(TDirectoryType type)
{
    return DirectoryConfig(type).kind == dskPlugin;
}
