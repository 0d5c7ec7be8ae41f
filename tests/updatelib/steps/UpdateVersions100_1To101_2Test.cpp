// Versions 100.1 to 101.2: the base number of order 10, the clearing orders and
// new questionnaire formats, the lock engine's procedures, and two withdrawn
// certificates.
#include "ChainStepTest.h"

#include "core/data/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <barrier>
#include <thread>

// Tests three steps and the lock procedures that exist once the chain has passed 101. The first
// tests run 100.1 and 101 on prepared tables and check widths, registered formats, a repeated run
// and a rollback. The LockProcedures fixture then adds two users and takes locks through
// p_lck_add, which answers with a lock id or a server error, and checks blocking, deletion and a
// race between two sessions. The last tests cover the user lookup, the version comparison and the
// certificates removed by 101.2.
extern "C" void UpdateVersion100_1();
extern "C" void UpdateVersion101();
extern "C" void UpdateVersion101_2();

namespace {

using UpdateVersion100_1Test = ChainStepTest<96>;
using UpdateVersion101Test = ChainStepTest<100>;
using LockProceduresTest = ChainStepTest<101>;

TEST_F(UpdateVersion100_1Test, BaseNumberGrowsTo25AndALongerOneStays)
{
    struct Case {
        int before;
        int after;
    };
    // The length is a minimum of 25: 20 grows, 25 stays, and 40 is not cut back. All rounds use
    // the same table, so the step is also run again on a database that already has it.
    const Case cases[] = {{20, 25}, {25, 25}, {40, 40}};
    for (const Case& c : cases) {
        Exec(QStringLiteral("alter table order10 alter column based_numb type varchar(%1)").arg(c.before));
        RunStep(&UpdateVersion100_1);
        EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                        "current_schema() and table_name = 'order10' and column_name = 'based_numb'"))
                      .toInt(),
                  c.after)
            << "from " << c.before;
    }
    EXPECT_EQ(storedVersion(), QStringLiteral("100.1"));
}

TEST_F(UpdateVersion101Test, TheTableBasedLockEngineIsSwitchedOffAndVlemBlocksItself)
{
    // The update covers a database that has the setting and the insert one that lacks it. Either
    // way the value is YES before the step, so the N below must come from the step.
    Exec(QStringLiteral("update control set VarValue = 'YES' where systemid = 'SYS' and varname = 'USE_NEW_LOCK_ENGINE'"));
    Exec(QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'USE_NEW_LOCK_ENGINE', 'YES') "
                        "on conflict do nothing"));
    RunStep(&UpdateVersion101);
    EXPECT_EQ(storedVersion(), QStringLiteral("101"));
    EXPECT_EQ(text(QStringLiteral("select VarValue || '|' || Description from control where systemid = 'SYS' and "
                                  "varname = 'USE_NEW_LOCK_ENGINE'")),
              QStringLiteral("N|Использовать новый механизм блокировок"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', name, attempt_name, block_name) from lock_types where lock_type = 'VLEM'")),
              QStringLiteral("Запуск ВЛЕМа|запустить ВЛЕМ|работает ВЛЕМ"));
    // VLEM is both the attempted and the blocking type in this row, which makes the lock
    // exclusive. The lock tests below, the race included, depend on it.
    EXPECT_EQ(count(QStringLiteral("lock_rel where attempt_lock = 'VLEM' and block_lock = 'VLEM'")), 1);
}

TEST_F(UpdateVersion101Test, ExistingClearingTablesStayAsTheyAre)
{
    // These tables have the names of the step's own tables but other columns. The step must leave
    // them alone and neither drop nor extend them, so con_code and in_use stay absent.
    Exec(QStringLiteral("create table order19 (doc_id integer, own_column varchar(5))"));
    Exec(QStringLiteral("insert into order19 values (1, 'x')"));
    Exec(QStringLiteral("create table place_trade (code_place varchar(3))"));
    RunStep(&UpdateVersion101);
    EXPECT_TRUE(hasColumn(QStringLiteral("order19"), QStringLiteral("own_column")));
    EXPECT_FALSE(hasColumn(QStringLiteral("order19"), QStringLiteral("con_code")));
    EXPECT_FALSE(hasColumn(QStringLiteral("place_trade"), QStringLiteral("in_use")));
    EXPECT_EQ(text(QStringLiteral("select own_column from order19")), QStringLiteral("x"));
    // order199 was not made beforehand, so the step creates it in full. Finding one table present
    // must not keep it from making the others.
    EXPECT_TRUE(hasColumn(QStringLiteral("order199"), QStringLiteral("md_b_swift")));
}

