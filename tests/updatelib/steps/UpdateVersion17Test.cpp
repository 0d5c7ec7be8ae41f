// Version 17: transit documents with their tables, categories and vocabulary,
// links between documents, and the new formats of orders 40 to 48, 16/4, the
// order-17 family and orders 35 to 38.
#include "ChainStepTest.h"

#include "core/text/FormatText.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Declared by hand with C linkage, so the name here must stay the same as the one the step is
// defined under; a mismatch shows up only when linking.
extern "C" void UpdateVersion17();

namespace {

// The argument 16 is the version the database stands at before a test runs the step, and the one
// it must still carry after a failed run.
class UpdateVersion17Test : public ChainStepTest<16>
{
protected:
    // The rows of everything the step writes.
    QString dump() const
    {
        // The qualified name is needed because this dump() hides the one of the base class that
        // takes the table list. The repeat tests compare two such texts, so a table missing from
        // the list is not covered by them: tranzit_docs and the order body tables are not here,
        // and a new table filled by the step has to be added.
        return ChainStepTest::dump(
            {"order_codes", "order_descriptors", "order_views", "SQL_descriptors", "order_checks", "rpt_templates",
              "dbf_templates", "SQLs", "doc_categories", "doc_list_columns", "doc_filters", "doc_status", "doc_types",
              "df_rel_types", "dd_rel_types", "doc_doc", "file_types", "s_permissions", "s_perm_items", "o_sec_list",
              "o_rep_forms", "doc_type2status", "o_oper_mode", "trzt_agr_order_rel", "tranzit_agrement_text",
              "clearing_organizations"});
    }

    bool tableExists(const QString& table) const
    {
        // to_regclass gives null for an unknown name instead of raising an error, so a missing
        // table comes back as a plain false.
        return Scalar(QStringLiteral("select to_regclass('%1') is not null").arg(table)).toBool();
    }

    // A document of the kind with its status and keep status; its id.
    int addDocument(const QString& docType, const QString& status, const QString& keep) const
    {
        // Number and date are the same for each document, so tests can tell documents apart only
        // by the returned id. The insert returns that id itself, which saves a second query that
        // would have nothing unique to search by.
        return Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status, doc_num, doc_date) "
                                     "values ('%1', '%2', '%3', 'N1', '2024-01-01') returning doc_id")
                          .arg(docType, status, keep))
            .toInt();
    }

    // The stored statement with its place-holders filled.
    QString storedSql(const QString& sqlId, const QVariantList& args) const
    {
        // The text is read from the database and not from the step's source, so what gets tested
        // is what was really stored. The arguments must come in the order of the statement's
        // place-holders: one document id for the selects, and table, new id, table, old id for the
        // copy statements.
        const QString text = Scalar(QStringLiteral("select SQL_str from SQLs where SQL_ID = '%1'").arg(sqlId)).toString();
        return FormatText(text, args);
    }

    // Runs a select and returns its rows, columns joined by "|".
    QStringList selectRows(const QString& sql) const
    {
        QSqlQuery q(db());
        // The exception carries the statement and the database's own message. Without it a stored
        // statement that does not run would look like one that found no rows, and the tests that
        // expect an empty result would pass.
        if (!q.exec(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        QStringList out;
        while (q.next()) {
            QStringList values;
            // A null is written as the word NULL so that it differs from an empty string. The
            // tests rely on this: order40_2 must return NULL for an open_close of 0, while
            // transpawn_3 must return an empty text for a missing sum.
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(UpdateVersion17Test, StampsVersion17)
{
    RunStep(&UpdateVersion17);
    EXPECT_EQ(storedVersion(), QStringLiteral("17"));
}

TEST_F(UpdateVersion17Test, RegistersEachNewFormatWithItsBodyTemplatesAndState)
{
    RunStep(&UpdateVersion17);
    const struct
    {
        int id;
        const char* expected; // type|body|template|print form|editor version|active
    } cases[] = {
        {57, "KVB0STND|NULL|18|999|1|Y"}, {58, "2SELL_RU|NULL|18|16|1|Y"},  {59, "2SELL_CU|NULL|18|17|1|Y"},
        {60, "40|order40|19|18|1|N"},     {61, "41|order40|19|18|1|N"},     {65, "48|order40|19|18|1|N"},
        {66, "16/4|order164|20|19|1|N"},  {67, "17/0|order170|21|20|1|N"},  {70, "17/3|order170|21|20|1|N"},
        {76, "16/3|order170|21|20|1|N"},  {77, "35|order35|22|21|1|N"},     {79, "37|order35|22|21|1|N"},
        {80, "36|order36|23|22|1|N"},     {82, "38/1|order36|23|22|1|N"},
    };
    // concat_ws skips nulls, so a descriptor without a body table needs the coalesce. Without it
    // descriptor 57 would read KVB0STND|18|999|1|Y, with the later values moved one place to the
    // left.
    for (const auto& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_type_id, coalesce(body_table, 'NULL'), template_id, "
                                        "print_form_id, editor_version, isactive) from order_descriptors where "
                                        "order_desc_id = %1")
                             .arg(c.id)),
                  QString::fromUtf8(c.expected))
            << "descriptor " << c.id;
    // Column joins the rows with commas, so the expected text follows the sort by order_type_id:
    // 16/4, 2SELL_CU, 2SELL_RU, KVB0STND. That is why the currency agreement stands before the
    // rouble one.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_name, period, doc_type) from order_codes where "
                                    "order_type_id in ('2SELL_RU', '2SELL_CU', 'KVB0STND', '16/4') order by order_type_id")),
              QStringLiteral("Поручение на возврат денежных средств|90|ORDER,Договор купли-продажи (валюта)|0|TRANZIT,"
                             "Договор купли-продажи (рубли)|0|TRANZIT,Нетипизированный документ|0|TRANZIT"));
    // Counts over the whole table, so codes registered by earlier versions must have received a
    // document kind as well, not just the new ones.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_codes where doc_type is null")).toInt(), 0);
}

