/*
 * Tests the making of a new order from its rules up to its dialog. The first tests check fixed
 * set-up data and type rules with no database. Then NewOrderCheck, CreateNewOrderRows and the
 * return of numbers run on the database, starting from a valid order that each case spoils. The
 * last tests drive the dialog offscreen, where choosing a type applies those rules. Numbers run
 * through it all: a dialog takes one from a counter when built, and cancelling gives it back only
 * while it is still the last.
 */
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/SelectCode.h"
#include "editing/controls/kvbTimeEdit.h"
#include "mainwindow/neworder/NewOrderDialog.h"
#include "mainwindow/neworder/NewOrderRules.h"

#include "../documents/CountersTestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// --- the set-up of each kind, without a database ---

TEST(NewOrderSetupTest, EachKindHasItsCaptionCounterPanelsAndReceivers)
{
    // One row for each kind of order. The three flags say which panels the dialog shows: number,
    // execution period and template name.
    struct Case
    {
        TDocTypeExt subtype;
        const char* caption;
        const char* counter;
        const char* prefilled;
        bool number, period, pattern;
        const char* receiverSql;
    };
    const char* all = "select * from q_deposit";
    // Only the plain order shows an execution period, only the template shows a name in place of
    // the number, and only the direction narrows the receivers to one person. The direction and
    // the ISO order share caption and counter, so that query is what tells them apart here.
    const Case cases[] = {
        {dteOrder, "Новое поручение", "ORDER_NUM", "", true, true, false, all},
        {dtePattern, "Новый шаблон", "PATT_NUM", "", false, false, true, all},
        {dteDirection, "Новое распоряжение", "ORDER_NUM", "", true, false, false,
         "select * from q_deposit where PERSON_CODE = 'KVB000000000'"},
        {dteAsAdvice, "Новое уведомление о согласии", "ASADVICE_NUM", "ASADVICE", true, false, false, all},
        {dteIsoOrderDocument, "Новое распоряжение", "ORDER_NUM", "", true, false, false, all},
        {dteIdentVerifRequestDocument, "Новое заявление на верифкацию кода LEI", "ORDER_NUM", "AC023", true, false,
         false, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const TNewOrderSetup& setup = NewOrderSetup(c.subtype);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(setup.Caption, c.caption);
        EXPECT_STREQ(setup.Counter, c.counter);
        EXPECT_STREQ(setup.PrefilledType, c.prefilled);
        EXPECT_EQ(setup.ShowNumberPanel, c.number);
        EXPECT_EQ(setup.ShowExecutionPeriod, c.period);
        EXPECT_EQ(setup.ShowPatternName, c.pattern);
        EXPECT_EQ(ReceiverSql(c.subtype), QLatin1String(c.receiverSql));
    }
    // Orders and templates never offer the owner-list directions; directions offer only them.
    EXPECT_TRUE(OrderTypeListSql(dtePattern).contains(QStringLiteral("and not (oc.order_type_id in ('62', '63','05'")));
    // The expected piece runs on into the order by, which pins the list of two types as the
    // query's last condition.
    EXPECT_TRUE(OrderTypeListSql(dteDirection).contains(QStringLiteral("and oc.order_type_id in ('62', '63') \r\norder by")));
}

TEST(NewOrderSetupTest, TypesWithoutExecutionPeriodAreWholeWordsOfTheList)
{
    // Mixes a comma with a space and a semicolon, since the setting may separate its types in any
    // of these ways.
    const QString list = QStringLiteral("62, 13/1;16");
    struct Case
    {
        const char* type;
        bool hidden;
    };
    // The slash is part of a word. A plain text search would wrongly find 13 inside 13/1 and 1
    // inside 16, and 16/1 and 13/10 must not pass for the shorter 16 and 13/1.
    const Case cases[] = {{"13/1", true}, {"16", true}, {"62", true}, {"13", false},
                          {"1", false},   {"16/1", false}, {"13/10", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTypeWithoutExecutionPeriod(QLatin1String(c.type), list), c.hidden) << c.type;
    // Upper and lower case count as equal, and a space alone separates too.
    EXPECT_TRUE(IsTypeWithoutExecutionPeriod(QStringLiteral("asadvice"), QStringLiteral("62 ASADVICE")));
}

TEST(NewOrderSetupTest, SettlementTypesGoToTheClearingDepository)
{
    for (const char* type : {"18/MARK", "18/PAR", "18/CAR", "18/BASK", "18/GET"})
        EXPECT_EQ(ReceiverForType(QLatin1String(type)), QStringLiteral("KVBCLR000000")) << type;
    // 18/4 shows that starting with 18/ is not enough to change the receiver. An empty type gets
    // the usual one.
    for (const char* type : {"18/4", "13", ""})
        EXPECT_EQ(ReceiverForType(QLatin1String(type)), QStringLiteral("KVB000000000")) << type;
    // For 13/0 the date passed in gives way to a fixed one: 1 May 2026 goes in and 31 December
    // 2004 comes out, at the time given as the third argument.
    EXPECT_EQ(ExpiryForType(QStringLiteral("13/0"), QDateTime(QDate(2026, 5, 1), QTime(0, 0)), QTime(23, 59, 59)),
              QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59)));
}

