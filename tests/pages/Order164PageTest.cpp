// The pages of the money-return order 16/4 on a copy of the chain's database:
// a daily return drops the amount, the amount takes no minus sign, the
// currency chooses the requisites it keeps and the report form, and the
// later page's own check with its texts and its worst result.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/payments/Order164Page.h"
#include "pages/orders-accounts/payments/Order164Pages.h"

#include "OrderPageTestSupport.h"

#include <QComboBox>
#include <QKeyEvent>

#include <memory>

namespace {

// Drives TfrmOrder164Page over order164 rows that are written straight into the database. A test
// first calls StoreBody to replace the body row and then Open to load it into a page. After that
// it acts on the page's controls, or runs SyntaxCheck, and reads the outcome from the page's
// dataset or from the list kept by OrderSyntaxChecker. That order matters, because a row stored
// after Open would not be the one the page was opened on. The page keeps a pointer to the
// fixture's params, so it must not outlive the fixture; the tests hold it in a local unique_ptr.
class Order164PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before an order is added.
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(117, QStringLiteral("164"));
    }

    // Takes raw SQL for the ten columns from bic to rep_form, in that order, with quotes and nulls
    // written by the caller. Deleting first lets a loop store a new body for the same order.
    void StoreBody(const QString& values)
    {
        // The first arg fills both %1 places; the values go in last, so a percent sign inside them
        // is not taken for a place mark.
        Exec(QStringLiteral("delete from order164 where doc_id = %1;"
                            "insert into order164 (doc_id, bic, facial_acc, period, payment_su, currency_c, ow_acc, "
                            "bank_name, deal_num, deal_date, rep_form) values (%1, %2)")
                 .arg(docId)
                 .arg(values));
    }

    // Hands the parameters over before OpenBodyOrder. PageIndex 1 is the number the checks later
    // expect in the reported errors.
    std::unique_ptr<TfrmOrder164Page> Open(const QString& id)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmOrder164Page>(Order164Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Reads the page's own dataset, so it sees an edit that has not been saved. Tests that must
    // tell null from empty text use IsNull instead.
    static QString Body(TfrmOrder164Page& page, const char* column)
    {
        return page.tblOrder().FieldByName(QString::fromLatin1(column)).AsString();
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages, which it is built from, so it is also destroyed before it.
    ScopedMessageService messageScope{messages};
};

// Versions that must behave alike in the amount tests; the remaining tests open 164_2 alone.
const char* const kOrder164Pages[] = {"164_1", "164_2"};

TEST_F(Order164PageTest, ADailyReturnDropsTheAmountAndOnRequestGivesItBackEmpty)
{
    for (const char* id : kOrder164Pages) {
        SCOPED_TRACE(id);
        StoreBody(QStringLiteral("'044525225', '40817810000000000001', 'Q', 150.25, 'USD', null, null, null, null, '1'"));
        auto page = Open(QString::fromLatin1(id));
        auto* period = page->Control<QComboBox>(QStringLiteral("rgPeriod"));
        ASSERT_NE(period, nullptr);
        EXPECT_TRUE(page->AmountEnabled());
        period->setCurrentIndex(1);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit period->activated(1);
        EXPECT_EQ(Body(*page, "PERIOD"), QStringLiteral("D"));
        EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("Payment_su")).IsNull());
        EXPECT_TRUE(page->edPayment_su->isReadOnly());
        period->setCurrentIndex(0);
        emit period->activated(0);
        // Going back unlocks the edit but does not bring 150.25 back: the amount stays null until
        // it is typed again.
        EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("Payment_su")).IsNull());
        EXPECT_FALSE(page->edPayment_su->isReadOnly());
    }
}

TEST_F(Order164PageTest, TheMinusKeyIsSwallowedByTheAmount)
{
    for (const char* id : kOrder164Pages) {
        SCOPED_TRACE(id);
        StoreBody(QStringLiteral("'044525225', '40817810000000000001', 'Q', null, 'USD', null, null, null, null, '1'"));
        auto page = Open(QString::fromLatin1(id));
        page->edPayment_su->setFocus();
        const QString before = page->edPayment_su->text();
        QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
        // sendEvent delivers the key before it returns, so the text can be compared right away.
        QCoreApplication::sendEvent(page->edPayment_su, &minus);
        EXPECT_EQ(page->edPayment_su->text(), before);
    }
}

