// Version 79: lock types of the background mode, system messages, the file
// documents, the latest information row of an order, and the commit that the
// step makes part-way.
#include "ChainStepTest.h"

// Runs the version 79 step on a PostgreSQL schema and reads back, through SQL, the rows,
// constraints and views it leaves. Nearly every case starts at version 78, seeds rows the step
// will meet, calls RunStep and compares the result as one joined text; the last case uses a chain
// that has already reached 79 and runs nothing itself. Rows that stand for old data must go in
// before RunStep, while rows that try out the new tables and views go in after it. Two failure
// cases pin down which part of the step survives an error, because the step commits part-way.
extern "C" void UpdateVersion79();

namespace {

using Version79Test = ChainStepTest<79>;

// Starts one version below the step, so that a test can put old rows in place before it runs the
// step itself. The alias above stands at 79 and is only good for looking at the finished chain.
class UpdateVersion79Test : public ChainStepTest<78>
{
protected:
    // Since version 78 a document names a known status and keep status.
    void knownStatuses()
    {
        // Must run before a test inserts into documents. Codes already present keep their
        // description, because a conflict is ignored. EDIT serves the file document below, ACCEPT
        // the order and OLFINISH the corporate action.
        Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('EDIT', 'Редактируется'), ('ACCEPT', "
                            "'Принято'), ('OLFINISH', 'Завершено') on conflict do nothing"));
        // WORK is the keep status that each document inserted in these tests carries.
        Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'В работе') on conflict do "
                            "nothing"));
    }
};

TEST_F(UpdateVersion79Test, BackgroundModeAndParameterEditingGetTheirLocks)
{
    // Taken before the step, so that the last check measures only the growth and does not depend
    // on how many relations earlier versions made.
    const int relationsBefore = count(QStringLiteral("lock_rel"));
    // An ONLINE row with an outdated name is already there. The step has to overwrite the name and
    // fill the other two texts; skipping an existing code would leave the old word in the result.
    Exec(QStringLiteral("insert into lock_types (lock_type, name) values ('ONLINE', 'старое')"));
    RunStep(&UpdateVersion79);
    EXPECT_EQ(storedVersion(), QStringLiteral("79"));
    // concat_ws leaves out nulls, so an unfilled attempt_name or block_name shortens the row and
    // breaks the comparison.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', lock_type, name, attempt_name, block_name) from lock_types where "
                                    "lock_type in ('ONLINE', 'PARAM') order by 1")),
              QStringLiteral("ONLINE|Запуск фонового режима|запустить фоновый режим|работает фоновый режим,"
                             "PARAM|Редактирование параметров|редактировать параметры|редактируются параметры"));
    EXPECT_EQ(count(QStringLiteral("lock_types")), 9);
    // A relation is directed, from the attempted lock to the one that blocks it. ONLINE and PARAM
    // each pair with AUTO_IE and RECEIVE_SEND in both directions, which gives 8, and with
    // themselves and each other, which gives 4 more: the 12 added to relationsBefore below.
    EXPECT_EQ(Column(QStringLiteral("select attempt_lock || '>' || block_lock from lock_rel where 'ONLINE' in (attempt_lock, "
                                    "block_lock) or 'PARAM' in (attempt_lock, block_lock) order by 1")),
              QStringLiteral("AUTO_IE>ONLINE,AUTO_IE>PARAM,ONLINE>AUTO_IE,ONLINE>ONLINE,ONLINE>PARAM,ONLINE>RECEIVE_SEND,"
                             "PARAM>AUTO_IE,PARAM>ONLINE,PARAM>PARAM,PARAM>RECEIVE_SEND,RECEIVE_SEND>ONLINE,RECEIVE_SEND>PARAM"));
    EXPECT_EQ(count(QStringLiteral("lock_rel")), relationsBefore + 12);
}