TEST_F(UpdateVersion17Test, NewFormatsGetTheSettingsOfTheOldOnesWithTheirOwnEditPage)
{
    // The pages and links of the formats they follow, as the earlier versions left them.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values "
                        "(46, 'regform', 0), (46, '170_2', 1), (49, '172_2', 1), (13, '351_1', 1), (20, '41_1', 1), "
                        "(17, '381_1', 1) on conflict do nothing"));
    // The links of the source descriptors are cleared and set anew, so the exact lists expected
    // below do not depend on what earlier versions stored. Descriptor 46 is the source for 67, 12
    // for 77 and 21 for 62.
    Exec(QStringLiteral("delete from SQL_descriptors where order_desc_id in (46, 12, 21)"));
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values "
                        "(46, 'transpawn_2', 'TRN', 0), (46, 'o170_2_cpy', 'CPY', 0), (46, 'report170_2', 'RPT', 1), "
                        "(12, 'trans35', 'TRN', 0), (21, 'order40', 'DBF', 0)"));

    RunStep(&UpdateVersion17);

    // The absent pages matter as much as the present ones. Descriptor 67 takes over regform from
    // 46 unchanged, but has 170_3 in place of 170_2; a step that only added the new page would
    // leave both and fail on the line with false.
    const struct
    {
        int id;
        const char* page;
        bool present;
    } pages[] = {
        {67, "regform", true}, {67, "170_3", true}, {67, "170_2", false}, {70, "173_3", true}, {70, "172_2", false},
        {78, "35_2", true},    {78, "351_1", false}, {61, "41_2", true},  {61, "41_1", false}, {82, "36_2", true},
        {82, "381_1", false},  {59, "trz_agr_text", true}, {59, "trz_history", true}, {66, "164_1", true},
    };
    for (const auto& p : pages)
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_views where order_desc_id = %1 and editor_uid = '%2'")
                             .arg(p.id)
                             .arg(QString::fromLatin1(p.page)))
                      .toInt(),
                  p.present ? 1 : 0)
            << "descriptor " << p.id << " page " << p.page;

    // The copied links keep their purpose and number and change only the statement: transpawn_2
    // with TRN and 0 becomes transpawn_3 with TRN and 0. The rows sort by the joined text, hence
    // CPY, RPT, TRN.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_TYPE, NUM, SQL_ID) from SQL_descriptors where "
                                    "order_desc_id = 67 order by 1")),
              QStringLiteral("CPY|0|o170_3_cpy,RPT|1|report170_3,TRN|0|transpawn_3"));
    // The source descriptor must still have its own three statements. A step that changed the
    // links in place, instead of changing the copies, would fail here.
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQL_descriptors where order_desc_id = 46 order by 1")),
              QStringLiteral("o170_2_cpy,report170_2,transpawn_2"));
    // Descriptor 12 was given a single TRN link, so the CH2 check on 77 does not come from the
    // copy; the step adds it itself.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_TYPE, SQL_ID) from SQL_descriptors where "
                                    "order_desc_id = 77 order by 1")),
              QStringLiteral("CH2|o35_reestr,TRN|trans35_2"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQL_descriptors where order_desc_id = 62")), QStringLiteral("order40_2"));
}

TEST_F(UpdateVersion17Test, SaleAgreementsCheckTheirFieldsWithTheseCaptions)
{
    RunStep(&UpdateVersion17);
    // Captions are compared letter for letter, so changing one in the step means changing it here
    // too. A length of 0 is an expected value like the others: with_bp_code must give 1|Y|0 and
    // then its caption.
    const struct
    {
        const char* field;
        int length;
        const char* caption;
    } cases[] = {
        {"with_bp_code", 0, "Код реквизитов Продавца"},
        {"with_section_code", 17, "Раздел счета деро Продавца"},
        {"dep_acc_ow_code", 12, "Владелец счета депо зачисления"},
        {"deal_price", 0, "Сумма сделки (включая накопленный купонный доход)"},
        {"Doc_Num", 0, "Исходящий №"},
        {"RECIPIENT_CODE", 12, "Получатель"},
    };
    for (int desc : {58, 59})
        for (const auto& c : cases)
            EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, required, length, caption) from order_checks "
                                            "where order_desc_id = %1 and field_name = '%2'")
                                 .arg(desc)
                                 .arg(QString::fromLatin1(c.field))),
                      QStringLiteral("1|Y|%1|%2").arg(c.length).arg(QString::fromUtf8(c.caption)))
                << "descriptor " << desc << " field " << c.field;
    // The table above samples six fields; the total catches a check that was added or lost outside
    // that sample.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_checks where order_desc_id = 59")).toInt(), 19);
    // Here the full list of the descriptor is compared, so a fifth check on 66 would fail as
    // surely as a missing one.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, length, caption) from order_checks "
                                    "where order_desc_id = 66 order by field_name")),
              QStringLiteral("BIC|0|БИК/BIC SWIFT,CURRENCY_C|3|Код валюты,FACIAL_ACC|0|Лицевой счет,"
                             "OW_ACC|0|Номер счета владельца"));
}

