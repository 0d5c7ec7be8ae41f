// The package import of the receive run: the duplicate check, the journal of
// packages, files, actions and signatures, decryption and unpacking, the
// depository's signatures, the kinds not processed and the choice of importer.
#include "ReceiveTestSupport.h"

#include "core/settings/ParamStores.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Names none of the document kinds that the run skips, so a package with this content goes on to
// an importer.
const QByteArray kDoc_PackageImportTest = QByteArray("<doc>Поручение</doc>");

// Each test feeds packages through ReceiveOne and then compares three traces: what the recording
// registry was handed, what the journal tables hold, and what the channel logged and marked.
class PackageImport : public ReceiveRunTest
{
protected:
    // Receives one message of one attachment with a channel of its own.
    TTestChannel& ReceiveOne(const QString& name, const QByteArray& body)
    {
        // Held by pointer, so that growth of the vector moves only the pointers: a reference
        // returned by an earlier ReceiveOne stays good until the fixture ends.
        m_channels.push_back(std::make_unique<TTestChannel>());
        TTestChannel& channel = *m_channels.back();
        // The channel's only message has index 0, which is why the tests expect marks to be {0}
        // when the message was dealt with and empty when it was left.
        channel.AddMessage(One(name, body));
        Receive(channel);
        return channel;
    }
    // The text is pasted in after "from", so a caller may add a condition, as in "imp_actions
    // where success = 'Y'".
    int Count(const QString& table) const
    {
        return Scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    // One entry per action, such as "P:DECRYPT:Y:" for a package or "F:SIGN:N:Неверная ЭЦП" for a
    // file; coalesce keeps a null message from making the whole entry null. ctid is the row's
    // physical place, which follows the order of insertion as long as freed space is not used
    // again.
    QString Actions() const
    {
        return Column(QStringLiteral("select pkg_or_file || ':' || action_name || ':' || success || ':' || "
                                     "coalesce(error_message, '') from imp_actions order by ctid"));
    }
    // Every file below the folder, relative to it.
    static QStringList Tree(const QString& folder)
    {
        // Hidden files are listed too, so that a leftover cannot go unnoticed. The iterator
        // promises no order, hence the sort before lists are compared.
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

private:
    std::vector<std::unique_ptr<TTestChannel>> m_channels;
};

// The files are packed as b.xml, then a.xml, so that archive order and alphabetical order differ
// and the test can tell which one the importer receives.
TEST_F(PackageImport, APackageIsJournaledDecryptedCheckedAndHandedOnInArchiveOrder)
{
    const QByteArray package = Builder().Signed(QStringLiteral("b.xml"), kDoc_PackageImportTest).Signed(QStringLiteral("a.xml"), kDoc_PackageImportTest).Encrypted();

    TTestChannel& channel = ReceiveOne(QStringLiteral("pack.cry"), package);

    // ASSERT, since the lines below index packages[0].
    ASSERT_EQ(registry.packages.size(), 1) << LogText(channel).toStdString();
    EXPECT_EQ(registry.packages[0].files, (QStringList{QStringLiteral("b.xml"), QStringLiteral("a.xml")}));
    EXPECT_EQ(JournaledFiles(), QStringLiteral("a.xml,b.xml"));
    EXPECT_EQ(registry.packages[0].impFileIds.size(), 2);
    EXPECT_GT(registry.packages[0].impFileIds[1], 0);
    // The order of the steps: the package is decrypted, then unpacked, and only then is each
    // file's signature checked.
    EXPECT_EQ(Actions(), QStringLiteral("P:DECRYPT:Y:,P:UNPACK:Y:,F:SIGN:Y:Верная ЭЦП,F:SIGN:Y:Верная ЭЦП"));
    // Two hashes are kept, one of the file as it arrived and one of the decrypted archive. They
    // differ here because the package was encrypted.
    EXPECT_EQ(Column(QStringLiteral("select f.file_type || ' ' || f.file_name || ' ' || (f.hash is not null) || ' ' || "
                                    "(f.decr_hash <> f.hash) from imp_packages p join files f on f.file_id = p.file_id")),
              QStringLiteral("IMP_PKG pack.cry true true"));
    // distinct folds the two files into one row only if both have the same type and both have
    // their signature stored, so the single "IMP_DOCtrue" speaks for both.
    EXPECT_EQ(Column(QStringLiteral("select distinct f.file_type || (f.file_sign is not null) from imp_files i "
                                    "join files f on f.file_id = i.file_id")),
              QStringLiteral("IMP_DOCtrue"));
    EXPECT_EQ(Column(QStringLiteral("select person_code from imp_files_signs order by file_id")),
              QStringLiteral("KVB000000000,KVB000000000"));
    EXPECT_EQ(channel.marks, QList<int>{0});
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("Расшифровка — успешно")));
}