TEST_F(UpdateVersion79Test, SystemMessageTablesAreMadeWithTheirTypes)
{
    // A message names its user through fk_sm_user, so one user has to exist for the insert at the
    // end.
    Exec(QStringLiteral("insert into s_users (user_code, user_name) values ('U1', 'Первый')"));
    RunStep(&UpdateVersion79);
    EXPECT_EQ(Column(QStringLiteral("select sm_type || '|' || description from system_message_types order by 1")),
              QStringLiteral("E|Ошибка,M|Уведомление,W|Предупреждение"));
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid = 'system_messages'::regclass order by 1")),
              QStringLiteral("fk_sm_smtype,fk_sm_user,pk_system_message"));
    const int user = Scalar(QStringLiteral("select min(user_id) from s_users")).toInt();
    // sm_id is left out of the insert, so the table must supply it; the value 1 shows that
    // numbering starts from the beginning.
    EXPECT_EQ(Scalar(QStringLiteral("insert into system_messages (create_date, sm_type, user_id, computer_name, description) values "
                                    "(localtimestamp, 'E', %1, 'PC', 'текст') returning sm_id")
                         .arg(user))
                  .toInt(),
              1);
}

TEST_F(UpdateVersion79Test, ExistingMessageTypesAreNotTouched)
{
    // The table is made by hand before the step, with a single row of its own. The step may then
    // neither add the types M and W nor rewrite the text of E: the standard types belong only to a
    // table that the step creates.
    Exec(QStringLiteral("create table system_message_types (sm_type char(1) not null, description varchar(128), "
                        "constraint pk_sm_type primary key (sm_type))"));
    Exec(QStringLiteral("insert into system_message_types values ('E', 'своё')"));
    RunStep(&UpdateVersion79);
    EXPECT_EQ(Column(QStringLiteral("select sm_type || '|' || description from system_message_types")), QStringLiteral("E|своё"));
}

TEST_F(UpdateVersion79Test, FileDocumentsAreRegisteredWithTheirPagesAndExtensions)
{
    // Descriptor 950 still uses IMP_DOC, so the step has to get rid of the order code while a row
    // points at it. The count of zero after the loop checks this.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('IMP_DOC', 'Импорт')"));
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id) values (950, 'IMP_DOC')"));
    // A leftover page on one of the descriptors the step registers. The loop expects exactly three
    // pages for 205, so a step that only added its own pages would fail here.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (205, 'old', 3)"));
    // These types exist with a dummy description, so the step has to set allowed_ext on existing
    // rows. REQCER is left out on purpose: the step must create that one itself.
    Exec(QStringLiteral("insert into file_types (file_type, description) values ('EXT_FILE', 'x'), ('ANKET', 'x'), ('EXORDXML', "
                        "'x'), ('EXRPRST', 'x'), ('EXUVD', 'x'), ('REQUEST', 'x') on conflict do nothing"));
    RunStep(&UpdateVersion79);
    // One expected descriptor: its id, and the type, active flag, name and extensions joined by
    // bars.
    struct Case {
        int desc;
        const char* row;
    };
    // Only 208 and 209 are inactive. They also differ in the last field: 208 holds an empty text,
    // which leaves a closing bar, while 209 holds null.
    const Case cases[] = {
        {203, "EXT_FILE|Y|Внешний файл|*.*"},
        {204, "ANKET|Y|Анкета/Заявка на обеспечение ЭДО|*.JPG;*.HTM;*.HTML"},
        {205, "EXORDXML|Y|Внешнее поручение (XML)|*.XML"},
        {206, "EXRPRST|Y|Уведомление об исполнении/неисполнении реестра поручений по денежным требованиям|*.DBF"},
        {207, "EXUVD|Y|Уведомление|*.jpg;*.bmp;*.pcx;*.png"},
        {208, "REQUEST|N|Запрос о состоянии исполнения поручений|"},
        {209, "REQCER|N|Запрос сертификатов|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // coalesce makes a null extension visible, since concat_ws would drop it silently. The
        // left join gives the same mark when the file type is missing altogether, which is why
        // REQCER is looked up separately after the loop.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, oc.order_name, coalesce(ft.allowed_ext, "
                                      "'<null>')) from order_descriptors od join order_codes oc on oc.order_type_id = "
                                      "od.order_type_id left join file_types ft on ft.file_type = od.order_type_id where "
                                      "od.order_desc_id = %1 and od.body_table = 'document_file' and oc.doc_type = 'FILES'")
                           .arg(c.desc)),
                  QString::fromUtf8(c.row));
        // Pages 0, 2 and 4 are the full list for each descriptor; the gaps in the numbering are
        // expected.
        EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = %1 order by "
                                        "page_number")
                             .arg(c.desc)),
                  QStringLiteral("file_doc:0,history:2,filefiles:4"));
    }
    EXPECT_EQ(count(QStringLiteral("order_codes where order_type_id = 'IMP_DOC'")), 0);
    EXPECT_EQ(text(QStringLiteral("select description || '|' || file_name_template from file_types where file_type = 'REQCER'")),
              QStringLiteral("Запрос сертификатов|winf.xml"));
    // The last letter of the first word is a Latin o among Cyrillic ones. It is joined in
    // separately to keep that visible; typing it in Cyrillic looks the same but no longer equals
    // the stored text.
    EXPECT_EQ(text(QStringLiteral("select description from doc_status where doc_status = 'SENT'")),
              QString::fromUtf8("Отправлен") + QLatin1Char('o') + QString::fromUtf8(" в КВБ"));
    EXPECT_EQ(count(QStringLiteral("doc_type2status where doc_type = 'FILES'")), 9);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', counter_value, system, caption, period) from s_counters where counter_id = "
                                  "'FILES_NUM'")),
              QStringLiteral("0|N|Нумератор входящих/исходящих файлах|3"));
}

