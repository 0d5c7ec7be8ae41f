#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The rules of the security item editor, apart from its widgets.

// The warning that stops the first step of a new security (issuer, then
// registrar, then registration number); empty when the step may go on.
QString SecurityFirstStepWarning(const QString& issuerCode, const QString& newIssuerName, const QString& registrar,
                                 const QString& stateRegi);

// A number from 0 to bound - 1.
using TRandomSource = std::function<int(int bound)>;
// The program's random source.
TRandomSource DefaultRandomSource();

// A free code: the prefix and four digits, starting from a random number
// 0..9998 and going on to the next one (after 9999 comes 1) while tryTake
// refuses the code, at most 10000 tries; empty when none was taken.
QString FindFreeCode(const QString& prefix, const TRandomSource& random,
                     const std::function<bool(const QString& code)>& tryTake);

// What the issue type decides of the other fields.
struct TSecurityIssueTypeRule
{
    bool categoryEditable = false; // else read-only, and cleared while editing
    bool stateRegiReadOnly = false; // else it has the required colour
    bool poolNameEditable = false; // with the required colour; else read-only and cleared while editing
};
TSecurityIssueTypeRule SecurityIssueTypeRule(const QString& issueType);
// The registration number's length: 20 for the centre "KVB", 35 otherwise.
int SecurityStateRegiMaxLength(const QString& dc);
// Whether a registration number holds only capitals, digits and hyphens.
bool SecurityStateRegiValid(const QString& stateRegi);

// Which of the linked fields the editor's checks require or keep empty.
struct TSecurityCheckPlan
{
    bool depositoryRequired = false; // else both depository fields must stay empty
    bool denominatorRequired = false;
    bool integerPartRequired = false;
    bool newIssuerRequired = false; // else the new issuer's name must stay empty
    bool existingIssuerRequired = false; // else the existing issuer code must stay empty
};
TSecurityCheckPlan SecurityCheckPlan(const QString& issueType, const QString& integerPart, const QString& denominator,
                                     const QString& existingIssuer, const QString& newIssuer);

// The check texts of the editor's values, in the editor's order.
struct TSecurityValues
{
    QString faceValue;
    QString faceCurrency;
    QString stateRegi;
    QString issueType;
    QString poolName;
};
QStringList SecurityValueErrors(const TSecurityValues& values);

// The base text followed by the texts of a security that refers to itself as
// its integer part and of a fractional security without a positive denominator.
QString SecurityValidCheckText(const QString& baseText, const QString& securityCode, const QString& integerPartCode,
                               const QString& denominator, const QString& integerPartCaption,
                               const QString& denominatorCaption);
// The denominator keeps only its digits.
QString SecurityDenominatorDigits(const QString& typed);

// The rows the first step of a new security asks for: a new issuer and the
// participant's own distribution centre "SLF". They are written only with the
// security, with bound values, inside the transaction that writes it, so that
// a cancelled or failed edit leaves neither.
class TSecurityFirstStepRows
{
public:
    TSecurityFirstStepRows(QSqlDatabase db, TRandomSource random);
    // Proposes a code "ISSR" + four digits that no issuer holds now and keeps
    // the issuer to be written; empty when none is free.
    QString AddIssuer(const QString& name);
    // Keeps the centre "SLF" of the participant (empty: the database's own
    // participant) to be written unless it exists; True when it is missing.
    bool EnsureSelfDistributionCenter(const QString& ownCode);
    // Writes what is kept on the connection, inside the caller's transaction.
    // A code another workstation took meanwhile is found by the insert itself
    // (under a lock on the code held to the transaction's end) and the next
    // code is tried. Answers the issuer's code as written; empty without a
    // new issuer or when no code was free.
    QString Write();
    // Whether something is kept to be written.
    bool Pending() const { return !FInsIssuerCode.isEmpty() || FSelfCentre; }
    // The codes of the issuers kept to be written.
    const QStringList& InsertedIssuers() const { return FInsIssuerCode; }
    // Forgets what is kept: nothing of it reaches the database.
    void CancelIssuers();

private:
    QSqlDatabase FDb;
    TRandomSource FRandom;
    QStringList FInsIssuerCode;
    QString FIssuerName;
    bool FSelfCentre = false;
    QString FOwnCode;
};

extern const QString sSecurityKeyFields;
extern const QString sSecurityNewIssuerError;
