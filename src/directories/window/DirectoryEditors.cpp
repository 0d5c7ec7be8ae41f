#include "directories/window/DirectoryEditors.h"

#include "directories/items/DirectoryItemSecurity.h"
#include "directories/items/DirectoryItemTransform.h"
#include "directories/items/OwnerListDir.h"
#include "directories/items/ReestrContragents.h"
#include "directories/window/DirectoryConfig.h"

#include <array>
#include <map>

namespace {

template <class T>
TItemEditorFactory Editor()
{
    return [](QWidget* owner) -> TfrmDirectoryItemBase* { return new T(owner); };
}

template <class T>
TPluginFactory Plugin()
{
    return [](const QSqlDatabase& connection) -> std::unique_ptr<TDirectory> {
        return std::make_unique<T>(connection);
    };
}

// One line per type, in the order of the types; an empty line opens the
// directory view-only (a plug-in type: not at all).
const std::array<TDirectoryEditorRow, DirectoryTypeCount>& ProgramRows()
{
    static const std::array<TDirectoryEditorRow, DirectoryTypeCount> rows = {
        TDirectoryEditorRow{},                                      // dtNone
        TDirectoryEditorRow{Editor<TfrmDirectoryItemSecurity>(), {}}, // dtSecurities
        TDirectoryEditorRow{},                                      // dtCountries
        TDirectoryEditorRow{},                                      // dtCurrencies
        TDirectoryEditorRow{Editor<TfrmDirectoryItemRegion>(), {}}, // dtRegions
        TDirectoryEditorRow{},                                      // dtDeponents
        TDirectoryEditorRow{},                                      // dtAccounts
        TDirectoryEditorRow{},                                      // dtSections
        TDirectoryEditorRow{},                                      // dtBases
        TDirectoryEditorRow{},                                      // dtClients
        TDirectoryEditorRow{},                                      // dtEntrustors (plug-in)
        TDirectoryEditorRow{},                                      // dtKRVHSections
        TDirectoryEditorRow{},                                      // dtPeriods
        TDirectoryEditorRow{},                                      // dtOwnSections
        TDirectoryEditorRow{{}, Plugin<TReestrContragentsDir>()},   // dtContragents
        TDirectoryEditorRow{},                                      // dtTrztAgreement
        TDirectoryEditorRow{},                                      // dtTrztContragents
        TDirectoryEditorRow{},                                      // dtKVB_BankProps
        TDirectoryEditorRow{},                                      // dtBankProps
        TDirectoryEditorRow{Editor<TfrmDirectoryItemTransform>(), {}}, // dtTransform
        TDirectoryEditorRow{},                                      // dtRegistrators
        TDirectoryEditorRow{},                                      // dtIssuers
        TDirectoryEditorRow{},                                      // dtContragentAccounts
        TDirectoryEditorRow{Editor<TfrmDirectoryItemSecurity>(), {}}, // dtSecurityRegistrator
        TDirectoryEditorRow{},                                      // dtTranzitContragents (plug-in)
        TDirectoryEditorRow{{}, Plugin<TOwnerListDir>()},           // dtOwnerList
        TDirectoryEditorRow{},                                      // dtDistributionCenters
        TDirectoryEditorRow{},                                      // dtXSDTemplates
        TDirectoryEditorRow{},                                      // dtRpzClients
        TDirectoryEditorRow{},                                      // dtPayOrderAccounts
        TDirectoryEditorRow{},                                      // dtIntermediaries
    };
    return rows;
}

std::map<int, TDirectoryEditorRow>& Replacements()
{
    static std::map<int, TDirectoryEditorRow> rows;
    return rows;
}

} // namespace

TDirectoryEditorRow DirectoryEditorRow(TDirectoryType type)
{
    if (type < 0 || type >= DirectoryTypeCount)
        return {};
    const auto it = Replacements().find(type);
    if (it != Replacements().end())
        return it->second;
    return ProgramRows()[size_t(type)];
}

TDirectoryEditorRow SetDirectoryEditorRow(TDirectoryType type, TDirectoryEditorRow row)
{
    TDirectoryEditorRow before = DirectoryEditorRow(type);
    if (row.editor || row.plugin)
        Replacements()[type] = std::move(row);
    else
        Replacements().erase(type);
    return before;
}

bool IsPluginDirectory(TDirectoryType type)
{
    return DirectoryConfig(type).kind == dskPlugin;
}
