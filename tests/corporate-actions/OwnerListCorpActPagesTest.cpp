// The corporate action's pages on a copy of the chain's database: its rests
// with their check marks, red rows and accounts; the unregistered data with
// its entries, error codes and the owners' codes published; the documents
// page's rest correction, its refusals, its one transaction and the archive
// that would write outside its folder.
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/ReportViews.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/model/DBOrder62.h"
#include "pages/corporate-actions/ownerlists/OwnerListCorpActPages.h"
#include "pages/corporate-actions/ownerlists/OwnerListRestCorrection.h"

#include "../pages/OrderPageTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QFileInfo>

#include <memory>

namespace {

// The page as it is shown, kept where the pictures of the pages go when asked for.
void CorpActPicture(QWidget& page, const QString& name)
{
    // Without the variable the helper returns at once, so an ordinary run neither shows a window
    // nor writes a file.
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // A fixed size keeps pictures from different runs comparable.
    page.resize(1000, 700);
    page.show();
    // Showing a widget only queues its layout and paint work. Running the queue first lets the
    // grab catch the finished page.
    QApplication::processEvents();
    // The folder has to exist already, because saving a picture does not create it.
    page.grab().save(folder + QLatin1Char('/') + name);
    page.hide();
}

// Handed to AddEditOrder for the order that the first unregistered-data report answers.
constexpr int kCorpActOrder62 = 503;

// The report engine as the document manager calls it: what it was asked to
// show, and whether as a preview or printed at once.
class TRecordingReportViews final : public IReportViews
{
public:
    // Only the file's name is kept, so the expected text does not depend on the folder the report
    // was unpacked into. The flag is written as a number: 0 for printing at once, 1 for a preview.
    void ShowReportFile(const QString& reportFile, const QString&, const QString&, bool preview, QObject*, bool,
                        bool) override
    {
        calls << QStringLiteral("%1 preview=%2").arg(QFileInfo(reportFile).fileName()).arg(preview);
    }
    // This and the overrides below do nothing. A call that went to one of them by mistake would
    // show up as an entry missing from calls.
    void ExportReportFile(const QString&, const QString&, const QString&, bool, bool) override {}
    void OpenCA014Report(int) override {}
    void OpenGS642Report(int) override {}
    void OpenIS4A1Report(int, const QString&) override {}
    void ShowTradeSessionReport(int, const QString&, int) override {}
    void ShowGraphicDoc(const QString&) override {}
    void ShowReestrReport(int) override {}
    // Filled in the order of the calls, so a comparison with it checks their sequence and number
    // too.
    QStringList calls;
};

// Common ground for the page tests: corporate action 9201 with its own document, one notification
// pointing to it and three rests. Open brings up a page on that document, while RestValue,
// MainRests and Status read the tables directly, so a test can tell what was stored from what the
// page merely shows.
class OwnerListCorpActPagesTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function. Without this check
        // the inserts below would run with no prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // OLNREQUIRED is the starting status that a successful correction moves to OLNEW, so an
        // unchanged status is visible in the tests of failure.
        caDoc = AddDoc(QStringLiteral("CORPACT"), QStringLiteral("OLNREQUIRED"), QStringLiteral("KD-1"));
        // The report number 44 and its date feed the "обновлено" label that the rests page is
        // checked for.
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code, "
                            "rep_num, rep_date) values (9201, %1, 'CA-201', 'DSCL', '44', timestamp '2026-03-09')")
                 .arg(caDoc));
        // The notification is a document of its own. It is tied to the action by corp_action_id,
        // and its reports row makes it a report as well.
        adviceDoc = AddDoc(QStringLiteral("OLADVICE"), QStringLiteral("RCVD"), QStringLiteral("UV-1"));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, reference, c_t_code) values "
                            "(%1, 9201, 'CA-201', 'DSCL');"
                            "insert into reports (doc_id, report_id, out_form) values (%1, 700, 'GS001')")
                 .arg(adviceDoc));
        // A checked rest a later notification changed, and a checked one on a sub-account.
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "section_code, security_c, rest, compared, rest_change) values "
                            "(92011, 9201, '1', 'ML0000000001', null, 'SEC1', '100', 'N', 'Y'), "
                            "(92012, 9201, '1', 'MS0000000002', '00000000000000001', 'SEC1', '50', 'Y', 'N'), "
                            "(92013, 9201, '2', 'MS0000000002', null, 'SEC1', '5', 'N', 'N')"));
    }

    // The placeholders are numbered, so %3 may stand before %2 in the statement: the arguments are
    // still type, status and number. The three-argument form replaces them in one pass, so a
    // percent sign inside a value is not expanded again. The new key comes back from the insert
    // itself.
    int AddDoc(const QString& type, const QString& status, const QString& number)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-11-20 10:00:00', '%1', '%3', "
                                     "'%2', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(type, status, number))
            .toInt();
    }

    // Brings a page up in a fixed order: parameters, construction from the description with the
    // given id, the parameter store, then the body and the showing. The page is returned already
    // filled. It holds a pointer to the fixture's params, so it must not outlive the test.
    template <class Page>
    std::unique_ptr<Page> Open(const QString& id)
    {
        // The document goes in twice, here as a parameter and below as the argument of
        // OpenBodyOrder; the two must name the same document.
        params.SetPBNI(QStringLiteral("DocID"), caDoc);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        auto page = std::make_unique<Page>(OwnerListCorpActDescription(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(caDoc);
        page->Showing();
        return page;
    }

    // Reads the stored value past the page and its list, so a change made only on the screen would
    // not satisfy a check. The column name becomes part of the statement and has to be a real
    // column of the rests table.
    QString RestValue(int id, const char* column)
    {
        return Scalar(QStringLiteral("select %1 from ol_corp_action_rests where ol_carest_id = %2")
                          .arg(QString::fromLatin1(column))
                          .arg(id))
            .toString();
    }

    // Describes each rest of type 1 as account:security:rest:compared, for example
    // ML0000000001:SEC1:100:N. Keys are left out on purpose, since replaced rests are new rows.
    QStringList MainRests()
    {
        QStringList rests;
        QSqlQuery q(db());
        // Sorting by the joined text makes two lists comparable whatever order the rows were
        // inserted in.
        q.exec(QStringLiteral("select depo_acc_c || ':' || security_c || ':' || rest || ':' || compared from "
                              "ol_corp_action_rests where corp_action_id = 9201 and rest_type = '1' order by 1"));
        while (q.next())
            rests << q.value(0).toString();
        return rests;
    }

    QString Status() { return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(caDoc)).toString(); }

    // The notification's tables in a folder: crprests.dbf with the rests given, loadreg.dbf with the provision.
    void WriteTables(const QString& folder, const std::vector<QVector<QVariant>>& rests, const QString& provision,
                     int restWidth = 39)
    {
        TDbfCreate create;
        // Each description reads name, type, width and decimals. The rows passed in must follow
        // this column order: rest type, account, security, rest. The width of REST is a parameter
        // so that a test can store a value too long for the database yet whole in the file.
        create.CreateFields() = {QStringLiteral("REST_TYPE;C;1;0"), QStringLiteral("DEPO_ACC_C;C;12;0"),
                                 QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("REST;C;%1;0").arg(restWidth)};
        create.CreateTable(QDir(folder).filePath(QStringLiteral("crprests.dbf")), true, rests);
        TDbfCreate load;
        load.CreateFields() = {QStringLiteral("PROVISION;C;1;0")};
        // One record with one column: the provision that decides the status after the correction.
        load.CreateTable(QDir(folder).filePath(QStringLiteral("loadreg.dbf")), true, {{provision}});
    }

    int caDoc = 0;
    int adviceDoc = 0;
    // The pages read and publish their parameters here, which lets a test see what a page hands on
    // to others.
    TParamStore params;
    // Must stay declared before messageScope, which is built on it. Members are destroyed in
    // reverse order, so the scope ends while the service still exists.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// The correction commits or rolls back its own transaction: a database of its
// own, and the program's parameters for the status journal.
class OwnerListRestCorrectionTest : public OwnerListCorpActPagesTest
{
protected:
    // Because the correction really commits, rows it leaves behind must not reach tests that share
    // a database.
    bool sharesDatabase() const override { return false; }

    // The base goes first: it creates the documents and rests, and may skip the test.
    void SetUp() override
    {
        OwnerListCorpActPagesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settings file lies in the test's own temporary folder, so no real settings are read
        // or changed.
        SetParamStore(std::make_unique<TZELTParamStore>(work.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        ParamStore()->SetPBNI(QStringLiteral("UserID"), 1);
    }

    // The program-wide store is dropped before the fixture's members go, while the folder holding
    // its file still exists. GoogleTest also calls TearDown when SetUp stopped early, so the reset
    // comes without a condition.
    void TearDown() override
    {
        SetParamStore(nullptr);
        OwnerListCorpActPagesTest::TearDown();
    }

    // Holds the settings file and the files a test creates, and is removed together with the
    // fixture.
    QTemporaryDir work;
};

// Follows row 92011 through two clicks. It starts with compared N and rest_change Y; the first
// click gives Y and N, the second N and N. The check mark returns to its first value, but the mark
// of a changed rest does not come back.
TEST_F(OwnerListCorpActPagesTest, TheRestsShowTheirAccountsAndChangedRowsAndTwoClicksGiveTheMarkBack)
{
    auto page = Open<TfrmOLCorpActRest>(QStringLiteral("ol_corpact_rest"));
    EXPECT_EQ(page->TabName, QStringLiteral("Актуальные остатки"));
    auto* updated = page->Control<QLabel>(QStringLiteral("lbUpdated"));
    EXPECT_EQ(updated->text(), QStringLiteral("(обновлено на основе уведомления (отчета) № 44 от 09.03.2026)"));
    EXPECT_FALSE(updated->isHidden());
    auto* grid = page->Control<TFiltereddxDBGrid>(QStringLiteral("grRest1"));
    TDataSet* rows = grid->DataSet();
    ASSERT_NE(rows, nullptr);
    // Two of the three prepared rests: 92013 has type 2 and does not belong in this list.
    ASSERT_EQ(rows->RecordCount(), 2);
    rows->First();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("depo_acc_c")).DisplayText(), QStringLiteral("ML0000000001"));
    // Row numbers count from 0 in the list's order, apart from the current record. Row 0 is 92011,
    // the one stored with rest_change Y.
    EXPECT_TRUE(page->RowChanged(0));
    EXPECT_EQ(page->RowTooltip(0), QStringLiteral("Уже сверенный остаток изменился в соответствии с принятым уведомлением"));
    rows->Next();
    // The joined account comes from the display text, which adds section_code to depo_acc_c after
    // a slash.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("depo_acc_c")).DisplayText(),
              QStringLiteral("MS0000000002/00000000000000001"));
    EXPECT_FALSE(page->RowChanged(1));
    EXPECT_TRUE(page->RowTooltip(1).isEmpty());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("compared")).DisplayLabel(), QStringLiteral("Сверено"));

    CorpActPicture(*page, QStringLiteral("ol_corpact_rest.png"));
    // The click acts on the current record, and the checks above left the list on the second one.
    rows->First();
    page->ToggleCompared(QStringLiteral("grRest1"));
    EXPECT_EQ(RestValue(92011, "compared"), QStringLiteral("Y"));
    EXPECT_EQ(RestValue(92011, "rest_change"), QStringLiteral("N"));
    // The list is asked for again after the click instead of reusing the earlier pointer, and it
    // must stand on the same key.
    EXPECT_EQ(page->List(QStringLiteral("grRest1"))->FieldByName(QStringLiteral("ol_carest_id")).AsInteger(), 92011)
        << "the list is back on the row clicked";
    EXPECT_FALSE(page->RowChanged(0)) << "a rest checked again no longer stands out";
    page->ToggleCompared(QStringLiteral("grRest1"));
    EXPECT_EQ(RestValue(92011, "compared"), QStringLiteral("N"));
    // Unchecking must not bring the red row back: the change was acknowledged by the first click.
    EXPECT_EQ(RestValue(92011, "rest_change"), QStringLiteral("N"));
    EXPECT_EQ(RestValue(92012, "compared"), QStringLiteral("Y")) << "another row is untouched";
    page->CloseData();
}

