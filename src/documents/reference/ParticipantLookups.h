#pragma once

#include <QString>
#include <QStringList>

// Participants, their accounts, sections and keys in the reference data. The
// lookups run on the calling thread's shared reading query.

// True for "QX0000700000" and for codes beginning with "KVB" (letter case counts).
bool IsDepositoryCode(const QString& personCode);
// The participant's own depository code: control variable "SYS"/"OWN_CODE".
QString GetOwnCode();
// location, address and person_code of the transit counterparty: the
// depository of the person code when one is given, else the counterparty of
// the INN; all three empty when there is none.
void GetTrztContragent(const QString& personCode, const QString& inn, QString& location, QString& address,
                       QString& outPersonCode);
// account_code of the person's account of the type; empty when none.
QString GetPersonAccountCode(const QString& personCode, const QString& accountType);
// Every key_id of the person, joined with the separator.
QString GetPersonSignKeys(const QString& personCode, const QString& separator);
// True for an empty code, else when the person is a clearing member's client
// with a Client_Law.
bool IsClearingClientWithLaw(const QString& personCode);
// The group of the account among the allowed group codes: its account type in
// use is the one named by its first two characters, else by its second
// character; "9999" when there is none, "OTHR" when the type is in no allowed group.
QString GetAccountGroupOfAccount(const QString& accountCode, const QStringList& allowedGroups);
// True when the person's two sections belong to one account.
bool AreSectionsOfOneAccount(const QString& personCode, const QString& sectionId1, const QString& sectionId2);
// For a text longer than 12 characters holding "/KRZD/": the account before
// its first "/KRZD/" and the section after it, and True; otherwise False with
// the outputs untouched.
bool SplitAccountSection(const QString& text, QString& account, QString& section);
// True when the first five characters of the code are a value of the global
// variable PAYMENT_BANK_ACC_TYPE; False for an empty code.
bool IsPaymentBankAccType(const QString& accountCode);
// The first two characters of the code.
QString GetCodePrefix(const QString& code);
