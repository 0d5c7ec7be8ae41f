// The registration page "Рег. форма": what it shows by the document's status
// and type, what it publishes for the other pages, its save-time and
// check-time rules, and what it writes when the order is saved.
#include "OrderRegViewTestSupport.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbTimeEdit.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/OrderAccountPages.h"
#include "pages/orders-accounts/OrderRegView.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace {

const QString kEmptyNumber = QStringLiteral("Исходящий номер документа не может быть пустым");
// The text lists the allowed characters literally, carriage return and line feed among them. A
// blank and a slash are not in it, an apostrophe is.
const QString kNumberCharset = QStringLiteral(
    "Исходящий номер документа может содержать только следующие символы: "
    "\r0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n");
const QString kNumberTaken = QStringLiteral("Номер и дата формирования документа должны быть уникальны");
const QString kWrongPeriod = QStringLiteral("Неправильный период исполнения");
const QString kTooLong = QStringLiteral("Установленный период исполнения превышает максимально допустимый");
// The set for receiver and initiator codes is narrower than the one for numbers: it has no
// apostrophe and no line breaks.
const QString kCodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");

// Prepares what the page reads besides the order itself: the order code T10 with a longest period
// of 10 days, the depositor's own code, and the list of order types without a period. Tests that
// need other settings overwrite these before they open a page.
class OrderRegViewTest : public RegFormTest
{
protected:
    void SetUp() override
    {
        RegFormTest::SetUp();
        // Without this return the settings below would be written even after the base SetUp had
        // skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetOrderCode(QStringLiteral("T10"), 10);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ORD_WO_EXEC_P"), QStringLiteral("62"));
    }

    // An order with a number of its own in the test, changed as given.
    Order With(const std::function<void(Order&)>& change)
    {
        // The number is set before the change is applied, so a test can still replace or clear it.
        // Distinct numbers matter because the page refuses a number already taken at the same
        // moment.
        Order order;
        order.Number = QStringLiteral("N%1").arg(++m_orders);
        change(order);
        return order;
    }

