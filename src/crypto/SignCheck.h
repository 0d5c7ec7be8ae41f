#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// The result of checking one signature, as the crypto facade reports it; the
// key lists and the import journal know a signer by its Subject.
struct TSignCheck
{
    // The signer certificate's key id; "<Нет данных>" without a usable certificate.
    QString KeyId;
    // The signer's surname and initials from the certificate's alternative
    // name; "<Нет данных>" without certificate.
    QString SignerName;
    // The provider's verification status: 0 valid, anything else invalid.
    quint32 Status = 0;
    // The provider's text for a status other than 0: why the signature is not
    // valid, or why it could not be checked.
    QString StatusText;
    // The signature's index among those of the data, from 0.
    int Number = 0;
    // The signing time on the workstation's clock (local time).
    QDateTime SignTime;
    // The signer certificate's subject; empty without certificate.
    QString Subject;
};

// One entry per signature found, in the provider's order.
using TSignCheckArray = std::vector<TSignCheck>;

// The text shown for a check without signer certificate.
inline constexpr char16_t kNoSignerData[] = u"<Нет данных>";

// True when there is at least one signature and every one is valid: data
// without a checked signature never counts as signed.
bool AllSignaturesValid(const TSignCheckArray& SignChecks);

// What a check says of one signature: valid; invalid (the data was changed,
// the signer's certificate is revoked or out of its period); or not checked,
// because the workstation lacks what a check needs (the signer's certificate,
// a public key in it that decodes, a trusted chain to it, its issuer's current
// revocation list).
enum class TSignVerdict { Valid, Invalid, NotChecked };
TSignVerdict SignVerdict(quint32 Status);

// How a check report numbers and dates its lines.
enum class TSignReportStyle {
    File,   // by each entry's Number (from 0), the universal time followed by " GMT"
    Memory, // by position from 1, the local time alone
};

// The report of a check: for every entry "\r<n>. <Subject> - <SignerName>\rДата
// <time>\r" and "Подпись верна", or "Подпись неверна" or "Подпись не
// проверена" followed by "\rПричина: " and the status's text, the lines joined
// with "\r" and the whole trimmed.
QString SignCheckReport(const TSignCheckArray& SignChecks, TSignReportStyle Style);