// The check works at two levels. The hash of the arrived file stops an identical file at once; the
// hash of the decrypted archive stops the same content encrypted anew, but can be known only after
// decryption.
TEST_F(PackageImport, TheDuplicateCheckSkipsWhatWasReceivedOrDecryptedBefore)
{
    ParamStore()->SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), true);
    // The builder is kept because the same archive is encrypted twice with it.
    const TPackageBuilder builder = std::move(Builder().Signed(QStringLiteral("doc.xml"), kDoc_PackageImportTest));
    const QByteArray archive = builder.Zip();
    const QByteArray first = builder.Encrypt(archive);
    const QByteArray second = builder.Encrypt(archive);
    // Encrypting one archive twice must give different bytes. If they were equal, the second file
    // would be stopped by the first-level check and the later one would go untested.
    ASSERT_NE(first, second);
    const QString skipped = QStringLiteral("[Ошибка] Пакет документов пропускается, поскольку уже был ранее обработан.");

    ReceiveOne(QStringLiteral("one.cry"), first);
    ASSERT_EQ(registry.packages.size(), 1);

    // The same file again: skipped before any journal row.
    TTestChannel& again = ReceiveOne(QStringLiteral("one.cry"), first);
    EXPECT_TRUE(LogText(again).contains(skipped));
    EXPECT_EQ(Count(QStringLiteral("imp_packages")), 1);
    EXPECT_EQ(again.marks, QList<int>{0});

    // A new file holding the same archive: journaled as a package, then skipped.
    TTestChannel& reencrypted = ReceiveOne(QStringLiteral("two.cry"), second);
    EXPECT_TRUE(LogText(reencrypted).contains(skipped));
    // The package row is already written when the decrypted hash is found to be known, so packages
    // grow to 2 while files and imported packages stay at 1.
    EXPECT_EQ(Count(QStringLiteral("imp_packages")), 2);
    EXPECT_EQ(Count(QStringLiteral("imp_files")), 1);
    EXPECT_EQ(registry.packages.size(), 1);
    EXPECT_TRUE(TOrderReceiver::IsHashProcessed(reencrypted.LastProcessedPackageInfo().DecryptedHash,
                                                ImportJournal::THashKind::Either));

    // Without the setting every arrival is imported.
    ParamStore()->SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), false);
    ReceiveOne(QStringLiteral("one.cry"), first);
    EXPECT_EQ(registry.packages.size(), 2);
}

// The extension decides, in whatever case it is written: "plain.ZIP" goes straight to unpacking,
// and no DECRYPT action is journaled.
TEST_F(PackageImport, AZipAttachmentIsNotDecrypted)
{
    TTestChannel& channel =
        ReceiveOne(QStringLiteral("plain.ZIP"), Builder().Signed(QStringLiteral("doc.xml"), kDoc_PackageImportTest).Zip());

    EXPECT_EQ(registry.packages.size(), 1);
    EXPECT_EQ(Actions(), QStringLiteral("P:UNPACK:Y:,F:SIGN:Y:Верная ЭЦП"));
    // With nothing to decrypt, the archive is the arrived file itself, so the two hashes are
    // equal.
    EXPECT_EQ(Column(QStringLiteral("select (decr_hash = hash) from files where file_type = 'IMP_PKG'")),
              QStringLiteral("true"));
    EXPECT_FALSE(LogText(channel).contains(QStringLiteral("Расшифровка")));
}