// Two reports are set up, one answering an order and one without. Choosing a report must change
// three things together: the rows listed, the owners' codes in the parameters and the order's
// document id beside them.
TEST_F(OwnerListCorpActPagesTest, TheUnregisteredDataListEachCheckListAndPublishEveryOwnersCode)
{
    // The entry's caption is taken from this order: its contr_d_id and createdate become "№ OUT-5
    // от 03.11.2026".
    const int order = AddEditOrder(kCorpActOrder62, QStringLiteral("O-62"));
    Exec(QStringLiteral("update orders set contr_d_id = 'OUT-5', createdate = timestamp '2026-11-03' where doc_id = %1")
             .arg(order));
    const int answered = AddDoc(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("R-1"));
    const int alone = AddDoc(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("R-2"));
    // The first report carries the number IGNORED next to its order, which proves that the order's
    // own number wins. The second has no order, so R-9 and repl_to_da are used. Entry 4 has result
    // S and must be left out; codes 123, 12 and 123 test repeats and partial matches.
    Exec(QStringLiteral("insert into reports (doc_id, report_id, order_doc_id, order_reg_no, repl_to_da) values "
                        "(%1, 701, %2, 'IGNORED', null), (%3, 702, null, 'R-9', timestamp '2026-11-05');"
                        "insert into ol_corp_action_cklst (corp_action_id, doc_id, ol_cacklst_id, report_id, result, "
                        "shareholde, name, error_code, processed) values "
                        "(9201, %1, 1, 701, 'E', '123', 'Иванов', 7, 'N'), "
                        "(9201, %1, 2, 701, 'E', '12', 'Петров', 1234, 'Y'), "
                        "(9201, %1, 3, 701, 'E', '123', 'Иванов', 42, 'N'), "
                        "(9201, %1, 4, 701, 'S', '5', 'Принят', null, 'N'), "
                        "(9201, %3, 5, 702, 'E', '77', 'Сидоров', 3, 'N')")
             .arg(answered)
             .arg(order)
             .arg(alone));
    auto page = Open<TfrmOLCorpActUnregListView>(QStringLiteral("ol_corpact_unreg"));
    EXPECT_EQ(page->TabName, QStringLiteral("Незарегистрированные данные"));
    ASSERT_EQ(page->cbUnregisterList->count(), 2);
    // The newest report first; without an order, the report's own number and date.
    EXPECT_EQ(page->cbUnregisterList->itemText(0), QStringLiteral("№ R-9 от 05.11.2026"));
    // The first value stored with an entry is the order's document id, and -1 stands for a report
    // without an order.
    EXPECT_EQ(page->cbUnregisterList->itemData(0).toList().value(0).toInt(), -1);
    EXPECT_EQ(page->cbUnregisterList->itemText(1), QStringLiteral("№ OUT-5 от 03.11.2026"));
    // Opening the page already publishes the codes of the entry it starts on, before anyone
    // touches the combo box.
    EXPECT_EQ(params.GetPBNS(QStringLiteral("ShareholderCodes")), QStringLiteral("77"));
    EXPECT_EQ(params.GetPBNI(QStringLiteral("ShListOrderDocId")), -1);

    // Changing the index must be enough to refill the list and publish again; no handler is called
    // by hand here.
    page->cbUnregisterList->setCurrentIndex(1);
    TDataSet* rows = page->Control<TFiltereddxDBGrid>(QStringLiteral("grdUnregisterList"))->DataSet();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->RecordCount(), 3) << "only the errors are listed";
    QStringList codes;
    // The codes are read in list order, which follows the entries and not the size of the code: 7,
    // 1234 and 42 appear as 007, 1234 and 042.
    for (rows->First(); !rows->Eof(); rows->Next())
        codes << rows->FieldByName(QStringLiteral("error_code_str")).DisplayText();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("007"), QStringLiteral("1234"), QStringLiteral("042")}));
    // Row 0 was stored with processed N and row 1 with Y.
    EXPECT_FALSE(page->RowProcessed(0));
    EXPECT_TRUE(page->RowProcessed(1));
    // "12" is an owner of its own beside "123".
    EXPECT_EQ(params.GetPBNS(QStringLiteral("ShareholderCodes")), QStringLiteral("123;12"));
    // The order's id has to change along with the codes; a leftover -1 would pair these owners
    // with no order.
    EXPECT_EQ(params.GetPBNI(QStringLiteral("ShListOrderDocId")), order);
    CorpActPicture(*page, QStringLiteral("ol_corpact_unreg.png"));
    page->CloseData();
}

