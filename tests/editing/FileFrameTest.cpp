// The page "Файлы": the files an exchanged document left in the store, shown
// and saved to disk, on a fresh copy of the current database.
#include "OrderPagesSupport.h"
#include "ProgramLogCapture.h"
#include "TempDir.h"
#include "../documents/fakes/FakeFileDialogs.h"

#include "core/MsgDialogs.h"
#include "core/files/ZipComponent.h"
#include "editing/window/EditingPages.h"
#include "editing/window/FileFrame.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the page mostly through its widgets: a test stores rows in the files table, ties them to
// a document through link tables, opens the page with OpenBodyOrder, then reads the edits or
// clicks the save buttons. The fixture replaces the file dialogs and the message service with
// recording ones and points the temporary folder into its own working folder, so what a click
// asked, reported or left on disk can be compared exactly. Rows have to be in place before
// OpenBodyOrder is called. The closing tests check which documents get the page and how the
// registry creates it.
const char* const kEdits[] = {"edFileName", "edPacketName", "edAnsFile", "edAnsPacket"};
// Parallel to kEdits: index 0 is the order's file, 1 the package it was sent in, 2 the notice, 3
// the package the notice came in. Shown pairs the arrays by index and Click takes the same index,
// so both must keep one order.
const char* const kButtons[] = {"btnSaveAsFile", "btnSaveAsPacket", "btnSaveAsAnsFile", "btnSaveAsAnsPacket"};

// The entry name is given apart from the file_name stored in the database, so a test can make the
// two differ, as the "../evil.txt" case does.
QByteArray Zipped(const QByteArray& content, const QString& entryName)
{
    return TZipComponent().ZipBytes(content, entryName);
}

// The marker keeps a file that cannot be opened distinct from an empty one, and it shows up
// readably in a failed comparison.
QByteArray FileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileFrameTest : public OrderPagesTest
{
protected:
    void SetUp() override
    {
        OrderPagesTest::SetUp();
        // A skip or a fatal assertion in the base SetUp returns only from that function, so
        // without this check the lines below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's temporary folder is the test's own.
        SetParamStore(
            std::make_unique<TZELTParamStore>(work.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        // Because the temporary folder lies inside work, a test can list it after a save and see
        // whether a copy was left behind.
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), work.file(QStringLiteral("temp")));
        doc = AddDocument(QStringLiteral("ORDER"));
        log.Start();
    }

    // Undoes SetUp in reverse order, dropping the parameter store that points into work before
    // work itself is destroyed with the fixture. GoogleTest calls this even after a skipped or
    // failed SetUp, so Stop may run without a preceding Start.
    void TearDown() override
    {
        log.Stop();
        SetParamStore(nullptr);
        OrderPagesTest::TearDown();
    }

    // A stored file; its id. compressed: the body is a zip archive.
    int AddFile(const QString& name, const QByteArray& body, bool compressed, const QByteArray& sign = {})
    {
        // The test is for null, not for empty: the default argument is a null QByteArray and
        // becomes SQL null, while given bytes go in as hex. The signature "s", for example,
        // becomes decode('73', 'hex').
        const QString signValue = sign.isNull()
                                      ? QStringLiteral("null")
                                      : QStringLiteral("decode('%1', 'hex')").arg(QLatin1String(sign.toHex()));
        // The body travels as hex so that arbitrary bytes, zip archives included, fit into the
        // statement text. The name is inserted unescaped and must not contain an apostrophe.
        return Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed) "
                                     "values ('%1', 'XML', decode('%2', 'hex'), %3, '%4') returning file_id")
                          .arg(name, QLatin1String(body.toHex()), signValue,
                               compressed ? QStringLiteral("Y") : QStringLiteral("N")))
            .toInt();
    }

    // The relation decides the row of the page: ORDER_XML and ORDER_DBF lead to row 0, ANS_ORDER
    // to row 2, and a relation such as CVR_LET to none.
    void Link(int docId, int fileId, const QString& relation)
    {
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(fileId)
                 .arg(relation));
    }

    // The sent package that carried the file.
    void AddSentPackage(int fileId, int packageFileId)
    {
        // The package is file1_id and the carried file is file2_id, the reverse of this method's
        // parameter order.
        Exec(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (%1, %2, 'PED')")
                 .arg(packageFileId)
                 .arg(fileId));
    }

    // The received package the notice was unpacked from.
    void AddReceivedPackage(int noticeId, int packageFileId)
    {
        // One statement makes both rows because the generated package_id passes straight from the
        // first insert to the second. The inner insert returns one row, so exactly one imp_files
        // row follows.
        Exec(QStringLiteral("with p as (insert into imp_packages (file_id) values (%1) returning package_id) "
                            "insert into imp_files (package_id, file_id) select package_id, %2 from p")
                 .arg(packageFileId)
                 .arg(noticeId));
    }

    // The texts of the four edits and which buttons are enabled ("+"/"-").
    static QStringList Shown(const TFileFrame& page)
    {
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            // Widgets are found by object name, and findChild returns null for a name it does not
            // find, so renaming a widget on the page means changing kEdits or kButtons too.
            const bool enabled = page.findChild<QPushButton*>(QLatin1String(kButtons[i]))->isEnabled();
            shown << page.findChild<QLineEdit*>(QLatin1String(kEdits[i]))->text()
                         + (enabled ? QStringLiteral(" +") : QStringLiteral(" -"));
        }
        return shown;
    }

    // QAbstractButton::click does nothing on a disabled button, so the row must have a file before
    // a click on it can prove anything.
    void Click(TFileFrame& page, int row)
    {
        page.findChild<QPushButton*>(QLatin1String(kButtons[row]))->click();
    }

    // Folders are listed as well as files, so a stray directory is noticed too. A folder that does
    // not exist gives an empty list, which lets the "nothing written" checks hold whether or not
    // it was created.
    static QStringList Listing(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    TempDir work;
    ProgramLogCapture log;
    FakeFileDialogs dialogs;
    RecordingMessageService messages;
    // Declared after messages because it refers to it: members are destroyed in reverse order, so
    // the scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
    int doc = 0;
};