// A name starting with #NOTIF, in any mix of case and even without an extension, is enough to keep
// the package from an importer. The skip comes after the journal and the unpacking, so one row of
// each kind is left per package, three in all.
TEST_F(PackageImport, NotificationPackagesAreJournaledAndUnpackedButNotImported)
{
    for (const char* name : {"#NOTIF_01.cry", "#notif_02.cry", "#NoTiF"}) {
        TTestChannel& channel = ReceiveOne(QString::fromLatin1(name), SimplePackage());
        EXPECT_TRUE(LogText(channel).contains(QStringLiteral("[Предупреждение] Документ NOTIF. Пропускаем."))) << name;
        EXPECT_EQ(channel.marks, QList<int>{0}) << name;
    }
    EXPECT_TRUE(registry.packages.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("imp_packages")), 3);
    EXPECT_EQ(Count(QStringLiteral("imp_actions where action_name = 'UNPACK' and success = 'Y'")), 3);
}

// One way in which the second file of a package can fail, with the log line and the fate of the
// message that go with it.
struct SignatureCase {
    const char* name;
    std::function<void(TPackageBuilder&)> second; // the second file of the package
    const char* error;
    // True when the message is not marked and the user gets one warning; false when it is marked
    // and no warning is shown.
    bool leftUnread;
};

// The first file is good in every case, so what stops the package is the second one alone, and not
// even the good file is handed to an importer.
TEST_F(PackageImport, AFileFailingTheSignatureStopsThePackage)
{
    const SignatureCase cases[] = {
        {"wrong signature", [](TPackageBuilder& b) { b.Tampered(QStringLiteral("second.xml"), kDoc_PackageImportTest); },
         "[Ошибка] Проверка подписи - ЭЦП КВБ не верна.", true},
        {"no signature", [](TPackageBuilder& b) { b.Signed(QStringLiteral("second.xml"), kDoc_PackageImportTest, {}); },
         "[Ошибка] Проверка подписи - Файл не подписан ЭЦП КВБ.", true},
        {"signed by the participant",
         [](TPackageBuilder& b) { b.Signed(QStringLiteral("second.xml"), kDoc_PackageImportTest, {QStringLiteral("p2001")}); },
         "[Ошибка] Пакет содежит файл, подписанный Вашей Организацией.", false},
    };
    for (const SignatureCase& c : cases) {
        // JournaledFiles reads the whole table, so the rows of the case before have to go first.
        Exec(QStringLiteral("delete from imp_files"));
        // Shown messages pile up over the cases. Only the difference from this count belongs to
        // the present case.
        const qsizetype warningsBefore = Texts().filter(QStringLiteral("Внимание! ")).size();
        TPackageBuilder builder = Builder();
        builder.Signed(QStringLiteral("first.xml"), kDoc_PackageImportTest);
        c.second(builder);

        TTestChannel& channel = ReceiveOne(QStringLiteral("pack.cry"), builder.Encrypted());

        EXPECT_TRUE(LogText(channel).contains(QString::fromUtf8(c.error))) << c.name << LogText(channel).toStdString();
        // The files are examined from the last: the first was never recorded.
        EXPECT_EQ(JournaledFiles(), QStringLiteral("second.xml")) << c.name;
        // A signed document goes to the bad files along with its signature file, which makes two;
        // an unsigned one goes alone. The comparison needs std::string, since two char pointers
        // would be compared by address.
        EXPECT_EQ(Tree(bad.path()).filter(QStringLiteral("second")).size(), c.name == std::string("no signature") ? 1 : 2)
            << c.name << Tree(bad.path()).join(' ').toStdString();
        EXPECT_EQ(channel.marks.isEmpty(), c.leftUnread) << c.name;
        EXPECT_EQ(Texts().filter(QStringLiteral("Внимание! ")).size() - warningsBefore, c.leftUnread ? 1 : 0) << c.name;
        // Earlier cases' actions are still in the table, so only the end of the list is looked at.
        EXPECT_TRUE(Actions().endsWith(QStringLiteral("F:SIGN:N:Неверная ЭЦП"))) << c.name;
        // Emptied so that the next case counts its own bad files only.
        QDir(bad.path()).removeRecursively();
    }
    EXPECT_TRUE(registry.packages.isEmpty());
}

