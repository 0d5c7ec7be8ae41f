// The importer registry: its table in priority order, the first accepting
// row winning, the importer of unknown documents, the moving of a package's
// files and the XML report cache around the choice.
#include "ImportTestSupport.h"

#include "core/files/FileUtils.h"
#include "import/XmlReportCache.h"
#include "xml/XMLDocHelper.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Adds nothing to the base; it gives these tests their own suite name.
class ImporterRegistry : public ImporterTest
{
};

// The table has 38 rows, but only four of them give the registry an importer. Rows without one
// still hold their place, so importers added later keep the right priority.
TEST_F(ImporterRegistry, TheTableKeepsThePriorityOrderAndRegistersWhatIsBuilt)
{
    const std::vector<TImporterRow> table = ImporterTable();
    ASSERT_EQ(table.size(), 38u);
    EXPECT_EQ(table[0].ClassName, QStringLiteral("TFMQUpdateImporter"));
    // Index 11 is row 12 in the 1-based counting that TableWithFakes uses.
    EXPECT_EQ(table[11].ClassName, QStringLiteral("TOrderImporter"));
    EXPECT_EQ(table[12].ClassName, QStringLiteral("TUpdateImporter"));
    EXPECT_EQ(table[37].ClassName, QStringLiteral("TTaxLetter1042sImporter"));

    TDocImporters registry;
    RegisterImporters(registry);
    // The names come in table order, which is also the order in which packages are offered.
    EXPECT_EQ(registry.ClassNames(), (QStringList{QStringLiteral("TOLAdviseImporter"), QStringLiteral("TReportImporter"),
                                                 QStringLiteral("TOrderImporter"), QStringLiteral("TUpdateImporter")}));
    // A class named in the last table row but without an importer is answered with null, so
    // callers have to check the result.
    EXPECT_EQ(registry.ImporterByClassName(QStringLiteral("TTaxLetter1042sImporter")), nullptr);
    EXPECT_NE(registry.ImporterByClassName(QStringLiteral("TUpdateImporter")), nullptr);
}

TEST_F(ImporterRegistry, ThePackageGoesToTheEarlierOfTwoAcceptingRows)
{
    // A pair far apart, the two ends of the table and two neighbours. For 14 and 15 the real order
    // and update importers in rows 12 and 13 are asked earlier and must refuse the plain text
    // file.
    for (const QList<int>& rows : {QList<int>{3, 20}, QList<int>{1, 38}, QList<int>{14, 15}}) {
        const TDocImporters registry(TableWithFakes(rows, [](TFileList&) { return true; }));
        TFileList files;
        files.Add(Received(QStringLiteral("a.txt"), "a"));

        const std::unique_ptr<TDocImporter> chosen = registry.GetImporter(files);

        // The fake carries the row it was made for, which shows which of two equally willing
        // importers won.
        const auto* fake = dynamic_cast<const TFakeDocImporter*>(chosen.get());
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(fake->Row, rows[0]);
    }
}

// The fake puts a parsed report into the cache while it is being asked, and the cache must be
// empty after GetImporter whether it accepted or refused.
TEST_F(ImporterRegistry, TheXmlReportCacheIsEmptyWhateverIsChosen)
{
    const QString report = Received(QStringLiteral("repxml.xml"), "<report/>");
    for (const bool accepts : {true, false}) {
        const TDocImporters registry(TableWithFakes({4}, [&](TFileList& files) {
            auto document = std::make_shared<TXMLDocHelper>();
            document->LoadFromFile(files[0]);
            XmlReportCache::Keep(files[0], document);
            return accepts;
        }));
        TFileList files;
        files.Add(report);

        const std::unique_ptr<TDocImporter> chosen = registry.GetImporter(files);

        // When the fake refuses, the importer of unknown documents is expected; when it accepts,
        // anything but that one.
        EXPECT_EQ(dynamic_cast<TUnknDocImporter*>(chosen.get()) == nullptr, accepts);
        EXPECT_TRUE(XmlReportCache::IsEmpty()) << accepts;
    }
}

// An error while a package is being recognised is not taken as a refusal: it leaves GetImporter,
// and the cache is emptied on that way out too.
TEST_F(ImporterRegistry, AFailureToRecogniseReachesTheRunAndEmptiesTheCache)
{
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit a function returning bool.
    const TDocImporters registry(TableWithFakes({2}, [](TFileList& files) -> bool {
        XmlReportCache::Keep(files[0], std::make_shared<TXMLDocHelper>());
        throw Exception(QStringLiteral("Файл не читается"));
    }));
    TFileList files;
    files.Add(Received(QStringLiteral("a.xml"), "<a/>"));

    EXPECT_THROW(registry.GetImporter(files), Exception);
    EXPECT_TRUE(XmlReportCache::IsEmpty());
}

