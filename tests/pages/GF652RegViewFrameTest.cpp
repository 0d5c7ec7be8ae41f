// The registration page of the tax orders 65/2, 65/3 and 65/3N: their
// message types, the rules of 65/3N, replacing, and the orders it refuses.
#include "OrderRegViewTestSupport.h"

#include "core/Exceptions.h"
#include "editing/controls/CodeEdit.h"
#include "pages/orders-accounts/GF652RegViewFrame.h"
#include "pages/orders-accounts/OrderRegViewRelated.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Opens the page on orders inserted for the test and compares the errors it reports, the widgets
// it shows and the parameters it publishes. A case first adds its order through the fixture, then
// passes the returned id to Open, and then reads the page through Check or by a widget's object
// name. The table tests add a new order for each row, so one row's page does not work on another
// row's document. The message constants are the full expected texts, compared character by
// character.
const QString kFirstChar = QStringLiteral("Некорректное заполнение поля \"Исходящий №\". Нужно указать другой первый символ.");
const QString kBadChars = QStringLiteral("Некорректное заполнение поля \"Исходящий №\". Присутствуют некорректные символы.");
const QString kReceiver = QStringLiteral("Код получателя поручения должен быть KVB000000000");

class GF652RegViewFrameTest : public RegFormTest
{
protected:
    void SetUp() override
    {
        RegFormTest::SetUp();
        // A skip or fatal failure raised in the base SetUp returns only from that function, so
        // this one has to look for itself before it goes on to set the control variable.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
    }

    // The defaults form an order that passes the rules of 65/3N, as the first row of the next test
    // shows. A test therefore overrides just the value it is about, and an error can be traced to
    // that value.
    int AddTaxOrder(const QString& type, const QString& status = QStringLiteral("EDIT"), const QVariant& number = QStringLiteral("N1"),
                    const QVariant& receiver = QStringLiteral("KVB000000000"))
    {
        Order order;
        order.Type = type;
        order.Status = status;
        order.Number = number;
        order.Receiver = receiver;
        return AddOrder(order);
    }

    // The name must be that of a QLineEdit on the page, because the found pointer is used
    // directly.
    static QString Text(const QWidget& page, const char* name)
    {
        return page.findChild<QLineEdit*>(QLatin1String(name))->text();
    }
};

TEST_F(GF652RegViewFrameTest, TheNumberAndReceiverRulesBelongTo653NAlone)
{
    // The position of a character matters. "+1" and "/1" fail on the first character, while "1+"
    // and "N 1/2" pass with the same signs further on. The underscore in "N_1" gives the other
    // message, although the first character is fine. The last two rows combine a number and a
    // receiver that 65/3N refuses and expect no error for 65/3 and 65/2.
    const struct
    {
        const char* type;
        const char* number;
        const char* receiver;
        QStringList errors;
    } cases[] = {
        {"65/3N", "N1", "KVB000000000", {}},
        {"65/3N", "+1", "KVB000000000", {kFirstChar}},
        {"65/3N", "/1", "KVB000000000", {kFirstChar}},
        {"65/3N", "1+", "KVB000000000", {}},
        {"65/3N", "N 1/2", "KVB000000000", {}},
        {"65/3N", "N_1", "KVB000000000", {kBadChars}},
        {"65/3N", "N1", "KVBCLR000000", {kReceiver}},
        {"65/3", "+1", "KVBCLR000000", {}},
        {"65/2", "+1", "KVBCLR000000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 to %3").arg(QLatin1String(c.type), QLatin1String(c.number), QLatin1String(c.receiver)).toStdString());
        const auto page = Open<TGF652RegViewFrame>(
            AddTaxOrder(QLatin1String(c.type), QStringLiteral("EDIT"), QLatin1String(c.number), QLatin1String(c.receiver)));
        EXPECT_EQ(Check(*page), c.errors);
    }
}