TEST_F(OwnerListRestCorrectionTest, TheMainRestsAreReplacedFromTheNotificationAndTheListBecomesNew)
{
    QTemporaryDir folder;
    // The type 2 record between the two main ones must not turn up among the main rests.
    WriteTables(folder.path(),
                {{QStringLiteral("1"), QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("120")},
                 {QStringLiteral("2"), QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("9")},
                 {QStringLiteral("1"), QStringLiteral("ML0000000003"), QStringLiteral("SEC2"), QStringLiteral("7")}},
                QStringLiteral("Y"));
    ReplaceMainRestsFromFolder(9201, caDoc, folder.path());
    // The old rests are gone, including the checked MS0000000002 with 50. The account that stays
    // takes the new value, 120 instead of 100, and the imported rests start unchecked.
    EXPECT_EQ(MainRests(), (QStringList{QStringLiteral("ML0000000001:SEC1:120:N"),
                                        QStringLiteral("ML0000000003:SEC2:7:N")}));
    EXPECT_EQ(RestValue(92013, "rest"), QStringLiteral("5")) << "the other rest types stay";
    // The provision is Y and the status was OLNREQUIRED, the combination that makes the list new.
    EXPECT_EQ(Status(), QStringLiteral("OLNEW"));
}

TEST_F(OwnerListRestCorrectionTest, ACorrectionThatFailsMidwayLeavesTheRestsAndStatusAsTheyWere)
{
    // Taken before the call, since the failure is judged by comparing the whole set of main rests
    // with this one.
    const QStringList before = MainRests();
    QTemporaryDir folder;
    // The second rest does not fit the table's column: its insert fails after the first went in.
    WriteTables(folder.path(),
                {{QStringLiteral("1"), QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("120")},
                 {QStringLiteral("1"), QStringLiteral("ML0000000003"), QStringLiteral("SEC2"), QString(45, QLatin1Char('9'))}},
                QStringLiteral("Y"), 50);
    // Any exception will do, because the error comes from the database. What matters is that it
    // reaches the caller instead of being swallowed.
    EXPECT_ANY_THROW(ReplaceMainRestsFromFolder(9201, caDoc, folder.path()));
    // Equality here means the rollback undid the removal of the old rests as well as the first
    // insert.
    EXPECT_EQ(MainRests(), before);
    // The status belongs to the same transaction: a list must not become new while its rests are
    // the old ones.
    EXPECT_EQ(Status(), QStringLiteral("OLNREQUIRED"));
}

