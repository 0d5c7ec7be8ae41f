// Directory updates: the update file's sections written into the directory
// tables in one transaction, recorded in s_update_log and s_update_dtl.
#include "DictUpdateTestSupport.h"

#include "core/Clock.h"
#include "xml/OutsideXml.h"

#include <QDir>

#include <functional>
#include <QFile>
#include <QLocale>

namespace {

// The suites are split because googletest does not let TEST and TEST_F share a suite name: tests
// on this fixture use the database, while the plain DirectoryUpdateSections tests call the
// conversion, statement and merge functions directly.
class DirectoryUpdater : public DictUpdateTest
{
};

TEST_F(DirectoryUpdater, AppliesASectionAndRecordsTheUpdateAndTheDirectoryDate)
{
    // Gives the directory an earlier date, 2026-01-10. It is older than the update, so the section
    // is not skipped as fresh, and it is the date that single records are measured against.
    Exec(QStringLiteral("insert into s_update_dtl (update_id, dict_name, dict_date) values (0, 'Позиции', '2026-01-10')"));
    const int id = Register(Fixture(QStringLiteral("items.xml")));
    ApplyReceivedUpdate(id, &log);

    // A1 inserted (the entities turned back once), B2 updated with an empty date as NULL, C3 withdrawn,
    // D4 skipped: its date_u is the directory's last date.
    EXPECT_EQ(Items(), QStringLiteral("A1|Новая & Ко|1.5|2026-02-15|Y,B2|Изменённая|-2|-|Y,C3|Отзываемая|4|-|N,"
                                      "D4|Хранимая|5|-|Y"));
    EXPECT_EQ(State(id).left(2), QStringLiteral("Y|"));
    EXPECT_EQ(Scalar(QStringLiteral("select user_id = %1 and apply_date is not null from s_update_log where update_id = %2")
                         .arg(userId)
                         .arg(id))
                  .toBool(),
              true);
    // One row is expected although one was seeded with update_id 0, so the update replaces the
    // directory's earlier entry instead of adding a second. The time 10:20:30 has to come from the
    // update file, since Register stored the release date without a time.
    EXPECT_EQ(Column(QStringLiteral("select dict_name || '|' || update_id || '|' || to_char(dict_date, 'YYYY-MM-DD HH24:MI:SS') "
                                    "from s_update_dtl")),
              QStringLiteral("Позиции|%1|2026-03-01 10:20:30").arg(id));
    // The centre by its name in distribution_centers, not its code.
    EXPECT_EQ(log.Lines, (QStringList{QStringLiteral("Обновление справочников от 01.03.2026 10:20:30[КВБ]"),
                                      QStringLiteral("\tСправочник позиций"), QString(),
                                      QStringLiteral("Обновление «Позиции»"),
                                      QStringLiteral("Обновлено 3 из 4 записей"), QStringLiteral("Готово!"), QString()}));
    EXPECT_EQ(QDir(m_dir.file(QStringLiteral("tmp"))).entryList(QDir::Files), QStringList()) << "no temporary file stays";
}

TEST_F(DirectoryUpdater, ReadsTheReleaseDateTheSchemaVersionAndAMissingFile)
{
    // The first header has neither a time nor a schema version and must give midnight and "-1".
    // The second has both and must give them back unchanged.
    const struct {
        const char* header;
        const char* date;
        const char* version;
    } cases[] = {
        {"<release_date>07.03.2026</release_date>", "2026-03-07 00:00:00", "-1"},
        {"<release_date>07.03.2026 23:59:58</release_date><schema_version>181.0</schema_version>", "2026-03-07 23:59:58",
         "181.0"},
    };
    for (const auto& c : cases) {
        // A new updater for each header, so that a version or date read from the previous one
        // cannot stand in for a missing element.
        TUpdater updater;
        updater.LoadFromFile(Write(QStringLiteral("h.xml"), QStringLiteral("<update><header>%1</header></update>")
                                                                 .arg(QString::fromUtf8(c.header))));
        EXPECT_EQ(updater.UpdateDate().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(c.date));
        EXPECT_EQ(updater.RequiredSchemaVersion(), QLatin1String(c.version));
    }
    TUpdater updater;
    const QString missing = m_dir.file(QStringLiteral("нет.xml"));
    // A try block instead of EXPECT_THROW, because the message has to be compared too: it must
    // quote the full path that was asked for.
    try {
        updater.LoadFromFile(missing);
        FAIL() << "a missing file loads";
    } catch (const EUpdaterError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Файл «%1» не найден").arg(missing));
    }
}

TEST_F(DirectoryUpdater, AnUpdateForANewerDatabaseIsRefusedAndWaits)
{
    // The required version has to stay above the one the test database reports, or the update
    // would no longer be held back. The file needs no data section, because the refusal comes from
    // the header alone.
    const int id = Register(Write(QStringLiteral("v.xml"), QStringLiteral("<update><header><release_date>08.03.2026</release_date>"
                                                                           "<schema_version>182.0</schema_version></header>"
                                                                           "</update>")));
    ApplyReceivedUpdate(id, &log);
    // The state stays N with no error text, unlike the E of a failed update, and the call returns
    // without throwing. The user learns the reason from the log line and from one message.
    EXPECT_EQ(State(id), QStringLiteral("N|"));
    EXPECT_EQ(log.Lines.last(), QStringLiteral("Необходмо обновление базы данных до версии 182.0"));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_EQ(MessageTexts().first(),
              QStringLiteral("Для корректного выполнения обновления необходимо \rобновить базу данных до версии 182.0 "
                             "или выше.\rОбновление можно загрузить с сайта НКО АО КВБ "));
}

TEST_F(DirectoryUpdater, AFailedUpdateChangesNoDirectoryAndIsMarkedWithItsError)
{
    const QString before = Items();
    const int id = Register(Fixture(QStringLiteral("bad_value.xml")));
    // The exception still reaches the caller after the failure has been recorded. The directory
    // writes are rolled back while the E mark and its error text remain, so the mark must not be
    // part of the transaction that is undone.
    EXPECT_THROW(ApplyReceivedUpdate(id, &log), EConvertError);
    EXPECT_EQ(Items(), before) << "the first section went back with the second";
    EXPECT_EQ(State(id), QStringLiteral("E|'1,5' is not a valid floating point value"));
    // The directory's date must go back with its rows. If it stayed, a corrected update of the
    // same date would be taken as already applied and skipped.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_update_dtl")).toInt(), 0);
    EXPECT_EQ(log.Lines.mid(log.Lines.size() - 2),
              (QStringList{QStringLiteral("Обновление не выполнено:"), QStringLiteral("'1,5' is not a valid floating point value")}));
}

TEST_F(DirectoryUpdater, AColumnNameThatIsNotAPlainIdentifierFailsTheUpdate)
{
    const QString before = Items();
    const QString records = QStringLiteral("<table_record><field_value>A1</field_value><field_value>x</field_value></table_record>");
    // Column names become part of the SQL text, in double quotes, and of the parameter names. The
    // first name here contains a quote that would end the identifier early, the second a space
    // that cannot be part of a parameter name. Both must stop the whole update with EConvertError
    // before a row is written.
    for (const QString& fields : {
             QStringLiteral("<field iskey=\"Y\">code</field><field>name\"; drop table t_items; --</field>"),
             QStringLiteral("<field iskey=\"Y\">code</field><field>na me</field>"),
         }) {
        // Each name gets a registration of its own, so the E state read below belongs to this name
        // and not to the one before it.
        const int id = Register(Write(QStringLiteral("n.xml"), Section(QStringLiteral("t_items"), fields, records)));
        EXPECT_THROW(ApplyReceivedUpdate(id, &log), EConvertError) << fields.toStdString();
        EXPECT_EQ(State(id).left(2), QStringLiteral("E|"));
    }
    // Comparing the rows also shows that t_items still exists, since the query would fail on a
    // dropped table.
    EXPECT_EQ(Items(), before);
}

// A table name that is no plain name of our schema is outside the rule: its
// section is skipped with its line, and the rest of the update is applied.
TEST_F(DirectoryUpdater, ATableNameThatIsNotAPlainIdentifierSkipsItsSection)
{
    const QString before = Items();
    const QString records = QStringLiteral("<table_record><field_value>A1</field_value><field_value>x</field_value></table_record>");
    // The table name holds a second statement after a semicolon. Unlike a bad column name, which
    // fails the update with E, a bad table name only costs its section, so no exception is
    // expected and the state becomes Y.
    const int id = Register(Write(QStringLiteral("n.xml"),
                                  Section(QStringLiteral("t_items; delete from t_items"),
                                          QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"), records)));
    ApplyReceivedUpdate(id, &log);
    EXPECT_EQ(State(id).left(2), QStringLiteral("Y|"));
    EXPECT_EQ(Items(), before);
    // The line names the directory and the table the section named.
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("Справочник «Позиции» не может быть обновлён центром распостранения данных "
                                                  "«КВБ» (таблица «t_items; delete from t_items»)")))
        << log.Lines.join('\n').toStdString();
}

// An update file with a document type declaration that declares anything is
// refused before its declarations are read: the update fails with the reason
// and writes nothing.
TEST_F(DirectoryUpdater, AnUpdateWithADocumentTypeDeclarationIsRefused)
{
    const QString before = Items();
    const QString records = QStringLiteral("<table_record><field_value>B2</field_value><field_value>&n;</field_value>"
                                           "</table_record>");
    // The record takes its value from the entity n, which only the first declaration below
    // defines. With that declaration accepted, B2 would get the entity's text as its name.
    const QString body = Section(QStringLiteral("t_items"), QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                 records);
    // Two forms of declaration: one that defines an entity inside the file, and one that only
    // points to an outside file. Both must be refused for the same reason.
    for (const QString& declaration : {QStringLiteral("<!DOCTYPE update [<!ENTITY n \"Подложное\">]>"),
                                       QStringLiteral("<!DOCTYPE update SYSTEM \"update.dtd\">")}) {
        const int id = Register(Write(QStringLiteral("dt.xml"), declaration + body));
        EXPECT_THROW(ApplyReceivedUpdate(id, &log), Exception) << declaration.toStdString();
        EXPECT_EQ(State(id).left(2), QStringLiteral("E|")) << declaration.toStdString();
        // The state letter alone would not be enough. With the second declaration n stays
        // undefined, so a parser could fail on the reference itself; looking for the refusal text
        // shows that the declaration was the cause.
        EXPECT_TRUE(State(id).contains(QString::fromUtf16(DocTypeRefusal))) << State(id).toStdString();
    }
    EXPECT_EQ(Items(), before);
}

TEST(DirectoryUpdateSections, StatementsOfTheSectionShapes)
{
    // One key column, one plain column in mixed case and one blob. The number passed below, 2, is
    // the zero-based position of the blob column, and -1 in the later calls means there is none.
    // The two flags, both on here, bring in the in_use and dc columns.
    const QList<TUpdateColumn> plain = {{QStringLiteral("code"), true, uftText}, {QStringLiteral("Name"), false, uftText},
                                        {QStringLiteral("body"), false, uftBlob}};
    TSectionStatements s = BuildSectionStatements(QStringLiteral("t_items"), QStringLiteral("v_items"), plain, 2, true, true);
    // The condition that finds a row ends with the centre, so that an update reaches only the rows
    // of its own centre where the table keeps one.
    EXPECT_EQ(s.K, QStringLiteral(" code = :p_code and dc = :update_dc"));
    // Column names are lowercased and quoted, so "Name" becomes "name", while the parameter keeps
    // the spelling of the file, :p1_Name. Whoever binds values must use that spelling. The p1_
    // parameters carry values to write and the p_ ones carry keys to search by.
    EXPECT_EQ(s.L, QStringLiteral(" \"code\", \"name\""));
    EXPECT_EQ(s.V, QStringLiteral(" :p1_code , :p1_Name"));
    // The blob is left out of the column list, the values and the SET list; it appears only in the
    // separate BlobSelect statement.
    EXPECT_EQ(s.SET, QStringLiteral(" \"name\" = :p1_Name"));
    // The lookup reads from the second name, v_items, while insert, update and withdraw write to
    // the first, t_items. Swapping the two arguments would send the writes to the view.
    EXPECT_EQ(s.Exists, QStringLiteral("select code from v_items where  code = :p_code and dc = :update_dc limit 1"));
    EXPECT_EQ(s.Insert, QStringLiteral("insert into t_items ( \"code\", \"name\", in_use, dc)values( :p1_code , :p1_Name, 'Y', "
                                       ":update_dc)"));
    // Setting in_use to 'Y' on update brings a row back into use if an earlier update had
    // withdrawn it.
    EXPECT_EQ(s.Update, QStringLiteral("update t_items set  \"name\" = :p1_Name, in_use = 'Y' where  code = :p_code and dc = "
                                       ":update_dc"));
    EXPECT_EQ(s.Withdraw, QStringLiteral("update t_items set in_use = 'N'  where  code = :p_code and dc = :update_dc"));
    EXPECT_EQ(s.BlobSelect, QStringLiteral("select \"code\", \"name\", \"body\" from v_items where  code = :p_code and dc = "
                                           ":update_dc"));

    // Every column a key: the update sets the keys to themselves and tells whether the row is there.
    const QList<TUpdateColumn> pairs = {{QStringLiteral("a"), true, uftText}, {QStringLiteral("b"), true, uftDate}};
    // With no column outside the key the SET list would be empty and the statement invalid, which
    // is why the keys are listed there. With both flags off, neither in_use nor dc appears in the
    // condition or the insert.
    s = BuildSectionStatements(QStringLiteral("t_pairs"), QStringLiteral("t_pairs"), pairs, -1, false, false);
    EXPECT_EQ(s.K, QStringLiteral(" a = :p_a and b = :p_b"));
    EXPECT_EQ(s.SET, QStringLiteral(" \"a\" = :p1_a , \"b\" = :p1_b"));
    EXPECT_EQ(s.Insert, QStringLiteral("insert into t_pairs ( \"a\", \"b\")values( :p1_a , :p1_b)"));

    // The transit counterparties are read whole, for their certificates.
    s = BuildSectionStatements(QStringLiteral("tranzit_contragents"), QStringLiteral("tranzit_contragents"),
                               {{QStringLiteral("person_code"), true, uftText}, {QStringLiteral("certificates"), false, uftText}},
                               -1, false, false);
    // The general lookup asks for the key with limit 1. This one also selects certificates,
    // because the stored list is needed when the incoming one is merged into it.
    EXPECT_EQ(s.Exists, QStringLiteral("select  \"person_code\", \"certificates\" from tranzit_contragents where  person_code = "
                                       ":p_person_code"));
}

TEST(DirectoryUpdateSections, ValuesConvertWhateverTheLocaleSays)
{
    // The default locale belongs to the whole process, so it is put back once the number checks
    // are done; otherwise later tests would run under the Russian one.
    const QLocale previous;
    // Russian writes decimals with a comma. A conversion that followed the locale would take "1,5"
    // and refuse "1.5", the reverse of what the update format needs.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ConvertUpdateValue(QStringLiteral("1.5"), uftFloat).toDouble(), 1.5);
    EXPECT_THROW(ConvertUpdateValue(QStringLiteral("1,5"), uftFloat), EConvertError);
    // An empty number is an error, whereas an empty date further down is accepted.
    EXPECT_THROW(ConvertUpdateValue(QString(), uftFloat), EConvertError);
    QLocale::setDefault(previous);
    // Dates are day, month, year without separators: 29022024 is 29 February 2024, a day that
    // exists only because 2024 is a leap year.
    EXPECT_EQ(ConvertUpdateValue(QStringLiteral("29022024"), uftDate).toDate(), QDate(2024, 2, 29));
    EXPECT_THROW(ConvertUpdateValue(QStringLiteral("010320241314"), uftDateTime), EConvertError) << "no seconds";
    // Date and time follow each other without a separator as ddMMyyyyhhmmss, so 01032024131415
    // gives 1 March 2024, 13:14:15. The twelve digits above stop at the minutes and are refused
    // instead of being read with zero seconds.
    EXPECT_EQ(ConvertUpdateValue(QStringLiteral("01032024131415"), uftDateTime).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(13, 14, 15)));
    EXPECT_EQ(ConvertUpdateValue(QStringLiteral("235959"), uftTime).toTime(), QTime(23, 59, 59));
    // An empty date gives an invalid value, not an exception. It is what lets an empty date field
    // clear the column to NULL.
    EXPECT_FALSE(ConvertUpdateValue(QString(), uftDate).isValid());
    // A letter l stands where the second digit should be.
    EXPECT_THROW(ConvertUpdateValue(QStringLiteral("3l022024"), uftDate), EConvertError);
    // Eight proper digits, but February has no 30th day, so the calendar is checked as well as the
    // form.
    EXPECT_THROW(ConvertUpdateValue(QStringLiteral("30022024"), uftDate), EConvertError);
    // Entities are turned back once only: "&amp;amp;" gives "&amp;" and not "&". A second pass
    // would change text that is meant to contain an entity.
    EXPECT_EQ(ConvertUpdateValue(QStringLiteral("&lt;a&gt; &amp;amp;"), uftText).toString(), QStringLiteral("<a> &amp;"));
    // Two characters make one byte, and hex digits may be in either case. The pair "zz" is no hex
    // number and is expected as a zero byte, so eight characters still give four bytes. The length
    // is passed explicitly because the expected value contains zero bytes.
    EXPECT_EQ(ConvertUpdateValue(QStringLiteral("00ff4Azz"), uftBlob).toByteArray(), QByteArray("\x00\xff\x4a\x00", 4));
}

TEST_F(DirectoryUpdater, AFreshDirectoryIsSkippedUnlessItsDateLiesInTheFutureAndTheUserAgrees)
{
    // Today is fixed at 10 March 2026, so whether a stored date lies in the future does not depend
    // on the day the test runs. The clock is declared before the scope that installs it and
    // therefore outlives it.
    const ManualClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    const ScopedClock scoped(clock);
    const QString update = Section(QStringLiteral("t_items"), QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                   QStringLiteral("<table_record><field_value>B2</field_value><field_value>Новое</field_value>"
                                                  "</table_record>"));
    // The update is dated 5 March. A stored 5 or 9 March is not older than that and not after
    // today, so the section is skipped without a question. A stored 1 April is after today, so the
    // user is asked: No keeps the old name, Yes writes the new one.
    const struct {
        const char* stored;
        int answer; // when asked
        const char* name;
        bool asked;
    } cases[] = {
        {"2026-03-05 00:00:00", IDYES, "Прежняя", false}, // the same date: fresh
        {"2026-03-09 00:00:00", IDYES, "Прежняя", false}, // later, not in the future
        {"2026-04-01 00:00:00", IDNO, "Прежняя", true},
        {"2026-04-01 00:00:00", IDYES, "Новое", true},
    };
    for (const auto& c : cases) {
        // The name and the stored date are reset for each case, because an applied case leaves
        // both changed.
        Exec(QStringLiteral("update t_items set name = 'Прежняя'; delete from s_update_dtl; "
                            "insert into s_update_dtl (update_id, dict_name, dict_date) values (0, 'Позиции', '%1')")
                 .arg(QLatin1String(c.stored)));
        // An answer is queued only where a question is expected, so one that goes unused cannot be
        // picked up by a later case.
        if (c.asked)
            messages.Answer(c.answer);
        log.Lines.clear();
        // The recorded messages add up over the cases, so a question shows as growth from this
        // count and not as a list that is no longer empty.
        const size_t before = messages.Messages().size();
        // The updater is driven directly here, without a registration. The order is fixed: the log
        // is set and the file loaded before ApplyUpdate, which works on what was loaded.
        TUpdater updater;
        updater.SetLog(&log);
        updater.LoadFromFile(Write(QStringLiteral("f.xml"), update));
        updater.ApplyUpdate();
        EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QString::fromUtf8(c.name))
            << c.stored;
        EXPECT_EQ(messages.Messages().size() > before, c.asked) << c.stored;
        if (c.asked)
            EXPECT_EQ(messages.Messages().back().text,
                      QStringLiteral("Текущая дата, установленная на вашем компьютере 10.03.2026. Дата последнего обновления "
                                     "справочника <Позиции> 01.04.2026 еще не наступила. Считать дату последнего обновления "
                                     "справочника некорректной и обновить справочник?"));
        // Answering No leaves the same log line as a directory that is simply fresh; only the Yes
        // case goes without it.
        if (QString::fromUtf8(c.name) == QLatin1String("Прежняя"))
            EXPECT_EQ(log.Lines.first(), QStringLiteral("Позиции содержит свежие данные и не подлежит обновлению"));
    }
}