TEST_F(UpdateVersion17Test, InformationRequestsGetReportFormsAndTheirCheckVariants)
{
    // Descriptor 18 gets one check in variant 1, and descriptor 60 must end up with the same field
    // in variants 1, D and M. The two added variants carry the letters of the report forms D and
    // M. If an earlier version already stored the row, the insert leaves it alone.
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(18, '1', 'DEPO_ACC_C', 'Y', 12, 'Счет депо') on conflict do nothing"));
    RunStep(&UpdateVersion17);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', rep_form, order_type, description) from o_rep_forms "
                                    "where rep_form in ('D', 'M') order by 1")),
              QStringLiteral("D|40|Стандартный по счету,D|41|Стандартный по счету,M|40|Стандартный ежемесячный по счету,"
                             "M|41|Стандартный ежемесячный по счету"));
    EXPECT_EQ(Column(QStringLiteral("select variant from order_checks where order_desc_id = 60 and field_name = "
                                    "'DEPO_ACC_C' order by 1")),
              QStringLiteral("1,D,M"));
    EXPECT_EQ(Column(QStringLiteral("select description from o_sec_list where sec_list = 'D'")),
              QStringLiteral("Раздельно бумаги, обращающиеся на ОРЦБ и другие"));
}

TEST_F(UpdateVersion17Test, TransitCategoriesWithTheirColumnsAndFilters)
{
    RunStep(&UpdateVersion17);
    // The first number of the expected text is the parent, which gives the tree: 50 is the root,
    // 51, 52, 53, 57 and 58 hang below it, and 54 to 56 below 53. Sort orders count within one
    // parent, so 51 and 55 may both have 2.
    const struct
    {
        int id;
        const char* expected; // parent|caption|sort|type
        int columns;
    } cases[] = {
        {50, "NULL|ВИРЕЛ КВБ. Транзит документов|5|TRANZIT", 5}, {51, "50|Исходящие документы|2|TRANZIT", 5},
        {52, "50|Входящие документы|3|TRANZIT", 5},          {53, "50|Электронные договоры|1|TRANZIT", 6},
        {54, "53|Заключаемые|1|TRANZIT", 6},                 {55, "53|Акцептованные|2|TRANZIT", 6},
        {56, "53|Просроченные|3|TRANZIT", 6},                {57, "50|Удаленные|4|TRANZIT", 5},
        {58, "50|Архив|5|TRANZIT", 5},
    };
    for (const auto& c : cases) {
        // The root has no parent, and concat_ws would drop the null; the coalesce keeps the
        // caption in second place.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', coalesce(parent_category_id::text, 'NULL'), caption, "
                                        "sort_order, doc_type) from doc_categories where doc_category_id = %1")
                             .arg(c.id)),
                  QString::fromUtf8(c.expected))
            << "category " << c.id;
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_list_columns where doc_category_id = %1").arg(c.id)).toInt(),
                  c.columns)
            << "category " << c.id;
        // Categories 50 to 55 have both filters and 56 to 58 have none. With no rows Column gives
        // an empty text, which equals the null QString on the other side.
        EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by 1").arg(c.id)),
                  c.id <= 55 ? QStringLiteral("Date,Status") : QString())
            << "category " << c.id;
    }
    // RECIPIENT_DELIV_TIME is expected after order_name, which holds only while field_name sorts
    // without regard to case. A bytewise sort would put both names in capitals first and break the
    // comparison although the rows were right.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, column_name, sort_column) from doc_list_columns "
                                    "where doc_category_id = 54 order by field_name")),
              QStringLiteral("CONTRAGENT_CODE|Контрагент|t.CONTRAGENT_CODE,description|Состояние документа|d.doc_status,"
                             "doc_date|Дата регистрации|d.doc_date,doc_num|№ документа|d.doc_num,"
                             "order_name|Тип договора|order_name,RECIPIENT_DELIV_TIME|Время доставки|t.RECIPIENT_DELIV_TIME"));
}

TEST_F(UpdateVersion17Test, OrderAndReportCategoriesGetTheirDocumentKind)
{
    // These rows are inserted without a document kind, so the kinds read back below must come from
    // the step. Rows that earlier versions already stored are kept.
    Exec(QStringLiteral("insert into doc_categories (doc_category_id, caption) values (1, 'a'), (2, 'b'), (24, 'c'), "
                        "(25, 'd'), (26, 'e') on conflict do nothing"));
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name) values (24, 'doc_type'), "
                        "(25, 'doc_type'), (26, 'doc_type') on conflict do nothing"));
    RunStep(&UpdateVersion17);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_category_id, doc_type) from doc_categories "
                                    "where doc_category_id in (1, 2, 24, 25, 26) order by doc_category_id")),
              QStringLiteral("1|ORDER,2|REPORT,24|ORDER,25|ORDER,26|PATTERN"));
    // All three categories had a doc_type column before the step. It must be gone from the order
    // categories 24 and 25 and remain in the pattern category 26.
    EXPECT_EQ(Column(QStringLiteral("select doc_category_id from doc_list_columns where field_name = 'doc_type' "
                                    "and doc_category_id in (24, 25, 26)")),
              QStringLiteral("26"));
}

