/*
 * Checks the journal query from its parts up: TSQLQueryBuilder joins SQL fragments and collects
 * their values, BuildAdmActionsQuery turns a filter and a sort into such a builder, and the type
 * list and sort objects keep the state the user changes by clicks. A second group runs the built
 * queries on the database and passes the results on to the XML export and to printing, which gives
 * an XML file and a stylesheet to a preview. A placeholder's number is the parameter count at the
 * moment its condition is added, so condition text and value have to go in together and in order.
 */
#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "mainwindow/admin/AdmActionsQuery.h"
#include "mainwindow/admin/SQLQueryBuilder.h"
#include "mainwindow/ports/HtmlPreview.h"
#include "xml/XMLDocHelper.h"

#include "AdmJournalTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

namespace {

TEST(SQLQueryBuilderTest, PartsAreJoinedAsTheyAreAdded)
{
    struct Case
    {
        const char* name;
        std::function<void(TSQLQueryBuilder&)> build;
        const char* sql;
        int params;
    } cases[] = {
        {"nothing", [](TSQLQueryBuilder&) {}, "", 0},
        {"select only", [](TSQLQueryBuilder& b) { b.AddSql("select 1 from t"); b.AddSql(" x"); }, "select 1 from t x", 0},
        {"blank condition and order ignored",
         [](TSQLQueryBuilder& b) {
             b.AddSql("select a from t");
             // A condition of blanks must not open a where clause, or the statement would gain an
             // empty pair of brackets.
             b.AddWhereSql("  ", "and");
             b.AddOrderBySql(" ");
         },
         "select a from t", 0},
        {"first condition, then joined ones",
         [](TSQLQueryBuilder& b) {
             b.AddSql("select a from t");
             b.AddWhereSql("a = 1", "and");
             // The joining word belongs to the condition being added and stands before it. The
             // word of the first condition is dropped, since "where" takes its place: the "and"
             // given with a = 1 does not appear, the "or" given with b = 2 does.
             b.AddWhereSql("b = 2", "or");
             b.AddWhereSql("c = 3", "and");
         },
         "select a from t where (a = 1)  or (b = 2)  and (c = 3) ", 0},
        {"placeholders follow the parameter count",
         [](TSQLQueryBuilder& b) {
             b.AddSql("select a from t");
             // ParamsCount() is read before the call adds its own value, so the first placeholder
             // is :p0 and the second :p1, and each number equals the index of its value.
             b.AddWhereSql(QStringLiteral("a = :p%1").arg(b.ParamsCount()), "and", ftInteger, 5);
             b.AddWhereSql(QStringLiteral("b = :p%1").arg(b.ParamsCount()), "and", ftString, "x");
         },
         "select a from t where (a = :p0)  and (b = :p1) ", 2},
        {"order terms",
         [](TSQLQueryBuilder& b) {
             b.AddSql("select a from t");
             b.AddOrderBySql("a desc");
             b.AddOrderBySql("b asc");
         },
         "select a from torder by a desc, b asc", 0},
    };
    for (const Case& c : cases) {
        TSQLQueryBuilder builder;
        c.build(builder);
        EXPECT_EQ(builder.SqlText(), QString::fromLatin1(c.sql)) << c.name;
        // The count and the list of types have to grow together, one entry for each bound value,
        // and stay at 0 for conditions that carry none.
        EXPECT_EQ(builder.ParamsCount(), c.params) << c.name;
        EXPECT_EQ(builder.ParamsTypes.size(), c.params) << c.name;
    }
}

TEST(AdmActionsQueryTest, TheFilterBecomesConditionsWithBoundValues)
{
    TAdmActionsFilter filter;
    filter.DateFrom = QDate(2026, 3, 1);
    // The end date is bound as midnight of the following day and compared with <=. 31 March
    // becomes 1 April 00:00, which keeps all of 31 March inside the range.
    filter.DateTo = QDate(2026, 3, 31);
    // Checked types are joined by "or" as :p2 and :p3, with the values 1 and 3. The unchecked type
    // 2 follows as an exclusion in :p4.
    filter.Types = {{1, QStringLiteral("Создание"), true}, {2, QStringLiteral("Изменение"), false},
                    {3, QStringLiteral("Удаление"), true}};
    // The quote has to arrive unchanged in Params, because the name is bound and does not become
    // part of the SQL text.
    filter.UserName = QStringLiteral("ив'анов");
    filter.Result = QStringLiteral("N");
    const TSQLQueryBuilder builder = BuildAdmActionsQuery(filter, QStringLiteral("Date_Time"), TAdmSortOrder::Descending);
    EXPECT_EQ(builder.SqlText(),
              AdmActionsBaseSql()
                  + QStringLiteral(" where (aa_datetime >= :p0)  and (aa_datetime <= :p1)  and ((aa.aat_id = :p2)  or "
                                   "(aa.aat_id = :p3) )  and ((aa.aat_id <> :p4) )  and (aa_user_name like '%' || :p5 || "
                                   "'%')  and (aa_result like '%' || :p6 || '%') order by Date_Time desc"));
    // The values stand in placeholder order: two date bounds, the checked types, the unchecked
    // type, the user name and the result. Moving a condition in the query moves its value here
    // too.
    EXPECT_EQ(builder.Params,
              (QVariantList{QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 1, 3,
                            2, QStringLiteral("ив'анов"), QStringLiteral("N")}));

    // A default filter holds no dates, types or texts, and without a sort column nothing is
    // appended, so the base statement comes back as it is.
    TAdmActionsFilter none;
    EXPECT_EQ(BuildAdmActionsQuery(none, QString(), TAdmSortOrder::None).SqlText(), AdmActionsBaseSql());
}

TEST(AdmActionsQueryTest, TheAllItemChecksAndUnchecksEveryTypeAndFollowsAnUncheck)
{
    TAdmActionTypeList list;
    // Fill puts "Все" in front, so two types give three items, and it checks them all although
    // both are passed in as unchecked.
    list.Fill({{1, QStringLiteral("Создание"), false}, {2, QStringLiteral("Изменение"), false}});
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Caption(0), QStringLiteral("Все"));
    EXPECT_TRUE(list.Checked(0) && list.Checked(1) && list.Checked(2)) << "filled all checked";
    // Unchecking a single type also unchecks "Все" but leaves the other types alone.
    list.SetChecked(2, false);
    EXPECT_FALSE(list.Checked(0));
    EXPECT_TRUE(list.Checked(1));
    list.SetChecked(2, true);
    EXPECT_FALSE(list.Checked(0)) << "checking the last item leaves \"Все\" as it is";
    // "Все" is already unchecked at this point while both types are checked. Setting it to false
    // again must still uncheck them, so the call may not return early on an unchanged state.
    list.SetChecked(0, false);
    EXPECT_FALSE(list.Checked(1) || list.Checked(2));
    list.SetChecked(0, true);
    EXPECT_TRUE(list.Checked(1) && list.Checked(2));
}