TEST_F(GF652RegViewFrameTest, EachTaxOrderShowsItsMessageTypesAndWhetherItCanBeReplaced)
{
    // The last two flags are independent. 65/3 in SEND shows the replace button but disabled,
    // while 65/3N in EXECUTE has it enabled but hidden, so visibility follows the order type and
    // the enabled state follows the status.
    const struct
    {
        const char* type;
        const char* status;
        const char* kvbType;
        const char* isoType;
        bool related;
        bool replaceable;
    } cases[] = {
        {"65/2", "EXECUTE", "65/2", "65/2", true, true},
        {"65/3", "ACCEPT", "CA332", "seev.033.001.04", true, true},
        {"65/3", "ACCTOPROC", "CA332", "seev.033.001.04", true, true},
        {"65/3", "SEND", "CA332", "seev.033.001.04", true, false},
        {"65/3N", "EXECUTE", "CA334", "seev.033.001.04", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.type), QLatin1String(c.status)).toStdString());
        const auto page = Open<TGF652RegViewFrame>(AddTaxOrder(QLatin1String(c.type), QLatin1String(c.status)));
        EXPECT_EQ(Text(*page, "NotifyTypeEdit"), QLatin1String(c.kvbType));
        EXPECT_EQ(Text(*page, "IsoNotifyTypeEdit"), QLatin1String(c.isoType));
        EXPECT_FALSE(page->PeriodShown());
        // isVisibleTo tells whether the block would be visible if the page were shown. isVisible
        // would be false for every child of a page that is not on screen, whatever the order type.
        EXPECT_EQ(page->RelatedBlock().isVisibleTo(page.get()), c.related);
        auto* replace = page->findChild<QPushButton*>(QStringLiteral("ChangeInstructionButton"));
        EXPECT_EQ(replace->isVisibleTo(page.get()), c.related);
        EXPECT_EQ(replace->isEnabled(), c.replaceable);
        EXPECT_EQ(page->GetInitiatorLabelText(), QStringLiteral("Инициатор распоряжения"));
    }
}

TEST_F(GF652RegViewFrameTest, TheRelatedTaxOrderIsCheckedLikeTheInstructions)
{
    const int docId = AddTaxOrder(QStringLiteral("65/3"));
    // iso_notify_type is the one null among the related fields, so exactly one message is expected
    // below. The row is added before the page is opened on the document.
    Run(QStringLiteral("insert into tax_related_orders (doc_id, deposit_c, contrag_c, contr_d_id, iso_notify_type, "
                       "createdate, order_type_id) values (:d, 'KVB000000000', 'TST000000001', 'R1', null, :c, '65/3')"),
        {docId, At(1, 9)});
    const auto page = Open<TGF652RegViewFrame>(docId);
    EXPECT_EQ(Check(*page),
              QStringList{QStringLiteral("Обязательное поле \"Тип связанного сообщения ISO\" должно быть заполнено")});
}

TEST_F(GF652RegViewFrameTest, TheInitiatorOf653NIsPublishedAsItIsTyped)
{
    const struct
    {
        const char* type;
        const char* published;
    } cases[] = {{"65/3N", "TST000000009"}, {"65/3", "TST000000001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto page = Open<TGF652RegViewFrame>(AddTaxOrder(QLatin1String(c.type)));
        // The new code is set straight in the inner line edit, with no confirmation or change of
        // focus after it. 65/3N then publishes TST000000009 as typed, while 65/3 goes on
        // publishing TST000000001.
        page->findChild<TDBCodeEdit*>(QStringLiteral("ed_contrag_c"))->Edit()->setText(QStringLiteral("TST000000009"));
        EXPECT_EQ(page->DocParamStore->GetPBNS(QStringLiteral("Initiator")), QLatin1String(c.published));
    }
}

TEST_F(GF652RegViewFrameTest, AnOrderOtherThanTheTaxOrdersIsRefused)
{
    try {
        Open<TGF652RegViewFrame>(AddTaxOrder(QStringLiteral("T10")));
        // Reached only if the page opens. Without this line a missing exception would let the test
        // pass, since the message is compared only in the catch block.
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Регистрационная форма адаптирована только для GF652, 65/3 и 65/3N"));
    }
}

} // namespace
