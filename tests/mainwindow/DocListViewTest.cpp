#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "editing/controls/FilteredGrid.h"
#include "mainwindow/doclist/DocListModel.h"
#include "mainwindow/doclist/FilterFrame.h"
#include "mainwindow/doclist/MainView.h"
#include "mainwindow/doclist/UnreadCounter.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/OrderEditorFactory.h"
#include "mainwindow/actions/MenuLayout.h"

#include "MainWindowTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FakeListHost : public IDocListHost
{
public:
    int EditedDocId() override { return edited; }
    void RefreshDocActions(int docId, bool) override { lastDocId = docId; }
    void SetCountText(const QString& text) override { count = text; }
    QColor StatusColour(const QString&) override { return QColor(Qt::yellow); }
    void OpenCurrentDocument(bool preview) override { opened << (preview ? QStringLiteral("preview") : QStringLiteral("open")); }
    void SetFilterChecked(bool checked) override { filterChecked = checked; }
    int ListWindowCount() override { return windows; }
    void StartUnreadCount() override {}
    // Every command but acAllowSend, named by its own name.
    QAction* CommandAction(const QString& name) override
    {
        if (name == QLatin1String("acAllowSend"))
            return nullptr;
        std::unique_ptr<QAction>& action = commands[name];
        if (!action)
            action = std::make_unique<QAction>(name);
        return action.get();
    }
    std::map<QString, std::unique_ptr<QAction>> commands;
    void ReloadStatusColours() override { ++colourLoads; }
    int colourLoads = 0;

    int edited = 0;
    int lastDocId = 0;
    QString count;
    QStringList opened;
    bool filterChecked = false;
    int windows = 1;
};

const char kOrders[] = "select d.doc_id, d.doc_status, d.doc_num, d.doc_date, d.doc_type from documents d where d.doc_type = 'ORDER'";

class DocListViewTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ApplySessionUser(db(), userId, QStringLiteral("tester"));
        layoutFile = m_dir.file(QStringLiteral("zelt.grd"));
    }
    void TearDown() override
    {
        StopUnreadCountThread();
        FreeFilterFrames();
        MainWindowDbTest::TearDown();
    }

    // A category of the test's own, granted to the tester.
    void AddCategory(int id, const QString& code, const QString& parent, const QString& sql, int sortOrder = 0)
    {
        Exec(QStringLiteral("insert into doc_categories (doc_category_id, caption, sql_str, sort_order, code, parent_code) "
                            "values (%1, 'Категория %1', %2, %3, '%4', %5)")
                 .arg(id)
                 .arg(sql.isEmpty() ? QStringLiteral("''") : QStringLiteral("$q$%1$q$").arg(sql))
                 .arg(sortOrder)
                 .arg(code, parent.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(parent)));
        Exec(QStringLiteral("insert into s_users_doc_categories_rights (user_id, doc_category_id) values (%1, %2)").arg(userId).arg(id));
    }
    void AddColumn(int category, const QString& field, const QString& caption, int orderBy)
    {
        Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby) "
                            "values (%1, '%2', '%3', 'd.%2', %4)")
                 .arg(category)
                 .arg(field, caption)
                 .arg(orderBy));
    }
    std::unique_ptr<TfrmMainView> NewView()
    {
        auto view = std::make_unique<TfrmMainView>(db(), host);
        view->SetLayoutFileName(layoutFile);
        view->resize(1000, 600);
        view->show();
        view->LoadSettings();
        return view;
    }
    int CurrentCategory(const TfrmMainView& view) const
    {
        return view.SelectedCategory() ? view.SelectedCategory()->CategoryID : 0;
    }
    QTreeWidgetItem* Node(TfrmMainView& view, int id)
    {
        for (TDocCategoryItem& item : view.Categories())
            if (item.CategoryID == id)
                return item.node;
        return nullptr;
    }

    // The category of orders with their number column.
    void AddOrderCategory()
    {
        AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
        AddColumn(9001, QStringLiteral("doc_num"), QStringLiteral("№"), 1);
    }
    // An order in EDIT of the number, dated 2024-03-01; its id.
    int AddEditOrder(const QString& number)
    {
        return AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), number);
    }

    FakeListHost host;
    QString layoutFile;
};

