#pragma once

#include <QString>

#include <vector>

// The rules of the order on disclosing the sections of depo accounts
// (order 94) over plain values: the characters of the depositor, how a
// row's flags bound its account and its section types, the lookups narrowed
// to the depositor and account, and the texts the page and its editors report.

// The characters the depositor's code may hold.
inline const QString kOrder94AllowedChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
bool Order94TextAllowed(const QString& text);
QString Order94InvalidCharsMessage(const QString& caption);

// How a row's all-accounts flag bounds its account: required without the
// flag, left empty with it.
enum class TOrder94AccountCheck { Required, MustStayEmpty };
TOrder94AccountCheck Order94AccountCheck(bool allAccounts);

// The section list's entry limits by the all-sections flag: set, no row may
// be added (maximum -1); cleared, at least one row.
struct TOrder94SectionLimits
{
    int minEntries = 0;
    int maxEntries = 0;
};
TOrder94SectionLimits Order94SectionLimits(bool allSections);

// Whether setting the all-sections flag on a row being edited must ask
// before its section rows are deleted.
bool Order94AskBeforeClearingSections(bool flagSet, bool editing, int sectionRows);

// Whether a filled account code is of the passive type group.
bool Order94AccountTypeAllowed(bool allAccounts, const QString& account, const QString& typeGroup);

QString Order94ClearSectionsQuestion();
QString Order94RepeatedAccountMessage(const QString& account);
QString Order94RepeatedFlagMessage(const QString& flagCaption);
QString Order94AccountTypeMessage(const QString& account);
QString Order94SectionsWithAllMessage(const QString& flagCaption);
QString Order94RepeatedSectionMessage(const QString& sectionType);

// A lookup's statement with the values bound to its parameters (:p0, :p1 ...
// in order) and its dialog's caption.
struct TOrder94Lookup
{
    QString sql;
    std::vector<QString> values;
    QString caption;
};
// The passive accounts, of the depositor when one is known.
TOrder94Lookup Order94AccountLookup(const QString& depositor);
// The section types of the depositor's sections (when a depositor is known),
// of the account's sections when an account is given and the all-accounts
// flag is off.
TOrder94Lookup Order94SectionTypeLookup(const QString& depositor, const QString& account, bool allAccounts);
