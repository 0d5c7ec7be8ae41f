// The file document's page ("file_doc") and the file and package page
// ("filefiles") on a copy of the chain's database: the one file added,
// removed and added again, what a save writes and unlinks, the order file's
// root, two sessions saving at once, a stored archive of several files, and
// the private copy handed to the desktop's viewer.
#include "pages/transit/FileDocView.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/files/ZipUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/CodeEdit.h"
#include "pages/transit/FileDocList.h"
#include "pages/transit/FileDocRules.h"
#include "pages/transit/FileFilesFrame.h"

#include "../documents/CountersTestSupport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "PagePicture.h"

#include <gtest/gtest.h>

namespace {

// Each row gives the page state first (document open, read-only, number of files) and then the
// expected buttons. The last column is checked against both the open and the save button, because
// viewing and saving follow the same condition.
TEST(FileDocRulesTest, TheButtonsFollowTheOneFileAndTheDocument)
{
    // The fourth row keeps the two rights apart: a read-only document holding one file refuses
    // removal but still lets that file be opened and saved. The last row is a page with no
    // document open, where the four buttons are off.
    const struct
    {
        bool open, readOnly;
        int files;
        bool add, remove, view;
    } cases[] = {
        {true, false, 0, true, false, false},
        {true, false, 1, false, true, true},
        {true, true, 0, false, false, false},
        {true, true, 1, false, false, true},
        {false, false, 0, false, false, false},
    };
    for (const auto& c : cases) {
        const TFileDocButtons b = FileDocButtons(c.open, c.readOnly, c.files);
        EXPECT_EQ(b.add, c.add) << c.files << c.readOnly;
        EXPECT_EQ(b.remove, c.remove) << c.files << c.readOnly;
        EXPECT_EQ(b.open, c.view) << c.files << c.readOnly;
        EXPECT_EQ(b.save, c.view) << c.files << c.readOnly;
    }
}

TEST(FileDocRulesTest, AnOrderFileMustBeABatchAndTheFiltersFollowTheType)
{
    // For EXORDXML the root element decides, and a file with no readable root (the empty string)
    // is refused as well. EXT_FILE carries no such condition, so even an empty root passes.
    EXPECT_TRUE(FileDocRootAccepted(QStringLiteral("EXORDXML"), QStringLiteral("Batch")));
    EXPECT_FALSE(FileDocRootAccepted(QStringLiteral("EXORDXML"), QStringLiteral("REGISTER_OF_SHAREHOLDERS")));
    EXPECT_FALSE(FileDocRootAccepted(QStringLiteral("EXORDXML"), QString()));
    EXPECT_TRUE(FileDocRootAccepted(QStringLiteral("EXT_FILE"), QString()));
    EXPECT_EQ(FileDocOpenFilter(QStringLiteral("Уведомление"), QStringLiteral("*.jpg;*.png")),
              QStringLiteral("Уведомление (*.jpg;*.png)|*.jpg;*.png"));
    // The filter is a list of caption and pattern pairs split by the bar, and the returned index
    // counts pairs from 1. The extension is compared without regard to case, so scan.PNG finds
    // *.png in pair 1, while scan.tif falls through to *.* in pair 2.
    const QString filter = QStringLiteral("Картинки (*.jpg;*.png)|*.jpg;*.png|Все файлы|*.*");
    EXPECT_EQ(FileDocSaveFilterIndex(filter, QStringLiteral("scan.PNG")), 1);
    EXPECT_EQ(FileDocSaveFilterIndex(filter, QStringLiteral("scan.tif")), 2);
    // When no pattern fits, as with a.pdf against *.XML alone, the answer is the first pair and
    // not zero.
    EXPECT_EQ(FileDocSaveFilterIndex(QStringLiteral("XML (*.XML)|*.XML"), QStringLiteral("a.pdf")), 1);
}

// Answers the dialogs as the test queues them.
class TFileDocDialogs final : public IFileDialogs
{
public:
    // These answers stay in force until the test changes them, so a test sets the field it needs
    // before the click that raises the dialog.
    QStringList chosen;
    QString saveAs;
    QString folder;
    QStringList OpenFiles(const QString&, const QString&, bool) override { return chosen; }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int&) override { return saveAs; }
    QString SelectFolder(const QString&, const QString&) override { return folder; }
};

// Records the file it is given and its content at that moment; fails when told to.
class TFileDocOpener final : public IDesktopOpener
{
public:
    // The opener reads the copy during the call because the page may delete it soon afterwards.
    bool fail = false;
    QStringList opened;
    QByteArray body;
    void Open(const QString& fileName) override
    {
        // The name is recorded before the exception is thrown, so a test can still check what
        // became of the copy after a refused opening.
        opened << fileName;
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            body = file.readAll();
        if (fail)
            throw Exception(QStringLiteral("Нет программы для этого файла"));
    }
};

