// Versions 69 to 71: the consent notice (descriptor 202), the revocation lists,
// the certificates keyed by participant, and the locks between workstations.
#include "ChainStepTest.h"

#include "core/Clock.h"

#include <QDateTime>

// Checks steps 69 to 71 by running them from version 68, then comparing the stored rows and
// catalog entries with expected texts. Step 69 does most of the work seen here: it creates the
// lock tables, rebuilds the certificates with a participant in the key, and registers the consent
// notice, whose stored queries are also executed. Steps 70 and 71 are run after it to show that
// they leave the registration single and its counter date untouched. The last fixture starts at 71
// and looks at the result of the whole chain without running a step itself.
extern "C" void UpdateVersion69();
extern "C" void UpdateVersion70();
extern "C" void UpdateVersion71();

namespace {

using UpdateVersion69Test = ChainStepTest<68>;
using ChainTo71Test = ChainStepTest<71>;

// Compares the lock types and their relations with complete lists, then the foreign keys, a
// permission, a setting and a column default that come with the same step.
TEST_F(UpdateVersion69Test, CreatesTheSevenLockTypesAndElevenRelations)
{
    RunStep(&UpdateVersion69);
    EXPECT_EQ(storedVersion(), QStringLiteral("69"));
    struct Case {
        const char* type;
        const char* texts;
    };
    const Case cases[] = {
        {"DICT_EDIT", "Редактирование справочника|редактировать справочник|редактируется справочник"},
        {"DICT_UPDATE", "Обновление справочников|обновлять справочники|обновляются справочники"},
        {"CONNECT", "В системе|запустить Талв|запущен Талв"},
        {"ZELT_UPDATE", "Обновление системы|обновить базу данных|обновляется база данных"},
        {"RECEIVE_SEND", "Получение/Отправка документов|отправить/получить документы|происходит отправка/получение документов"},
        {"AUTO_IE", "Запуск Авто экспорта/импорта|запустить Авто экспорт/импорт|работает Авто экспорт/импорт"},
        {"DOC_EDIT", "Редактирование документа|редактировать документ|редактируется документ"},
    };
    // The loop below looks up known types one by one and would not notice an eighth, hence the
    // separate count.
    EXPECT_EQ(count(QStringLiteral("lock_types")), 7);
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', name, attempt_name, block_name) from lock_types where lock_type = '%1'")
                           .arg(QLatin1String(c.type))),
                  QString::fromUtf8(c.texts))
            << c.type;
    EXPECT_EQ(count(QStringLiteral("lock_rel")), 11);
    // Each pair reads as the attempted lock, then the lock that blocks it. Five types block
    // themselves; the other six rows are three pairs that block each other, such as CONNECT and
    // ZELT_UPDATE, which makes eleven. CONNECT and DICT_EDIT have no row against themselves, so
    // one holder does not block another.
    EXPECT_EQ(Column(QStringLiteral("select attempt_lock || '>' || block_lock from lock_rel order by 1")),
              QStringLiteral("AUTO_IE>AUTO_IE,AUTO_IE>RECEIVE_SEND,CONNECT>ZELT_UPDATE,DICT_EDIT>DICT_UPDATE,"
                             "DICT_UPDATE>DICT_EDIT,DICT_UPDATE>DICT_UPDATE,DOC_EDIT>DOC_EDIT,RECEIVE_SEND>AUTO_IE,"
                             "RECEIVE_SEND>RECEIVE_SEND,ZELT_UPDATE>CONNECT,ZELT_UPDATE>ZELT_UPDATE"));
    // A lock names a known kind and a known user.
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid in ('locks'::regclass, "
                                    "'lock_rel'::regclass) and contype = 'f' order by 1")),
              QStringLiteral("fk_lock_rel1,fk_lock_rel2,fk_locks_lt,fk_locks_u"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', permission_short_name, permission_descr) from s_permissions where "
                                  "permission_id = 'SHOWLOCKS'")),
              QStringLiteral("Снятие блокировок|Разрешение на аварийное снятие блокировок"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', varvalue, description) from control where systemid = 'H42' and "
                                  "varname = 'EMIT_CODE'")),
              QStringLiteral("MC0081700000|Коды эмитентов для проверки счета получателя"));
    // PostgreSQL shows the default of a fixed-width char column with a bpchar cast, which is why
    // the expected text is more than a quoted Y.
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'crl' and column_name = 'isactive'")),
              QStringLiteral("'Y'::bpchar"));
}

