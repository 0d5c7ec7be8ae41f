#include "ErrorOf.h"
#include "RegistrationTablesFixture.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every repository message code with its descriptor id, in the order of set 7.
const struct
{
    const char* code;
    int id;
} kCodes[] = {
    {"CM001", 807}, {"CM002", 808}, {"CM003", 842}, {"CM004", 809}, {"CM010", 800}, {"CM011", 818}, {"CM015", 221},
    {"CM016", 238}, {"CM017", 239}, {"CM021", 801}, {"CM022", 819}, {"CM023", 820}, {"CM024", 821}, {"CM031", 822},
    {"CM032", 823}, {"CM033", 824}, {"CM034", 825}, {"CM041", 802}, {"CM042", 826}, {"CM043", 827}, {"CM044", 828},
    {"CM045", 829}, {"CM046", 830}, {"CM047", 831}, {"CM048", 832}, {"CM051", 833}, {"CM052", 834}, {"CM053", 835},
    {"CM054", 836}, {"CM061", 837}, {"CM062", 838}, {"CM071", 839}, {"CM072", 840}, {"CM081", 841}, {"CM091", 803},
    {"CM092", 804}, {"CM093", 805}, {"CM094", 806}, {"RM001", 810}, {"RM002", 811}, {"RM003", 812}, {"RM004", 813},
    {"RM005", 814}, {"RM006", 815}, {"RM007", 816}, {"RM009", 222}, {"RM010", 849},
};

const QString kSet1 = QStringLiteral(
    "CM001:807,CM002:808,CM003:842,CM004:809,CM010:800,CM011:818,CM021:801,CM022:819,CM023:820,CM024:821,"
    "CM031:822,CM032:823,CM033:824,CM034:825,CM041:802,CM042:826,CM043:827,CM044:828,CM045:829,CM046:830,"
    "CM047:831,CM048:832,CM051:833,CM052:834,CM053:835,CM054:836,CM061:837,CM062:838,CM071:839,CM072:840,"
    "CM081:841,CM091:803,CM092:804,CM093:805,RM001:810,RM002:811,RM003:812,RM004:813,RM005:814,RM006:815,RM007:816");
const QString kSet6 = QStringLiteral(
    "CM001:807,CM002:808,CM003:842,CM004:809,CM010:800,CM011:818,CM021:801,CM022:819,CM023:820,CM024:821,"
    "CM031:822,CM032:823,CM033:824,CM034:825,CM041:802,CM042:826,CM043:827,CM044:828,CM045:829,CM046:830,"
    "CM047:831,CM048:832,CM051:833,CM052:834,CM053:835,CM054:836,CM061:837,CM062:838,CM071:839,CM072:840,"
    "CM081:841,CM092:804,CM093:805,CM094:806,RM001:810,RM002:811,RM003:812,RM004:813,RM005:814,RM006:815,RM007:816,"
    "RM009:222,RM010:849");
const QString kSet7 = QString(kSet6).replace(QStringLiteral("CM011:818,"),
                                              QStringLiteral("CM011:818,CM015:221,CM016:238,CM017:239,"));

// The descriptors of every message code, active, and the schemas 30 and 31.
class RepozitDocumentsTest : public RegistrationTablesFixture
{
protected:
    void SetUp() override
    {
        RegistrationTablesFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString script;
        for (const auto& c : kCodes)
            script += QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive, xml_template_id) "
                                     "values (%1, '%2', 'Y', -1)\ngo\n")
                          .arg(c.id)
                          .arg(QString::fromLatin1(c.code));
        run(script);
        RegisterXmlSchemaVersion(30, 0, QStringLiteral("REPOZIT2"), QStringLiteral("3.0"), 200);
        RegisterXmlSchemaVersion(31, 30, QStringLiteral("REPOZIT2"), QStringLiteral("3.1"), 201);
    }

    // The codes registered for the schema, as "code:descriptor" in document version order.
    QString versionsOf(int schema) const
    {
        return list(QStringLiteral("select d.order_type_id || ':' || v.order_desc_id from doc_versions v join order_descriptors d "
                                   "on d.order_desc_id = v.order_desc_id where v.xml_schema_id = %1 order by v.doc_version_id")
                        .arg(schema));
    }

    QString setText(int set) const
    {
        QStringList codes;
        for (const TRepozitDocumentTypeDescription& d : RepozitMessageSet(set))
            codes << QStringLiteral("%1:%2").arg(QString::fromLatin1(d.code)).arg(d.orderDescId);
        return codes.join(QLatin1Char(','));
    }
};

