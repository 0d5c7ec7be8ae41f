// The rules of the registered person block of a registrar's transit document.
#include "editing/frames/PgAuthorizationDocRules.h"

#include "core/data/KvbTable.h"

#include "EditingTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PgAuthorizationDocRulesTest, TheCaptionFollowsTheBlockCodes)
{
    // The third row pairs RSJL2 with IDIL2, so a caption isn't tied to one legal entity code. The
    // last pair has no caption and gives an empty string, which leaves the box without a title.
    const struct
    {
        const char* jrdl;
        const char* indl;
        const char* caption;
    } cases[] = {
        {"IDJL1", "IDIL1", " Зарегистрированное лицо, передающее ценные бумаги "},
        {"IDJL2", "IDIL2", " Лицо, на счет которого должны быть зачислены ценные бумаги "},
        {"RSJL2", "IDIL2", " Лицо, на счет которого должны быть зачислены ценные бумаги "},
        {"RSJL3", "RSIL3", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersonBlockCaption(QString::fromLatin1(c.jrdl), QString::fromLatin1(c.indl)),
                  QString::fromUtf8(c.caption))
            << c.jrdl;
}

TEST(PgAuthorizationDocRulesTest, EachPersonKindDisablesTheOthersParticulars)
{
    // The lists are named after the chosen kind, not after the owner of the fields: legal holds
    // what a legal entity disables, such as gender, and natural what a person disables, such as
    // kpp.
    QStringList legal, natural;
    for (const auto& [field, caption] : PersonKindDisabledFields(true))
        legal << field;
    for (const auto& [field, caption] : PersonKindDisabledFields(false))
        natural << field;
    // The lists are compared in order, so moving a field within PersonKindDisabledFields fails
    // here too.
    EXPECT_EQ(legal, (QStringList{"nationality", "birthtday", "place_of_birth", "gender"}));
    EXPECT_EQ(natural, (QStringList{"iin", "okpo", "kpp", "okved"}));
    EXPECT_FALSE(natural.contains(QStringLiteral("inn"))) << "both kinds have an INN";
    // Every field disabled by one kind is freed when the kind changes.
    for (const QString& field : legal + natural)
        EXPECT_TRUE(PersonKindRuledFields().contains(field)) << field.toStdString();
}

TEST(PgAuthorizationDocRulesTest, TheNameIsRequiredForAFilledOrARequiredBlock)
{
    TPersonBlockValues empty;
    EXPECT_TRUE(PersonBlockIsEmpty(empty));
    EXPECT_FALSE(PersonNameRequired(empty, false));
    EXPECT_TRUE(PersonNameRequired(empty, true));
    // A fresh set of values is made on each pass, so exactly one field is filled at a time and
    // each must be enough alone to require the name.
    for (QString TPersonBlockValues::*member :
         {&TPersonBlockValues::inn, &TPersonBlockValues::gender, &TPersonBlockValues::kladr, &TPersonBlockValues::index}) {
        TPersonBlockValues filled;
        filled.*member = QStringLiteral("1");
        EXPECT_TRUE(PersonNameRequired(filled, false));
    }
    TPersonBlockValues blanks;
    // Blanks count as nothing entered, so a block with three spaces in its address is still empty.
    blanks.address = QStringLiteral("   ");
    EXPECT_TRUE(PersonBlockIsEmpty(blanks));
}

// GoogleTest doesn't let TEST and TEST_F share a suite name, so the tests that need a database get
// a suite of their own and the rules above run without one.
class PgAuthorizationDocStatementsTest : public EditingDatabaseTest
{
};

TEST_F(PgAuthorizationDocStatementsTest, TheDocumentStatementsRunWithBoundValues)
{
    Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id, f_or_p, inn, "
                        "country_code, postal_index, postal_address) values ('O''B', 'ОБ', 'Общество', 990001, "
                        "'legl', '7701', 'RU', '101000', 'Москва')"));
    // One row matches and two are near misses: 990001 has the right person but type 'DR', and
    // 990003 the right type but another person. Only a filter on both columns returns the single
    // document '7'.
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num) "
                        "values (990001, 990001, 'DR', 'OGRN', '102'), (990002, 990001, 'RCI', 'STIC', '7'), "
                        "(990003, 990002, 'RCI', 'STIC', '8')"));

    auto own = OpenPersonRegDocsRCI(990001);
    ASSERT_EQ(own->RecordCount(), 1);
    EXPECT_EQ(own->FieldByName(QStringLiteral("doc_num")).AsString(), QStringLiteral("7"));

    auto docs = OpenContragentRegDocs(QStringLiteral("O'B"));
    ASSERT_EQ(docs->RecordCount(), 1);
    EXPECT_EQ(docs->FieldByName(QStringLiteral("doc_type")).AsString(), QStringLiteral("OGRN"));
    // Bound as a value, the whole text is compared with the codes and matches none. Written into
    // the statement, its quotes would end the literal and the rest would become a condition true
    // for every row.
    EXPECT_EQ(OpenContragentRegDocs(QStringLiteral("X' or '1'='1"))->RecordCount(), 0);

    auto particulars = OpenContragentParticulars(QStringLiteral("O'B"));
    ASSERT_EQ(particulars->RecordCount(), 1);
    EXPECT_EQ(particulars->FieldByName(QStringLiteral("postal_address")).AsString(), QStringLiteral("Москва"));
}

} // namespace
