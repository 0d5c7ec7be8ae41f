/*
 * Checks, against a real database, what RegisterIsoNotificationSchema writes and what
 * DeleteIsoOrderViews removes. SetUp fills a fake registry, a test registers schema 91, 92 or
 * both, and the rows are read back as text and compared with literals or with an earlier dump. The
 * registry's ids lie above those the chain uses (schemas from 91, descriptors above 95000), so a
 * query can pick out the new rows by range. Tests of repeated, kept or refused runs compare whole
 * tables instead.
 */
#include "ErrorOf.h"
#include "QueryRows.h"
#include "IsoNotificationRegistryFake.h"
#include "steps/ChainStepTest.h"

#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <QSqlRecord>

namespace {

// A database the real chain has taken to version 135, the last before its
// steps register the first ISO notification schema, and a registry of two
// schemas and three types of its own: an order type with a message version in
// both schemas, a transit type with one only in the first, and an order type
// with one only in the second. The chain has none of their codes yet; its
// categories and rights groups are the ones the types are registered under.
class IsoNotificationSchemasTest : public ChainStepTest<135>
{
protected:
    static constexpr int kFirst = 91;
    static constexpr int kSecond = 92;

    void SetUp() override
    {
        ChainStepTest<135>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked about here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three types cover the cases that matter: seev.004 has versions 9190 and 9200,
        // seev.031 only 9191 in schema 91, and GF652 only 9201 in schema 92. Each print form id is
        // its version's id times ten, except that 9191 and 9201 go with 91901 and 92001.
        const auto* first = registry.addSchema(kFirst, QStringLiteral("1.0"));
        const auto* second = registry.addSchema(kSecond, QStringLiteral("2.0"));
        auto& meeting = registry.addType(QStringLiteral("seev.004"), QStringLiteral("Инструкция на голосование"), 95001, 1,
                                         QStringLiteral("kvbOrders"));
        registry.addVersion(meeting, first, 9190, 91900);
        registry.addVersion(meeting, second, 9200, 92000);
        auto& notice = registry.addType(QStringLiteral("seev.031"), QStringLiteral("Уведомление о КД"), 95002, 2,
                                        QStringLiteral("kvbReports"));
        registry.addVersion(notice, first, 9191, 91901);
        auto& tax = registry.addType(QStringLiteral("GF652"), QStringLiteral("Раскрытие налогового статуса"), 95003, 1,
                                     QStringLiteral("kvbOrders"));
        registry.addVersion(tax, second, 9201, 92001);
    }

    // Every row of the select as one text, columns separated by "|", NULL as "<null>".
    QStringList rows(const QString& sql) const { return rowsDirect(db(), sql); }

    // Every row of the tables the registration writes, as text.
    QString everything() const
    {
        return dump({"xml_schemas", "order_codes", "order_descriptors", "doc_versions", "rpt_templates", "rpt_rel_od",
                     "doc_type_code_reference", "s_users_doc_rights", "doc_categories", "doc_category_doc_type_codes"});
    }

    // The reference rows of the registry's three types.
    static QString ofTheTypes()
    {
        return QStringLiteral("(select rec_id from doc_type_code_reference where order_type_id in "
                              "('seev.004', 'seev.031', 'GF652'))");
    }

    // The sequences' places, to start a second run where the first started
    // (a rollback leaves them where the run took them).
    QStringList sequencePlaces() const
    {
        return rows(QStringLiteral("select format('select setval(%L, %s, %s)', schemaname || '.' || sequencename, "
                                   "coalesce(last_value, start_value), (last_value is not null)::text) from pg_sequences "
                                   "where schemaname = current_schema() order by 1"));
    }

