// The page "Свойства": who created, changed and signed a document, its state,
// its status history and its unloads, on a fresh copy of the current database.
#include "InfoPagesTestSupport.h"
#include "StatementLog.h"

#include "core/settings/ParamStores.h"
#include "documents/manager/DocManager.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-accounts/OrderHistroryFrame.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Gives a test one order with a single journal event, its creation. A test adds further events
// before it opens the page, or calls OnPageEnter afterwards, because the page shows what it read
// at that moment.
class OrderHistroryFrameTest : public InfoPagesTest
{
protected:
    void SetUp() override
    {
        InfoPagesTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so without this
        // return the inserts below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        doc = AddOrder(QStringLiteral("01"));
        creator = AddUser(QStringLiteral("Иванов"));
        AddEvent(doc, creator, QStringLiteral("CREATEDOC"), QStringLiteral("2026-12-01 09:05:00"));
    }

    int doc = 0;
    int creator = 0;
};

TEST_F(OrderHistroryFrameTest, ANewDocumentShowsItsCreatorAndNoDataForChangeAndSignature)
{
    TOrderHistroryFrame page;
    page.OpenBodyOrder(doc);

    EXPECT_EQ(page.TabName, QStringLiteral("Свойства"));
    // The time is shown with a leading blank, a two-digit year and no seconds: 2026-12-01 09:05:00
    // becomes " 01.12.26 09:05".
    EXPECT_EQ(page.edCreated()->text(), QStringLiteral(" 01.12.26 09:05. Пользователь Иванов"));
    EXPECT_EQ(page.edChanged()->text(), QStringLiteral("<Нет данных>"));
    EXPECT_EQ(page.edSigned()->text(), QStringLiteral("<Нет данных>"));
    // The expected text is read from the table, so the test does not depend on the wording of the
    // status.
    EXPECT_EQ(page.edState()->text(), Scalar(QStringLiteral("select description from doc_status "
                                                            "where doc_status = 'EDIT'"))
                                          .toString());
    // Two empty texts would also pass the comparison above; this rules that out.
    EXPECT_FALSE(page.edState()->text().isEmpty());
    EXPECT_TRUE(page.edSigned()->isReadOnly());
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.SyntaxCheck(doc), etSuccess);
    EXPECT_TRUE(Reported().isEmpty());
    EXPECT_FALSE(page.tblOrder().Active()) << "the page has no body";
}

TEST_F(OrderHistroryFrameTest, ShowsTheLastSignatureWrittenAndTheLatestChange)
{
    const int signer = AddUser(QStringLiteral("Петров"));
    // The signature written last counts, whatever its time; the change latest in time counts,
    // whatever the order it was written in.
    AddEvent(doc, creator, QStringLiteral("SIGN"), QStringLiteral("2026-12-03 12:00:00"), QStringLiteral("KEY-1"));
    // Written after KEY-1 but a day earlier in time, so it tells the order of writing from the
    // order of time. The two changes below are arranged the other way round: the later one is
    // written first.
    AddEvent(doc, signer, QStringLiteral("SIGN"), QStringLiteral("2026-12-02 08:07:00"), QStringLiteral("KEY-2"));
    AddEvent(doc, signer, QStringLiteral("CHANGE"), QStringLiteral("2026-12-04 17:45:00"));
    AddEvent(doc, creator, QStringLiteral("CHANGE"), QStringLiteral("2026-12-02 10:00:00"));
    // Another document's journal is not this one's.
    const int other = AddOrder(QStringLiteral("01"));
    // This signature is both the last written and the latest in time. It would win by either
    // measure if the page did not select by document.
    AddEvent(other, creator, QStringLiteral("SIGN"), QStringLiteral("2026-12-05 10:00:00"), QStringLiteral("KEY-X"));

    TOrderHistroryFrame page;
    page.OpenBodyOrder(doc);

    EXPECT_EQ(page.edSigned()->text(), QStringLiteral(" 02.12.26 08:07. Пользователь Петров. Ключ KEY-2"));
    EXPECT_EQ(page.edChanged()->text(), QStringLiteral(" 04.12.26 17:45. Пользователь Петров"));
}

