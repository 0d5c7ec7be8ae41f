// The history window of a transit sale agreement on a copy of the chain's
// database: every column of the agreement's row under its caption, read-only,
// in a group captioned as asked with whether the participant sent or
// received the agreement.
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "pages/transit/TranzitAgreementHistory.h"

#include "../pages/OrderPageTestSupport.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// Keeps one agreement, stored as an order, its transit document and the sale agreement row, and
// opens the history window on it.
class TranzitAgreementHistoryTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // The base set-up may skip or fail the test, but that only leaves the base method. Without
        // this return the inserts below would run without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        agreement = AddEditOrder(182, QStringLiteral("AGR"));
        // The originator's code decides later whether the agreement counts as sent or received.
        // The new key is returned by the insert itself and links the agreement row to the
        // document.
        const int tranzit = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, originator_code, store_in_kvb, "
                                                  "encrypted, delivery_timed_out) values (%1, 'SELLER000001', 'N', "
                                                  "'N', 'N') returning tranzit_doc_id")
                                       .arg(agreement))
                                .toInt();
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, agreement_name) values "
                            "(%1, 'AGR-1', 'Договор продажи')")
                 .arg(tranzit));
    }

    // The query is opened in an object that the caller owns, because `Open` gives only a reference
    // to it; a local one here would be gone when the window is returned.
    std::unique_ptr<TfrmTranzitAgreementHistory> Window(TPooledQuery& pooled)
    {
        // Only the current version of the document is chosen. The doc_id is selected beside the
        // agreement's columns, so it is shown as a field too.
        TKVBQuery& query = pooled.Open(QStringLiteral("select t.doc_id, a.* from tranzit_docs t, tranzit_doc_agr_sell a "
                                                      "where t.is_current = 'Y' and t.tranzit_doc_id = "
                                                      "a.tranzit_doc_id and t.doc_id = :P0"),
                                       {agreement});
        return std::make_unique<TfrmTranzitAgreementHistory>(query, QStringLiteral("Содержание договора - основания"));
    }

    int agreement = 0;
};

TEST_F(TranzitAgreementHistoryTest, EveryColumnIsShownReadOnlyUnderItsCaptionWithTheAgreementsState)
{
    TPooledQuery pooled;
    auto window = Window(pooled);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("История изменения транзитного документа"));
    // The participant's own code has not been set to the originator's at this point, so the
    // agreement counts as received.
    EXPECT_EQ(window->gbAgreement->title(), QStringLiteral("Содержание договора - основания (полученный)"));
    for (const auto& [column, value] : {std::pair{"doc_id", QString::number(agreement)},
                                        std::pair{"agrement_code", QStringLiteral("AGR-1")},
                                        std::pair{"agreement_name", QStringLiteral("Договор продажи")}}) {
        // The edits are found by object name, which equals the column name. A missing one stops
        // the test before its pointer is used.
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(column));
        ASSERT_NE(edit, nullptr) << column;
        EXPECT_EQ(edit->text(), value);
        EXPECT_TRUE(edit->isReadOnly());
    }
    // The own code now equals the originator, which turns the same agreement into a sent one. A
    // second window is opened, since the caption is checked on a fresh one.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("SELLER000001"));
    // A separate object leaves the query of the first window, which still exists, undisturbed.
    TPooledQuery sent;
    EXPECT_EQ(Window(sent)->gbAgreement->title(), QStringLiteral("Содержание договора - основания (отправленный)"));
}

} // namespace