TEST_F(FileFrameTest, ADocumentNeverExportedShowsNoDataAndDisabledButtons)
{
    TFileFrame page;
    page.OpenBodyOrder(doc);

    EXPECT_EQ(page.TabName, QStringLiteral("Файлы"));
    // One placeholder per row: with no doc_file rows for the document none of the four lookups
    // finds a file, and the edits show this text instead of staying blank.
    EXPECT_EQ(Shown(page), QStringList(4, QStringLiteral("<нет данных> -")));
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.SyntaxCheck(doc), etSuccess);
    EXPECT_FALSE(page.tblOrder().Active()) << "the page has no body";
}

TEST_F(FileFrameTest, ShowsTheFourFilesOfAnExchangedDocument)
{
    // The four files are reached by different routes: the order file and the notice through
    // doc_file, the sent package through file_file from the order file, the received package
    // through imp_files from the notice. The packages are tied to file ids, never to the document.
    const int file = AddFile(QStringLiteral("order.xml"), "x", false);
    Link(doc, file, QStringLiteral("ORDER_XML"));
    AddSentPackage(file, AddFile(QStringLiteral("P0112001.zip"), "p", false));
    const int notice = AddFile(QStringLiteral("ans.xml"), "a", false);
    Link(doc, notice, QStringLiteral("ANS_ORDER"));
    AddReceivedPackage(notice, AddFile(QStringLiteral("in.cry"), "c", false));
    // Files of another kind of relation are not the page's.
    Link(doc, AddFile(QStringLiteral("letter.txt"), "l", false), QStringLiteral("CVR_LET"));

    TFileFrame page;
    page.OpenBodyOrder(doc);

    EXPECT_EQ(Shown(page), (QStringList{QStringLiteral("order.xml +"), QStringLiteral("P0112001.zip +"),
                                        QStringLiteral("ans.xml +"), QStringLiteral("in.cry +")}));
}

TEST_F(FileFrameTest, ANoticeWithoutAPackageShowsTheNoticeAndNoDataForItsPackage)
{
    const int file = AddFile(QStringLiteral("order.dbf"), "x", false);
    Link(doc, file, QStringLiteral("ORDER_DBF"));
    Link(doc, AddFile(QStringLiteral("ans.xml"), "a", false), QStringLiteral("ANS_ORDER"));

    TFileFrame page;
    page.OpenBodyOrder(doc);

    // A missing package affects only its own row: rows 1 and 3 fall back to the placeholder while
    // the files they belong to stay available.
    EXPECT_EQ(Shown(page), (QStringList{QStringLiteral("order.dbf +"), QStringLiteral("<нет данных> -"),
                                        QStringLiteral("ans.xml +"), QStringLiteral("<нет данных> -")}));
}