TEST_F(OrderHistroryFrameTest, TheHistoryMemoShowsTheStatusChanges)
{
    Exec(QStringLiteral("update documents set doc_status = 'CHECK' where doc_id = %1").arg(doc));
    // The update above sets the status directly, so the journal row that goes with it is added by
    // hand: p1 holds the old status, p2 the new one.
    Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_time, event_id, p1, p2) values "
                        "(%1, %2, timestamp '2026-12-01 09:30:00', 'CHANGESTATUS', 'EDIT', 'CHECK')")
             .arg(doc)
             .arg(creator));

    TOrderHistroryFrame page;
    page.OpenBodyOrder(doc);

    // The wording of the history is left to the document manager; the test proves that the page
    // shows its lines unchanged, one per row.
    const QStringList history = DocManager().GetDocHistory(doc);
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(page.mmHistory()->toPlainText(), history.join(QLatin1Char('\n')));
    EXPECT_TRUE(page.mmHistory()->isReadOnly());
    EXPECT_EQ(page.edState()->text(),
              Scalar(QStringLiteral("select description from doc_status where doc_status = 'CHECK'")).toString());
}

TEST_F(OrderHistroryFrameTest, EnteringTheTabReadsTheWindowsDocumentAgain)
{
    // Declared before the page, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the store outlives the page.
    TParamStore params;
    params.SetPBNI(QStringLiteral("DocID"), doc);
    TOrderHistroryFrame page;
    page.DocParamStore = &params;
    page.OpenBodyOrder(doc);
    ASSERT_EQ(page.edSigned()->text(), QStringLiteral("<Нет данных>"));

    // Written after the page has read the journal, so the signature can appear only if OnPageEnter
    // reads again.
    AddEvent(doc, creator, QStringLiteral("SIGN"), QStringLiteral("2026-12-06 11:11:00"), QStringLiteral("K"));
    page.OnPageEnter();

    EXPECT_EQ(page.edSigned()->text(), QStringLiteral(" 06.12.26 11:11. Пользователь Иванов. Ключ K"));
    EXPECT_EQ(page.DocID, doc);
}

TEST_F(OrderHistroryFrameTest, ListsTheUnloadsNewestFirstInAHiddenGroup)
{
    TOrderHistroryFrame page;
    page.OpenBodyOrder(doc);
    EXPECT_TRUE(PaintedEmpty(*page.grdUnloads()));
    EXPECT_TRUE(page.gbUnloads()->isHidden());

    Exec(QStringLiteral("insert into transforms (transform_id, description, doc_type) values "
                        "(-7001, 'В формат DBF', 'ORDER')"));
    // The older unload is inserted first, so showing new.dbf on top cannot come from the order of
    // insertion. Both %1 marks take the same document id.
    Exec(QStringLiteral("insert into out_docs (doc_id, unload_date, file_name, transform_id) values "
                        "(%1, timestamp '2026-12-02 10:00:00', 'old.dbf', -7001), "
                        "(%1, timestamp '2026-12-05 10:00:00', 'new.dbf', -7001)")
             .arg(doc));
    page.OpenBodyOrder(doc);

    EXPECT_EQ(Captions(*page.grdUnloads()), (QStringList{QStringLiteral("Дата выгрузки"),
                                                         QStringLiteral("Имя файла"),
                                                         QStringLiteral("Преобразование")}));
    EXPECT_EQ(Column(*page.grdUnloads(), QStringLiteral("Имя файла")),
              (QStringList{QStringLiteral("new.dbf"), QStringLiteral("old.dbf")}));
    EXPECT_EQ(Column(*page.grdUnloads(), QStringLiteral("Преобразование")),
              QStringList(2, QStringLiteral("В формат DBF")));
    EXPECT_FALSE(PaintedEmpty(*page.grdUnloads()));
}

TEST_F(OrderHistroryFrameTest, TheDocumentIdIsBoundNeverWrittenIntoTheStatements)
{
    const int numbered = AddOrderNumbered(QStringLiteral("01"), 7346291);
    AddEvent(numbered, creator, QStringLiteral("CREATEDOC"), QStringLiteral("2026-12-01 09:05:00"));
    // Created after the test's own inserts, which carry the id as well, so that the log covers the
    // opening of the page.
    StatementLog log;
    TOrderHistroryFrame page;
    page.OpenBodyOrder(numbered);

    // An empty log would let the next check pass without proving anything.
    ASSERT_FALSE(log.Commands().isEmpty());
    EXPECT_EQ(WithLiteral(log.Commands(), numbered), QStringList());
}

} // namespace