TEST_F(DocListViewTest, AUserWithoutCategoriesIsWarnedAndTheGridStaysEmpty)
{
    auto view = NewView();
    view->ShowCategories();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Нет прав ни на одну категорию документов.")});
    EXPECT_EQ(view->Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(view->Model()->rowCount(), 0);
    EXPECT_EQ(host.colourLoads, 0);
}

TEST_F(DocListViewTest, TheTreeStateIsStoredAndRestoredWithWholeIds)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    AddCategory(9002, QStringLiteral("t2"), QString(), QString::fromLatin1(kOrders), 2);
    AddCategory(90012, QStringLiteral("t12"), QString(), QString::fromLatin1(kOrders), 3);
    AddCategory(9101, QStringLiteral("c1"), QStringLiteral("t1"), QString::fromLatin1(kOrders));
    AddCategory(9102, QStringLiteral("c2"), QStringLiteral("t2"), QString::fromLatin1(kOrders));
    AddCategory(9112, QStringLiteral("c12"), QStringLiteral("t12"), QString::fromLatin1(kOrders));
    ParamStore()->SetPBNS(QStringLiteral("ColapsedNodes"), QStringLiteral(";90012;"));
    ParamStore()->SetPBNI(QStringLiteral("SelectedNode"), 9102);

    auto view = NewView();
    view->ShowCategories();
    EXPECT_TRUE(MessageTexts().isEmpty());
    ASSERT_EQ(view->Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(view->Tree()->topLevelItem(0)->text(0), QStringLiteral("Категория 9001"));
    EXPECT_EQ(view->Tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Категория 9101"));
    EXPECT_FALSE(Node(*view, 90012)->isExpanded());
    EXPECT_TRUE(Node(*view, 9001)->isExpanded()) << "a collapsed 90012 leaves 9001 alone";
    EXPECT_TRUE(Node(*view, 9002)->isExpanded());
    EXPECT_EQ(CurrentCategory(*view), 9102);
    EXPECT_EQ(host.colourLoads, 1) << "a tree with categories reads the status colours";
    EXPECT_EQ(view->HeaderLabel()->text().trimmed(), QStringLiteral("Категория 9002 / Категория 9102"));

    Node(*view, 9002)->setExpanded(false);
    view->Tree()->setCurrentItem(Node(*view, 9101));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("ColapsedNodes")), QStringLiteral(";9002;90012;"));
    EXPECT_EQ(ParamStore()->GetPBNI(QStringLiteral("SelectedNode")), 9101);
}

TEST_F(DocListViewTest, ColumnsFollowTheCategoryOrEveryFieldAndTheCountsAreShown)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    AddCategory(9002, QStringLiteral("t2"), QString(), QString::fromLatin1(kOrders), 2);
    AddColumn(9001, QStringLiteral("doc_num"), QStringLiteral("№ документа"), 2);
    AddColumn(9001, QStringLiteral("doc_date"), QStringLiteral("Дата"), 1);
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ScopedClock installed(clock);
    const int a = AddEditOrder(QStringLiteral("A"));
    const int b = AddDocument(QStringLiteral("ORDER"), QStringLiteral("SIGN"), QStringLiteral("WORK"), QStringLiteral("B"));
    AddDocument(QStringLiteral("ORDER"), QStringLiteral("SIGN"), QStringLiteral("ARCHIVE"), QStringLiteral("C"));

    auto view = NewView();
    view->ShowCategories();
    TDocListModel* model = view->Model();
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("doc_status"), QString(), QStringLiteral("Дата"), QStringLiteral("№ документа")}));
    EXPECT_TRUE(view->Grid()->horizontalHeader()->isSectionHidden(0));
    EXPECT_EQ(view->Grid()->horizontalHeader()->sectionSize(1), 20);
    QHeaderView* header = view->Grid()->horizontalHeader();
    EXPECT_GE(header->sectionSize(3), 80);
    EXPECT_GT(header->sectionSize(3), header->fontMetrics().horizontalAdvance(QStringLiteral("№ документа")))
        << "the caption is read whole";
    EXPECT_TRUE(header->defaultAlignment() & Qt::AlignLeft);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(host.count, QStringLiteral("Док-тов: 2"));
    EXPECT_EQ(model->Value(0, QStringLiteral("doc_id")).toInt(), b) << "newest first";
    view->Grid()->selectAll();
    EXPECT_EQ(host.count, QStringLiteral("Выд. 2 из 2"));
    EXPECT_EQ(view->GetSelectedDocIDs(), (TIntArray{b, a}));
    host.edited = 77;
    EXPECT_EQ(view->GetSelectedDocIDs(), TIntArray{77});

    view->Tree()->setCurrentItem(view->Tree()->topLevelItem(1));
    captions.clear();
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("doc_status"), QString(), QStringLiteral("doc_id"), QStringLiteral("doc_num"),
                                     QStringLiteral("doc_date"), QStringLiteral("doc_type")}));
}

