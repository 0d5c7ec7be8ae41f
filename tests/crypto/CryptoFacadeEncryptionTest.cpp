// The crypto facade's encryption and decryption: for the depository, for given
// recipients, for recipients the user picks, and their failures.
#include "FacadeTestSupport.h"

#include "CryptoTestSupport.h"
#include "ErrorOf.h"
#include "documents/ports/ChooseOneOf.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs files through the facade's encryption and decryption and checks the results, the dialogs
// asked for and the way failures are reported. Each test opens a session with OpenAs, encrypts the
// package as the sender, and where decryption matters reopens as the profile that holds the
// recipient's key. The fake windows object supplies the user's answers and records the calls. The
// last argument of EncryptFile and DecryptFile decides whether a failure raises or becomes a
// warning.
const QString kEncryptError = QStringLiteral("Ошибка при шифровании файла.\r");
const QString kDecryptError = QStringLiteral("Ошибка при расшифровке файла.\r");
const QString kHint =
    QStringLiteral("Для получения сертификатов отправьте \"Запрос сертификатов\" из справочника \"Участники транзита\"");

// Adds a second profile with the key dep1 to the base fixture, so that one test can act as sender
// (index 0) and as recipient (index 1).
class CryptoFacadeEncryption : public CryptoFacadeOwnKeyTest
{
protected:
    void SetUp() override
    {
        CryptoFacadeOwnKeyTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked before more is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        UseProfile(QStringLiteral("depository"), {QStringLiteral("dep1")});
        package = work.write(QStringLiteral("package.zip"), "PK package body");
    }
    // Opens the session of the profile at the index.
    void OpenAs(int profile)
    {
        // The running session is closed first, so that Initialize chooses a profile anew through
        // the fake chooser.
        Facade().Done();
        TFakeChooseOneOf chooser(profile);
        ScopedChooseOneOf installed(chooser);
        Facade().Initialize(true, false);
        ASSERT_TRUE(Facade().Initialized());
    }

    QString package;
};

TEST_F(CryptoFacadeEncryption, APackageForTheDepositoryOpensWithItsKey)
{
    // This row makes dep1 a key of the depository, the recipient EncryptFileForKVB takes without
    // being told; it is written before the session opens.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    OpenAs(0);

    Facade().EncryptFileForKVB(package);

    const QString encrypted = work.file(QStringLiteral("package.CRY"));
    ASSERT_TRUE(QFile::exists(encrypted));
    // Differing bytes rule out a plain copy under the new name.
    EXPECT_NE(ReadAll(encrypted), ReadAll(package));
    OpenAs(1);
    const QString plain = work.file(QStringLiteral("plain.zip"));
    Facade().DecryptFileEx(encrypted, plain);
    EXPECT_EQ(ReadAll(plain), ReadAll(package));
}

// An unknown subject and the subject of the expiredkey certificate must end alike: the message
// opens with the general error and closes with the advice on requesting certificates.
TEST_F(CryptoFacadeEncryption, ARecipientWithoutValidCertificateGetsTheHint)
{
    OpenAs(0);
    for (const QString& recipient : {QStringLiteral("CN=Никого нет"), Subject(QStringLiteral("expiredkey"))}) {
        SCOPED_TRACE(recipient.toStdString());
        const QString failure = ErrorOf<EInfoException>(
            [&] { Facade().EncryptFileForKeys(recipient, package, QString(), false); });
        EXPECT_TRUE(failure.startsWith(kEncryptError)) << failure.toStdString();
        EXPECT_TRUE(failure.endsWith(kHint)) << failure.toStdString();
    }
    // A refused encryption leaves no output file under the default name.
    EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("package.CRY"))));
}

TEST_F(CryptoFacadeEncryption, ChosenRecipientsGetTheFileAndFailuresRaiseWithoutTheDialog)
{
    OpenAs(0);
    // Stands for the user's pick in the recipients window.
    windows.recipients = Subject(QStringLiteral("dep1"));
    Facade().EncryptFile(package, false);
    EXPECT_TRUE(QFile::exists(work.file(QStringLiteral("package.CRY"))));
    EXPECT_TRUE(windows.openCalls.empty());

    windows.recipients = QStringLiteral("CN=Никого нет");
    const QString failure = ErrorOf([&] { Facade().EncryptFile(package, false); });
    EXPECT_TRUE(failure.startsWith(kEncryptError)) << failure.toStdString();
    // With the dialog the user is warned instead.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{package, std::nullopt});
    // The null path makes the facade ask for a file, which the queued answer supplies; the
    // recipient is still the unknown one, so encryption fails again.
    EXPECT_NO_THROW(Facade().EncryptFile(QString(), true));
    ASSERT_EQ(Texts(TMessageKind::Warning).size(), 1);
    EXPECT_TRUE(Texts(TMessageKind::Warning)[0].startsWith(kEncryptError));
    EXPECT_EQ(windows.openCalls[0].Filter, QStringLiteral("Zip файлы (*.zip)|*.zip|Все файлы (*.*)|*.*"));
}

TEST_F(CryptoFacadeEncryption, DecryptionProposesAZipBesideTheFileAndFailuresRaiseWithoutTheDialog)
{
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    OpenAs(0);
    Facade().EncryptFileForKVB(package);
    const QString encrypted = work.file(QStringLiteral("package.CRY"));
    // With the encrypted file left read-only, decryption has to manage without write access to its
    // source.
    QFile::setPermissions(encrypted, QFileDevice::ReadOwner);
    OpenAs(1);
    const QString plain = work.file(QStringLiteral("opened.zip"));
    windows.saveAnswer = plain;

    Facade().DecryptFile(encrypted, false);

    ASSERT_EQ(windows.saveCalls.size(), 1u);
    EXPECT_EQ(windows.saveCalls[0].InitialDir, work.path());
    // The proposed name swaps the extension, package.CRY to package.zip, but the file is written
    // to the answer given, opened.zip.
    EXPECT_EQ(windows.saveCalls[0].FileName, QStringLiteral("package.zip"));
    EXPECT_EQ(windows.saveCalls[0].Filter, QStringLiteral("ZIP файлы (*.zip)|*.zip|Все файлы (*.*)|*.*"));
    EXPECT_EQ(ReadAll(plain), ReadAll(package));

    // The package was never encrypted, which makes it a source that fails to decrypt.
    const QString failure = ErrorOf([&] { Facade().DecryptFile(package, false); });
    EXPECT_TRUE(failure.startsWith(kDecryptError)) << failure.toStdString();
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{package, std::nullopt});
    EXPECT_NO_THROW(Facade().DecryptFile(QString(), true));
    ASSERT_EQ(Texts(TMessageKind::Warning).size(), 1);
    EXPECT_TRUE(Texts(TMessageKind::Warning)[0].startsWith(kDecryptError));
    EXPECT_EQ(windows.openCalls[0].Filter, QStringLiteral("Зашифрованные файлы (*.cry)|*.cry|Все файлы (*.*)|*.*"));
}

} // namespace