// Each list shows the documents its caption promises: the agreements by their
// state and deadline, the untyped documents by direction, the deleted and
// archived ones apart.
TEST_F(UpdateVersion17Test, TransitListsSelectTheirDocuments)
{
    // The step has to run before any document is added, because it is what creates the transit
    // tables filled below.
    RunStep(&UpdateVersion17);
    // Builds a document with its transit row and, when agreed is not empty, an agreement row. The
    // deadline is a number of days put into the SQL as text: "-5" gives current_date + -5, five
    // days ago. Returned is the document id, not the id of the transit row, because the lists are
    // compared by document.
    const auto transit = [&](const QString& status, const QString& keep, int desc, const QString& agreed,
                             const QString& deadline) {
        const int doc = addDocument(QStringLiteral("TRANZIT"), status, keep);
        const int t = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, STORE_IN_KVB, ENCRYPTED, DELIVERY_TIMED_OUT, "
                                            "ORDER_DESC_ID, MAX_DELIVERY_TIME) values (%1, 'N', 'N', 'N', %2, "
                                            "current_date + %3) returning tranzit_doc_id")
                                 .arg(doc)
                                 .arg(desc)
                                 .arg(deadline))
                          .toInt();
        if (!agreed.isEmpty())
            Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, AGREED) values (%1, '%2')").arg(t).arg(agreed));
        return doc;
    };
    Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('EDIT', 'Редактируется'), "
                        "('DELIVER', 'x') on conflict do nothing"));
    const int outgoing = transit(QStringLiteral("EDIT"), QStringLiteral("WORK"), 57, {}, QStringLiteral("1"));
    const int incoming = transit(QStringLiteral("RECEIVED"), QStringLiteral("WORK"), 57, {}, QStringLiteral("1"));
    // A deadline of 0 is today and the agreement still counts as open: it is expected in 54. The
    // overdue one differs only by its -1 and is expected in 56, so the two together fix the
    // boundary between the lists.
    const int concluding = transit(QStringLiteral("EDIT"), QStringLiteral("WORK"), 58, QStringLiteral("N"), QStringLiteral("0"));
    // The deadline passed five days ago, yet the document belongs to 55 and not to 56: once an
    // agreement is accepted, its deadline no longer matters.
    const int accepted = transit(QStringLiteral("AGREED"), QStringLiteral("WORK"), 59, QStringLiteral("Y"), QStringLiteral("-5"));
    const int overdue = transit(QStringLiteral("EDIT"), QStringLiteral("WORK"), 58, QStringLiteral("N"), QStringLiteral("-1"));
    // Same status, descriptor and deadline as the outgoing document, with only the keep status
    // different. It must move to 57 and leave 50 and 51.
    const int deleted = transit(QStringLiteral("EDIT"), QStringLiteral("DEL"), 57, {}, QStringLiteral("1"));
    const int archived = transit(QStringLiteral("DELIVER"), QStringLiteral("ARCHIVE"), 58, QStringLiteral("Y"), QStringLiteral("1"));
    // An older transit row of the outgoing document is not listed twice.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, STORE_IN_KVB, ENCRYPTED, DELIVERY_TIMED_OUT, "
                        "ORDER_DESC_ID) values (%1, 'N', 'N', 'N', 'N', 57)")
             .arg(outgoing));

    // Joins the ids the way Column joins rows. The rows are sorted by doc_id, so the ids must be
    // passed in the order in which the documents were created.
    const auto ids = [](std::initializer_list<int> list) {
        QStringList out;
        for (int id : list)
            out << QString::number(id);
        return out.join(QLatin1Char(','));
    };
    // The parents show the sum of their children in use: 53 holds what 54, 55 and 56 hold, and 50
    // holds 51, 52 and 53. Deleted and archived documents appear in 57 and 58 alone, not in the
    // root list.
    const struct
    {
        int category;
        QString expected;
    } cases[] = {
        {50, ids({outgoing, incoming, concluding, accepted, overdue})},
        {51, ids({outgoing})},
        {52, ids({incoming})},
        {53, ids({concluding, accepted, overdue})},
        {54, ids({concluding})},
        {55, ids({accepted})},
        {56, ids({overdue})},
        {57, ids({deleted})},
        {58, ids({archived})},
    };
    for (const auto& c : cases) {
        const QString sql = Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(c.category))
                                .toString();
        // The stored select is put in brackets as a subquery, so it must remain usable as one: a
        // closing semicolon in its text would break this query.
        EXPECT_EQ(Column(QStringLiteral("select doc_id from (%1) l order by doc_id").arg(sql)), c.expected)
            << "category " << c.category;
    }
    // The third row is the overdue agreement, and its state text is still the one for N. The text
    // follows the agreed flag and not the deadline; lateness shows only through the category.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', agreed, order_name, agreed_str) from (%1) l order by doc_id")
                         .arg(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = 53")).toString())),
              QStringLiteral("N|Договор купли-продажи (рубли)|Заключается,Y|Договор купли-продажи (валюта)|Акцептована,"
                             "N|Договор купли-продажи (рубли)|Заключается"));
}

