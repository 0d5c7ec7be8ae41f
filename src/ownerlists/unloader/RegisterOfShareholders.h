#pragma once

#include <QString>

class TAmountCalculator;
class TDBOrder62;
class TOwnerListRowSink;
struct TOrder62FileVersion;

// The whole owner-list file REGISTER_OF_SHAREHOLDERS of one document, built
// from the blocks: written from an owner list and loaded into the owner-list
// tables.

// The file's text before the empty-element pass: the declaration, the
// document's header, issuer, account and account holder, the corporate-action
// fields, every register list of the owner list with its removed ("DEL") and
// added ("ADD") shareholders, and the document's add_info.
QString RegisterOfShareholdersText(TDBOrder62& order, const TOrder62FileVersion& version);
// The file in Windows-1251 with its empty elements removed.
void WriteRegisterOfShareholdersFile(TDBOrder62& order, const TOrder62FileVersion& version, const QString& fileName);
// The same file of the stored owner list of the document, read pageSize
// shareholders at a time with their detail rows, so that a list of any size
// is written in little memory.
void WriteRegisterOfShareholdersFile(int docId, const TOrder62FileVersion& version, const QString& fileName,
                                     int pageSize = 1000);

// Loads the file's text into the document: its ol_order62 row (whose
// currency is that of the first currency requisites of a shareholder), then each
// register list (with depo_acc_c the account when one is given) and its
// shareholders, every row with a new key from its counter, through the sink.
// A refused value or a database error stops the load with its message and
// leaves nothing of it (inside a caller's transaction, the caller decides).
void LoadRegisterOfShareholders(const QString& text, int docId, TOwnerListRowSink& sink,
                                const QString& accountCode = QString(), TAmountCalculator* calculator = nullptr);
// As LoadRegisterOfShareholders, from a file in Windows-1251.
void LoadRegisterOfShareholdersFile(const QString& fileName, int docId, TOwnerListRowSink& sink,
                                    const QString& accountCode = QString(), TAmountCalculator* calculator = nullptr);