// Goes through the whole path from the stored file: the archive is attached to the notification,
// found through it and refused while being unpacked.
TEST_F(OwnerListRestCorrectionTest, AnArchiveEntryOutsideTheFolderRefusesTheCorrection)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("inner"));
    const QString inner = folder.filePath(QStringLiteral("inner"));
    WriteTables(inner, {{QStringLiteral("1"), QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("1")}},
                QStringLiteral("Y"));
    QFile escape(folder.filePath(QStringLiteral("x")));
    ASSERT_TRUE(escape.open(QIODevice::WriteOnly));
    escape.write("outside");
    // Closing writes the buffered bytes out, so the file can be opened again below as the source
    // of the entry.
    escape.close();
    // An archive whose entry names the folder above the one it is unpacked into.
    const QString archive = folder.filePath(QStringLiteral("advice.zip"));
    QFile body(archive);
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    QFile source(escape.fileName());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The entry's name is given apart from the source file, which is how a name with a parent step
    // gets into the archive.
    ZipStream(source, QStringLiteral("../x"), body);
    body.close();
    const int file = AddToFiles(archive, QStringLiteral("ZIP"), false, false);
    // The link with relation type REPORT ties the archive to the notification, whose id is all
    // that the correction is given.
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPORT')")
             .arg(adviceDoc)
             .arg(file));
    const QStringList before = MainRests();
    // The exact type matters: a failure for another reason, such as a missing table, would not
    // pass as this refusal.
    EXPECT_THROW(CorrectRestsFromAdvice(9201, caDoc, adviceDoc), EZipUnsafeEntry);
    EXPECT_EQ(MainRests(), before);
}

