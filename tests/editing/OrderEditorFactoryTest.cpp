#include "OrderPagesSupport.h"
#include "ProgramLogCapture.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/window/PageNotFoundView.h"

#include <QLabel>

namespace {

class OrderEditorFactoryTest : public OrderPagesTest
{
protected:
    void SetUp() override
    {
        // The base may skip or fail here and return early. GoogleTest still calls TearDown then,
        // so the log is started regardless and Stop has its Start.
        OrderPagesTest::SetUp();
        log.Start();
    }
    void TearDown() override
    {
        log.Stop();
        OrderPagesTest::TearDown();
    }

    // The pages the registry makes for the document, as "<class> <uid>"; the pages are freed.
    QStringList Pages(int docId)
    {
        // A null list and an empty one both come back as an empty QStringList, so a test that must
        // tell them apart asks the factory directly.
        std::unique_ptr<TOrderViewList> list = factory.GetOrderViewList(docId);
        QStringList pages;
        if (!list)
            return pages;
        // Each page is read before it is freed. After the loop the list holds dangling pointers,
        // so nothing may be reached through it.
        for (TfrmBaseOrderView* page : *list) {
            pages << QStringLiteral("%1 %2").arg(QString::fromLatin1(page->metaObject()->className()), page->UID);
            delete page;
        }
        return pages;
    }

    // A transit document of the order type on two descriptor rows, the first
    // not current; the pages of both rows listed, the second's per version.
    int AddTranzit(const QString& orderType, int version)
    {
        // Each AddDescriptor call takes the highest id plus one, so the same order type gets two
        // separate descriptors, and OldPage can only come from the first.
        const int oldDesc = AddDescriptor(orderType);
        AddView(oldDesc, QStringLiteral("OldPage"), 1);
        const int desc = AddDescriptor(orderType);
        // With version 7, Page1 is stored for 7 and Page2 for 8 while the current row says 7, so a
        // filter by version keeps Page1 alone.
        AddView(desc, QStringLiteral("Page1"), 1, version);
        AddView(desc, QStringLiteral("Page2"), 2, version + 1);
        const int docId = AddDocument(QStringLiteral("TRANZIT"));
        // QString::arg replaces every occurrence of the lowest marker, so the first arg puts the
        // document id in both rows.
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, order_desc_id, doc_version_id, encrypted, "
                            "delivery_timed_out, store_in_kvb) values (%1, 'N', %2, null, 'N', 'N', 'N'), "
                            "(%1, 'Y', %3, %4, 'N', 'N', 'N')")
                 .arg(docId)
                 .arg(oldDesc)
                 .arg(desc)
                 .arg(version));
        return docId;
    }

    TOrderEditorFactory factory;
    ProgramLogCapture log;
};

// Identifiers are matched without regard to case, so "FILES" collides with "files". The second
// class is dropped, the count stays 1, and a third spelling still finds the first class.
TEST_F(OrderEditorFactoryTest, ASecondRegistrationWarnsAndTheFirstClassStays)
{
    // Declared before the scope that uses it, so it is destroyed after it.
    RecordingMessageService messages;
    ScopedMessageService scope(messages);
    factory.RegisterEditor<TTestOrderPage>(QStringLiteral("files"));
    factory.RegisterEditor<TOtherTestOrderPage>(QStringLiteral("FILES"));

    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Попытка двойной регистрации OrderView с UID = FILES\rНовый "
                                                          "класс TOtherTestOrderPage, ранее зарегистрированный "
                                                          "TTestOrderPage"));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Попытка двойной регистрации OrderView с UID = FILES")));
    EXPECT_EQ(factory.Count(), 1);
    ASSERT_NE(factory.FindEditor(QStringLiteral("Files")), nullptr);
    EXPECT_EQ(factory.FindEditor(QStringLiteral("Files"))->ClassName, QStringLiteral("TTestOrderPage"));
}

