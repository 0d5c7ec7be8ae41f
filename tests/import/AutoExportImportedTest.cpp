// The automatic export over what a real import in the automatic mode queued:
// a transit document received with its package reaches INBOX whole.
#include "TranzitTestSupport.h"

#include "core/data/DBLib.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "exchange/autoie/AutoExport.h"
#include "exchange/autoie/AutoIEEngine.h"

#include <QDir>
#include <QFile>

namespace {

// Runs a transit import in automatic mode and then one turn of the automatic export, to show that
// what the import queued in pg_exports comes out as files. Each test imports a package, checks the
// queued row, calls ExportTurn and then looks at the folders below root and at the row again.
// ExportTurn sets root, so a path built from it means nothing before that call. The row's type and
// status are read as one text: DOCA before the turn and DOCD after it.
class AutoExportImported : public TranzitImporterTest
{
protected:
    // One export turn over an empty channel, the folders below a root of the work folder.
    QStringList ExportTurn()
    {
        root = AddPathDelimiter(work.file(QStringLiteral("aie")));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEROOT"), root);
        GetAutoIEEngine().SetProcessedPath(root + QStringLiteral("SENT"));
        GetAutoIEEngine().SetErrorPath(root + QStringLiteral("ERRORS"));
        // The exporter needs a registered channel of the type the settings select; it is
        // unregistered again below so that later tests don't find it.
        TReceiverCollection::Instance().Register(std::make_unique<TTestChannel>(TZeltTransportType::ttDir));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        QStringList errors;
        {
            // The inner block ends the exporter's life before its channel is unregistered, while
            // errors, which the handler captures by reference, outlives it.
            TAutoExport exporter;
            exporter.Events().OnError = [&](TExchangeReporter*, const QString& text) { errors << text; };
            exporter.SetExportPath(root + QStringLiteral("INBOX"));
            exporter.SetActive(true);
            exporter.Execute();
        }
        TReceiverCollection::Instance().Unregister(TZeltTransportType::ttDir);
        return errors;
    }
    static QByteArray Read(const QString& path)
    {
        // A file that can't be opened reads as empty, so a missing receipt fails the comparison in
        // the test.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString root;
};

TEST_F(AutoExportImported, AReceivedTransitDocumentReachesInboxWithItsPackage)
{
    receiver.SetAutomaticMode(true);
    TLetter letter;
    TFileList files = Package(letter, {{QStringLiteral("data.txt"), "body"}});
    ImportPackage(files);
    const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
    // Column joins rows with commas, so this also requires exactly one queued row; without it the
    // export turn would prove nothing.
    ASSERT_EQ(Column(QStringLiteral("select mes_type || status from pg_exports where doc_id = %1").arg(docId)),
              QStringLiteral("DOCA"));

    const QStringList errors = ExportTurn();

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString folder = root + QStringLiteral("INBOX/") + QString::number(docId) + QLatin1Char('/');
    const QStringList names = QDir(folder).entryList(QDir::Files);
    // The document's file under the name the sender gave it, beside the covering letter.
    EXPECT_TRUE(names.contains(QStringLiteral("orig.txt"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("winf.xml"), Qt::CaseInsensitive)) << names.join(' ').toStdString();
    QFile data(folder + QStringLiteral("orig.txt"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), QByteArray("body"));
    EXPECT_EQ(Column(QStringLiteral("select mes_type || status from pg_exports where doc_id = %1").arg(docId)),
              QStringLiteral("DOCD"));
}

TEST_F(AutoExportImported, AnImportedReceiptReachesTheSentDocumentsFolder)
{
    const int docId = SentDocument(QStringLiteral("TWCONF"), QStringLiteral("{S1}"), QStringLiteral("OWN000000001"),
                                   QStringLiteral("MC0001200000"));
    // The folder name ties the sent document to the folder it came from: the receipt is expected
    // in SENT/out1.
    ExecParamSQL(QStringLiteral("insert into pg_imports (doc_id, folder_name) values (:P0, 'out1')"), {docId});
    receiver.SetAutomaticMode(true);
    TLetter letter;
    // The letter repeats the identifier, sender and recipient of the sent document, but its state
    // says that it returns to the originator.
    letter.State = QStringLiteral("KVB_TO_ORIG");
    letter.LetterId = QStringLiteral("{S1}");
    letter.Sender = QStringLiteral("OWN000000001");
    letter.Recipient = QStringLiteral("MC0001200000");
    letter.Marks = QStringLiteral("<RECIPIENT_DELIV_TIME>") + LetterDateTime(QStringLiteral("05.12.2026"))
                   + QStringLiteral("</RECIPIENT_DELIV_TIME><RECIPIENT_LETTER_ID>77</RECIPIENT_LETTER_ID>");
    TFileList files = Package(letter, {});
    ImportPackage(files);
    ASSERT_EQ(Column(QStringLiteral("select mes_type || status from pg_exports where doc_id = %1").arg(docId)),
              QStringLiteral("REC_ACKA"));

    const QStringList errors = ExportTurn();

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(Read(root + QStringLiteral("SENT/out1/Received.xml")).contains("KVB_TO_ORIG"));
    EXPECT_EQ(Column(QStringLiteral("select mes_type || status from pg_exports where doc_id = %1").arg(docId)),
              QStringLiteral("REC_ACKD"));
}

} // namespace