TEST_F(UpdateVersion101Test, NewFormatsAreRegisteredInactiveWithTheirPagesReplaced)
{
    RunStep(&UpdateVersion101);
    // "order by 1" sorts as text here, which equals number order because all the ids have three
    // digits.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, isactive) from order_descriptors where "
                                    "order_desc_id between 349 and 354 or order_desc_id between 390 and 392 order by 1")),
              QStringLiteral("349|05|N,350|06|N,351|19/0|N,352|19/1|N,353|19/9|N,354|07|N,390|05|N,391|06|N,392|90|N"));
    struct Case {
        int desc;
        const char* pages;
    };
    const Case cases[] = {
        {351, "regform|0,190_1|1,reports|2,history|3,files|4"},
        {353, "regform|0,199_1|1,reports|2,history|3,files|4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select editor_uid || '|' || page_number from order_views where order_desc_id = %1 "
                                        "order by page_number")
                             .arg(c.desc)),
                  QLatin1String(c.pages))
            << c.desc;
    // Descriptor 349 has as many pages as 120 but lacks 05_4. Equal counts show that the page was
    // exchanged for another and not just left out.
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 349 and editor_uid = '05_4'")), 0);
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 349")),
              count(QStringLiteral("order_views where order_desc_id = 120")));
    // The result follows descriptor order: 349, 351, 353, 354, 392. The inner join drops a
    // descriptor whose template is missing, so a lost link shortens the list.
    EXPECT_EQ(Column(QStringLiteral("select t.xml_template_name || '|' || t.xml_version from order_descriptors d join xml_templates t "
                                    "on t.xml_template_id = d.xml_template_id where d.order_desc_id in (349, 351, 353, 354, 392) "
                                    "order by d.order_desc_id")),
              QStringLiteral("AF005|4,MF190|1,MF199|1,AF005_2|3,AF090|5"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID || '|' || SQL_TYPE from SQL_descriptors where order_desc_id = 351 order by SQL_TYPE")),
              QStringLiteral("copy190_1|CPY,report190_1|RPT,XML190_v1|XML"));
    EXPECT_EQ(Column(QStringLiteral("select report_form from terminal_reports where report_form in ('MS190', 'MS102', 'MS199') "
                                    "order by 1")),
              QStringLiteral("MS102,MS190,MS199"));
}

TEST_F(UpdateVersion101Test, ASecondRunChangesNothing)
{
    RunStep(&UpdateVersion101);
    // Kept in one variable so that both dumps read the same tables in the same order. The array
    // behind the initializer_list lives as long as this variable, so using it twice is valid.
    const std::initializer_list<const char*> tables = {"order_codes", "order_descriptors", "order_views", "SQL_descriptors",
                                                        "order_checks", "rpt_rel_od",       "xml_templates", "SQLs",
                                                        "o_dest_types", "terminal_reports", "lock_types",    "lock_rel",
                                                        "control"};
    const QString before = dump(tables);
    RunStep(&UpdateVersion101);
    EXPECT_EQ(dump(tables), before);
}

TEST_F(UpdateVersion101Test, ColumnsMadeMandatoryNeverShrink)
{
    Exec(QStringLiteral("alter table account_types alter column description type varchar(120)"));
    // A null description would stop the column from becoming mandatory, so gaps are filled with
    // the type's own code first.
    Exec(QStringLiteral("update account_types set description = coalesce(description, account_type)"));
    // The value fills all 120 characters, so any narrowing would fail or cut it. varchar counts
    // characters and not bytes, so Cyrillic letters fit just as Latin ones would.
    Exec(QStringLiteral("insert into account_types (account_type, description) values ('LONG', repeat('д', 120))"));
    RunStep(&UpdateVersion101);
    EXPECT_EQ(text(QStringLiteral("select length(description) from account_types where account_type = 'LONG'")),
              QStringLiteral("120"));
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length || '|' || is_nullable from information_schema.columns where "
                                  "table_schema = current_schema() and table_name = 'account_types' and column_name = "
                                  "'description'")),
              QStringLiteral("120|NO"));
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length || '|' || is_nullable from information_schema.columns where "
                                  "table_schema = current_schema() and table_name = 'o07_payment_req' and column_name = "
                                  "'prop_curr'")),
              QStringLiteral("2|NO"));
}

