// Versions 88 and 89: the additional fields of transit documents and the new
// format versions of orders 35, 35/1, 37, 36, 16, 16/1, 16/2 and 16/3.
#include "ChainStepTest.h"

// Runs steps 88 and 89 on a migrated database and reads the result back with queries. The new
// order formats are filled by copying the settings of the formats before them, so the fixture
// seeds those sources first and its helpers turn the pages, links and checks of one descriptor
// into a single string. Source and copy can then be compared as text. Version 89 is always run
// after 88 and is expected to leave the registrations as 88 made them. The other tests cover new
// columns, a view that writes fractions and a renaming that must spare edited text.
extern "C" void UpdateVersion88();
extern "C" void UpdateVersion89();

namespace {

// The database stands at version 87 when a test starts, so 88 is the next step in turn and each
// test has to run it itself.
class UpdateVersion88Test : public ChainStepTest<87>
{
protected:
    // The previous format's settings that the new one takes: pages, checks and
    // statement links (kept where the chain already made them).
    void givePreviousFormat(int desc, const char* type, const char* editor, const char* xmlId, const char* rptId,
                            const char* cpyId)
    {
        // "On conflict do nothing" keeps a row the chain already made, so the seeded name counts
        // only where there was none.
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('%1', 'формат') on conflict do nothing")
                 .arg(QLatin1String(type)));
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (%1, '%2', 'Y') "
                            "on conflict do nothing")
                 .arg(desc)
                 .arg(QLatin1String(type)));
        // Page 1 must carry the format's own editor: the test finds the copied page by swapping
        // that editor's id for the new one.
        Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, 'regform', 0), "
                            "(%1, '%2', 1) on conflict do nothing")
                 .arg(desc)
                 .arg(QLatin1String(editor)));
        // F88 stands for an ordinary field. BASE_ON and BASED_DATE are seeded because two of the
        // new formats must not take them over, which could not be seen if the source had none.
        Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                            "(%1, '1', 'F88', 'Y', 5, 'поле'), (%1, '1', 'BASE_ON', 'Y', 5, 'основание'), "
                            "(%1, '1', 'BASED_DATE', 'N', 0, 'дата') on conflict do nothing")
                 .arg(desc));
        // The condition looks at the kind and not at the id, so a descriptor that already has an
        // XML text gets no second one beside it. The number fills both places of %1 first, then id
        // and kind go in together as %2 and %3.
        for (const auto& [id, kind] : {std::pair{xmlId, "XML"}, std::pair{rptId, "RPT"}, std::pair{cpyId, "CPY"}})
            Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) select %1, '%2', '%3', 0 "
                                "where not exists (select 1 from SQL_descriptors where order_desc_id = %1 and SQL_TYPE = '%3')")
                     .arg(desc)
                     .arg(QLatin1String(id), QLatin1String(kind)));
    }

    // Descriptors 331 and 332 are sources too, for 334 and 333, but they are not seeded here
    // because the step itself creates them.
    void givePreviousFormats()
    {
        givePreviousFormat(150, "35", "35_5", "XML35_v5", "report35_5", "copy35_5");
        givePreviousFormat(151, "35/1", "351_5", "XML35_v5", "report35_5", "copy35_5");
        givePreviousFormat(152, "37", "37_5", "XML35_v5", "report35_5", "copy35_5");
        givePreviousFormat(153, "36", "36_5", "XML36_v5", "report36_5", "copy36_5");
        givePreviousFormat(6, "16", "16_1", "XML10", "report10", "order10_copy");
        givePreviousFormat(7, "16/1", "161_1", "XML10", "report10", "order10_copy");
        givePreviousFormat(110, "16/2", "162_4", "xml170_2", "report170_4", "o170_4_cpy");
        givePreviousFormat(111, "16/3", "163_4", "xml170_2", "report170_4", "o170_4_cpy");
    }

    // Gives for example "regform|0,35_5|1". concat_ws leaves out a null doc_version_id instead of
    // making the whole row null. Rows are sorted by page and then by editor, so a renamed editor
    // must keep its place among the editors of the same page for the comparison to hold.
    QString pages(int desc) const
    {
        return Column(QStringLiteral("select concat_ws('|', editor_uid, page_number, doc_version_id) from order_views where "
                                     "order_desc_id = %1 order by page_number, editor_uid, doc_version_id")
                          .arg(desc));
    }
    // Other kinds of text are filtered out. Sorting by kind yields CPY, RPT, XML, the order in
    // which the expected strings of the cases are written.
    QString links(int desc) const
    {
        return Column(QStringLiteral("select concat_ws('|', SQL_TYPE, SQL_ID) from SQL_descriptors where order_desc_id = %1 and "
                                     "SQL_TYPE in ('XML', 'RPT', 'CPY') order by SQL_TYPE, SQL_ID")
                          .arg(desc));
    }
    // With withoutBase the three fields about the order's basis are left out, compared in upper
    // case so that the spelling of the stored name does not matter. The clause goes in as %2,
    // which is empty otherwise.
    QString checks(int desc, bool withoutBase = false) const
    {
        return Column(QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from order_checks "
                                     "where order_desc_id = %1%2 order by variant, field_name")
                          .arg(desc)
                          .arg(withoutBase ? QStringLiteral(" and upper(field_name) not in ('BASE_ON', 'BASED_DATE', 'BASED_NUMB')")
                                           : QString()));
    }
};

