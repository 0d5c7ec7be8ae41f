#pragma once

#include <QString>
#include <QStringList>

// The rules of the settings dialog apart from its widgets.

enum TSettingsPage {
    spGeneral, spDatabase, spFolders, spInputOutput, spExchangeModes,
    spCrypto, spView, spDocuments, spAutoIE, spScenarios, spPageCount
};

// The pages' captions in order.
QString SettingsPageCaption(int page);
// The bit of the page in the page mask; 0 for the pages the mask does not govern.
int SettingsPageMaskBit(int page);
// Every page the mask governs.
constexpr int kAllSettingsPages = 1 | 2 | 4 | 8 | 16 | 32 | 64;
// Whether the page can be used: the pages of the mask as the mask says, the
// others always; without a database connection not the pages that need one.
bool SettingsPageEnabled(int page, int mask, bool connected);
// The page shows the warning "Для настройки данных параметров необходимо
// подключение к базе данных" when it is disabled for want of a connection.
bool SettingsPageNeedsConnection(int page);

// The keys of a key list as the user sees it (one a line) or as it was once
// written (";" between them): every key once, in order, blanks trimmed.
QStringList SplitKeyList(const QString& text);
// Brings the participant's rows of sig_keys to one row per key: the rows of
// keys no longer listed are deleted, the listed keys without a row inserted.
// Run inside the caller's transaction.
void SaveSigKeys(const QString& personCode, const QStringList& keys);
// The participant's keys, in the rows' order.
QStringList LoadSigKeys(const QString& personCode);

// The question asked when the background mode's user code is left: the code
// names no active user, or one without the right to send and receive
// documents, so the mode cannot start by itself. Empty for an empty code or
// one that can.
QString OnlineUserQuestion(const QString& code);

// AUTOIEPERIOD as shown: minutes and seconds of the stored seconds (60 when
// the value is not a number), and back.
void AutoIEPeriodFields(const QString& stored, int& minutes, int& seconds);
QString AutoIEPeriodValue(int minutes, int seconds);

// The archived program log beside the log file: the first plain file of the
// folder named "zelt_??-??-????_??-??-??.zip"; empty when none.
QString FindZipLogFile(const QString& logFolder);