// One file carries three good signatures: two made with keys of the depository and one by another
// organization. All three are journaled, but the depository's person code is given to one alone.
TEST_F(PackageImport, OnlyTheFirstDepositorySignatureIsTheDepositorys)
{
    // Gives the depository a second known key, so that both dep1 and dep2 are keys of its person
    // code.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep2")));
    const QByteArray package =
        Builder()
            .Signed(QStringLiteral("doc.xml"), kDoc_PackageImportTest,
                    {QStringLiteral("dep1"), QStringLiteral("dep2"), QStringLiteral("second")})
            .Encrypted();

    TTestChannel& channel = ReceiveOne(QStringLiteral("pack.cry"), package);

    EXPECT_EQ(registry.packages.size(), 1) << LogText(channel).toStdString();
    // The provider lists the signatures in the signature file's order; of the
    // two depository keys only the first listed is named the depository.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(person_code, '-') || ':' || coalesce(surname, '-') || ':' || "
                                    "coalesce(organization_name, '-') from imp_files_signs where sign_result = 0 and "
                                    "(person_code is not null or organization_name = 'Депозитарий') order by sign_no")),
              QStringLiteral("KVB000000000:-:-,-::Депозитарий"));
    // The third signer belongs to neither depository key and is described by surname and
    // organization, again without a person code.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(person_code, '-') || ':' || surname || ':' || organization_name "
                                    "from imp_files_signs where surname like 'Петров%'")),
              QStringLiteral("-:Петров Пётр:АО Второй участник"));
    EXPECT_EQ(Count(QStringLiteral("imp_files_signs")), 3);
}

// A file with the SGN extension, upper case included, counts as a signature and not as a document.
// Such a package is not an error: the importer is still called, with an empty list, and no file
// row is written.
TEST_F(PackageImport, APackageOfSignaturesAloneHandsOnAnEmptyList)
{
    TTestChannel& channel =
        ReceiveOne(QStringLiteral("pack.zip"), Builder().Entry(QStringLiteral("a.SGN"), "signature").Zip());

    ASSERT_EQ(registry.packages.size(), 1) << LogText(channel).toStdString();
    EXPECT_TRUE(registry.packages[0].files.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("imp_files")), 0);
}

// One entry that climbs out with ".." condemns the whole archive: the harmless fine.xml beside it
// is not imported either.
TEST_F(PackageImport, AnArchiveReachingOutsideItsFolderIsRefusedWhole)
{
    const QByteArray archive = Builder()
                                   .Signed(QStringLiteral("fine.xml"), kDoc_PackageImportTest)
                                   .Entry(QStringLiteral("../evil.txt"), "evil")
                                   .Zip();

    // The name promises an encrypted package but the content is a bare zip, and the run still gets
    // as far as unpacking. What lands among the bad files is therefore the archive, slip.zip, and
    // not slip.cry.
    TTestChannel& channel = ReceiveOne(QStringLiteral("slip.cry"), archive);

    EXPECT_TRUE(registry.packages.isEmpty());
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("[Ошибка] Не удалось распаковать")));
    EXPECT_TRUE(Actions().endsWith(QStringLiteral("P:UNPACK:N:Не удалось распаковать")));
    EXPECT_EQ(Tree(bad.path()), QStringList{QStringLiteral("slip.zip")});
    // Searches the whole temporary folder, because an escaped entry would land beside the
    // unpacking folder and not in it.
    EXPECT_TRUE(Tree(temp.path()).filter(QStringLiteral("evil")).isEmpty()) << Tree(temp.path()).join(' ').toStdString();
    EXPECT_EQ(channel.marks, QList<int>{0});
}