TEST_F(UpdateVersion101Test, LongCurrencyCodesGo)
{
    // RUB has three letters and stays; RUBL has four and is removed.
    Exec(QStringLiteral("insert into currencies (currency_code, name) values ('RUB', 'Рубль'), ('RUBL', 'Ошибка')"));
    RunStep(&UpdateVersion101);
    EXPECT_EQ(count(QStringLiteral("currencies where currency_code = 'RUB'")), 1);
    EXPECT_EQ(count(QStringLiteral("currencies where length(currency_code) > 3")), 0);
}

TEST_F(UpdateVersion101Test, ANullKindOfPaymentRequisitesFailsTheStepAndItRollsBack)
{
    Exec(QStringLiteral("insert into documents (doc_id) values (9501)"));
    // The step makes prop_curr mandatory, which PostgreSQL refuses while a row holds null there.
    Exec(QStringLiteral("insert into o07_payment_req (doc_id, pay_req_id, prop_curr) values (9501, 1, null)"));
    const QString failure = failureOf(&UpdateVersion101);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("SQL statement: \r"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("prop_curr"))) << failure.toStdString();
    // The version from before the step and the absent persons column show that the step is undone
    // as a whole, not just the statement that failed.
    EXPECT_EQ(storedVersion(), QStringLiteral("100.1"));
    EXPECT_FALSE(hasColumn(QStringLiteral("persons"), QStringLiteral("clr_client_member")));
}

// --- the lock procedures ---------------------------------------------------------

class LockProcedures : public LockProceduresTest
{
protected:
    void SetUp() override
    {
        LockProceduresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two users are needed because a holder does not block itself on its own computer. The ids
        // 9601 and 9602 are used throughout the tests below.
        Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name) values (9601, 'first', 'Первый'), "
                            "(9602, 'second', 'Второй')"));
    }

    // The error text of the statement, empty when it succeeds.
    QString errorOf(const QString& sql) const
    {
        QSqlQuery q(db());
        if (q.exec(sql))
            return QString();
        return q.lastError().databaseText();
    }
    // The lock id p_lck_add gives back, or the error text with "!" before it.
    QString add(const QString& args) const
    {
        QSqlQuery q(db());
        // The leading null stands for the output argument, so "'VLEM', 9601, 'PC-1'" becomes "call
        // p_lck_add(null, 'VLEM', 9601, 'PC-1')". The "!" keeps an error text from being taken for
        // an id.
        if (!q.exec(QStringLiteral("call p_lck_add(null, %1)").arg(args)))
            return QLatin1Char('!') + q.lastError().databaseText();
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }
};

TEST_F(LockProcedures, TheChainReachesTheLastStep)
{
    // The fixture asks for 101 and ends at 101.2, so the chain includes the steps after the point.
    EXPECT_EQ(storedVersion(), QStringLiteral("101.2"));
}

TEST_F(LockProcedures, MissingTypeAndUserAreNamed)
{
    EXPECT_TRUE(add(QStringLiteral("'NOTHING', 9601, 'PC-1'")).contains(QStringLiteral("Тип блокировки не найден в справочнике NOTHING.")));
    EXPECT_TRUE(add(QStringLiteral("'VLEM', 12345, 'PC-1'")).contains(QStringLiteral("Неизвестный идентификатор польователя 12345.")));
    EXPECT_EQ(count(QStringLiteral("locks")), 0);
}

