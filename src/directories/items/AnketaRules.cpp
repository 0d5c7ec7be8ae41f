/*
 * Decides, from plain strings and flags, what a questionnaire must contain and which error texts
 * its editor shows. The checks and conversions take field values and return a verdict, a corrected
 * value or a message, where an empty message means the value passed. The required-field functions
 * build lists of column names for a role, starting from a base set and adding or removing columns
 * as the input demands. The clearing client's list is built on top of the version 5 list, and
 * several lists share KppRequired and SeriesRequired. No state is kept between calls, so a caller
 * must ask again after an input value changes.
 */
#include "directories/items/AnketaRules.h"

#include "core/text/StrUtils.h"

namespace {

// Compared exactly by the rules below, so "ru" or "RU " does not count as Russia.
const QString kRu_AnketaRules = QStringLiteral("RU");

// Ignores case because the column names are written in mixed case ("kpp", "INN", "Client_Law"). A
// field already in the list keeps its place and its spelling.
void AddUnique(QStringList& list, const QString& field)
{
    if (!list.contains(field, Qt::CaseInsensitive))
        list << field;
}

// Drops every entry that matches whatever its case, and leaves the list alone when there is none,
// so callers need not test for the field first.
void Remove(QStringList& list, const QString& field)
{
    list.removeIf([&field](const QString& item) { return item.compare(field, Qt::CaseInsensitive) == 0; });
}

} // namespace

// The empty text doubles as the "first caption" flag, so the opening words are written once. For
// captions A and B the result is "Не заполнены поля: \r\t«A»,\r\t«B»".
QString RequiredFieldsText(const QStringList& Captions)
{
    QString text;
    for (const QString& caption : Captions) {
        if (text.isEmpty()) {
            text = QStringLiteral("Не заполнено поле: \r\t«") + caption + QStringLiteral("»");
        } else {
            text += QStringLiteral(",\r\t«") + caption + QStringLiteral("»");
            // The opening words in the plural: "заполнены поля".
            text[11] = QChar(0x044B);
            // Positions 11 and 16 are the last letters of "заполнено" and "поле" in the opening
            // words, counted from 0. Rewording that literal means recounting both. Each further
            // caption writes the same letters again, which changes nothing.
            text[16] = QChar(0x044F);
        }
    }
    return text;
}

// The text is not trimmed, so a country of blanks alone makes the person a non-resident.
bool IsResidentCountryText(const QString& CountryText)
{
    return CountryText.isEmpty() || CountryText == kRu_AnketaRules;
}

// Changed lets the caller skip a needless write: a non-resident with region "1145" gets "9999" and
// Changed true, while one already at "9999" gets the same region and Changed false. A resident
// leaves early with the struct's defaults, region enabled and unchanged.
TRegionRule ApplyRegionRule(bool Resident, const QString& Region)
{
    TRegionRule rule;
    rule.Region = Region;
    if (Resident)
        return rule;
    const QString nonResident = QString::fromLatin1(kNonResidentRegion);
    rule.RegionEnabled = false;
    rule.Changed = Region != nonResident;
    rule.Region = nonResident;
    return rule;
}

// The counterpart of ApplyRegionRule: an empty region or "9999" says nothing about Russia, so the
// country stands. Region "1145" with country "DE" gives "RU".
QString CountryAfterRegion(const QString& Region, const QString& Country)
{
    if (Region.isEmpty() || Region == QLatin1String(kNonResidentRegion))
        return Country;
    return kRu_AnketaRules;
}

// Only the ordinary space is removed; tabs and no-break spaces stay in the series.
QString NormalizeDocSeries(const QString& Series)
{
    QString result = CyrToLatLookAlike(Series);
    result.remove(QLatin1Char(' '));
    return result;
}

// Completes the short 8-character form to the full 11 characters. The length is taken as typed, so
// a trailing blank makes it 9 and nothing is added.
QString CompleteSwift(const QString& Swift)
{
    return Swift.size() == 8 ? Swift + QStringLiteral("XXX") : Swift;
}

