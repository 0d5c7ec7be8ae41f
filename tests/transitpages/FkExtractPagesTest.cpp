// The treasury extract's pages on a copy of the chain's database: the
// tree-navigated page of four blocks, the row a new extract gets, the totals
// computed from the operations, the operation editor's filling, the file
// name, and the extract made of one ready file.
#include "pages/transit/fkextract/FkotchPages.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/TranzitFileTable.h"
#include "pages/transit/fkextract/FkotchOperations.h"

#include "../pages/OrderPageTestSupport.h"
#include "PagePicture.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// SetUp stores this code twice, as a person named "Банк Тест" and as the OWN_CODE setting. The
// defaults of a new extract depend on both: the code fills sender_id and part_code, the name fills
// sender_name and acc_owner.
const QString kOwnCode = QStringLiteral("FKBANK000001");

// The two pages of an extract as the edit window opens them.
struct ExtractPages
{
    // Declared first, so it is destroyed last: both pages hold a pointer to this list in BodyList,
    // and members are destroyed in reverse order of declaration.
    TOrderViewList list;
    std::unique_ptr<TTranzitExtractForFK> file;
    std::unique_ptr<TFkotchContainerFrame> extract;

    // The cast is unchecked, so index 3 must stay the deposit block.
    // FourBlocksStackInOrderWithATreeNodeEach pins that order: file, sender, receiver, deposit.
    TFkotchExtractDepositFrame& Deposit() const
    {
        return *static_cast<TFkotchExtractDepositFrame*>(extract->DocumentFrame(3));
    }
    // The extract page's own query, not a second reading of the table. What Field returns is the
    // edited row, which may not be saved yet; tests of the saved state go through Count or Scalar.
    TKVBBatchQuery& Body() const { return extract->tblOrder(); }
    QString Field(const char* column) const { return Body().FieldByName(QLatin1String(column)).AsString(); }
};

// Base of the tests below. NewExtract creates a document, Open puts both pages on it, AddOperation
// and Save imitate the user's steps, and the results are read from the page's query, the database
// or the recorded messages.
class FkExtractPagesTest : public OrderPageTest
{
protected:
    // The tests insert persons, change control variables and rewrite extract rows, so the base
    // fixture is told not to share its database with them.
    bool sharesDatabase() const override { return false; }

    void SetUp() override
    {
        // The base goes first because the SQL below needs its database. A skip or fatal failure
        // there only leaves the base method, so it has to be asked for here before going on.
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(m_files.file(QStringLiteral("temp")));
        // The settings live in an ini file of the test's own directory. The 4FKOTCHLast... values
        // written by one test therefore cannot become the defaults of a new extract in another.
        SetParamStore(std::make_unique<TZELTParamStore>(m_files.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_files.file(QStringLiteral("temp")));
        // A person with this code that is already in the database is left as it is, so the insert
        // does not fail on a duplicate key.
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) "
                            "values ('%1', 'Банк Тест', 'Y', 'N', 'N') on conflict do nothing")
                 .arg(kOwnCode));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kOwnCode);
        // The time stands still from here on, which lets the tests compare doc_date and the
        // minutes in the file name exactly.
        Clock::install(&m_clock);
    }

    // Runs even when SetUp returned early, so each step has to work with nothing installed. The
    // clock is a member of the fixture and must be uninstalled before the fixture is destroyed;
    // the base cleans up last.
    void TearDown() override
    {
        Clock::install(nullptr);
        SetParamStore(nullptr);
        OrderPageTest::TearDown();
    }

    // Makes the document only. The row in tranzit_4fkotch appears when the extract page is opened
    // on it and saved, which is why settings meant for the defaults can still be in place in time.
    // The result carries the two ids that Open needs.
    TCreatedTranzitDoc NewExtract()
    {
        TNewTranzitDoc doc;
        doc.OrderType = QStringLiteral("4FKOTCH");
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("7");
        return CreateTranzitDoc(doc);
    }

    // Opens the file page and then the extract page on one document, with the same parameters. The
    // ids and the read-only flag are set before the pages exist, since the pages get them through
    // DocParamStore and not as arguments.
    std::unique_ptr<ExtractPages> Open(const TCreatedTranzitDoc& doc, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc.DocId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNI(QStringLiteral("TranzitDocId"), doc.TranzitDocId);
        auto pages = std::make_unique<ExtractPages>();
        pages->file = std::make_unique<TTranzitExtractForFK>(TranzitFilePageDescription());
        pages->file->UID = QStringLiteral("trz_FKextract");
        // Both pages point at the fixture's params, not at a set of their own. A second Open
        // changes what earlier pages would read, so the tests that reopen a document close the
        // first pair in an inner scope.
        pages->file->DocParamStore = &params;
        pages->file->PageIndex = 0;
        pages->file->BodyList = &pages->list;
        // The list receives a plain pointer; the page stays owned by ExtractPages.
        pages->list.Add(pages->file.get());
        pages->extract = std::make_unique<TFkotchContainerFrame>(FkotchExtractPageDescription());
        pages->extract->UID = QStringLiteral("trz_treeNavigated_FKextract");
        pages->extract->DocParamStore = &params;
        // This index is the number the tests expect after the "@" of each message reported for the
        // extract, as in "... @1".
        pages->extract->PageIndex = 1;
        pages->extract->BodyList = &pages->list;
        pages->list.Add(pages->extract.get());
        // Each page is first loaded and then entered, the file page before the extract page.
        pages->file->OpenBodyOrder(doc.DocId);
        pages->file->OnPageEnter();
        pages->extract->OpenBodyOrder(doc.DocId);
        pages->extract->OnPageEnter();
        return pages;
    }

    // An operation added to the list as its editor leaves it.
    void AddOperation(ExtractPages& pages, const char* code, const char* sum)
    {
        // Does by hand what follows a confirmed editor: a keyed row is added, filled and posted,
        // then the list is marked as modified and told of the change. AfterChange is the step
        // after which the tests read new totals, as they also do after a deletion.
        TFkotchAccountOperationListFrame& list = *pages.Deposit().AccountOperationListFrame;
        list.AddRecordWithKeys();
        TKVBBatchQuery& rows = pages.Deposit().AccountOperationsQuery();
        rows.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1"));
        rows.FieldByName(QStringLiteral("line_code")).SetAsString(QLatin1String(code));
        rows.FieldByName(QStringLiteral("oper_sum")).SetAsString(QLatin1String(sum));
        rows.Post();
        list.SetModified(true);
        list.AfterChange();
    }

    // Saves in the order of the page indexes, the file page first and then the extract with its
    // operations.
    void Save(ExtractPages& pages)
    {
        pages.file->UpdateEdit();
        pages.extract->UpdateEdit();
    }

    // A result that is null or not a number becomes 0, so the comparisons with 1 fail instead of
    // passing by chance.
    int Count(const QString& sql) { return Scalar(sql).toInt(); }

    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages because it refers to it: the scope is built later and ends earlier
    // than the recorder it uses.
    ScopedMessageService messageScope{messages};
    TempDir m_files;
    // The ten seconds are there on purpose: doc_date keeps them, while the file name stops at the
    // minutes, "..._14_25.xml".
    ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(14, 25, 10))};
};