// The rows are inserted as page 2, then page 1, so the expected order can only come from the page
// number. The UID keeps the row's spelling: "BODY", not the registered "Body".
TEST_F(OrderEditorFactoryTest, PagesComeInPageOrderWithoutRegardToTheIdentifiersCase)
{
    factory.RegisterEditor<TTestOrderPage>(QStringLiteral("Files"));
    factory.RegisterEditor<TOtherTestOrderPage>(QStringLiteral("Body"));
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    AddView(desc, QStringLiteral("files"), 2);
    AddView(desc, QStringLiteral("BODY"), 1);

    EXPECT_EQ(Pages(AddOrder(desc)),
              (QStringList{QStringLiteral("TOtherTestOrderPage BODY"), QStringLiteral("TTestOrderPage files")}));
}

TEST_F(OrderEditorFactoryTest, UnknownIdentifiersGiveStandInPagesThatNameThemInTheirText)
{
    factory.RegisterEditor<TTestOrderPage>(QStringLiteral("Body"));
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    AddView(desc, QStringLiteral("Missing1"), 1);
    AddView(desc, QStringLiteral("Missing2"), 2);
    AddView(desc, QStringLiteral("Body"), 3);
    const int docId = AddOrder(desc);

    // Taken straight from the factory because the checks below need live pages, which Pages would
    // already have freed.
    std::unique_ptr<TOrderViewList> list = factory.GetOrderViewList(docId);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 3);
    // Object names count from 0 and the identifiers from 1: the first pass expects suffix 0 and
    // "Missing1", the second suffix 1 and "Missing2".
    for (int i = 0; i < 2; ++i) {
        auto* standIn = qobject_cast<TfrmPageNotFoundView*>(list->GetItem(i));
        ASSERT_NE(standIn, nullptr) << i;
        EXPECT_EQ(standIn->objectName(), QStringLiteral("frmPageNotFondView%1").arg(i));
        standIn->OpenBodyOrder(docId);
        const QString uid = QStringLiteral("Missing%1").arg(i + 1);
        EXPECT_EQ(standIn->TabName, QStringLiteral("Поручение")) << "the tab is captioned in words";
        EXPECT_EQ(standIn->lbError()->text(), QStringLiteral("Программная ошибка: закладка «%1» недоступна").arg(uid));
        EXPECT_FALSE(standIn->tblOrder().Active());
        EXPECT_FALSE(standIn->IsModified());
        // What the missing page would check is unknown: its check is an error of its own tab.
        OrderSyntaxChecker().BeginChecking();
        // Indexes 4 and 5 differ from the list positions 0 and 1, so the error is shown to carry
        // the page's own PageIndex.
        standIn->PageIndex = i + 4;
        EXPECT_EQ(standIn->SyntaxCheck(docId), etError);
        ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
        const TErrorInfo& error = OrderSyntaxChecker().ListError().GetItem(0);
        EXPECT_EQ(error.ErrorType(), etError);
        EXPECT_EQ(error.Description, standIn->lbError()->text());
        EXPECT_EQ(error.PageIndex, i + 4);
        // Empties the shared error list, so the next pass counts from zero and Reported() is empty
        // after the loop. The error reference above must not be used past this point.
        OrderSyntaxChecker().BeginChecking();
    }
    EXPECT_EQ(MissingPageTexts(list.get()),
              (QStringList{QStringLiteral("Программная ошибка: закладка «Missing1» недоступна"),
                           QStringLiteral("Программная ошибка: закладка «Missing2» недоступна")}));
    EXPECT_TRUE(Reported().isEmpty());
    EXPECT_NE(qobject_cast<TTestOrderPage*>(list->GetItem(2)), nullptr);
    for (TfrmBaseOrderView* page : *list)
        delete page;
}

TEST_F(OrderEditorFactoryTest, APageItsClassDeclinesIsLeftOutAndTheOthersKeepTheirOrder)
{
    factory.RegisterEditor<TTestOrderPage>(QStringLiteral("First"));
    factory.RegisterEditor<THiddenTestOrderPage>(QStringLiteral("Hidden"));
    factory.RegisterEditor<TOtherTestOrderPage>(QStringLiteral("Last"));
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    AddView(desc, QStringLiteral("First"), 1);
    AddView(desc, QStringLiteral("Hidden"), 2);
    AddView(desc, QStringLiteral("Last"), 3);

    EXPECT_EQ(Pages(AddOrder(desc)),
              (QStringList{QStringLiteral("TTestOrderPage First"), QStringLiteral("TOtherTestOrderPage Last")}));
}