// Two failures at different steps: the first package stops at decryption and keeps its .cry name,
// the second is a zip and stops at unpacking. Both messages are marked, so neither is left waiting
// in the mailbox.
TEST_F(PackageImport, WhatNeitherDecryptsNorUnpacksGoesToTheBadFiles)
{
    // The body of empty.zip is an end of central directory record alone, the 4-byte signature and
    // 18 zero bytes, 22 in all. That is a valid zip without entries, so the error is an empty
    // package and not a broken archive.
    const struct {
        const char* name;
        QByteArray body;
        const char* error;
        const char* actions;
        const char* badFile;
    } cases[] = {
        {"junk.cry", "not a package", "[Ошибка] Не удалось расшифровать пакет. ", "P:DECRYPT:N:", "junk.cry"},
        {"empty.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), "[Ошибка] Пакет документов пуст",
         "P:UNPACK:N:Пакет документов пуст", "empty.zip"},
    };
    for (const auto& c : cases) {
        // The comparison below looks at the start of the list, so the actions of the case before
        // must be gone.
        Exec(QStringLiteral("delete from imp_actions"));
        TTestChannel& channel = ReceiveOne(QString::fromLatin1(c.name), c.body);
        EXPECT_TRUE(LogText(channel).contains(QString::fromUtf8(c.error))) << c.name << LogText(channel).toStdString();
        EXPECT_TRUE(Actions().startsWith(QString::fromUtf8(c.actions))) << c.name << Actions().toStdString();
        EXPECT_EQ(Tree(bad.path()), QStringList{QString::fromLatin1(c.badFile)}) << c.name;
        EXPECT_EQ(channel.marks, QList<int>{0}) << c.name;
        QDir(bad.path()).removeRecursively();
    }
    EXPECT_TRUE(registry.packages.isEmpty());
}

TEST_F(PackageImport, AnEnvelopeWhoseCipherParametersAreNoParameterSetGoesToTheBadFilesAndTheRunGoesOn)
{
    // A genuine package with one byte changed: the GOST 28147-89 parameters'
    // parameter set (SEQUENCE { iv OCTET STRING, OBJECT IDENTIFIER }) made an OCTET STRING.
    QByteArray forged = SimplePackage(QStringLiteral("forged.xml"));
    const QByteArray cipher = QByteArray::fromHex("06062a850302021530");
    const qsizetype at = forged.indexOf(cipher);
    // Without the pattern indexOf gives -1, and the write below would hit an unrelated byte.
    ASSERT_GE(at, 0);
    // The pattern's last byte is the SEQUENCE tag. From there it is 2 bytes of SEQUENCE header, 2
    // of OCTET STRING header and 8 of iv, 12 in all, to the tag of the OBJECT IDENTIFIER. Only
    // that tag changes, so every length in the envelope still fits and the type alone is wrong.
    forged[at + cipher.size() - 1 + 12] = '\x04';
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("forged.cry"), forged));
    // The good package comes second, so that it is imported only if the run outlives the failure
    // of the first.
    channel.AddMessage(One(QStringLiteral("good.cry"), SimplePackage(QStringLiteral("good.xml"))));

    Receive(channel);

    const QString log = LogText(channel);
    EXPECT_TRUE(log.contains(QStringLiteral("[Ошибка] Не удалось расшифровать пакет. Неверный формат данных")))
        << log.toStdString();
    EXPECT_EQ(Tree(bad.path()), QStringList{QStringLiteral("forged.cry")});
    // The bad file is kept byte for byte as it arrived.
    EXPECT_EQ(ReadAll(bad.file(QStringLiteral("forged.cry"))), forged);
    ASSERT_EQ(registry.packages.size(), 1);
    EXPECT_EQ(registry.packages[0].files, QStringList{QStringLiteral("good.xml")});
    EXPECT_EQ(channel.marks, (QList<int>{0, 1}));
    // No work row may outlive the run, or a later run could find the failed package there.
    EXPECT_EQ(Count(QStringLiteral("imp_package_work")), 0);

    // Nothing is left for the next run.
    TTestChannel next;
    Receive(next);
    EXPECT_EQ(LogText(next).indexOf(QStringLiteral("[Ошибка]")), -1) << LogText(next).toStdString();
    EXPECT_EQ(Tree(bad.path()), QStringList{QStringLiteral("forged.cry")});
}