TEST_F(FkExtractPagesTest, BothPagesAreRegistered)
{
    // Fills the registry that the two lookups below read. The identifiers are the UIDs that Open
    // gives the pages.
    RegisterTranzitPages();
    EXPECT_TRUE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("trz_FKextract")) != nullptr);
    EXPECT_TRUE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("trz_treeNavigated_FKextract")) != nullptr);
}

// Compares the page description with the live schema, so a misspelt or dropped column fails here
// and not when the page is opened.
TEST_F(FkExtractPagesTest, EveryDescribedFieldEditsAColumnOfTheExtractRow)
{
    const TPageDescription description = FkotchExtractPageDescription();
    QStringList blocks;
    // A panel with an empty parent name is a top-level block; nested panels are passed over. The
    // order of the description counts too, since the names are compared as a list.
    for (const TPanelDesc& panel : description.panels)
        if (!*panel.parent)
            blocks << QString::fromUtf8(panel.name);
    EXPECT_EQ(blocks, (QStringList{QStringLiteral("FileInfoBlock"), QStringLiteral("SenderBlock"),
                                   QStringLiteral("ReceiverBlock"), QStringLiteral("DepositBlock")}));
    int columns = 0;
    for (const TFieldDesc& field : description.fields) {
        // A field with an empty column name edits nothing in the row, so it is neither looked up
        // nor counted.
        if (!*field.column)
            continue;
        ++columns;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from information_schema.columns where table_name = "
                                       "'tranzit_4fkotch' and column_name = '%1'")
                            .arg(QLatin1String(field.column))),
                  1)
            << field.column;
    }
    // every column the user sees, from the file name to the executor's phone
    EXPECT_EQ(columns, 18);
}