TEST_F(RepozitDocumentsTest, SetOneGivesConsecutiveVersionsLinksAndPagesOfCmCodesOnly)
{
    EXPECT_EQ(RegisterRepozitMessageSet1(30, 200, 1000), 1041);
    EXPECT_EQ(versionsOf(30), kSet1);
    EXPECT_EQ(rows(QStringLiteral("select doc_version_id, order_desc_id from doc_versions where order_desc_id in (807, 816) "
                                  "order by 1")),
              QStringList({QStringLiteral("1000|807"), QStringLiteral("1040|816")}))
        << "CM001 first, RM007 last";
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from rpt_rel_od r join doc_versions v on "
                                               "v.doc_version_id = r.doc_version_id and v.order_desc_id = r.order_desc_id "
                                               "where r.print_form_id = 200 and r.isactive = 'Y'"))
                  .toInt(),
              41);
    EXPECT_EQ(rows(QStringLiteral("select editor_uid, page_number, doc_version_id from order_views where order_desc_id = 807 "
                                  "order by 2")),
              QStringList({QStringLiteral("rpz2_gen_editor|0|1000"), QStringLiteral("history|3|1000")}));
    EXPECT_EQ(count(QStringLiteral("order_views")), 2 * 34) << "two pages for each of the 34 CM codes";
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id between 810 and 816")), 0) << "RM codes get no pages";

    EXPECT_EQ(RegisterRepozitMessageSet1(30, 200, 1000), 1041);
    EXPECT_EQ(count(QStringLiteral("doc_versions")), 41) << "a second run adds nothing";
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od")), 41);
    EXPECT_EQ(count(QStringLiteral("order_views")), 68);
}

TEST_F(RepozitDocumentsTest, EverySetRegistersItsCodesInItsOrder)
{
    const struct
    {
        const char* name;
        std::function<int(int, int, int)> call;
        QString codes;
        int next; // 0: the set returns nothing
    } cases[] = {
        {"set 1", RegisterRepozitMessageSet1, kSet1, 1041},
        {"set 2", RegisterRepozitMessageSet2, kSet1 + QStringLiteral(",RM010:849"), 1042},
        {"set 4", RegisterRepozitMessageSet4, kSet1 + QStringLiteral(",RM010:849,CM094:806"), 1043},
        {"set 5", RegisterRepozitMessageSet5, kSet1 + QStringLiteral(",RM010:849,CM094:806,RM009:222"), 1044},
        {"set 6", [](int s, int p, int f) { RegisterRepozitMessageSet6(s, p, f); return 0; }, kSet6, 0},
        {"set 7", [](int s, int p, int f) { RegisterRepozitMessageSet7(s, p, f); return 0; }, kSet7, 0},
    };
    for (const auto& c : cases) {
        execDirect(db(), QStringLiteral("delete from order_views; delete from rpt_rel_od; delete from doc_versions"));
        EXPECT_EQ(c.call(30, 200, 1000), c.next) << c.name;
        EXPECT_EQ(versionsOf(30), c.codes) << c.name;
    }
    EXPECT_EQ(setText(3), setText(2)) << "set 3 registers the codes of set 2";
}

TEST_F(RepozitDocumentsTest, SetThreeRemovesWhatCm091HadForTheSchema)
{
    RegisterRepozitMessageSet2(30, 200, 1000);
    RegisterRepozitMessageSet2(31, 201, 2000);
    // The same schema again, under other version ids: CM091's earlier version,
    // its link and its pages must all go with it.
    EXPECT_EQ(RegisterRepozitMessageSet3(31, 201, 3000), 3042);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select isactive from order_descriptors where order_desc_id = 803")).toString(),
              QStringLiteral("N"));
    EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 803 and xml_schema_id = 31")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 803 and doc_version_id >= 2000")), 0);
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 803 and doc_version_id >= 2000")), 0);
    EXPECT_EQ(list(QStringLiteral("select doc_version_id from doc_versions where order_desc_id = 803")),
              QStringLiteral("1031"))
        << "the version of the other schema stays";
    EXPECT_EQ(count(QStringLiteral("doc_versions where xml_schema_id = 31 and doc_version_id >= 3000")), 41);
}