// A display name written over two lines is one directory: its date is found again.
TEST_F(DirectoryUpdater, ADirectoryNamedOverTwoLinesIsFreshAfterItsUpdate)
{
    // The break is written as a character reference because XML turns a plain line break inside an
    // attribute into a space, and then the name would reach the updater on one line already.
    const QString update = Section(QStringLiteral("t_items"), QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                   QStringLiteral("<table_record><field_value>B2</field_value><field_value>Новое</field_value>"
                                                  "</table_record>"),
                                   QStringLiteral("05.03.2026"), QStringLiteral("Справочник&#10;позиций"));
    // The first run writes the row and stores the date 5 March. The second finds the same date and
    // must skip, which works only if the name is looked up in the same form as it was stored.
    for (int run = 0; run < 2; ++run) {
        log.Lines.clear();
        TUpdater updater;
        updater.SetLog(&log);
        updater.LoadFromFile(Write(QStringLiteral("two.xml"), update));
        updater.ApplyUpdate();
    }
    // The log is cleared at the start of each run, so this is the first line of the second run. It
    // keeps the line break, while the name in s_update_dtl has a space in its place.
    EXPECT_EQ(log.Lines.first(), QStringLiteral("Справочник\nпозиций содержит свежие данные и не подлежит обновлению"));
    EXPECT_EQ(Column(QStringLiteral("select dict_name from s_update_dtl")), QStringLiteral("Справочник позиций"));
}