TEST_F(FileFrameTest, EachButtonOffersItsKindOfFileAndCancellingWritesNothing)
{
    const int file = AddFile(QStringLiteral("order.dbf"), Zipped("x", QStringLiteral("order.dbf")), true, "s");
    Link(doc, file, QStringLiteral("ORDER_DBF"));
    AddSentPackage(file, AddFile(QStringLiteral("P1.cry"), "p", false, "s"));
    const int notice = AddFile(QStringLiteral("ans.dbf"), "a", false);
    Link(doc, notice, QStringLiteral("ANS_ORDER"));
    AddReceivedPackage(notice, AddFile(QStringLiteral("in.cry"), "c", false));
    TFileFrame page;
    page.OpenBodyOrder(doc);

    // With an empty name the fake dialog answers as if cancelled, but it still records the call,
    // so the offered name and filter can be compared.
    dialogs.saveName.clear();
    for (int row = 0; row < 4; ++row)
        Click(page, row);

    // The filter follows the extension of the stored name, not the compressed flag: order.dbf is
    // held as a zip archive here and is still offered as *.dbf.
    const QString dbf = QStringLiteral("Файлы *.dbf|*.dbf|Все файлы (*.*)|*.*");
    const QString cry = QStringLiteral("Зашифрованные файлы (*.cry)|*.cry|Все файлы (*.*)|*.*");
    EXPECT_EQ(dialogs.calls, (QStringList{QStringLiteral("Save order.dbf %1 ").arg(dbf),
                                          QStringLiteral("Save P1.cry %1 ").arg(cry),
                                          QStringLiteral("Save ans.dbf %1 ").arg(dbf),
                                          QStringLiteral("Save in.cry %1 ").arg(cry)}));
    EXPECT_TRUE(messages.Messages().empty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    QStringList written = Listing(work.path());
    // The settings file belongs to the fixture's parameter store, not to the page, so it is taken
    // out before the check. Listing includes folders, so even an empty temporary folder would
    // count as written.
    written.removeAll(QStringLiteral("zelt.ini"));
    EXPECT_TRUE(written.isEmpty()) << "nothing written, not even a temporary file";
}

TEST_F(FileFrameTest, ACompressedFileGoesUnpackedToTheChosenNameWithItsSignatureAndNothingElse)
{
    const int file =
        AddFile(QStringLiteral("order.xml"), Zipped("<order/>", QStringLiteral("order.xml")), true, "signature");
    Link(doc, file, QStringLiteral("ORDER_XML"));
    const QString folder = work.file(QStringLiteral("out"));
    // The user's own files: one under the archive entry's name, one under the
    // name the old way of unpacking went through.
    work.write(QStringLiteral("out/order.xml"), "mine");
    work.write(QStringLiteral("out/chosen.zip"), "my archive");
    TFileFrame page;
    page.OpenBodyOrder(doc);

    dialogs.saveName = folder + QStringLiteral("/chosen.txt");
    Click(page, 0);

    EXPECT_TRUE(messages.Messages().empty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/chosen.txt")), QByteArray("<order/>"));
    // The signature goes beside the chosen file under the same base name: chosen.txt brings
    // chosen.sgn.
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/chosen.sgn")), QByteArray("signature"));
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/order.xml")), QByteArray("mine"));
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/chosen.zip")), QByteArray("my archive"));
    // Exactly two names are new. The other two were there before the click, and their contents are
    // compared above because an overwritten file would leave this list unchanged.
    EXPECT_EQ(Listing(folder), (QStringList{QStringLiteral("chosen.sgn"), QStringLiteral("chosen.txt"),
                                            QStringLiteral("chosen.zip"), QStringLiteral("order.xml")}));
    EXPECT_TRUE(Listing(work.file(QStringLiteral("temp"))).isEmpty()) << "the temporary copy is gone";
}

TEST_F(FileFrameTest, AFileStoredAsItIsGoesAsItIsIntoAFolderMadeForItWithoutASignatureItHasNot)
{
    // Not compressed and without a signature: the bytes must come out unchanged, and the null
    // file_sign must not produce an empty .sgn file.
    const int package = AddFile(QStringLiteral("P1.cry"), "packed bytes", false);
    const int file = AddFile(QStringLiteral("order.xml"), "x", false);
    Link(doc, file, QStringLiteral("ORDER_XML"));
    AddSentPackage(file, package);
    TFileFrame page;
    page.OpenBodyOrder(doc);

    // Two levels are missing here, so saving has to create the whole path and not just the last
    // folder.
    const QString folder = work.file(QStringLiteral("new/sub"));
    dialogs.saveName = folder + QStringLiteral("/P1.cry");
    Click(page, 1);

    EXPECT_TRUE(messages.Messages().empty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Listing(folder), QStringList{QStringLiteral("P1.cry")});
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/P1.cry")), QByteArray("packed bytes"));
}

TEST_F(FileFrameTest, AnArchiveWhoseEntryWouldLeaveTheFolderIsRefusedAndNothingIsWritten)
{
    // One entry climbs out by a relative path, the other names an absolute one. Both must be
    // refused with the entry name quoted in the message.
    for (const QString& entry : {QStringLiteral("../evil.txt"), QStringLiteral("/tmp/evil.txt")}) {
        SCOPED_TRACE(entry.toStdString());
        // Every pass gets a document of its own, so the page finds just this pass's archive.
        const int other = AddDocument(QStringLiteral("ORDER"));
        const int file = AddFile(QStringLiteral("order.xml"), Zipped("evil", entry), true, "s");
        Link(other, file, QStringLiteral("ORDER_XML"));
        TFileFrame page;
        page.OpenBodyOrder(other);
        // The recording service lives as long as the fixture and keeps the messages of earlier
        // passes. The count taken here lets mid() below pick out only the new ones.
        const size_t before = messages.Messages().size();

        const QString folder = work.file(QStringLiteral("out"));
        dialogs.saveName = folder + QStringLiteral("/chosen.txt");
        Click(page, 0);

        EXPECT_EQ(MessageTexts().mid(qsizetype(before)),
                  QStringList{QStringLiteral("Недопустимое имя файла в архиве: %1").arg(entry)});
        // The archive has a signature stored with it, so an empty folder shows that the refusal
        // holds back the .sgn file as well.
        EXPECT_TRUE(Listing(folder).isEmpty());
        // This is where "../evil.txt" would land when resolved from either out or temp, since both
        // lie directly under work.
        EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("evil.txt"))));
        EXPECT_TRUE(Listing(work.file(QStringLiteral("temp"))).isEmpty());
    }
}