TEST_F(LockProcedures, ABlockedLockIsRefusedAndLeavesNoRow)
{
    // 36 characters is the length of a UUID written as text, so the size check tells a granted
    // lock from an error.
    EXPECT_EQ(add(QStringLiteral("'VLEM', 9601, 'PC-1'")).size(), 36);
    QSqlQuery q(db());
    // Run directly and not through add(), because the error code is needed too. 55P03 is
    // PostgreSQL's lock_not_available, by which a caller can tell a refusal from a real fault.
    EXPECT_FALSE(q.exec(QStringLiteral("call p_lck_add(null, 'VLEM', 9602, 'PC-2')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("55P03"));
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("Невозможно установить блокировку с типом VLEM.")))
        << q.lastError().databaseText().toStdString();
    EXPECT_EQ(Column(QStringLiteral("select user_id from locks")), QStringLiteral("9601"));
    // Asked with the arguments of the refused call, the function names the holder, here user 9601
    // on PC-1.
    EXPECT_EQ(Column(QStringLiteral("select user_id || '|' || pc_name from p_lck_blocked_lock('VLEM', 9602, 'PC-2')")),
              QStringLiteral("9601|PC-1"));
}

TEST_F(LockProcedures, TheSameUserOnTheSameComputerIsNoBlockerButAnotherComputerIs)
{
    EXPECT_EQ(add(QStringLiteral("'VLEM', 9601, 'PC-1'")).size(), 36);
    // A repeated request is granted with a row of its own and does not reuse the first one, hence
    // the count of 2 at the end.
    EXPECT_EQ(add(QStringLiteral("'VLEM', 9601, 'PC-1'")).size(), 36);
    EXPECT_TRUE(add(QStringLiteral("'VLEM', 9601, 'PC-2'")).startsWith(QLatin1Char('!')));
    EXPECT_EQ(count(QStringLiteral("locks")), 2);
}

TEST_F(LockProcedures, AnEmptyParameterCountsAsNone)
{
    // A document lock blocks the same document only; with no parameter every
    // document lock of another holder blocks.
    EXPECT_EQ(add(QStringLiteral("'DOC_EDIT', 9601, 'PC-1', '15'")).size(), 36);
    EXPECT_EQ(add(QStringLiteral("'DOC_EDIT', 9602, 'PC-2', '16'")).size(), 36);
    EXPECT_TRUE(add(QStringLiteral("'DOC_EDIT', 9602, 'PC-2', '15'")).startsWith(QLatin1Char('!')));
    // An empty parameter does not mean "the document with no number" but any document, so the
    // locks on 15 and 16 both stand in its way.
    EXPECT_TRUE(add(QStringLiteral("'DOC_EDIT', 9602, 'PC-3', ''")).startsWith(QLatin1Char('!')));
    EXPECT_EQ(count(QStringLiteral("locks where param is null")), 0);
    // The lock on 16 belongs to user 9602, the one asking, but was taken on PC-2. A holder is the
    // user and computer together, so from PC-3 it blocks as well.
    EXPECT_EQ(Column(QStringLiteral("select param from p_lck_blocked_lock('DOC_EDIT', 9602, 'PC-3', '') order by param")),
              QStringLiteral("15,16"));
}

TEST_F(LockProcedures, ItRefusesToRunInsideAnOpenTransaction)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("begin")));
    // No lock is held, so the same call would be granted outside a transaction. The open
    // transaction is what makes it fail.
    EXPECT_FALSE(q.exec(QStringLiteral("call p_lck_add(null, 'VLEM', 9601, 'PC-1')")));
    // After an error PostgreSQL rejects further statements until the transaction ends, so the
    // count below needs this rollback.
    ASSERT_TRUE(q.exec(QStringLiteral("rollback")));
    EXPECT_EQ(count(QStringLiteral("locks")), 0);
}

TEST_F(LockProcedures, LocksAreDeletedOneByOneOrPerUserAndComputer)
{
    // The three locks have different parameters and do not block each other. The id of the first
    // is kept for the deletion by id; the other two are told apart by their computer.
    const QString first = add(QStringLiteral("'DOC_EDIT', 9601, 'PC-1', '1'"));
    add(QStringLiteral("'DOC_EDIT', 9601, 'PC-1', '2'"));
    add(QStringLiteral("'DOC_EDIT', 9601, 'PC-2', '3'"));
    EXPECT_EQ(errorOf(QStringLiteral("select p_lck_delete_lock('%1')").arg(first)), QString());
    EXPECT_EQ(Column(QStringLiteral("select param from locks order by param")), QStringLiteral("2,3"));
    // Removes lock 2 on PC-1 and leaves lock 3, which the same user holds on PC-2.
    EXPECT_EQ(errorOf(QStringLiteral("select p_lck_delete_user_lock(9601, 'PC-1')")), QString());
    EXPECT_EQ(Column(QStringLiteral("select param from locks")), QStringLiteral("3"));
}