TEST_F(UpdateVersion79Test, FileCategoriesAreMadeUnderTheirParentsWithColumnsAndFilters)
{
    // A category of the same caption in another branch is left alone.
    Exec(QStringLiteral("insert into doc_categories (caption, sql_str) values ('Входящие', 'чужой')"));
    RunStep(&UpdateVersion79);
    // The captions alone are not unique, so the category is found by its own caption together with
    // that of its parent.
    const QString files = text(QStringLiteral("select c.doc_category_id from doc_categories c join doc_categories p on "
                                              "p.doc_category_id = c.parent_category_id where c.caption = 'Прочие документы' and "
                                              "p.caption = 'Документооборот с КВБ'"));
    // The id goes into the queries that follow, so there is no point in going on when the category
    // was not found.
    ASSERT_NE(files, QStringLiteral("<no row>"));
    EXPECT_EQ(Column(QStringLiteral("select caption || '|' || doc_type || '|' || sort_order from doc_categories where "
                                    "parent_category_id = %1 order by caption")
                         .arg(files)),
              QStringLiteral("Входящие|FILES|5,Исходящие|FILES|5"));
    // The top-level category seeded above has the same caption as a new child. Its sql_str must
    // survive, and the next check makes sure that no list columns were hung on it, so the step has
    // to match by parent as well as by caption.
    EXPECT_EQ(text(QStringLiteral("select sql_str from doc_categories where caption = 'Входящие' and parent_category_id is null")),
              QStringLiteral("чужой"));
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id in (select doc_category_id from doc_categories where "
                                   "parent_category_id is null and caption = 'Входящие')")),
              0);
    // Keeps its %1 open until the category id is filled in below. The rows are joined in orderby
    // order, so the expected text also fixes the sequence of the columns.
    const QString columns = QStringLiteral("select string_agg(concat_ws('|', field_name, column_name, orderby, sort_column), ';' "
                                           "order by orderby) from doc_list_columns where doc_category_id = %1");
    // The space after ds.description is part of the stored sort expression and has to stay in the
    // expected text.
    EXPECT_EQ(text(columns.arg(files)),
              QStringLiteral("doc_date|Дата рег.|10|d.doc_date;doc_num|Вх. рег. №|20|d.doc_num;doc_status_desc|Состояние|30|"
                             "ds.description ;order_name|Тип документа|40|oc.order_name"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by 1").arg(files)),
              QStringLiteral("Date,Status"));
}