// Swaps the dialogs and the desktop opener for the recorders above and gives the tests database
// helpers and a folder of their own. Tests drive the page through its buttons or methods and then
// check the rows, the queued messages and the files on disk.
class FileDocViewTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so this one
        // has to look for it before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        // TempDir is pointed inside the test's own directory, so working files made under that
        // parameter stay apart from those of other tests.
        QDir().mkpath(m_files.file(QStringLiteral("temp")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_files.file(QStringLiteral("temp")));
        m_previousDialogs = SetFileDialogs(&dialogs);
        m_previousOpener = SetDesktopOpener(&opener);
    }

    void TearDown() override
    {
        // The recorders are members of this fixture, so the previous services must be back in
        // place before it is destroyed.
        SetDesktopOpener(m_previousOpener);
        SetFileDialogs(m_previousDialogs);
        CountersDocumentsTest::TearDown();
    }

    // A FILES document of the type (EXT_FILE: descriptor 203, EXORDXML: 205) in edit.
    int NewFileDoc(int descriptor = 203)
    {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                                "10:00:00', 'FILES', '5', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        // The descriptor decides which kind of file the page takes. It sits in document_file,
        // apart from the documents row, so both rows are needed before the page can be opened.
        Exec(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (%1, %2)").arg(docId).arg(descriptor));
        return docId;
    }

    // The parameters and the pointer to their store are set before OpenBodyOrder runs. Pages
    // opened in one test share this store, so a later call overwrites DocID and ReadOnly for the
    // earlier pages too.
    std::unique_ptr<TfrmFileDocView> Open(int docId, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        auto page = std::make_unique<TfrmFileDocView>();
        page->DocParamStore = &params;
        page->OpenBodyOrder(docId);
        return page;
    }

    QString Source(const QString& name, const QByteArray& body)
    {
        m_files.write(QStringLiteral("chosen/") + name, body);
        return m_files.file(QStringLiteral("chosen/") + name);
    }

    // Joins the names of the linked files in name order. A result of one bare name therefore
    // proves that there is exactly one link, and a document without links gives an empty string.
    QString Linked(int docId)
    {
        return Scalar(QStringLiteral("select string_agg(f.file_name, ',' order by f.file_name) from doc_file df join files f "
                                     "on f.file_id = df.file_id where df.relation_type = 'FILES' and df.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    void Save(TfrmFileDocView& page)
    {
        // UpdateEdit runs inside a transaction opened here, so the file row and its link are
        // written together.
        InThreadTransaction([&] { page.UpdateEdit(); });
    }

    TempDir m_files;
    TParamStore params;
    TFileDocDialogs dialogs;
    TFileDocOpener opener;
    RecordingMessageService messages;

private:
    // Declared after messages because it is built on it. Members are destroyed in reverse order,
    // so the scope ends while the message service still exists.
    ScopedMessageService m_messageScope{messages};
    IFileDialogs* m_previousDialogs = nullptr;
    IDesktopOpener* m_previousOpener = nullptr;
};

// Walks one document through its whole life: empty, file added, removed before any save, another
// added and saved, then that one removed through a second page and saved again.
TEST_F(FileDocViewTest, TheFileIsAddedRemovedAndAddedAgainAndTheSaveLinksTheLastOne)
{
    const int doc = NewFileDoc();
    auto page = Open(doc);
    EXPECT_EQ(page->TabName, QStringLiteral("Рег.форма"));
    EXPECT_EQ(page->edFileType->Text(), QStringLiteral("EXT_FILE"));
    EXPECT_TRUE(page->btAddFile->isEnabled());
    QString error;
    EXPECT_FALSE(page->ValidCheck(error));
    EXPECT_EQ(error, QStringLiteral("Документ должен содержать файл."));

    dialogs.chosen = {Source(QStringLiteral("first.txt"), "first")};
    page->btAddFile->click();
    EXPECT_FALSE(page->btAddFile->isEnabled());
    EXPECT_TRUE(page->btDelFile->isEnabled());
    // Choosing a file also stores its folder in LastDir, which is why Source keeps its files in
    // one known folder.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastDir")), m_files.file(QStringLiteral("chosen")));

    // The answer is queued before the click, since the question is asked while the click is being
    // handled.
    messages.Answer(IDYES);
    page->btDelFile->click();
    EXPECT_EQ(messages.Texts().value(0), QStringLiteral("Удалять присоединенный файл?"));
    // A file never saved leaves no id to delete.
    EXPECT_TRUE(page->Files().Removed().empty());
    EXPECT_TRUE(page->btAddFile->isEnabled());

    dialogs.chosen = {Source(QStringLiteral("second.txt"), "second")};
    page->btAddFile->click();
    EXPECT_TRUE(page->ValidCheck(error));
    EXPECT_TRUE(page->IsModified());
    PagePicture(*page, QStringLiteral("file-doc-page.png"), QSize(800, 400));
    Save(*page);
    EXPECT_EQ(Linked(doc), QStringLiteral("second.txt"));
    const int fileId = Scalar(QStringLiteral("select file_id from doc_file where doc_id = %1").arg(doc)).toInt();
    // Both columns are joined to check them at once: Y for compressed followed by the type
    // EXT_FILE gives YEXT_FILE.
    EXPECT_EQ(Scalar(QStringLiteral("select compressed || file_type from files where file_id = %1").arg(fileId)).toString(),
              QStringLiteral("YEXT_FILE"));
    EXPECT_FALSE(page->IsModified());

    // Removed and saved: the link and the file go.
    auto again = Open(doc);
    messages.Answer(IDYES);
    again->btDelFile->click();
    EXPECT_EQ(again->Files().Removed(), std::vector<int>{fileId});
    // The click only notes the removal. The link is still counted here, and it is the save below
    // that deletes both the link and the file row.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(doc)).toInt(), 1);
    Save(*again);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(doc)).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_id = %1").arg(fileId)).toInt(), 0);
}

// AddFile is called directly here because its return value tells whether the file was taken.
// Descriptor 205 makes the document an EXORDXML one.
TEST_F(FileDocViewTest, AnOrderFileIsTakenOnlyWithTheRootBatch)
{
    const int doc = NewFileDoc(205);
    auto page = Open(doc);
    EXPECT_EQ(page->OpenFilter(), QStringLiteral("Внешнее поручение (XML) (*.XML)|*.XML"));
    EXPECT_FALSE(page->AddFile(Source(QStringLiteral("list.xml"), "<REGISTER_OF_SHAREHOLDERS/>")));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Файл \"list.xml\" неправильной структуры: ожидается, что "
                                                           "корневой элемент batch или register_of_shareholders")});
    // The root is named Batch, but the element is never closed, so the file is refused as
    // unreadable XML. The list must still be empty after both refusals.
    EXPECT_FALSE(page->AddFile(Source(QStringLiteral("broken.xml"), "<Batch>")));
    EXPECT_TRUE(page->Files().Entries().empty());
    EXPECT_TRUE(page->AddFile(Source(QStringLiteral("orders.xml"), "<Batch><Order/></Batch>")));
    EXPECT_EQ(page->Files().Entries().size(), 1u);
}

