#pragma once

#include <QString>
#include <QStringList>

// The rules of the application to the management company that the fund-unit
// orders carry (35/2 acquisition, 36/2 redemption, 36/35 exchange): the
// request types of each order type, what the page and the owner editor ask
// for, and when the fund names are read again.

// The request types the order type offers: the values stored and the texts
// shown, in the list's order; another order type offers none.
struct TRequestTypes
{
    QStringList values;
    QStringList texts;
};
TRequestTypes RequestTypesOf(const QString& orderType);

// How a field of the request follows the order or its other values.
enum class TRequestFieldRule { Required, Disabled };
// The unit balance is asked for on the redemption only and withdrawn elsewhere.
TRequestFieldRule AccountBalanceRule(const QString& orderType);
// The attachments' description is asked for when there are paper attachments.
TRequestFieldRule AttachmentsRule(const QString& attachments);

QString OwnerMissingMessage();

// The multiple acquisition takes no quantity of units.
bool MultiBuyQuantityGiven(const QString& orderType, const QString& requestType, const QString& quantity);
QString MultiBuyQuantityMessage();

// The fund and company names are read again when either code changed since
// they were last read.
bool FundNamesStale(const QString& lastSecurity, const QString& lastExchange, const QString& security,
                    const QString& exchange);
// The names of the funds and their management companies by the document,
// the security and the exchange security (bound in that order).
QString FundNamesSql();

// --- the owner ---

inline const QString kNaturalPerson = QStringLiteral("I");
// A natural person ("I") is asked for his birth date and tax status.
bool OwnerNeedsBirthAndTaxStatus(const QString& personType);
// The registrars' person type of the owner's documents ("INDV" or "LEGL") and
// the caption of their dictionary's dialog.
QString OwnerDocumentPersonType(const QString& personType);
QString OwnerDocumentDialogCaption(const QString& personType);
// The texts the owners' grid and editor show for the stored codes.
QString PersonTypeText(const QString& personType);
QString TaxStatusText(const QString& taxStatus);

// The characters the owner's fields may hold: the document type's, and the
// digits of the bank's codes and accounts.
QString DocumentTypeChars();
QString DigitChars();
// The text is empty or every character of it is allowed.
bool CharsAllowed(const QString& text, const QString& allowed);
QString InvalidCharsMessage(const QString& caption);