// Covers the life of the document behind the page: OnPageEnter provides it, a second entry reuses
// it, and destroying the page puts the earlier current document back. No list is registered here,
// so the filter stays empty.
TEST_F(OwnerListCorpActPagesTest, TheRegisteredListPageOwnsItsOwnerListAndReloadsOnlyAMarkedOne)
{
    // Remembered so that the last check can compare with what was current before the page, whether
    // or not that was null.
    TDBOrder62* before = CurrentDBOrder62();
    {
        auto page = Open<TfrmOLCorpActList>(QStringLiteral("ol_corpact_list"));
        EXPECT_EQ(page->TabName, QStringLiteral("Зарегистрированный в КВБ список"));
        page->OnPageEnter();
        ASSERT_NE(page->Document(), nullptr);
        EXPECT_EQ(CurrentDBOrder62(), page->Document());
        TDBOrder62* first = page->Document();
        // Entering again must not build a second document, which would replace the one already
        // loaded.
        page->OnPageEnter();
        EXPECT_EQ(page->Document(), first) << "entering again keeps the document";
        EXPECT_TRUE(page->pnReload->isHidden()) << "the corporate action carries no mark to reload";
        EXPECT_EQ(page->cbAccountFilter->count(), 0);
        // Without a reload mark the call ends in a message saying that the list is already loaded.
        page->ReloadRegisterList();
        EXPECT_EQ(messages.Texts().value(0), QStringLiteral("Список уже загружен"));
        page->CloseData();
    }
    // Checked outside the block, after the page's destructor has run.
    EXPECT_EQ(CurrentDBOrder62(), before) << "the page frees the document it made current";
}

