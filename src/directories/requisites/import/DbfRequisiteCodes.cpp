/*
 * Translates the coded values of a client record into the codes that the directory and shareholder
 * columns hold. The functions in DbfCodes depend on their arguments alone and compare text
 * exactly, so callers pass values already trimmed. A code they don't know gives a default or an
 * empty string, never an error. The document name is worked out from the document type code, so
 * that code has to be found first. CountryFromDbf is the one function here that may query the
 * database.
 */
#include "directories/requisites/import/DbfRequisiteCodes.h"

#include "core/data/DBLib.h"

#include <QHash>
#include <QRegularExpression>

namespace DbfCodes {

// This is not the opposite of the legal entity test: an empty or unknown type is false here, while
// PersonTypeFromDbf still gives it "INDV".
bool IsIndividual(const QString& type)
{
    return type == QLatin1String("1") || type == QLatin1String("3");
}

QString PersonTypeFromDbf(const QString& type)
{
    return type == QLatin1String("2") ? QStringLiteral("LEGL") : QStringLiteral("INDV");
}

QString AccountTypeFromDbf(const QString& depoType)
{
    static const QHash<QString, QString> codes{{QStringLiteral("0"), QStringLiteral("01")},
                                               {QStringLiteral("1"), QStringLiteral("02")},
                                               {QStringLiteral("2"), QStringLiteral("03")},
                                               {QStringLiteral("3"), QStringLiteral("04")}};
    return codes.value(depoType, QStringLiteral("01"));
}

// The client's type matters just for tax type "5": with type "2" the result is "2", with type "1"
// it is empty.
QString TaxCategoryFromDbf(const QString& taxType, const QString& type)
{
    if (taxType == QLatin1String("1"))
        return QStringLiteral("1");
    if (taxType == QLatin1String("3"))
        return QStringLiteral("2");
    if (taxType == QLatin1String("5") && type == QLatin1String("2"))
        return QStringLiteral("2");
    return {};
}

QString NonresidentTypeFromDbf(const QString& taxType, const QString& type)
{
    if (taxType == QLatin1String("3"))
        return QStringLiteral("00");
    if (taxType == QLatin1String("5") && type == QLatin1String("2"))
        return QStringLiteral("01");
    return {};
}

// Takes the client's type first and the tax type second, the reverse of the two functions above.
// Both are strings, so swapped arguments would still compile.
QString TaxTypeFromDbf(const QString& type, const QString& taxType)
{
    if (IsIndividual(type)) {
        if (taxType == QLatin1String("1"))
            return QStringLiteral("5");
        if (taxType == QLatin1String("3") || taxType == QLatin1String("5"))
            return QStringLiteral("6");
    } else if (type == QLatin1String("2") && (taxType == QLatin1String("3") || taxType == QLatin1String("5"))) {
        return QStringLiteral("2");
    }
    return {};
}

QString PayTypeFromDbf(const QString& type)
{
    return type == QLatin1String("2") ? QStringLiteral("1") : QString();
}

QString OwnStatusFromDbf(const QString& type)
{
    return IsIndividual(type) ? QStringLiteral("1") : QString();
}

QString DocTypeCodeFromDbf(const QString& docum, const QString& type, const QString& country, const QString& taxType,
                           const QString& series, const QString& number, const QDate& issued)
{
    const bool individual = IsIndividual(type);
    static const QRegularExpression seriesChars(QStringLiteral("^[0-9 \\-]*$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    // An individual's document "1" becomes "21" when all four conditions hold: "45 10" passes as a
    // series, "IV-AB" does not and gives "00". Both patterns also accept empty text.
    if (docum == QLatin1String("1") && individual)
        return country == QLatin1String("RUS") && taxType == QLatin1String("1") && seriesChars.match(series).hasMatch() &&
                       digits.match(number).hasMatch()
                   ? QStringLiteral("21")
                   : QStringLiteral("00");
    // Document "1" gets this far only for a client who is not an individual, so it ends as "OTHR".
    if (docum == QLatin1String("1") || docum == QLatin1String("2") || docum == QLatin1String("3"))
        return individual ? QStringLiteral("00") : QStringLiteral("OTHR");
    if (docum == QLatin1String("4") && individual)
        return QStringLiteral("03");
    // The boundary day counts as new: 01.07.2002 gives "REGN", while 30.06.2002 or an invalid date
    // gives "STIC".
    if (docum == QLatin1String("6") && !individual)
        return issued.isValid() && issued >= QDate(2002, 7, 1) ? QStringLiteral("REGN") : QStringLiteral("STIC");
    if (docum == QLatin1String("7") && !individual)
        return QStringLiteral("LICS");
    if (docum == QLatin1String("9") && !individual)
        return QStringLiteral("INCR");
    return individual ? QStringLiteral("00") : QStringLiteral("OTHR");
}

// Names only the two catch-all codes, "00" and "OTHR"; a specific code such as "21" gets an empty
// name.
QString DocTypeNameFromDbf(const QString& docum, const QString& docTypeCode)
{
    if (docTypeCode == QLatin1String("00")) {
        static const QHash<QString, QString> names{{QStringLiteral("1"), QStringLiteral("1 - Паспорт")},
                                                   {QStringLiteral("2"), QStringLiteral("2 - Удостоверение личности")},
                                                   {QStringLiteral("3"), QStringLiteral("3 - Военный билет")}};
        return names.value(docum, QStringLiteral("Документ не указан"));
    }
    return docTypeCode == QLatin1String("OTHR") ? QStringLiteral("Документ не указан") : QString();
}

} // namespace DbfCodes

QString CountryFromDbf(const QString& alpha3)
{
    const QString code = alpha3.trimmed();
    if (code.isEmpty())
        return {};
    if (code == QLatin1String("RUS"))
        return QStringLiteral("RU");
    return GetCachedParamValue(QStringLiteral("select country_code from countries where country_code_a3 = :P0"), code)
        .toString()
        .trimmed();
}
