// The questionnaire editors' rules over values.
#include "directories/items/AnketaRules.h"

#include "../testsupport/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(AnketaRules, TheScanTextNamesOneFieldInTheSingularAndMoreInThePlural)
{
    // An empty list gives an empty text, which callers can take as nothing missing.
    EXPECT_EQ(RequiredFieldsText({}), QString());
    EXPECT_EQ(RequiredFieldsText({QStringLiteral("Код ОКПО")}), QStringLiteral("Не заполнено поле: \r\t«Код ОКПО»"));
    EXPECT_EQ(RequiredFieldsText({QStringLiteral("Код ОКПО"), QStringLiteral("Телефон")}),
              QStringLiteral("Не заполнены поля: \r\t«Код ОКПО»,\r\t«Телефон»"));
    // A comma stands between the names and none follows the last one. Each name has its own line
    // and tab.
    EXPECT_EQ(RequiredFieldsText({QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")}),
              QStringLiteral("Не заполнены поля: \r\t«А»,\r\t«Б»,\r\t«В»"));
}

TEST(AnketaRules, KppIsRequiredOnlyForARealInn)
{
    const struct
    {
        const char* inn;
        bool required;
    } cases[] = {
        {"", false}, {"-", false}, {"0000000000", false}, {"0", false}, {"7707083893", true}, {"0000000001", true},
    };
    // A value of zeros is no real INN whatever its length, so "0" and ten zeros are treated alike.
    // One other digit is enough: "0000000001" requires the KPP.
    for (const auto& c : cases)
        EXPECT_EQ(KppRequired(QString::fromLatin1(c.inn)), c.required) << c.inn;
}

TEST(AnketaRules, TheLegalEntityValueChecksWordEachFault)
{
    const QString okpo = QStringLiteral("ОКПО должен быть строкой длиной 8 или 10 символов");
    const QString bik = QStringLiteral("В \"БИК\" 3-4 символы должны совпадать с 3-4 символами \"Региона\"");
    const QString russian = QStringLiteral("Поле \"Наименование\" не может содержать русские символы.");
    const struct
    {
        // A case names just the values it needs and the rest stay empty. Empty values raise no
        // error, as the first case shows, so the expected list holds the faults of the named
        // values alone.
        TAnketJValues values;
        QStringList expected;
    } cases[] = {
        {{}, {}},
        {{.Okpo = QStringLiteral("12345678")}, {}},
        {{.Okpo = QStringLiteral("1234567890")}, {}},
        {{.Okpo = QStringLiteral("123456789")}, {okpo}},
        {{.OwnBic = QStringLiteral("044525225"), .Region = QStringLiteral("4545")}, {}},
        {{.OwnBic = QStringLiteral("044525225"), .Region = QStringLiteral("4546")}, {bik}},
        {{.OwnBic = QString(), .Region = QStringLiteral("4546")}, {}},
        {{.OwnBic = QStringLiteral("044525225")}, {bik}},
        {{.LatinName = QStringLiteral("Bank Zaо")}, {russian}},
        {{.LatinName = QStringLiteral("Caf\u00e9")}, {russian}},
        {{.LatinName = QStringLiteral("Bank (Moscow) Ltd.")}, {}},
        {{.Kio = QStringLiteral("1234")}, {QStringLiteral("Поле КИО должно содержать строго 5 символов")}},
        {{.Kio = QStringLiteral("12345")}, {}},
        {{.CorKpp = QStringLiteral("77010100")},
         {QStringLiteral("Поле КПП(получателя) должно содержать строго 9 символов")}},
        {{.CorKpp = QStringLiteral("77010100A")},
         {QStringLiteral("Поле КПП(получателя) должно содержать только цифры")}},
        {{.CorInn = QStringLiteral("77-07")}, {QStringLiteral("Поле ИНН(получателя) должно содержать только цифры")}},
    };
    // Some cases mark the limits of a rule. A BIK without a region is a mismatch, but a region
    // without a BIK is not. An é is refused with the same text as a Russian letter. A KPP of eight
    // digits gets the length error, and one of nine characters with a letter gets the digits
    // error.
    for (const auto& c : cases) {
        QStringList texts;
        // The two names are the captions put into the messages. The first one appears in the error
        // about LatinName.
        for (const TAnketFieldError& error :
             AnketaJ5ValueErrors(c.values, QStringLiteral("Наименование"), QStringLiteral("Полное наименование")))
            texts << error.Text;
        // The whole list is compared, so an additional error or a different order fails the case
        // too.
        EXPECT_EQ(texts, c.expected) << c.values.Okpo.toStdString() << c.values.OwnBic.toStdString() << c.values.LatinName.toStdString();
    }
}

TEST(AnketaRules, ANonResidentGetsTheForeignRegionWhichHeCannotChange)
{
    // Changed tells the caller whether the region has to be written back. "4545" becomes "9999"
    // and counts as a change.
    const TRegionRule abroad = ApplyRegionRule(false, QStringLiteral("4545"));
    EXPECT_EQ(abroad.Region, QStringLiteral("9999"));
    EXPECT_FALSE(abroad.RegionEnabled);
    EXPECT_TRUE(abroad.Changed);

    // The region is already the foreign one, so there is nothing to write and the row is not
    // touched needlessly.
    EXPECT_FALSE(ApplyRegionRule(false, QStringLiteral("9999")).Changed);

    const TRegionRule home = ApplyRegionRule(true, QStringLiteral("4545"));
    EXPECT_EQ(home.Region, QStringLiteral("4545"));
    EXPECT_TRUE(home.RegionEnabled);
    EXPECT_FALSE(home.Changed);

    // An empty country counts as resident, so a new questionnaire does not start with the foreign
    // region.
    EXPECT_TRUE(IsResidentCountryText(QString()));
    EXPECT_TRUE(IsResidentCountryText(QStringLiteral("RU")));
    EXPECT_FALSE(IsResidentCountryText(QStringLiteral("DE")));

    // The dependency also works the other way: a home region turns the country "DE" into "RU",
    // while the foreign region "9999" leaves the country as it is.
    EXPECT_EQ(CountryAfterRegion(QStringLiteral("4545"), QStringLiteral("DE")), QStringLiteral("RU"));
    EXPECT_EQ(CountryAfterRegion(QStringLiteral("9999"), QStringLiteral("DE")), QStringLiteral("DE"));
}

TEST(AnketaRules, SeriesAndSwiftAreNormalised)
{
    // Cyrillic А, В, С, Х typed for the Latin ones, and blanks.
    EXPECT_EQ(NormalizeDocSeries(QStringLiteral("\u0410\u0412 \u0421 \u0425 12")), QStringLiteral("ABCX12"));
    EXPECT_EQ(NormalizeDocSeries(QStringLiteral("45 07")), QStringLiteral("4507"));

    // The completion applies to exactly eight characters. A full code of eleven and an incomplete
    // one of seven are returned unchanged.
    EXPECT_EQ(CompleteSwift(QStringLiteral("ABCDRUMM")), QStringLiteral("ABCDRUMMXXX"));
    EXPECT_EQ(CompleteSwift(QStringLiteral("ABCDRUMM001")), QStringLiteral("ABCDRUMM001"));
    EXPECT_EQ(CompleteSwift(QStringLiteral("ABCDRUM")), QStringLiteral("ABCDRUM"));
}

TEST(AnketaRules, TextLengthAndDocumentTypeTexts)
{
    // The text names the actual length first and then the limit. Three characters with a limit of
    // 3 still fit.
    EXPECT_EQ(TextLengthError(QStringLiteral("abcd"), 3),
              QStringLiteral("Длина текста (4) превышает максимально допустимую (3)."));
    EXPECT_EQ(TextLengthError(QStringLiteral("abc"), 3), QString());
    // A limit of 0 means that the length is not restricted, not that the text must be empty.
    EXPECT_EQ(TextLengthError(QStringLiteral("abc"), 0), QString());

    const QString clearing = QStringLiteral("Значением поля \"Тип документа\" может быть только \"P\" или \"L\"");
    // The restriction to "P" and "L" applies to a filled type of a resident. An empty type passes,
    // and so does "Z" for the country "DE".
    EXPECT_EQ(ClearingDocTypeError(QStringLiteral("RU"), QStringLiteral("Z")), clearing);
    EXPECT_EQ(ClearingDocTypeError(QStringLiteral("RU"), QStringLiteral("P")), QString());
    EXPECT_EQ(ClearingDocTypeError(QStringLiteral("RU"), QStringLiteral("L")), QString());
    EXPECT_EQ(ClearingDocTypeError(QStringLiteral("RU"), QString()), QString());
    EXPECT_EQ(ClearingDocTypeError(QStringLiteral("DE"), QStringLiteral("Z")), QString());

    EXPECT_EQ(DocTypeForRoleError(ptClient, QStringLiteral("P")), QString());
    // A client may have "P" but not "L", while the normal role accepts "L". Just the presence of
    // an error is checked here, not its wording.
    EXPECT_NE(DocTypeForRoleError(ptClient, QStringLiteral("L")), QString());
    EXPECT_EQ(DocTypeForRoleError(ptNormal, QStringLiteral("L")), QString());
}

TEST(AnketaRules, TheSecondLegalFormatAsksToGoBackWithEveryFault)
{
    // An empty OGRN is not a fault, since its length is checked only when it is filled.
    EXPECT_EQ(CheckUpFillingText(QStringLiteral("12345678"), QString()), QString());
    // Both values have three characters and both faults are listed. Each line ends with its own
    // carriage return, which CloseQuestionText relies on when it joins the texts.
    EXPECT_EQ(CheckUpFillingText(QStringLiteral("123"), QStringLiteral("123")),
              QStringLiteral("Длина значения \"Кода ОКПО\" должна составлять ровно 8 или 10 символов\r"
                             "Длина значения \"ОГРН\" должна составлять ровно 13 символов\r"));

    // With no faults the text is empty, so there is nothing to ask.
    EXPECT_EQ(CloseQuestionText(QString(), QString()), QString());
    // The first text has no carriage return at its end and gets one, the second brings its own.
    // One more before the question leaves a blank line.
    EXPECT_EQ(CloseQuestionText(QStringLiteral("Не заполнено поле: \r\t«Телефон»"), QStringLiteral("X\r")),
              QStringLiteral("Найдены следующие ошибки:\rНе заполнено поле: \r\t«Телефон»\rX\r\r"
                             "Вернуться к редактированию ?"));
    EXPECT_EQ(CloseQuestionText(QString(), QStringLiteral("X\r")),
              QStringLiteral("Найдены следующие ошибки:\rX\r\rВернуться к редактированию ?"));
}

TEST(AnketaRules, TheLegalEntityRolesRequireTheirFields)
{
    // The complete resident. The other two inputs each leave out what a rule depends on: zeros has
    // an INN that is not a real one, and abroad is not resident and has no INN.
    const TAnketJRoleInput home{.CountryFilled = true, .Resident = true, .ClientType = QStringLiteral("01"),
                                .Inn = QStringLiteral("7707083893"), .Ogrn = QStringLiteral("1027700132195")};
    const TAnketJRoleInput zeros{.CountryFilled = true, .Resident = true, .Inn = QStringLiteral("0000000000")};
    const TAnketJRoleInput abroad{.CountryFilled = true, .Resident = false};

    EXPECT_TRUE(AnketaJ5RequiredFields(ptNormal, home).isEmpty());
    // The whole list is compared, so a further field required of a client would fail here. The
    // lists of the other roles are checked for single fields.
    EXPECT_EQ(AnketaJ5RequiredFields(ptClient, home), (QStringList{"SHORT_NAME", "COUNTRY_C"}));

    const QStringList initiator = AnketaJ5RequiredFields(ptInitiator, home);
    for (const char* field : {"kpp", "ogrn_date", "regist_ogrn", "OWN_BIC", "INN", "NUM_REG", "COR_RUR", "BIC"})
        EXPECT_TRUE(initiator.contains(QString::fromLatin1(field))) << field;
    EXPECT_FALSE(initiator.contains(QStringLiteral("full_latin_name")));
    // The same role with an INN of zeros: kpp is no longer required, by the rule KppRequired
    // follows.
    EXPECT_FALSE(AnketaJ5RequiredFields(ptInitiator, zeros).contains(QStringLiteral("kpp")));

    // A non-resident has to give the full Latin name, which a resident does not, and is not asked
    // for an INN.
    const QStringList foreign = AnketaJ5RequiredFields(ptInitiator, abroad);
    EXPECT_TRUE(foreign.contains(QStringLiteral("full_latin_name")));
    EXPECT_FALSE(foreign.contains(QStringLiteral("INN")));

    const QStringList sub = AnketaJ5RequiredFields(ptSubDeposit, home);
    EXPECT_TRUE(sub.contains(QStringLiteral("INN")));
    // The sub-depositary role needs the INN but no payment requisites, unlike the initiator above.
    EXPECT_FALSE(sub.contains(QStringLiteral("COR_RUR")));

    const QStringList clearing = AnketaJClrClientRequiredFields(ptClient, home);
    for (const char* field : {"SHORT_NAME", "NAME", "Client_Law", "OWN_BIC", "REGION_C", "INN", "ogrn_code", "kpp"})
        EXPECT_TRUE(clearing.contains(QString::fromLatin1(field))) << field;
    EXPECT_TRUE(AnketaJClrClientRequiredFields(ptClient, abroad).contains(QStringLiteral("full_latin_name")));
}

TEST(AnketaRules, TheNaturalPersonRolesRequireTheirFields)
{
    // From the fourth format the short name cannot be typed, so it is not asked for.
    for (int version : {4, 5}) {
        // All four roles are tried in both versions, as a single role that still asked for the
        // short name would block its users.
        for (TAnketPersonType role : {ptNormal, ptClient, ptSubDeposit, ptInitiator})
            EXPECT_FALSE(AnketaIRequiredFields(role, {.Version = version}).contains(QStringLiteral("SHORT_NAME")))
                << version << role;
    }
    EXPECT_TRUE(AnketaIRequiredFields(ptNormal, {.Version = 2}).contains(QStringLiteral("SHORT_NAME")));

    // The document's type decides about the series: with "L" the initiator must fill DOCUM_SER,
    // with "P" the series is left optional.
    const QStringList initiator =
        AnketaIRequiredFields(ptInitiator, {.Version = 5, .DocType = QStringLiteral("L")});
    for (const char* field : {"NAME", "REGIST_DAT", "POST_ADDR", "DOCUM_SER"})
        EXPECT_TRUE(initiator.contains(QString::fromLatin1(field))) << field;
    EXPECT_FALSE(AnketaIRequiredFields(ptInitiator, {.Version = 5, .DocType = QStringLiteral("P")})
                     .contains(QStringLiteral("DOCUM_SER")));

    const QStringList client = AnketaIRequiredFields(ptClient, {.Version = 2});
    EXPECT_TRUE(client.contains(QStringLiteral("INN")));
    EXPECT_FALSE(client.contains(QStringLiteral("NAME")));

    // The payment requisites are required of the normal role in version 2 and no longer in version
    // 4, so this depends on the version and not on the role alone.
    EXPECT_TRUE(AnketaIRequiredFields(ptNormal, {.Version = 2}).contains(QStringLiteral("COR_RUR")));
    EXPECT_FALSE(AnketaIRequiredFields(ptNormal, {.Version = 4}).contains(QStringLiteral("COR_RUR")));
    EXPECT_FALSE(AnketaIRequiredFields(ptNormal, {.Version = 4}).contains(QStringLiteral("INN")));

    // The clearing flag changes the list within the same version and role: Client_Law is added and
    // SERV_PLACE is not asked for.
    const QStringList clearing = AnketaIRequiredFields(ptNormal, {.Version = 5, .Clearing = true});
    EXPECT_TRUE(clearing.contains(QStringLiteral("Client_Law")));
    EXPECT_FALSE(clearing.contains(QStringLiteral("SERV_PLACE")));
}

} // namespace