TEST(AdmActionsQueryTest, AColumnClickedThreeTimesSortsAscendingDescendingAscending)
{
    TAdmActionsSort sort;
    EXPECT_EQ(sort.Column, QStringLiteral("Date_Time"));
    EXPECT_EQ(sort.Order, TAdmSortOrder::Descending);
    // The sort starts on Date_Time, so the first click on UserName is a change of column and gives
    // ascending order; the next two clicks on the same column toggle it.
    const TAdmSortOrder expected[] = {TAdmSortOrder::Ascending, TAdmSortOrder::Descending, TAdmSortOrder::Ascending};
    for (TAdmSortOrder order : expected) {
        EXPECT_TRUE(sort.Click(QStringLiteral("UserName")));
        EXPECT_EQ(sort.Column, QStringLiteral("UserName"));
        EXPECT_EQ(sort.Order, order);
    }
    // A column's earlier order is not remembered: Date_Time began as descending, but a click that
    // comes from UserName starts it ascending.
    EXPECT_TRUE(sort.Click(QStringLiteral("Date_Time")));
    EXPECT_EQ(sort.Order, TAdmSortOrder::Ascending);
}

TEST(AdmActionsQueryTest, TheXmlExportLeavesEmptyValuesOutAndNamesElementsWithoutPrefix)
{
    TKVBClientDataSet data;
    // The field name "aa.id" carries a prefix before the dot, which the export has to drop: the
    // element is called id.
    for (const char* name : {"aa.id", "OldValue", "NewValue"}) {
        TFieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = ftString;
        field.size = 120;
        data.FieldDefs().push_back(field);
    }
    data.CreateDataSet();
    const char* rows[][3] = {{"1", "", "новое"}, {"2", "было", "стало"}};
    for (const auto& row : rows) {
        data.Append();
        data.FieldByName(QStringLiteral("aa.id")).SetAsString(QString::fromUtf8(row[0]));
        // The first row's OldValue is left unset, which is the case where the export must write no
        // element.
        if (*row[1])
            data.FieldByName(QStringLiteral("OldValue")).SetAsString(QString::fromUtf8(row[1]));
        data.FieldByName(QStringLiteral("NewValue")).SetAsString(QString::fromUtf8(row[2]));
        data.Post();
    }
    // First() and Next() place the cursor on record 2, the position the export has to restore
    // after walking through the rows.
    data.First();
    data.Next();
    TempDir dir;
    const QString file = dir.file(QStringLiteral("j.xml"));
    WriteAdmJournalXml(data, {QStringLiteral("aa.id"), QStringLiteral("OldValue"), QStringLiteral("NewValue")}, file);
    EXPECT_EQ(data.RecNo(), 2) << "the position is kept";

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QString text = QString::fromLocal8Bit(written.readAll());
    // Line breaks and spaces are removed so that indentation does not affect the searches. This
    // also removes spaces inside values, so a searched text must not contain one.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    // NewValue follows id directly in row 1, which shows that the missing OldValue left nothing
    // between them.
    EXPECT_TRUE(text.contains(QStringLiteral("<adm_acts_journal><rows><row><id>1</id><NewValue>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<row><id>2</id><OldValue>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<OldValue/>")));
    EXPECT_FALSE(text.contains(QStringLiteral("aa.id")));
}

