// What the owner questionnaires decide over an owner's values.
#include "directories/items/OwnerAnketRules.h"

#include <gtest/gtest.h>

namespace {

const QString kResidentAbroad =
    QStringLiteral("Для налогового резидента указано гражданство / страна регистрации, отличная от RU");
const QString kNonResidentInRussia = QStringLiteral("Для налогового нерезидента указано гражданство / страна регистрации RU");

// Two functions work in turn: ResidencyCountry picks the country that counts for the kind of
// owner, and TaxResidencyError compares it with the tax category. For INDV with registration RU
// and citizenship DE the country is DE, so category "1" gives the error about a resident abroad.
TEST(OwnerAnketRules, TaxResidencyIsJudgedByTheCountryOfTheOwnerKind)
{
    struct Case
    {
        const char* personType;
        const char* regCountry;
        const char* nationality;
        const char* taxCategory;
        const char* nonresidentType;
        // Some rows bind this reference to a temporary QString(). Brace initialization of an
        // aggregate extends the life of the temporary to that of the array, but a constructor
        // taking the reference would leave it dangling.
        const QString& error;
    } cases[] = {
        // A non-resident registered in Russia passes only with the type "00".
        {"LEGL", "RU", "", "2", "00", QString()},
        {"LEGL", "RU", "", "2", "01", kNonResidentInRussia},
        {"LEGL", "RU", "", "2", "", kNonResidentInRussia},
        {"LEGL", "DE", "", "2", "01", QString()},
        {"LEGL", "RU", "", "1", "", QString()},
        {"LEGL", "DE", "", "1", "", kResidentAbroad},
        // A natural person is judged by the citizenship, not the registration.
        {"INDV", "RU", "DE", "1", "", kResidentAbroad},
        {"INDV", "DE", "RU", "1", "", QString()},
        {"INDV", "DE", "RU", "2", "", kNonResidentInRussia},
        {"INDV", "RU", "DE", "2", "", QString()},
        // A mixed kind counts as a legal entity.
        {"MIXD", "RU", "DE", "1", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.personType) + " " + c.regCountry + " " + c.nationality + " " + c.taxCategory + " " +
                     c.nonresidentType);
        const QString country = ResidencyCountry(QString::fromLatin1(c.personType), QString::fromLatin1(c.regCountry),
                                                 QString::fromLatin1(c.nationality));
        EXPECT_EQ(TaxResidencyError(QString::fromLatin1(c.taxCategory), country, QString::fromLatin1(c.nonresidentType)),
                  c.error);
    }
}