// --- checks, rows and numbers on the database ---

class NewOrderRulesTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests take real numbers from the counters, so these are started once the database is
        // known to be there.
        StartCounters();
    }

    // An order that passes every check, for a case to spoil in one place. The period ends at the
    // minute it starts, the earliest end allowed. ExecutionPeriodShown keeps its default, and the
    // case that ends a minute early relies on that being on.
    TNewOrderValues Valid(TDocTypeExt subtype = dteOrder)
    {
        TNewOrderValues v;
        v.Subtype = subtype;
        v.OrderType = QStringLiteral("26");
        v.OrderTypeFound = true;
        v.Receiver = QStringLiteral("KVB000000000");
        v.Initiator = QStringLiteral("MC0001");
        v.Number = QStringLiteral("N-1");
        v.CreateDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
        v.ExecuteStart = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
        v.ExecuteEnd = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
        v.PatternName = QStringLiteral("T");
        return v;
    }

    int Count(const QString& table)
    {
        return Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
};

TEST_F(NewOrderRulesTest, ChecksComeInTheirOrder)
{
    // Takes the number USED on 1 May 2026, the creation date in Valid(), so a case only has to set
    // that number to clash.
    const int taken = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id, createdate) "
                        "values (%1, %2, 'USED', timestamp '2026-05-01')")
             .arg(taken)
             .arg(ActiveDescriptor(QStringLiteral("26"))));
    struct Case
    {
        const char* name;
        std::function<void(TNewOrderValues&)> change;
        const char* expected;
    };
    // An empty expected text means that the order passes. The number's limit is tried on both
    // sides: 18 characters pass and 19 do not.
    const Case cases[] = {
        {"valid", [](TNewOrderValues&) {}, ""},
        {"empty",
         [](TNewOrderValues& v) {
             // Four faults at once: each adds its own line, so the expected text fixes their order
             // as receiver, initiator, type, number.
             v.Receiver.clear();
             v.Initiator.clear();
             v.OrderTypeFound = false;
             v.Number.clear();
         },
         " - Не указан получатель документа\r\n - Не указан инициатор документа\r\n - Неправильный код операции\r\n"
         " - Не указан исходящий № документа\r\n"},
        {"19 characters", [](TNewOrderValues& v) { v.Number = QStringLiteral("1234567890123456789"); },
         " - Исходящий № документа не должен привышать 18 символов\r\n"},
        {"18 characters", [](TNewOrderValues& v) { v.Number = QStringLiteral("123456789012345678"); }, ""},
        {"number used", [](TNewOrderValues& v) { v.Number = QStringLiteral("USED"); },
         " - Номер и дата формирования документа должны быть уникальны\r\n"},
        {"one minute early", [](TNewOrderValues& v) { v.ExecuteEnd = v.ExecuteEnd.addSecs(-60); },
         " - Неправильный период исполнения\r\n"},
        {"early, period hidden",
         [](TNewOrderValues& v) {
             // The same early end as in the case before, but a period the user cannot see is not
             // checked.
             v.ExecuteEnd = v.ExecuteEnd.addSecs(-60);
             v.ExecutionPeriodShown = false;
         },
         ""},
        {"consent notice without number",
         [](TNewOrderValues& v) {
             // The consent notice is the kind that may go without a number.
             v.Subtype = dteAsAdvice;
             v.Number.clear();
         },
         ""},
        {"template without name",
         [](TNewOrderValues& v) {
             // The taken number brings no complaint for a template, and a name of blanks counts as
             // none.
             v.Subtype = dtePattern;
             v.Number = QStringLiteral("USED");
             v.PatternName = QStringLiteral("  ");
         },
         " - Не указано название шаблона\r\n"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one change cannot reach the next.
        TNewOrderValues values = Valid();
        c.change(values);
        EXPECT_EQ(NewOrderCheck(values), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(NewOrderRulesTest, SavingWritesBothRowsOrNeither)
{
    const int documents = Count(QStringLiteral("documents"));
    const int format = ActiveDescriptor(QStringLiteral("26"));
    TNewOrderValues values = Valid(dtePattern);
    // No format goes by this type, so saving throws. The documents count must then stay as it was,
    // or a document without its order row would be left behind.
    values.OrderType = QStringLiteral("NONE");
    EXPECT_THROW(CreateNewOrderRows(values), Exception);
    EXPECT_EQ(Count(QStringLiteral("documents")), documents);

    values.OrderType = QStringLiteral("26");
    // The apostrophe would end an SQL string early if the name were pasted in raw; the query below
    // expects it back whole.
    values.PatternName = QStringLiteral("O'Brien");
    const int docId = CreateNewOrderRows(values);
    // Reads both rows as one string. The template's name lands in description, and expirat_dt
    // holds the end of the execution period, 10:00 on 1 May 2026.
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || '/' || d.doc_status || '/' || d.doc_read || '/' || "
                                    "d.user_created || '/' || o.contr_d_id || '/' || o.description || '/' || "
                                    "o.expirat_dt || '/' || (o.order_desc_id = %2) || '/' || o.created_by "
                                    "from documents d join orders o on o.doc_id = d.doc_id where d.doc_id = %1")
                         .arg(docId)
                         .arg(format)),
              QStringLiteral("PATTERN/EDIT/N/Y/N-1/O'Brien/2026-05-01 10:00:00/true/%1").arg(userId));
}