TEST_F(DocListViewTest, EachKeepStatusRemembersItsPeriodAndHeaderClicksSort)
{
    AddOrderCategory();
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ScopedClock installed(clock);
    AddEditOrder(QStringLiteral("B"));
    AddEditOrder(QStringLiteral("A"));
    AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("ARCHIVE"), QStringLiteral("Z"));
    auto view = NewView();
    view->ShowCategories();
    view->DocPeriodBox()->setCurrentIndex(1);
    EXPECT_TRUE(view->GetFilterLine().contains(QStringLiteral("d.doc_date >= date '2024-01-31'")));
    view->DocStatusBox()->setCurrentIndex(1);
    EXPECT_EQ(view->DocPeriodBox()->currentIndex(), 0);
    view->DocPeriodBox()->setCurrentIndex(4);
    EXPECT_EQ(view->Model()->rowCount(), 1);
    view->DocStatusBox()->setCurrentIndex(0);
    EXPECT_EQ(view->DocPeriodBox()->currentIndex(), 1) << "the period of the documents at work comes back";
    view->DocStatusBox()->setCurrentIndex(1);
    EXPECT_EQ(view->DocPeriodBox()->currentIndex(), 4);
    view->DocStatusBox()->setCurrentIndex(0);
    view->DocPeriodBox()->setCurrentIndex(4);
    ASSERT_EQ(view->Model()->rowCount(), 2);

    QStringList nums;
    for (int click = 0; click < 3; ++click) {
        view->HeaderClicked(2);
        nums << view->Model()->Value(0, QStringLiteral("doc_num")).toString();
    }
    EXPECT_EQ(nums, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_TRUE(view->Model()->Statement().endsWith(QStringLiteral("order by d.doc_num ,d.doc_id ")));

    // The next window reads the periods back.
    view.reset();
    auto again = NewView();
    EXPECT_EQ(again->DocStatusBox()->currentIndex(), 0);
    EXPECT_EQ(again->DocPeriodBox()->currentIndex(), 4);
    again->DocStatusBox()->setCurrentIndex(1);
    EXPECT_EQ(again->DocPeriodBox()->currentIndex(), 4);
}

TEST_F(DocListViewTest, AHeaderClickOnTheListSortsItAndMarksTheHeader)
{
    AddOrderCategory();
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ScopedClock installed(clock);
    for (const char* number : {"B-7", "A-3", "C-1"})
        AddEditOrder(QString::fromLatin1(number));
    auto view = NewView();
    view->ShowCategories();
    view->DocPeriodBox()->setCurrentIndex(4);
    ASSERT_EQ(view->Model()->rowCount(), 3);
    QHeaderView* header = view->Grid()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->viewport()->height() / 2);
    QStringList first;
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        first << view->Model()->Value(0, QStringLiteral("doc_num")).toString();
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), 2);
        EXPECT_EQ(header->sortIndicatorOrder(), order);
    }
    EXPECT_EQ(first, (QStringList{QStringLiteral("A-3"), QStringLiteral("C-1")}));
    QApplication::processEvents();
    // The picture goes where ZELT_TEST_PICTURES names, else to the test's temporary folder.
    EXPECT_TRUE(view->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                  + QStringLiteral("/grid-doclist-sorted.png")));
}

// The lines of the list's grid: a group's head in brackets, else the document's number.
QStringList GridLines(TfrmMainView& view)
{
    TFiltereddxDBGrid* grid = view.FilteredGrid();
    QStringList lines;
    for (int line = 0; line < grid->model()->rowCount(); ++line) {
        const int row = grid->DataSetRow(line);
        lines << (row < 0 ? QLatin1Char('[') + grid->model()->index(line, 0).data().toString() + QLatin1Char(']')
                          : view.Model()->Value(row, QStringLiteral("doc_num")).toString());
    }
    return lines;
}