TEST_F(OwnerListCorpActPagesTest, RestsAreCorrectedOnlyFromANotificationRowAnsweredYes)
{
    auto page = Open<TfrmOLCorpActDocs>(QStringLiteral("ol_corpact_docs"));
    EXPECT_EQ(page->TabName, QStringLiteral("Документы по КД"));
    const QStringList before = MainRests();
    // The notification's row, answered No.
    TKVBQuery* rows = page->List(QStringLiteral("grDocs"));
    ASSERT_NE(rows, nullptr);
    // The correction works on the current row, so the list has to stand on the notification first.
    ASSERT_TRUE(rows->Locate(QStringLiteral("doc_id"), adviceDoc));
    EXPECT_TRUE(page->CurrentIsNotification());
    // The answer is set beforehand because the question is asked inside CorrectRests, which does
    // not return until it has been answered.
    messages.Answer(IDNO);
    page->CorrectRests();
    // Two messages in this order: the question, then the refusal that follows the answer No.
    EXPECT_EQ(messages.Texts().value(0), RestCorrectionQuestion());
    EXPECT_EQ(messages.Texts().value(1), RestCorrectionRefusal());
    EXPECT_EQ(MainRests(), before);
    page->CloseData();
}

// Two lists registered for the corporate action: the account filter offers
// both and starts on the one whose second character is "L"; the owners shown
// follow the account chosen.
TEST_F(OwnerListCorpActPagesTest, TwoRegisteredListsAreShownOneAccountAtATime)
{
    // The MS list is inserted first, so finding ML first in the filter shows that the entries are
    // sorted. The lists have two owners and one, which makes a mix-up visible in the count as well
    // as in the codes.
    Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c, register_list_category) "
                        "values (92101, %1, 'MS0000000002', 'ADD'), (92102, %1, 'ML0000000001', 'ADD');"
                        "insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                        "shareholder_code, sh_dtl_code, name) values "
                        "(92201, 92101, 'ADD', 'S-1', 'S-1', 'Петров'), (92202, 92101, 'ADD', 'S-2', 'S-2', 'Сидоров'), "
                        "(92203, 92102, 'ADD', 'L-1', 'L-1', 'Иванов')")
             .arg(caDoc));
    auto page = Open<TfrmOLCorpActList>(QStringLiteral("ol_corpact_list"));
    page->OnPageEnter();
    ASSERT_NE(page->Document(), nullptr);
    ASSERT_EQ(page->cbAccountFilter->count(), 2);
    EXPECT_EQ(page->cbAccountFilter->itemText(0), QStringLiteral("ML0000000001"));
    EXPECT_EQ(page->cbAccountFilter->itemText(1), QStringLiteral("MS0000000002"));
    EXPECT_EQ(page->cbAccountFilter->currentText(), QStringLiteral("ML0000000001"));
    // Asks for the table anew on each call, so a table exchanged by the filter is not read through
    // an old pointer. With no table the list stays empty and the comparison fails instead of the
    // test crashing.
    const auto owners = [&] {
        QStringList codes;
        TDataSet* rows = page->frmShareholders->Tbl();
        if (!rows)
            return codes;
        for (rows->First(); !rows->Eof(); rows->Next())
            codes << rows->FieldByName(QStringLiteral("shareholder_code")).AsString();
        return codes;
    };
    // One owner and not three: the filter is already applied when the page is entered.
    EXPECT_EQ(owners(), QStringList{QStringLiteral("L-1")});
    page->cbAccountFilter->setCurrentIndex(1);
    // The handler is called directly after the index is set, so the owners below are those of
    // MS0000000002.
    page->AccountFilterChanged();
    EXPECT_EQ(owners(), (QStringList{QStringLiteral("S-1"), QStringLiteral("S-2")}));
    CorpActPicture(*page, QStringLiteral("ol_corpact_list.png"));
    page->CloseData();
}