TEST_F(NewOrderRulesTest, OnlyTheCountersLastNumberGoesBack)
{
    // Say the counter stands at 7: first carries 8 and second 9. Giving back 8 changes nothing,
    // because stepping down would hand out 9 again while it is in use. Giving back 9 sets the
    // counter to 8.
    const QString first = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
    const QString second = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
    const int value = CounterValue(QStringLiteral("ORDER_NUM"));
    RollBackNewOrderNumber(dteOrder, first);
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value);
    // Returned under another kind than the first number, which works because both kinds draw on
    // ORDER_NUM.
    RollBackNewOrderNumber(dteIsoOrderDocument, second);
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value - 1);
    // Templates count on their own, so the return must find PATT_NUM from the kind.
    const QString pattern = GetCounterList()->GetCounter(QStringLiteral("PATT_NUM"));
    const int patterns = CounterValue(QStringLiteral("PATT_NUM"));
    RollBackNewOrderNumber(dtePattern, pattern);
    EXPECT_EQ(CounterValue(QStringLiteral("PATT_NUM")), patterns - 1);
}

// --- the dialog, offscreen ---

TEST_F(NewOrderRulesTest, TheDialogFollowsTheChosenType)
{
    // Both settings are written before the dialog is built, since it fills in the initiator at
    // once.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("MC0001"));
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ORD_WO_EXEC_P"), QStringLiteral("62,13/1"));
    TfrmNewOrder dialog(nullptr, dteOrder);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Новое поручение"));
    EXPECT_EQ(dialog.ed_deposit_c->Text(), QStringLiteral("KVB000000000"));
    EXPECT_EQ(dialog.ed_contrag_c->Text(), QStringLiteral("MC0001"));
    EXPECT_FALSE(dialog.ed_contr_d_id->text().isEmpty());
    EXPECT_EQ(dialog.ed_expirat_tm->Time(), QTime(23, 59, 59));

    struct Step
    {
        const char* type;
        const char* receiver;
        bool periodHidden;
    };
    // The steps run on one dialog, so each must also undo the one before: 13/1 brings back the
    // usual receiver after 18/GET, and 13 shows the period again after 13/1 hid it.
    const Step steps[] = {{"18/GET", "KVBCLR000000", false}, {"13/1", "KVB000000000", true}, {"13", "KVB000000000", false}};
    for (const Step& s : steps) {
        dialog.ed_ORDER_T_ID->SetText(QLatin1String(s.type));
        // Emitted by hand in place of the user leaving the field, the moment at which the dialog
        // follows the type.
        emit dialog.ed_ORDER_T_ID->CodeExit();
        EXPECT_EQ(dialog.ed_deposit_c->Text(), QLatin1String(s.receiver)) << s.type;
        // The dialog is never shown here, so isVisible() would be false for every panel;
        // isHidden() tells whether this one was hidden on purpose.
        EXPECT_EQ(dialog.pnlExecuteDate->isHidden(), s.periodHidden) << s.type;
    }
    dialog.ed_ORDER_T_ID->SetText(QStringLiteral("13/0"));
    emit dialog.ed_ORDER_T_ID->CodeExit();
    EXPECT_EQ(dialog.ed_expirat_dt->date(), QDate(2004, 12, 31));

    // Cancelling gives the number back.
    const int value = CounterValue(QStringLiteral("ORDER_NUM"));
    // The dialog's number is still the last one taken from ORDER_NUM, so the counter can step
    // back.
    dialog.reject();
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value - 1);
}

