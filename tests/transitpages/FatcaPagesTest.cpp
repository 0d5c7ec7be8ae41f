// The FATCA questionnaire's pages on a copy of the chain's database: the
// questionnaire's file page with its registration block and its one-archive
// rule, the archive's file saved out of its stored package, and the tickets
// page listing and showing what the depository answered.
#include "pages/transit/fatca/FatcaAnketaPage.h"
#include "pages/transit/fatca/FatcaTicketsPage.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/XmlPreviews.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/TranzitFileTable.h"

#include "../pages/OrderPageTestSupport.h"
#include "PagePicture.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the questionnaire and ticket pages with the program's file dialogs and XML previews
// replaced by recording objects, so that no window waits for an answer. A test creates a
// questionnaire, opens a page on it through Open or OpenTickets, sets the dialog's chosen files or
// clicks a button, and then reads what the recorders, the tables and the temporary directory hold.
// Both openers fill the same parameter store before the page loads its document. Opening a second
// page on the same document shows what was really stored, as opposed to what the first page held
// in memory.
class TFatcaFileDialogs : public IFileDialogs
{
public:
    QStringList chosen;
    QString filter;
    QStringList OpenFiles(const QString&, const QString&, bool) override { return chosen; }
    QStringList OpenFilesWithFilter(const QString& f, const QString&, bool, int&) override
    {
        // The filter is kept so that a test can check which file masks the page offered.
        filter = f;
        return chosen;
    }
    // An empty name is what a cancelled dialog gives. The saving test passes its target path
    // directly instead.
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int&) override { return {}; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
};

// Records what it was asked to show, and whether the file was there then.
class TRecordingPreviews final : public IXmlPreviews
{
public:
    QString shown;
    QString footer;
    QByteArray body;
    void ShowHTMLPreview(const QString& fileName, const QString&, bool, const QString& pageFooter, const QString&,
                         QObject*) override
    {
        shown = fileName;
        footer = pageFooter;
        // The file is read during the call, because the page deletes its copy once the preview
        // returns and the test could no longer open it.
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            body = file.readAll();
    }
    void ShowHTMLFilePreview(const QString&) override {}
    void CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*) override {}
    void ShowISODocumentPreview(const QString&, bool, int) override {}
};

// Holds the parameter store, the recorders and the temporary files of one test. The program's
// global services point at these members while the test runs, so SetUp and TearDown have to mirror
// each other.
class FatcaPagesTest : public OrderPageTest
{
protected:
    // These tests switch a descriptor on and store documents and files, so the fixture does not
    // share its database.
    bool sharesDatabase() const override { return false; }

    void SetUp() override
    {
        OrderPageTest::SetUp();
        // If the base fixture skipped or failed, the settings and services are left as they are.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(temp());
        // The settings file lies in the test's own directory, and TempDir below points there too,
        // so what the pages leave behind can be listed.
        SetParamStore(std::make_unique<TZELTParamStore>(m_files.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), temp());
        m_previousDialogs = SetFileDialogs(&dialogs);
        m_previousPreviews = SetXmlPreviews(&previews);
    }

    void TearDown() override
    {
        // The services hold plain pointers to members of this fixture, so the former ones are put
        // back before those members are destroyed.
        SetXmlPreviews(m_previousPreviews);
        SetFileDialogs(m_previousDialogs);
        SetParamStore(nullptr);
        OrderPageTest::TearDown();
    }

    QString temp() const { return m_files.file(QStringLiteral("temp")); }

    TCreatedTranzitDoc NewQuestionnaire()
    {
        // The descriptor is made active first, so that it is in force when the FATCA document is
        // created.
        Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id = 611"));
        TNewTranzitDoc doc;
        doc.OrderType = QStringLiteral("FATCA");
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("3");
        return CreateTranzitDoc(doc);
    }

    // Opens the questionnaire as page 0 and enters it, as a user coming to the tab would. The page
    // keeps a pointer to params, which outlives it; two pages open at once share that store, so
    // they have to be on the same document.
    std::unique_ptr<TTranzitAnketaFATCA> Open(const TCreatedTranzitDoc& doc, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc.DocId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNI(QStringLiteral("TranzitDocId"), doc.TranzitDocId);
        auto page = std::make_unique<TTranzitAnketaFATCA>(FatcaAnketaPageDescription());
        page->UID = QStringLiteral("trz_FATCA");
        page->DocParamStore = &params;
        page->PageIndex = 0;
        page->OpenBodyOrder(doc.DocId);
        page->OnPageEnter();
        return page;
    }