TEST_F(FkExtractPagesTest, FourBlocksStackInOrderWithATreeNodeEach)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    TFkotchContainerFrame& page = *pages->extract;
    EXPECT_EQ(page.TabName, QStringLiteral("Выписка по депозитным счетам"));
    ASSERT_EQ(page.DocumentFramesCount(), 4);
    ASSERT_EQ(page.NavigatorTreeView->topLevelItemCount(), 4);
    const char* captions[] = {"Блок информации о файле", "Блок данных об отправителе документа",
                              "Блок данных о получателе документа",
                              "Выписка по депозитным счетам Федерального казначейства"};
    // The height of 500 is less than the four blocks need, so the box has something to scroll.
    // Positions and the scroll range are settled only once the page is shown and its events are
    // processed.
    page.resize(1000, 500);
    page.show();
    QApplication::processEvents();
    // Starts below zero so that a first block lying at y = 0 still counts as lower than the one
    // before it.
    int above = -1;
    for (int i = 0; i < 4; ++i) {
        TTreeNavigatedBaseFrame* frame = page.DocumentFrame(i);
        // The index is padded to three digits, so the blocks are named Frame000 to Frame003.
        EXPECT_EQ(frame->objectName(), QStringLiteral("Frame%1").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(frame->Caption(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(page.NavigatorTreeView->topLevelItem(i)->text(0), QString::fromUtf8(captions[i]));
        EXPECT_GT(frame->y(), above) << i;
        above = frame->y();
    }
    // a node chosen brings its block to the top of the box
    QScrollBar* bar = page.FrameScrollBox->verticalScrollBar();
    // Without a scroll range the bar would stay at 0 and the comparisons with qMin below would
    // hold without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    page.NavigatorTreeView->setCurrentItem(page.NavigatorTreeView->topLevelItem(2));
    // A bar cannot go past its maximum, so a block near the end may not reach the top. With a
    // block at y = 900 and a maximum of 700 the bar stops at 700.
    EXPECT_EQ(bar->value(), qMin(page.DocumentFrame(2)->y(), bar->maximum()));
    page.NavigatorTreeView->setCurrentItem(page.NavigatorTreeView->topLevelItem(0));
    EXPECT_EQ(bar->value(), 0);
    page.NavigatorTreeView->setCurrentItem(page.NavigatorTreeView->topLevelItem(3));
    EXPECT_EQ(bar->value(), qMin(page.DocumentFrame(3)->y(), bar->maximum()));
    // Choosing the first node has just put the bar at 0, so a value above 0 shows that the choice
    // of the last node moved it.
    EXPECT_GT(bar->value(), 0);
    page.hide();
}

TEST_F(FkExtractPagesTest, TheTreeKeepsItsDesignedWidthUnlessAWidthIsStored)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    TFkotchContainerFrame& page = *pages->extract;
    page.resize(1000, 600);
    page.show();
    QApplication::processEvents();
    TINIParamStore store(m_files.file(QStringLiteral("frames.ini")), QStringLiteral("Frames"));
    // The store is still empty, so reading it must leave the designed width alone and not set the
    // tree to 0.
    page.ReadFrameSettings(store);
    EXPECT_EQ(page.TreeWidth(), TTreeNavigateContainerFrame::kDesignedTreeWidth);
    // The key is built from the page's object name, so a renamed page would no longer find its
    // stored width.
    store.SetPBNI(page.objectName() + QStringLiteral(".SplitterPosition"), 333);
    page.ReadFrameSettings(store);
    EXPECT_EQ(page.TreeWidth(), 333);
    // Stands in for dragging the splitter. The two sizes add up to the page width of 1000 set
    // above, and the first of them, the tree's, is the one that SaveFrameSettings must write.
    page.Splitter->setSizes({280, 720});
    page.SaveFrameSettings(store);
    EXPECT_EQ(store.GetPBNI(page.objectName() + QStringLiteral(".SplitterPosition")), 280);
    page.hide();
}

TEST_F(FkExtractPagesTest, ANewExtractGetsItsDefaultsAndTheSettingsOfThePreviousOne)
{
    // The four settings are stored before the document is opened, because the new row takes them
    // over at that moment.
    ParamStore()->SetPBNS(QStringLiteral("4FKOTCHLastAccount"), QStringLiteral("40101810000000010001"));
    ParamStore()->SetPBNS(QStringLiteral("4FKOTCHLastAccountName"), QStringLiteral("Депозитный счет"));
    ParamStore()->SetPBNS(QStringLiteral("4FKOTCHLastExecutorName"), QStringLiteral("Иванова"));
    ParamStore()->SetPBNS(QStringLiteral("4FKOTCHLastExecutorPhone"), QStringLiteral("+7 495 1234567"));
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    // Expected texts of the row before anything is typed. The file name joins the sender with its
    // space turned into "_", the extract date 2026_12_16, and the document date with its time,
    // 2026_12_16_14_25.
    const struct
    {
        const char* column;
        QString value;
    } expected[] = {
        {"tranzit_doc_id", QString::number(doc.TranzitDocId)},
        {"doc_ver", QStringLiteral("2.0")},
        {"delivery_mode", QStringLiteral("P")},
        {"delivery_confirmation", QStringLiteral("N")},
        {"doc_type", QStringLiteral("doc_statement")},
        {"sender_id", kOwnCode},
        {"sender_name", QStringLiteral("Банк Тест")},
        {"part_code", kOwnCode},
        {"acc_owner", QStringLiteral("Банк Тест")},
        {"receiver_id", QStringLiteral("TRROSKAZNA01")},
        {"receiver_name", QStringLiteral("Казначейство России")},
        {"records", QStringLiteral("0")},
        {"in_balance", QStringLiteral("0.00")},
        {"out_balance", QStringLiteral("0.00")},
        {"total_sum_credit", QStringLiteral("0.00")},
        {"total_sum_debet", QStringLiteral("0.00")},
        {"doc_name", QStringLiteral("Банк_Тест_2026_12_16_2026_12_16_14_25.xml")},
        {"account", QStringLiteral("40101810000000010001")},
        {"acc_name", QStringLiteral("Депозитный счет")},
        {"executor_name", QStringLiteral("Иванова")},
        {"executor_phone", QStringLiteral("+7 495 1234567")},
    };
    for (const auto& e : expected)
        EXPECT_EQ(pages->Field(e.column), e.value) << e.column;
    // Compared as date and time, not as text: select_date is the clock's day at midnight, while
    // doc_date keeps the full moment.
    EXPECT_EQ(pages->Body().FieldByName(QStringLiteral("select_date")).AsDateTime(),
              QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    EXPECT_EQ(pages->Body().FieldByName(QStringLiteral("doc_date")).AsDateTime(), m_clock.now());
    // the credit institution's code is shown whole
    EXPECT_EQ(pages->extract->Control<QLineEdit>(QStringLiteral("CreditInstitutionCodeEdit"))->text(), kOwnCode);

    // saved, the row is there and the four settings are the extract's
    pages->Body().FieldByName(QStringLiteral("executor_name")).SetAsString(QStringLiteral("Петров"));
    // Saving also carries the account and executor values into the settings. The changed name
    // below tells a setting written now from the "Иванова" stored at the start.
    Save(*pages);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from tranzit_4fkotch where tranzit_doc_id = %1").arg(doc.TranzitDocId)),
              1);
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("4FKOTCHLastExecutorName")), QStringLiteral("Петров"));
}