// The list of operations shows each one's code and name whole, in a window
// that grows to its columns; the picture goes where ZELT_TEST_PICTURES names.
TEST_F(NewOrderRulesTest, TheListOfOperationsShowsTheirNamesWhole)
{
    TfrmNewOrder dialog(nullptr, dteOrder);
    dialog.show();
    // Filled inside the timer's lambda while the list is open, and read after it has closed.
    int rows = 0;
    QStringList cut;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* list = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
        if (!list)
            return;
        // Stopped first, because processEvents below could otherwise fire the timer again and
        // enter this lambda a second time.
        poll.stop();
        // Lets pending layout and resizing finish, so the widths measured next are final.
        QApplication::processEvents();
        const QHeaderView* header = list->Grid->horizontalHeader();
        rows = list->Grid->model()->rowCount();
        // A visible column is cut when it is narrower than its contents ask for. The cast is there
        // because QTableView makes sizeHintForColumn protected while its base class leaves it
        // public; being virtual, the grid's own version still runs.
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) && header->sectionSize(c) < static_cast<const QAbstractItemView*>(list->Grid)->sizeHintForColumn(c))
                cut << list->Grid->model()->headerData(c, Qt::Horizontal).toString();
        // The window grows to its columns, as far as its screen lets it.
        const int screen = list->screen()->availableGeometry().width() * 9 / 10;
        // Columns wider than the view are a fault only while the window could still grow. With
        // 1000 pixels available the limit is 900, and a window that wide may scroll.
        if (header->length() > list->Grid->viewport()->width() && list->width() < screen)
            cut << QStringLiteral("the window is narrower than its columns");
        // Without the variable the picture goes to the system's temporary directory.
        list->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                          + QStringLiteral("/neworder-operations.png"));
        // Ends the modal loop, so that GetInfoWithDialog below returns and the test can go on.
        list->reject();
    });
    // Started before the list opens, because that call blocks until the list is closed.
    poll.start();
    // Every operation the formats know, whatever the test user's rights.
    dialog.ed_ORDER_T_ID->SetSQLText(QStringLiteral("select order_type_id, order_name from order_codes "
                                                    "where doc_type = 'ORDER' order by order_type_id"));
    dialog.ed_ORDER_T_ID->GetInfoWithDialog();
    // If no list came up, the timer would still be running with references to this test's locals.
    poll.stop();
    // Also proves that the list was seen at all: had the lambda never measured it, cut would be
    // empty and the next check would pass for nothing.
    EXPECT_GT(rows, 0);
    EXPECT_EQ(cut.join(QStringLiteral("; ")).toStdString(), "");
    dialog.reject();
}

