// The page "Отчеты": the depository's reports received for an order, on a
// fresh copy of the current database.
#include "InfoPagesTestSupport.h"
#include "StatementLog.h"
#include "TempDir.h"

#include "core/settings/ParamStores.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-accounts/OrderAccountPages.h"
#include "pages/orders-accounts/ReportFrame.h"

namespace {

// The page with the reports it would open or print recorded instead.
class RecordingReportFrame : public TReportFrame
{
public:
    // One entry for each call, such as "view 12", with the id of the report's document.
    QStringList calls;

protected:
    // Both overrides record and do not call the base, so a double click in a test opens no window
    // and starts no printing.
    void ViewReportDoc(int reportDocId) override { calls << QStringLiteral("view %1").arg(reportDocId); }
    void PreviewReportDoc(int reportDocId) override { calls << QStringLiteral("preview %1").arg(reportDocId); }
};

// Builds orders and reports as rows and opens a page on them. A report reaches an order in two
// ways: AddReport names the order in the report's own row, while LinkDocuments relates two
// documents. The tests use the difference to show which orders follow the second way.
class ReportFrameTest : public InfoPagesTest
{
protected:
    // A report of the output form, registered under its own number and date;
    // orderDocId 0: it names no order.
    int AddReport(const QString& number, const QString& date, const QString& outForm, int orderDocId)
    {
        // The document comes first because its id becomes the key of the row in reports.
        const int report = AddDocument(QStringLiteral("REPORT"), number, date);
        // The order's id is put in without quotes, so that 0 can become a real SQL null; such a
        // report is found only through a link.
        Exec(QStringLiteral("insert into reports (doc_id, order_doc_id, out_form) values (%1, %2, '%3')")
                 .arg(report)
                 .arg(orderDocId ? QString::number(orderDocId) : QStringLiteral("null"), outForm));
        return report;
    }

    // The second document related to the first (a relation of the test's own).
    void LinkDocuments(int first, int second)
    {
        // A test may link more than one pair, so the relation type is inserted without complaint
        // when it is already there.
        Exec(QStringLiteral("insert into dd_rel_types (relation_type, description) values ('TREP', 'test') "
                            "on conflict do nothing"));
        Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'TREP')")
                 .arg(first)
                 .arg(second));
    }

    // The grid's rows as "<number> <date> <form>".
    static QStringList Rows(const TReportFrame& page)
    {
        // The columns are found by their captions, so the helper depends on the headings the user
        // sees and not on column positions.
        const QStringList numbers = Column(*page.grdReportList(), QStringLiteral("Рег. номер"));
        const QStringList dates = Column(*page.grdReportList(), QStringLiteral("Дата регистрации"));
        const QStringList forms = Column(*page.grdReportList(), QStringLiteral("Форма"));
        QStringList rows;
        // The first ten characters keep the day and drop the time: "03.12.2026 10:00:00" becomes
        // "03.12.2026".
        for (int i = 0; i < numbers.size(); ++i)
            rows << QStringLiteral("%1 %2 %3").arg(numbers.at(i), dates.value(i).left(10), forms.value(i));
        // Sorted, so the tests do not fix the order in the grid; the expected lists have to be
        // written in sorted order.
        rows.sort();
        return rows;
    }
};