TEST_F(FkExtractPagesTest, TheTotalsComeFromTheOperationsAndANegativeBalanceIsReported)
{
    // Keeps the default locale for the end of the test. The grid's texts, such as "1,000.00",
    // depend on the locale, so it is fixed to the C locale before the pages are opened.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    TFkotchExtractDepositFrame& deposit = pages->Deposit();
    // Goes through the edit and not the query, so it also proves that the control writes to
    // in_balance and that the outgoing balance follows: 200 with no operations stays 200.
    TypeIntoEdit(deposit.AccountIncomeBalanceEdit, QStringLiteral("200"));
    EXPECT_EQ(pages->Field("in_balance"), QStringLiteral("200.00"));
    EXPECT_EQ(pages->Field("out_balance"), QStringLiteral("200.00"));
    // KA sums are credits and DR sums are debits: 1000 + 500 = 1500 and 300. The outgoing balance
    // is the incoming one plus credits minus debits, 200 + 1500 - 300 = 1400.
    AddOperation(*pages, "KA", "1000.00");
    AddOperation(*pages, "KA", "500.00");
    AddOperation(*pages, "DR", "300.00");
    EXPECT_EQ(pages->Field("total_sum_credit"), QStringLiteral("1500.00"));
    EXPECT_EQ(pages->Field("total_sum_debet"), QStringLiteral("300.00"));
    EXPECT_EQ(pages->Field("records"), QStringLiteral("3"));
    EXPECT_EQ(pages->Field("out_balance"), QStringLiteral("1400.00"));
    // shown in groups of three digits
    EXPECT_EQ(deposit.CreditSumTotalEdit->text(), QStringLiteral("1 500"));
    // The balance edits group with a space and leave out zero cents, even in the C locale. The
    // operation rows below show the same kind of amount as "1,000.00".
    EXPECT_EQ(deposit.AccountOutcomeBalanceEdit->text(), QStringLiteral("1 400"));
    // the operations are listed in the order they were entered, in the grid too
    TKVBBatchQuery& rows = deposit.AccountOperationsQuery();
    QStringList shown;
    // Moves the cursor of the query that the grid also uses and leaves it at the end, so later
    // steps must position it again.
    for (rows.First(); !rows.Eof(); rows.Next())
        shown << rows.FieldByName(QStringLiteral("oper_sum")).DisplayText();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1,000.00"), QStringLiteral("500.00"), QStringLiteral("300.00")}));
    TFiltereddxDBGrid& grid = *deposit.AccountOperationListFrame->GetGrid();
    // The column is found by its heading, not by a fixed number, so reordering the grid does not
    // break the test. The value -1 means not found and stops the test before the cells are read.
    int sumColumn = -1;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (grid.model()->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Сумма\nоперации"))
            sumColumn = column;
    ASSERT_GE(sumColumn, 0);
    QStringList lines;
    for (int line = 0; line < grid.model()->rowCount(); ++line)
        lines << grid.model()->index(line, sumColumn).data().toString();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1,000.00"), QStringLiteral("500.00"), QStringLiteral("300.00")}));
    PagePicture(*pages->extract, QStringLiteral("fk-extract-operations.png"), QSize(1100, 900));
    pages->extract->NavigatorTreeView->setCurrentItem(pages->extract->NavigatorTreeView->topLevelItem(3));
    PagePicture(*pages->extract, QStringLiteral("fk-extract-operations-scrolled.png"), QSize(1100, 900));

    // Turns the balance negative: 1400 - 2000 = -600. The negative amount is stored as it is, and
    // the check reports it.
    AddOperation(*pages, "DR", "2000.00");
    EXPECT_EQ(pages->Field("out_balance"), QStringLiteral("-600.00"));
    // Starts a new round of checking, which comes before SyntaxCheck wherever the tests read the
    // reported messages.
    OrderSyntaxChecker().BeginChecking();
    pages->extract->SyntaxCheck(doc.DocId);
    EXPECT_TRUE(Reported().contains(QStringLiteral("Значение поля \"Исходящий остаток по счету\" отрицательное @1")))
        << Reported().join(QLatin1Char('\n')).toStdString();
    // the operation list's errors are the extract page's too
    for (const QString& text : Reported())
        EXPECT_TRUE(text.endsWith(QStringLiteral(" @1"))) << text.toStdString();

    // a deleted operation changes the totals again
    ASSERT_TRUE(rows.Locate(QStringLiteral("oper_sum"), QStringLiteral("2000.00")));
    // Delete acts on the current row, which is why the row of 2000.00 is located first and a
    // failed search ends the test. AfterChange must follow, and the balance returns from -600 to
    // 1400.
    rows.Delete();
    deposit.AccountOperationListFrame->AfterChange();
    EXPECT_EQ(pages->Field("out_balance"), QStringLiteral("1400.00"));
    EXPECT_EQ(pages->Field("records"), QStringLiteral("3"));
    QLocale::setDefault(before);
}

// Adds the operation editor to the extract fixture. The form works directly on the list's query,
// so the tests change a field or a control and read the same current row back.
class FkOperationEditorTest : public FkExtractPagesTest
{
protected:
    // A new operation of the list in its editor.
    std::unique_ptr<TFkotchAccountOperationForm> NewOperation(ExtractPages& pages)
    {
        // The new row has to be current before the form gets the query, because the form fills and
        // watches the row it finds there.
        pages.Deposit().AccountOperationListFrame->AddRecordWithKeys();
        auto form = std::make_unique<TFkotchAccountOperationForm>();
        form->SetDataSet(&pages.Deposit().AccountOperationsQuery());
        return form;
    }
    // Reads the query's current row, which is the one the form edits as long as nothing moves the
    // cursor.
    QString Op(ExtractPages& pages, const char* column)
    {
        return pages.Deposit().AccountOperationsQuery().FieldByName(QLatin1String(column)).AsString();
    }
    void Choose(TFkotchAccountOperationForm& form, int index)
    {
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex. The
        // signal is therefore sent by hand, so that the form reacts as it would to a click.
        form.OperationTypeComboBox->setCurrentIndex(index);
        emit form.OperationTypeComboBox->activated(index);
    }
    // Writes to the field and not to a control, so the form has to notice the change through the
    // data set.
    void SetOp(ExtractPages& pages, const char* column, const QVariant& value)
    {
        pages.Deposit().AccountOperationsQuery().FieldByName(QLatin1String(column)).SetValue(value);
    }
};

TEST_F(FkOperationEditorTest, TheTypeFillsCodeClassificationAndPurpose)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    auto form = NewOperation(*pages);
    // The contract's number and date come before the type, so the purpose composed on the choice
    // can already quote both.
    SetOp(*pages, "dep_docnum", QStringLiteral("D-17"));
    SetOp(*pages, "dep_docdate", QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // Item 0 is the placement and item 1 the return. Choosing one writes its type text, line code,
    // classification code and purpose into the row.
    Choose(*form, 0);
    EXPECT_EQ(Op(*pages, "line_type"), QStringLiteral("Размещение (зачисление)"));
    EXPECT_EQ(Op(*pages, "line_code"), QStringLiteral("KA"));
    EXPECT_EQ(Op(*pages, "kbk_code"), QStringLiteral("10001061001010001510"));
    EXPECT_EQ(Op(*pages, "oper_purpose"),
              QStringLiteral("Перечисление средств федерального бюджета на банковские депозиты согласно договору от "
                             "01.02.2026 № D-17 и Постановлению Правительства РФ от 24.12.2011г. № 1121"));
    // the contract changed: the purpose follows
    SetOp(*pages, "dep_docnum", QStringLiteral("D-18"));
    EXPECT_TRUE(Op(*pages, "oper_purpose").contains(QStringLiteral("№ D-18")));
    // a return: the other standard code
    Choose(*form, 1);
    EXPECT_EQ(Op(*pages, "line_code"), QStringLiteral("DR"));
    // The placement's standard code, ending in 1510, gives way to the return's, ending in 1610. A
    // standard code may be replaced because the user did not type it.
    EXPECT_EQ(Op(*pages, "kbk_code"), QStringLiteral("10001061001010001610"));
    EXPECT_TRUE(Op(*pages, "oper_purpose").startsWith(QStringLiteral("Возврат средств")));
    // a classification code typed by hand stays
    SetOp(*pages, "kbk_code", QStringLiteral("18210101010011000110"));
    Choose(*form, 0);
    EXPECT_EQ(Op(*pages, "line_code"), QStringLiteral("KA"));
    // The line code follows the type again, but the classification code is neither of the two
    // standard ones, so it counts as the user's and stays.
    EXPECT_EQ(Op(*pages, "kbk_code"), QStringLiteral("18210101010011000110"));
    // a purpose the user wrote survives a change of type and of contract
    SetOp(*pages, "oper_purpose", QStringLiteral("Своё назначение"));
    // A purpose that differs from the composed text marks the memo as edited, even though it
    // arrived through the field. From then on neither the type nor the contract composes it anew.
    EXPECT_TRUE(form->PurposeMemoEdited());
    Choose(*form, 1);
    SetOp(*pages, "dep_docnum", QStringLiteral("D-19"));
    EXPECT_EQ(Op(*pages, "oper_purpose"), QStringLiteral("Своё назначение"));
    EXPECT_EQ(Op(*pages, "line_code"), QStringLiteral("DR"));
    // the sum edit writes its value
    TypeIntoEdit(form->OperationSumEdit, QStringLiteral("1234") + QLocale().decimalPoint() + QStringLiteral("5"));
    // The text was typed with the locale's own decimal separator, so the test does not depend on
    // the machine's settings. The stored form has a point and two decimals: 1234.50.
    EXPECT_EQ(Op(*pages, "oper_sum"), QStringLiteral("1234.50"));
    PagePicture(*form, QStringLiteral("fk-operation-editor.png"), QSize(720, 520));
}

TEST_F(FkOperationEditorTest, AnOperationOpenedWithItsPurposeKeepsIt)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    auto form = NewOperation(*pages);
    // Prepares the row as if it had been read from a file. The purpose comes after the type, so
    // nothing the first form does on the type change can overwrite it.
    SetOp(*pages, "line_type", QStringLiteral("Возврат"));
    SetOp(*pages, "oper_purpose", QStringLiteral("Из файла"));
    SetOp(*pages, "line_code", QStringLiteral("DR"));
    // The first form goes away before the second is made, so two editors do not react to the same
    // query at once and the flag checked below is the new form's own.
    form.reset();
    form = std::make_unique<TFkotchAccountOperationForm>();
    form->SetDataSet(&pages->Deposit().AccountOperationsQuery());
    EXPECT_TRUE(form->PurposeMemoEdited());
    // A changed contract would recompose a purpose the form regards as its own, so the unchanged
    // text proves that the existing one was recognised on opening.
    SetOp(*pages, "dep_docnum", QStringLiteral("D-1"));
    EXPECT_EQ(Op(*pages, "oper_purpose"), QStringLiteral("Из файла"));
}

