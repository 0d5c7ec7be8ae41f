/*
 * Loads and stores the page setup as string values under one per-user registry key. Reading and
 * writing walk the same table of names and fields.
 */
#include "xml/preview/PageSetupStore.h"

#include "core/settings/Registry.h"

namespace {

struct TValueName
{
    const char* Name;
    // A pointer to member, so one loop can reach each field of whichever TIEMargin it is given.
    QString TIEMargin::*Field;
};

// A new TIEMargin field needs a row here, or it is neither read nor written.
const TValueName kValues[] = {
    {"footer", &TIEMargin::Footer},           {"header", &TIEMargin::Header},
    {"margin_top", &TIEMargin::MarginTop},     {"margin_left", &TIEMargin::MarginLeft},
    {"margin_right", &TIEMargin::MarginRight}, {"margin_bottom", &TIEMargin::MarginBottom},
    {"Shrink_To_Fit", &TIEMargin::ShrinkToFit},
};

} // namespace

QString TPageSetupStore::Key()
{
    return QStringLiteral("Software\\KVB\\Zelt\\PageSetup");
}

TIEMargin TPageSetupStore::Read()
{
    TIEMargin setup;
    TRegistry registry(TRootKey::HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(Key()))
        return setup;
    for (const TValueName& value : kValues) {
        // A value that is missing or not a string is skipped, leaving its field empty.
        if (registry.GetDataType(QLatin1String(value.Name)) == TRegDataType::rdString)
            setup.*value.Field = registry.ReadString(QLatin1String(value.Name));
    }
    return setup;
}

void TPageSetupStore::Write(const TIEMargin& setup)
{
    TRegistry registry(TRootKey::HKEY_CURRENT_USER);
    registry.OpenKey(Key(), true);
    for (const TValueName& value : kValues)
        registry.WriteString(QLatin1String(value.Name), setup.*value.Field);
}

TIEMargin ReadIEPageSetup()
{
    return TPageSetupStore::Read();
}