// Stripping the zeros tells a real number from a filler: "0000000000" leaves nothing and asks for
// no KPP, while "7701" leaves "771" and does.
bool KppRequired(const QString& Inn)
{
    if (Inn.isEmpty() || Inn == QLatin1String("-"))
        return false;
    QString rest = Inn;
    rest.remove(QLatin1Char('0'));
    return !rest.isEmpty();
}

// Only the length is judged; letters pass. Empty is accepted here because a missing value is left
// to the required-field lists.
bool OkpoLengthValid(const QString& Okpo)
{
    const auto length = Okpo.size();
    return length == 0 || length == 8 || length == 10;
}

// Characters 3 and 4 sit at offset 2: BIK "044525225" gives "45" and so fits region "1145". mid
// returns what is there for a short text, so a filled BIK of three or more characters fails
// against an empty region.
bool BikMatchesRegion(const QString& Bik, const QString& Region)
{
    if (Bik.isEmpty())
        return true;
    return Bik.mid(2, 2) == Region.mid(2, 2);
}

// The limit is wider than the name says: accented Latin letters such as "é" (233) and the no-break
// space (160) are refused as well.
bool HasRussianCharacters(const QString& Text)
{
    const QList<uint> codes = Text.toUcs4();
    return std::any_of(codes.begin(), codes.end(), [](uint code) { return code > 159; });
}

