// The crypto facade behind the document model's crypto port: the document
// manager signs a document for real.
#include "../documents/DocManagerTestSupport.h"

#include "CryptoTestSupport.h"
#include "FakeCryptoWindows.h"
#include "WrapperTestSupport.h"
#include "core/Singleton.h"
#include "crypto/CryptoManager.h"
#include "crypto/DocumentCryptoPort.h"
#include "documents/files/StoredFiles.h"
#include "documents/rights/PermissionKeys.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the document manager's fixture with the real crypto port in place of whatever crypto
// manager was set before. The port is a member, so TearDown has to take it out again before the
// fixture is destroyed.
class DocumentCryptoPort : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // The base fixture may have skipped or failed the test, and then the grants and the
        // profile have nothing to build on.
        if (IsSkipped() || HasFatalFailure())
            return;
        Grant({PermissionKey::Signing, PermissionKey::Retrieve});
        AddCryptoProfile(keys, QStringLiteral("rovuriro"), QStringLiteral("own"), {QStringLiteral("p2001")});
        m_previous = SetCryptoManager(&port);
    }
    void TearDown() override
    {
        SetCryptoManager(m_previous);
        // The singletons are released after the port is uninstalled and while the base fixture is
        // still up, so the next test starts with a new facade that reads its own settings.
        TSingleton::ReleaseAll();
        DocManagerTest::TearDown();
    }

    SettingsSandbox sandbox;
    TFakeCryptoWindows windows;
    TempDir keys;
    TDocumentCryptoPort port;

private:
    ICryptoManager* m_previous = nullptr;
};

TEST_F(DocumentCryptoPort, AFilesDocumentIsSignedWithTheLoadedKey)
{
    const int docId = AddDocument(QStringLiteral("FILES"), QStringLiteral("SIGN"));
    const QString source = m_dir.write(QStringLiteral("letter.txt"), "ПИСЬМО");
    QDir().mkpath(m_dir.file(QStringLiteral("work")));
    const int fileId = AddToFiles(source, QStringLiteral("FILES"), false, true);
    // This row ties the stored file to the document as one of its FILES, which makes it part of
    // what is signed.
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'FILES')")
             .arg(docId)
             .arg(fileId));

    ASSERT_TRUE(manager.Signing(docId)) << manager.LastError().toStdString();

    EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
    // One subject has to turn up in three places: as the facade's current signer, in p5 of the
    // SIGN entry in the change log, and in the check of the stored signature.
    const QString subject = TCryptoManager::Instance().CurrentSignID();
    EXPECT_EQ(Scalar(QStringLiteral("select p5 from s_change_log where doc_id = %1 and event_id = 'SIGN'").arg(docId))
                  .toString(),
              subject);
    // The stored signature is the key's over the stored body.
    const QString check = m_dir.file(QStringLiteral("check/letter.txt"));
    QDir().mkpath(m_dir.file(QStringLiteral("check")));
    // Saving the stored file writes the body and, beside it, the signature under the same base
    // name: letter.txt gets letter.sgn.
    SaveStoredFile(fileId, check, true, true);
    ASSERT_TRUE(QFile::exists(m_dir.file(QStringLiteral("check/letter.sgn"))));
    TSignCheckArray checks;
    TCryptoManager::Instance().GetFileSignChecks(check, checks, false);
    // The count is asserted and not merely expected, because the next lines index the first
    // element.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].Status, 0u);
    EXPECT_EQ(checks[0].Subject, subject);
}

TEST_F(DocumentCryptoPort, TheSignatureEndsUpWhereTheDocumentModelReadsIt)
{
    // No document manager is involved here, so the test initialises the facade itself before it
    // uses the port.
    TCryptoManager::Instance().Initialize(true, false);
    const QString file = m_dir.write(QStringLiteral("order.xml"), "<order/>");

    port.SignFile(file, false);
    // Signing a second time adds to the existing signature file and does not replace it: the
    // folder still holds one order.sgn, yet the check below finds two signatures.
    port.SignFile(file, false);

    // The whole listing is compared, so a leftover working file named order.* or a signature with
    // another extension would fail the test.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("order.*")}, QDir::Files),
              (QStringList{QStringLiteral("order.sgn"), QStringLiteral("order.xml")}));
    TSignCheckArray checks;
    TCryptoManager::Instance().GetFileSignChecks(file, checks, false);
    EXPECT_EQ(checks.size(), 2u);
    EXPECT_EQ(port.KeyListDelimeter(), QStringLiteral("\r\n"));
    EXPECT_EQ(port.GetFileHashStr(file), TCryptoManager::Instance().GetFileHashStr(file));
}

} // namespace