    // The tickets are opened read-only as page 2, and loading the document is enough to fill the
    // list.
    std::unique_ptr<TTranzitTicketFATCA> OpenTickets(const TCreatedTranzitDoc& doc)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc.DocId);
        params.SetPBNB(QStringLiteral("ReadOnly"), true);
        params.SetPBNI(QStringLiteral("TranzitDocId"), doc.TranzitDocId);
        auto page = std::make_unique<TTranzitTicketFATCA>(FatcaTicketsPageDescription());
        page->UID = QStringLiteral("trz_FAINF");
        page->DocParamStore = &params;
        page->PageIndex = 2;
        page->OpenBodyOrder(doc.DocId);
        return page;
    }

    // A file of the test's own with the given body.
    QString MakeFile(const QString& name, const QByteArray& body)
    {
        // The file object closes on return, so the bytes are on disk before the caller uses the
        // path.
        const QString path = m_files.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        return path;
    }

    // Lists plain files only. A directory left behind does not show here and needs a check of its
    // own.
    QStringList TempFiles() const { return QDir(temp()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages, because it is constructed from that object and must go before it.
    ScopedMessageService messageScope{messages};
    TFatcaFileDialogs dialogs;
    TRecordingPreviews previews;
    TempDir m_files;

private:
    IFileDialogs* m_previousDialogs = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(FatcaPagesTest, BothPagesAreRegistered)
{
    // Registration is called explicitly; the lookups below then have to find an editor under each
    // page's UID.
    RegisterTranzitPages();
    EXPECT_NE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("trz_FATCA")), nullptr);
    EXPECT_NE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("trz_FAINF")), nullptr);
}

TEST_F(FatcaPagesTest, ANewQuestionnaireGetsItsRegistrationRowOnFirstSave)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    const QString rows = QStringLiteral("select count(*) from tranzit_fatca_anketa where tranzit_doc_id = %1")
                             .arg(doc.TranzitDocId);
    // Removes whatever row the creation may have made, so the count starts from zero.
    Exec(QStringLiteral("delete from tranzit_fatca_anketa where tranzit_doc_id = %1").arg(doc.TranzitDocId));
    auto page = Open(doc);
    // Opening alone must not write the row; only the save below does.
    EXPECT_EQ(Scalar(rows).toInt(), 0);
    page->UpdateEdit();
    EXPECT_EQ(Scalar(rows).toInt(), 1);
    // Opened again, it appends nothing more.
    auto again = Open(doc);
    again->UpdateEdit();
    EXPECT_EQ(Scalar(rows).toInt(), 1);
}