// Certificates from before the step have no participant, so each row must come through the rebuild
// with KVB000000000. One row has a date and a file and the other has nulls there, to show that
// both survive.
TEST_F(UpdateVersion69Test, OldCertificatesAreKeptWithTheDefaultParticipant)
{
    // The final query reads the whole table, so rows already present would spoil the expected
    // list.
    Exec(QStringLiteral("delete from certificates"));
    Exec(QStringLiteral("insert into certificates (key_id, subj, effective_date, file) values ('KEY1', 'Иванов', "
                        "'2004-04-08', '\\x0102'), ('KEY2', 'Петров', null, null)"));
    // Makes sure that the table still has its old layout; without that the test would say nothing
    // about the rebuild, so it stops here.
    ASSERT_FALSE(hasColumn(QStringLiteral("certificates"), QStringLiteral("not_before_private")));
    RunStep(&UpdateVersion69);
    // trim removes the padding of a fixed-width key, which concat_ws would keep. concat_ws also
    // skips nulls, so the KEY2 row ends after the name instead of with empty fields.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', trim(key_id), person_code, subj, effective_date::date, "
                                    "encode(file, 'hex')) from certificates order by key_id")),
              QStringLiteral("KEY1|KVB000000000|Иванов|2004-04-08|0102,KEY2|KVB000000000|Петров"));
    EXPECT_TRUE(hasColumn(QStringLiteral("certificates"), QStringLiteral("not_after_private")));
    // The step keeps the rows in cert_tmp while it rebuilds the table and must drop that copy at
    // the end.
    EXPECT_EQ(count(QStringLiteral("pg_tables where tablename = 'cert_tmp'")), 0);
    // indkey lists the column numbers of the primary key. Sorting by attnum gives the order of the
    // columns in the table, not their order inside the key.
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                                    "a.attnum = any(i.indkey) where i.indrelid = 'certificates'::regclass and i.indisprimary "
                                    "order by a.attnum")),
              QStringLiteral("key_id,person_code"));
}

// An old table may already carry person_code. Its value MC0001200000 must then be copied over and
// not replaced by the default KVB000000000.
TEST_F(UpdateVersion69Test, AParticipantCodeTheOldTableHasIsKept)
{
    Exec(QStringLiteral("delete from certificates"));
    Exec(QStringLiteral("alter table certificates add column person_code varchar(12)"));
    Exec(QStringLiteral("insert into certificates (key_id, person_code, subj) values ('KEY1', 'MC0001200000', 'Сидоров')"));
    RunStep(&UpdateVersion69);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', trim(key_id), person_code, subj) from certificates")),
              QStringLiteral("KEY1|MC0001200000|Сидоров"));
}

// A cert_tmp table left in the database makes the step's own create statement fail. The step must
// stop there and undo everything, rather than go on and refill the certificates from a stranger's
// copy.
TEST_F(UpdateVersion69Test, ALeftoverCopyTableFailsTheStepAndKeepsTheCertificates)
{
    Exec(QStringLiteral("delete from certificates"));
    Exec(QStringLiteral("insert into certificates (key_id, subj) values ('KEY1', 'Иванов')"));
    Exec(QStringLiteral("create table cert_tmp (key_id varchar(12))"));
    const QString failure = failureOf(&UpdateVersion69);
    // The message has to quote the failing statement, so that the log shows which table was in the
    // way.
    EXPECT_TRUE(failure.contains(QStringLiteral("create table cert_tmp as select * from certificates"))) << failure.toStdString();
    EXPECT_EQ(storedVersion(), QStringLiteral("68"));
    EXPECT_EQ(Column(QStringLiteral("select key_id || '|' || subj from certificates")), QStringLiteral("KEY1|Иванов"));
    // The old layout is still in place, so the rebuild left no trace, and the next check finds
    // none of three tables that a completed step 69 creates.
    EXPECT_FALSE(hasColumn(QStringLiteral("certificates"), QStringLiteral("person_code")));
    EXPECT_EQ(count(QStringLiteral("pg_tables where tablename in ('crl', 'lock_types', 'as_advice')")), 0);
}