TEST_F(Order164PageTest, TheCurrencyChoosesTheRequisitesItKeepsAndTheReportForm)
{
    StoreBody(QStringLiteral("'044525225', '40817810000000000001', 'Q', null, 'USD', 'GB29NWBK60161331926819', "
                             "'Банк', null, null, '1'"));
    auto page = Open(QStringLiteral("164_2"));
    // USD with form 1 becomes RUB: the form turns to 2 and the stored ow_acc is emptied.
    TypeIntoEdit(page->ceCurrencyCode, QStringLiteral("RUB"));
    EXPECT_EQ(Body(*page, "rep_form"), QStringLiteral("2"));
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("ow_acc")).IsNull());
    // Filled again so that the switch to USD surely has a value to empty, whatever the switch to
    // RUB left in the column.
    page->tblOrder().FieldByName(QStringLiteral("bank_name")).SetAsString(QStringLiteral("Банк"));
    TypeIntoEdit(page->ceCurrencyCode, QStringLiteral("USD"));
    EXPECT_EQ(Body(*page, "rep_form"), QStringLiteral("1"));
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("bank_name")).IsNull());
}

TEST_F(Order164PageTest, TheLaterPageChecksWithItsOwnTextsAndAnswersTheWorst)
{
    const QString lengthWarning = FieldLengthMessage(QStringLiteral("Код валюты"), 3);
    struct Case
    {
        const char* values;
        QString expected;
        TErrorType type;
    };
    // A two-letter currency is only a warning, while a missing one is an error. The third row
    // leaves the account empty too, but only the bank code's text is looked for. The last has a
    // deal number without its date.
    const Case cases[] = {
        {"'CHASUS33', '40817810000000000001', 'Q', null, 'RU', null, null, null, null, '1'", lengthWarning, etWarning},
        {"'CHASUS33', '40817810000000000001', 'Q', null, null, null, null, null, null, '1'",
         RequiredFieldMessage(QStringLiteral("Код валюты")), etError},
        {"null, null, 'Q', null, 'USD', null, null, null, null, '1'",
         RequiredFieldMessage(QStringLiteral("БИК/BIC SWIFT Банка")), etError},
        {"'CHASUS33', '40817810000000000001', 'Q', null, 'USD', null, null, 'D1', null, '1'",
         QStringLiteral("Поле 'Дата заключения' должно быть обязательным после заполнения '№ сделки'"), etError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        StoreBody(QString::fromUtf8(c.values));
        auto page = Open(QStringLiteral("164_2"));
        // The checker is shared, so a new round is begun before the page reports into it.
        OrderSyntaxChecker().BeginChecking();
        page->SyntaxCheck(docId);
        bool found = false;
        // The page may report other findings as well, so the expected text is searched for in the
        // whole list.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            if (info.Description == c.expected) {
                found = true;
                EXPECT_EQ(info.ErrorType(), c.type);
                EXPECT_EQ(info.PageIndex, 1);
            }
        EXPECT_TRUE(found) << Reported().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order164PageTest, ARubleReturnWithABadBankCodeOrAccountFailsThePage)
{
    struct Case
    {
        const char* bic;
        const char* account;
    };
    // A BIK of 8 digits; a 9-digit BIK with a 19-digit account.
    const Case cases[] = {{"04452522", "40817810000000000001"}, {"044525225", "4081781000000000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bic);
        StoreBody(QStringLiteral("'%1', '%2', 'Q', null, 'RUB', null, null, null, null, '2'")
                      .arg(QString::fromLatin1(c.bic), QString::fromLatin1(c.account)));
        auto page = Open(QStringLiteral("164_2"));
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(page->SyntaxCheck(docId), etError);
        QString at;
        // Only TDefaultErrorInfo carries controls, hence the cast; errors at other controls are
        // passed over.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            if (const auto* withControls = dynamic_cast<const TDefaultErrorInfo*>(&info))
                for (const QPointer<QWidget>& control : withControls->ResponsibleControls())
                    if (control == page->edBic || control == page->DBEdit2)
                        at = control->objectName();
        // The length of the bank code tells which row is running: 8 digits must point at edBic, 9
        // digits at the account edit DBEdit2.
        EXPECT_EQ(at, QString::fromLatin1(QByteArray(c.bic).size() == 9 ? "DBEdit2" : "edBic"))
            << Reported().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