TEST_F(RepozitDocumentsTest, ActiveMeansExactlyOneActiveRow)
{
    run(QStringLiteral("update order_descriptors set isactive = 'N' where order_desc_id = 808\ngo\n"));
    EXPECT_TRUE(IsOrderDescriptorActive(807));
    EXPECT_FALSE(IsOrderDescriptorActive(808));
    EXPECT_FALSE(IsOrderDescriptorActive(9999));
}

TEST_F(RepozitDocumentsTest, SchemaVersionMakesThePreviousOneInactive)
{
    RegisterXmlSchemaVersion(31, 30, QStringLiteral("REPOZIT2"), QStringLiteral("3.1a"), 201);
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, schema_type, version, isactive from xml_schemas order by 1")),
              QStringList({QStringLiteral("30|REPOZIT2|3.0|N"), QStringLiteral("31|REPOZIT2|3.1a|Y")}));
    EXPECT_EQ(list(QStringLiteral("select print_form_id from rpt_templates where print_form_id > 14 order by 1")),
              QStringLiteral("200,201"))
        << "besides the forms of the first version";
}

TEST_F(RepozitDocumentsTest, AnOddProductListIsRefusedAndNothingChanges)
{
    SetRepozitProductTypes(QStringLiteral("CM010"), 800,
                           {QStringLiteral("IRS"), QStringLiteral("Процентный своп"), QStringLiteral("FX"),
                            QStringLiteral("Валютный форвард")});
    const QStringList before = rows(QStringLiteral("select code, name, in_use from rpz2_product_type order by 1"));
    EXPECT_EQ(before, QStringList({QStringLiteral("FX|Валютный форвард|Y"), QStringLiteral("IRS|Процентный своп|Y")}));

    EXPECT_EQ(ErrorOf([] {
                  SetRepozitProductTypes(QStringLiteral("CM010"), 800, {QStringLiteral("FX"), QStringLiteral("Форвард"),
                                                                         QStringLiteral("SWAP")});
              }),
              QStringLiteral("Неверно задан перечень продуктов для документа CM010"));
    EXPECT_EQ(rows(QStringLiteral("select code, name, in_use from rpz2_product_type order by 1")), before);
}

TEST_F(RepozitDocumentsTest, ProductListMarksTheRestUnused)
{
    SetRepozitProductTypes(QStringLiteral("CM010"), 800,
                           {QStringLiteral("IRS"), QStringLiteral("Своп"), QStringLiteral("FX"), QStringLiteral("Форвард")});
    SetRepozitProductTypes(QStringLiteral("CM011"), 818, {QStringLiteral("IRS"), QStringLiteral("Своп")});
    SetRepozitProductTypes(QStringLiteral("CM010"), 800,
                           {QStringLiteral("FX"), QStringLiteral("Валютный форвард"), QStringLiteral("O'NEIL"),
                            QStringLiteral("Опцион 'О'")});
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, code, name, in_use from rpz2_product_type order by 1, 2")),
              QStringList({QStringLiteral("800|FX|Валютный форвард|Y"), QStringLiteral("800|IRS|Своп|N"),
                           QStringLiteral("800|O'NEIL|Опцион 'О'|Y"), QStringLiteral("818|IRS|Своп|Y")}))
        << "renamed, left out, added with an apostrophe; the other descriptor untouched";

    SetRepozitProductTypes(QStringLiteral("CM010"), 800, {});
    EXPECT_EQ(list(QStringLiteral("select in_use from rpz2_product_type where order_desc_id = 800 order by code")),
              QStringLiteral("N,N,N"));
}