// Runs all three steps and then reads the registration of descriptor 202 table by table. Where
// Column is used instead of text, a duplicate row would appear in the joined list and break the
// comparison.
TEST_F(UpdateVersion69Test, StepsInARowLeaveOneConsentNoticeFormat)
{
    ManualClock clock(QDateTime(QDate(2026, 4, 1), QTime(10, 20, 30)));
    ScopedClock scoped(clock);
    RunStep(&UpdateVersion69);
    // The clock moves to the next day before steps 70 and 71. The counter must still show
    // 2026-04-01 10:20:30, the moment of step 69, so a later step that rewrote the date would be
    // caught.
    clock.set(QDateTime(QDate(2026, 4, 2), QTime(11, 0, 0)));
    RunStep(&UpdateVersion70);
    RunStep(&UpdateVersion71);
    EXPECT_EQ(storedVersion(), QStringLiteral("71"));

    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, body_table, template_id, print_form_id, isactive) from "
                                  "order_descriptors where order_desc_id = 202")),
              QStringLiteral("ASADVICE|as_advice|-1|62|Y"));
    // Page numbers need not be contiguous: the expected list goes from 0 to 2.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 202 order "
                                    "by page_number")),
              QStringLiteral("regform:0,AsAdvice:2,history:3,files:4"));
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'ASADVICE'")), 1);
    // The template is reached through the descriptor, so the link between the two is tested with
    // the text. Its placeholders reg_num, deponent_code, reference and state are also column names
    // of the xmlASADVICE query, which another test runs.
    EXPECT_EQ(text(QStringLiteral("select xml_template from xml_templates t join order_descriptors od on od.xml_template_id = "
                                  "t.xml_template_id where od.order_desc_id = 202 and t.xml_template_version = 1 and "
                                  "t.xml_version = '1'")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?> <cons_notice state = \"ORIG_TO_KVB\">   "
                             "<#reg_num>   <#deponent_code>   <#reference>   <#date type=DATE>   <#state> </cons_notice> "));
    EXPECT_EQ(Column(QStringLiteral("select to_char(counter_date, 'YYYY-MM-DD HH24:MI:SS') || '|' || caption from s_counters "
                                    "where counter_id = 'ASADVICE_NUM'")),
              QStringLiteral("2026-04-01 10:20:30|Нумератор уведомления о согласии"));
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id from sql_descriptors where order_desc_id = 202 order by 1")),
              QStringLiteral("CPY:AA_CPY,RPT:reportAA,XML:xmlASADVICE"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_name, period, doc_type, in_use) from order_codes where "
                                  "order_type_id = 'ASADVICE'")),
              QStringLiteral("Уведомление о согласии|0|ORDER|Y"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', description, file_name_template) from file_types where file_type = "
                                  "'ASADVXML'")),
              QStringLiteral("Уведомление о согласии|p:dd::m::n4:.xml"));
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || isactive from rpt_rel_od where order_desc_id = 202")),
              QStringLiteral("62:Y"));
    // This fixture has no columnLength helper, so the width of doc_num is read from the catalog
    // directly.
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'documents' and column_name = 'doc_num'")),
              QStringLiteral("25"));
}

// The clock stands still, so a date written again by the second run would be equal and the dumps
// can be compared in full. The second run also meets certificates that already have person_code,
// and it could not succeed if the first had left cert_tmp behind.
TEST_F(UpdateVersion69Test, TheConsentRegistrationRunsAgainWithTheSameRows)
{
    ManualClock clock(QDateTime(QDate(2026, 4, 1), QTime(10, 20, 30)));
    ScopedClock scoped(clock);
    RunStep(&UpdateVersion69);
    // auto deduces an initializer_list here, whose elements live as long as this variable, so both
    // dumps read the same fifteen tables.
    const auto tables = {"order_descriptors", "order_views", "sqls",        "sql_descriptors", "xml_templates",
                         "file_types",        "doc_types",   "order_codes", "s_counters",      "rpt_rel_od",
                         "lock_types",        "lock_rel",    "certificates", "control",        "s_permissions"};
    const QString first = dump(tables);
    RunStep(&UpdateVersion69);
    EXPECT_EQ(dump(tables), first);
}

