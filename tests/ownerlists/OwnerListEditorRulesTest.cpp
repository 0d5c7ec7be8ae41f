// What the owner-list editor's frames decide over the values of a row: the
// shareholder table's filter and texts, the questionnaire's kind, additional
// information and checks, the account type and the payment flag.
#include "ownerlists/editor/AccountRules.h"
#include "ownerlists/editor/AnketaRules.h"
#include "ownerlists/editor/ShareholderTableRules.h"

#include "core/Exceptions.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Ids 1 and 2 share an account that differs only in letter case, and ids 1 and 3 share a category.
// So each criterion alone picks a different pair, and CHN with ACC1 leaves only id 2.
const QList<TRegisterListRow> kLists = {
    {1, QStringLiteral("ADD"), QStringLiteral("ACC1")},
    {2, QStringLiteral("CHN"), QStringLiteral("acc1")},
    {3, QStringLiteral("ADD"), QStringLiteral("ACC2")},
};

TEST(ShareholderTableRules, TheFilterTakesTheListsOfTheCategoryAndTheAccount)
{
    // The category and the account are matched without regard to case and combined with "and"; an
    // empty one is not applied. When no list matches, the result is still a condition, on -99,
    // which no row here has as its id. The empty text is kept for the case where nothing was asked
    // for, so the two must not be confused. The trailing blank is part of the expected text.
    const struct
    {
        const char* category;
        const char* account;
        const char* filter;
    } cases[] = {
        {"", "", ""},
        {"add", "", "OL_REGISTER_ID in (1, 3) "},
        {"", "ACC1", "OL_REGISTER_ID in (1, 2) "},
        {"CHN", "ACC1", "OL_REGISTER_ID in (2) "},
        {"DEL", "", "OL_REGISTER_ID in (-99) "},
        {"", "NONE", "OL_REGISTER_ID in (-99) "},
    };
    for (const auto& c : cases) {
        // The first operand has to be a std::string, because two char pointers cannot be joined
        // with +.
        SCOPED_TRACE(std::string(c.category) + "/" + c.account);
        EXPECT_EQ(RegisterListFilter(kLists, QLatin1String(c.category), QLatin1String(c.account)),
                  QLatin1String(c.filter));
    }
}

TEST(ShareholderTableRules, AListWithoutCategoryStopsTheFilterOnlyWithoutAnAccount)
{
    // The second list has no category, yet its account can still be looked up.
    const QList<TRegisterListRow> lists = {{1, QStringLiteral("ADD"), QStringLiteral("ACC1")},
                                           {2, QString(), QStringLiteral("ACC2")}};
    // The exception is caught by hand because its message is compared too. FAIL() leaves the test
    // at once, so the checks below run only after the exception was thrown.
    try {
        RegisterListFilter(lists, QStringLiteral("ADD"), QString());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("У register_list не заполнено поле register_list_category"));
    }
    // With no category asked for, the unfilled row raises nothing: it is found by its account
    // here, and passed over when both criteria are empty.
    EXPECT_EQ(RegisterListFilter(lists, QString(), QStringLiteral("ACC2")), QStringLiteral("OL_REGISTER_ID in (2) "));
    EXPECT_EQ(RegisterListFilter(lists, QString(), QString()), QString());
}

TEST(ShareholderTableRules, UntickingTheReplacedClientsKeepsOnlyTheAddedRows)
{
    // With the flag set the incoming filter passes through unchanged. Without it the ADD condition
    // is added, joined by " and " only if there is something to join.
    EXPECT_EQ(ShownShareholderFilter(QString(), true), QString());
    EXPECT_EQ(ShownShareholderFilter(QString(), false), QStringLiteral("shareholder_category = 'ADD' "));
    EXPECT_EQ(ShownShareholderFilter(QStringLiteral("OL_REGISTER_ID in (1) "), true),
              QStringLiteral("OL_REGISTER_ID in (1) "));
    // The two blanks before "and" are expected: one ends the register filter, the other begins the
    // joining word.
    EXPECT_EQ(ShownShareholderFilter(QStringLiteral("OL_REGISTER_ID in (1) "), false),
              QStringLiteral("OL_REGISTER_ID in (1)  and shareholder_category = 'ADD' "));
}