// The persons' views list every column of a person, the code not first: the
// initiator is still looked up, chosen and named by its code.
TEST_F(NewOrderRulesTest, TheInitiatorIsFoundAndNamedByItsCode)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("MC0001"));
    // The person must exist before the dialog is built, as the name is expected beside the code
    // from the start.
    Exec(QStringLiteral("insert into persons (person_code, short_name, f_or_p) values ('MC0001', 'Пример', 'U')"));
    TfrmNewOrder dialog(nullptr, dteOrder);
    EXPECT_EQ(dialog.ed_contrag_c_name->text(), QStringLiteral("Пример"));
    emit dialog.ed_contrag_c->Entered();
    EXPECT_EQ(dialog.ed_contrag_c->SQLText(), QStringLiteral("select * from q_contrag"));
    // Sets the code again and leaves the field, so the name is checked on the lookup by hand as
    // well as on the first fill.
    dialog.ed_contrag_c->SetText(QStringLiteral("MC0001"));
    emit dialog.ed_contrag_c->CodeExit();
    EXPECT_EQ(dialog.ed_contrag_c_name->text(), QStringLiteral("Пример"));
    // Stops the test on another count, since the next lines read columns 0 and 1.
    ASSERT_EQ(dialog.ed_contrag_c->Columns.Count(), 2);
    EXPECT_EQ(dialog.ed_contrag_c->Columns.GetColumn(0).FieldName(), QStringLiteral("PERSON_CODE"));
    EXPECT_EQ(dialog.ed_contrag_c->Columns.GetColumn(1).FieldName(), QStringLiteral("SHORT_NAME"));
    dialog.reject();
}

TEST_F(NewOrderRulesTest, ATemplateShowsOnlyItsName)
{
    // A reading below zero is treated as zero in the check further down: -1 leads to 1 just as 0
    // does, and 7 leads to 8.
    const int before = CounterValue(QStringLiteral("PATT_NUM"));
    TfrmNewOrder dialog(nullptr, dtePattern);
    EXPECT_TRUE(dialog.pnlNumber->isHidden());
    EXPECT_TRUE(dialog.pnlExecuteDate->isHidden());
    EXPECT_FALSE(dialog.pnlPattern->isHidden());
    // The hidden number is still taken from the template counter.
    EXPECT_EQ(CounterValue(QStringLiteral("PATT_NUM")), std::max(before, 0) + 1);
    // The field holds the number even though its panel is hidden, so a template is saved with one
    // the user never sees.
    EXPECT_TRUE(dialog.ed_contr_d_id->text().contains(QString::number(CounterValue(QStringLiteral("PATT_NUM")))));
}

} // namespace