// The view has to replace the general kind ORDER by a special one according to the descriptor: 202
// gives ASADVICE and 146 gives DIRECT, while descriptor 1 stays ORDER. The rest of the test runs
// the stored queries that depend on this.
TEST_F(UpdateVersion69Test, TheDocumentViewShowsConsentNoticesAndCollectionOrdersAsTheirKinds)
{
    RunStep(&UpdateVersion69);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_num) values (9001, 'ORDER', 'A1'), (9002, 'ORDER', 'B2'), "
                        "(9003, 'ORDER', 'C3'), (9004, 'UVED', 'D4')"));
    // Document 9004 gets no orders row on purpose: the view must still show it, with its own kind
    // UVED.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (9001, 202), (9002, 146), (9003, 1)"));
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || doc_type from v_documents_ext where doc_id > 9000 order by doc_id")),
              QStringLiteral("9001:ASADVICE,9002:DIRECT,9003:ORDER,9004:UVED"));

    // The stored texts of the notice run on its tables: the XML data of one
    // notice, and the copy of its body to another document.
    Exec(QStringLiteral("update orders set contrag_c = 'MC0000100000' where doc_id = 9001"));
    Exec(QStringLiteral("insert into as_advice (doc_id, REFERENCE) values (9001, 'REF-1')"));
    const QString xmlSql = text(QStringLiteral("select sql_str from sqls where sql_id = 'xmlASADVICE'"));
    // The stored text has %d where the document id belongs. The number A1 comes from documents,
    // the code from orders and REF-1 from as_advice. The closing bar shows that state is an empty
    // string, since concat_ws would have skipped a null.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', reg_num, deponent_code, reference, state) from (%1) x")
                         .arg(QString(xmlSql).replace(QStringLiteral("%d"), QStringLiteral("9001")))),
              QStringLiteral("A1|MC0000100000|REF-1|"));
    const QString copySql = text(QStringLiteral("select sql_str from sqls where sql_id = 'AA_CPY'"));
    // The order of the replacements matters. The %d right after select is the target document and
    // becomes 9002 first; the remaining %d is the source and becomes 9001. The other way round,
    // both would be 9001 and the notice would be copied onto itself.
    Exec(QString(copySql)
             .replace(QStringLiteral("%s"), QStringLiteral("as_advice"))
             .replace(QStringLiteral("select %d"), QStringLiteral("select 9002"))
             .replace(QStringLiteral("%d"), QStringLiteral("9001")));
    EXPECT_EQ(text(QStringLiteral("select reference from as_advice where doc_id = 9002")), QStringLiteral("REF-1"));
    // The depository's document list runs on the view.
    Exec(text(QStringLiteral("select sql_str from doc_categories where caption = 'Документооборот с КВБ' and "
                             "coalesce(parent_category_id, 0) <= 0")));
    // So do the lists of corporate actions and collection orders that now
    // show the notices.
    const std::pair<const char*, const char*> lists[] = {
        {"Корпоративные действия", "Документооборот с КВБ"},
        {"Архив", "Корпоративные действия"},
        {"Распоряжения по сбору списка", "Сбор списка владельцев ценных бумаг"},
        {"Удаленные", "Распоряжения по сбору списка"},
    };
    for (const auto& [caption, parent] : lists) {
        const QString sql = text(QStringLiteral("select c.sql_str from doc_categories c join doc_categories p on "
                                                "p.doc_category_id = c.parent_category_id where c.caption = '%1' and "
                                                "p.caption = '%2'")
                                     .arg(QString::fromUtf8(caption), QString::fromUtf8(parent)));
        // Adds the parent and caption to the message of an assertion that fails in this pass,
        // since the four lists share the same checks.
        SCOPED_TRACE(std::string(parent) + "/" + caption);
        EXPECT_TRUE(sql.contains(QStringLiteral("ASADVICE"))) << sql.toStdString();
        Exec(sql);
    }
    // The notice gets a status that exists in doc_status, whichever sorts first, and a keep status
    // that the next statement makes sure of, so that joins on either table find a match.
    Exec(QStringLiteral("update documents set keep_status = 'WORK', doc_status = (select min(doc_status) from doc_status) "
                        "where doc_id = 9001"));
    Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'Рабочие') on conflict do "
                        "nothing"));
    // The kind worked out by the view has to reach the description column too: the document is
    // stored as ORDER, yet the list names it as a consent notice.
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || doc_type_desc from (%1) x where doc_id = 9001")
                         .arg(text(QStringLiteral("select c.sql_str from doc_categories c join doc_categories p on "
                                                  "p.doc_category_id = c.parent_category_id where c.caption = "
                                                  "'Корпоративные действия' and p.caption = 'Документооборот с КВБ'")))),
              QStringLiteral("9001:Уведомление о согласии"));
}

// No step is called here; the state comes from the fixture. The counts 1, 7 and 11 match those
// expected after step 69, so the full chain must neither lose nor repeat these rows.
TEST_F(ChainTo71Test, TheChainReachesVersion71WithTheConsentNoticeAndTheLocks)
{
    EXPECT_EQ(storedVersion(), QStringLiteral("71"));
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 202")), 1);
    EXPECT_EQ(count(QStringLiteral("lock_types")), 7);
    EXPECT_EQ(count(QStringLiteral("lock_rel")), 11);
}

} // namespace