TEST_F(DirectoryUpdater, AnotherCentreUpdatesOnlyTheTablesItIsGiven)
{
    Exec(QStringLiteral("create table t_other (code varchar(12) primary key, name varchar(60))"));
    const QString update = QStringLiteral(
        "<update><header><release_date>05.03.2026</release_date></header><data_update>"
        "<a><table_name>t_items</table_name><field_defs><field iskey=\"Y\">code</field><field>name</field></field_defs>"
        "<table_record><field_value>B2</field_value><field_value>От центра</field_value></table_record></a>"
        "<b><table_name comments=\"Прочее\">t_other</table_name><field_defs><field iskey=\"Y\">code</field><field>name</field>"
        "</field_defs><table_record><field_value>X</field_value><field_value>От центра</field_value></table_record></b>"
        "</data_update></update>");
    // FMQ is given t_other only. The row for t_items that SetUp adds belongs to KVB and must not
    // count for another centre, so the first section is skipped and the second written.
    Exec(QStringLiteral("insert into distr_center_tables (dc, table_name, self_record) values ('FMQ', 't_other', 'Y')"));
    const int id = Register(Write(QStringLiteral("c.xml"), update), QStringLiteral("FMQ"));
    ApplyReceivedUpdate(id, &log);
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Прежняя"));
    EXPECT_EQ(Column(QStringLiteral("select name from t_other")), QStringLiteral("От центра"));
    // The first section gives no comments attribute, so the table name serves as the directory's
    // name. The line then leaves out the part in brackets that names the table when the two
    // differ.
    EXPECT_TRUE(log.Lines.contains(
        QStringLiteral("Справочник «t_items» не может быть обновлён центром распостранения данных «Хавтен»")));
    EXPECT_EQ(log.Lines.first(), QStringLiteral("Обновление справочников от 05.03.2026 00:00:00[Хавтен]"));
}