    template <class T>
    static T* Child(const QWidget& page, const char* name)
    {
        // The search goes by object name and type, so a control of another type also gives null.
        // The expectation records the failure but does not stop the test, which is why Shown
        // checks the pointer again.
        T* child = page.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    static bool Shown(const QWidget& page, const char* name)
    {
        const QWidget* child = Child<QWidget>(page, name);
        // isVisibleTo tells whether the child would be seen if the page were shown, so the answer
        // does not depend on the page being on screen.
        return child && child->isVisibleTo(&page);
    }

private:
    // The test framework makes a new fixture object per test, so the count starts again and the
    // first order of a test is N1.
    int m_orders = 0;
};

TEST_F(OrderRegViewTest, SavingIsRefusedWithTheFirstBrokenRule)
{
    // Takes the number DUP1 at the default creation time, so that the cases below can collide with
    // it.
    AddOrder(With([](Order& o) { o.Number = QStringLiteral("DUP1"); }));
    // A null refusal means that saving is allowed. The default period starts on 1 December at
    // 09:00, so an end of At(1, 8) lies one hour before its start.
    const struct
    {
        const char* what;
        Order order;
        QString refusal;
    } cases[] = {
        {"a number", With([](Order&) {}), QString()},
        {"no number", With([](Order& o) { o.Number = QVariant(); }), kEmptyNumber},
        {"a blank number", With([](Order& o) { o.Number = QStringLiteral("  "); }), kEmptyNumber},
        {"a number with a blank", With([](Order& o) { o.Number = QStringLiteral("A 1"); }), kNumberCharset},
        {"a slash", With([](Order& o) { o.Number = QStringLiteral("A/1"); }), kNumberCharset},
        {"an apostrophe", With([](Order& o) { o.Number = QStringLiteral("D'1"); }), QString()},
        {"a number taken at the same moment", With([](Order& o) { o.Number = QStringLiteral("DUP1"); }), kNumberTaken},
        {"a number taken on another day",
         With([](Order& o) {
             o.Number = QStringLiteral("DUP1");
             // Number and creation time are unique together: DUP1 is free again at another moment.
             o.Created = At(2, 10);
         }),
         QString()},
        {"a taken number with a slash", With([](Order& o) { o.Number = QStringLiteral("DUP1/"); }), kNumberCharset},
        {"a period ending before it starts", With([](Order& o) { o.End = At(1, 8); }), kWrongPeriod},
        {"no number and a wrong period",
         With([](Order& o) {
             // Two rules are broken at once, and the number is the one reported.
             o.Number = QVariant();
             o.End = At(1, 8);
         }),
         kEmptyNumber},
        {"a wrong period of an order without one",
         With([](Order& o) {
             // Type 62 is in the list of types without a period, so its wrong end is not looked
             // at.
             o.Type = QStringLiteral("62");
             o.End = At(1, 8);
         }),
         QString()},
        {"a template without number and with a wrong period",
         With([](Order& o) {
             // A template has neither a number nor a period to check, so both faults pass.
             o.Kind = QStringLiteral("PATTERN");
             o.Number = QVariant();
             o.End = At(1, 8);
         }),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto page = Open<TfrmOrderRegView>(AddOrder(c.order));
        // The marker shows that ValidCheck sets the text in both outcomes: on success it has to be
        // emptied, not left as it was.
        QString text = QStringLiteral("<untouched>");
        EXPECT_EQ(page->ValidCheck(text), c.refusal.isEmpty());
        EXPECT_EQ(text, c.refusal);
    }
}

TEST_F(OrderRegViewTest, TheLongestPeriodIsCheckedOnlyWhereTheTypeHasOne)
{
    // The first and the last day both count. With the start on 1 December, 10 days reach to the
    // end of 10 December, and an end in the first minute of the 11th is too long. With 1 day the
    // period has to end on the day it starts.
    const struct
    {
        QVariant maxPeriod;
        QDateTime end;
        bool tooLong;
    } cases[] = {
        {10, At(10, 23, 59, 59), false},
        {10, At(11, 0, 0, 59), true},
        {1, At(1, 23, 59, 59), false},
        {1, At(2, 0, 0, 59), true},
        // No longest period: NULL or 0.
        {QVariant(), At(31, 18), false},
        {QVariant(), At(1, 18), false},
        {0, At(31, 18), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 days, end %2").arg(c.maxPeriod.toString(), c.end.toString()).toStdString());
        // Overwrites the limit that SetUp gave T10. This has to happen before the page is opened
        // and checked for the case.
        SetOrderCode(QStringLiteral("T10"), c.maxPeriod);
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) { o.End = c.end; })));
        const QStringList results = Check(*page);
        EXPECT_EQ(results, c.tooLong ? QStringList{kTooLong} : QStringList{});
    }
}

TEST_F(OrderRegViewTest, ReceiverAndInitiatorRules)
{
    // "own000000001" equals the own code OWN000000001 because case is ignored. "KVB00000000" has
    // 11 characters and gives a warning. "TST 0000001" has 11 characters and a blank, so it gives
    // two results, the length first. Type 18/GET accepts a single receiver.
    const struct
    {
        const char* type;
        QVariant receiver;
        QVariant initiator;
        QStringList results;
    } cases[] = {
        {"T10", QStringLiteral("KVB000000000"), QStringLiteral("TST000000001"), {}},
        {"T10", QStringLiteral("own000000001"), QStringLiteral("TST000000001"),
         {QStringLiteral("Запрещено подавать поручения в субдепозитарий. Получатель поручения не может совпадать с "
                         "собственным кодом депонента")}},
        {"T10", QStringLiteral("KVB00000000"), QStringLiteral("TST000000001"),
         {QStringLiteral("warning: В поле \"Получатель поручения\" должно быть значение длиной 12 символов")}},
        {"T10", QVariant(), QStringLiteral("TST000000001"),
         {QStringLiteral("Обязательное поле \"Получатель поручения\" должно быть заполнено")}},
        {"T10", QStringLiteral("KVB000000000"), QStringLiteral("TST 0000001"),
         {QStringLiteral("warning: В поле \"Инициатор поручения\" должно быть значение длиной 12 символов"),
          QStringLiteral("В поле \"Инициатор поручения\" могут содержаться только следующие символы:") + kCodeChars}},
        {"18/GET", QStringLiteral("KVB000000000"), QStringLiteral("TST000000001"),
         {QStringLiteral("Получатель поручения должен быть \"KVBCLR000000\"")}},
        {"18/GET", QStringLiteral("KVBCLR000000"), QStringLiteral("TST000000001"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 to %2 from %3")
                         .arg(QLatin1String(c.type), c.receiver.toString(), c.initiator.toString())
                         .toStdString());
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) {
            o.Type = QLatin1String(c.type);
            o.Receiver = c.receiver;
            o.Initiator = c.initiator;
        })));
        // Comparing the whole list also fails on an extra message. Warnings stand in the same list
        // and are told apart by their "warning: " prefix.
        EXPECT_EQ(Check(*page), c.results);
    }
}