TEST_F(ReportFrameTest, ListsTheReportsThatNameTheOrderUnderTheirOwnNumbers)
{
    const int order = AddOrder(QStringLiteral("10"), QStringLiteral("ORDER"), QStringLiteral("ORD-1"));
    AddReport(QStringLiteral("R-100"), QStringLiteral("2026-12-03 10:00:00"), QStringLiteral("EX011"), order);
    AddReport(QStringLiteral("R-200"), QStringLiteral("2026-12-04 10:00:00"), QStringLiteral("EX012"), order);
    // This report names another order, created on the spot, and must stay out of the list.
    AddReport(QStringLiteral("R-300"), QStringLiteral("2026-12-05 10:00:00"), QStringLiteral("EX013"),
              AddOrder(QStringLiteral("10")));

    TReportFrame page;
    page.OpenBodyOrder(order);

    EXPECT_EQ(page.TabName, QStringLiteral("Отчеты"));
    EXPECT_EQ(Captions(*page.grdReportList()),
              (QStringList{QStringLiteral("Рег. номер"), QStringLiteral("Дата регистрации"), QStringLiteral("Форма")}))
        << "the report's id is not shown";
    EXPECT_EQ(Rows(page), (QStringList{QStringLiteral("R-100 03.12.2026 EX011"),
                                       QStringLiteral("R-200 04.12.2026 EX012")}));
    EXPECT_TRUE(page.grdReportList()->isEnabled());
    // Opening the page changes nothing, and its check succeeds without reporting a message.
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.SyntaxCheck(order), etSuccess);
    EXPECT_TRUE(Reported().isEmpty());
    EXPECT_FALSE(page.tblOrder().Active()) << "the page has no body";
}

TEST_F(ReportFrameTest, AnIsoOrderAlsoListsItsLinkedReportsWithTheReportsOwnNumberAndDate)
{
    const int order = AddOrder(QStringLiteral("65/2"), QStringLiteral("ORDER"), QStringLiteral("ORD-65"));
    // The 0 leaves the report without an order, so only the link made next can bring it into the
    // list.
    const int linked = AddReport(QStringLiteral("R-LINK"), QStringLiteral("2026-12-07 10:00:00"),
                                 QStringLiteral("GS642"), 0);
    // The order is the first document of the pair and the report the second.
    LinkDocuments(order, linked);
    AddReport(QStringLiteral("R-NAMED"), QStringLiteral("2026-12-08 10:00:00"), QStringLiteral("GS643"), order);
    // A report linked to another document is not this order's.
    LinkDocuments(AddOrder(QStringLiteral("65/2")),
                  AddReport(QStringLiteral("R-ELSE"), QStringLiteral("2026-12-09 10:00:00"), QStringLiteral("GS642"), 0));

    TReportFrame page;
    page.OpenBodyOrder(order);

    EXPECT_EQ(Rows(page), (QStringList{QStringLiteral("R-LINK 07.12.2026 GS642"),
                                       QStringLiteral("R-NAMED 08.12.2026 GS643")}));
}

TEST_F(ReportFrameTest, TheQueryFollowsTheRefinedKindOfTheOrderType)
{
    // The flag is the expected answer for both the kind's test and the statement. Not every ISO
    // kind qualifies: dteIsoTranzitAdmiDocument keeps to the reports that name the order.
    const struct
    {
        TDocTypeExt kind;
        bool linkedReports;
    } cases[] = {
        {dteIsoOrderDocument, true},
        {dteIdentVerifRequestDocument, true},
        {dteIsoUneditableOrderDocument, true},
        {dteIsoUneditableOrderDocumentWithAdd, true},
        {dteStndVotingDoc, false},
        {dteIsoTranzitAdmiDocument, false},
        {dteOrder, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIsoOrderKind(c.kind), c.linkedReports) << int(c.kind);
        // The link table is looked for in the statement's text, so a kind that counts as ISO but
        // gets the plain query fails here.
        EXPECT_EQ(ReportListSQL(c.kind).contains(QLatin1String("doc_doc")), c.linkedReports) << int(c.kind);
    }
}

TEST_F(ReportFrameTest, AnOrderWithoutReportsShowsADisabledGreyList)
{
    const int order = AddOrder(QStringLiteral("10"));
    RecordingReportFrame page;
    page.OpenBodyOrder(order);

    EXPECT_FALSE(page.grdReportList()->isEnabled());
    EXPECT_TRUE(PaintedEmpty(*page.grdReportList()));
    // The handler is called directly, past the disabled grid, and must do nothing when there is no
    // row to take a report from.
    page.grdReportListDblClick();
    EXPECT_TRUE(page.calls.isEmpty());
}