int ColumnCaptioned(TfrmMainView& view, const QString& caption)
{
    for (int column = 0; column < view.Model()->columnCount(); ++column)
        if (view.Model()->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

TEST_F(DocListViewTest, EachCategoryKeepsItsGroupingAndSortInItsLayout)
{
    AddCategory(9001, QStringLiteral("t1"), QString(),
                QStringLiteral("select d.doc_id, d.doc_status, d.doc_num, d.doc_date, d.doc_type from documents d where d.doc_id > 0"), 1);
    AddColumn(9001, QStringLiteral("doc_num"), QStringLiteral("№"), 1);
    AddColumn(9001, QStringLiteral("doc_type"), QStringLiteral("Вид"), 2);
    AddCategory(9002, QStringLiteral("t2"), QString(), QString::fromLatin1(kOrders), 2);
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ScopedClock installed(clock);
    AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), QStringLiteral("B"));
    AddDocument(QStringLiteral("REPORT"), QStringLiteral("EDIT"), QStringLiteral("WORK"), QStringLiteral("A"));
    AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), QStringLiteral("C"));
    const QStringList grouped{QStringLiteral("[Вид : ORDER]"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("[Вид : REPORT]"), QStringLiteral("A")};
    auto view = NewView();
    view->ShowCategories();
    view->DocPeriodBox()->setCurrentIndex(4);
    view->SetPosition(0, 9001);
    ASSERT_EQ(view->Model()->rowCount(), 3);
    const int number = ColumnCaptioned(*view, QStringLiteral("№"));
    const int kind = ColumnCaptioned(*view, QStringLiteral("Вид"));
    view->FilteredGrid()->GroupByColumn(kind);
    view->HeaderClicked(number);
    ASSERT_EQ(GridLines(*view), grouped);
    // A document, not a group's head, is current once the layout is loaded.
    const auto currentNumber = [&view] {
        const int row = view->FilteredGrid()->DataSetRow(view->Grid()->currentIndex());
        return row < 0 ? QString() : view->Model()->Value(row, QStringLiteral("doc_num")).toString();
    };

    // Another category has a layout of its own; coming back finds this one's.
    view->SetPosition(0, 9002);
    EXPECT_TRUE(view->FilteredGrid()->Ordering().groups.empty());
    EXPECT_FALSE(view->Grid()->horizontalHeader()->isSortIndicatorShown());
    view->SetPosition(0, 9001);
    EXPECT_EQ(GridLines(*view), grouped);
    EXPECT_EQ(view->Grid()->horizontalHeader()->sortIndicatorSection(), number);
    EXPECT_EQ(currentNumber(), QStringLiteral("C")) << "the document current in the other category stays current";

    // The next window reads them from the layout file.
    view.reset();
    auto again = NewView();
    again->ShowCategories();
    again->SetPosition(0, 9001);
    EXPECT_EQ(GridLines(*again), grouped);
    EXPECT_TRUE(again->Grid()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(again->Grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(DocListViewTest, TheContextMenuCarriesTheCreateMenuTheDocumentCommandsAndTheListCommands)
{
    auto view = NewView();
    QMenu menu;
    view->FillContextMenu(menu);
    QStringList shown;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            shown << action->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Документы"), QStringLiteral("Выбрать поля"), QStringLiteral("Сохранить настройки"),
                                  QStringLiteral("Сохранить список документов"), QStringLiteral("acViewFilters"),
                                  QStringLiteral("acAddAttachment")}));
    QMenu* documents = menu.actions().first()->menu();
    ASSERT_NE(documents, nullptr);
    const QStringList items = MenuTexts(*documents);
    EXPECT_EQ(items.mid(0, 6), (QStringList{QStringLiteral("Создать"), QStringLiteral("acOpenDoc"), QStringLiteral("-"),
                                            QStringLiteral("acCopyToNewDoc"), QStringLiteral("-"), QStringLiteral("acSyntaxCheck")}));
    EXPECT_FALSE(items.contains(QStringLiteral("acAllowSend"))) << "a command the window lacks is left out";
    EXPECT_EQ(items.last(), QStringLiteral("acCancelOrder"));

    // "Создать" holds the main window's create drop-down, item for item.
    QMenu* create = documents->actions().first()->menu();
    ASSERT_NE(create, nullptr);
    QStringList expected;
    for (const char* entry : CreateMenu().entries)
        expected << QString::fromLatin1(entry);
    EXPECT_EQ(MenuTexts(*create), expected);
    EXPECT_EQ(create->actions().first(), host.CommandAction(QStringLiteral("acCreateNewOrder")));

    // Opening the menu again builds it anew, without piling up submenus.
    view->FillContextMenu(menu);
    EXPECT_EQ(menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

// Shows an order's pages as a label in the host's layout, or fails for the
// refused documents; records each document it was asked for.
class PaneOrderPreviews final : public IOrderEditorFactory
{
public:
    PaneOrderPreviews() : m_previous(SetOrderEditorFactory(this)) {}
    ~PaneOrderPreviews() override { SetOrderEditorFactory(m_previous); }
    void ShowPreview(int docId, QObject* host) override
    {
        shown << docId;
        if (refused.contains(docId))
            throw Exception(QStringLiteral("Страницы документа %1 не показать").arg(docId));
        auto* pane = static_cast<QWidget*>(host);
        pane->layout()->addWidget(new QLabel(QString::number(docId), pane));
    }
    QList<int> shown;
    QSet<int> refused;

private:
    IOrderEditorFactory* m_previous;
};

// Fires the pending single-shot timer as if its interval had passed.
void Elapse(QTimer* timer)
{
    ASSERT_TRUE(timer->isActive());
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

TEST_F(DocListViewTest, TheCurrentDocumentFollowsTheCursorOnlyOnceItRestedAndShowsInTheOpenPreview)
{
    AddOrderCategory();
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ScopedClock installed(clock);
    const int c = AddEditOrder(QStringLiteral("C"));
    const int b = AddEditOrder(QStringLiteral("B"));
    const int a = AddEditOrder(QStringLiteral("A"));
    PaneOrderPreviews previews;
    auto view = NewView();
    view->ShowCategories();
    ASSERT_EQ(view->Model()->rowCount(), 3);
    // The category change refreshes at once: the first row is current.
    EXPECT_EQ(host.lastDocId, a);
    EXPECT_EQ(CurrentDocID(), a);
    QTimer* rest = view->RefreshDocStTimer();
    EXPECT_FALSE(rest->isActive());
    EXPECT_EQ(rest->interval(), 250);
    EXPECT_TRUE(rest->isSingleShot());

    // Moving over a row and on to the next leaves the commands alone until the cursor rests.
    view->Grid()->setCurrentIndex(view->Grid()->model()->index(1, 2));
    EXPECT_TRUE(rest->isActive());
    view->Grid()->setCurrentIndex(view->Grid()->model()->index(2, 2));
    EXPECT_EQ(host.lastDocId, a);
    EXPECT_EQ(CurrentDocID(), a);
    Elapse(rest);
    EXPECT_EQ(host.lastDocId, c);
    EXPECT_EQ(CurrentDocID(), c);
    EXPECT_TRUE(previews.shown.isEmpty()) << "no preview while the pane is closed";

    // The pane opened shows the current document, and then each document the cursor rests on.
    view->ShowPreview(true, true);
    EXPECT_EQ(previews.shown, QList<int>{c});
    view->Grid()->setCurrentIndex(view->Grid()->model()->index(1, 2));
    Elapse(rest);
    EXPECT_EQ(previews.shown, (QList<int>{c, b}));
    const QList<QLabel*> labels = view->PreviewPane()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1) << "the last preview makes way for the next";
    EXPECT_EQ(labels.first()->text(), QString::number(b));
    EXPECT_NE(view->PreviewPane()->layout(), nullptr);

    view->ShowPreview(false, false);
    view->Grid()->setCurrentIndex(view->Grid()->model()->index(2, 2));
    Elapse(rest);
    EXPECT_EQ(host.lastDocId, c);
    EXPECT_EQ(previews.shown.size(), 2);

    // With an edit window open its document stays the current one.
    host.edited = 77;
    view->Grid()->setCurrentIndex(view->Grid()->model()->index(0, 2));
    Elapse(rest);
    EXPECT_EQ(host.lastDocId, c);
    EXPECT_EQ(CurrentDocID(), c);
}

// A document whose page cannot be shown gets the reason inside the pane, no
// box, and no second attempt while it stays current; the next document is
// tried afresh, and coming back tries again.
TEST_F(DocListViewTest, APreviewThatFailsShowsItsReasonInThePaneOnceUntilTheSelectionChanges)
{
    AddOrderCategory();
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ScopedClock installed(clock);
    const int b = AddEditOrder(QStringLiteral("B"));
    const int a = AddEditOrder(QStringLiteral("A"));
    PaneOrderPreviews previews;
    previews.refused = {a, b};
    auto view = NewView();
    view->ShowCategories();
    ASSERT_EQ(CurrentDocID(), a);
    const auto reason = [&]() -> QString {
        const QList<QLabel*> labels =
            view->PreviewPane()->findChildren<QLabel*>(QStringLiteral("lbPreviewRefusal"), Qt::FindDirectChildrenOnly);
        return labels.size() == 1 ? labels.first()->text() : QStringLiteral("(%1 reasons)").arg(labels.size());
    };

    view->ShowPreview(true, true);
    EXPECT_EQ(previews.shown, QList<int>{a});
    EXPECT_EQ(reason(), QStringLiteral("Страницы документа %1 не показать").arg(a));
    // The refresh timer and the list's own refresh ask nothing again.
    view->RefreshDocSt();
    view->Requery();
    view->RefreshDocSt();
    EXPECT_EQ(previews.shown, QList<int>{a});
    EXPECT_EQ(reason(), QStringLiteral("Страницы документа %1 не показать").arg(a));

    view->Grid()->setCurrentIndex(view->Grid()->model()->index(1, 2));
    Elapse(view->RefreshDocStTimer());
    EXPECT_EQ(previews.shown, (QList<int>{a, b}));
    EXPECT_EQ(reason(), QStringLiteral("Страницы документа %1 не показать").arg(b));

    // Back on the first, which can be shown now: its page takes the reason's place.
    previews.refused.clear();
    view->Grid()->setCurrentIndex(view->Grid()->model()->index(0, 2));
    Elapse(view->RefreshDocStTimer());
    EXPECT_EQ(previews.shown, (QList<int>{a, b, a}));
    EXPECT_EQ(reason(), QStringLiteral("(0 reasons)"));
    EXPECT_EQ(view->PreviewPane()->findChildren<QLabel*>().size(), 1);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(DocListViewTest, TheListsStatementsRunUnderTheirOwnTimeLimitAndTheConnectionKeepsItsOwn)
{
    AddCategory(9001, QStringLiteral("t1"), QString(),
                QStringLiteral("select d.doc_id, d.doc_status, current_setting('statement_timeout') as time_limit "
                               "from documents d where d.doc_type = 'ORDER'"),
                1);
    AddDocument(QStringLiteral("ORDER"));
    ParamStore()->SetPBNS(QStringLiteral("SQLCommandTimeout"), QStringLiteral("7"));
    {
        auto view = NewView();
        view->DocPeriodBox()->setCurrentIndex(4);
        view->ShowCategories();
        ASSERT_EQ(view->Model()->rowCount(), 1);
        EXPECT_EQ(view->Model()->Value(0, QStringLiteral("time_limit")).toString(), QStringLiteral("7s"));
        EXPECT_EQ(Scalar(QStringLiteral("select current_setting('statement_timeout')")).toString(), QStringLiteral("0"));
        EXPECT_TRUE(LogText().contains(
            QStringLiteral("Установлен нестандартный таймаут выполнения команды в 7 сек. для списка документов")));
    }
    ParamStore()->SetPBNS(QStringLiteral("SQLCommandTimeout"), QStringLiteral("семь"));
    auto view = NewView();
    view->DocPeriodBox()->setCurrentIndex(4);
    view->ShowCategories();
    EXPECT_EQ(view->Model()->Value(0, QStringLiteral("time_limit")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Попытка установить некорректный таймаут выполнения команды в семь сек. для "
                                                  "списка документов. Значение игнорируется")));
}

TEST_F(DocListViewTest, EachUserAndCategoryKeepsItsGridLayout)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    AddCategory(9002, QStringLiteral("t2"), QString(), QString::fromLatin1(kOrders), 2);
    AddColumn(9001, QStringLiteral("doc_num"), QStringLiteral("№"), 1);
    AddColumn(9001, QStringLiteral("doc_date"), QStringLiteral("Дата"), 2);
    AddDocument(QStringLiteral("ORDER"));
    {
        auto view = NewView();
        view->ShowCategories();
        view->Grid()->horizontalHeader()->resizeSection(3, 150);
        view->Grid()->horizontalHeader()->moveSection(3, 2);
        view->Tree()->setCurrentItem(view->Tree()->topLevelItem(1));
    }
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("[GRD_%1_9001]").arg(userId)));
    ParamStore()->SetPBNI(QStringLiteral("SelectedNode"), 9001);
    auto again = NewView();
    again->ShowCategories();
    QHeaderView* header = again->Grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(3), 150);
    EXPECT_EQ(header->visualIndex(3), 2) << "the moved column keeps its place";
    EXPECT_EQ(header->sectionSize(1), 20) << "the read mark keeps its width";
}