// Print and preview of the documents page: the notification's report goes
// to the report engine printed at once or shown, and the list stays on it.
TEST_F(OwnerListRestCorrectionTest, TheDocumentsPagePrintsAndPreviewsTheRowsDocument)
{
    // Set in the program's store and not in the page's params, since the two are separate.
    ParamStore()->SetPBNS(QStringLiteral("report_templates"), work.filePath(QStringLiteral("templates")));
    QDir().mkpath(work.filePath(QStringLiteral("work")));
    QFile form(work.filePath(QStringLiteral("advice.rpt")));
    ASSERT_TRUE(form.open(QIODevice::WriteOnly));
    form.write("rpt");
    form.close();
    QFile archive(work.filePath(QStringLiteral("advice.zip")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    // Opened a second time, now for reading: the archive is packed from the bytes just written and
    // closed.
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    ZipStream(form, QStringLiteral("advice.rpt"), archive);
    archive.close();
    // The stored copy is what the page works from, so the archive must be closed before it is
    // added.
    const int file = AddToFiles(archive.fileName(), QStringLiteral("ZIP"), false, false);
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPORT')")
             .arg(adviceDoc)
             .arg(file));
    TRecordingReportViews views;
    // The previous engine is handed back so that it can be restored at the end; the recorder is a
    // local object and must not stay registered after it.
    IReportViews* before = SetReportViews(&views);
    auto page = Open<TfrmOLCorpActDocs>(QStringLiteral("ol_corpact_docs"));
    TKVBQuery* rows = page->List(QStringLiteral("grDocs"));
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(rows->Locate(QStringLiteral("doc_id"), adviceDoc));
    page->PrintCurrent(false);
    // Printing must leave the list on the same document, otherwise the preview that follows would
    // act on a different row.
    EXPECT_EQ(page->CurrentDocId(), adviceDoc) << "the list is found again on the row printed";
    page->PrintCurrent(true);
    EXPECT_EQ(page->CurrentDocId(), adviceDoc);
    // The name is advice.rpt and not advice.zip, so the report was unpacked before it reached the
    // engine. One entry per call also rules out a document shown twice.
    EXPECT_EQ(views.calls, (QStringList{QStringLiteral("advice.rpt preview=0"), QStringLiteral("advice.rpt preview=1")}));
    page->CloseData();
    SetReportViews(before);
}

} // namespace
