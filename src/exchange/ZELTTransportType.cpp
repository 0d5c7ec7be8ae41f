/*
 * Maps each exchange channel to its setting value and display name through arrays indexed by the
 * enum's ordinal.
 */
#include "exchange/ZELTTransportType.h"

const std::array<QString, kTransportTypeCount> ZeltTransportTypeValues{
    QStringLiteral("MAPI"), QStringLiteral("pop3smtp"), QStringLiteral("CommFolders"), QStringLiteral("web")};

// The first two texts are equal, so a name cannot identify a channel.
const std::array<QString, kTransportTypeCount> ZeltTransportTypeNames{
    QStringLiteral("по электронной почте"), QStringLiteral("по электронной почте"), QStringLiteral("через папки"),
    QStringLiteral("через веб-канал")};

const QString& TransportTypeValue(TZeltTransportType type) { return ZeltTransportTypeValues[size_t(type)]; }

const QString& TransportTypeName(TZeltTransportType type) { return ZeltTransportTypeNames[size_t(type)]; }
