// A received directory update: any file whose root element is "update".
#include "ImportTestSupport.h"

#include "core/settings/ParamStores.h"
#include "import/UpdateImporter.h"

namespace {

// Adds to the importer fixture the one thing an update depends on besides its content: the record
// of a signature check for its file.
class DirectoryUpdates : public ImporterTest
{
protected:
    // The check a receive run keeps for a file it verified: the depository's valid signature.
    void KeepSignCheck(int fileId, const QString& personCode = QStringLiteral("KVB000000000"), int result = 0)
    {
        // A null personCode is written as SQL null, any other as a quoted string, so QString()
        // stands for a signature whose signer is not known. In these tests result 0 is the
        // accepted one and 2 a failed check.
        Exec(QStringLiteral("insert into imp_files_signs (file_id, sign_no, key_id, sign_result, person_code) "
                            "values (%1, 0, 'ключ', %2, %3)")
                 .arg(fileId)
                 .arg(result)
                 .arg(personCode.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(personCode)));
    }
};

TEST_F(DirectoryUpdates, AnyFileWithTheUpdateRootIsQueuedForTheUpdater)
{
    // Neither the file name nor the case of the root matters: a .dat file with UPDATE is taken
    // too. The release date comes in two forms: "15.11.26" has a two-digit year and is stored as
    // midnight of 2026-11-15, while "01.02.2027 13:14:15" keeps its time.
    const struct {
        const char* name;
        const char* root;
        const char* released;
        const char* stored;
    } cases[] = {
        {"update12.xml", "update", "15.11.26", "2026-11-15 00:00:00"},
        {"справочники.dat", "UPDATE", "01.02.2027 13:14:15", "2027-02-01 13:14:15"},
    };
    for (const auto& c : cases) {
        // With the table emptied, both passes can expect a single row whose update_number is 1.
        Exec(QStringLiteral("delete from s_update_log"));
        // Switched off beforehand, so that finding it on afterwards proves this import did it.
        ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), false);
        const QString xml = QStringLiteral("<%1><header><release_date>%2</release_date></header><items/></%1>")
                                .arg(QLatin1String(c.root), QLatin1String(c.released));
        TFileList files = Journaled({Received(QString::fromUtf8(c.name), xml.toUtf8())});
        // Journaling has to come first because it gives the file its id; the check must be on
        // record before the import looks for it.
        KeepSignCheck(files.GetFileID(0));
        TUpdateImporter importer;
        ASSERT_TRUE(importer.ItsMyDocs(files)) << c.name;

        Import(importer, files);

        // A null in any of these columns would make the whole text null and fail the comparison.
        // The row refers to the journal's imp_file_id, not to file_id, and applied is N because
        // the import only queues the update. For create_date just its presence is checked, since
        // its value depends on when the test runs.
        EXPECT_EQ(Column(QStringLiteral("select update_number || '|' || user_id || '|' || imp_file_id || '|' || "
                                        "applied || '|' || to_char(release_date, 'YYYY-MM-DD HH24:MI:SS') || '|' || "
                                        "(create_date is not null) from s_update_log")),
                  QStringLiteral("1|%1|%2|N|%3|true").arg(userId).arg(files.GetImpFileID(0)).arg(QLatin1String(c.stored)))
            << c.name;
        EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"))) << c.name;
        // The request for the updater must not be a persistent setting.
        EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("RECEIVE_DICT_UPDATER"))) << c.name;
        EXPECT_TRUE(FilesIn(received.path()).contains(QString::fromUtf8(c.name))) << "the file stays where it is";
    }
}

// A file loaded by hand (the signature check off) or one whose depository
// signature did not verify may be anything anyone wrote: it is never queued.
TEST_F(DirectoryUpdates, AnUpdateWithoutAVerifiedDepositorySignatureIsRefusedInTheProtocol)
{
    // Each case breaks one condition: no check on record, the right signer with a failed result,
    // or a good result with no known signer. Together with the test above they show that a record,
    // result 0 and the depository's code are all needed.
    const struct {
        const char* why;
        bool kept;
        const char* personCode;
        int result;
    } cases[] = {
        {"loaded with the check off", false, "", 0},
        {"the depository's signature wrong", true, "KVB000000000", 2},
        {"signed by someone else", true, nullptr, 0},
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("delete from s_update_log"));
        ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), false);
        // The receiver's log grows over the passes. Remembering its length lets the later check
        // see only this pass's lines, not the same message from the case before.
        const qsizetype from = receiver.Log().size();
        TFileList files = Journaled({Received(QStringLiteral("update1.xml"),
                                              "<update><header><release_date>15.11.26</release_date></header></update>")});
        if (c.kept)
            KeepSignCheck(files.GetFileID(0), c.personCode ? QString::fromUtf8(c.personCode) : QString(), c.result);
        TUpdateImporter importer;
        // The file is still recognised as an update. The refusal happens during the import, which
        // is why it can be explained in the protocol.
        ASSERT_TRUE(importer.ItsMyDocs(files)) << c.why;

        Import(importer, files);

        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_update_log")).toInt(), 0) << c.why;
        EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"))) << c.why;
        const QString protocol = receiver.Log().mid(from).join(QLatin1Char('\n'));
        EXPECT_TRUE(protocol.contains(QStringLiteral("[Ошибка] Обновление справочников не принято: подпись КВБ на файле "
                                                     "не проверена при получении или неверна.")))
            << c.why << ": " << protocol.toStdString();
    }
}

TEST_F(DirectoryUpdates, OtherFilesAreNotUpdatesAndABadReleaseDateFails)
{
    // An update with a document type declaration that declares anything is
    // refused before its declarations are read, as everything received is.
    for (const QByteArray& body : {QByteArray("<updates><header><release_date>15.11.26</release_date></header></updates>"),
                                   QByteArray("<update"), QByteArray("not xml"),
                                   QByteArray("<!DOCTYPE update [<!ENTITY d \"15.11.26\">]><update><header>"
                                              "<release_date>&d;</release_date></header></update>"),
                                   QByteArray("<!DOCTYPE update SYSTEM \"update.dtd\"><update><header>"
                                              "<release_date>15.11.26</release_date></header></update>")}) {
        // Recognition is all that is tested here, so the file is added by path without being
        // journaled. A longer root name such as "updates", broken XML and declarations in a
        // DOCTYPE all get a plain false, not an exception.
        TFileList files;
        files.Add(Received(QStringLiteral("u.xml"), body));
        TUpdateImporter importer;
        EXPECT_FALSE(importer.ItsMyDocs(files)) << body.constData();
    }
    // Here the root is right, so the file does count as an update. A missing or unreadable release
    // date is then an error and is thrown out of ItsMyDocs instead of being answered with false.
    for (const QByteArray& body : {QByteArray("<update><header/></update>"),
                                   QByteArray("<update><header><release_date>вчера</release_date></header></update>")}) {
        TFileList files;
        files.Add(Received(QStringLiteral("u.xml"), body));
        TUpdateImporter importer;
        EXPECT_THROW(importer.ItsMyDocs(files), Exception) << body.constData();
    }
}

} // namespace