TEST_F(LockProcedures, TwoSessionsRacingNeverBothGetAnExclusiveLock)
{
    const int rounds = 300;
    std::barrier start(2);
    std::atomic<int> granted[2] = {0, 0};
    std::atomic<int> both{0};
    std::atomic<int> errors{0};
    // One counter per round. The totals alone could not show that two grants fell into the same
    // round.
    std::atomic<int> roundGrants[rounds] = {};
    auto session = [&](int index) {
        const QString name = QStringLiteral("race-%1").arg(index);
        {
            // A Qt database connection may be used only in the thread that opened it, so each
            // session opens its own under its own name.
            QSqlDatabase connection = server().open(name, database().name());
            QSqlQuery q(connection);
            for (int round = 0; round < rounds; ++round) {
                // Lets both sessions go at the same moment. It also waits until both have cleared
                // their locks from the round before, so an old lock cannot cause a refusal.
                start.arrive_and_wait();
                if (q.exec(QStringLiteral("call p_lck_add(null, 'VLEM', %1, 'PC-%2')").arg(9601 + index).arg(index))) {
                    ++granted[index];
                    // The increment is atomic and gives the new value, so just the second grant of
                    // a round sees 2 and the round is counted once.
                    if (++roundGrants[round] == 2)
                        ++both;
                } else if (q.lastError().nativeErrorCode() != QStringLiteral("55P03")) {
                    // 55P03 is the expected answer for the loser. Another code, such as a deadlock
                    // or a lost connection, counts as an error.
                    ++errors;
                }
                // Holds the winner until the other attempt has finished. If it cleared its lock
                // earlier, the other session could be granted one in the same round, and the test
                // would report a clash that was none.
                start.arrive_and_wait();
                // Each session clears its own lock before the next round.
                q.exec(QStringLiteral("select p_lck_delete_user_lock(%1, 'PC-%2')").arg(9601 + index).arg(index));
            }
        }
        // Qt wants no query or connection object in use when a connection is removed, so the inner
        // block ends their lives first.
        QSqlDatabase::removeDatabase(name);
    };
    std::thread a(session, 0);
    std::thread b(session, 1);
    a.join();
    b.join();
    EXPECT_EQ(both.load(), 0);
    EXPECT_EQ(errors.load(), 0);
    // With no double grant, a sum of 300 means exactly one winner per round. A smaller sum would
    // mean rounds in which both sessions were refused.
    EXPECT_EQ(granted[0] + granted[1], rounds);
}

TEST_F(LockProcedures, TheUserIsTheLoginWithoutItsDomain)
{
    struct Case {
        const char* login;
        const char* userId;
    };
    const Case cases[] = {{"DOMAIN\\second", "9602"}, {"first", "9601"}, {"nobody", "-1"}, {"DOMAIN\\nobody", "-1"}};
    for (const Case& c : cases) {
        // The false makes the setting last for the session and not just for this statement's
        // transaction, so the next query on the connection still sees it. In the first login the
        // function drops "DOMAIN\" and looks up "second", giving 9602; an unknown login gives -1.
        Exec(QStringLiteral("select set_config('zelt.user_code', %1, false)").arg(TextToSQL(QString::fromLatin1(c.login))));
        EXPECT_EQ(text(QStringLiteral("select p_check_zelt_user()")), QLatin1String(c.userId)) << c.login;
    }
}

TEST_F(LockProcedures, TheCompanionVersionIsComparedWithOneWhenTheDatabaseHasNone)
{
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'VLEM_SCHEMA_VERSION'"));
    // The sign tells which side is newer: 1 when the database's version is higher than the one
    // passed, 0 when equal, -1 when lower. Without a stored version the database counts as 1, so
    // 0, 1 and 2 give 1, 0 and -1.
    EXPECT_EQ(Column(QStringLiteral("select p_check_vlem_version(v) from (values (0), (1), (2)) t(v) order by v")),
              QStringLiteral("1,0,-1"));
    Exec(QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'VLEM_SCHEMA_VERSION', '7')"));
    EXPECT_EQ(Column(QStringLiteral("select p_check_vlem_version(v) from (values (6), (7), (8)) t(v) order by v")),
              QStringLiteral("1,0,-1"));
}

TEST_F(LockProcedures, WithdrawnCertificatesGoAndOthersStay)
{
    // All three certificates have the same person, so the one that stays shows that rows are
    // removed by key and not by owner.
    Exec(QStringLiteral("insert into certificates (key_id, person_code) values ('4535UVIWPZ62', 'VIDORIR'), "
                        "('7458GZ0Y5V25', 'VIDORIR'), ('OTHERKEY0001', 'VIDORIR')"));
    RunStep(&UpdateVersion101_2);
    EXPECT_EQ(Column(QStringLiteral("select key_id from certificates where person_code = 'VIDORIR'")), QStringLiteral("OTHERKEY0001"));
    // The chain has already run this step once, and now the two keys are gone. Running it again
    // must pass without an error and leave the remaining certificate in place.
    RunStep(&UpdateVersion101_2);
    EXPECT_EQ(count(QStringLiteral("certificates where person_code = 'VIDORIR'")), 1);
}

} // namespace