TEST_F(FkOperationEditorTest, TheNextOperationStartsFromTheLastOnesValues)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    TFkotchAccountOperationListFrame& list = *pages->Deposit().AccountOperationListFrame;
    // the values of an operation confirmed in its editor are kept
    list.AddRecordWithKeys();
    SetOp(*pages, "corr_acc", QStringLiteral("30101810400000000225"));
    SetOp(*pages, "line_type", QStringLiteral("Возврат"));
    SetOp(*pages, "separate_acc", QStringLiteral("12345678901"));
    SetOp(*pages, "dep_docnum", QStringLiteral("D-7"));
    SetOp(*pages, "dep_docdate", QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    // Finishes this row before NewOperation adds the next one to the same query.
    pages->Deposit().AccountOperationsQuery().Post();
    // The settings that the editor leaves on confirmation are written by hand, since no dialog is
    // confirmed here. The date is kept as day.month.year text, so 4 March 2026 is "04.03.2026".
    for (const auto& [setting, value] : {std::pair{"4FKOTCHLastCorrAccount", "30101810400000000225"},
                                         std::pair{"4FKOTCHLastOperationType", "Возврат"},
                                         std::pair{"4FKOTCHLastSeparateAccount", "12345678901"},
                                         std::pair{"4FKOTCHLastDepositDocNum", "D-7"},
                                         std::pair{"4FKOTCHLastDepositDocDate", "04.03.2026"}})
        ParamStore()->SetPBNS(QLatin1String(setting), QString::fromUtf8(value));
    auto form = NewOperation(*pages);
    EXPECT_EQ(Op(*pages, "corr_acc"), QStringLiteral("30101810400000000225"));
    EXPECT_EQ(Op(*pages, "line_type"), QStringLiteral("Возврат"));
    EXPECT_EQ(Op(*pages, "separate_acc"), QStringLiteral("12345678901"));
    EXPECT_EQ(Op(*pages, "dep_docnum"), QStringLiteral("D-7"));
    // The sum is not carried over: each operation starts at zero, whatever the last one held.
    EXPECT_EQ(Op(*pages, "oper_sum"), QStringLiteral("0.00"));
    // its type filled it on opening, the purpose from the carried contract
    EXPECT_EQ(Op(*pages, "line_code"), QStringLiteral("DR"));
    // The carried type "Возврат" is applied without a choice in the combo box, which gives the
    // return's line code and its standard classification code.
    EXPECT_EQ(Op(*pages, "kbk_code"), QStringLiteral("10001061001010001610"));
    EXPECT_TRUE(Op(*pages, "oper_purpose").contains(QStringLiteral("договору от 04.03.2026 № D-7")))
        << Op(*pages, "oper_purpose").toStdString();
}

