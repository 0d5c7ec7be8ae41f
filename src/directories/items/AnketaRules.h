#pragma once

#include "directories/items/AnketaForms.h"

#include <QString>
#include <QStringList>

#include <vector>

// The questionnaire editors' rules over values, apart from the widgets.

// The region of a person living abroad.
inline constexpr const char* kNonResidentRegion = "9999";

// The text that names the empty required fields by their captions: one as
// "Не заполнено поле: \r\t«A»", more in the plural with each further caption
// after ",\r\t". Empty for none.
QString RequiredFieldsText(const QStringList& Captions);

// True for a resident by the text of the country edit: "RU" or nothing.
bool IsResidentCountryText(const QString& CountryText);

// What the region rule makes of the row: a resident keeps the region and may
// change it; a non-resident gets "9999" and may not.
struct TRegionRule
{
    QString Region;
    bool RegionEnabled = true;
    // Whether the rule changed the region (and so must write the row).
    bool Changed = false;
};
TRegionRule ApplyRegionRule(bool Resident, const QString& Region);
// A region chosen other than "9999" moves the person to Russia: the country
// that follows, the current one when nothing changes.
QString CountryAfterRegion(const QString& Region, const QString& Country);

// The identity document series as stored: Cyrillic letters that look like
// Latin ones made Latin, blanks removed.
QString NormalizeDocSeries(const QString& Series);
// A SWIFT code of 8 characters gets the branch "XXX"; others stay as typed.
QString CompleteSwift(const QString& Swift);

// KPP is required when the INN is filled, is not "-" and is not all zeros.
bool KppRequired(const QString& Inn);
// OKPO is empty or of 8 or 10 characters.
bool OkpoLengthValid(const QString& Okpo);
// A credit organisation's BIK repeats the region in its characters 3 and 4;
// an empty BIK is not tested.
bool BikMatchesRegion(const QString& Bik, const QString& Region);
// True when a character is a Russian letter or another above the code 159
// (characters are judged as Unicode code points).
bool HasRussianCharacters(const QString& Text);
// True when every character is a digit (an empty text too).
bool OnlyDigits(const QString& Text);

// "Длина текста (%d) превышает максимально допустимую (%d)." when the text is
// longer than a positive maximum; empty otherwise.
QString TextLengthError(const QString& Text, int MaxLength);

// The version 5 clearing client's document type: a Russian one's filled type
// is "P" or "L"; empty when it passes, else the error text.
QString ClearingDocTypeError(const QString& Country, const QString& DocType);
// The natural person's document type of versions 1 to 3: "P" for a client,
// "L" for the other roles; empty when it passes (or is empty).
QString DocTypeForRoleError(TAnketPersonType Role, const QString& DocType);

// The filling errors of the legal entity of version 2, one line each.
QString CheckUpFillingText(const QString& Okpo, const QString& Ogrn);
// The close question of the legal entity of version 2 for the scan's text and
// CheckUpFilling's; empty when both are.
QString CloseQuestionText(const QString& ScanText, const QString& FillingText);

// The values of a legal-entity questionnaire that the checks of versions 4
// and 5 read.
struct TAnketJValues
{
    QString LatinName;
    QString FullLatinName;
    QString CorKpp;
    QString CorInn;
    QString Kio;
    QString Okpo;
    QString OwnBic;
    QString Region;
};
// One error of a rule: the column at fault and the text.
struct TAnketFieldError
{
    QString Field;
    QString Text;
};
// The value checks of versions 4 and 5 after the declared ones, in order;
// the foreign names are reported with their captions.
std::vector<TAnketFieldError> AnketaJ5ValueErrors(const TAnketJValues& Values, const QString& LatinCaption,
                                                  const QString& FullLatinCaption);

// The columns the legal entity of versions 4 and 5 requires for a role.
struct TAnketJRoleInput
{
    bool CountryFilled = false;
    bool Resident = false;
    QString ClientType;
    QString Inn;
    QString Ogrn;
};
QStringList AnketaJ5RequiredFields(TAnketPersonType Role, const TAnketJRoleInput& Input);
// What the clearing client adds to the client role (versions 1 to 5).
QStringList AnketaJClrClientRequiredFields(TAnketPersonType Role, const TAnketJRoleInput& Input);
// The rouble requisites columns the initiator must give.
QStringList AnketaJ5InitiatorRubleFields();

// The columns a natural person's editor requires. Version is the editor's
// format (2 for versions 1 to 3, then 4, 5, and 5 for the clearing client).
struct TAnketIRoleInput
{
    int Version = 5;
    bool Clearing = false;
    bool Resident = true;
    QString DocType;
    QString Inn;
    QString Iin;
};
QStringList AnketaIRequiredFields(TAnketPersonType Role, const TAnketIRoleInput& Input);
// The series rule: required when the document type is filled and is not "P".
bool SeriesRequired(const QString& DocType);

// The columns the legal entity of format 2 (by colour) and of format 3 (by
// checks, WithKpp) requires for a role; the licence number and the OGRN are
// read from Input's Ogrn and LicenseFilled.
struct TAnketJV2Input
{
    bool Resident = true;
    QString ClientType;
    QString Inn;
    QString Ogrn;
    bool LicenseFilled = false;
};
QStringList AnketaJV2RequiredFields(TAnketPersonType Role, const TAnketJV2Input& Input, bool WithKpp);
// The columns the legal entity of format 1 requires for a role.
struct TAnketJ1Input
{
    bool Resident = true;
    QString ClientType;
    QString Inn;
    QString Iin;
};
QStringList AnketaJ1RequiredFields(TAnketPersonType Role, const TAnketJ1Input& Input);