// A section outside the rule is skipped with its line and the others are
// applied: what no centre may write (rights, stored SQL, the server's own
// catalog) stays so even when a row of distr_center_tables names it, and the
// depository's keys come from the depository alone.
TEST_F(DirectoryUpdater, SectionsOutsideTheRuleAreSkippedWithTheirLineAndTheRestIsApplied)
{
    Exec(QStringLiteral("create table t_other (code varchar(12) primary key, name varchar(60))"));
    AllowTable(QStringLiteral("t_other"), QStringLiteral("FMQ"));
    // These rows are added so that a refusal cannot be put down to a missing permission: the
    // tables stay closed although distr_center_tables names them.
    for (const char* table : {"s_group_members", "doc_categories"})
        AllowTable(QString::fromLatin1(table));
    AllowTable(QStringLiteral("sig_keys"), QStringLiteral("FMQ"));
    // Takes a fingerprint of the protected tables to compare before and after. The order by makes
    // the aggregated text repeatable, and coalesce keeps categories without SQL in it, since
    // string_agg leaves out nulls.
    const QString protectedRows = QStringLiteral(
        "select (select count(*) from s_group_members) || '|' || (select count(*) from sig_keys) || '|' || "
        "(select md5(string_agg(doc_category_id || ':' || coalesce(sql_str, ''), ',' order by doc_category_id)) "
        "from doc_categories)");
    const QString before = Scalar(protectedRows).toString();
    // Builds a section with one record. The tag also ends the directory's name, so "items" is
    // logged as "Справочник items", and values are given in the order of the fields, parted by
    // bars. A value therefore cannot contain a bar itself.
    const auto section = [](const char* tag, const QString& table, const QString& fields, const QString& values) {
        QString record;
        for (const QString& v : values.split(QLatin1Char('|')))
            record += QStringLiteral("<field_value>%1</field_value>").arg(v);
        return QStringLiteral("<%1><table_name comments=\"Справочник %1\">%2</table_name><field_defs>%3</field_defs>"
                              "<table_record>%4</table_record></%1>")
            .arg(QLatin1String(tag), table, fields, record);
    };
    const QString items = section("items", QStringLiteral("t_items"),
                                  QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                  QStringLiteral("B2|Из обновления"));
    const QString members = section("members", QStringLiteral("s_group_members"),
                                    QStringLiteral("<field iskey=\"Y\">user_id</field><field iskey=\"Y\">group_id</field>"),
                                    QStringLiteral("%1|1").arg(userId));
    const QString categories = section("categories", QStringLiteral("doc_categories"),
                                       QStringLiteral("<field iskey=\"Y\">code</field><field>sql_str</field>"),
                                       QStringLiteral("kvbReports|select 1"));
    const QString authid = section("authid", QStringLiteral("pg_catalog.pg_authid"),
                                   QStringLiteral("<field iskey=\"Y\">rolname</field><field>rolsuper</field>"),
                                   QStringLiteral("tester|true"));
    const QString keys = section("keys", QStringLiteral("sig_keys"),
                                 QStringLiteral("<field iskey=\"Y\">key_id</field><field>person_code</field>"),
                                 QStringLiteral("CN=Чужой|KVB000000000"));
    const QString other = section("other", QStringLiteral("t_other"),
                                  QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                  QStringLiteral("X|От центра"));
    const auto update = [](const QString& sections) {
        return QStringLiteral("<update><header><release_date>05.03.2026</release_date></header><data_update>%1"
                              "</data_update></update>")
            .arg(sections);
    };
    // The permitted section comes last in both files. Its row can only appear if the updater goes
    // on after the refused ones, so putting it first would weaken the test.
    const int fromDepository = Register(Write(QStringLiteral("kvb.xml"), update(members + categories + authid + items)));
    const int fromCentre = Register(Write(QStringLiteral("fmq.xml"), update(keys + other)), QStringLiteral("FMQ"));

    ApplyReceivedUpdate(fromDepository, &log);
    ApplyReceivedUpdate(fromCentre, &log);

    // Skipped sections leave no trace in the state: the update counts as applied, with an empty
    // error text, and only the log tells what was left out.
    EXPECT_EQ(State(fromDepository), QStringLiteral("Y|"));
    EXPECT_EQ(State(fromCentre), QStringLiteral("Y|"));
    EXPECT_EQ(Scalar(protectedRows).toString(), before);
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Из обновления"));
    EXPECT_EQ(Column(QStringLiteral("select name from t_other")), QStringLiteral("От центра"));
    // The directory's name differs from the table name here, so the line carries both, along with
    // the name of the centre that sent the update.
    const QString refused = QStringLiteral("Справочник «Справочник %1» не может быть обновлён центром распостранения данных "
                                           "«%2» (таблица «%3»)");
    for (const QString& line : {refused.arg(QStringLiteral("members"), QStringLiteral("КВБ"), QStringLiteral("s_group_members")),
                                refused.arg(QStringLiteral("categories"), QStringLiteral("КВБ"), QStringLiteral("doc_categories")),
                                refused.arg(QStringLiteral("authid"), QStringLiteral("КВБ"), QStringLiteral("pg_catalog.pg_authid")),
                                refused.arg(QStringLiteral("keys"), QStringLiteral("Хавтен"), QStringLiteral("sig_keys"))})
        EXPECT_TRUE(log.Lines.contains(line)) << line.toStdString() << "\n" << log.Lines.join('\n').toStdString();
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("Обновление «Справочник items»")));
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("Обновление «Справочник other»")));
}