// A code typed with an apostrophe is looked up like any other text: it is
// not found, the lookups that follow the receiver still work, and the check
// names the character set.
TEST_F(OrderRegViewTest, AnApostropheInATypedCodeFindsNothingAndBreaksNothing)
{
    const auto page = Open<TfrmOrderRegView>(AddOrder(With([](Order& o) { o.Receiver = QStringLiteral("KVB'00000000"); })));
    auto* receiver = Child<TDBCodeEdit>(*page, "ed_deposit_c");
    ASSERT_NE(receiver, nullptr);
    // This text has twelve characters, so the length rule stays quiet and the character set is the
    // one rule broken.
    receiver->SetCodeStr(QStringLiteral("KVB'00000000"));
    EXPECT_FALSE(receiver->Found());
    // The handlers are called directly because they run the lookups that depend on the receiver.
    // An apostrophe pasted into such a statement would end its literal early and make it fail.
    EXPECT_NO_THROW(page->ed_deposit_cExit());
    EXPECT_NO_THROW(page->ed_contrag_cEnter());
    auto* initiator = Child<TDBCodeEdit>(*page, "ed_contrag_c");
    initiator->SetCodeStr(QStringLiteral("TST'1"));
    EXPECT_FALSE(initiator->Found());
    // The receiver alone is named: its apostrophe was stored in the order's row, while the
    // initiator's text was only put into the control.
    EXPECT_EQ(Check(*page),
              QStringList{QStringLiteral("В поле \"Получатель поручения\" могут содержаться только следующие символы:")
                          + kCodeChars});
}

TEST_F(OrderRegViewTest, OrdersWithoutAPeriodNeitherShowNorCheckIt)
{
    // The list mixes a semicolon with a blank and a comma; the three types have to be recognised
    // all the same.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ORD_WO_EXEC_P"), QStringLiteral("62; T70,T71"));
    const struct
    {
        const char* type;
        bool period;
    } cases[] = {{"T10", true}, {"62", false}, {"T70", false}, {"T71", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) {
            o.Type = QLatin1String(c.type);
            // Both dates are empty, so a type with a period gives two errors, the start before the
            // end, and a type without one gives none.
            o.Start = QVariant();
            o.End = QVariant();
        })));
        EXPECT_EQ(Shown(*page, "pnPeriod"), c.period);
        EXPECT_EQ(page->PeriodShown(), c.period);
        EXPECT_TRUE(Shown(*page, "pnNums"));
        const QStringList periodErrors{QStringLiteral("Не указано начало периода исполнения"),
                                       QStringLiteral("Не указан конец периода исполнения")};
        EXPECT_EQ(Check(*page), c.period ? periodErrors : QStringList{});
    }
}

TEST_F(OrderRegViewTest, AMissingListOfTypesWithoutPeriodIsMadeWithOrder62)
{
    // Removes the setting that SetUp wrote. Opening the page then has to create it with the value
    // 62, which at once applies to this order.
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'ORD_WO_EXEC_P'"));
    const auto page = Open<TfrmOrderRegView>(AddOrder(With([](Order& o) { o.Type = QStringLiteral("62"); })));
    EXPECT_FALSE(page->PeriodShown());
    EXPECT_EQ(Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'ORD_WO_EXEC_P'"))
                  .toString(),
              QStringLiteral("62"));
}