// The list window is loaded before it is shown, as the main window does, and
// every restart finds the tree pane as wide as the user left it.
TEST_F(DocListViewTest, TheTreePaneKeepsItsWidthOverRestarts)
{
    const auto start = [this] {
        auto view = std::make_unique<TfrmMainView>(db(), host);
        view->SetLayoutFileName(layoutFile);
        view->LoadSettings();
        view->resize(1000, 600);
        view->show();
        QApplication::processEvents();
        return view;
    };
    // A layout of an older build keeps a whole percentage.
    QFile old(layoutFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[TfrmMainView]\r\nSplitterPercentage=23\r\n");
    old.close();
    int dragged = 0;
    {
        auto view = start();
        auto* splitter = qobject_cast<QSplitter*>(view->Tree()->parentWidget());
        ASSERT_NE(splitter, nullptr);
        const int available = splitter->width() - splitter->handleWidth();
        EXPECT_EQ(view->Tree()->width(), qRound(available * 0.23));
        // The user drags the handle 17 px to the right, to a width no whole percentage gives.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(17, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(17, 0));
        dragged = view->Tree()->width();
        EXPECT_EQ(dragged, qRound(available * 0.23) + 17);
    }
    for (int restart = 1; restart <= 5; ++restart)
        EXPECT_EQ(start()->Tree()->width(), dragged) << "restart " << restart;
}

// Without a width of the user's, the tree shows each category's name whole;
// the picture of it goes where ZELT_TEST_PICTURES names.
TEST_F(DocListViewTest, TheTreePaneFitsItsLongestCategoryNameByDefault)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    AddCategory(9002, QStringLiteral("t2"), QStringLiteral("t1"), QString::fromLatin1(kOrders), 1);
    Exec(QStringLiteral("update doc_categories set caption = 'Уведомления о регистрации поручений' where doc_category_id = 9002"));
    auto view = NewView();
    view->ShowCategories();
    QApplication::processEvents();
    QTreeWidget* tree = view->Tree();
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QRect shown = tree->visualItemRect(*it);
        QFont bold = tree->font();
        bold.setBold(true);
        const int indent = shown.left() + tree->style()->pixelMetric(QStyle::PM_SmallIconSize);
        EXPECT_LE(indent + QFontMetrics(bold).horizontalAdvance((*it)->text(0)), tree->viewport()->width())
            << (*it)->text(0).toStdString();
    }
    EXPECT_LE(tree->width(), view->width() / 2);
    EXPECT_TRUE(view->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                  + QStringLiteral("/doclist-tree.png")));
}

