#pragma once

#include <QString>

// The rules of the LEI verification request (AC023) over plain values: what
// the initiator's country gives as the registration document, the phone
// numbers' form, the recipient's length, and the texts of their findings.

// The registration document of an initiator: the kind stored and the
// column of persons that holds its number.
struct TRegistrationDocument
{
    QString docType;
    QString column;
};
// Russia ("RU", any letter case): the OGRN; any other country: the state registration number.
TRegistrationDocument RegistrationDocumentOf(const QString& country);

// A plus, one to three digits, a dash, then up to thirty digits, brackets,
// pluses and dashes, nothing else (no space).
bool PhoneNumberValid(const QString& phone);
QString PhoneNumberMessage();
// What the phone edits' hint explains, with examples.
QString PhoneNumberHint();
// How long the program keeps hints shown while the page is open (ms).
inline constexpr int kIdentVerifHintPause = 15000;

// The recipient is a 12-character code.
bool RecipientLengthWrong(const QString& recipient);
QString RecipientLengthMessage();
QString RecipientDiffersMessage();
QString RegistrationNumberDiffersMessage();