// The result is a null pointer, not an empty list, so callers have to test it before use.
TEST_F(OrderEditorFactoryTest, ADescriptorWithoutPagesGivesNoList)
{
    EXPECT_FALSE(factory.GetOrderViewList(AddOrder(AddDescriptor(QStringLiteral("T3TEST")))));
}

TEST_F(OrderEditorFactoryTest, EveryCallMakesFreshPages)
{
    factory.RegisterEditor<TTestOrderPage>(QStringLiteral("Body"));
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    AddView(desc, QStringLiteral("Body"), 1);
    const int docId = AddOrder(desc);

    // Both lists are alive when compared. Freeing the first page earlier could let the second
    // reuse its address and make the comparison meaningless.
    std::unique_ptr<TOrderViewList> first = factory.GetOrderViewList(docId);
    std::unique_ptr<TOrderViewList> second = factory.GetOrderViewList(docId);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->GetItem(0), second->GetItem(0));
    delete first->GetItem(0);
    delete second->GetItem(0);
}

// A transit document counts only its current descriptor row; the pages of
// the listed order types (and only those) follow its format version.
TEST_F(OrderEditorFactoryTest, TransitPagesComeFromTheCurrentRowAndByVersionForTheListedTypes)
{
    const struct
    {
        const char* orderType;
        QStringList pages;
    } cases[] = {
        {"4RESTR01", {QStringLiteral("TfrmPageNotFoundView Page1")}},
        {"CRDDEAL", {QStringLiteral("TfrmPageNotFoundView Page1")}},
        {"T3TRANZIT", {QStringLiteral("TfrmPageNotFoundView Page1"), QStringLiteral("TfrmPageNotFoundView Page2")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pages(AddTranzit(QString::fromLatin1(c.orderType), 7)), c.pages) << c.orderType;
}

// The same order type is filtered by version in a transit document. Here the document is an ORDER
// at version 7, and the page stored for 8 stays.
TEST_F(OrderEditorFactoryTest, OrdersPagesDoNotFollowTheVersion)
{
    const int desc = AddDescriptor(QStringLiteral("4RESTR01"));
    AddView(desc, QStringLiteral("Page1"), 1, 7);
    AddView(desc, QStringLiteral("Page2"), 2, 8);

    EXPECT_EQ(Pages(AddOrder(desc, 7)).size(), 2);
}

TEST_F(OrderEditorFactoryTest, TheActiveDescriptorOfAnOrderType)
{
    const int active = AddDescriptor(QStringLiteral("T3ACTIVE"));
    AddDescriptor(QStringLiteral("T3INACTIVE"), false);

    EXPECT_EQ(factory.GetOrderDescrID(QStringLiteral("T3ACTIVE")), active);
    try {
        // An inactive type is reported by an exception, not by a special id. FAIL covers the case
        // where the call returns.
        factory.GetOrderDescrID(QStringLiteral("T3INACTIVE"));
        FAIL() << "an inactive type has no active descriptor";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Тип поручения \"T3INACTIVE\" в базе данных не зарегистрирован либо не активен."));
    }
}

// Unlike the factory's lookup, the list's lookup is case-sensitive. The page lives on the stack,
// which works only because the list doesn't delete its entries.
TEST(OrderViewList, PagesAreFoundByTheirExactIdentifier)
{
    TOtherTestOrderPage files;
    files.UID = QStringLiteral("Files");
    TOrderViewList list;
    EXPECT_EQ(list.Add(&files), 0);

    EXPECT_EQ(list.VBN(QStringLiteral("Files")), &files);
    EXPECT_TRUE(list.ViewExists(QStringLiteral("Files")));
    EXPECT_FALSE(list.ViewExists(QStringLiteral("files")));
    try {
        // For an identifier that isn't there, VBN throws where ViewExists just returns false.
        list.VBN(QStringLiteral("files"));
        FAIL() << "the letter case counts";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Форма \"files\" не найдена"));
    }
}

} // namespace
