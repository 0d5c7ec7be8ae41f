#include "core/Clock.h"
#include "mainwindow/doclist/DatePeriods.h"
#include "mainwindow/doclist/FilterConditions.h"
#include "mainwindow/doclist/ListTexts.h"
#include "mainwindow/doclist/LoadedDocumentText.h"
#include "mainwindow/doclist/RowStyle.h"

#include "core/Exceptions.h"

#include <QComboBox>
#include <QDateEdit>

#include <gtest/gtest.h>

namespace {

TEST(DocListTexts, CollapsedCategoriesAreStoredAndMatchedAsWholeIds)
{
    EXPECT_EQ(EncodeColapsedNodes({3, 17}), QStringLiteral(";3;17;"));
    EXPECT_EQ(EncodeColapsedNodes({}), QString());
    const QString stored = EncodeColapsedNodes({12});
    EXPECT_TRUE(IsColapsedNode(stored, 12));
    EXPECT_FALSE(IsColapsedNode(stored, 1));
    EXPECT_FALSE(IsColapsedNode(stored, 2));
    EXPECT_FALSE(IsColapsedNode(EncodeColapsedNodes({112, 121}), 12));
}

TEST(DocListTexts, TheHeaderDropsLeadingPartsUntilItFits)
{
    const QStringList path = {QStringLiteral("Документооборот с КВБ"), QStringLiteral("Отчеты"),
                              QStringLiteral("По поручениям депо")};
    auto upTo = [](int n) { return [n](const QString& t) { return t.size() <= n; }; };
    EXPECT_EQ(ListHeaderText(path, upTo(1000)), QStringLiteral(" Документооборот с КВБ / Отчеты / По поручениям депо"));
    EXPECT_EQ(ListHeaderText(path, upTo(35)), QStringLiteral(" ... Отчеты / По поручениям депо"));
    EXPECT_EQ(ListHeaderText(path, upTo(5)), QStringLiteral(" ... По поручениям депо"));
    EXPECT_EQ(ListHeaderText({QStringLiteral("Поручения ")}, upTo(3)), QStringLiteral(" Поручения"));
}

TEST(DocListTexts, CountTexts)
{
    EXPECT_EQ(ListCountText(true, 3, 120), QStringLiteral("Выд. 3 из 120"));
    EXPECT_EQ(ListCountText(true, 1, 120), QStringLiteral("Док-тов: 120"));
    EXPECT_EQ(ListCountText(true, 0, 0), QStringLiteral("Док-тов: 0"));
    EXPECT_EQ(ListCountText(false, 3, 120), QString());
    // Not counted yet: the rows read so far, more to come.
    EXPECT_EQ(ListCountText(true, 1, 200, false), QStringLiteral("Док-тов: 200+"));
    EXPECT_EQ(ListCountText(true, 5, 400, false), QStringLiteral("Выд. 5 из 400+"));
}

TEST(DocListTexts, EveryPeriodGivesItsExactCondition)
{
    const QDate today(2024, 3, 15);
    const struct
    {
        int keep;
        int period;
        QDate from, to;
        const char* text;
    } cases[] = {
        {0, 0, {}, {}, "\r\n  and d.keep_status = 'WORK'\r\n  and d.doc_date >= date '2024-03-15'\r\n  and d.doc_date <= timestamp '2024-03-15 23:59:59'"},
        {1, 1, {}, {}, "\r\n  and d.keep_status = 'ARCHIVE'\r\n  and d.doc_date >= date '2024-02-14'\r\n  and d.doc_date <= timestamp '2024-03-15 23:59:59'"},
        {2, 2, {}, {}, "\r\n  and d.keep_status = 'DEL'\r\n  and d.doc_date >= date '2023-09-17'\r\n  and d.doc_date <= timestamp '2024-03-15 23:59:59'"},
        {0, 3, {}, {}, "\r\n  and d.keep_status = 'WORK'\r\n  and d.doc_date >= date '2023-03-16'\r\n  and d.doc_date <= timestamp '2024-03-15 23:59:59'"},
        {0, 4, {}, {}, "\r\n  and d.keep_status = 'WORK'"},
        {0, 5, QDate(2024, 1, 2), QDate(2024, 1, 31), "\r\n  and d.keep_status = 'WORK'\r\n  and d.doc_date >= date '2024-01-02'\r\n  and d.doc_date <= timestamp '2024-01-31 23:59:59'"},
        {0, 5, {}, QDate(2024, 1, 31), "\r\n  and d.keep_status = 'WORK'\r\n  and d.doc_date <= timestamp '2024-01-31 23:59:59'"},
        {0, 5, QDate(1900, 1, 1), {}, "\r\n  and d.keep_status = 'WORK'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepPeriodCondition(c.keep, c.period, c.from, c.to, today), QString::fromUtf8(c.text))
            << c.keep << "/" << c.period;
}

TEST(DocListTexts, ALoadedDocumentWidensThePeriodOnlyAsFarAsItsDate)
{
    const QDate today(2024, 3, 15);
    const struct
    {
        int period;
        QDate from, to, doc;
        int shown;
    } cases[] = {
        {0, {}, {}, today, 0},                              // today's document under "сегодня"
        {0, {}, {}, today.addDays(-10), 1},                 // "месяц"
        {1, {}, {}, today.addDays(-100), 2},                // "полгода"
        {0, {}, {}, today.addDays(-365), 3},                // the first day of "год"
        {0, {}, {}, QDate(2021, 6, 1), 4},                  // older: "всё время"
        {2, {}, {}, today.addDays(3), 4},                   // a date to come is under no preset
        {0, {}, {}, QDate(), 4},                            // no date: every bound hides it
        {3, {}, {}, today.addDays(-5), 3},                  // already shown: the chooser stays
        {4, {}, {}, QDate(2001, 1, 1), 4},
        {kOwnPeriod, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2024, 1, 20), kOwnPeriod},
        {kOwnPeriod, QDate(2024, 1, 1), QDate(2024, 1, 31), today, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeriodIndexShowing(c.period, c.from, c.to, today, c.doc), c.shown)
            << c.period << " " << c.doc.toString(Qt::ISODate).toStdString();
}

TEST(DocListTexts, TheLoadedDocumentIsLookedForInTheCategoryAsItsListRunsIt)
{
    EXPECT_EQ(DocInCategoryStatement(QStringLiteral("select d.doc_id from documents d where d.doc_type = 'ORDER' order by d.doc_num"), 42),
              QStringLiteral("select exists (select d.doc_id from documents d where d.doc_type = 'ORDER' \r\n  and d.doc_id = 42)"));
}

TEST(DocListTexts, TheStatusLineSaysWhatALoadMadeAndWhereItIs)
{
    const TLoadedDocumentPlace shown{QStringLiteral("M-63-1"), QDate(2024, 5, 2), QStringLiteral("Поручения"), true};
    TLoadedDocumentPlace filtered = shown;
    filtered.current = false;
    TLoadedDocumentPlace nowhere = shown;
    nowhere.category.clear();
    const QString failure = QStringLiteral("Не удалось загрузить документ [/tmp/b.xml] \rНеверный формат");
    const struct
    {
        TImportOutcome outcome;
        TLoadedDocumentPlace place;
        const char* text;
    } cases[] = {
        {{0, {}, {}}, {}, ""},
        {{1, {7}, {}}, shown, "Загружен документ № M-63-1 от 02.05.2024 выбран в категории «Поручения»"},
        {{3, {7, 8, 9}, {}}, shown, "Загружено документов: 3; последний № M-63-1 от 02.05.2024 выбран в категории «Поручения»"},
        {{1, {7}, {}}, filtered, "Загружен документ № M-63-1 от 02.05.2024 в категории «Поручения» (скрыт фильтром списка)"},
        {{1, {7}, {}}, nowhere, "Загружен документ № M-63-1 от 02.05.2024 (ни одна из Ваших категорий его не показывает)"},
        {{1, {}, failure}, {}, "Не удалось загрузить документ [/tmp/b.xml] Неверный формат"},
        {{2, {7}, failure}, shown,
         "Загружен документ № M-63-1 от 02.05.2024 выбран в категории «Поручения». Не удалось загрузить документ "
         "[/tmp/b.xml] Неверный формат"},
        {{1, {}, {}}, {}, "Файлы прочитаны, новых документов в них нет"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadedDocumentText(c.outcome, c.place), QString::fromUtf8(c.text));
}

TEST(DocListTexts, TheStatementKeepsOrClearsItsOrderAndCarriesTheReadMark)
{
    const QString category = QStringLiteral("select d.doc_id, d.doc_status from documents d where 1 = 1 order by d.doc_num");
    const QString cleared = ListStatement(category, QStringLiteral("\r\n  and d.keep_status = 'WORK'"), QString(), false);
    EXPECT_EQ(cleared, QStringLiteral("select  d.doc_read as doc_read_ttt,  d.doc_id, d.doc_status from documents d where 1 = 1 "
                                      "\r\n  and d.keep_status = 'WORK'\r\norder by\r\n  d.doc_id desc"));
    const QString sorted = SortedStatement(cleared, QStringLiteral("d.doc_num"), TSortMark::Down);
    const QString again = ListStatement(category, QStringLiteral("\r\n  and d.keep_status = 'DEL'"), sorted, false);
    EXPECT_TRUE(again.endsWith(QStringLiteral("'DEL'order by d.doc_num ,d.doc_id "))) << again.toStdString();
    EXPECT_TRUE(ListStatement(category, QString(), sorted, true).endsWith(QStringLiteral("d.doc_id desc")));
}

TEST(DocListTexts, HeaderClicksSortAscendingDescendingAscendingWithTheIdAlike)
{
    TSortMark mark = TSortMark::None;
    const QString base = QStringLiteral("select d.doc_id from documents d order by d.doc_id desc");
    QStringList orders;
    for (int click = 0; click < 3; ++click) {
        mark = NextSortMark(mark);
        const QString s = SortedStatement(base, QStringLiteral("d.doc_num"), mark);
        orders << s.mid(s.indexOf(QLatin1String("order by")));
    }
    EXPECT_EQ(orders, (QStringList{QStringLiteral("order by d.doc_num ,d.doc_id "),
                                   QStringLiteral("order by d.doc_num desc,d.doc_id desc"),
                                   QStringLiteral("order by d.doc_num ,d.doc_id ")}));
    const QString read = SortedStatement(base, QStringLiteral("d.doc_read_ttt"), TSortMark::Up);
    EXPECT_TRUE(read.endsWith(QStringLiteral("order by d.doc_read desc,d.doc_id desc")));
}

TEST(DocListTexts, AColumnStartsWideEnoughForItsCaptionWithinAFifthOfTheGrid)
{
    struct Case
    {
        const char* field;
        int caption;
        int grid;
        int width;
    };
    const Case cases[] = {
        {"doc_date", 40, 1000, 93},   // the default less 7
        {"DOC_NUM", 40, 1000, 80},    // the number's own width
        {"doc_num", 40, 1000, 80},    // in any case
        {"doc_num", 120, 1000, 120},  // a longer caption widens it
        {"sec_name", 150, 1000, 150}, //
        {"sec_name", 300, 1000, 200}, // but a fifth of the grid at most
        {"sec_name", 300, 100, 40},   // and 40 on a tiny grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnStartWidth(QString::fromLatin1(c.field), 100, c.caption, c.grid), c.width) << c.field << " " << c.caption;
}

TEST(DocListTexts, AReportOpensInItsOwnWindowOnlyWithTheSettingAndAFormThatHasOne)
{
    struct Case
    {
        bool setting;
        const char* form;
        bool opens;
    };
    const Case cases[] = {{true, "IS401", true},  {true, "IS411", true},  {true, "MS140", true}, {false, "IS401", false},
                          {true, "IS402", false}, {true, "is401", false}, {true, "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(OpensReportFromList(c.setting, QString::fromLatin1(c.form)), c.opens) << c.form << " " << c.setting;
}

TEST(DocListTexts, RowColourDecision)
{
    auto colour = [](const QString& code) { return code == QLatin1String("SIGN") ? QColor(Qt::yellow) : QColor(Qt::gray); };
    const struct
    {
        bool selected;
        const char* read;
        const char* status;
        bool highlight;
        bool bold;
        QColor text, background;
    } cases[] = {
        {false, "N", "SIGN", true, false, QColor(0, 0, 255), QColor(Qt::yellow)},
        {true, "Y", "SIGN", true, true, QColor(), QColor(Qt::yellow)},
        {false, "Y", "SIGN", false, false, QColor(), QColor()},
        {false, "Y", "0", true, false, QColor(), QColor()},
        {false, "N", "", true, false, QColor(0, 0, 255), QColor()},
    };
    for (const auto& c : cases) {
        const TRowStyle s = DecideRowStyle(c.selected, QString::fromLatin1(c.read), QString::fromLatin1(c.status),
                                           c.highlight, colour);
        EXPECT_EQ(s.bold, c.bold) << c.status;
        EXPECT_EQ(s.text, c.text) << c.status;
        EXPECT_EQ(s.background, c.background) << c.status;
    }
}

TEST(FilterConditionTexts, EveryConditionInItsOrderWithQuotedValues)
{
    TFilterChoices c;
    c.onlyMy = true;
    c.userId = 7;
    c.statusCode = QStringLiteral("SIGN");
    c.orderField = QStringLiteral("oc.order_type_id");
    c.orderType = QStringLiteral("10");
    c.corpActionsShown = true;
    c.paymentPeriodSql = QStringLiteral(" and (event_date between x and y)");
    c.corpActionType = QStringLiteral("DVCA");
    c.adviceShown = true;
    c.provision = QStringLiteral("R");
    c.formCode = QStringLiteral("F'1");
    c.actionAlias = QStringLiteral("itmn");
    c.actionColumn = QStringLiteral("notify_type");
    c.actionType = QStringLiteral("XMET");
    c.categoryCode = QStringLiteral("edoMeetingNotifications");
    c.isoMessage = QStringLiteral("seev.001.001.04");
    c.readState = 2;
    EXPECT_EQ(FilterConditions(c),
              QStringLiteral("\r\n  and d.doc_id = (select max(doc_id) from s_change_log where doc_id = d.doc_id and user_id = 7)"
                             "\r\n  and (d.doc_status = 'SIGN')"
                             "\r\n  and (oc.order_type_id='10')"
                             " and (event_date between x and y)"
                             "\r\n  and (ca.c_t_code = 'DVCA') "
                             "\r\n  and (provision = 'R')"
                             "\r\n  and (di.form_code='F''1' or da.form_code='F''1')"
                             "\r\n  and (itmn.notify_type = 'XMET')"
                             "\r\n  and (itmn.iso_notify_type = 'seev.001.001.04')"
                             "\r\n  and (d.doc_read='N')"));
    TFilterChoices other;
    other.isoMessage = QStringLiteral("seev.031.001.04");
    other.readState = 1;
    EXPECT_EQ(FilterConditions(other), QStringLiteral("\r\n  and (n.iso_notify_type= 'seev.031.001.04')\r\n  and (d.doc_read='Y')"));
    EXPECT_EQ(FilterConditions(TFilterChoices()), QString());
}

TEST(FilterConditionTexts, ActionTypesAndIsoListsByCategory)
{
    EXPECT_EQ(ActionTypeListSql(QStringLiteral("edoVotingInstructions")),
              QStringLiteral("select\r\n  distinct instruction_type as action_type\r\nfrom\r\n  iso_trzt_voting_instructions as n"
                             "\r\norder by\r\n  n.instruction_type"));
    try {
        ActionTypeListSql(QStringLiteral("kvbOrders"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Фильтр не предназначен для работы с категорией kvbOrders"));
    }
    EXPECT_EQ(IsoMessageChoices(QStringLiteral("edoMeetingNotifications")).size(), 5);
    EXPECT_EQ(IsoMessageChoices(QStringLiteral("kvbCorpActionNotifications")).at(2), QStringLiteral("seev.035.001.04"));
    EXPECT_EQ(IsoMessageChoices(QStringLiteral("kvbOrders")), QStringList{QStringLiteral("Все")});
}

struct PeriodCase
{
    const char* name;
    QDate today;
    int index;
    QDate start, end;
};

TEST(DatePeriods, BackwardAndForwardRangesOverAFixedClock)
{
    QComboBox period;
    QDateEdit start, end;
    TDatePeriodBack back(&period, QStringLiteral("fixing_dat"), &end, &start);
    QComboBox period2;
    QDateEdit start2, end2;
    TDatePeriodForward forward(&period2, QStringLiteral("finish_dat"), &end2, &start2);
    const QDate fri(2024, 3, 15), sun(2024, 3, 17), mon(2024, 3, 11), jan31(2024, 1, 31), dec31(2023, 12, 31);
    const PeriodCase backCases[] = {
        {"today", fri, 1, fri, fri},
        {"yesterday", fri, 2, fri.addDays(-1), fri.addDays(-1)},
        {"today and yesterday", fri, 3, fri.addDays(-1), fri},
        {"week on a friday", fri, 4, mon, fri},
        {"week on a sunday starts on its monday", sun, 4, mon, sun},
        {"week on a monday", mon, 4, mon, mon},
        {"month", fri, 5, QDate(2024, 3, 1), fri},
        {"month on new year's eve", dec31, 5, QDate(2023, 12, 1), dec31},
    };
    for (const PeriodCase& c : backCases)
        EXPECT_EQ(back.Range(c.index, c.today), std::make_pair(c.start, c.end)) << c.name;
    const PeriodCase forwardCases[] = {
        {"tomorrow", fri, 2, fri.addDays(1), fri.addDays(1)},
        {"today and tomorrow", fri, 3, fri, fri.addDays(1)},
        {"to the end of the week", mon, 4, mon, mon.addDays(6)},
        {"to the end of the month", fri, 5, fri, QDate(2024, 3, 31)},
        {"to the end of a month on its last day", jan31, 5, jan31, jan31},
        {"to the end of february in a leap year", QDate(2024, 2, 10), 5, QDate(2024, 2, 10), QDate(2024, 2, 29)},
    };
    for (const PeriodCase& c : forwardCases)
        EXPECT_EQ(forward.Range(c.index, c.today), std::make_pair(c.start, c.end)) << c.name;
    EXPECT_EQ(period.itemText(4), QStringLiteral("С начала недели"));
    EXPECT_EQ(period2.itemText(5), QStringLiteral("До конца месяца"));
}

TEST(DatePeriods, TheChooserSetsTheDatesAndAHandEditSelectsPeriod)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    ScopedClock installed(clock);
    QComboBox period;
    QDateEdit start, end;
    TDatePeriodBack back(&period, QStringLiteral("event_date"), &end, &start);
    EXPECT_EQ(back.GetSQLString(), QString());
    period.setCurrentIndex(1);
    EXPECT_EQ(back.GetSQLString(),
              QStringLiteral(" and (event_date between date '2024-03-15' and timestamp '2024-03-15 23:59:59')"));
    period.setCurrentIndex(3);
    end.setDate(QDate(2024, 3, 20));
    EXPECT_EQ(period.currentIndex(), 6);
    EXPECT_EQ(back.GetSQLString(),
              QStringLiteral(" and (event_date between date '2024-03-14' and timestamp '2024-03-20 23:59:59')"));
    period.setCurrentIndex(0);
    EXPECT_FALSE(TDatePeriodBack::FieldDate(&start).isValid());
    EXPECT_EQ(back.GetSQLString(), QString());
}

} // namespace