TEST_F(FkOperationEditorTest, FieldsOfFixedLengthAreChecked)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    auto form = NewOperation(*pages);
    // Both values are far shorter than the 20-digit account and the 11-digit personal account used
    // in the test before this one. Two wrong fields in one check show that the first error does
    // not hide the second.
    SetOp(*pages, "corr_acc", QStringLiteral("123"));
    SetOp(*pages, "separate_acc", QStringLiteral("1"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(form->SyntaxCheck());
    // The messages are joined so that one search covers them all, and a failure prints everything
    // that was reported.
    const QString reported = Reported().join(QLatin1Char('\n'));
    EXPECT_TRUE(reported.contains(
        QStringLiteral("Значение поля не соответствует допустимому формату поля <Номер корреспондирующего счета>")))
        << reported.toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("Значение поля не соответствует допустимому формату поля <Лицевой счет>")));
}

TEST_F(FkExtractPagesTest, TheFileNameFollowsSenderAndExtractDateAndIsSavedInLowerCaseXml)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    TKVBBatchQuery& body = pages->Body();
    body.FieldByName(QStringLiteral("sender_name")).SetAsString(QStringLiteral("Банк/Тест: 2"));
    // The slash and the colon are dropped and the space becomes "_", so "Банк/Тест: 2" turns into
    // "БанкТест_2". Only the file name is cleaned; the sender's name itself is untouched.
    EXPECT_EQ(pages->Field("doc_name"), QStringLiteral("БанкТест_2_2026_12_16_2026_12_16_14_25.xml"));
    // the sender's name is the credit institution's
    EXPECT_EQ(pages->Field("acc_owner"), QStringLiteral("Банк/Тест: 2"));
    body.FieldByName(QStringLiteral("select_date")).SetValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    // Only the first date changes, to 2026_12_01. The second date and the time belong to the
    // document and stay.
    EXPECT_EQ(pages->Field("doc_name"), QStringLiteral("БанкТест_2_2026_12_01_2026_12_16_14_25.xml"));
    // A field that has no part in the name must not cause a new one.
    body.FieldByName(QStringLiteral("sender_doc_id")).SetAsString(QStringLiteral("X-1"));
    EXPECT_EQ(pages->Field("doc_name"), QStringLiteral("БанкТест_2_2026_12_01_2026_12_16_14_25.xml"));
    // the check takes the time anew
    m_clock.set(QDateTime(QDate(2026, 12, 17), QTime(8, 5, 0)));
    OrderSyntaxChecker().BeginChecking();
    pages->extract->SyntaxCheck(doc.DocId);
    // The document's part moves to 17 December, 08:05, with leading zeros, while the extract date
    // of 1 December stays.
    EXPECT_EQ(pages->Field("doc_name"), QStringLiteral("БанкТест_2_2026_12_01_2026_12_17_08_05.xml"));
    // a name ending in ".XML" gets ".xml"
    body.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("extract.XML"));
    // The comparison of the ending is case-sensitive, so ".XML" does not count as the extension
    // and ".xml" is appended: "extract.XML" is stored as "extract.XML.xml".
    Save(*pages);
    EXPECT_EQ(Scalar(QStringLiteral("select doc_name from tranzit_4fkotch where tranzit_doc_id = %1").arg(doc.TranzitDocId))
                  .toString(),
              QStringLiteral("extract.XML.xml"));
    // an empty name is refused before saving
    body.FieldByName(QStringLiteral("doc_name")).SetAsString(QString());
    QString error;
    // ValidCheck is the last gate before saving. It refuses by returning false and puts the text
    // for the user into its argument.
    EXPECT_FALSE(pages->extract->ValidCheck(error));
    EXPECT_EQ(error, QStringLiteral("Наименование файла не может быть пустым."));
}