// --- on the database ---

class AdmActionsQueryDbTest : public AdmJournalTest
{
protected:
    void AddRow(int id, int type, const QString& moment, const QString& user)
    {
        Exec(QStringLiteral("insert into adm_actions (aa_id, aat_id, aa_description, aa_object, aa_datetime, aa_user_name, "
                            "aa_old_value, aa_new_value, aa_result, aa_comp_name, aa_ip_address) values "
                            "(%1, %2, 'опис', 'объект', timestamp '%3', '%4', null, 'н', 'Y', 'WS', '10.0.0.1')")
                 .arg(id)
                 .arg(type)
                 .arg(moment, user));
    }

    // Builds, opens and reads the query in one go and returns the ids in row order, such as
    // "4,3,2,1,5". Without a sort argument the default applies, Date_Time descending.
    QString Ids(const TAdmActionsFilter& filter, const TAdmActionsSort& sort = TAdmActionsSort())
    {
        std::unique_ptr<TKVBQuery> query = BuildAdmActionsQuery(filter, sort.Column, sort.Order).OpenQuery();
        QStringList ids;
        for (query->First(); !query->Eof(); query->Next())
            ids << query->FieldByName(QStringLiteral("id")).AsString();
        return ids.join(QLatin1Char(','));
    }
};