TEST_F(UpdateVersion79Test, DocumentFileGivesTheDescriptorBeforeTheOrder)
{
    // Needed before the insert into documents, which refers to both statuses.
    knownStatuses();
    RunStep(&UpdateVersion79);
    const int doc = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('FILES', 'EDIT', 'WORK') "
                                          "returning doc_id"))
                        .toInt();
    // The document gets an order row with descriptor 150 and a file row with 203 at once, so
    // doc_order_desc has to choose; the file row wins.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 150)").arg(doc));
    Exec(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (%1, 203)").arg(doc));
    EXPECT_EQ(text(QStringLiteral("select order_desc_id from doc_order_desc where doc_id = %1").arg(doc)), QStringLiteral("203"));
    // With the file row gone the same view must fall back to the order and give 150, not lose the
    // document.
    Exec(QStringLiteral("delete from document_file where doc_id = %1").arg(doc));
    EXPECT_EQ(text(QStringLiteral("select order_desc_id from doc_order_desc where doc_id = %1").arg(doc)), QStringLiteral("150"));
}

TEST_F(UpdateVersion79Test, LatestInformationKeepsShowingForAcceptedOrders)
{
    knownStatuses();
    const int doc = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('ORDER', 'ACCEPT', "
                                          "'WORK') returning doc_id"))
                        .toInt();
    // The newest row, OTH of 3 January, does not count as the latest information, so REP of 2
    // January is expected and COE of 1 January loses by date. The rows precede the step, which
    // therefore has to mark existing data. Document 987654 does not exist, and its row would stand
    // in the way of the foreign key.
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text) values (%1, 'COE', '2024-01-01', 'первая'), "
                        "(%1, 'REP', '2024-01-02', 'последняя'), (%1, 'OTH', '2024-01-03', 'прочая'), (987654, 'COE', "
                        "'2024-01-01', 'без документа')")
             .arg(doc));
    RunStep(&UpdateVersion79);
    // There is no filter, so this also proves that the view gives a single row and not one for
    // each information row.
    EXPECT_EQ(Column(QStringLiteral("select info_text from v_order_request")), QStringLiteral("последняя"));
    EXPECT_EQ(count(QStringLiteral("docs_info where doc_id = 987654")), 0);
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid = 'docs_info'::regclass and contype = 'f'")),
              QStringLiteral("fk_di_documents"));
    // pg_indexes covers every schema of the database, hence the limit to the current one.
    EXPECT_EQ(count(QStringLiteral("pg_indexes where schemaname = current_schema() and indexname = 'idx_docs_info'")), 1);
}

TEST_F(UpdateVersion79Test, AFailureAfterTheMidwayCommitKeepsVersion78AndARerunCompletes)
{
    // Serves as a marker: the step deletes this row before its commit, so its absence after the
    // failure shows that the commit happened.
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_text) values (987654, 'COE', 'без документа')"));
    // Without this view the step stops with its own message, at a point that lies after the
    // commit.
    Exec(QStringLiteral("drop view v_order_request"));
    EXPECT_EQ(failureOf(&UpdateVersion79), QStringLiteral("Не найдено представление v_order_request"));
    // The version must not move on a partial run, or the remaining changes would never be made by
    // a rerun.
    EXPECT_EQ(storedVersion(), QStringLiteral("78"));
    // What ran before the commit stays.
    EXPECT_EQ(count(QStringLiteral("lock_types where lock_type in ('ONLINE', 'PARAM')")), 2);
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id between 203 and 209")), 7);
    EXPECT_EQ(count(QStringLiteral("docs_info where doc_id = 987654")), 0);
    // What came after it does not.
    EXPECT_FALSE(hasColumn(QStringLiteral("docs_info"), QStringLiteral("last_info")));
    // Both columns are checked again after the rerun, where they must exist.
    EXPECT_FALSE(hasColumn(QStringLiteral("tranzit_docs"), QStringLiteral("subject")));

    Exec(QStringLiteral("create view v_order_request as select doc_id, info_text, info_date from docs_info"));
    RunStep(&UpdateVersion79);
    EXPECT_EQ(storedVersion(), QStringLiteral("79"));
    EXPECT_TRUE(hasColumn(QStringLiteral("docs_info"), QStringLiteral("last_info")));
    EXPECT_TRUE(hasColumn(QStringLiteral("tranzit_docs"), QStringLiteral("subject")));
}