    FakeIsoRegistry registry;
};

TEST_F(IsoNotificationSchemasTest, WritesEveryTypeOfTheRegistryForTheSchema)
{
    RegisterIsoNotificationSchema(kFirst);
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, schema_type, version, isactive from xml_schemas "
                                  "where xml_schema_id >= 91")),
              QStringList{QStringLiteral("91|KVB|1.0|Y")});
    // The registry's document type 1 arrives as ORDER and 2 as TRANZIT, and a code created here
    // starts with in_use N.
    EXPECT_EQ(rows(QStringLiteral("select order_type_id, order_name, doc_type, in_use from order_codes "
                                  "where order_type_id in ('seev.004', 'seev.031', 'GF652') order by 1")),
              QStringList({QStringLiteral("GF652|Раскрытие налогового статуса|ORDER|N"),
                           QStringLiteral("seev.004|Инструкция на голосование|ORDER|N"),
                           QStringLiteral("seev.031|Уведомление о КД|TRANZIT|N")}));
    // All three types get a descriptor, GF652 too, although it has no version in schema 91. The
    // coalesce makes the null print form visible as a word.
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, order_type_id, isactive, xml_schema_id, template_id, "
                                  "coalesce(print_form_id::text, 'null') from order_descriptors where order_desc_id > 95000 "
                                  "order by 1")),
              QStringList({QStringLiteral("95001|seev.004|Y|91|-1|null"), QStringLiteral("95002|seev.031|Y|91|-1|null"),
                           QStringLiteral("95003|GF652|Y|91|-1|null")}));
    EXPECT_EQ(rows(QStringLiteral("select doc_version_id, order_desc_id, xml_schema_id from doc_versions "
                                  "where order_desc_id > 95000 order by 1")),
              QStringList({QStringLiteral("9190|95001|91"), QStringLiteral("9191|95002|91")}))
        << "GF652 has no version in the first schema";
    // Only the forms of versions in schema 91 appear; 92000 and 92001 belong to the other schema
    // and must be absent.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_templates where print_form_id > 90000 order by 1")),
              QStringLiteral("91900,91901"));
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, doc_version_id, print_form_id, isactive from rpt_rel_od "
                                  "where order_desc_id > 95000 order by 1")),
              QStringList({QStringLiteral("95001|9190|91900|Y"), QStringLiteral("95002|9191|91901|Y")}));
    EXPECT_EQ(rows(QStringLiteral("select doc_type, order_type_id from doc_type_code_reference where rec_id in %1 order by 2")
                       .arg(ofTheTypes())),
              QStringList({QStringLiteral("ORDER|GF652"), QStringLiteral("ORDER|seev.004"),
                           QStringLiteral("TRANZIT|seev.031")}))
        << "the type without a version still has its type code, once";
    // The names are joined into one text, so a right granted twice would show as a repeated name
    // and a missing one as a gap. The filter on the four names keeps other groups out of the
    // comparison.
    for (const char* type : {"seev.004", "seev.031", "GF652"})
        EXPECT_EQ(Column(QStringLiteral("select g.group_name from s_users_doc_rights u join s_groups g on g.group_id = "
                                        "u.group_id join doc_type_code_reference r on r.rec_id = u.doc_type_code_rec_id "
                                        "where r.order_type_id = '%1' and g.group_name in ('Администраторы', 'Контролеры', "
                                        "'Все категории документов', 'Все разрешения') order by 1")
                             .arg(QLatin1String(type))),
                  QStringLiteral("Администраторы,Все категории документов,Все разрешения,Контролеры"))
            << type << ": the four groups once each";
    EXPECT_EQ(rows(QStringLiteral("select c.code, r.order_type_id from doc_category_doc_type_codes l join doc_categories c "
                                  "on c.doc_category_id = l.doc_category_id join doc_type_code_reference r "
                                  "on r.rec_id = l.doc_type_code_rec_id where r.rec_id in %1 order by 2")
                       .arg(ofTheTypes())),
              QStringList({QStringLiteral("kvbOrders|GF652"), QStringLiteral("kvbOrders|seev.004"),
                           QStringLiteral("kvbReports|seev.031")}))
        << "linked to the chain's own categories";
    EXPECT_EQ(count(QStringLiteral("doc_categories where code in ('kvbOrders', 'kvbReports')")), 2)
        << "no second category of the same code";
}