// The kind is recognized from the XML itself, either directly in the package or one level deeper,
// in a report archive's repxml.xml. These packages are properly signed and encrypted, so the
// content is the only ground for skipping them.
TEST_F(PackageImport, KindsTheWorkstationDoesNotProcessAreSkipped)
{
    const struct {
        const char* marker;
        bool zipped; // inside a report archive as repxml.xml
    } cases[] = {
        {"<REGISTER_OF_SHAREHOLDERS_V02", false},
        {"<REGISTER_OF_SHAREHOLDERS_STATUS_ADVICE", false},
        {"<DISCLOSURE_REQUEST", true},
        {"<DISCLOSURE_CANCELLATION_REQUEST", false},
    };
    for (const auto& c : cases) {
        // The marker is an opening tag without its end, so this completes it, for example to
        // <DISCLOSURE_REQUEST a="1"/>.
        const QByteArray xml = QByteArray("<?xml version=\"1.0\"?>") + c.marker + " a=\"1\"/>";
        TPackageBuilder builder = Builder();
        // Only the outer file is signed; the repxml.xml inside the report archive has no signature
        // of its own.
        if (c.zipped)
            builder.Signed(QStringLiteral("report.zip"),
                           Builder().Entry(QStringLiteral("repxml.xml"), xml).Zip());
        else
            builder.Signed(QStringLiteral("list.xml"), xml);

        TTestChannel& channel = ReceiveOne(QStringLiteral("pack.cry"), builder.Encrypted());

        EXPECT_TRUE(LogText(channel).contains(QStringLiteral("[Предупреждение] Документ %1. Пропускаем (ТАЛВ не "
                                                             "обрабатывает).")
                                                  .arg(QLatin1String(c.marker))))
            << c.marker << LogText(channel).toStdString();
    }
    EXPECT_TRUE(registry.packages.isEmpty());
    // Looking into the report archive must leave no folder of this name behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp.path()).filePath(QStringLiteral("unzip"))));
}

// A report archive is looked into in a folder of its own: an "unzip" folder
// prepared in the temporary folder, whose repxml.xml names a kind that is not
// processed, is neither read (the package is imported) nor deleted.
TEST_F(PackageImport, AnUnzipFolderPreparedInTheTemporaryFolderIsNeitherReadNorDeleted)
{
    const QByteArray planted = "<?xml version=\"1.0\"?><DISCLOSURE_REQUEST a=\"1\"/>";
    const QString repxml = temp.write(QStringLiteral("unzip/repxml.xml"), planted);
    // This archive has a report.xml and no repxml.xml, so nothing in the package names a skipped
    // kind. If the package were skipped, the planted file must have been read.
    const QByteArray report = Builder().Entry(QStringLiteral("report.xml"), kDoc_PackageImportTest).Zip();

    TTestChannel& channel = ReceiveOne(QStringLiteral("pack.cry"), Builder().Signed(QStringLiteral("report.zip"), report).Encrypted());

    ASSERT_EQ(registry.packages.size(), 1) << LogText(channel).toStdString();
    EXPECT_FALSE(LogText(channel).contains(QStringLiteral("Пропускаем")));
    QFile left(repxml);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), planted);
    EXPECT_EQ(TempFiles(), QStringList{QStringLiteral("unzip/repxml.xml")});
    // Folders are listed as well as files, since an empty working folder left behind would not
    // show in a list of files.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("unzip")});
}

// For names starting with #1042s, in either case, the importer is looked up by class name, so it
// has to be among the registered classes.
TEST_F(PackageImport, A1042sPackageGoesToItsImporterByClassName)
{
    registry.classNames = {QStringLiteral("TTaxLetter1042sImporter")};
    ReceiveOne(QStringLiteral("#1042s_7.cry"), SimplePackage());
    ASSERT_EQ(registry.packages.size(), 1);
    EXPECT_EQ(registry.packages[0].importer, QStringLiteral("TTaxLetter1042sImporter"));

    // With the class gone the package is refused with an error and the message stays unmarked,
    // unlike the damaged packages above: nothing is wrong with the package itself.
    registry.classNames.clear();
    TTestChannel& channel = ReceiveOne(QStringLiteral("#1042S_8.cry"), SimplePackage());
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("[Ошибка] Не найден импортер для входящего пакета документов")));
    EXPECT_TRUE(channel.marks.isEmpty());
    EXPECT_EQ(registry.packages.size(), 1);
}

} // namespace
