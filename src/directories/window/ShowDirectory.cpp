#include "directories/window/ShowDirectory.h"

#include "core/Exceptions.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<const char*, DirectoryTypeCount> kTypeNames = {
    "None",         "Securities",      "Countries",           "Currencies",     "Regions",
    "Deponents",    "Accounts",        "Sections",            "Bases",          "Clients",
    "Entrustors",   "KRVHSections",    "Periods",             "OwnSections",    "Contragents",
    "TrztAgreement", "TrztContragents", "KVB_BankProps",      "BankProps",      "Transform",
    "Registrators", "Issuers",         "ContragentAccounts",  "SecurityRegistrator", "TranzitContragents",
    "OwnerList",    "DistributionCenters", "XSDTemplates",    "RpzClients",     "PayOrderAccounts",
    "Intermediaries"};

TShowDirectoryHook& Hook()
{
    static TShowDirectoryHook hook;
    return hook;
}

} // namespace

QString DirectoryTypeToStr(TDirectoryType type)
{
    if (type < 0 || type >= DirectoryTypeCount)
        return QString();
    return QString::fromLatin1(kTypeNames[type]);
}

QString DirectoryTypeName(TDirectoryType type)
{
    const QString name = DirectoryTypeToStr(type);
    return name.isEmpty() ? name : QStringLiteral("dt") + name;
}

void ShowDirectory(TDirectoryType type, const QString& parentField, const QString& parentValue, TValType valueType)
{
    ShowDirectoryEx(type, QVariant(), QStringList(), valueType, parentValue, parentField);
}

void ShowDirectoryEx(TDirectoryType type, const QVariant& options, const QStringList& gridFilter, TValType valueType,
                     const QString& parentValue, const QString& parentField)
{
    ShowDirectoryEx(TShowDirectoryRequest{type, options, gridFilter, valueType, parentValue, parentField});
}

void ShowDirectoryEx(const TShowDirectoryRequest& request)
{
    if (Hook()) {
        Hook()(request);
        return;
    }
    // The window itself is not there yet.
    throw Exception(QStringLiteral("Окно справочника не подключено к программе"));
}

TShowDirectoryHook SetShowDirectoryHook(TShowDirectoryHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}
