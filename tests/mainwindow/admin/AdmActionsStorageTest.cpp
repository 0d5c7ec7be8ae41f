/*
 * Checks that TAdmActionsStorage journals the difference between two states of the settings. Its
 * constructor takes a snapshot, and SaveJournalChanges compares that with the current state and
 * writes a row for each difference it reports, marked Y or N by its flag. The state comes from
 * database tables, the parameter store, and print-form choices and a connection string held by the
 * fixture. Old values must therefore be in place before the storage is constructed, and new ones
 * before SaveJournalChanges is called.
 */
#include "mainwindow/admin/AdmActionsStorage.h"

#include "AdmJournalTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A settings snapshot over the test's database, its INI store, print-form
// choices and connection string held by the test.
class AdmActionsStorageTest : public AdmJournalTest
{
protected:
    // Starts from the default sources and replaces two of them. The callbacks capture the fixture
    // and read its members when called, so a change made to printForms or connectionString after
    // the snapshot is seen as the new state.
    TAdmSnapshotSources Sources()
    {
        TAdmSnapshotSources sources = DefaultAdmSnapshotSources();
        sources.PrintForms = [this]() { return printForms; };
        sources.ConnectionString = [this]() { return connectionString; };
        return sources;
    }

    // Inserts the setting or overwrites its value, so one call serves both for the old state and
    // for the change. The value is placed inside quotes in the SQL and must not contain one.
    void SetControl(const char* name, const char* value)
    {
        Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', '%1', '%2') "
                            "on conflict (systemid, varname) do update set varvalue = excluded.varvalue")
                 .arg(QString::fromLatin1(name), QString::fromUtf8(value)));
    }

    QList<TDocVerPrintFormRow> printForms;
    // The connection string is compared part by part. In the first test Port and Password change
    // and User ID disappears, giving three rows, while Provider and Data Source stay and give
    // none.
    QString connectionString =
        QStringLiteral("Provider=PostgreSQL;Data Source=/tmp;Port=5432;User ID=talv;Password=old secret");
};