// The depository's tables are the depository's by the same rule: a table its
// rows do not name is not written, and an alternative name must be a table or
// view of our own.
TEST_F(DirectoryUpdater, TheDepositoryToo_WritesOnlyTheTablesItsRowsName)
{
    Exec(QStringLiteral("create table t_other (code varchar(12) primary key, name varchar(60))"));
    // Two different reasons for a refusal. No row of distr_center_tables names t_other, whereas
    // t_items is permitted by SetUp and fails only because its alternative name points into the
    // server's catalog.
    const QString update = QStringLiteral(
        "<update><header><release_date>05.03.2026</release_date></header><data_update>"
        "<a><table_name>t_other</table_name><field_defs><field iskey=\"Y\">code</field><field>name</field></field_defs>"
        "<table_record><field_value>X</field_value><field_value>Не положено</field_value></table_record></a>"
        "<b><table_name alternative_name=\"pg_catalog.pg_roles\">t_items</table_name><field_defs><field iskey=\"Y\">code"
        "</field><field>name</field></field_defs><table_record><field_value>B2</field_value><field_value>Через чужое"
        "</field_value></table_record></b></data_update></update>");
    const int id = Register(Write(QStringLiteral("k.xml"), update));
    ApplyReceivedUpdate(id, &log);
    EXPECT_EQ(State(id), QStringLiteral("Y|"));
    EXPECT_EQ(Column(QStringLiteral("select name from t_other")), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Прежняя"));
    EXPECT_TRUE(log.Lines.contains(
        QStringLiteral("Справочник «t_other» не может быть обновлён центром распостранения данных «КВБ»")));
    // The line is the same as for a table that is not permitted, although the reason is the
    // alternative name. The log does not tell the two apart.
    EXPECT_TRUE(log.Lines.contains(
        QStringLiteral("Справочник «t_items» не может быть обновлён центром распостранения данных «КВБ»")));
}

// Registered without a valid signature of its centre (by hand, or before the
// importers asked for one), an update is refused when applied, and says which.
TEST_F(DirectoryUpdater, AnUpdateWithoutItsCentresVerifiedSignatureIsRefusedWhenApplied)
{
    const QString text = Section(QStringLiteral("t_items"), QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                 QStringLiteral("<table_record><field_value>B2</field_value><field_value>Подложное"
                                                "</field_value></table_record>"));
    // The registration is kept as a function so that it runs inside the loop, right before its
    // update is applied, and not while the table is being built. The lambdas refer to text by
    // reference, so it must live as long as the table.
    const struct {
        const char* why;
        std::function<int()> registered;
        const char* centre; // as its row in distribution_centers names it
    } cases[] = {
        {"no signature kept", [&] { return Register(Write(QStringLiteral("n.xml"), text), QStringLiteral("KVB"),
                                                      QStringLiteral("2026-03-01"), false); }, "КВБ"},
        {"the depository's signature wrong", [&] {
             const int id = Register(Write(QStringLiteral("w.xml"), text));
             // The signature row hangs on the file and not on the update, so it is reached from
             // s_update_log through imp_files. Register stored 0 as the result; a different number
             // stands for a check that failed.
             Exec(QStringLiteral("update imp_files_signs set sign_result = 5 where file_id = (select imf.file_id from "
                                 "imp_files imf join s_update_log ul on ul.imp_file_id = imf.imp_file_id where "
                                 "ul.update_id = %1)").arg(id));
             return id;
         }, "КВБ"},
        {"another centre's update signed by the depository", [&] {
             const int id = Register(Write(QStringLiteral("o.xml"), text));
             // Register has already stored a good signature with the person code of KVB. Changing
             // the centre afterwards leaves a signature that is valid but belongs to someone else,
             // which must count the same as none.
             Exec(QStringLiteral("update s_update_log set dc = 'FMQ' where update_id = %1").arg(id));
             return id;
         }, "Хавтен"},
    };
    for (const auto& c : cases) {
        const int id = c.registered();
        try {
            ApplyReceivedUpdate(id, &log);
            // ADD_FAILURE lets the test go on to the state and row checks and to the remaining
            // cases; FAIL would leave the test here.
            ADD_FAILURE() << c.why << ": applied";
        } catch (const EUpdaterError& e) {
            // The date is the one given at registration, 1 March at midnight, although the file
            // itself says 5 March: the message identifies the update by its log entry. Only the
            // beginning is compared, so the wording after it may change.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Обновление справочников №%1 от 01.03.2026 00:00:00 [%2] не "
                                                              "выполнено: при получении файла не проверена подпись")
                                                   .arg(id)
                                                   .arg(QString::fromUtf8(c.centre))))
                << c.why << ": " << e.message().toStdString();
        }
        EXPECT_EQ(State(id).left(2), QStringLiteral("E|")) << c.why;
        EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Прежняя"))
            << c.why;
    }
}

