// A received directory update: any file whose root element is "update".
#include "ImportTestSupport.h"

#include "core/settings/ParamStores.h"
#include "import/UpdateImporter.h"

namespace {

class DirectoryUpdates : public ImporterTest
{
};

TEST_F(DirectoryUpdates, AnyFileWithTheUpdateRootIsQueuedForTheUpdater)
{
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
        Exec(QStringLiteral("delete from s_update_log"));
        ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), false);
        const QString xml = QStringLiteral("<%1><header><release_date>%2</release_date></header><items/></%1>")
                                .arg(QLatin1String(c.root), QLatin1String(c.released));
        TFileList files = Journaled({Received(QString::fromUtf8(c.name), xml.toUtf8())});
        TUpdateImporter importer;
        ASSERT_TRUE(importer.ItsMyDocs(files)) << c.name;

        Import(importer, files);

        EXPECT_EQ(Column(QStringLiteral("select update_number || '|' || user_id || '|' || imp_file_id || '|' || "
                                        "applied || '|' || to_char(release_date, 'YYYY-MM-DD HH24:MI:SS') || '|' || "
                                        "(create_date is not null) from s_update_log")),
                  QStringLiteral("1|%1|%2|N|%3|true").arg(userId).arg(files.GetImpFileID(0)).arg(QLatin1String(c.stored)))
            << c.name;
        EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"))) << c.name;
        EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("RECEIVE_DICT_UPDATER"))) << c.name;
        EXPECT_TRUE(FilesIn(received.path()).contains(QString::fromUtf8(c.name))) << "the file stays where it is";
    }
}

TEST_F(DirectoryUpdates, OtherFilesAreNotUpdatesAndABadReleaseDateFails)
{
    for (const QByteArray& body : {QByteArray("<updates><header><release_date>15.11.26</release_date></header></updates>"),
                                   QByteArray("<update"), QByteArray("not xml")}) {
        TFileList files;
        files.Add(Received(QStringLiteral("u.xml"), body));
        TUpdateImporter importer;
        EXPECT_FALSE(importer.ItsMyDocs(files)) << body.constData();
    }
    for (const QByteArray& body : {QByteArray("<update><header/></update>"),
                                   QByteArray("<update><header><release_date>вчера</release_date></header></update>")}) {
        TFileList files;
        files.Add(Received(QStringLiteral("u.xml"), body));
        TUpdateImporter importer;
        EXPECT_THROW(importer.ItsMyDocs(files), Exception) << body.constData();
    }
}

} // namespace