TEST_F(UpdateVersion17Test, TransitVocabulary)
{
    // Makes sure a status DELIVER exists before the step. Its description must afterwards be the
    // longer one in the table below, so the step has to update an existing row and not just insert
    // missing ones.
    Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('DELIVER', 'Доставлено') "
                        "on conflict do nothing"));
    RunStep(&UpdateVersion17);
    // Nullable values are wrapped in coalesce, because concat_ws would leave them out unseen. The
    // last case uses the same behaviour: the bar after X shows that its description is an empty
    // string, since a null would give X alone.
    const struct
    {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select concat_ws('|', description, filtered) from doc_status where doc_status = 'TWCONF'",
         "Отправлено в КВБ для получателя|1"},
        {"select concat_ws('|', description, filtered) from doc_status where doc_status = 'TINPROGRESS'", "На исполнении|1"},
        {"select description from doc_status where doc_status = 'RECEIVED'", "Получено от отправителя"},
        {"select description from doc_status where doc_status = 'DELIVER'", "Доставлено получателю"},
        {"select description from dd_rel_types where relation_type = 'AGR_ORD'", "Договор - поручение"},
        {"select description from df_rel_types where relation_type = 'TRNZT_FILE'", "Файлы транзитных документы"},
        {"select description from df_rel_types where relation_type = 'CVR_LET_IN'", "Сопроводительное описание - входящее"},
        {"select concat_ws('|', description, filtered) from doc_types where doc_type = 'TRANZIT'", "Транзитные документы|1"},
        {"select concat_ws('|', description, coalesce(file_name_template, 'NULL')) from file_types where file_type in "
         "('TRZT', 'TRZT_WRD') order by file_type",
         "Транзитный документ|W:dd::m::n4:,Текст договора|NULL"},
        {"select count(*) from doc_type2status where doc_type = 'ORDER'", "10"},
        {"select count(*) from doc_type2status where doc_type = 'TRANZIT'", "12"},
        {"select doc_status from doc_type2status where doc_type in ('REPORT', 'PATTERN') order by 1", "EDIT,PRCSD,RCVD"},
        {"select concat_ws('|', permission_short_name, permission_descr) from s_permissions where permission_id = "
         "'AGREMTEXT'",
         "Редактировать ген.соглашение|Разрешение на редактирование ген.соглашения"},
        {"select concat_ws('|', object_id, relation_kind) from s_perm_items where permission_id = 'DOAGREE'", "-1|1"},
        {"select concat_ws('|', agrement_code, order_type_id, relation_type) from trzt_agr_order_rel order by order_type_id",
         "1132|2SELL_CU|CUR,1132|2SELL_RU|RUB"},
        {"select concat_ws('|', name, status, coalesce(length(file_text)::text, 'NULL')) from tranzit_agrement_text",
         "Генеральное соглашение по заключению сделок купли-продажи ценных бумаг.|A|NULL"},
        {"select concat_ws('|', proper_cod, prop_curr, bank_name, bank_city, bank_bic, bank_corr, inn, pay_name, "
         "pay_accoun, currency_c) from clearing_organizations where person_code = 'KVB000000000'",
         "KVB_RP|R|Расчетная Палата Браск|Москва|040000777|30101810400000000111|7799000115|НП Орванта|"
         "30401810900000000222|RUB"},
        {"select concat_ws('|', oper_mode, description) from o_oper_mode order by 1", "D|Daylight,O|Overnight,X|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Column(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

// The stored statements are run later by the workstation with their
// place-holders filled: each must run on the tables of this version.
TEST_F(UpdateVersion17Test, StoredStatementsRunOnTheBodyTables)
{
    RunStep(&UpdateVersion17);
    const int doc = addDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"));
    // One document gets a row in each body table, so every statement below can be run with the
    // same single id. Descriptor 60 is the one for type 40, which is what ORDER_T_ID must return.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, reg_n) values (%1, 60, 'DEP1', 'R-1')").arg(doc));
    // The column name full is a reserved word in PostgreSQL and has to be quoted. The 0 in
    // open_close is chosen because order40_2 must turn it into a null.
    Exec(QStringLiteral("insert into order40 (doc_id, rep_form, \"full\", open_close, make_trans) values (%1, 'D', 'Y', 0, 'Y')")
             .arg(doc));
    Exec(QStringLiteral("insert into order164 (doc_id, bic, currency_c, md_b_bic) values (%1, 'BIC1', 'USD', 'MD1')").arg(doc));
    // Mode X is stored here but must leave trans35_2 as a null, while mode D of the order36 row
    // below must pass through trans36_2 and order36_2 unchanged.
    Exec(QStringLiteral("insert into order35 (doc_id, reestr_cod, oper_mode) values (%1, 'R1', 'X')").arg(doc));
    Exec(QStringLiteral("insert into order36 (doc_id, oper_mode, need_cvit) values (%1, 'D', 'Y')").arg(doc));
    Exec(QStringLiteral("insert into order170 (doc_id, pay_sum, add_info) values (%1, 1234.5, 'info')").arg(doc));

    const struct
    {
        const char* sqlId;
        const char* column; // the column (by position, 0 first) whose value is checked
        // Columns are found by position alone; the name beside it serves only the failure message.
        // A column inserted into a stored statement moves the positions after it, and the numbers
        // here must move along.
        int index;
        const char* expected;
    } cases[] = {
        {"order40_2", "OPEN_CLOSE is NULL for 0", 23, "NULL"},
        {"order40_2", "ORDER_T_ID", 4, "40"},
        {"acc_oper_2", "MAKE_TRANS", 11, "Y"},
        {"order164", "MD_B_BIC", 37, "MD1"},
        {"order164_chk", "BIC", 1, "BIC1"},
        {"sgn164", "CURRENCY_C", 4, "USD"},
        {"transpawn_3", "the sum as text", 12, "1234.50"},
        {"transpawn_3", "ADD_INFO", 14, "info"},
        {"trans35_2", "mode X travels empty", 19, "NULL"},
        {"trans36_2", "OPER_MODE", 26, "D"},
        {"trans38_2", "NEED_CVIT", 21, "Y"},
        {"order35_2", "REESTR_COD", 12, "R1"},
        {"order36_2", "OPER_MODE", 43, "D"},
    };
    // The row count is an ASSERT because the next line takes the first row, and there is none in
    // an empty list. It also catches a join that multiplies the document's row.
    for (const auto& c : cases) {
        const QStringList result = selectRows(storedSql(QString::fromLatin1(c.sqlId), {doc}));
        ASSERT_EQ(result.size(), 1) << c.sqlId;
        EXPECT_EQ(result.first().split(QLatin1Char('|')).value(c.index), QString::fromLatin1(c.expected))
            << c.sqlId << ": " << c.column;
    }
    // The sum as text with two decimals: rounded as a whole (the old text lost
    // the carry of 1.999 and the sign of -0.5), empty when there is none.
    const struct
    {
        const char* sum;
        const char* text;
    } sums[] = {{"1234.5", "1234.50"}, {"1.999", "2.00"}, {"-0.5", "-0.50"}, {"0", "0.00"}, {"null", ""}};
    for (const auto& c : sums) {
        // The sum is put into the update without quotes, so "null" becomes a real SQL null. The
        // statement must then give an empty string; a null in the result would come back from
        // selectRows as the word NULL and fail.
        Exec(QStringLiteral("update order170 set pay_sum = %1 where doc_id = %2").arg(QString::fromLatin1(c.sum)).arg(doc));
        EXPECT_EQ(selectRows(storedSql(QStringLiteral("transpawn_3"), {doc})).first().split(QLatin1Char('|')).value(12),
                  QString::fromLatin1(c.text))
            << "sum " << c.sum;
    }

    // The copy statements copy a body row to a new document.
    const int copy = addDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"));
    // Each entry holds the statement id and its body table, separated by a space and split below.
    for (const char* pair : {"order40_cpy2 order40", "order164_cpy order164", "o170_3_cpy order170", "o35_2_cpy order35",
                             "o36_2_cpy order36"}) {
        const QStringList p = QString::fromLatin1(pair).split(QLatin1Char(' '));
        // The table name is passed twice, each time followed by an id: first the new document,
        // then the one copied from. Swapping the ids would make the empty document the source.
        Exec(storedSql(p[0], {p[1], copy, p[1], doc}));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from %1 where doc_id = %2").arg(p[1]).arg(copy)).toInt(), 1) << pair;
    }
    // The row count above would also be met by a row that carries nothing but the new id; this
    // shows that the values come along.
    EXPECT_EQ(Scalar(QStringLiteral("select make_trans from order40 where doc_id = %1").arg(copy)).toString(), QStringLiteral("Y"));
}

TEST_F(UpdateVersion17Test, RegistryHolderAndSettlementBicCannotBothBeFilled)
{
    // Descriptor 14 gets two required fields, and 79 must end up with SEC_C alone. A required
    // REESTR_COD would reject an order that names only the BIC, which the combined check below
    // allows.
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(14, '1', 'REESTR_COD', 'Y', 12, 'Реестродержатель'), (14, '1', 'SEC_C', 'Y', 12, 'Раздел') "
                        "on conflict do nothing"));
    RunStep(&UpdateVersion17);
    EXPECT_EQ(Column(QStringLiteral("select field_name from order_checks where order_desc_id = 79 order by 1")),
              QStringLiteral("SEC_C"));

    const QString description =
        QStringLiteral("Поля 'Реестродержатель/Депозитарий' и 'BIC места расчетов' не могут быть заполнены одновременно");
    // The third member lists the descriptors the check must be linked to, in the comma form Column
    // gives. The comparison is exact, so a link to a further descriptor, such as 82, would fail.
    const struct
    {
        const char* sqlId;
        const char* table;
        const char* links;
    } checks[] = {{"o35_reestr", "order35", "77,78,79"}, {"o36_reestr", "order36", "80,81"}};
    for (const auto& c : checks) {
        const QString table = QString::fromLatin1(c.table);
        EXPECT_EQ(Scalar(QStringLiteral("select Description from SQLs where SQL_ID = '%1'").arg(QString::fromLatin1(c.sqlId)))
                      .toString(),
                  description)
            << c.sqlId;
        EXPECT_EQ(Column(QStringLiteral("select order_desc_id from SQL_descriptors where SQL_ID = '%1' and SQL_TYPE = 'CH2' "
                                        "and NUM = 0 order by 1")
                             .arg(QString::fromLatin1(c.sqlId))),
                  QString::fromLatin1(c.links))
            << c.sqlId;
        // The check reports a conflict by returning a row and agreement by returning none. Only
        // the case with both fields filled may return one; the last case shows that an empty
        // string counts as not filled, just like a null.
        const struct
        {
            const char* holder;
            const char* bic;
            bool fails;
        } rows[] = {{"'R1'", "'BIC1'", true}, {"'R1'", "null", false}, {"null", "'BIC1'", false}, {"''", "'BIC1'", false}};
        for (const auto& r : rows) {
            // Each case gets a document of its own, so the select by id sees exactly one
            // combination of holder and BIC.
            const int doc = addDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"));
            Exec(QStringLiteral("insert into %1 (doc_id, reestr_cod, reestr_bic) values (%2, %3, %4)")
                     .arg(table)
                     .arg(doc)
                     .arg(QString::fromLatin1(r.holder), QString::fromLatin1(r.bic)));
            EXPECT_EQ(selectRows(storedSql(QString::fromLatin1(c.sqlId), {doc})).size(), r.fails ? 1 : 0)
                << c.sqlId << " holder " << r.holder << " bic " << r.bic;
        }
    }
}

