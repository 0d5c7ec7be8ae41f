#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TDocCategory;

// Registration routines of the trade-repository module (format version 1) that
// several version steps share.

// One dictionary entry: code and display text.
using TRepozitDictEntry = QPair<QString, QString>;

// Replaces the repository dictionary: deletes its rows of version "1.0" and
// schema "REPOZIT", then inserts one row per entry in list order (a duplicate
// kept). The caller empties the list afterwards.
void WriteRepozitDictionary(const QList<TRepozitDictEntry>& entries, const QString& dictionaryId);

// The clearing settlement types (dictionary clear_settl_type_et).
QList<TRepozitDictEntry> ClearSettlTypeEntries();

// The states of a contract's obligations (dictionary dealStatus_et); with the
// intermediate ones the three states of current obligations follow.
QList<TRepozitDictEntry> DealStatusEntries(bool withIntermediate);

// Sets the counter to the largest id of the column in the table (0 for an
// empty table).
void SetCounterToMaxId(const QString& counterId, const QString& table, const QString& column);

// Gives the current category the standard list columns of the repository in
// place of its own: date, number, status, document type (with the sort column
// given), type name and purpose.
void SetStandardRepozitColumns(TDocCategory& category, const QString& orderTypeSortColumn);

// Gives the current category the list columns of the registry of agreements in
// place of its own.
void SetRepozitRegistryColumns(TDocCategory& category);

// Links the status to the repository's questionnaire group type RPZTANKT (kept
// when there).
void LinkStatusToRepozitAnketa(const QString& status);

// The allowed purpose of a repository document version; with a state the row
// is written with insert or update (the update setting state and both flags).
void AddRepozitAllowedAction(int docVersionId, const QString& action, const QString& fClient, const QString& fRepozit,
                             const QString& state = QString());

// Run by versions 103.1 and 105: the follow-up repository script, the list
// columns of the repository categories with the parties, and the contract
// information list RF014 (its confirmation RF0141 and request RS007), its
// counters, purposes and status.
void RegisterRepozitContractInfoList();