// Proves two things in turn: that version 89 repeats the registration of 88 without a trace, and
// that each new descriptor equals its source apart from its own ids.
TEST_F(UpdateVersion88Test, NewFormatVersionsTakeThePreviousSettingsOnceWithTheirOwnIds)
{
    // Has to come before the step, which copies whatever the source descriptors hold at that
    // moment.
    givePreviousFormats();
    RunStep(&UpdateVersion88);
    // The snapshot lies between the two steps. Both dumps must name the same tables in the same
    // order, or they differ for a reason that has nothing to do with the step.
    const QString after88 = dump({"order_descriptors", "order_views", "order_checks", "sec_checks", "SQL_descriptors", "SQLs",
                                  "rpt_rel_od", "rpt_templates", "xml_templates", "help_files"});
    RunStep(&UpdateVersion89);
    EXPECT_EQ(storedVersion(), QStringLiteral("89"));
    EXPECT_EQ(dump({"order_descriptors", "order_views", "order_checks", "sec_checks", "SQL_descriptors", "SQLs", "rpt_rel_od",
                    "rpt_templates", "xml_templates", "help_files"}),
              after88)
        << "the second registration deletes and copies the same settings again";

    // source is the descriptor whose pages and checks the new one must match. oldEditor and
    // newEditor are the one difference allowed between their pages.
    struct Case {
        int desc;
        int source;
        const char* type;
        const char* oldEditor;
        const char* newEditor;
        int printForm;
        const char* templ; // name|xml version
        const char* links;
    };
    // Two formats are copied in two stages: 110 to 331 to 334 for 16/2, and 111 to 332 to 333 for
    // 16/3. Mind that the last ids run against the order of the types. 334 shares print form 75
    // and the texts of 331, while 333 has print form 76, template version 4 and texts of its own.
    const Case cases[] = {
        {325, 150, "35", "35_5", "35_6", 72, "MF035|6", "CPY|copy35_6,RPT|report35_6,XML|XML35_v6"},
        {326, 151, "35/1", "351_5", "351_6", 72, "MF035|6", "CPY|copy35_6,RPT|report35_6,XML|XML35_v6"},
        {327, 152, "37", "37_5", "37_6", 72, "MF035|6", "CPY|copy35_6,RPT|report35_6,XML|XML35_v6"},
        {328, 6, "16", "16_1", "16_2", 73, "MF010|2", "CPY|copy10_2,RPT|report10_2,XML|XML10_v2"},
        {329, 7, "16/1", "161_1", "161_2", 73, "MF010|2", "CPY|copy10_2,RPT|report10_2,XML|XML10_v2"},
        {330, 153, "36", "36_5", "36_6", 74, "MF036|6", "CPY|copy36_6,RPT|report36_6,XML|XML36_v6"},
        {331, 110, "16/2", "162_4", "162_5", 75, "MF170|3", "CPY|o170_5_cpy,RPT|report170_5,XML|xml170_3"},
        {332, 111, "16/3", "163_4", "163_5", 75, "MF170|3", "CPY|o170_5_cpy,RPT|report170_5,XML|xml170_3"},
        {334, 331, "16/2", "162_5", "162_6", 75, "MF170|3", "CPY|o170_5_cpy,RPT|report170_5,XML|xml170_3"},
        {333, 332, "16/3", "163_5", "163_6", 76, "MF170|4", "CPY|o170_6_cpy,RPT|report170_6,XML|xml170_4"},
    };
    for (const Case& c : cases) {
        // For 325 this reads "35|N|MF035|6". The N matters, as a new format is registered but not
        // yet active. The inner join gives no row if the template id leads nowhere, which fails
        // the comparison too.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, t.xml_template_name, t.xml_version) "
                                      "from order_descriptors od join xml_templates t on t.xml_template_id = od.xml_template_id "
                                      "where od.order_desc_id = %1")
                           .arg(c.desc)),
                  QStringLiteral("%1|N|%2").arg(QLatin1String(c.type), QLatin1String(c.templ)))
            << c.desc;
        // The source's pages with the editor swapped are the expected value: "regform|0,35_5|1"
        // becomes "regform|0,35_6|1".
        EXPECT_EQ(pages(c.desc), pages(c.source).replace(QLatin1String(c.oldEditor), QLatin1String(c.newEditor))) << c.desc;
        // Guards the line above, which would also pass if source and copy were both without pages.
        EXPECT_TRUE(pages(c.desc).contains(QLatin1String(c.newEditor))) << c.desc;
        EXPECT_EQ(links(c.desc), QLatin1String(c.links)) << c.desc;
        // A second print form would add another entry to the list, so this also proves there is
        // exactly one.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, isactive) from rpt_rel_od where order_desc_id = %1")
                             .arg(c.desc)),
                  QStringLiteral("%1|Y").arg(c.printForm))
            << c.desc;
        // The new formats of orders 16 and 16/1 are the two that drop the basis fields.
        const bool withoutBase = c.desc == 328 || c.desc == 329;
        EXPECT_EQ(checks(c.desc), checks(c.source, withoutBase)) << c.desc;
        // Makes sure the filter had something to remove: the other eight copies must still hold
        // BASE_ON.
        EXPECT_EQ(checks(c.desc).contains(QStringLiteral("BASE_ON")), !withoutBase) << c.desc;
    }
    // These texts take the document number through a %d place-holder, so a text stored without it
    // could not be run for a given document.
    for (const char* id : {"XML35_v6", "report35_6", "copy35_6", "XML10_v2", "report10_2", "copy10_2", "xml170_3", "xml170_4",
                           "report170_5", "report170_6", "o170_5_cpy", "o170_6_cpy", "xml36_v6", "report36_6", "copy36_6"})
        EXPECT_TRUE(text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = '%1'").arg(QLatin1String(id)))
                        .contains(QStringLiteral("%d")))
            << id;
    // Still one row after two steps, so the help file is not added again by 89.
    EXPECT_EQ(count(QStringLiteral("help_files where help_id = 'ORD163_NZP'")), 1);
    // The same five numbers appear as printForm in the cases above; a new print form has to be
    // added in both places.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_templates where print_form_id between 72 and 76 order by 1")),
              QStringLiteral("72,73,74,75,76"));
}