TEST_F(FkExtractPagesTest, TheBlocksReportTheirErrorsOnTheExtractPage)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    TKVBBatchQuery& body = pages->Body();
    // The errors come from different places: a wrong code in the sender block, a wrong account in
    // the deposit block, and an operation list left empty. They must all end up under the extract
    // page's number.
    body.FieldByName(QStringLiteral("sender_id")).SetAsString(QStringLiteral("SHORT"));
    body.FieldByName(QStringLiteral("account")).SetAsString(QStringLiteral("123"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(pages->extract->SyntaxCheck(doc.DocId), etError);
    const QStringList reported = Reported();
    for (const char* text : {"Значение поля не соответствует допустимому формату поля <ЭДО-код Участника> @1",
                             "Значение поля не соответствует допустимому формату поля <Лицевой счет кредитной "
                             "организации> @1",
                             "Необходимо указать операции по кредитной организации @1"})
        EXPECT_TRUE(reported.contains(QString::fromUtf8(text))) << text << "\n" << reported.join(QLatin1Char('\n')).toStdString();
    // The ending is checked on all the messages, including those not listed above, so a block that
    // reports under another page number is noticed.
    for (const QString& text : reported)
        EXPECT_TRUE(text.endsWith(QStringLiteral(" @1"))) << text.toStdString();
}

TEST_F(FkExtractPagesTest, AFileNameWithForbiddenCharactersIsReportedOnItsEdit)
{
    // An editable extract renames its file at the check; a stored name is checked as it stands.
    const TCreatedTranzitDoc doc = NewExtract();
    {
        // Opening and saving creates the row that the update below changes. The inner scope closes
        // the editable pages before the document is opened again.
        auto pages = Open(doc);
        Save(*pages);
    }
    // The name is changed behind the pages' back. In an editable extract the check would compose a
    // fresh name and the forbidden characters would be gone before they were looked at.
    Exec(QStringLiteral("update tranzit_4fkotch set doc_name = 'a:b|c.xml' where tranzit_doc_id = %1").arg(doc.TranzitDocId));
    auto pages = Open(doc, true);
    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(pages->extract->SyntaxCheck(doc.DocId), etError);
    EXPECT_TRUE(Reported().contains(
        QStringLiteral("Поле \"Наименование файла\" содержит недопустимые символы (\\/:*?\"<>|) @1")))
        << Reported().join(QLatin1Char('\n')).toStdString();
    // Checking a read-only extract reports the stored name but does not replace it.
    EXPECT_EQ(pages->Field("doc_name"), QStringLiteral("a:b|c.xml"));
}

TEST_F(FkExtractPagesTest, AReadOnlyExtractOpensNothingEditableAndSavesNothing)
{
    const TCreatedTranzitDoc doc = NewExtract();
    {
        auto pages = Open(doc);
        // One operation and the extract row are saved first, so the read-only opening has
        // something to show and something it must not change.
        AddOperation(*pages, "KA", "10.00");
        Save(*pages);
    }
    auto pages = Open(doc, true);
    TFkotchContainerFrame& page = *pages->extract;
    // Both queries are locked, the extract row's and the operations', and the list frame is told
    // as well.
    EXPECT_EQ(page.tblOrder().LockType(), ltReadOnly);
    EXPECT_EQ(pages->Deposit().AccountOperationsQuery().LockType(), ltReadOnly);
    EXPECT_TRUE(pages->Deposit().AccountOperationListFrame->ReadOnly());
    // Goes through the line edits of all four blocks, so a field added later is covered too. Being
    // disabled is accepted as well as being read-only.
    for (int i = 0; i < page.DocumentFramesCount(); ++i)
        for (auto* edit : page.DocumentFrame(i)->findChildren<QLineEdit*>())
            EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled()) << edit->objectName().toStdString();
    EXPECT_FALSE(page.IsModified());
    // Saving a read-only page must be harmless: the one operation is neither stored a second time
    // nor removed.
    page.UpdateEdit();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from tranzit_4fkotch_account_operations where tranzit_doc_id = %1")
                        .arg(doc.TranzitDocId)),
              1);
}