TEST_F(AdmActionsQueryDbTest, TheQueryFindsByDayTypeAndPatternAndSortsOnTheServer)
{
    // The moments lie around the borders of 10 March: row 1 on its first second, row 2 on its
    // last, row 3 on the next midnight, row 4 one second later and row 5 one second before the day
    // begins. By time this gives 4, 3, 2, 1, 5 from newest to oldest.
    AddRow(1, 1, QStringLiteral("2026-03-10 00:00:00"), QStringLiteral("anna"));
    AddRow(2, 2, QStringLiteral("2026-03-10 23:59:59"), QStringLiteral("boris"));
    AddRow(3, 3, QStringLiteral("2026-03-11 00:00:00"), QStringLiteral("a_c"));
    AddRow(4, 2, QStringLiteral("2026-03-11 00:00:01"), QStringLiteral("abc"));
    AddRow(5, 1, QStringLiteral("2026-03-09 23:59:59"), QStringLiteral("zoe"));

    const QList<TAdmActionTypeItem> types = TAdmActionTypeList::ReadTypes();
    ASSERT_EQ(types.size(), 9);
    EXPECT_EQ(types.first().ID, 1);

    // Returns a copy of all types in which just the listed ids are checked, so the cases do not
    // change the shared list. An empty list of ids unchecks every type.
    const auto typesWith = [&types](std::initializer_list<int> checked) {
        QList<TAdmActionTypeItem> list = types;
        for (TAdmActionTypeItem& item : list)
            item.Checked = std::find(checked.begin(), checked.end(), item.ID) != checked.end();
        return list;
    };
    // For the one-day case DateTo becomes 11 March 00:00 with <=, so row 3 is found and row 4 is
    // not. With no type checked the result is empty, not unfiltered. The name filters act as like
    // patterns: "a%c" and "a_c" both find "a_c" and "abc", because an underscore matches any
    // single character.
    struct Case
    {
        const char* name;
        std::function<void(TAdmActionsFilter&)> set;
        const char* ids;
    } cases[] = {
        {"everything, newest first", [](TAdmActionsFilter&) {}, "4,3,2,1,5"},
        {"one day includes the next midnight",
         [](TAdmActionsFilter& f) { f.DateFrom = f.DateTo = QDate(2026, 3, 10); }, "3,2,1"},
        {"only a begin date", [](TAdmActionsFilter& f) { f.DateFrom = QDate(2026, 3, 11); }, "4,3"},
        {"some types", [&](TAdmActionsFilter& f) { f.Types = typesWith({2, 3}); }, "4,3,2"},
        {"every type checked", [&](TAdmActionsFilter& f) { f.Types = typesWith({1, 2, 3, 4, 5, 6, 7, 8, 9}); },
         "4,3,2,1,5"},
        {"no type checked", [&](TAdmActionsFilter& f) { f.Types = typesWith({}); }, ""},
        {"a percent sign is a pattern", [](TAdmActionsFilter& f) { f.UserName = QStringLiteral("a%c"); }, "4,3"},
        {"an underscore is a pattern", [](TAdmActionsFilter& f) { f.UserName = QStringLiteral("a_c"); }, "4,3"},
        {"a quote is a value", [](TAdmActionsFilter& f) { f.UserName = QStringLiteral("o'r"); }, ""},
        {"result and address", [](TAdmActionsFilter& f) {
             f.Result = QStringLiteral("Y");
             f.IPAddress = QStringLiteral("0.0");
         },
         "4,3,2,1,5"},
    };
    for (const Case& c : cases) {
        TAdmActionsFilter filter;
        c.set(filter);
        EXPECT_EQ(Ids(filter), QString::fromLatin1(c.ids)) << c.name;
    }

    // One sort object is kept across the loop, because each Click depends on the state left by the
    // one before it.
    TAdmActionsSort sort;
    const char* sorted[] = {"1,2,3,4,5", "5,4,3,2,1", "1,2,3,4,5"};
    for (const char* expected : sorted) {
        ASSERT_TRUE(sort.Click(QStringLiteral("id")));
        EXPECT_EQ(Ids(TAdmActionsFilter(), sort), QString::fromLatin1(expected));
    }
}

// A preview that records what it was asked to show and whether the files were there.
class RecordingPreview final : public IHtmlPreview
{
public:
    void ShowHTMLFilePreview(const QString&) override {}
    // Looks at the files during the call, since printing deletes them before it returns;
    // afterwards neither their existence nor the stylesheet's content could be checked.
    void ShowXMLPreview(const QString& sourceFile, const QString& xslFile, const QString& footer) override
    {
        shown = {sourceFile, xslFile, footer};
        filesThere = QFile::exists(sourceFile) && QFile::exists(xslFile);
        QFile xsl(xslFile);
        if (xsl.open(QIODevice::ReadOnly))
            stylesheet = xsl.readAll();
    }
    QStringList shown;
    bool filesThere = false;
    QByteArray stylesheet;
};

