// The registrar's instruction to deliver in the program's edit window: the
// window finds both pages by the identifiers its descriptor lists, opens them
// over one new body row and saves that row once.
#include "EditOrderSupport.h"

#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/InfoClientsND.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/frames/TrztInfoClientsND.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "editing/window/EditingPages.h"

#include <QTabWidget>

namespace {

class InstToDeliverWindowTest : public EditOrderTest
{
protected:
    void SetUp() override
    {
        EditOrderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
        RegisterEditingPages();
    }

    void TearDown() override
    {
        EditOrderRulerInstance().FreeEditOrder();
        FreeCounterList();
        m_connections.reset();
        EditOrderTest::TearDown();
    }

    // A new instruction to deliver of the registrars' format (its descriptor
    // and version as the chain makes them); its transit id in tranzitId.
    int AddInstruction(int& tranzitId)
    {
        const int doc = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                    QStringLiteral("17"));
        tranzitId = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, order_desc_id, doc_version_id, is_current, "
                                          "store_in_kvb, encrypted, delivery_timed_out) values (%1, 139, 34, 'Y', "
                                          "'N', 'N', 'N') returning tranzit_doc_id")
                               .arg(doc))
                        .toInt();
        return doc;
    }

private:
    std::unique_ptr<TConnectionCollection> m_connections;
};

TEST_F(InstToDeliverWindowTest, TheWindowOpensBothPagesOverOneRowAndSavesItOnce)
{
    int tranzitId = 0;
    const int doc = AddInstruction(tranzitId);
    TfrmEditOrder window;
    window.EditOrder(doc);
    QStringList tabs;
    for (int i = 0; i < window.PageControl1->count(); ++i)
        tabs << window.PageControl1->tabText(i);
    EXPECT_TRUE(tabs.contains(QStringLiteral("Передаточное распоряжение"))) << tabs.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(tabs.contains(QStringLiteral("Клиенты номинальных держателей"))) << tabs.join(QLatin1Char('|')).toStdString();

    auto* page = dynamic_cast<TfrmTrzt_PgInstToDeliverRCI*>(window.Pages()->VBN(QStringLiteral("pg_InstToDeliverRCI")));
    auto* clients = dynamic_cast<TfrmTrztInfoClientsND*>(window.Pages()->VBN(QStringLiteral("trz_InfoClientsND")));
    ASSERT_TRUE(page && clients);
    EXPECT_EQ(page->TranzitDocId(), tranzitId) << "the document's current transit version";
    ASSERT_EQ(clients->Body(), &page->tblOrder());
    clients->frmInfoClientsND->ceExpAccountTertiary->SetText(QStringLiteral("ACC-3"));
    page->tblOrder().FieldByName(QStringLiteral("exp_account_nd_tertiary")).SetAsString(QStringLiteral("ACC-3"));

    // The transit header page is not among the pages built here: what it would publish stands in for it.
    PublishTranzitHeader(window.GetDocParamStore(), {false, QDate(2026, 3, 1), QStringLiteral("REG1")});
    EXPECT_TRUE(window.Save(true)) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) || '|' || max(exp_account_nd_tertiary) from pg_InstToDeliver "
                                    "where tranzit_doc_id = %1")
                         .arg(tranzitId))
                  .toString(),
              QStringLiteral("1|ACC-3"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_person_dtl_info where tranzit_doc_id = %1 and "
                                    "block_type_code = 'IDIR1'")
                         .arg(tranzitId))
                  .toInt(),
              2);
}

} // namespace
