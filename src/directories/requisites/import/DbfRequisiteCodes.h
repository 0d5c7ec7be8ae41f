#pragma once

#include <QDate>
#include <QString>

// The code translations of the client files' values.
namespace DbfCodes {
// "2" is a legal entity ("LEGL"), anything else an individual ("INDV").
QString PersonTypeFromDbf(const QString& type);
// "0".."3" → "01".."04"; anything else "01".
QString AccountTypeFromDbf(const QString& depoType);
QString TaxCategoryFromDbf(const QString& taxType, const QString& type);
QString NonresidentTypeFromDbf(const QString& taxType, const QString& type);
QString TaxTypeFromDbf(const QString& type, const QString& taxType);
QString PayTypeFromDbf(const QString& type);
QString OwnStatusFromDbf(const QString& type);
// The document type code of the client's document (docum with Type, Country,
// Tax_type, Ser, NNDoc and the issue date).
QString DocTypeCodeFromDbf(const QString& docum, const QString& type, const QString& country,
                           const QString& taxType, const QString& series, const QString& number,
                           const QDate& issued);
QString DocTypeNameFromDbf(const QString& docum, const QString& docTypeCode);
// A client of Type "1" or "3".
bool IsIndividual(const QString& type);
} // namespace DbfCodes

// The ISO two-letter code of a three-letter country code: "RUS" is "RU"
// without asking; otherwise the countries table's, looked up once per code for
// the process (bound), empty when it has none.
QString CountryFromDbf(const QString& alpha3);