TEST_F(IsoNotificationSchemasTest, ASecondRunLeavesOneRowOfEachAndALaterSchemaWins)
{
    RegisterIsoNotificationSchema(kFirst);
    // Comparing full dumps catches not only duplicate rows but also a row deleted and inserted
    // again under a new id.
    const QString once = everything();
    RegisterIsoNotificationSchema(kFirst);
    EXPECT_EQ(everything(), once);

    // Counted after schema 91 and compared after schema 92: the first run has already made these
    // rows for all three types, GF652 included, so the later schema may add none.
    const int rights = count(QStringLiteral("s_users_doc_rights"));
    const int categories = count(QStringLiteral("doc_categories"));
    const int links = count(QStringLiteral("doc_category_doc_type_codes"));
    const int codes = count(QStringLiteral("order_codes"));
    RegisterIsoNotificationSchema(kSecond);
    RegisterIsoNotificationSchema(kSecond);
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, version from xml_schemas where xml_schema_id >= 91 order by 1")),
              QStringList({QStringLiteral("91|1.0"), QStringLiteral("92|2.0")}));
    // This includes 95002, whose type has no version in schema 92: the descriptor moves on
    // regardless of versions.
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id > 95000 "
                                    "order by order_desc_id")),
              QStringLiteral("92,92,92"))
        << "every descriptor points to the later schema";
    EXPECT_EQ(rows(QStringLiteral("select doc_version_id, order_desc_id, xml_schema_id from doc_versions "
                                  "where order_desc_id > 95000 order by 1")),
              QStringList({QStringLiteral("9190|95001|91"), QStringLiteral("9191|95002|91"), QStringLiteral("9200|95001|92"),
                           QStringLiteral("9201|95003|92")}))
        << "seev.031 has no version in the later schema: nothing is added for it";
    // Both links of 95001 stay active because they belong to different versions, 9190 and 9200.
    // The second sort column fixes the order of those two rows.
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, doc_version_id, print_form_id, isactive from rpt_rel_od "
                                  "where order_desc_id > 95000 order by 1, 2")),
              QStringList({QStringLiteral("95001|9190|91900|Y"), QStringLiteral("95001|9200|92000|Y"),
                           QStringLiteral("95002|9191|91901|Y"), QStringLiteral("95003|9201|92001|Y")}));
    EXPECT_EQ(count(QStringLiteral("order_codes")), codes);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where rec_id in %1").arg(ofTheTypes())), 3);
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights")), rights);
    EXPECT_EQ(count(QStringLiteral("doc_categories")), categories);
    EXPECT_EQ(count(QStringLiteral("doc_category_doc_type_codes")), links);
}

// As a step runs it: kept with the step's statements, the registration waits
// for them and leaves, ids included, what it leaves run at once.
TEST_F(IsoNotificationSchemasTest, KeptItLeavesWhatItLeavesAtOnce)
{
    const QString before = everything();
    // Taken before either run, so that both can be started from the same numbers.
    const QStringList places = sequencePlaces();
    QString after[2];
    // The flag doubles as the index: after[0] holds the result of statements run at once, after[1]
    // that of kept ones.
    for (const bool kept : {false, true}) {
        // Without this the second run would draw higher ids than the first, and the dumps would
        // differ for that reason alone.
        for (const QString& place : places)
            Scalar(place);
        BeginUpdateTransaction();
        SetDeferredStatements(kept);
        RegisterIsoNotificationSchema(kFirst);
        // The second registration works on rows the first one wrote, which in the kept run may
        // still be waiting when it starts.
        RegisterIsoNotificationSchema(kSecond);
        // Keeping is switched off before the dump, so that the waiting statements have been run by
        // the time the tables are read.
        SetDeferredStatements(false);
        after[kept] = everything();
        RollbackUpdateTransaction();
    }
    // Guards the next check: two runs that both wrote nothing would be equal as well.
    EXPECT_NE(after[false], before);
    EXPECT_EQ(after[true], after[false]);
}

