// The page "Мэтчинг": what the depository reported about matching an order
// with its counter-order, on a fresh copy of the current database.
#include "InfoPagesTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KvbTable.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/MatchingViewFrame.h"
#include "pages/orders-accounts/OrderAccountPages.h"

#include <QHeaderView>

namespace {

// The page with the reports it would open recorded instead of opened.
class RecordingMatchingView : public TMatchingViewFrame
{
public:
    // Ids are kept in the order the page opened them. The tests compare the whole list, so a
    // report opened twice fails as surely as a wrong one.
    QList<int> viewed;

protected:
    // Stands in for the real opening, so a test needs no viewer. The override keyword makes the
    // build fail if the base signature changes, instead of leaving this method uncalled.
    void ViewReportDoc(int reportDocId) override { viewed << reportDocId; }
};

class MatchingViewFrameTest : public InfoPagesTest
{
protected:
    void SetUp() override
    {
        InfoPagesTest::SetUp();
        // A skip or fatal failure raised in the base SetUp returns from that function only.
        // Without this test AddOrder would still run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        doc = AddOrder(QStringLiteral("10"));
    }

    // A matching row of the order; reportDocId 0 for none.
    void AddMatching(int docId, const QString& potential, int reportDocId = 0,
                     const QString& status = QStringLiteral("MATCHED"))
    {
        // A null potential is written as SQL null, while an empty non-null string would become ''.
        // The second arg call fills %2 to %4 in one pass, so a percent marker inside a value is
        // not replaced again.
        Exec(QStringLiteral("insert into matching (doc_id, order_status, potential, report_doc_id) "
                            "values (%1, '%2', %3, %4)")
                 .arg(docId)
                 .arg(status,
                      potential.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + potential + QLatin1Char('\''),
                      reportDocId ? QString::number(reportDocId) : QStringLiteral("null")));
    }

    // The grid's row made current and double-clicked, as the view reports a double click.
    static void DoubleClickRow(TMatchingViewFrame& page, int row)
    {
        // The row is made current before the signal goes out, because MatchingListGridDblClick is
        // called without a row and the page needs some way to know which one was meant.
        TFiltereddxDBGrid& grid = *page.MatchingListGrid();
        const QModelIndex index = grid.model()->index(row, 0);
        grid.setCurrentIndex(index);
        emit grid.doubleClicked(index);
    }

    RecordingMessageService messages;
    // Declared after messages, which it refers to. Members are destroyed in reverse order, so the
    // scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
    int doc = 0;
};

TEST_F(MatchingViewFrameTest, AnOrderWithoutMatchingShowsADisabledGreyListThatIgnoresDoubleClicks)
{
    RecordingMatchingView page;
    page.OpenBodyOrder(doc);

    EXPECT_EQ(page.TabName, QStringLiteral("Мэтчинг"));
    EXPECT_EQ(page.DocID, doc);
    EXPECT_FALSE(page.MatchingListGrid()->isEnabled());
    EXPECT_TRUE(PaintedEmpty(*page.MatchingListGrid()));
    // Calls the handler directly, since a disabled grid would not pass on a real double click. The
    // handler itself must cope with having no row: it opens nothing and shows no message.
    page.MatchingListGridDblClick();
    EXPECT_TRUE(page.viewed.isEmpty());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.SyntaxCheck(doc), etSuccess);
    EXPECT_TRUE(Reported().isEmpty());
    EXPECT_FALSE(page.tblOrder().Active()) << "the page has no body";
}

TEST_F(MatchingViewFrameTest, ListsTheOrdersRowsUnderTheirCaptionsByPotentialCounterOrder)
{
    AddMatching(doc, QStringLiteral("B-2"));
    AddMatching(doc, QStringLiteral("A-1"));
    AddMatching(doc, QString());
    // This row belongs to a second order. Its OTHER must not appear in the column below, which
    // shows that the list is limited to the opened order.
    AddMatching(AddOrder(QStringLiteral("10")), QStringLiteral("OTHER"));

    TMatchingViewFrame page;
    page.OpenBodyOrder(doc);

    EXPECT_EQ(Captions(*page.MatchingListGrid()),
              (QStringList{QStringLiteral("Статус поручения"), QStringLiteral("Присвоен поручением рег. №"),
                           QStringLiteral("Рег. № встречного поручения"), QStringLiteral("Уведомления о статусах"),
                           QStringLiteral("Номер отчета"), QStringLiteral("Форма отчета"),
                           QStringLiteral("Потенциальное встречное поручение"),
                           QStringLiteral("Расхождение в потенциальном встречном"),
                           QStringLiteral("Признак релевантности")}));
    // Rows went in as B-2, A-1, null and come out as null, A-1, B-2. The row without a potential
    // counter-order leads, although PostgreSQL puts nulls last in an ascending sort unless told
    // otherwise.
    EXPECT_EQ(Column(*page.MatchingListGrid(), QStringLiteral("Потенциальное встречное поручение")),
              (QStringList{QString(), QStringLiteral("A-1"), QStringLiteral("B-2")}));
    EXPECT_TRUE(page.MatchingListGrid()->isEnabled());
    EXPECT_FALSE(PaintedEmpty(*page.MatchingListGrid()));

    page.CloseData();
    EXPECT_FALSE(page.qryMatching().Active());
}

TEST_F(MatchingViewFrameTest, ADoubleClickOpensTheRowsReportOrSaysWhereToFindIt)
{
    const int report = AddDocument(QStringLiteral("REPORT"));
    AddMatching(doc, QStringLiteral("A"), report);
    AddMatching(doc, QStringLiteral("B"));

    RecordingMatchingView page;
    page.OpenBodyOrder(doc);
    // Row 0 is A, which has the report, and row 1 is B, which has none, because the list is sorted
    // by potential counter-order.
    DoubleClickRow(page, 0);
    EXPECT_EQ(page.viewed, QList<int>{report});
    EXPECT_TRUE(messages.Messages().empty());

    DoubleClickRow(page, 1);
    EXPECT_EQ(page.viewed, QList<int>{report}) << "a row without a report opens nothing";
    // A fatal assertion, because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().front().text,
              QStringLiteral("Просмотр этого отчёта доступен на закладке \"Отчёты\""));
}

TEST_F(MatchingViewFrameTest, TheProgramRegistersTheThreeOrderInformationPages)
{
    // Registration has to come before the lookup, which goes through the shared registry by uid.
    RegisterOrderAccountPages();
    const struct
    {
        const char* uid;
        const char* className;
    } cases[] = {
        {"matching", "TMatchingViewFrame"},
        {"history", "TOrderHistroryFrame"},
        {"reports", "TReportFrame"},
    };
    for (const auto& c : cases) {
        const TOrderViewClass* found = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(c.uid));
        // Stops the test on a missing uid, since the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << c.uid;
        EXPECT_EQ(found->ClassName, QString::fromLatin1(c.className)) << c.uid;
    }
}

} // namespace