TEST_F(FileFrameTest, TemplatesGetNoFilePage)
{
    // Visibility goes by the kind of document: doc was added as ORDER, the second one as PATTERN.
    EXPECT_TRUE(TFileFrame::VisibleForThisDoc(doc));
    EXPECT_FALSE(TFileFrame::VisibleForThisDoc(AddDocument(QStringLiteral("PATTERN"))));
}

TEST_F(FileFrameTest, TheRegistryMakesTheFilePageUnderFilesForOrdersOnly)
{
    RegisterEditingPages();
    RegisterEditingPages();
    EXPECT_TRUE(messages.Messages().empty()) << "registering again warns of nothing";
    const TOrderViewClass* found = OrderEditorFactoryRegistry().FindEditor(QStringLiteral("files"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ClassName, QStringLiteral("TFileFrame"));

    // The page list is driven by data: the descriptor gets one view with the UID "files", the
    // order refers to the descriptor, and the registry turns that view into a page.
    const int descId = AddDescriptor(QStringLiteral("ZF01"));
    AddView(descId, QStringLiteral("files"), 1);
    const int order = AddOrder(descId);
    std::unique_ptr<TOrderViewList> pages = OrderEditorFactoryRegistry().GetOrderViewList(order);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_TRUE(qobject_cast<TFileFrame*>(pages->GetItem(0)));
    EXPECT_EQ(pages->GetItem(0)->UID, QStringLiteral("files"));
    // The unique_ptr covers the list object only, so the test deletes the pages itself.
    for (TfrmBaseOrderView* page : *pages)
        delete page;
}

} // namespace