TEST(ShareholderTableRules, TextsOfTheComputedColumns)
{
    // Each value goes through both functions, so a row also shows that a code known to one comes
    // out of the other untouched. For example, ADD stays ADD as a yes/no text but becomes a word
    // as an operation, and "1" is changed by neither.
    const struct
    {
        const char* value;
        const char* yesNo;
        const char* operation;
    } cases[] = {
        {"y", "Да", "y"},     {"Yes", "Да", "Yes"}, {"N", "Нет", "N"},   {"no", "Нет", "no"},
        {"1", "1", "1"},      {"", "", ""},         {"ADD", "ADD", "Регистрация"}, {"DEL", "DEL", "Удаление"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The expected texts are Cyrillic, so they are read as UTF-8; QLatin1String, used in the
        // other tables, would garble them.
        EXPECT_EQ(YesNoShownText(QString::fromUtf8(c.value)), QString::fromUtf8(c.yesNo));
        EXPECT_EQ(OperationText(QString::fromUtf8(c.value)), QString::fromUtf8(c.operation));
    }
    // The first argument wins when it is filled, and the second is only the fallback.
    EXPECT_EQ(ShareholderNameText(QString(), QStringLiteral("Полное")), QStringLiteral("Полное"));
    EXPECT_EQ(ShareholderNameText(QStringLiteral("Кратко"), QStringLiteral("Полное")), QStringLiteral("Кратко"));
    // Grey needs both the flag and the DEL category; either one alone leaves the row plain.
    EXPECT_TRUE(IsGreyRow(true, QStringLiteral("DEL")));
    EXPECT_FALSE(IsGreyRow(false, QStringLiteral("DEL")));
    EXPECT_FALSE(IsGreyRow(true, QStringLiteral("ADD")));
}

TEST(AnketaRules, ThePersonKindAndTheDocumentListsKind)
{
    // NTRY turns the kind into MIXD only for INDV; beside LEGL it is ignored. An empty individual
    // type leaves INDV as it is. The document kind passes INDV, LEGL and MIXD through and turns
    // anything else, such as an empty kind or XXXX, into MIXD.
    const struct
    {
        const char* entity;
        const char* individualType;
        const char* kind;
        const char* regDocType;
    } cases[] = {
        {"INDV", "NTRY", "MIXD", "MIXD"}, {"INDV", "INDV", "INDV", "INDV"}, {"INDV", "", "INDV", "INDV"},
        {"LEGL", "NTRY", "LEGL", "LEGL"}, {"", "", "", "MIXD"},             {"XXXX", "", "XXXX", "MIXD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "/" + c.individualType);
        const QString kind = OwnerListPersonKind(QLatin1String(c.entity), QLatin1String(c.individualType));
        EXPECT_EQ(kind, QLatin1String(c.kind));
        // The input is the kind just computed, not the expected one, so a wrong kind can make this
        // line fail as well.
        EXPECT_EQ(OwnerListRegDocType(kind), QLatin1String(c.regDocType));
    }
    EXPECT_EQ(IndividualTypes().size(), 4);
    EXPECT_EQ(IndividualTypeName(QStringLiteral("NTRY")), QStringLiteral("Нотариус"));
    EXPECT_EQ(IndividualTypeName(QStringLiteral("OTHR")), QStringLiteral("Иное физ. лицо, получившее лицензию"));
    // LEGL is an entity code, not an individual type, so it has no name. QString's comparison
    // treats null and empty as equal, so either result passes.
    EXPECT_EQ(IndividualTypeName(QStringLiteral("LEGL")), QString());
}

TEST(AnketaRules, TheAdditionalInformationTellsTheKindAndTheDocument)
{
    // The flagged document stands in the middle, so a choice of simply the first or the last one
    // would fail the check on LICN.
    const QList<TAnketaRegDoc> docs = {
        {QStringLiteral("PASS"), QStringLiteral("1"), QStringLiteral("ОВД"), QStringLiteral("01.02.2000"), false},
        {QStringLiteral("LICN"), QStringLiteral("77"), QStringLiteral("Палата"), QStringLiteral("03.04.2010"), true},
        {QStringLiteral("OTHR"), QStringLiteral("9"), QString(), QString(), false},
    };
    EXPECT_EQ(AnketaAddInfoText(QStringLiteral("C1"), QStringLiteral("Иванов"), QStringLiteral("INDV"),
                                QStringLiteral("NTRY"), docs),
              QStringLiteral("<text_info><![CDATA[Клиент C1 является Нотариус, имеющий документ LICN номер 77, "
                             "зарегистрированный Палата 03.04.2010]]></text_info>"));
    // Without a legal entity's document the last one walked is told.
    EXPECT_EQ(AnketaAddInfoText(QStringLiteral("C1"), QStringLiteral("Иванов"), QStringLiteral("INDV"),
                                QStringLiteral("INBM"), {docs.at(0)}),
              QStringLiteral("<text_info><![CDATA[Клиент C1 является Индивидуальный предприниматель, имеющий "
                             "документ PASS номер 1, зарегистрированный ОВД 01.02.2000]]></text_info>"));
    // A plain INDV type yields no text even though a document is given, and so does a legal entity
    // whose name is short enough.
    EXPECT_EQ(AnketaAddInfoText(QStringLiteral("C1"), QStringLiteral("Иванов"), QStringLiteral("INDV"),
                                QStringLiteral("INDV"), {docs.at(0)}),
              QString());
    EXPECT_EQ(AnketaAddInfoText(QStringLiteral("C1"), QStringLiteral("ООО"), QStringLiteral("LEGL"), QString(), docs),
              QString());
    // One character over the limit of 255 named in the message, which is enough to bring out the
    // text about the name.
    const QString longName(256, QLatin1Char('x'));
    EXPECT_EQ(AnketaAddInfoText(QStringLiteral("C2"), longName, QStringLiteral("LEGL"), QString(), {}),
              QStringLiteral("<text_info><![CDATA[Наименование клиента C2 превышает 255 знаков \"%1\"]]></text_info>")
                  .arg(longName));
}

TEST(AnketaRules, ANameHoldingTheEndOfACDataSectionStaysWellFormed)
{
    // The fixed part has 15 characters, so with 250 more the name has 265 and passes the 255
    // limit. Put into a CDATA section as it stands, "]]>" would end the section early, and the "&"
    // and "<b>" after it would then be parsed as markup.
    const QString name = QStringLiteral("Фирма ]]> & <b>") + QString(250, QLatin1Char('x'));
    // The document's type holds the same sequence, so both generated elements are tried, the one
    // about the name and the one about the document.
    const QString text = AnketaAddInfoText(QStringLiteral("C3"), name, QStringLiteral("INDV"), QStringLiteral("NTRY"),
                                           {{QStringLiteral("]]>"), QStringLiteral("1"), QString(), QString(), true}});
    // The text is two sibling elements, and an XML document needs a single root, hence the
    // wrapper.
    QXmlStreamReader xml(QStringLiteral("<add_info>") + text + QStringLiteral("</add_info>"));
    QStringList infos;
    while (!xml.atEnd()) {
        xml.readNext();
        // readElementText joins all character data up to the end tag, so content split over
        // several CDATA sections comes back as one string.
        if (xml.isStartElement() && xml.name() == QLatin1String("text_info"))
            infos << xml.readElementText();
    }
    // These two checks are fatal because the lines below index into the list.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos.at(0), QStringLiteral("Наименование клиента C3 превышает 255 знаков \"%1\"").arg(name));
    EXPECT_TRUE(infos.at(1).contains(QStringLiteral("имеющий документ ]]> номер 1")));
}

TEST(AnketaRules, TheIndividualTypeChangeIsAskedOnlyWhenItDropsALegalEntitysDocuments)
{
    // Only the step from NTRY to INDV with the last argument true asks. The reverse step, or no
    // change at all, stays silent even with it true.
    EXPECT_TRUE(IndividualTypeChangeNeedsQuestion(QStringLiteral("NTRY"), QStringLiteral("INDV"), true));
    EXPECT_FALSE(IndividualTypeChangeNeedsQuestion(QStringLiteral("NTRY"), QStringLiteral("INDV"), false));
    EXPECT_FALSE(IndividualTypeChangeNeedsQuestion(QStringLiteral("INDV"), QStringLiteral("NTRY"), true));
    EXPECT_FALSE(IndividualTypeChangeNeedsQuestion(QStringLiteral("INDV"), QStringLiteral("INDV"), true));
}

TEST(AnketaRules, TheChecksOfTheQuestionnaire)
{
    // The current date is handed to the check as an argument, so the results do not depend on the
    // day the test runs.
    const QDate today(2026, 12, 16);
    const QString residentIin =
        QStringLiteral("Для резидента (поле \"Статусу налогоплательщика\"=1) не допускается заполнение поля \"ИИН\"");
    const QString residentType = QStringLiteral(
        "Для резидента (поле \"Статусу налогоплательщика\"=1) не допускается заполнение поля \"Тип нерезидента\"");
    const QString future = QStringLiteral("Значение поля \"Дата рождения\" не может быть больше текущей даты.");
    const QString ancient = QStringLiteral("Возможно, значение поля \"Дата рождения\" указано неверно.");
    // Flattens each error to "field:text", so one list comparison covers the field, the wording,
    // the number of errors and their order.
    const auto texts = [](const QList<TAnketaError>& errors) {
        QStringList out;
        for (const TAnketaError& e : errors)
            out << e.field + QLatin1Char(':') + e.text;
        return out;
    };
    // A birthday equal to today is accepted; one day later is an error.
    EXPECT_EQ(texts(IndividualAnketaErrors(QStringLiteral("1"), QString(), today, today)), QStringList());
    EXPECT_EQ(texts(IndividualAnketaErrors(QStringLiteral("1"), QString(), today.addDays(1), today)),
              QStringList{QStringLiteral("birthday:") + future});
    // A birthday 101 years back draws the doubtful-date text. The filled iin draws nothing,
    // because that rule applies to status 1 only.
    EXPECT_EQ(texts(IndividualAnketaErrors(QStringLiteral("2"), QStringLiteral("123"), today.addYears(-101), today)),
              QStringList{QStringLiteral("birthday:") + ancient});
    // A null date is not judged at all, which leaves the iin error alone.
    EXPECT_EQ(texts(IndividualAnketaErrors(QStringLiteral("1"), QStringLiteral("123"), QDate(), today)),
              QStringList{QStringLiteral("iin:") + residentIin});
    // The parentheses around the expected list are needed: the preprocessor would otherwise take
    // the comma inside the braces as separating macro arguments.
    EXPECT_EQ(texts(LegalEntityAnketaErrors(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("123"))),
              (QStringList{QStringLiteral("nonresident_type:") + residentType, QStringLiteral("iin:") + residentIin}));
    EXPECT_EQ(texts(LegalEntityAnketaErrors(QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("123"))),
              QStringList());

    const QString resident =
        QStringLiteral("Для налогового резидента указано гражданство / страна регистрации, отличная от RU");
    const QString nonResident = QStringLiteral("Для налогового нерезидента указано гражданство / страна регистрации RU");
    // INDV is judged by nationality and LEGL by country; the other field may disagree without an
    // error. An empty status for INDV counts as resident, as the first row shows. A non-resident
    // LEGL in RU is an error with type 10 but not with type 00.
    const struct
    {
        const char* entity;
        const char* status;
        const char* nationality;
        const char* country;
        const char* nonresidentType;
        QString expected;
    } residency[] = {
        {"INDV", "", "DE", "RU", "", QStringLiteral("nationality:") + resident},
        {"INDV", "1", "RU", "DE", "", QString()},
        {"LEGL", "1", "RU", "DE", "", QStringLiteral("country:") + resident},
        {"LEGL", "2", "", "RU", "10", QStringLiteral("country:") + nonResident},
        {"LEGL", "2", "", "RU", "00", QString()},
        {"INDV", "2", "DE", "RU", "", QString()},
    };
    for (const auto& c : residency) {
        SCOPED_TRACE(std::string(c.entity) + "/" + c.status + "/" + c.nationality + "/" + c.country);
        const QStringList got = texts(ResidencyErrors(QLatin1String(c.entity), QLatin1String(c.status),
                                                      QLatin1String(c.nationality), QLatin1String(c.country),
                                                      QLatin1String(c.nonresidentType)));
        // An empty expectation means no error at all, not one error with an empty text.
        EXPECT_EQ(got, c.expected.isEmpty() ? QStringList() : QStringList{c.expected});
    }
}

TEST(AccountRules, ANaturalPersonHoldsOnlyTheThreeAccountTypes)
{
    // The type is limited for INDV only, and an empty type passes. The refused code is repeated at
    // the end of the message.
    const struct
    {
        const char* entity;
        const char* type;
        const char* error;
    } cases[] = {
        {"INDV", "02", "Указано недопустимое значение типа счета 02"},
        {"LEGL", "02", ""},
        {"INDV", "01", ""},
        {"INDV", "09", ""},
        {"INDV", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "/" + c.type);
        EXPECT_EQ(AccountTypeError(QLatin1String(c.entity), QLatin1String(c.type)), QString::fromUtf8(c.error));
    }
    // The condition starts with " and " so that it can follow another one, and it is empty where
    // nothing is limited. Its codes have to agree with what AccountTypeError accepts.
    EXPECT_EQ(AccountTypeCondition(QStringLiteral("INDV")), QStringLiteral(" and kvb_code in ('01', '03', '09') "));
    EXPECT_EQ(AccountTypeCondition(QStringLiteral("LEGL")), QString());
}

TEST(AccountRules, ThePaymentFlagAndTheRequisitesFrame)
{
    EXPECT_EQ(PaymentFromNomineeText(QStringLiteral("Y")), QStringLiteral("Да"));
    EXPECT_EQ(PaymentFromNomineeText(QStringLiteral("N")), QStringLiteral("Нет"));
    // A value that is neither Y nor N is shown as it is.
    EXPECT_EQ(PaymentFromNomineeText(QStringLiteral("X")), QStringLiteral("X"));
    EXPECT_EQ(PaymentFromNomineeItems(), (QStringList{QString(), QStringLiteral("Да"), QStringLiteral("Нет")}));
    // Turning an item into its value and back must give the same item, the blank one included;
    // otherwise a choice would be shown differently once stored.
    for (const QString& item : PaymentFromNomineeItems())
        EXPECT_EQ(PaymentFromNomineeText(PaymentFromNomineeValue(item)), item);
    // Only the rouble and currency types have a frame; the other two checked here must give None.
    EXPECT_EQ(OlBankFrameFor(bptRuble), TOlBankFrame::Ruble);
    EXPECT_EQ(OlBankFrameFor(bptCurrency), TOlBankFrame::Currency);
    EXPECT_EQ(OlBankFrameFor(bptCliring), TOlBankFrame::None);
    EXPECT_EQ(OlBankFrameFor(bptDeregistration), TOlBankFrame::None);
}

} // namespace