TEST_F(UpdateVersion17Test, TextsNotWrittenYetStayMarkedAndNeverReplaceAStoredText)
{
    // The update on conflict is needed here: if an earlier version already stored this statement,
    // doing nothing would leave its text, and the test could not tell whether the step had touched
    // it.
    Exec(QStringLiteral("insert into SQLs (SQL_ID, SQL_str) values ('report170_2', 'select 1') "
                        "on conflict (SQL_ID) do update set SQL_str = 'select 1'"));
    RunStep(&UpdateVersion17);
    EXPECT_EQ(Scalar(QStringLiteral("select SQL_str from SQLs where SQL_ID = 'report170_2'")).toString(), QStringLiteral("select 1"));
    // Each of the eight statements must exist and hold the mark. Once one of them gets its real
    // text in the step, it has to leave both the query and the expected list.
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQLs where SQL_str = '@NOT_WRITTEN_YET@' and SQL_ID in "
                                    "('report_SELR', 'report_SELC', 'report40_2', 'report164', 'order170_3', "
                                    "'report170_3', 'report35_2', 'report36_2') order by 1")),
              QStringLiteral("order170_3,report164,report170_3,report35_2,report36_2,report40_2,report_SELC,report_SELR"));
    // The run must also mention GENAGR1 in its protocol; the lines are joined first, so it does
    // not matter which of them names it.
    EXPECT_TRUE(protocol.join(QLatin1Char('\n')).contains(QStringLiteral("GENAGR1")));
}