TEST_F(AdmActionsStorageTest, EveryChangedSettingIsJournaledOnceWithItsOldAndNewValue)
{
    SetControl("IT_SPEC_PHONE_NUMBER", "111");
    SetControl("IT_SPEC_EMAIL_ADDRESS", "a@b.ru");
    SetControl("IT_SPEC_FULL_NAME", "Петров");
    // This setting changes from 1 to 2 below, yet no row for it is among the expected ones.
    SetControl("ZZ_UNCATALOGUED", "1");
    // With the store flag at N the change is still journaled, but both values are replaced by the
    // text "значение скрыто".
    Exec(QStringLiteral("update adm_actions_strings set aas_store_value = 'N' where aas_varname = 'IT_SPEC_EMAIL_ADDRESS'"));
    // T_KEPT changes its value and gains a prefix, which together make one row. T_GONE is deleted,
    // and the expected rows contain nothing for it.
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, period) values "
                        "('T_KEPT', current_date, 5, 'N', 'Счётчик Т', '1'), "
                        "('T_GONE', current_date, 1, 'N', 'Удаляемый', '0')"));
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), QStringLiteral("/tmp/a"));
    // Just the first choice is altered later; the second stays the same and must not appear in the
    // journal.
    printForms = {{0, 7, QStringLiteral("Поручение"), QStringLiteral("1.0"), QStringLiteral("Полная")},
                  {1, 0, QStringLiteral("Выписка"), QString(), QStringLiteral("Краткая")}};

    // The old state is taken here: what was set above counts as old, what is changed below as new.
    TAdmActionsStorage storage(Sources());
    SetControl("IT_SPEC_PHONE_NUMBER", "222");
    SetControl("IT_SPEC_EMAIL_ADDRESS", "c@d.ru");
    SetControl("ZZ_UNCATALOGUED", "2");
    // A setting that no longer exists is journaled with NULL as its new value.
    Exec(QStringLiteral("delete from control where varname = 'IT_SPEC_FULL_NAME'"));
    Exec(QStringLiteral("update s_counters set counter_value = 6, prefix = 'П-' where counter_id = 'T_KEPT'"));
    Exec(QStringLiteral("delete from s_counters where counter_id = 'T_GONE'"));
    // An added key is journaled as a bare event, with NULL for both the old and the new value.
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('K1', 'KVB000000000')"));
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), QStringLiteral("/tmp/b"));
    printForms[0].PrintFormCaption = QStringLiteral("Краткая");
    connectionString = QStringLiteral("Provider=PostgreSQL;Data Source=/tmp;Port=5433;Password=new secret");
    storage.SaveJournalChanges(true);

    QStringList expected{
        QStringLiteral("4|Изменение в разделе Общие|Телефон ИТ-специалиста|111|222|Y"),
        QStringLiteral("4|Изменение в разделе Общие|Адрес электронной почты ИТ-специалиста|значение скрыто|значение скрыто|Y"),
        QStringLiteral("4|Изменение в разделе Общие|Ф.И.О. ИТ – специалиста|Петров|NULL|Y"),
        QStringLiteral("8|Изменен путь к папкам хранения документов|Временная папка|/tmp/a|/tmp/b|Y"),
        QStringLiteral("4|Изменение в разделе Документы, Изменено значение нумератора|Счётчик Т|Значение: 5; Период: Месяц|"
                       "Значение: 6; Период: Месяц; Префикс: П-|Y"),
        QStringLiteral("4|Изменение в разделе Документы Изменен параметр печатной формы|Выбор печатной формы - Поручение|"
                       "Версия: 1.0; ПФ: Полная|Версия: 1.0; ПФ: Краткая|Y"),
        QStringLiteral("4|Изменение в разделе Криптозащита|Криптоключи КВБ|NULL|NULL|Y"),
        QStringLiteral("8|Изменение настроек подключение к БД|Изменена строка подключения к БД|Port=5432|Port=5433|Y"),
        QStringLiteral("8|Изменение настроек подключение к БД|Изменена строка подключения к БД|"
                       "Password=значение скрыто|Password=значение скрыто|Y"),
        QStringLiteral("8|Изменение настроек подключение к БД|Изменена строка подключения к БД|User ID=talv|NULL|Y"),
    };
    // Sorted so that the comparison does not depend on the order in which the storage writes its
    // rows.
    expected.sort();
    EXPECT_EQ(AllJournalRows(), expected);
    EXPECT_FALSE(Column(QStringLiteral("select aa_old_value || aa_new_value from adm_actions where aat_id = 8"))
                     .contains(QStringLiteral("secret")))
        << "no password reaches the journal";

    // The snapshot keeps the new connection string; nothing else is taken again.
    Exec(QStringLiteral("delete from adm_actions"));
    storage.SaveJournalChanges(true);
    EXPECT_EQ(AllJournalRows().filter(QStringLiteral("подключение к БД")), QStringList());
}

TEST_F(AdmActionsStorageTest, AFailedSaveJournalsItsChangesAsFailedAndNothingUnchangedIsWritten)
{
    SetControl("IT_SPEC_PHONE_NUMBER", "111");
    TAdmActionsStorage storage(Sources());
    // Nothing changed since the snapshot, so even a successful save writes no row.
    storage.SaveJournalChanges(true);
    EXPECT_EQ(AllJournalRows(), QStringList());

    SetControl("IT_SPEC_PHONE_NUMBER", "333");
    // The flag alone decides the last field: the change from 111 to 333 is journaled with both
    // values, but as N.
    storage.SaveJournalChanges(false);
    EXPECT_EQ(AllJournalRows(),
              QStringList{QStringLiteral("4|Изменение в разделе Общие|Телефон ИТ-специалиста|111|333|N")});
}

TEST(AdmSecretKeyTest, PasswordLikeKeysAreSecret)
{
    // Case and surrounding blanks do not count, and the word may end a longer key, as in the Jet
    // one. A key that merely begins with it, such as "Pwdx", is not secret.
    for (const char* key : {"Password", " password", "PWD", "Jet OLEDB:Database Password"})
        EXPECT_TRUE(TAdmActionsStorage::IsSecretKey(QString::fromLatin1(key))) << key;
    for (const char* key : {"User ID", "Port", "Pwdx", "Persist Security Info"})
        EXPECT_FALSE(TAdmActionsStorage::IsSecretKey(QString::fromLatin1(key))) << key;
}

} // namespace