TEST_F(DocListViewTest, TheOnlyListWindowCannotBeClosed)
{
    auto view = NewView();
    view->show();
    EXPECT_FALSE(view->close());
    host.windows = 2;
    EXPECT_TRUE(view->close());
}

TEST_F(DocListViewTest, AHundredThousandDocumentsOpenWithTheirFirstPageOnly)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    Exec(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read) "
                        "select timestamp '2024-03-01' - (n % 100) * interval '1 hour', 'ORDER', n::text, 'EDIT', 'WORK', 'N' "
                        "from generate_series(1, 100000) n"));
    ParamStore()->SetPBNI(QStringLiteral("DocStatusComboboxItemIndex"), 0);
    auto view = NewView();
    view->DocPeriodBox()->setCurrentIndex(4);
    view->show();
    view->ShowCategories();
    EXPECT_EQ(host.count, QStringLiteral("Док-тов: 200+")) << "the first page shows before the count";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Model()->Counted(); }, 30000));
    EXPECT_EQ(view->Model()->rowCount(), 100000);
    EXPECT_EQ(host.count, QStringLiteral("Док-тов: 100000"));
    EXPECT_EQ(view->Model()->PagesFetched(), 1);
    const int last = view->Model()->Value(99990, QStringLiteral("doc_id")).toInt();
    const int pages = view->Model()->PagesFetched();
    EXPECT_EQ(view->Model()->LocateDocId(last), 99990);
    EXPECT_EQ(view->Model()->PagesFetched(), pages) << "locating reads no page";
}