TEST_F(UpdateVersion17Test, RunTwiceLeavesTheSameRows)
{
    RunStep(&UpdateVersion17);
    const QString first = dump();
    // The second run meets all rows of the first. Plain inserts would either break a key or, in a
    // table without a suitable key, double the rows, and updates that build on the current value
    // would shift it again.
    RunStep(&UpdateVersion17);
    EXPECT_EQ(dump(), first);
}

// Where the key of the links holds the statement too, several checks share a
// purpose and number; a repeated run copies the old links again, and those
// pointed at the new statements must not come back beside them.
TEST_F(UpdateVersion17Test, ASecondRunBringsNoOldLinkBackWhenTheKeyHoldsTheStatement)
{
    Exec(QStringLiteral("alter table SQL_descriptors drop constraint SQL_descriptors$PrimaryKey"));
    // With SQL_ID in the key, transpawn_2 and transpawn_3 can both stand under descriptor 67 with
    // TRN and 0. The key then no longer stops the old link from being copied in beside the new
    // one, so the step has to prevent that itself.
    Exec(QStringLiteral("alter table SQL_descriptors alter column SQL_ID set not null, "
                        "add constraint SQL_descriptors$PrimaryKey primary key (order_desc_id, SQL_TYPE, NUM, SQL_ID)"));
    Exec(QStringLiteral("delete from SQL_descriptors where order_desc_id in (46, 12)"));
    // o35_other has the same purpose and number as the check o35_reestr that the step adds, which
    // sets up the case of two statements under one purpose and number.
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values "
                        "(46, 'transpawn_2', 'TRN', 0), (46, 'report170_2', 'RPT', 1), "
                        "(12, 'trans35', 'TRN', 0), (12, 'o35_other', 'CH2', 0)"));

    RunStep(&UpdateVersion17);
    const QString first = dump();
    RunStep(&UpdateVersion17);

    // Comparing the dumps alone would not be enough: a step that left the old link in place from
    // the first run on would also give equal texts. The two lists below therefore name the exact
    // links.
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_TYPE, NUM, SQL_ID) from SQL_descriptors where "
                                    "order_desc_id = 67 order by 1")),
              QStringLiteral("RPT|1|report170_3,TRN|0|transpawn_3"));
    // Both CH2 links with number 0 must be there: the copied o35_other is not pushed out by
    // o35_reestr. trans35, on the other hand, is replaced by trans35_2 and must not return.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_TYPE, NUM, SQL_ID) from SQL_descriptors where "
                                    "order_desc_id = 77 order by 1")),
              QStringLiteral("CH2|0|o35_other,CH2|0|o35_reestr,TRN|0|trans35_2"));
}