TEST_F(DirectoryUpdater, DenominatorBlobAndAllKeyTables)
{
    // t_pairs deliberately has no primary key, so the database itself would accept the same pair
    // twice. That leaves it to the updater to find the existing row.
    Exec(QStringLiteral("alter table securities add column if not exists denominator numeric; "
                        "create table t_files (code varchar(12) primary key, body bytea); "
                        "create table t_pairs (a varchar(5), b date)"));
    AllowTable(QStringLiteral("t_files"));
    AllowTable(QStringLiteral("t_pairs"));
    // Three sections for three special shapes: a denominator left empty, a blob field, and a table
    // whose columns are both keys. The first also writes its table and one column in capitals,
    // which must still find the lowercase names in the database.
    const QString update = QStringLiteral(
        "<update><header><release_date>05.03.2026</release_date></header><data_update>"
        "<a><table_name comments=\"ЦБ\">SECURITIES</table_name><field_defs><field iskey=\"Y\">security_c</field>"
        "<field>short_name</field><field>DENOMINATOR</field></field_defs>"
        "<table_record><field_value>SEC1</field_value><field_value>Бумага</field_value><field_value></field_value></table_record>"
        "</a>"
        "<b><table_name comments=\"Файлы\">t_files</table_name><field_defs><field iskey=\"Y\">code</field>"
        "<field field_type=\"ft_blob\">body</field></field_defs>"
        "<table_record><field_value>F1</field_value><field_value>48656C6C6F00</field_value></table_record></b>"
        "<c><table_name comments=\"Пары\">t_pairs</table_name><field_defs><field iskey=\"Y\">a</field>"
        "<field iskey=\"Y\" field_type=\"ft_date\">b</field></field_defs>"
        "<table_record><field_value>x</field_value><field_value>01012026</field_value></table_record>"
        "<table_record><field_value>x</field_value><field_value>01012026</field_value></table_record></c>"
        "</data_update></update>");
    const int id = Register(Write(QStringLiteral("d.xml"), update));
    ApplyReceivedUpdate(id, &log);
    // The field has no type, so it comes as text, but the column is numeric and PostgreSQL does
    // not accept an empty string there. The empty denominator has to be stored as NULL.
    EXPECT_EQ(Column(QStringLiteral("select short_name || '|' || coalesce(denominator::text, 'NULL') from securities "
                                    "where security_c = 'SEC1'")),
              QStringLiteral("Бумага|NULL"));
    // The value ends in a zero byte, which would be lost if the bytes were handled as
    // zero-terminated text on the way to the column.
    EXPECT_EQ(Scalar(QStringLiteral("select encode(body, 'hex') from t_files where code = 'F1'")).toString(),
              QStringLiteral("48656c6c6f00"));
    // Both records hold the same pair. With an insert for each of them two rows would come back,
    // joined by a comma.
    EXPECT_EQ(Column(QStringLiteral("select a || '|' || b from t_pairs")), QStringLiteral("x|2026-01-01"))
        << "the second record found the row through the update";
    EXPECT_EQ(QDir(m_dir.file(QStringLiteral("tmp"))).entryList(QDir::Files), QStringList()) << "no temporary file stays";
}