TEST_F(FatcaPagesTest, TheRegistrationFieldsShowTheAnswerAndCannotBeTypedInto)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    // The insert adds a row only where there is none, so the update finds exactly the row it needs
    // whether or not the creation made one.
    Exec(QStringLiteral("insert into tranzit_fatca_anketa (tranzit_doc_id) select %1 where not exists (select 1 from "
                        "tranzit_fatca_anketa where tranzit_doc_id = %1);"
                        "update tranzit_fatca_anketa set fatca_reg_no = 'F-77', fatca_reg_date = '2026-12-12', "
                        "fatca_response_name = 'Присвоен статус' where tranzit_doc_id = %1")
             .arg(doc.TranzitDocId));
    auto page = Open(doc);
    EXPECT_EQ(page->frmFatca->edRegNo->text(), QStringLiteral("F-77"));
    EXPECT_EQ(page->frmFatca->edRegDate->Date(), QDate(2026, 12, 12));
    EXPECT_EQ(page->frmFatca->edResponseName->text(), QStringLiteral("Присвоен статус"));
    for (QWidget* edit : std::initializer_list<QWidget*>{page->frmFatca->edRegNo, page->frmFatca->edRegDate,
                                                         page->frmFatca->edResponseName})
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    // The page is never shown in this test, so visibility is asked relative to it; isVisible would
    // be false for every control.
    EXPECT_FALSE(page->Control(QStringLiteral("pnSubject"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->Control(QStringLiteral("pnDelivery"))->isVisibleTo(page.get()));
    EXPECT_TRUE(page->frmFiles->isVisibleTo(page.get()));
    PagePicture(*page, QStringLiteral("fatca_questionnaire.png"));
}

TEST_F(FatcaPagesTest, NotExactlyOneArchiveFailsTheCheckAndTheValidityTest)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    auto page = Open(doc);
    // Both names fit the page's mask *_FATCA_*.zip and differ in the time at their end, so they
    // count as two archives.
    dialogs.chosen = {MakeFile(QStringLiteral("A_FATCA_16_12_2026_10_00.zip"), "one"), MakeFile(QStringLiteral("A_FATCA_16_12_2026_10_05.zip"), "two")};
    page->AddFiles();
    EXPECT_EQ(dialogs.filter, QStringLiteral("Анкета FATCA/CRS|*_FATCA_*.zip|Все файлы|*.*"));
    ASSERT_EQ(page->Files().Entries().size(), 2u) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    const QString text = QStringLiteral("Документ должен содержать один файл архива FATCA");
    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(page->SyntaxCheck(doc.DocId), etError);
    // The "@0" is the page index given in Open. ValidCheck below returns the same text without it.
    EXPECT_TRUE(Reported().contains(text + QStringLiteral(" @0"))) << Reported().join(QLatin1Char('\n')).toStdString();
    QString why;
    EXPECT_FALSE(page->ValidCheck(why));
    EXPECT_EQ(why, text);

    // One archive passes both.
    page->Files().Remove(1);
    ASSERT_EQ(page->Files().Entries().size(), 1u);
    OrderSyntaxChecker().BeginChecking();
    // The result is left unchecked, since other rules may still report something; only the archive
    // message must be gone.
    page->SyntaxCheck(doc.DocId);
    EXPECT_FALSE(Reported().contains(text + QStringLiteral(" @0")));
    // The failed check left its text here, so it is cleared before the next call.
    why.clear();
    EXPECT_TRUE(page->ValidCheck(why)) << why.toStdString();
}

TEST_F(FatcaPagesTest, SavingAFileExtractsItFromTheStoredPackageAndLeavesNoTemporaryFile)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    auto page = Open(doc);
    // Not a real archive: the test only needs the same bytes to come back.
    const QByteArray body("PK-the-questionnaire-archive");
    dialogs.chosen = {MakeFile(QStringLiteral("B_FATCA_16_12_2026_11_00.zip"), body)};
    page->AddFiles();
    page->UpdateEdit();
    auto again = Open(doc);
    ASSERT_EQ(again->Files().Entries().size(), 1u);
    // An id above zero on the reopened page shows that the entry comes from the stored files and
    // not from the path chosen earlier.
    ASSERT_GT(again->Files().Entries().front().FileId, 0);
    // The target directory lies beside the temporary one, so the saved file is not among those
    // listed at the end.
    const QString out = m_files.file(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString target = QDir(out).filePath(QStringLiteral("B_FATCA_16_12_2026_11_00.zip"));
    again->SaveFileTo(0, target, false);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), body);
    EXPECT_TRUE(TempFiles().filter(QStringLiteral("temp_")).isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(FatcaPagesTest, WithoutTicketsTheListIsEmptyAndViewingDoesNothing)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    auto page = OpenTickets(doc);
    EXPECT_EQ(page->TabName, QStringLiteral("Квитанции"));
    EXPECT_TRUE(page->frmTickets->qrFatcaTickets().IsEmpty());
    // With no row to show, the click must be silent: no preview and no message.
    page->frmTickets->btView->click();
    EXPECT_TRUE(previews.shown.isEmpty());
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_FALSE(page->frmTickets->bt_Add->isVisibleTo(page.get()));
}