TEST_F(DocListViewTest, TheStatusBarShowsTheRowsReadUntilTheCountComes)
{
    AddOrderCategory();
    Exec(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read) "
                        "select timestamp '2024-03-01', 'ORDER', n::text, 'EDIT', 'WORK', 'N' from generate_series(1, 450) n"));
    auto view = NewView();
    view->DocPeriodBox()->setCurrentIndex(4);
    view->ShowCategories();
    EXPECT_EQ(host.count, QStringLiteral("Док-тов: 200+"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Model()->Counted(); }, 30000));
    EXPECT_EQ(host.count, QStringLiteral("Док-тов: 450"));
    view->Grid()->selectAll();
    EXPECT_EQ(host.count, QStringLiteral("Выд. 450 из 450"));

    // The export holds the whole list even when it starts before the count has come.
    view->Requery();
    ASSERT_FALSE(view->Model()->Counted());
    view->ExportList(m_dir.file(QStringLiteral("list.xls")));
    EXPECT_TRUE(view->Model()->Counted());
    EXPECT_EQ(view->Model()->rowCount(), 450);
    EXPECT_EQ(host.count, QStringLiteral("Док-тов: 450"));
}

class UnreadCountTest : public DocListViewTest
{
};

TEST_F(UnreadCountTest, EachCategoryGetsItsCountAFailingOneNone)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    AddCategory(9002, QStringLiteral("t2"), QString(), QStringLiteral("select nonsense"), 2);
    AddDocument(QStringLiteral("ORDER"));
    AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("update documents set doc_date = now()"));
    auto view = NewView();
    view->ShowCategories();
    // Stopping at once waits for the thread, whatever it counted by then.
    StartUnreadCountThread(view.get());
    StopUnreadCountThread();
    EXPECT_FALSE(UnreadCountRunning());
    QApplication::processEvents();
    for (TDocCategoryItem& item : view->Categories()) {
        item.CountUnRead = 0;
        item.UpdateText();
    }

    StartUnreadCountThread(view.get());
    WaitForUnreadCount();
    // The counts arrive through the main thread's queue.
    QApplication::processEvents();
    EXPECT_EQ(Node(*view, 9001)->text(0), QStringLiteral("Категория 9001 (2)"));
    EXPECT_TRUE(Node(*view, 9001)->font(0).bold());
    EXPECT_EQ(Node(*view, 9002)->text(0), QStringLiteral("Категория 9002"));

    for (TDocCategoryItem& item : view->Categories()) {
        item.CountUnRead = 0;
        item.UpdateText();
    }
    ParamStore()->SetPBNB(QStringLiteral("CalcUnreadMessage"), false);
    StartUnreadCountThread(view.get());
    EXPECT_FALSE(UnreadCountRunning());
    QApplication::processEvents();
    EXPECT_EQ(Node(*view, 9001)->text(0), QStringLiteral("Категория 9001"));
}