TEST_F(UpdateVersion88Test, NewBodyColumnsAndTheMergeDirection)
{
    RunStep(&UpdateVersion88);
    struct Case {
        const char* table;
        const char* column;
    };
    // union_direction comes last because it is the one column whose default is checked as well.
    const Case cases[] = {{"order10", "pack_num"},        {"order10", "order_num_pack"}, {"order10", "order_count_pack"},
                          {"order10", "deal_reference"},  {"order10", "date_deal"},      {"order170", "pack_num"},
                          {"order170", "order_num_pack"}, {"order170", "order_count_pack"}, {"order35", "deal_reference"},
                          {"order35", "date_deal"},       {"order36", "deal_reference"}, {"order36", "date_deal"},
                          {"order170", "union_direction"}};
    for (const Case& c : cases)
        EXPECT_TRUE(hasColumn(QLatin1String(c.table), QLatin1String(c.column))) << c.table << "." << c.column;
    // PostgreSQL reports a default as an expression with its cast, so the expected text includes
    // the type and changes if the column's type does. current_schema() keeps tables of the same
    // name in other schemas out.
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'order170' and column_name = 'union_direction'")),
              QStringLiteral("'N'::character varying"));
}

TEST_F(UpdateVersion88Test, AdditionalFieldsViewWritesTheFraction)
{
    RunStep(&UpdateVersion88);
    // numerator is a piece of SQL with its own quotes, so that null can be passed as well as a
    // string. id is filled in while inserting, which is why the array is not const.
    struct Case {
        const char* numerator;
        const char* expected;
        int id;
    };
    // With quantity 10 and denominator 3, numerator 1 gives "10 и 1/3". An empty or null numerator
    // gives plain "10", although the denominator is there.
    Case cases[] = {{"'1'", "10 и 1/3", 0}, {"''", "10", 0}, {"null", "10", 0}};
    for (Case& c : cases) {
        // The transit document refers to this row by its doc_id, so the document is made first and
        // its new number is read back.
        const int doc = Scalar(QStringLiteral("insert into documents (doc_type) values ('TRANZIT') returning doc_id")).toInt();
        c.id = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, STORE_IN_KVB, ENCRYPTED, DELIVERY_TIMED_OUT) values "
                                     "(%1, 'N', 'N', 'N') returning tranzit_doc_id")
                          .arg(doc))
                   .toInt();
        // The numerator goes in unquoted as %2 because it brings its own quotes.
        Exec(QStringLiteral("insert into tranzit_doc_add_fields (tranzit_doc_id, quantity_bcd, fraction_numerator, "
                            "fraction_denominator, rep_form) values (%1, '10', %2, '3', 'R')")
                 .arg(c.id)
                 .arg(QLatin1String(c.numerator)));
    }
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select quantity_bcd from v_tranzit_doc_add_fields where tranzit_doc_id = %1")
                           .arg(c.id)),
                  QString::fromUtf8(c.expected))
            << c.numerator;
    // Version 89 runs over the same rows, and the view must still exist and write the fraction the
    // same way.
    RunStep(&UpdateVersion89);
    EXPECT_EQ(text(QStringLiteral("select quantity_bcd from v_tranzit_doc_add_fields where tranzit_doc_id = %1").arg(cases[0].id)),
              QStringLiteral("10 и 1/3"));
}

TEST_F(UpdateVersion88Test, MoscowServicePlaceIsRenamedOnlyFromItsFirstText)
{
    // Here a conflict updates the row, unlike in the seeds above: the old text must be in place
    // even if the chain has already stored another one.
    Exec(QStringLiteral("insert into o_serv_place (servplace, description) values ('M', 'Москва (ДКВБ)'), ('S', 'Самара') "
                        "on conflict (servplace) do update set description = excluded.description"));
    RunStep(&UpdateVersion88);
    RunStep(&UpdateVersion89);
    // Sorted by place, M comes first with its new text. S shows that other places are left alone.
    EXPECT_EQ(Column(QStringLiteral("select description from o_serv_place where servplace in ('M', 'S') order by servplace")),
              QStringLiteral("Москва (КВБ),Самара"));
    // A text someone has chosen since then is no longer the old one, so running the step again
    // must not overwrite it.
    Exec(QStringLiteral("update o_serv_place set description = 'Главный офис' where servplace = 'M'"));
    RunStep(&UpdateVersion89);
    EXPECT_EQ(text(QStringLiteral("select description from o_serv_place where servplace = 'M'")), QStringLiteral("Главный офис"));
}

} // namespace
