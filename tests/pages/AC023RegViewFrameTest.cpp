// The registration page of the LEI verification request: its message types,
// the blocks it hides, no kind word after "Инициатор ", and the related
// message given whole or not at all.
#include "OrderRegViewTestSupport.h"

#include "pages/orders-accounts/AC023RegViewFrame.h"
#include "pages/orders-accounts/OrderRegViewRelated.h"

#include <QLineEdit>

namespace {

// Fixture for the page tests: a request is stored first and the page is opened on its id
// afterwards, so whatever the page should show must be in the database by then.
class AC023RegViewFrameTest : public RegFormTest
{
protected:
    void SetUp() override
    {
        RegFormTest::SetUp();
        // The base SetUp may have skipped or failed, and its return does not end this function;
        // the variable is written only if it went through.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("TST000000001"));
    }

    int AddRequest()
    {
        Order order;
        order.Type = QStringLiteral("AC023");
        return AddOrder(order);
    }
};

TEST_F(AC023RegViewFrameTest, TheMessageTypesAreShownAndThePeriodNumbersAndAbortCauseHidden)
{
    const auto page = Open<TAC023RegViewFrame>(AddRequest());
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("NotifyTypeEdit"))->text(), QStringLiteral("AC023"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IsoNotifyTypeEdit"))->text(),
              QStringLiteral("acmt.023.001.02"));
    EXPECT_FALSE(page->PeriodShown());
    EXPECT_EQ(page->GetInitiatorLabelText().trimmed(), QStringLiteral("Инициатор"));
    // Visibility is asked relative to the page, because isVisible would be false as long as the
    // page itself is not on screen.
    EXPECT_TRUE(page->RelatedBlock().isVisibleTo(page.get()));
}

TEST_F(AC023RegViewFrameTest, TheRelatedMessageIsGivenWholeOrNotAtAll)
{
    const QString missing = QStringLiteral("Обязательное поле \"%1\" должно быть заполнено");
    const struct
    {
        const char* name;
        // Holds five values in the column order of the insert below, from deposit_c to
        // order_type_id. The sixth, createdate, is bound separately.
        const char* row; // empty: no row
        QStringList expected;
    } cases[] = {
        {"no related message", "", {}},
        {"all six", "'KVB000000000', 'TST000000001', 'R1', 'acmt.024.001.02', '65/3'", {}},
        {"none of them", "null, null, null, null, null", {}},
        {"the ISO type missing", "'KVB000000000', 'TST000000001', 'R1', null, '65/3'",
         {missing.arg(QStringLiteral("Тип связанного сообщения ISO"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int docId = AddRequest();
        if (*c.row) {
            // The date has to be null along with the other five, or the row would count as partly
            // filled. The row lacking only the ISO type starts with a code, so it gets a date and
            // has five of six values, which yields exactly one message.
            const bool none = QLatin1String(c.row).startsWith(QLatin1String("null"));
            Run(QStringLiteral("insert into iso_ident_verif_related_orders (doc_id, deposit_c, contrag_c, contr_d_id, "
                               "iso_notify_type, order_type_id, createdate) values (:d, %1, :c)")
                    .arg(QLatin1String(c.row)),
                {docId, none ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(At(1, 9))});
        }
        // Opened only after the insert, so that the page loads the related row.
        const auto page = Open<TAC023RegViewFrame>(docId);
        EXPECT_EQ(Check(*page), c.expected);
    }
}

} // namespace
