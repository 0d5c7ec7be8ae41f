#pragma once

#include <QDate>
#include <QString>

// The rules of the collateral-managed obligation orders of family 18 (the
// obligation pages 18/4, 18/5, 18/54, the marking parameters 18/PAR and the
// obligations 18/Y and 18/Z) over plain values: which characters the codes
// may hold, how the termination date and flag weigh against today and the
// obligation's parameters, which rate fields exclude each other, and how a
// side's account, section and section identifier constrain each other.

// The format versions of the obligation page; each keeps the rules of the one
// before unless told otherwise.
enum class TOrder18Version { V1, V2, V3, V4, V1854 };

// The wide set of the names and references, the basket code's set and the set of codes.
inline const QString kOrder18WideChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
inline const QString kOrder18BasketChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz/-_");
inline const QString kOrder18CodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

bool Order18TextAllowed(const QString& text, const QString& allowed);
QString Order18InvalidCharsMessage(const QString& caption);

// Party and counterparty of an obligation: one of them given and both equal,
// letter case aside.
bool Order18PartiesEqual(const QString& party, const QString& counterparty);
QString Order18PartiesEqualMessage();

// The execution date against today: the text of the error, empty when it
// passes (an empty date always passes). Version 1 looks one way only.
QString Order18TerminationDateError(TOrder18Version version, const QDate& date, const QDate& today,
                                    bool terminated);

// Whether the termination flag agrees with the obligation's parameters
// (hasParams): the flag set forbids them, its absence asks for them; from
// version 3 an order 18/4 or 18/5 without the flag may give the date alone.
bool Order18ContentPasses(TOrder18Version version, const QString& orderType, bool terminated, bool hasParams,
                          bool dateFilled);
QString Order18ContentMessage(TOrder18Version version);

// Version 1: a checked flag forbids the date; a given date unchecks and disables the flag.
struct TOrder18TerminationLock
{
    bool dateDisabled = false;
    bool flagLocked = false;
};
TOrder18TerminationLock Order18TerminationLock(bool terminated, bool dateFilled);

// Which rate fields are disabled: a fixed rate and a floating one exclude
// each other (18_4); on 1854_2 the obligation reference also opens them.
struct TOrder18RateChecks
{
    bool dateRequired = false;
    bool repoDisabled = false;
    bool indicatorDisabled = false;
    bool spreadDisabled = false;
    bool thresholdDisabled = false;
    bool basketDisabled = false;
};
TOrder18RateChecks Order18RateChecks(TOrder18Version version, bool exposureFilled, bool repoFilled, bool baseFilled,
                                     bool spreadFilled);

QString Order18NegativeThresholdMessage();
QString Order18BasketWithListMessage();
QString Order18IndicatorNotFoundMessage();
QString Order18EmptyReferenceTerminatedMessage();
// The warning on leaving an obligation type its dictionary lacks.
QString Order18TypeNotFoundWarning();

// A number typed with either decimal separator that reads below zero.
bool Order18Negative(const QString& number);

// --- the sides: account, section and section identifier ---

// Exactly one of the two given.
bool Order18PairIncomplete(const QString& first, const QString& second);
QString Order18PairMessage(const QString& firstCaption, const QString& secondCaption);

struct TOrder18SideChecks
{
    bool identifierDisabled = false;
    bool accountDisabled = false;
    bool sectionDisabled = false;
    bool accountRequired = false;
    bool sectionRequired = false;
};
// 18par_2: an account or a section forbids the identifier, the identifier both of them.
TOrder18SideChecks Order18MarkingSideChecks(bool accountOrSectionFilled, bool identifierFilled);
// 18Z_1: the account and the section go together.
TOrder18SideChecks Order18ObligationSideChecks(bool accountFilled, bool sectionFilled);
// 18z_2: the account forbids the identifier, else the section is forbidden;
// the identifier forbids the account and the section.
TOrder18SideChecks Order18IdentifierSideChecks(bool accountFilled, bool identifierFilled);

// The caption of a side's checks on 18/Z: "Сторона по обязательству: Счет депо:".
QString Order18SideCaption(bool party, const QString& label);
// 18/Y: the same depositor on both sides.
QString Order18YSameCodesMessage();

// The disabled rule's text: a field that must stay empty holds a value.
QString Order18DisabledMessage(const QString& caption);