TEST_F(OrderRegViewTest, ATemplateShowsItsNameInsteadOfNumberAndPeriodAndRequiresOnlyIt)
{
    // Number and period are cleared to show that a template does not miss them; its empty name is
    // the single error.
    const auto page = Open<TfrmOrderRegView>(AddOrder(With([](Order& o) {
        o.Kind = QStringLiteral("PATTERN");
        o.Number = QVariant();
        o.Start = QVariant();
        o.End = QVariant();
    })));
    EXPECT_TRUE(Shown(*page, "pnPattern"));
    EXPECT_FALSE(Shown(*page, "pnNums"));
    EXPECT_FALSE(Shown(*page, "pnPeriod"));
    EXPECT_EQ(Check(*page), QStringList{QStringLiteral("Обязательное поле \"Название шаблона\" должно быть заполнено")});
}

TEST_F(OrderRegViewTest, TheStatusChoosesThePanelsOfTheDepositorysAnswers)
{
    // For ACCEPT, EXECUTE, NACCEPT and NEXECUTE the expected panels go with the status: NEXECUTE
    // shows the cause panel even without a cause. For SEND they go with the filled column, so a
    // registration number, a rejection and an abort cause give three different pictures.
    const struct
    {
        const char* status;
        QMap<QString, QVariant> columns;
        bool regNums, rejected, abortCause;
    } cases[] = {
        {"EDIT", {}, false, false, false},
        {"ACCEPT", {}, true, false, false},
        {"EXECUTE", {}, true, false, false},
        {"NACCEPT", {{QStringLiteral("rejected"), QStringLiteral("Неверный счет")}}, false, true, false},
        {"NEXECUTE", {{QStringLiteral("abort_cause"), QStringLiteral("Нет бумаг")}}, true, false, true},
        {"NEXECUTE", {}, true, false, true},
        {"SEND", {{QStringLiteral("reg_n"), QStringLiteral("R-1")}}, true, false, false},
        {"SEND", {{QStringLiteral("rejected"), QStringLiteral("Отказ")}}, false, true, false},
        {"SEND", {{QStringLiteral("abort_cause"), QStringLiteral("Нет бумаг")}}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.status), c.columns.keys().join(QLatin1Char(' '))).toStdString());
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) {
            o.Status = QLatin1String(c.status);
            o.Columns = c.columns;
        })));
        EXPECT_EQ(Shown(*page, "pnRegNums"), c.regNums);
        EXPECT_EQ(Shown(*page, "pnRejected"), c.rejected);
        EXPECT_EQ(Shown(*page, "pnAbortCause"), c.abortCause);
    }
}

TEST_F(OrderRegViewTest, AnAcceptedOrderShowsTheDepositorysLastInformation)
{
    // Both conditions are needed: the status ACCEPT and a stored information row. An executed
    // order does not show the panel even though it has the row.
    const struct
    {
        const char* status;
        bool information;
        bool shown;
    } cases[] = {{"ACCEPT", true, true}, {"ACCEPT", false, false}, {"EXECUTE", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.status)).arg(c.information).toStdString());
        const int docId = AddOrder(With([&](Order& o) { o.Status = QLatin1String(c.status); }));
        if (c.information)
            Run(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                               "values (:d, 'COE', :t, 'Принято к исполнению', 'Y')"),
                {docId, At(2, 10, 30, 15)});
        // Opened after the insert, so that the row is there when the page reads it. The text drops
        // the seconds: 10:30:15 is shown as 10:30.
        const auto page = Open<TfrmOrderRegView>(docId);
        EXPECT_EQ(Shown(*page, "pnConditionOfExecution"), c.shown);
        if (c.shown)
            EXPECT_EQ(Child<QPlainTextEdit>(*page, "mmConditionOfExecution")->toPlainText(),
                      QStringLiteral("02.12.2026 10:30 Принято к исполнению"));
    }
}