// Links between documents made after the first run survive a repeated run.
TEST_F(UpdateVersion17Test, RepeatedRunKeepsTheDocumentLinks)
{
    // The first run puts the link tables into this version's layout; only then can links be stored
    // that the second run is meant to keep.
    RunStep(&UpdateVersion17);
    const int agreement = addDocument(QStringLiteral("TRANZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"));
    const int order = addDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"));
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'AGR_ORD')").arg(agreement).arg(order));
    // A kind the step does not know. If the second run emptied and refilled dd_rel_types, AGR_ORD
    // would come back but this row would be lost.
    Exec(QStringLiteral("insert into dd_rel_types values ('ORD_TRZT', 'Поручение - транзит')"));

    RunStep(&UpdateVersion17);

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc1_id, doc2_id, relation_type) from doc_doc")),
              QStringLiteral("%1|%2|AGR_ORD").arg(agreement).arg(order));
    EXPECT_EQ(Column(QStringLiteral("select relation_type from dd_rel_types order by 1")), QStringLiteral("AGR_ORD,ORD_TRZT"));
}

// Tables of an older layout are replaced by this version's.
TEST_F(UpdateVersion17Test, OlderLinkTablesAreReplaced)
{
    Exec(QStringLiteral("drop table if exists doc_doc cascade"));
    Exec(QStringLiteral("drop table if exists dd_rel_types cascade"));
    // The old layouts each lack a column: dd_rel_types has no description and doc_doc no
    // relation_type. This is the opposite case to the repeated run, where the tables already have
    // the right layout and must keep their rows.
    Exec(QStringLiteral("create table dd_rel_types (relation_type varchar(8))"));
    Exec(QStringLiteral("create table doc_doc (doc1_id integer, doc2_id integer)"));
    // This row shows that doc_doc is built anew and not extended: after the step the table must be
    // empty. Old links are therefore lost on this path.
    Exec(QStringLiteral("insert into doc_doc values (1, 2)"));

    RunStep(&UpdateVersion17);

    // Reads the constraints by name, so the rebuilt table must have its key and the three named
    // rules and nothing else.
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid = 'doc_doc'::regclass order by 1")),
              QStringLiteral("cns_doc1,cns_doc2,cns_rel_type,doc_doc$primarykey"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_doc")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', relation_type, description) from dd_rel_types")),
              QStringLiteral("AGR_ORD|Договор - поручение"));
    // The kind is compared without regard to case.
    const int a = addDocument(QStringLiteral("TRANZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"));
    // There is no expectation after this line; the insert being accepted is the test. The stored
    // kind is AGR_ORD, so the lower-case spelling must still satisfy the constraint on the kind.
    Exec(QStringLiteral("insert into doc_doc values (%1, %1, 'agr_ord')").arg(a));
}

TEST_F(UpdateVersion17Test, FailureRollsBackTheWholeStep)
{
    // The step needs this table for the report forms, so dropping it gives a failure with a known
    // message. The drop happens before the step and is not part of what must be undone.
    Exec(QStringLiteral("drop table o_rep_forms"));
    try {
        RunStep(&UpdateVersion17);
        // Reached only if the step did not throw. Without it a step that silently ignored the
        // missing table would go past the catch unnoticed.
        FAIL() << "the step ran without its report-form table";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдена таблица o_rep_forms"));
    }
    // Version, tables and rows are checked separately, because each could be left behind by
    // itself: the old version number, no transit table and no descriptor from 57 to 82 together
    // show that nothing of the step remained.
    EXPECT_EQ(storedVersion(), QString::number(chainVersion()));
    EXPECT_FALSE(tableExists(QStringLiteral("tranzit_docs")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id between 57 and 82")).toInt(), 0);
}

// Through the library as the workstation calls it: version 17 fails, the
// versions before it stay, and the error names what was missing.
TEST_F(UpdateVersion17Test, TheLibraryStopsAtVersion16WhenVersion17Fails)
{
    Exec(QStringLiteral("drop table o_rep_forms"));
    try {
        // Goes by connection name and version range instead of calling the step directly. The
        // failure therefore arrives as a std::runtime_error and not as the Exception caught in the
        // test above.
        RunChain(db().connectionName(), 16, 17);
        FAIL() << "the library ran version 17 without its report-form table";
    } catch (const std::runtime_error& e) {
        // Only part of the text is compared, so the library may put its own words around the
        // step's message, but the name of the missing table must reach the caller.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Не найдена таблица o_rep_forms"))) << e.what();
    }
    EXPECT_EQ(storedVersion(), QStringLiteral("16"));
    EXPECT_FALSE(tableExists(QStringLiteral("tranzit_docs")));
    EXPECT_FALSE(tableExists(QStringLiteral("doc_doc")));
}

} // namespace
