#pragma once

#include "core/Exceptions.h"

#include <QString>

#include <bitset>

class QWidget;

// Code and value rules of the payment and securities world that pages,
// frames and item dialogs call from their own checks: bank identification
// codes and account numbers, SWIFT BIC and characters, depo account and
// section codes, securities codes against the securities directory, allowed
// characters, the settlement organisation's BIC and the LEI. A rule either
// answers with an error text or reports an error into the program's error
// list (SyntaxChecker.h) against a control. Texts holding "%s" are returned
// as they stand: the caller puts the field's caption in.

// An account-check message inside CheckAccountNumber; it never leaves it.
ZELT_DECLARE_EXCEPTION(EValidateAccount, Exception);

// True for an empty value or exactly 9 digits.
bool CheckBik(const QString& value, QString& errorText);
// The account (trimmed) of a bank: empty or twenty zeros pass; otherwise 20
// digits. Kind 0 (correspondent account) with lastDigits: its last three
// digits must be the BIK's seventh to ninth; kind 1 (personal account):
// nothing more. Another kind raises "неизвестный тип счета".
bool CheckAccountNumber(const QString& bik, const QString& account, int kind, QString& errorText,
                        bool lastDigits);
// The BIK with its correspondent and personal accounts; errorKind tells the
// field at fault: 1 the correspondent account, 2 the BIK, 3 the personal one.
bool CheckPersonalAndCorrAccounts(const QString& bik, const QString& corrAccount, const QString& personalAccount,
                                  QString& errorText, int& errorKind);
// The three edits' values as rules, each failure reported against its edit;
// True when nothing was reported.
bool CheckBankRequisites(QWidget* bikEdit, QWidget* corrAccountEdit, QWidget* accountEdit);
// With a nine-character BIC-or-BIK value the account must have 20 characters.
bool CheckAccountLengthForBik(const QString& account, const QString& bicOrBik, const QString& caption,
                              QString& errorText);
// Empty, or 8 or 11 characters: six capital Latin letters, then capital
// Latin letters or digits.
bool CheckSwiftBic(const QString& value, QString& errorText);
// As CheckSwiftBic, or a BIK of 9 digits.
bool CheckBicOrBik(const QString& value, QString& errorText);
// Only the characters SWIFT allows (line breaks too).
bool CheckSwiftChars(const QString& value, QString& errorText);

// The columns of the securities directory that codes are looked up in.
enum TSecuritiesColumn { scSecurityCode, scSecType07, scIssuerCode };
// The value when the securities directory has it in the column, else empty.
QString CountSecurities(TSecuritiesColumn column, const QString& value);
// The security code, the income-payment group and the issuer code must
// belong to one row of the securities directory; a value the directory does
// not know in its column counts as not given, and nothing is checked unless
// (code or group) and (group or issuer) are given. When no row holds them, an
// error is reported without a page and the answer is False: with all three
// given against the code control, else against the group control when the
// group is given, else the code control.
bool CheckSecurityCodes(const QString& securityCode, const QString& groupCode, const QString& issuerCode,
                        QWidget* securityCodeControl, QWidget* groupControl, QWidget* issuerControl);

// Two capital Latin letters, nine digits and a check character: the nine
// digits' number mod 13 as a capital hexadecimal digit (0-9, A, B, C).
bool IsValidDepoAccount(const QString& code);
// A filled edit must hold a valid depo account; the error goes to page 1.
bool CheckDepoAccountEdit(QWidget* edit);
// True when the section code has exactly 17 characters.
bool IsValidSectionCode(const QString& sectionCode);
// A filled edit must hold a valid section code; the error goes to page 1.
bool CheckSectionEdit(QWidget* edit);
// The edit's text must consist of the allowed characters; the error (the
// custom text, else the standard one with the caption) has no page.
bool CheckAllowedChars(QWidget* edit, const QString& allowedChars, const QString& caption,
                       const QString& customErrorText);
// An empty value, or the settlement organisation's BIC or BIK (a branch
// suffix "XXX" in any case left out); else an error with the caption on the
// page against the control.
bool CheckSettlementOrgBic(const QString& caption, const QString& value, QWidget* control, int pageIndex);
// The LEI's error text, empty for a valid one (ISO 17442: ISO 7064 MOD 97-10).
QString CheckLei(const QString& lei);

// A set of characters of the single-byte range.
using TCharSet = std::bitset<256>;
// The set of the characters of the text (those above 255 left out).
TCharSet CharSetOf(const QString& characters);
// True when the text is not empty and every character is in the set.
bool IsTextInCharSet(const QString& text, const TCharSet& charSet);
// Digits and capital Latin letters only.
bool IsUpperAlphaNumText(const QString& text);
// SWIFT's X character set, not beginning with "/" and without "//".
bool IsSwiftXCharsetText(const QString& text);