// The explicit range admits ASCII digits only, whereas QChar::isDigit would also accept the digits
// of other scripts.
bool OnlyDigits(const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A maximum of zero or less means there is no limit. Length is counted in UTF-16 units, so a
// character outside the basic plane counts as two.
QString TextLengthError(const QString& Text, int MaxLength)
{
    if (MaxLength <= 0 || Text.size() <= MaxLength)
        return {};
    return QStringLiteral("Длина текста (%1) превышает максимально допустимую (%2).").arg(Text.size()).arg(MaxLength);
}

// The rule applies only when the country is exactly "RU"; an empty country passes, as does an
// empty type, which is the required check's concern.
QString ClearingDocTypeError(const QString& Country, const QString& DocType)
{
    if (Country != kRu_AnketaRules || DocType.isEmpty() || DocType == QLatin1String("P") || DocType == QLatin1String("L"))
        return {};
    return QStringLiteral("Значением поля \"Тип документа\" может быть только \"P\" или \"L\"");
}

QString DocTypeForRoleError(TAnketPersonType Role, const QString& DocType)
{
    const QString wanted = Role == ptClient ? QStringLiteral("P") : QStringLiteral("L");
    if (DocType.isEmpty() || DocType == wanted)
        return {};
    return QStringLiteral(
        "Значением поля \"Тип документа\" может быть только \"Паспорт\" или \"Удостоверение личности\"");
}

// Each message ends with its own "\r", so the two can be appended in either combination without a
// separator.
QString CheckUpFillingText(const QString& Okpo, const QString& Ogrn)
{
    QString text;
    if (!OkpoLengthValid(Okpo))
        text += QStringLiteral("Длина значения \"Кода ОКПО\" должна составлять ровно 8 или 10 символов\r");
    if (!Ogrn.isEmpty() && Ogrn.size() != 13)
        text += QStringLiteral("Длина значения \"ОГРН\" должна составлять ровно 13 символов\r");
    return text;
}

// The separator goes in only when both parts are filled, so a lone part gets no blank line before
// it. An empty result tells the caller there is nothing to ask.
QString CloseQuestionText(const QString& ScanText, const QString& FillingText)
{
    QString text = ScanText;
    if (!text.isEmpty() && !FillingText.isEmpty())
        text += QLatin1Char('\r');
    text += FillingText;
    if (text.isEmpty())
        return {};
    return QStringLiteral("Найдены следующие ошибки:\r") + text + QStringLiteral("\rВернуться к редактированию ?");
}

// The tests are independent and do not stop at the first failure, so one field may be reported
// twice: a KPP of "12a" breaks both the length rule and the digits rule. Empty values pass them
// all, since presence is checked elsewhere. The order of the tests is the order of the returned
// errors.
std::vector<TAnketFieldError> AnketaJ5ValueErrors(const TAnketJValues& Values, const QString& LatinCaption,
                                                  const QString& FullLatinCaption)
{
    std::vector<TAnketFieldError> errors;
    const QString russian = QStringLiteral("Поле \"%1\" не может содержать русские символы.");
    if (HasRussianCharacters(Values.FullLatinName))
        errors.push_back({QStringLiteral("full_latin_name"), russian.arg(FullLatinCaption)});
    if (HasRussianCharacters(Values.LatinName))
        errors.push_back({QStringLiteral("LATIN_NAME"), russian.arg(LatinCaption)});
    if (!Values.CorKpp.isEmpty() && Values.CorKpp.size() != 9)
        errors.push_back({QStringLiteral("cor_kpp"), QStringLiteral("Поле КПП(получателя) должно содержать строго 9 символов")});
    if (!OnlyDigits(Values.CorKpp))
        errors.push_back({QStringLiteral("cor_kpp"), QStringLiteral("Поле КПП(получателя) должно содержать только цифры")});
    if (!OnlyDigits(Values.CorInn))
        errors.push_back({QStringLiteral("cor_inn"), QStringLiteral("Поле ИНН(получателя) должно содержать только цифры")});
    if (!Values.Kio.isEmpty() && Values.Kio.size() != 5)
        errors.push_back({QStringLiteral("kio"), QStringLiteral("Поле КИО должно содержать строго 5 символов")});
    if (!OkpoLengthValid(Values.Okpo))
        errors.push_back({QStringLiteral("NUM_REG"), QStringLiteral("ОКПО должен быть строкой длиной 8 или 10 символов")});
    if (!BikMatchesRegion(Values.OwnBic, Values.Region))
        errors.push_back({QStringLiteral("OWN_BIC"),
                          QStringLiteral("В \"БИК\" 3-4 символы должны совпадать с 3-4 символами \"Региона\"")});
    return errors;
}

// Kept apart from the initiator's list so that the same set of columns can also be asked for on
// its own.
QStringList AnketaJ5InitiatorRubleFields()
{
    return {QStringLiteral("BANK_NAME"), QStringLiteral("bank_city"), QStringLiteral("BIC"),
            QStringLiteral("CORR_BANK"), QStringLiteral("cor_inn"),   QStringLiteral("cor_name"),
            QStringLiteral("COR_RUR")};
}

// The columns are appended without a duplicate test, so a column must appear in only one place
// along a role's path. ptNormal requires nothing. An initiator starts from 19 columns; a resident
// of client type "01" with INN "7701" and a filled OGRN adds 3 for residence, 1 for the KPP, 2 for
// the OGRN and 1 for the BIK, 26 in all.
QStringList AnketaJ5RequiredFields(TAnketPersonType Role, const TAnketJRoleInput& Input)
{
    QStringList fields;
    const bool ogrnFilled = !Input.Ogrn.isEmpty();
    switch (Role) {
    case ptNormal:
        break;
    case ptClient:
        fields << QStringLiteral("SHORT_NAME") << QStringLiteral("COUNTRY_C");
        break;
    case ptSubDeposit:
        fields << QStringLiteral("NAME") << QStringLiteral("SHORT_NAME") << QStringLiteral("CLIENT_TYP")
               << QStringLiteral("SERV_PLACE") << QStringLiteral("COUNTRY_C") << QStringLiteral("REGION_C")
               << QStringLiteral("JURY_ADDR") << QStringLiteral("NUM_REG") << QStringLiteral("SECTOR_C");
        if (Input.Resident)
            fields << QStringLiteral("INN");
        if (ogrnFilled)
            fields << QStringLiteral("ogrn_date");
        fields << QStringLiteral("REGIST_ORG") << QStringLiteral("REGISTR_C") << QStringLiteral("REGIST_DAT")
               << QStringLiteral("POST_ADDR");
        break;
    case ptInitiator:
        fields << QStringLiteral("NAME") << QStringLiteral("SHORT_NAME");
        // An empty country must not count as foreign: without the CountryFilled test, Latin names
        // would be demanded before any country was chosen.
        if (Input.CountryFilled && !Input.Resident)
            fields << QStringLiteral("full_latin_name") << QStringLiteral("LATIN_NAME");
        fields << QStringLiteral("CLIENT_TYP") << QStringLiteral("SERV_PLACE") << QStringLiteral("COUNTRY_C")
               << QStringLiteral("REGION_C");
        if (Input.Resident)
            fields << QStringLiteral("NUM_REG") << QStringLiteral("INN") << QStringLiteral("ogrn_code");
        if (KppRequired(Input.Inn))
            fields << QStringLiteral("kpp");
        if (ogrnFilled)
            fields << QStringLiteral("ogrn_date") << QStringLiteral("regist_ogrn");
        if (Input.ClientType == QLatin1String("01"))
            fields << QStringLiteral("OWN_BIC");
        fields << QStringLiteral("REGIST_ORG") << QStringLiteral("REGISTR_C") << QStringLiteral("REGIST_DAT")
               << QStringLiteral("POST_ADDR") << QStringLiteral("JURY_ADDR") << QStringLiteral("TELEPHONE");
        fields << AnketaJ5InitiatorRubleFields();
        break;
    }
    return fields;
}

// Roles other than the client keep the version 5 list unchanged. For a client the two base columns
// grow by ten fixed ones and then by the conditional ones: a resident of type "07" with INN "7701"
// and no OGRN ends with 16, namely 12 plus full_latin_name, INN, ogrn_code and kpp.
QStringList AnketaJClrClientRequiredFields(TAnketPersonType Role, const TAnketJRoleInput& Input)
{
    QStringList fields = AnketaJ5RequiredFields(Role, Input);
    if (Role != ptClient)
        return fields;
    for (const char* field : {"NAME", "CLIENT_TYP", "SERV_PLACE", "REGISTR_C", "REGIST_DAT", "REGIST_ORG",
                              "JURY_ADDR", "POST_ADDR", "TELEPHONE", "Client_Law"})
        AddUnique(fields, QString::fromLatin1(field));
    // As in the initiator's list, a person counts as living abroad only once a country is given.
    const bool abroad = Input.CountryFilled && !Input.Resident;
    if (Input.ClientType == QLatin1String("07") || abroad)
        AddUnique(fields, QStringLiteral("full_latin_name"));
    if (Input.ClientType == QLatin1String("01")) {
        AddUnique(fields, QStringLiteral("OWN_BIC"));
        AddUnique(fields, QStringLiteral("REGION_C"));
    }
    if (Input.Resident) {
        AddUnique(fields, QStringLiteral("INN"));
        AddUnique(fields, QStringLiteral("ogrn_code"));
    }
    if (KppRequired(Input.Inn))
        AddUnique(fields, QStringLiteral("kpp"));
    if (!Input.Ogrn.isEmpty()) {
        AddUnique(fields, QStringLiteral("ogrn_date"));
        AddUnique(fields, QStringLiteral("regist_ogrn"));
    }
    return fields;
}

bool SeriesRequired(const QString& DocType)
{
    return !DocType.isEmpty() && DocType != QLatin1String("P");
}

// Works by successive edits of one list, so the order of the blocks matters: a later block can
// undo an earlier one. Example: a version 5 initiator, not clearing, with document type "L" starts
// from 11 columns, loses COR_RUR and SERV_PLACE, gains REGIST_DAT, POST_ADDR and DOCUM_SER, then
// loses SHORT_NAME, which leaves 11.
QStringList AnketaIRequiredFields(TAnketPersonType Role, const TAnketIRoleInput& Input)
{
    QStringList fields{QStringLiteral("person_code"), QStringLiteral("NAME"),      QStringLiteral("SHORT_NAME"),
                       QStringLiteral("COUNTRY_C"),   QStringLiteral("DOCUM_TYPE"), QStringLiteral("NUM_REG"),
                       QStringLiteral("RAT_O_DATE"),  QStringLiteral("WHO_R_OUT"),  QStringLiteral("JURY_ADDR"),
                       QStringLiteral("SERV_PLACE"),  QStringLiteral("COR_RUR")};
    if (Input.Version >= 4)
        Remove(fields, QStringLiteral("COR_RUR"));
    if (Input.Version >= 5 && !Input.Clearing)
        Remove(fields, QStringLiteral("SERV_PLACE"));
    // Most of these columns are in the starting list already; REGIST_DAT, POST_ADDR and Client_Law
    // are the new ones.
    if (Input.Clearing && Input.Version >= 5) {
        for (const char* field : {"NAME", "REGIST_DAT", "DOCUM_TYPE", "NUM_REG", "RAT_O_DATE", "WHO_R_OUT",
                                  "JURY_ADDR", "POST_ADDR", "Client_Law"})
            AddUnique(fields, QString::fromLatin1(field));
        Remove(fields, QStringLiteral("SERV_PLACE"));
    }

    // Must follow the clearing block, whose additions it partly takes back: of those, only
    // Client_Law stays for a clearing client of version 5.
    if (Role == ptClient) {
        // A client is named and placed; the rest is optional.
        for (const char* field : {"NAME", "DOCUM_TYPE", "NUM_REG", "RAT_O_DATE", "WHO_R_OUT", "JURY_ADDR",
                                  "POST_ADDR", "REGIST_DAT", "COR_RUR", "IIN"})
            Remove(fields, QString::fromLatin1(field));
        if (Input.Version < 4) {
            if (Input.Resident)
                AddUnique(fields, QStringLiteral("INN"));
            AddUnique(fields, QStringLiteral("SERV_PLACE"));
        }
    }
    // Repeats the identity columns for completeness; in effect it adds REGIST_DAT and POST_ADDR.
    if (Role == ptInitiator && Input.Version >= 5 && !Input.Clearing) {
        for (const char* field : {"NAME", "REGIST_DAT", "DOCUM_TYPE", "NUM_REG", "RAT_O_DATE", "WHO_R_OUT",
                                  "JURY_ADDR", "POST_ADDR"})
            AddUnique(fields, QString::fromLatin1(field));
    }
    // Placed after the client's removals, so they cannot affect the series.
    if ((Role == ptInitiator && Input.Version >= 5) || (Input.Clearing && Input.Version >= 5)) {
        if (SeriesRequired(Input.DocType))
            AddUnique(fields, QStringLiteral("DOCUM_SER"));
    }

    // The INN rule of the first formats; later ones show no INN rule at all.
    if (Input.Version < 4) {
        const bool innFilled = !Input.Inn.isEmpty();
        const bool iinFilled = !Input.Iin.isEmpty();
        // One of the two numbers is enough for a resident who is not a client: with both empty INN
        // is asked for, with only IIN filled INN is left out, and with both filled INN stays
        // required.
        if (Input.Resident && (!iinFilled || innFilled))
            AddUnique(fields, QStringLiteral("INN"));
        if (iinFilled && !innFilled)
            AddUnique(fields, QStringLiteral("IIN"));
    }

    // From the fourth format the short name is not shown, so it cannot be
    // asked of the user.
    if (Input.Version >= 4)
        Remove(fields, QStringLiteral("SHORT_NAME"));
    return fields;
}

// Roles other than client and sub-deposit, ptNormal included, share one path, unlike version 5
// where ptNormal requires nothing. WithKpp selects format 3, which asks for the KPP and drops
// LICENSE_O.
QStringList AnketaJV2RequiredFields(TAnketPersonType Role, const TAnketJV2Input& Input, bool WithKpp)
{
    QStringList fields;
    const bool ogrnFilled = !Input.Ogrn.isEmpty();
    if (Role == ptClient) {
        fields << QStringLiteral("SHORT_NAME") << QStringLiteral("COUNTRY_C");
    } else {
        fields << QStringLiteral("NAME") << QStringLiteral("SHORT_NAME") << QStringLiteral("CLIENT_TYP")
               << QStringLiteral("SERV_PLACE") << QStringLiteral("COUNTRY_C") << QStringLiteral("REGION_C")
               << QStringLiteral("JURY_ADDR") << QStringLiteral("REGIST_ORG") << QStringLiteral("REGISTR_C")
               << QStringLiteral("REGIST_DAT") << QStringLiteral("POST_ADDR") << QStringLiteral("TELEPHONE");
        if (Role != ptSubDeposit)
            fields << QStringLiteral("COR_RUR") << QStringLiteral("cor_name") << QStringLiteral("BANK_NAME")
                   << QStringLiteral("CORR_BANK") << QStringLiteral("BIC");
        // A sub-deposit needs its INN whatever its residence, and residence adds only the OGRN
        // code; for the other roles a non-resident gives the full Latin name in place of all four
        // numbers.
        if (Role == ptSubDeposit) {
            fields << QStringLiteral("NUM_REG") << QStringLiteral("SECTOR_C") << QStringLiteral("INN");
            if (Input.Resident)
                fields << QStringLiteral("ogrn_code");
        } else {
            if (Input.Resident)
                fields << QStringLiteral("NUM_REG") << QStringLiteral("SECTOR_C") << QStringLiteral("INN")
                       << QStringLiteral("ogrn_code");
            else
                fields << QStringLiteral("full_latin_name");
            if (Input.ClientType == QLatin1String("01"))
                fields << QStringLiteral("OWN_BIC");
            if (Input.LicenseFilled) {
                fields << QStringLiteral("LICENSE_D");
                if (!WithKpp)
                    fields << QStringLiteral("LICENSE_O");
            }
        }
    }
    // Applies to every role, so a client with a filled OGRN must give its date too.
    if (ogrnFilled)
        fields << QStringLiteral("ogrn_date");
    // Tests only that the INN is filled; the exceptions of KppRequired for "-" and zeros do not
    // apply in this list.
    if (WithKpp && !Input.Inn.isEmpty())
        fields << QStringLiteral("kpp");
    return fields;
}

// A client gives exactly one tax number: IIN when it alone is filled, INN otherwise, also when
// both are empty. The other roles always give INN, and non-residents IIN besides.
QStringList AnketaJ1RequiredFields(TAnketPersonType Role, const TAnketJ1Input& Input)
{
    QStringList fields;
    if (Role == ptClient) {
        fields << QStringLiteral("person_code") << QStringLiteral("SHORT_NAME") << QStringLiteral("COUNTRY_C");
        if (!Input.Iin.isEmpty() && Input.Inn.isEmpty())
            fields << QStringLiteral("IIN");
        else
            fields << QStringLiteral("INN");
    } else {
        fields << QStringLiteral("person_code") << QStringLiteral("SERV_PLACE") << QStringLiteral("NAME")
               << QStringLiteral("SHORT_NAME") << QStringLiteral("CLIENT_TYP") << QStringLiteral("COUNTRY_C")
               << QStringLiteral("REGION_C") << QStringLiteral("INN") << QStringLiteral("REGISTR_C")
               << QStringLiteral("REGIST_ORG") << QStringLiteral("JURY_ADDR") << QStringLiteral("POST_ADDR")
               << QStringLiteral("TELEPHONE") << QStringLiteral("COR_RUR");
        if (Input.Resident)
            fields << QStringLiteral("NUM_REG") << QStringLiteral("SECTOR_C");
        else
            fields << QStringLiteral("IIN");
    }
    // Stands outside the role branches, so a client of type "01" must give its BIK as well.
    if (Input.ClientType == QLatin1String("01"))
        fields << QStringLiteral("OWN_BIC");
    return fields;
}