TEST_F(UnreadCountTest, AListQueryNotWrittenIsNeitherRunNorCounted)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QStringLiteral("\r\n@NOT_WRITTEN_YET@\r\n"), 1);
    AddCategory(9002, QStringLiteral("t2"), QString(), QString::fromLatin1(kOrders), 2);
    AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("update documents set doc_date = now()"));
    auto view = NewView();
    view->ShowCategories();
    ASSERT_EQ(CurrentCategory(*view), 9001);
    EXPECT_EQ(view->Model()->rowCount(), 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral(
        "Категория 9001: Текст «t1» (запрос категории в doc_categories) в этой сборке ещё не написан")))
        << LogText().toStdString();

    StartUnreadCountThread(view.get());
    WaitForUnreadCount();
    QApplication::processEvents();
    EXPECT_EQ(Node(*view, 9001)->text(0), QStringLiteral("Категория 9001"));
    EXPECT_EQ(Node(*view, 9002)->text(0), QStringLiteral("Категория 9002 (1)"));
}

class FilterFrameTest : public DocListViewTest
{
};

TEST_F(FilterFrameTest, TheCategoryFiltersShowTheirPanelsAndAddTheirConditions)
{
    AddCategory(9001, QStringLiteral("t1"), QString(), QString::fromLatin1(kOrders), 1);
    Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (9001, 'Status'), (9001, 'dread')"));
    TfrmFilterDoc* frame = GetFilterFrame(9001, db());
    EXPECT_EQ(frame->VisibleMnemonics(), (QStringList{QStringLiteral("Status"), QStringLiteral("dread")}));
    EXPECT_EQ(frame->OptimalHeight(), 5 + 26 + 26);
    EXPECT_EQ(GetFilterFrame(9001, db()), frame);
    ASSERT_GT(frame->cbStatus->count(), 1);
    EXPECT_EQ(frame->cbStatus->itemText(0), QStringLiteral("Все"));
    frame->cbStatus->setCurrentIndex(1);
    frame->cbRead->setCurrentIndex(2);
    const QString code = Scalar(QStringLiteral("select doc_status from doc_status where filtered = 1 and description = '%1'")
                                    .arg(frame->cbStatus->currentText()))
                             .toString();
    QString text;
    frame->GetFilterLine(text);
    EXPECT_EQ(text, QStringLiteral("\r\n  and (d.doc_status = '%1')\r\n  and (d.doc_read='N')").arg(code));
}

} // namespace
