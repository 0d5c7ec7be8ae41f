// What the party frames of a registrar's transit document decide without a
// window or a database.
#include "editing/frames/PgAuthorizationDoc.h"
#include "editing/frames/PgAuthorizationDocIdRCI.h"
#include "editing/frames/PgClientInfo.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// PartyRequisitesText picks both the memo and the caption by firmOrPerson. Each sample party also
// fills a field that only the other kind's memo prints, docNum for the firm and regNum for the
// person, so a value leaking across kinds breaks the exact comparison.
TEST(PgPartyRulesTest, TheRequisitesMemoFollowsThePartyKind)
{
    TPartyRequisites firm;
    firm.firmOrPerson = QStringLiteral("firm");
    firm.regNum = QStringLiteral("1027700000001");
    firm.dateOfIncorporation = QStringLiteral("01.02.2003");
    firm.dateOfRegistration = QStringLiteral("04.05.2006");
    firm.regOrg = QStringLiteral("ИФНС № 46");
    firm.docNum = QStringLiteral("не показывается");

    TPartyRequisites person;
    person.firmOrPerson = QStringLiteral("person");
    person.docType = QStringLiteral("21");
    person.docPart = QStringLiteral("45 01");
    person.docNum = QStringLiteral("123456");
    person.whoROut = QStringLiteral("ОВД Арбат");
    person.ratODate = QStringLiteral("07.08.2009");
    person.regNum = QStringLiteral("не показывается");

    // All registration data is still present here and only the case of the kind differs. The
    // expected "Нет данных." shows that the kind is matched case-sensitively and that filled
    // fields alone produce no memo.
    TPartyRequisites unknown = firm;
    unknown.firmOrPerson = QStringLiteral("FIRM");

    // The line breaks are part of the contract: the person's memo ends with "\r\n" while the
    // firm's does not, and both captions keep a space at each end.
    const struct
    {
        const char* name;
        TPartyRequisites party;
        const char* memo;
        const char* caption;
    } cases[] = {
        {"firm", firm,
         "Номер свидетельства о регистрации: 1027700000001\r\nДата регистрации: 01.02.2003\r\nДата внесения в единый "
         "государственный реестр: 04.05.2006\r\nНаименование органа, осуществившего регистрацию: ИФНС № 46",
         " Информация о регистрации "},
        {"person", person,
         "Тип документа: 21\r\nСерия: 45 01\r\nНомер документа: 123456\r\nКем выдан: ОВД Арбат\r\nКогда выдан: "
         "07.08.2009\r\n",
         " Документ удостоверяющий личность "},
        {"another kind", unknown, "Нет данных.", ""},
        {"nothing", TPartyRequisites{}, "Нет данных.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [memo, caption] = PartyRequisitesText(c.party);
        EXPECT_EQ(memo, QString::fromUtf8(c.memo));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
}

TEST(PgPartyRulesTest, TheDirectorysPersonKindDecidesFirmOrPersonOnlyWhenKnown)
{
    const struct
    {
        const char* kind;
        const char* current;
        const char* expected;
    } cases[] = {
        {"I", "", "person"},         {"J", "person", "firm"},     {"INDV", "firm", "person"},
        {"LEGL", "", "firm"},        {"", "firm", "firm"},        {"X", "person", "person"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(FirmOrPersonOf(QString::fromLatin1(c.kind), QString::fromLatin1(c.current)),
                  QString::fromLatin1(c.expected));
    }
}

// Sender numbers start at 1 and receiver numbers at 201, so 200 numbers lie below the receiver's
// first. Roles are case-sensitive: "s" is refused just like "D" and the empty role, and the
// message quotes the refused role.
TEST(PgPartyRulesTest, OnlyTheSenderAndTheReceiverHaveClientNumbers)
{
    EXPECT_EQ(PgClientFirstId(QStringLiteral("S")), 1);
    EXPECT_EQ(PgClientFirstId(QStringLiteral("R")), 201);
    for (const char* role : {"D", "s", ""}) {
        SCOPED_TRACE(role);
        try {
            PgClientFirstId(QString::fromLatin1(role));
            FAIL() << "a client role was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("TfrmPgClientInfo.UpdateEdit. Неизвестная роль клиента '%1'")
                                       .arg(QString::fromLatin1(role)));
        }
    }
}

// The two halves of the rule are independent: a name sets the minimum to 1, and existing
// identifiers make the name required. A name of spaces counts as no name, so "   " gives a minimum
// of 0.
TEST(PgPartyRulesTest, ANameNeedsAnIdentifierAndIdentifiersNeedTheName)
{
    const QString minText =
        QStringLiteral("Для лица, по счету которого запрашивается информация, необходимо указать как минимум 1 идентификатор");
    const struct
    {
        const char* name;
        bool identifiers;
        int minimum;
        bool nameRequired;
    } cases[] = {
        {"", false, 0, false},
        {"   ", false, 0, false},
        {"ООО Вектор", false, 1, false},
        {"", true, 0, true},
        {"ООО Вектор", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPersonIdRule rule = PersonIdRule(QString::fromUtf8(c.name), c.identifiers);
        EXPECT_EQ(rule.minIdentifiers, c.minimum);
        // The text accompanies only a nonzero minimum. QString compares null and empty strings as
        // equal, so either satisfies the other rows.
        EXPECT_EQ(rule.minIdentifiersText, c.minimum ? minText : QString());
        EXPECT_EQ(rule.nameRequired, c.nameRequired);
    }
}

} // namespace