TEST_F(FkExtractPagesTest, AnExtractOfOneReadyFileUsesTheFileTableAndNeedsExactlyOneFile)
{
    const TCreatedTranzitDoc doc = NewExtract();
    const QString ready = m_files.write(QStringLiteral("ready.xml"), "<SPCEX_DOC/>");
    {
        // a document whose file came ready: no extract row is made for it
        params.SetPBNI(QStringLiteral("DocID"), doc.DocId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNI(QStringLiteral("TranzitDocId"), doc.TranzitDocId);
        // The file page is used alone, without the extract page, so no extract row is composed.
        // Saving it with one file is what makes the next opening treat the document as one with a
        // ready file.
        TTranzitExtractForFK file(TranzitFilePageDescription());
        file.DocParamStore = &params;
        file.OpenBodyOrder(doc.DocId);
        file.Files().Add(ready, QStringLiteral("ready.xml"), QStringLiteral("TRNZT_FILE"));
        file.UpdateEdit();
    }
    auto pages = Open(doc);
    // The mode is found out from what is stored: a file is there and no extract row. The file
    // table is then enabled, the extract page is disabled and its query stays empty.
    EXPECT_TRUE(pages->file->FileTableInUse());
    EXPECT_TRUE(pages->file->frmFiles->isEnabled());
    EXPECT_FALSE(pages->extract->isEnabled());
    EXPECT_TRUE(pages->Body().IsEmpty());
    QString error;
    EXPECT_TRUE(pages->file->ValidCheck(error)) << error.toStdString();
    // two files, or none, are refused
    pages->file->Files().Add(ready, QStringLiteral("second.xml"), QStringLiteral("TRNZT_FILE"));
    // ValidCheck reports through this string, so it is emptied before each use; otherwise an
    // earlier text could pass for a new one.
    error.clear();
    EXPECT_FALSE(pages->file->ValidCheck(error));
    EXPECT_EQ(error, QStringLiteral("Документ должен содержать один файл."));
    // The higher index is removed first, so the remaining file keeps index 0.
    pages->file->Files().Remove(1);
    pages->file->Files().Remove(0);
    error.clear();
    EXPECT_FALSE(pages->file->ValidCheck(error));
    EXPECT_EQ(error, QStringLiteral("Документ должен содержать один файл."));
    // the extract page neither checks nor saves
    OrderSyntaxChecker().BeginChecking();
    // The row is empty, and an active page would report missing values. Success shows that the
    // disabled page skips its checks.
    EXPECT_EQ(pages->extract->SyntaxCheck(doc.DocId), etSuccess);
    error.clear();
    EXPECT_TRUE(pages->extract->ValidCheck(error));
}

TEST_F(FkExtractPagesTest, AComposedExtractHidesTheFileTable)
{
    const TCreatedTranzitDoc doc = NewExtract();
    auto pages = Open(doc);
    // No ready file was stored for this document, so the extract is composed on its own page and
    // the two pages swap roles compared with the test before.
    EXPECT_FALSE(pages->file->FileTableInUse());
    EXPECT_FALSE(pages->file->frmFiles->isEnabled());
    EXPECT_TRUE(pages->extract->isEnabled());
    QString error;
    // The file list is empty, yet the page is valid: the rule of exactly one file holds only while
    // the file table is in use.
    EXPECT_TRUE(pages->file->ValidCheck(error)) << error.toStdString();
    // the envelope, the storing, the transfer agent and the validity are not the user's to change
    for (const char* column : {"STORE_IN_KVB", "ENCRYPTED", "TRANSFER_AGENT_CONTRACT", "MAX_DELIVERY_TIME"})
        EXPECT_TRUE(pages->file->Checks().CheckIsDefine(QLatin1String(column), ctReadOnly)) << column;
    PagePicture(*pages->extract, QStringLiteral("fk-extract-page.png"), QSize(1100, 900));
}

} // namespace