TEST_F(FatcaPagesTest, ATicketIsShownFromAPrivateCopyThatIsDeletedAfterwards)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    const QByteArray xml("<?xml version=\"1.0\"?><Batch_FATCA><receipt/></Batch_FATCA>");
    // Stores the XML under a name other than ticket.xml, so the name seen in the preview has to
    // come from the page.
    const int fileId = AddToFiles(MakeFile(QStringLiteral("ticket_in.xml"), xml), QStringLiteral("TRZT"), false, true);
    const int ticketDoc = Scalar(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, "
                                                "doc_read) values ('TRANZIT', localtimestamp, 'T-1', 'RCVD', 'WORK', 'N') "
                                                "returning doc_id"))
                              .toInt();
    // The ticket leads to its file in two steps: its doc_id names the ticket's document, and
    // doc_file ties that document to the file. The ticket's tranzit_doc_id is the questionnaire's,
    // which is how the page finds it.
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'TRNZT_FILE');"
                        "insert into tranzit_fatca_ticket (tranzit_doc_id, ticket_id, create_date, fatca_response_name, "
                        "fatca_status, doc_id, receive_date) values (%3, 1, '2026-12-14', 'Присвоен статус', 'P', %1, "
                        "localtimestamp)")
             .arg(ticketDoc)
             .arg(fileId)
             .arg(doc.TranzitDocId));
    auto page = OpenTickets(doc);
    ASSERT_FALSE(page->frmTickets->qrFatcaTickets().IsEmpty());
    page->frmTickets->btView->click();
    EXPECT_TRUE(previews.shown.endsWith(QStringLiteral("/ticket.xml"))) << previews.shown.toStdString();
    // The body was taken while the preview ran, so it can be compared although the file is already
    // gone, as the next checks show.
    EXPECT_EQ(previews.body, xml);
    EXPECT_EQ(previews.footer, QStringLiteral("&d&b&bСтр. &p из &P"));
    EXPECT_FALSE(QFile::exists(previews.shown));
    // The copy must not lie directly in the temporary directory but in some directory below or
    // beside it.
    EXPECT_FALSE(previews.shown.startsWith(temp() + QStringLiteral("/ticket.xml")));
    PagePicture(*page, QStringLiteral("fatca_tickets.png"));
}

TEST_F(FatcaPagesTest, ATicketWhoseFileIsMissingIsToldAndLeavesNoCopy)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    // The ticket's document holds no file.
    const int ticketDoc = Scalar(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, "
                                                "doc_read) values ('TRANZIT', localtimestamp, 'T-2', 'RCVD', 'WORK', 'N') "
                                                "returning doc_id"))
                              .toInt();
    Exec(QStringLiteral("insert into tranzit_fatca_ticket (tranzit_doc_id, ticket_id, create_date, fatca_response_name, "
                        "doc_id, receive_date) values (%1, 1, '2026-12-14', 'Отказано', %2, localtimestamp)")
             .arg(doc.TranzitDocId)
             .arg(ticketDoc));
    auto page = OpenTickets(doc);
    ASSERT_FALSE(page->frmTickets->qrFatcaTickets().IsEmpty());
    page->frmTickets->btView->click();
    EXPECT_TRUE(previews.shown.isEmpty());
    // The user is told once; a second message for the same failure would break this count.
    EXPECT_EQ(messages.Texts().size(), 1) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    // The ticket's copy gets a directory with this prefix, so directories are searched here, which
    // TempFiles would not list.
    EXPECT_TRUE(QDir(temp()).entryList({QStringLiteral("fatcaticket-*")}, QDir::Dirs).isEmpty());
}

// The first column the grid shows.
int FirstShownColumn_FatcaTest(QHeaderView& header)
{
    // Walks the columns in the order seen on screen but returns the logical index, which is what
    // sectionSize and resizeSection take. If all columns are hidden the result is -1.
    for (int visual = 0; visual < header.count(); ++visual)
        if (!header.isSectionHidden(header.logicalIndex(visual)))
            return header.logicalIndex(visual);
    return -1;
}

TEST_F(FatcaPagesTest, ColumnWidthsSurviveClosingAndReopening)
{
    const TCreatedTranzitDoc doc = NewQuestionnaire();
    {
        // The block ends the first page's life before the second one opens.
        auto page = OpenTickets(doc);
        page->resize(1000, 600);
        page->show();
        // Pending events are handled first, so that the layout has settled before a width is read
        // or changed.
        QApplication::processEvents();
        QHeaderView& header = *page->frmTickets->grid->horizontalHeader();
        const int column = FirstShownColumn_FatcaTest(header);
        ASSERT_GE(column, 0);
        // Guards the test itself: if the column were 222 wide from the start, the final check
        // would pass with nothing stored.
        EXPECT_NE(header.sectionSize(column), 222);
        header.resizeSection(column, 222);
        page->CloseData();
    }
    auto page = OpenTickets(doc);
    page->resize(1000, 600);
    page->show();
    QApplication::processEvents();
    QHeaderView& header = *page->frmTickets->grid->horizontalHeader();
    // This page is a new object, so the width of 222 must come from what the first page left
    // stored on closing.
    EXPECT_EQ(header.sectionSize(FirstShownColumn_FatcaTest(header)), 222);
}

} // namespace