TEST_F(RepozitDocumentsTest, DocumentTypeIsRegisteredOnceWithItsEventModels)
{
    AddRepozitEventsModel(QStringLiteral("trade"), QStringLiteral("Сделка"));
    AddRepozitEventsModel(QStringLiteral("amendment"), QStringLiteral("Изменения"));
    AddRepozitEventsModel(QStringLiteral("trade"), QStringLiteral("Описание рапортуемой сделки"));
    EXPECT_EQ(rows(QStringLiteral("select code, name from rpz2_events_model order by id")),
              QStringList({QStringLiteral("trade|Описание рапортуемой сделки"), QStringLiteral("amendment|Изменения")}));
    AddDtcDesc(QStringLiteral("RPZ"), QStringLiteral("Репозитарий"));
    AddDtcDesc(QStringLiteral("RPZ"), QStringLiteral("Документы репозитария"));
    EXPECT_EQ(rows(QStringLiteral("select doc_tc_id, name from dtc_desc")), QStringList{QStringLiteral("RPZ|Документы репозитария")});

    RegisterRepozitDocument(QStringLiteral("CM100"), QStringLiteral("Анкета"), QStringLiteral("nonpublicExecutionReport"),
                            QStringLiteral("swap"), QStringLiteral("RPZ"), 900,
                            {QStringLiteral("trade"), QStringLiteral("amendment"), QStringLiteral("unknown")});
    RegisterRepozitDocument(QStringLiteral("CM100"), QStringLiteral("Анкета сделки"),
                            QStringLiteral("nonpublicExecutionReport"), QStringLiteral("option"), QStringLiteral("RPZ"), 900,
                            {QStringLiteral("amendment")});
    EXPECT_EQ(rows(QStringLiteral("select order_name, out_form, doc_type, hde_def_period, hde_max_period, in_use "
                                  "from order_codes where order_type_id = 'CM100'")),
              QStringList{QStringLiteral("Анкета сделки|option|REPOZIT2|0|0|Y")});
    const int templateId = valueDirect(db(), QStringLiteral("select xml_template_id from xml_templates "
                                                            "where xml_template_name = 'nonpublicExecutionReport' "
                                                            "and xml_template_version = 1 and xml_version = '1'"))
                               .toInt();
    ASSERT_GT(templateId, 0);
    EXPECT_EQ(rows(QStringLiteral("select order_type_id, template_id, coalesce(print_form_id::text, 'null'), editor_version, "
                                  "isactive, xml_template_id from order_descriptors where order_desc_id = 900")),
              QStringList{QStringLiteral("CM100|-1|null|1|Y|%1").arg(templateId)});
    EXPECT_EQ(rows(QStringLiteral("select doc_tc_id, order_type_id from doc_type_categories")),
              QStringList{QStringLiteral("RPZ|CM100")});
    EXPECT_EQ(count(QStringLiteral("xml_templates")), 1);
    EXPECT_EQ(list(QStringLiteral("select m.code from rpz2_ref_events_model r join rpz2_events_model m "
                                  "on m.id = r.events_model_id where r.order_desc_id = 900")),
              QStringLiteral("amendment"))
        << "the second call's models replace the first's";
}

TEST_F(RepozitDocumentsTest, RightsGoThroughTheProcedureForEveryCategory)
{
    addGroups({QStringLiteral("Администраторы"), QStringLiteral("Контролеры"), QStringLiteral("Операционисты")});
    run(QStringLiteral("insert into doc_categories (code) values ('rpzDocs'), ('RPZDocFlow')\ngo\n"));
    AddRepozitRights(QStringLiteral("CM001"), {QStringLiteral("rpzDocs"), QStringLiteral("RPZDocFlow")});
    AddRepozitRights(QStringLiteral("CM001"), {QStringLiteral("rpzDocs")});
    EXPECT_EQ(rows(QStringLiteral("select doc_type, order_type_id from doc_type_code_reference")),
              QStringList{QStringLiteral("REPOZIT2|CM001")});
    EXPECT_EQ(list(QStringLiteral("select c.code from doc_category_doc_type_codes l join doc_categories c "
                                  "on c.doc_category_id = l.doc_category_id order by 1")),
              QStringLiteral("RPZDocFlow,rpzDocs"));
    EXPECT_EQ(list(QStringLiteral("select g.group_name from s_users_doc_rights r join s_groups g on g.group_id = r.group_id "
                                  "order by 1")),
              QStringLiteral("Администраторы,Контролеры"));
    EXPECT_NE(ErrorOf([] { AddRepozitRights(QStringLiteral("CM002"), {QStringLiteral("noSuchCategory")}); }),
              QStringLiteral("(no error)"));
}

} // namespace