// Two workstations saving at once: each document links the file its own insert made.
TEST_F(FileDocViewTest, TwoSessionsSavingAtOnceLinkEachItsOwnFile)
{
    const int mine = NewFileDoc();
    const int theirs = NewFileDoc();
    // The lists are used without a page, which leaves control over when each save happens.
    TFileDocList myList;
    myList.Add(Source(QStringLiteral("mine.txt"), "mine"), QStringLiteral("EXT_FILE"));
    // The inner transaction starts after the outer one and ends before it, so the two saves
    // overlap. The links are checked only when both are finished.
    InThreadTransaction([&] {
        myList.Save(mine);
        // The other session stores its file while this one's transaction is still open.
        WithOwnConnection(QStringLiteral("other"), [&] {
            TFileDocList theirList;
            theirList.Add(Source(QStringLiteral("theirs.txt"), "theirs"), QStringLiteral("EXT_FILE"));
            InThreadTransaction([&] { theirList.Save(theirs); });
        });
    });
    EXPECT_EQ(Linked(mine), QStringLiteral("mine.txt"));
    EXPECT_EQ(Linked(theirs), QStringLiteral("theirs.txt"));
}

TEST_F(FileDocViewTest, AStoredArchiveOfSeveralFilesOffersExtractionAndOpensNothing)
{
    const int doc = NewFileDoc();
    const QString a = Source(QStringLiteral("a.txt"), "A");
    const QString b = Source(QStringLiteral("b.txt"), "B");
    const QString archive = m_files.file(QStringLiteral("two.zip"));
    // The archive is stored as it is, with the last argument of AddToFiles false, and the row is
    // then changed by hand to look like a compressed single file named two.txt. The page finds out
    // that it holds two entries only when it unpacks it.
    ZipFiles({a, b}, archive);
    const int fileId = AddToFiles(archive, QStringLiteral("EXT_FILE"), false, false);
    Exec(QStringLiteral("update files set compressed = 'Y', file_name = 'two.txt' where file_id = %1").arg(fileId));
    Exec(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (%1, 'FILES', %2)").arg(doc).arg(fileId));
    auto page = Open(doc);
    // Two answers are needed before the click: the folder for the extraction and the yes to the
    // question that offers it.
    dialogs.folder = m_files.file(QStringLiteral("out"));
    messages.Answer(IDYES);
    page->btOpenFile->click();
    EXPECT_EQ(messages.Texts().value(0), QStringLiteral("Архив содерит более одного файла. Выполнить сохранение файлов в папку?"));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(QFile::exists(dialogs.folder + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFile::exists(dialogs.folder + QStringLiteral("/b.txt")));
}

// Follows the life of the temporary copy through three ends: the document closed, the page
// destroyed, and the viewer refusing the file.
TEST_F(FileDocViewTest, OpeningHandsAPrivateCopyToTheViewerThatGoesWithTheDocument)
{
    const int doc = NewFileDoc();
    auto page = Open(doc);
    page->AddFile(Source(QStringLiteral("scan.txt"), "scanned"));
    Save(*page);
    // Opened after the save, so this page shows the same stored file as the first one.
    auto other = Open(doc);

    page->btOpenFile->click();
    other->btOpenFile->click();
    ASSERT_EQ(opener.opened.size(), 2);
    // The body is overwritten by each opening, so this is the content of the copy made by the
    // second page.
    EXPECT_EQ(opener.body, QByteArray("scanned"));
    // Each opening has its own copy: neither page reads nor removes the other's.
    EXPECT_NE(opener.opened.at(0), opener.opened.at(1));
    // The copy keeps the stored name, so two copies of the same file can differ only in their
    // folder.
    EXPECT_TRUE(opener.opened.at(0).endsWith(QStringLiteral("/scan.txt")));
    page->CloseData();
    EXPECT_FALSE(QFile::exists(opener.opened.at(0)));
    EXPECT_TRUE(QFile::exists(opener.opened.at(1)));
    // Destroying the page without calling CloseData must clear its copy as well.
    other.reset();
    EXPECT_FALSE(QFile::exists(opener.opened.at(1)));

    // A viewer that refuses: told, and the copy goes at once.
    auto third = Open(doc);
    opener.fail = true;
    third->btOpenFile->click();
    ASSERT_EQ(opener.opened.size(), 3);
    EXPECT_EQ(messages.Texts().value(0), QStringLiteral("Файл %1 невозможно открыть.").arg(opener.opened.at(2)));
    // The third page is still open at this point, so the copy was removed by the failed opening
    // itself and not by closing.
    EXPECT_FALSE(QFile::exists(opener.opened.at(2)));
}

// Two files are linked directly in the database, and the page is expected to show doc1.xml, the
// one stored first. The page object is then opened again on the same document after a package has
// been added.
TEST_F(FileDocViewTest, TheFilesPageShowsTheFirstFileAndItsPackageWhenThereIsOne)
{
    const int doc = NewFileDoc();
    const int first = AddToFiles(Source(QStringLiteral("doc1.xml"), "<a/>"), QStringLiteral("EXT_FILE"), false, true);
    const int second = AddToFiles(Source(QStringLiteral("doc2.xml"), "<b/>"), QStringLiteral("EXT_FILE"), false, true);
    for (int id : {first, second})
        Exec(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (%1, 'FILES', %2)").arg(doc).arg(id));
    TFileFilesFrame page;
    page.OpenBodyOrder(doc);
    EXPECT_EQ(page.TabName, QStringLiteral("Файлы"));
    EXPECT_EQ(page.edFileName->text(), QStringLiteral("doc1.xml"));
    EXPECT_TRUE(page.btnSaveAsFile->isEnabled());
    EXPECT_EQ(page.edPacketName->text(), QStringLiteral("<нет данных>"));
    EXPECT_FALSE(page.btnSaveAsPacket->isEnabled());

    const int packet = AddToFiles(Source(QStringLiteral("pack.zip"), "zip"), QStringLiteral("PACK"), false, false);
    // The relation runs from the package (file1_id) to the file inside it (file2_id). It names
    // only the first file, which is the one the page shows.
    Exec(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (%1, %2, 'PED')")
             .arg(packet)
             .arg(first));
    page.OpenBodyOrder(doc);
    EXPECT_EQ(page.edPacketName->text(), QStringLiteral("pack.zip"));
    EXPECT_TRUE(page.btnSaveAsPacket->isEnabled());
    PagePicture(page, QStringLiteral("file-files-page.png"), QSize(800, 300));
    dialogs.saveAs = m_files.file(QStringLiteral("saved/doc.xml"));
    // The target folder has to exist before the save, because the recorder returns a path without
    // creating anything.
    QDir().mkpath(m_files.file(QStringLiteral("saved")));
    page.btnSaveAsFile->click();
    QFile saved(dialogs.saveAs);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file was stored zipped, so getting the plain bytes back shows that saving unpacks it.
    EXPECT_EQ(saved.readAll(), QByteArray("<a/>"));
}

} // namespace