TEST_F(IsoNotificationSchemasTest, ATypeWithoutVersionGetsNoVersionPrintFormOrLink)
{
    // Schema 92 alone is registered, and seev.031 has a version only in 91. Its descriptor, order
    // code and type code are still made, one of each, while everything that hangs on a version is
    // left out.
    RegisterIsoNotificationSchema(kSecond);
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 95002")), 1);
    EXPECT_EQ(count(QStringLiteral("order_codes where order_type_id = 'seev.031'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where order_type_id = 'seev.031'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 95002")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 95002")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id = 91901")), 0);
}

TEST_F(IsoNotificationSchemasTest, AnExistingOrderCodeKeepsItsNameAndFlag)
{
    // Both values differ from what a fresh registration writes, the registry's name and N, so
    // overwriting either would show.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, in_use) "
                        "values ('seev.004', 'Своё имя', 'ORDER', 'Y')"));
    RegisterIsoNotificationSchema(kFirst);
    EXPECT_EQ(rows(QStringLiteral("select order_name, in_use from order_codes where order_type_id = 'seev.004'")),
              QStringList{QStringLiteral("Своё имя|Y")});
}

TEST_F(IsoNotificationSchemasTest, TheNewLinkIsTheOnlyActivePrintFormOfItsVersion)
{
    RegisterIsoNotificationSchema(kFirst);
    // Version 9190 is turned round by hand: its registered form 91900 is switched off and a
    // foreign form 91950 becomes the active one. The template row goes in first so that the link
    // has a form to refer to.
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (91950)"));
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'N' where print_form_id = 91900"));
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, doc_version_id, print_form_id, isactive) "
                        "values (95001, 9190, 91950, 'Y')"));
    RegisterIsoNotificationSchema(kFirst);
    // Registering again switches 91900 back on and 91950 off; the foreign link is kept as
    // inactive, not deleted.
    EXPECT_EQ(rows(QStringLiteral("select print_form_id, isactive from rpt_rel_od where order_desc_id = 95001 order by 1")),
              QStringList({QStringLiteral("91900|Y"), QStringLiteral("91950|N")}));
}

TEST_F(IsoNotificationSchemasTest, AnUnknownSchemaIsRefusedBeforeAnythingIsWritten)
{
    const QString before = everything();
    // Only 91 and 92 were added, so the registry's GetSchemaByID returns null for 93.
    EXPECT_EQ(ErrorOf([] { RegisterIsoNotificationSchema(93); }),
              QStringLiteral("Схема уведомлений ISO 20022 с идентификатором 93 не зарегистрирована"));
    EXPECT_EQ(everything(), before);
}

TEST_F(IsoNotificationSchemasTest, OrderViewsGoOnlyForOrderTypes)
{
    RegisterIsoNotificationSchema(kFirst);
    // The whole row is cast to text, so a change in any column of the chain's own pages would be
    // noticed, not just a missing page.
    const QString chainPages = Column(QStringLiteral("select t::text from order_views t where order_desc_id < 95000 order by 1"));
    // With no such pages the final comparison would hold for two empty texts and prove nothing.
    ASSERT_FALSE(chainPages.isEmpty());
    // 95001 has two pages, so deletion must take every page of a descriptor. 95003 is an order
    // type without a version in the registered schema and must lose its page too.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values"
                        " (95001, 'regform', 0), (95001, 'history', 3), (95002, 'regform', 0), (95003, 'regform', 0)"));
    DeleteIsoOrderViews();
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from order_views where order_desc_id > 95000 order by 1")),
              QStringLiteral("95002"));
    EXPECT_EQ(Column(QStringLiteral("select t::text from order_views t where order_desc_id < 95000 order by 1")), chainPages)
        << "the pages of the chain's own descriptors stay";
}

} // namespace