// Both files go to the folder for unknown ones, but the document is linked to the first file
// alone.
TEST_F(ImporterRegistry, AnUnknownPackageBecomesOneFilesDocumentOfItsFirstFile)
{
    // Its signature is written before Journaled runs, so the file is stored as a signed one. The
    // signature is not in the package list and still has to move along.
    const QString first = Received(QStringLiteral("a.txt"), "первый");
    Received(QStringLiteral("a.SGN"), "подпись");
    const QString second = Received(QStringLiteral("b.txt"), "второй");
    TFileList files = Journaled({first, second});
    TUnknDocImporter importer;

    Import(importer, files);

    // The document number is only checked to be filled, as its value is not fixed here.
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || ' ' || d.doc_status || ' ' || d.doc_read || ' ' || "
                                    "d.user_created || ' ' || (d.doc_num <> '') from documents d")),
              QStringLiteral("FILES RCVD N N true"));
    EXPECT_EQ(Column(QStringLiteral("select df.relation_type || ' ' || df.file_id from doc_file df")),
              QStringLiteral("FILES %1").arg(files.GetFileID(0)));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from document_file x join order_descriptors od on "
                                    "od.order_desc_id = x.order_desc_id where od.order_type_id = 'EXT_FILE'"))
                  .toInt(),
              1);
    EXPECT_EQ(FilesIn(unknown.path()), (QStringList{QStringLiteral("a.SGN"), QStringLiteral("a.txt"),
                                                    QStringLiteral("b.txt")}));
    // The action refers to the file's id in the import journal, not its id among the stored files.
    // It is marked unsuccessful even though a document was made.
    EXPECT_EQ(Column(QStringLiteral("select object_id || ' ' || pkg_or_file || ' ' || action_name || ' ' || success "
                                    "|| ' ' || error_message from imp_actions")),
              QStringLiteral("%1 F CHECKTYPE N Тип документа не определен").arg(files.GetImpFileID(0)));
    // Two files: no file lines, the folder once per file.
    EXPECT_FALSE(LogText(receiver).contains(QStringLiteral("Файл - ")));
    EXPECT_EQ(receiver.Log().filter(QStringLiteral("Помещен в папку ")).size(), 2);
}

// With no first file there is nothing to make a document of, yet the failed type check is
// journaled, with no message text checked here.
TEST_F(ImporterRegistry, AnEmptyPackageLeavesNoDocument)
{
    TFileList files;
    TUnknDocImporter importer;

    Import(importer, files);

    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("select action_name || ' ' || success from imp_actions")),
              QStringLiteral("CHECKTYPE N"));
}

// The counterpart of the two-file package above, whose log has no file lines. Only the first two
// lines are compared, as the move to the folder is logged after them.
TEST_F(ImporterRegistry, ASingleFileIsNamedInTheLogWithItsKind)
{
    TFileList files = Journaled({Received(QStringLiteral("c.dat"), "c")});
    TUnknDocImporter importer;

    Import(importer, files);

    EXPECT_EQ(receiver.Log().mid(0, 2),
              (QStringList{QStringLiteral("Файл - c.dat"), QStringLiteral("[Ошибка] Неизвестный документ")}));
}

// The new file and its signature both get the suffix -1, so they still belong together by name,
// and the older a.txt keeps its content. A file without a signature moves by itself.
TEST_F(ImporterRegistry, AFileMovedOntoAnExistingNameIsKeptBesideIt)
{
    // The folder has to exist before the older file can be put there to cause the clash.
    QDir().mkpath(unknown.path());
    unknown.write(QStringLiteral("a.txt"), "прежний");
    const QString path = Received(QStringLiteral("a.txt"), "новый");
    Received(QStringLiteral("a.SGN"), "подпись");
    TFileList files;
    files.Add(path);
    files.Add(Received(QStringLiteral("alone.txt"), "без подписи"));
    TFakeDocImporter importer(1, [](TFileList&) { return true; });
    importer.SetDocReceiver(&receiver);

    // This only queues the moves, as the next checks show; the folder changes when
    // PerformQueuedFiles is called.
    importer.MoveToImportDir(files, true, unknown.path());
    // Inside a receive run the files wait for the message's commit.
    EXPECT_EQ(FilesIn(unknown.path()), QStringList{QStringLiteral("a.txt")});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(receiver.PerformQueuedFiles(), QStringList());

    EXPECT_EQ(FilesIn(unknown.path()), (QStringList{QStringLiteral("a-1.SGN"), QStringLiteral("a-1.txt"),
                                                    QStringLiteral("a.txt"), QStringLiteral("alone.txt")}));
    EXPECT_EQ(ReadAll(unknown.file(QStringLiteral("a.txt"))), QByteArray("прежний"));
    // One line for the whole list, in contrast to the import of an unknown package, which logs the
    // folder for each file.
    EXPECT_EQ(receiver.Log(), QStringList{QStringLiteral("Помещен в папку %1/").arg(unknown.path())});
    // The list keeps the paths the files had.
    EXPECT_EQ(files[0], path);
}

// Neither the fake nor the call names a folder, and no receiver is set. The call must then do
// nothing and leave the file where it was received.
TEST_F(ImporterRegistry, AnImporterWithoutAFolderMovesNothing)
{
    const QString path = Received(QStringLiteral("a.txt"), "a");
    TFileList files;
    files.Add(path);
    TFakeDocImporter importer(1, [](TFileList&) { return true; });

    importer.MoveToImportDir(files, false);

    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