TEST_F(AdmActionsQueryDbTest, PrintingShowsTheExportThroughTheStoredStylesheetAndLeavesNoFileBehind)
{
    AddRow(1, 1, QStringLiteral("2026-03-10 10:00:00"), QStringLiteral("anna"));
    RecordingPreview preview;
    // Installs the recorder globally and keeps the previous preview, which has to be put back
    // before the local recorder goes out of scope.
    IHtmlPreview* previous = SetHtmlPreview(&preview);
    TempDir dir;
    std::unique_ptr<TKVBQuery> query = BuildAdmActionsQuery(TAdmActionsFilter(), QString(), TAdmSortOrder::None).OpenQuery();

    // Emptying the stored stylesheet makes the first print fail, so the error path is tried before
    // the normal one on the same open query.
    Exec(QStringLiteral("update control set vardata = null where systemid = 'SYS' and varname = 'ADM_ACT_PRINT'"));
    QString error;
    try {
        // The exception is caught here so that the test can go on to check that the preview was
        // not called and that the directory is empty.
        PrintAdmJournal(*query, AdmJournalAliases(), dir.path());
    } catch (const Exception& e) {
        error = e.message();
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось извлечь blob из БД [SysId = SYS, VarName = ADM_ACT_PRINT]")))
        << error.toStdString();
    EXPECT_TRUE(preview.shown.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "no temporary file stays";

    // convert_to turns the text into UTF-8 bytes, the form in which the stylesheet is compared
    // further down.
    Exec(QStringLiteral("update control set vardata = convert_to('<xsl:stylesheet/>', 'UTF8') "
                        "where systemid = 'SYS' and varname = 'ADM_ACT_PRINT'"));
    PrintAdmJournal(*query, AdmJournalAliases(), dir.path());
    // Restored before the ASSERT below, which leaves the function on failure; a later restore
    // would then be skipped and the global pointer would outlive the recorder.
    SetHtmlPreview(previous);
    ASSERT_EQ(preview.shown.size(), 3);
    EXPECT_EQ(preview.shown[0], QDir(dir.path()).filePath(QStringLiteral("aa_journal.xml")));
    EXPECT_EQ(preview.shown[1], QDir(dir.path()).filePath(QStringLiteral("aa_journal.xsl")));
    EXPECT_EQ(preview.shown[2], QStringLiteral("&d&b&bСтр. &p из &P"));
    EXPECT_TRUE(preview.filesThere);
    EXPECT_EQ(preview.stylesheet, QByteArray("<xsl:stylesheet/>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(AdmActionsQueryDbTest, TheStoredStylesheetPrintsEveryRowUnderTheJournalsCaptions)
{
    AddRow(1, 1, QStringLiteral("2026-03-10 10:00:00"), QStringLiteral("anna"));
    // The angle brackets in the user name show whether markup characters survive the export and
    // the transformation as escaped text. Type 3 brings the type name "Удаление" into the output.
    AddRow(2, 3, QStringLiteral("2026-03-10 11:00:00"), QStringLiteral("<boris>"));
    std::unique_ptr<TKVBQuery> query =
        BuildAdmActionsQuery(TAdmActionsFilter(), QStringLiteral("id"), TAdmSortOrder::Ascending).OpenQuery();
    TempDir dir;
    const QString file = dir.file(QStringLiteral("j.xml"));
    WriteAdmJournalXml(*query, AdmJournalAliases(), file);

    TXMLDocHelper xml;
    xml.LoadFromFile(file, true);
    // The stylesheet is the one held in the database, which this test does not replace, so the
    // check covers the stored data as well as the code.
    const QString html = xml.TransformWithXSL(GetControlVarData(QStringLiteral("SYS"), QStringLiteral("ADM_ACT_PRINT")));
    // The captions are taken from AdmJournalColumns(), so a column added or renamed there also has
    // to be changed in the stored stylesheet.
    for (const TAdmJournalColumn& column : AdmJournalColumns())
        EXPECT_TRUE(html.contains(QStringLiteral("<th>%1</th>").arg(QString::fromUtf8(column.Caption)))) << column.Caption;
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;boris&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Удаление")));
    EXPECT_TRUE(html.contains(QStringLiteral("Всего записей: 2")));
    EXPECT_LT(html.indexOf(QStringLiteral(">anna<")), html.indexOf(QStringLiteral("&lt;boris&gt;")));
}

} // namespace