TEST_F(ReportFrameTest, ADoubleClickOpensTheReportOrPrintsItWithPreviewByTheWorkstationSetting)
{
    TempDir work;
    // The setting is read from the global parameter store, so the test puts its own store there,
    // kept in a file of the temporary folder.
    SetParamStore(std::make_unique<TZELTParamStore>(work.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    const int order = AddOrder(QStringLiteral("10"));
    const int report = AddReport(QStringLiteral("R-1"), QStringLiteral("2026-12-03 10:00:00"), QStringLiteral("EX011"),
                                 order);
    const struct
    {
        const char* setting;
        const char* call;
    } cases[] = {
        {"yes", "view"},
        {"YES", "view"},
        {"no", "preview"},
        {"", "preview"},
    };
    for (const auto& c : cases) {
        ParamStore()->SetPBNS(QStringLiteral("OpenReportOnGrid"), QString::fromLatin1(c.setting));
        // A new page for each case, so its list holds just the call of this double click.
        RecordingReportFrame page;
        page.OpenBodyOrder(order);
        page.grdReportListDblClick();
        EXPECT_EQ(page.calls, QStringList{QStringLiteral("%1 %2").arg(QLatin1String(c.call)).arg(report)})
            << c.setting;
    }
    // The store is global and would outlive this test. The checks above do not return on failure,
    // so a failed case still gets here.
    SetParamStore(nullptr);
}

TEST_F(ReportFrameTest, ATemplateHasNoReportTab)
{
    // The pages must be registered before the factory is asked for a list, which finds them by the
    // editor's uid.
    RegisterOrderAccountPages();
    const int descId = AddDescriptor(QStringLiteral("10"));
    // Both editors are set up for one descriptor, and the order and the template share it. The
    // kind of document is then the only thing that can remove the report page.
    for (const auto& [uid, page] : {std::pair{"history", 1}, std::pair{"reports", 2}})
        Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                            "values (%1, '%2', %3, 0)")
                 .arg(descId)
                 .arg(QLatin1String(uid))
                 .arg(page));
    const struct
    {
        const char* kind;
        QStringList pages;
    } cases[] = {
        {"ORDER", {QStringLiteral("TOrderHistroryFrame"), QStringLiteral("TReportFrame")}},
        {"PATTERN", {QStringLiteral("TOrderHistroryFrame")}},
    };
    for (const auto& c : cases) {
        const int docId = AddDocument(QString::fromLatin1(c.kind));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(docId).arg(descId));
        // Two expected pages mean that the report page is among them.
        EXPECT_EQ(TReportFrame::VisibleForThisDoc(docId), c.pages.size() == 2) << c.kind;
        std::unique_ptr<TOrderViewList> list = OrderEditorFactoryRegistry().GetOrderViewList(docId);
        ASSERT_TRUE(list) << c.kind;
        QStringList pages;
        // The list hands out plain pointers. The loop reads the class name first and then deletes
        // the page, so the pages must not be used through the list afterwards.
        for (TfrmBaseOrderView* page : *list) {
            pages << QString::fromLatin1(page->metaObject()->className());
            delete page;
        }
        EXPECT_EQ(pages, c.pages) << c.kind;
    }
}

TEST_F(ReportFrameTest, TheOrderIdIsBoundNeverWrittenIntoTheStatements)
{
    // An unusual number, so that finding it in a statement's text cannot be a coincidence with
    // some other constant.
    int docId = 7346291;
    // Both forms of the query are covered: the plain one for "10" and the one with linked reports
    // for "65/2".
    for (const char* orderType : {"10", "65/2"}) {
        const int order = AddOrderNumbered(QString::fromLatin1(orderType), docId++);
        // Created after the order has been added, so the log holds the page's own statements and
        // not those that insert the test's rows.
        StatementLog log;
        TReportFrame page;
        page.OpenBodyOrder(order);
        // An empty log would satisfy the next check without proving anything.
        ASSERT_FALSE(log.Commands().isEmpty());
        EXPECT_EQ(WithLiteral(log.Commands(), order), QStringList()) << orderType;
    }
}

} // namespace
