#pragma once

#include <QString>

#include <optional>

// The rules of the securities transfer order between depositors' sections
// (order 26) over plain values: how each side's identifier, account and
// section constrain each other, the characters its codes may hold, the basis
// document's all-or-none rule, a line's quantity and the ISIN a line's code
// brings.

// How one side's identifier, account and section are checked, given whether
// its account and its identifier are filled.
struct TOrder26SideChecks
{
    bool identifierDisabled = false;
    bool sectionRequired = false;
    bool sectionDisabled = false;
    bool accountDisabled = false;
    // Both are filled (a stored or loaded order): disabling either would empty
    // it unseen, so neither is disabled and the check reports the account.
    bool accountConflict = false;
};
TOrder26SideChecks Order26SideChecks(bool accountFilled, bool identifierFilled);

// The characters of the accounts, sections and the deal reference.
inline const QString kOrder26AllowedChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
bool Order26TextAllowed(const QString& text);
QString Order26InvalidCharsMessage(const QString& caption);

// A side with none of identifier, account and section.
bool Order26SideEmpty(const QString& identifier, const QString& account, const QString& section);

// The basis document's name, number and date: all or none.
bool Order26BasisIncomplete(const QString& name, const QString& number, const QString& date);
QString Order26BasisMessage();

// A quantity that reads as a number below zero (either decimal separator).
bool Order26QuantityNegative(const QString& quantity);
QString Order26QuantityMessage();
QString Order26NoSecuritiesMessage();

// The ISIN a line takes when its code changes: the found security's ISIN
// when it differs, nothing when the code is not found and the line has none;
// no value: the line keeps its ISIN.
std::optional<QString> Order26IsinAfterCode(bool found, const QString& foundIsin, const QString& lineIsin);

// The disabled rule's text, for an account given beside an identifier.
QString Order26AccountConflictMessage();