TEST_F(DirectoryUpdater, CertificateMergeKeepsStoredCertificatesAndDropsOnlyStoredOnes)
{
    // The stored list holds k1 and k2. Afterwards k1 must still have its stored body, k2 must be
    // gone and k3 must be there, while the name, an ordinary column, is simply overwritten.
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, name, certificates) values ('TC0000000001', 'Прежний', "
                        "'<certs><cert><name>k1</name><body>old1</body></cert><cert><name>k2</name><body>old2</body></cert>"
                        "</certs>')"));
    const int id = Register(Fixture(QStringLiteral("certificates.xml")));
    ApplyReceivedUpdate(id, &log);
    EXPECT_EQ(Column(QStringLiteral("select name || '|' || certificates from tranzit_contragents where person_code = 'TC0000000001'")),
              QStringLiteral("Контрагент|<certs><cert><name>k1</name><body>old1</body></cert><cert><name>k3</name>"
                             "<body>new3</body></cert></certs>"));

}

TEST(DirectoryUpdateSections, CertificateListsMergeOnlyTwoCertsLists)
{    const struct {
        // Merging happens only in the last case, where both sides are certs lists: the shared
        // certificate "a" keeps its stored value 1 over the incoming 2, and the line breaks and
        // tabs disappear. Otherwise the incoming text is taken exactly as it came, whitespace
        // included. That holds for an empty incoming text too, which clears the stored list.
        const char* stored;
        const char* incoming;
        const char* merged;
    } cases[] = {
        {"", "<certs><cert><name>a</name></cert></certs>", "<certs><cert><name>a</name></cert></certs>"},
        {"<certs><cert><name>a</name><v>1</v></cert></certs>", "", ""},
        {"<keys/>", "<certs><cert><name>a</name></cert></certs>", "<certs><cert><name>a</name></cert></certs>"},
        {"not xml", "<certs>\r\n\t<cert><name>a</name></cert></certs>", "<certs>\r\n\t<cert><name>a</name></cert></certs>"},
        {"<certs><cert><name>a</name><v>1</v></cert></certs>", "<certs>\r\n\t<cert><name>a</name><v>2</v></cert>\r\n</certs>",
         "<certs><cert><name>a</name><v>1</v></cert></certs>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeCertificateLists(QString::fromUtf8(c.stored), QString::fromUtf8(c.incoming)), QString::fromUtf8(c.merged))
            << c.stored << " + " << c.incoming;
}

TEST_F(DirectoryUpdater, NewReportTypesOfEverySectionGetTheirRightsAndCategories)
{
    // A group that holds every report type, and a user who lacks one.
    const int full = AddUser(QStringLiteral("full"));
    const int partial = AddUser(QStringLiteral("partial"));
    // Both users get their rights directly, with no group. The offset leaves out the first report
    // type by rec_id, so the partial user lacks one. Only a user who held the full set before the
    // update is expected to get the new types, which is why this has to run before the update is
    // applied.
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id) "
                        "select %1, null, rec_id from doc_type_code_reference where doc_type = 'REPORT'; "
                        "insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id) "
                        "select %2, null, rec_id from doc_type_code_reference where doc_type = 'REPORT' "
                        "order by rec_id offset 1")
             .arg(full)
             .arg(partial));
    const int id = Register(Fixture(QStringLiteral("reports.xml")));
    ApplyReceivedUpdate(id, &log);

    // The report section is followed by another applied section: its codes are granted all the same.
    EXPECT_EQ(Column(QStringLiteral("select u.user_code from s_users_doc_rights r join s_users u on u.user_id = r.user_id "
                                    "join doc_type_code_reference t on t.rec_id = r.doc_type_code_rec_id "
                                    "where t.order_type_id in ('67', '4A') and t.doc_type = 'REPORT' order by 1")),
              QStringLiteral("full,full"));
    // Both new types go into the general category kvbReports and into one narrower category each.
    // The sorted list shows that neither type is missing a link or has one too many.
    EXPECT_EQ(Column(QStringLiteral("select t.order_type_id || ':' || c.code from doc_category_doc_type_codes x "
                                    "join doc_categories c on c.doc_category_id = x.doc_category_id "
                                    "join doc_type_code_reference t on t.rec_id = x.doc_type_code_rec_id "
                                    "where t.order_type_id in ('67', '4A') and t.doc_type = 'REPORT' order by 1")),
              QStringLiteral("4A:kvbReportInfoRequests,4A:kvbReports,67:kvbReportDepoOrders,67:kvbReports"));
    const QString warning = QStringLiteral("Добавлены новые типы отчетов 67, 4A. Они не будут видны некоторым пользователям, пока "
                                           "не будет выдано соответствующее разрешение.");
    EXPECT_TRUE(MessageTexts().contains(warning));
    // The warning is shown to the user and also kept in system_messages. Rows would be joined by
    // commas, so equality with the single text shows that it was stored once for both types.
    EXPECT_EQ(Column(QStringLiteral("select description from system_messages where description like 'Добавлены новые типы%'")),
              warning);
    // This row comes from the section after the reports. It shows that the rights were granted
    // although the report section was not the last one applied.
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'A1'")).toString(), QStringLiteral("После отчётов"));
}

} // namespace