TEST_F(UpdateVersion79Test, WithoutTheMidwayCommitAFailureRollsBackTheWholeStep)
{
    // With last_info already in place the step makes no commit part-way, so the whole run stays in
    // one transaction.
    Exec(QStringLiteral("alter table docs_info add column last_info char(1)"));
    // The step needs s_permissions for its new rights, so renaming the table makes it fail late,
    // after the locks and document_file were made.
    Exec(QStringLiteral("alter table s_permissions rename to s_permissions_gone"));
    EXPECT_THROW(RunStep(&UpdateVersion79), std::exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("78"));
    // The same rows survive the failure in the test above; here they must be gone, and so must
    // document_file.
    EXPECT_EQ(count(QStringLiteral("lock_types where lock_type in ('ONLINE', 'PARAM')")), 0);
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_name = 'document_file'")), 0);
}

TEST_F(UpdateVersion79Test, SendReceiveRightGoesToEveryUserOnlyOnTheFirstRun)
{
    Exec(QStringLiteral("insert into s_users (user_code, user_name) values ('U1', 'Первый'), ('U2', 'Второй')"));
    RunStep(&UpdateVersion79);
    // Counted instead of written as 2, because the database may hold users besides the two seeded
    // here.
    const int users = count(QStringLiteral("s_users"));
    EXPECT_EQ(count(QStringLiteral("s_perm_items where permission_id = 'SENDRECIEVEDOCS'")), users);
    // This user arrives between the runs. The second run must leave the number of grants as it
    // was, so a repeat does not hand the right to people added later.
    Exec(QStringLiteral("insert into s_users (user_code, user_name) values ('U3', 'Третий')"));
    RunStep(&UpdateVersion79);
    EXPECT_EQ(count(QStringLiteral("s_perm_items where permission_id = 'SENDRECIEVEDOCS'")), users);
    EXPECT_EQ(Column(QStringLiteral("select permission_id || '|' || permission_short_name from s_permissions where permission_id in "
                                    "('SENDRECIEVEDOCS', 'SHOWREST') order by 1")),
              QStringLiteral("SENDRECIEVEDOCS|Получение/отправка документов,SHOWREST|Просмотр остатков"));
}

TEST_F(UpdateVersion79Test, CorporateActionsShowTheProvisionForSomeClientCategories)
{
    knownStatuses();
    RunStep(&UpdateVersion79);
    const int doc = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('CORPACT', 'OLFINISH', "
                                          "'WORK') returning doc_id"))
                        .toInt();
    // The finishing date and time are stored in two columns; the view is expected to join them as
    // 05.03.2024 18:00.
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, provision, finish_dat, tfinish_da) values (%1, 1, 'C', "
                        "'2024-03-05', '18:00')")
             .arg(doc));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', provision_desc, finish_date, doc_status) from q_corp_acts where doc_id = %1")
                       .arg(doc)),
              QStringLiteral("Обязательно по некоторым категориям клиентов|05.03.2024 18:00|OLFINISH"));
    // The text for C is kept here as well as given by the view, and the two must agree.
    EXPECT_EQ(text(QStringLiteral("select display_value from display_values where group_id = 'OL' and field_name = 'provision' and "
                                  "field_value = 'C'")),
              QStringLiteral("Обязательно по некоторым категориям клиентов"));
    // The views built on it were made again.
    EXPECT_EQ(count(QStringLiteral("q_docs_corp_acts where doc_id = %1").arg(doc)), 1);
}

TEST_F(UpdateVersion79Test, ARepeatedRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion79);
    // Rows of these tables are compared as a whole, so a duplicate or a changed text in one of
    // them shows up.
    const auto tables = {"lock_types", "lock_rel", "system_message_types", "order_codes", "order_descriptors", "order_views",
                         "file_types", "doc_types", "doc_status", "doc_type2status", "df_rel_types", "doc_categories",
                         "doc_list_columns", "doc_filters", "s_permissions", "s_perm_items", "display_values"};
    // Taken after the first run, which is meant to change the tables; only the second one must be
    // without effect.
    const QString first = dump(tables);
    RunStep(&UpdateVersion79);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(Version79Test, TheChainFromAnEmptyDatabaseReachesVersion79)
{
    // No RunStep here: the fixture has applied the step already. Nine lock types is also what the
    // first test finds, so the chain and the single step agree.
    EXPECT_EQ(storedVersion(), QStringLiteral("79"));
    EXPECT_EQ(count(QStringLiteral("lock_types")), 9);
}

} // namespace
