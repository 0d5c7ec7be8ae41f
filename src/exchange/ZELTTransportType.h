#pragma once

#include <QString>

#include <array>

// The exchange channels: by the computer's mail system (the mail store over IMAP
// and SMTP), by a POP3 mailbox and an SMTP server, through exchange folders, and
// through the depository's web service. The setting ExchangeMethod holds the
// setting value of one of them.
enum class TZeltTransportType { ttOutlook, ttPOP3SMTP, ttDir, ttWeb };

constexpr int kTransportTypeCount = 4;

// The setting values ("MAPI", "pop3smtp", "CommFolders", "web"), by ordinal.
extern const std::array<QString, kTransportTypeCount> ZeltTransportTypeValues;
// The names shown to the user, by ordinal; both mail channels are "по электронной почте".
extern const std::array<QString, kTransportTypeCount> ZeltTransportTypeNames;

// The setting value and the display name of a channel.
const QString& TransportTypeValue(TZeltTransportType type);
const QString& TransportTypeName(TZeltTransportType type);
