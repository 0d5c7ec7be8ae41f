// The registration page of ISO instructions: the related message and its
// rule, the replacing of an instruction before its action date, and the
// kinds of document it refuses.
#include "OrderRegViewTestSupport.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Opens the page on a 65/2 order and reads back its errors, button state and texts. The fixture
// adds the instruction, and a test may add a row of related message fields or of voting data for
// the same document id before it opens the page. Check runs the page's rules, and the errors can
// then be read one by one from OrderSyntaxChecker(), which is how the first test reaches their
// page index and controls. The replacing test also installs a fixed clock, so its result does not
// depend on the day it is run.
class ISOOrderRegViewFrameTest : public RegFormTest
{
protected:
    void SetUp() override
    {
        RegFormTest::SetUp();
        // The base may have skipped or failed the test, which does not stop this function by
        // itself; the control variable is set only when neither happened.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
    }

    // An instruction (order type 65/2 is one) in the status.
    int AddInstruction(const QString& status = QStringLiteral("EDIT"))
    {
        Order order;
        order.Type = QStringLiteral("65/2");
        order.Status = status;
        return AddOrder(order);
    }

    // The values must be six and in the order of the columns after doc_id: receiver, sender,
    // message id, ISO type, creation date, order type. The document id is put in front of them as
    // the first bound value.
    void AddRelated(int docId, const QVariantList& values)
    {
        Run(QStringLiteral("insert into iso_related_instructions (doc_id, deposit_c, contrag_c, contr_d_id, "
                           "iso_notify_type, createdate, order_type_id) values (:d, :a, :b, :c, :e, :f, :g)"),
            QVariantList{docId} + values);
    }
};

TEST_F(ISOOrderRegViewFrameTest, APartlyFilledRelatedMessageNamesItsEmptyFields)
{
    const QVariant null;
    const QVariant created = At(1, 9, 30);
    // The related message is all or nothing. A row of nulls counts as no message and gives no
    // error, but one filled field makes the other five required: the receiver alone yields five
    // messages, in the order listed. The control is named only in the row whose single error is
    // traced to its widget.
    const struct
    {
        const char* what;
        bool row;
        QVariantList values;
        QStringList errors;
        const char* control;
    } cases[] = {
        {"no related message", false, {}, {}, nullptr},
        {"all filled", true, {"KVB000000000", "TST000000001", "R1", "seev.004", created, "CA041"}, {}, nullptr},
        {"all empty", true, {null, null, null, null, null, null}, {}, nullptr},
        {"no creation date",
         true,
         {"KVB000000000", "TST000000001", "R1", "seev.004", null, "CA041"},
         {QStringLiteral("Обязательное поле \"Дата создания связанного сообщения\" должно быть заполнено")},
         "edRelatedCreateDate"},
        {"only the receiver",
         true,
         {"KVB000000000", null, null, null, null, null},
         {QStringLiteral("Обязательное поле \"Отправитель\" должно быть заполнено"),
          QStringLiteral("Обязательное поле \"Идентификатор связанного сообщения\" должно быть заполнено"),
          QStringLiteral("Обязательное поле \"Тип связанного сообщения ISO\" должно быть заполнено"),
          QStringLiteral("Обязательное поле \"Дата создания связанного сообщения\" должно быть заполнено"),
          QStringLiteral("Обязательное поле \"Тип связанного сообщения в КВБ\" должно быть заполнено")},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int docId = AddInstruction();
        if (c.row)
            AddRelated(docId, c.values);
        const auto page = Open<TISOOrderRegViewFrame>(docId);
        // Set before the check, because the errors are expected to carry the index the page had
        // when they were raised; the loop below looks for this 3 in each of them.
        page->PageIndex = 3;
        EXPECT_EQ(Check(*page), c.errors);
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            EXPECT_EQ(info.PageIndex, 3);
        if (c.control) {
            // The list hands out the base error type, while the controls belong to
            // TDefaultErrorInfo, hence the cast. The two ASSERTs stop the test before a null
            // pointer is used or first() is called on an empty list.
            const auto* info = dynamic_cast<const TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
            ASSERT_NE(info, nullptr);
            ASSERT_EQ(info->ResponsibleControls().size(), 1);
            EXPECT_EQ(info->ResponsibleControls().first()->objectName(), QLatin1String(c.control));
        }
    }
}

TEST_F(ISOOrderRegViewFrameTest, AnInstructionIsReplacedOnlyBeforeItsActionDate)
{
    const ManualClock clock(At(10, 12));
    // Declared after the clock it refers to, so it is destroyed first and the installed clock
    // never outlives its object.
    const ScopedClock installed(clock);
    // Whole days are compared, not moments. With the clock at At(10, 12), an action date of At(10,
    // 23, 59) is still ahead but already refuses the replacing, while At(11) allows it. The status
    // has to fit too: ACCEPT stays disabled even with At(11). A null date and a missing row both
    // leave the button disabled.
    const struct
    {
        const char* status;
        QVariant actionDate;
        bool row;
        bool enabled;
    } cases[] = {
        {"EXECUTE", At(10), true, false},
        {"EXECUTE", At(10, 23, 59), true, false},
        {"EXECUTE", At(11), true, true},
        {"ACCTOPROC", At(11), true, true},
        {"ACCEPT", At(11), true, false},
        {"EXECUTE", QVariant(), true, false},
        {"EXECUTE", QVariant(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.status), c.actionDate.toString()).toStdString());
        const int docId = AddInstruction(QLatin1String(c.status));
        // A case without a date still gets its row, with the date bound as a null of type
        // QDateTime. This keeps "row without a date" apart from "no row at all".
        if (c.row)
            Run(QStringLiteral("insert into iso_voting_instructions (doc_id, iso_notify_type, action_date) "
                               "values (:d, 'seev.004.001.07', :a)"),
                {docId, c.actionDate.isValid() ? c.actionDate : QVariant(QMetaType(QMetaType::QDateTime))});
        const auto page = Open<TISOOrderRegViewFrame>(docId);
        EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("ChangeInstructionButton"))->isEnabled(), c.enabled);
        // The ISO type shown comes from the voting row, so without that row the field stays empty.
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IsoNotifyTypeEdit"))->text(),
                  c.row ? QStringLiteral("seev.004.001.07") : QString());
    }
}

TEST_F(ISOOrderRegViewFrameTest, TheInstructionShowsItsTypesWithoutAPeriod)
{
    const auto page = Open<TISOOrderRegViewFrame>(AddInstruction());
    EXPECT_FALSE(page->PeriodShown());
    EXPECT_EQ(page->GetReceiverLabelText(), QStringLiteral("Получатель инструкции"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("OperationCodeEdit"))->text(), QStringLiteral("68"));
    QStringList captions;
    for (const QLabel* label : page->findChildren<QLabel*>())
        captions << label->text();
    // Counting to exactly one catches a caption that appears twice as well as one that is absent.
    for (const char* caption : {"Тип сообщения в КВБ", "Тип сообщения ISO", "Код операции", "Время формирования"})
        EXPECT_EQ(captions.count(QString::fromUtf8(caption)), 1) << caption;
}

TEST_F(ISOOrderRegViewFrameTest, AnOrderThatIsNoInstructionIsRefused)
{
    // The type is left at the default of Order instead of the 65/2 that AddInstruction sets, and
    // the page is expected to throw while it is being opened.
    Order order;
    try {
        Open<TISOOrderRegViewFrame>(AddOrder(order));
        // Makes the test fail if no exception comes, since the catch block would then not run.
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Регистрационная форма адаптирована только для инструкций CA041-CA043"));
    }
}

} // namespace