TEST_F(OrderRegViewTest, TheNounOfTheCaptionsFollowsTheKindOfTheOrder)
{
    // ASADVICE has no period although SetUp lists just 62 among the types without one, so its kind
    // decides this and not the setting.
    const struct
    {
        const char* type;
        const char* noun;
        bool period;
    } cases[] = {{"T10", "поручения", true}, {"62", "распоряжения", false}, {"ASADVICE", "уведомления", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) {
            o.Type = QLatin1String(c.type);
            // In this status other orders show their registration numbers, which makes the
            // exception for the advice visible.
            o.Status = QStringLiteral("ACCEPT");
        })));
        EXPECT_EQ(page->GetReceiverLabelText(), QStringLiteral("Получатель ") + QString::fromUtf8(c.noun));
        EXPECT_EQ(page->GetInitiatorLabelText(), QStringLiteral("Инициатор ") + QString::fromUtf8(c.noun));
        EXPECT_EQ(page->TabName, QStringLiteral("Рег. форма"));
        EXPECT_EQ(page->PeriodShown(), c.period);
        // An advice shows neither its period nor registration numbers.
        EXPECT_EQ(Shown(*page, "pnRegNums"), QLatin1String(c.type) != QLatin1String("ASADVICE"));
    }
}

TEST_F(OrderRegViewTest, TheParametersFollowTheRowOnOpeningAndOnLeavingTheTab)
{
    const int docId = AddOrder(With([](Order& o) { o.Created = At(1, 10, 15, 30); }));
    const auto page = Open<TfrmOrderRegView>(docId);
    TParamStore& params = *page->DocParamStore;
    // Reads the store anew at each call, in the order of the expected lists. DocDate is read apart
    // from the rest because it is stored as a date and not as text.
    const auto published = [&params] {
        QStringList values;
        for (const char* name : {"OrderType", "Receiver", "Initiator", "DocNum", "DocDateTime", "execute_dt", "expirat_dt"})
            values << params.GetPBNS(QLatin1String(name));
        values << params.GetPBND(QStringLiteral("DocDate")).toString(Qt::ISODate);
        return values;
    };
    EXPECT_EQ(published(), (QStringList{"T10", "KVB000000000", "TST000000001", "N1", "01.12.2026 10:15:30",
                                        "01.12.2026 09:00:00", "05.12.2026 18:00:59", "2026-12-01"}));

    // Changing the row alone does not have to reach the store; the test looks again only after
    // OnPageExit. The start is left alone, so execute_dt keeps its value while the five changed
    // fields move on.
    TKVBBatchQuery& body = page->tblOrder();
    body.FieldByName(QStringLiteral("CONTR_D_ID")).SetAsString(QStringLiteral("N2"));
    body.FieldByName(QStringLiteral("DEPOSIT_C")).SetAsString(QStringLiteral("KVBCLR000000"));
    body.FieldByName(QStringLiteral("CONTRAG_C")).SetAsString(QStringLiteral("TST000000002"));
    body.FieldByName(QStringLiteral("CREATEDATE")).SetAsDateTime(At(2, 11));
    body.FieldByName(QStringLiteral("EXPIRAT_DT")).SetAsDateTime(At(6, 17, 0, 59));
    page->OnPageExit();
    EXPECT_EQ(published(), (QStringList{"T10", "KVBCLR000000", "TST000000002", "N2", "02.12.2026 11:00:00",
                                        "01.12.2026 09:00:00", "06.12.2026 17:00:59", "2026-12-02"}));

    // A check run publishes them first.
    body.FieldByName(QStringLiteral("CONTR_D_ID")).SetAsString(QStringLiteral("N3"));
    Check(*page);
    EXPECT_EQ(params.GetPBNS(QStringLiteral("DocNum")), QStringLiteral("N3"));
}

