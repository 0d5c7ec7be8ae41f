/*
 * Drives TOrderEditorFactory::ShowPreview against a test database and checks which page appears
 * inside a host widget. The fixture ties page names to test page classes. Descriptor() then writes
 * order types whose views use those names, and ShowPreview turns a document id into a
 * TDocumentPreview below the host. The tests find that preview through the host and examine its
 * Shown() and Page(). A preview stays in the host until it is deleted, so a test that shows
 * several must delete each one before the next.
 */
#include "OrderPagesSupport.h"

#include "editing/window/DocumentPreview.h"
#include "editing/window/OrderEditorFactory.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The host is declared after the factory and so destroyed first, taking any preview still inside
// it along while the factory exists.
class DocumentPreviewTest : public OrderPagesTest
{
protected:
    void SetUp() override
    {
        OrderPagesTest::SetUp();
        factory.RegisterEditor<TTestOrderPage>(QStringLiteral("Header"));
        factory.RegisterEditor<TOtherTestOrderPage>(QStringLiteral("Body"));
        factory.RegisterEditor<TAnketTestOrderPage>(QStringLiteral("Anket"));
        new QVBoxLayout(&host);
    }

    // A descriptor of the order type with the pages.
    int Descriptor(const QString& orderType, const QStringList& pages)
    {
        const int desc = AddDescriptor(orderType);
        // View numbers start at 1, so {"Header", "Body"} stores Header as view 1 and Body as view
        // 2.
        for (int i = 0; i < pages.size(); ++i)
            AddView(desc, pages.at(i), i + 1);
        return desc;
    }

    // Searches at any depth below the host and returns null when nothing was previewed.
    TDocumentPreview* Preview() const { return host.findChild<TDocumentPreview*>(); }

    TOrderEditorFactory factory;
    QWidget host;
};

TEST_F(DocumentPreviewTest, AnOrderShowsItsSecondPageDisabledOnItsOwnParameters)
{
    const int docId = AddOrder(Descriptor(QStringLiteral("T3TEST"), {QStringLiteral("Header"), QStringLiteral("Body")}));
    factory.ShowPreview(docId, &host);

    TDocumentPreview* preview = Preview();
    ASSERT_NE(preview, nullptr);
    auto* page = qobject_cast<TOtherTestOrderPage*>(preview->Shown());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("1"));
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(page->DocID, docId);
    ASSERT_NE(page->DocParamStore, nullptr);
    EXPECT_EQ(page->DocParamStore->Names(), QStringList{QStringLiteral("DOCID")});
    EXPECT_EQ(page->DocParamStore->GetPBNI(QStringLiteral("DocID")), docId);
    // One view in the whole host means that the Header page was not built alongside Body.
    EXPECT_EQ(host.findChildren<TfrmBaseOrderView*>().size(), 1);
}

TEST_F(DocumentPreviewTest, OnlyOrdersWithASecondPageAndCorporateActionsArePreviewed)
{
    const int onePage = AddOrder(Descriptor(QStringLiteral("T3TEST"), {QStringLiteral("Header")}));
    const int noPages = AddOrder(AddDescriptor(QStringLiteral("T3TEST")));
    const int tranzit = AddDocument(QStringLiteral("TRANZIT"));
    // The transit document gets a descriptor with two pages, so an empty result for it cannot come
    // from a lack of pages.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, order_desc_id, encrypted, delivery_timed_out, "
                        "store_in_kvb) values (%1, 'Y', %2, 'N', 'N', 'N')")
             .arg(tranzit)
             .arg(Descriptor(QStringLiteral("T3TRANZIT"), {QStringLiteral("Header"), QStringLiteral("Body")})));
    const int corpAction = AddDocument(QStringLiteral("CORPACT"));
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, order_desc_id) values (%1, 1, %2)")
             .arg(corpAction)
             .arg(Descriptor(QStringLiteral("T3CORP"), {QStringLiteral("Header"), QStringLiteral("Body")})));

    const struct
    {
        const char* name;
        int docId;
        const char* shownClass; // empty: nothing shown
    } cases[] = {
        {"order of one page", onePage, ""},
        {"order without pages", noPages, ""},
        {"transit document", tranzit, ""},
        {"corporate action", corpAction, "TTestOrderPage"},
    };
    for (const auto& c : cases) {
        factory.ShowPreview(c.docId, &host);
        TDocumentPreview* preview = Preview();
        // No preview gives a null QString, which compares equal to the empty shownClass. The
        // corporate action expects the class registered for Header, its first page, although its
        // descriptor has two.
        EXPECT_EQ(preview ? QString::fromLatin1(preview->Shown()->metaObject()->className()) : QString(),
                  QString::fromLatin1(c.shownClass))
            << c.name;
        // Keeps the next turn from finding this preview again; deleting null does nothing.
        delete preview;
    }
}

// The questionnaire editor shows the data of its page: the page lives on,
// hidden, until the preview is cleared.
TEST_F(DocumentPreviewTest, OrdersOfQuestionnairesShowTheEditorAndKeepTheirPage)
{
    const int docId = AddOrder(Descriptor(QStringLiteral("05"), {QStringLiteral("Header"), QStringLiteral("Anket")}));
    factory.ShowPreview(docId, &host);

    TDocumentPreview* preview = Preview();
    ASSERT_NE(preview, nullptr);
    auto* page = qobject_cast<TAnketTestOrderPage*>(preview->Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(preview->Shown(), page->anket);
    EXPECT_FALSE(page->anket->isEnabled());
    EXPECT_EQ(page->anket->frameShape(), QFrame::NoFrame);
    // isHidden() is used because the host is never shown: isVisible() would be false for any child
    // here and prove nothing.
    EXPECT_TRUE(page->anket->findChild<QWidget*>(QStringLiteral("pnBottom"))->isHidden());
    EXPECT_TRUE(page->isHidden());

    // A QPointer turns null when its object is destroyed, so both can be tested after the delete.
    QPointer<TfrmBaseOrderView> kept(page);
    QPointer<QFrame> anket(page->anket);
    delete preview;
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(anket.isNull());
}

} // namespace