TEST(OwnerAnketRules, ABirthDateIsAtMostToday_AndNoMoreThan1200MonthsBack)
{
    // The current date is passed in, so the result does not depend on the day of the run. 1200
    // months before 14 December 2026 is 14 December 1926: that day still passes, and the day
    // before is too old. Today passes and tomorrow does not. A missing date gives no error.
    const QDate today(2026, 12, 14);
    const QString future = QStringLiteral("Значение поля \"Дата рождения\" не может быть больше текущей даты.");
    const QString tooOld = QStringLiteral("Возможно, значение поля \"Дата рождения\" указано неверно.");
    struct Case
    {
        QDate birthday;
        const QString& error;
    } cases[] = {
        {QDate(1926, 12, 14), QString()},
        {QDate(1926, 12, 13), tooOld},
        {QDate(2026, 12, 14), QString()},
        {QDate(2026, 12, 15), future},
        {QDate(1980, 2, 29), QString()},
        {QDate(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.birthday.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(BirthDateError(c.birthday, today), c.error);
    }
    // Counted in months: from the end of February the bound falls on its last day.
    EXPECT_EQ(BirthDateError(QDate(1927, 2, 28), QDate(2027, 2, 28)), QString());
    // The bound is 28 February 1927, so one day earlier is already too old.
    EXPECT_EQ(BirthDateError(QDate(1927, 2, 27), QDate(2027, 2, 28)), tooOld);
}

TEST(OwnerAnketRules, TheTaxTypeFollowsTheKindAndTheStatus)
{
    // Only a resident legal entity can keep its current type, and only if that is "1" or "7";
    // otherwise it gets "1". In the other three groups the current type is ignored: "2" for a
    // non-resident legal entity, "5" for a resident person and "6" for a non-resident one. So a
    // person with "7" gets "5".
    struct Case
    {
        bool legal;
        bool nonResident;
        const char* current;
        const char* expected;
    } cases[] = {
        {true, false, "7", "7"}, {true, false, "1", "1"}, {true, false, "2", "1"}, {true, false, "", "1"},
        {true, false, "5", "1"}, {true, true, "7", "2"},  {true, true, "1", "2"},  {false, false, "6", "5"},
        {false, false, "7", "5"}, {false, true, "", "6"},  {false, true, "5", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.legal ? "legal " : "natural ") + (c.nonResident ? "non-resident " : "resident ") +
                     c.current);
        EXPECT_EQ(OwnerTaxType(c.legal, c.nonResident, QString::fromLatin1(c.current)), QLatin1String(c.expected));
    }
    EXPECT_TRUE(IsTaxNonResident(QStringLiteral("2")));
    EXPECT_FALSE(IsTaxNonResident(QStringLiteral("1")));
    EXPECT_FALSE(IsTaxNonResident(QString()));
}

// One filled field of the three makes the correspondence required. Fields holding only spaces
// count as empty, so the second row requires nothing.
TEST(OwnerAnketRules, TheCorrespondenceIsAllOrNothing)
{
    struct Case
    {
        const char* receiver;
        const char* country;
        const char* address;
        bool required;
    } cases[] = {
        {"", "", "", false},
        {" ", "", "  ", false},
        {"", "RU", "", true},
        {"Иванов И.И.", "", "", true},
        {"", "", "Москва", true},
        {"Иванов И.И.", "RU", "Москва", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.receiver) + "|" + c.country + "|" + c.address);
        EXPECT_EQ(CorrespondenceRequired(QString::fromUtf8(c.receiver), QString::fromUtf8(c.country),
                                         QString::fromUtf8(c.address)),
                  c.required);
    }
}

// LEGL decides by itself, whatever the individual type says. INDV needs both values to be INDV.
// Every other pair below, including two empty values, gives MIXD.
TEST(OwnerAnketRules, TheDocumentsKindComesFromTheOwnerKind)
{
    struct Case
    {
        const char* personType;
        const char* individualType;
        const char* kind;
    } cases[] = {
        {"LEGL", "", "LEGL"},  {"LEGL", "INDV", "LEGL"}, {"INDV", "INDV", "INDV"}, {"INDV", "NTRY", "MIXD"},
        {"INDV", "", "MIXD"},  {"", "", "MIXD"},         {"OTHR", "INDV", "MIXD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.personType) + "/" + c.individualType);
        EXPECT_EQ(OwnerRegDocType(QString::fromLatin1(c.personType), QString::fromLatin1(c.individualType)),
                  QLatin1String(c.kind));
    }
}

TEST(OwnerAnketRules, TheShortNameFollowsTheFullNameUntilTheUserChangesIt)
{
    const QString full = QStringLiteral("Общество с ограниченной ответственностью \"Ромашка\"");
    // The flag says that the owner is a legal entity, and then the legal form in the name is
    // abbreviated. A person's name comes back unchanged.
    const QString derived = DerivedShortName(true, full);
    EXPECT_EQ(derived, QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(DerivedShortName(false, QStringLiteral("Иванов Иван Иванович")), QStringLiteral("Иванов Иван Иванович"));

    // The short name follows while it is empty or still equals the one derived from the full name.
    // Any other text counts as the user's own and is kept.
    EXPECT_TRUE(ShortNameFollowsName(true, QString(), full));
    EXPECT_TRUE(ShortNameFollowsName(true, derived, full));
    EXPECT_FALSE(ShortNameFollowsName(true, QStringLiteral("Ромашка"), full));
    // For a person the derived name is the full name itself, so the abbreviated one no longer
    // matches and counts as changed by the user.
    EXPECT_FALSE(ShortNameFollowsName(false, derived, full));
}

} // namespace