TEST_F(OrderRegViewTest, TheInitiatorsOfferedFollowTheReceiver)
{
    const auto page = Open<TfrmOrderRegView>(AddOrder(With([](Order&) {})));
    auto* receiver = Child<TDBCodeEdit>(*page, "ed_deposit_c");
    auto* initiator = Child<TDBCodeEdit>(*page, "ed_contrag_c");
    EXPECT_EQ(receiver->SQLText(), QStringLiteral("select * from q_deposit"));
    // The receiver decides which list the initiator is looked up in, and leaving the receiver sets
    // another statement than entering the initiator. The texts are compared exactly, so the blank
    // at the end of the onExit statements counts.
    const struct
    {
        const char* receiver;
        const char* onExit;
        const char* exitCaption;
        const char* onEnter;
        const char* enterCaption;
    } cases[] = {
        {"KVB000000000", "select * from q_contrag ", "Возможные инициаторы / Доверители", "select * from q_contrag",
         "Филиалы и доверители"},
        {"KVBCLR000000", "select * from q_clients ", "Возможные инициаторы / Инвесторы и клиенты",
         "select * from q_CTOSD_contr", "Инвесторы / филиалы и доверители"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receiver);
        receiver->SetCodeStr(QLatin1String(c.receiver));
        // The exit is checked before the enter handler runs, because that one replaces both the
        // statement and the caption.
        page->ed_deposit_cExit();
        EXPECT_EQ(initiator->SQLText(), QLatin1String(c.onExit));
        EXPECT_EQ(initiator->CaptionDialog, QString::fromUtf8(c.exitCaption));
        page->ed_contrag_cEnter();
        EXPECT_EQ(initiator->SQLText(), QLatin1String(c.onEnter));
        EXPECT_EQ(initiator->CaptionDialog, QString::fromUtf8(c.enterCaption));
    }
}

TEST_F(OrderRegViewTest, ADirectionIsAddressedToTheDepositoryAlone)
{
    const auto page = Open<TfrmOrderRegView>(AddOrder(With([](Order& o) { o.Type = QStringLiteral("62"); })));
    // Only the end of the statement is compared: it has to narrow the choice to one code, whatever
    // columns it selects.
    EXPECT_TRUE(Child<TDBCodeEdit>(*page, "ed_deposit_c")
                    ->SQLText()
                    .endsWith(QStringLiteral("from q_persons where person_code = 'KVB000000000'")));
}

TEST_F(OrderRegViewTest, ACalculatedPeriodEndsByTheTypesDefaultKeepingTheEndTime)
{
    // T20 has no longest period; its end is calculated with a default of 5 days. The first day
    // counts, so a start on 10 December ends on the 14th, and the time 18:30:59 stays.
    SetOrderCode(QStringLiteral("T20"), QVariant(), QStringLiteral("Y"), 5);
    const struct
    {
        const char* type;
        QDateTime end;
        bool locked;
    } cases[] = {{"T20", At(14, 18, 30, 59), true}, {"T10", At(3, 18, 30, 59), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) {
            o.Type = QLatin1String(c.type);
            o.End = At(3, 18, 30, 59);
        })));
        // The field is set in the row and the handler is then called by hand, as it would be after
        // a change in the control. For T10 the end stays on 3 December, although the new start is
        // later.
        page->tblOrder().FieldByName(QStringLiteral("EXECUTE_DT")).SetAsDateTime(At(10, 9));
        page->ed_execute_dtChange();
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("EXPIRAT_DT")).AsDateTime(), c.end);
        // A calculated end is locked in both of its controls, date and time, so that it cannot be
        // typed over.
        EXPECT_EQ(Child<TkvbDBDateEdit>(*page, "ed_expirat_dt")->isEnabled(), !c.locked);
        EXPECT_EQ(Child<TkvbDBTimeEdit>(*page, "ed_expirat_tm")->isEnabled(), !c.locked);
    }
}

TEST_F(OrderRegViewTest, SavingWritesAChangedNumberAndDateIntoTheDocument)
{
    const int docId = AddOrder(With([](Order&) {}));
    const auto page = Open<TfrmOrderRegView>(docId);
    // Carriage return and line feed become one blank each in the document, which gives "O'K  2"
    // with two blanks, while the order's own row keeps them. The apostrophe has to survive in
    // both.
    page->tblOrder().FieldByName(QStringLiteral("CONTR_D_ID")).SetAsString(QStringLiteral("O'K\r\n2"));
    page->tblOrder().FieldByName(QStringLiteral("CREATEDATE")).SetAsDateTime(At(3, 12, 30));
    page->UpdateEdit();
    const QVariantList document =
        GetParamRecord(QStringLiteral("select doc_num, doc_date from documents where doc_id = :P0"), {docId}, {ftInteger})
            .toList();
    EXPECT_EQ(document.value(0).toString(), QStringLiteral("O'K  2"));
    EXPECT_EQ(document.value(1).toDateTime(), At(3, 12, 30));
    EXPECT_EQ(Run(QStringLiteral("select contr_d_id from orders where doc_id = :d"), {docId}).toString(),
              QStringLiteral("O'K\r\n2"));
}

TEST_F(OrderRegViewTest, AnUnchangedNumberLeavesTheDocumentAlone)
{
    const int docId = AddOrder(With([](Order&) {}));
    const auto page = Open<TfrmOrderRegView>(docId);
    // Another field is changed so that the save has something to write while the number stays the
    // same.
    page->tblOrder().FieldByName(QStringLiteral("DESCRIPTION")).SetAsString(QStringLiteral("заметка"));
    page->UpdateEdit();
    // The order's number is N1 and the document's is 1, so copying the number without need would
    // show here.
    EXPECT_EQ(Run(QStringLiteral("select doc_num from documents where doc_id = :d"), {docId}).toString(),
              QStringLiteral("1"));
}

TEST_F(OrderRegViewTest, TheOrderStatusBelongsToOrders16And19AndIsChangedOnceRegistered)
{
    // The order status is edited directly while the order is in EDIT. In ACCEPT and QUITTED the
    // field is locked and the button takes over; in SEND neither is available. T10 does not have
    // the panel at all.
    const struct
    {
        const char* type;
        const char* status;
        bool panel, editable, button;
    } cases[] = {
        {"T10", "ACCEPT", false, false, false},
        {"16", "EDIT", true, true, false},
        {"16", "ACCEPT", true, false, true},
        {"19/4", "QUITTED", true, false, true},
        {"19/4", "SEND", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.type), QLatin1String(c.status)).toStdString());
        const auto page = Open<TfrmOrderRegView>(AddOrder(With([&](Order& o) {
            o.Type = QLatin1String(c.type);
            o.Status = QLatin1String(c.status);
        })));
        EXPECT_EQ(Shown(*page, "OrderStatusPanel"), c.panel);
        EXPECT_EQ(Child<QWidget>(*page, "cbOrderStatus")->isEnabled(), c.editable);
        EXPECT_EQ(Child<QPushButton>(*page, "ChangeOrderStatusButton")->isEnabled(), c.button);
    }
}

TEST_F(OrderRegViewTest, AnOrderStatusOutsideTheListIsAnError)
{
    const auto page = Open<TfrmOrderRegView>(AddOrder(With([](Order& o) { o.Type = QStringLiteral("16"); })));
    auto* status = Child<QComboBox>(*page, "cbOrderStatus");
    // Typed text bypasses the list of the combo box, so the check has to compare it with the
    // entries.
    status->setEditText(QStringLiteral("XXXX"));
    EXPECT_EQ(Check(*page), QStringList{QStringLiteral("Указано недопустимое значение \"XXXX\" в поле \"Статус поручения\"")});
    // Choosing an entry replaces the typed text. The same page is checked again, which shows that
    // the earlier error does not stick.
    status->setCurrentIndex(2);
    EXPECT_EQ(Check(*page), QStringList{});
}

TEST_F(OrderRegViewTest, TheProgramRegistersTheRegistrationPages)
{
    // The pages have to be registered before the lookup, since FindEditor is asked for them by
    // their identifiers.
    RegisterOrderAccountPages();
    for (const char* uid : {"regform", "IsoRegForm", "GF652RegForm"})
        EXPECT_TRUE(OrderEditorFactoryRegistry().FindEditor(QLatin1String(uid))) << uid;
}

} // namespace
