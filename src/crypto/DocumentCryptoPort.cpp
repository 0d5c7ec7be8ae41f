/*
 * Passes the document model's crypto calls on to the single TCryptoManager instance. Most methods
 * only forward their arguments; SignFile also moves the signature to the name the document model
 * expects. InstallDocumentCryptoPort must run before the document model can reach the facade
 * through this port.
 */
#include "crypto/DocumentCryptoPort.h"

#include "crypto/CryptoManager.h"
#include "crypto/VcertFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Fetched at each call rather than kept, so the port holds no pointer to the facade.
TCryptoManager& Facade() { return TCryptoManager::Instance(); }

} // namespace

void TDocumentCryptoPort::Initialize(bool showWarnings, bool forceReload)
{
    Facade().Initialize(showWarnings, forceReload);
}

bool TDocumentCryptoPort::Initialized() { return Facade().Initialized(); }

void TDocumentCryptoPort::SignFile(const QString& fileName, bool showDialog)
{
    Facade().SignFile(fileName, showDialog);
    // The move below applies only to signing without the dialog.
    if (showDialog)
        return;
    // The document model reads the signature beside the file as ".sgn".
    const QString wanted = ChangeFileExt(fileName, QStringLiteral(".sgn"));
    // The facade decides the name it writes to, so it is asked for that name instead of it being
    // assumed here.
    const QString written = TCryptoManager::DetachedSignFile(fileName);
    // When both names are equal the signature is already in place, and removing the wanted file
    // would delete it.
    if (written != wanted && QFileInfo::exists(written)) {
        // A signature left from an earlier signing gives way to the new one.
        QFile::remove(wanted);
        ReplaceFile(written, wanted);
    }
}

QString TDocumentCryptoPort::CurrentSignID() { return Facade().CurrentSignID(); }

bool TDocumentCryptoPort::CheckMemSign(const QByteArray& text, const QByteArray& signature, bool showDialog)
{
    return Facade().CheckMemSign(text, signature, showDialog);
}

QString TDocumentCryptoPort::GetFileHashStr(const QString& fileName) { return Facade().GetFileHashStr(fileName); }

// The port's command takes no file, so an empty name goes to the facade. EncryptFile and
// DecryptFile do the same.
void TDocumentCryptoPort::CheckFileSign() { Facade().CheckFileSign(QString(), true); }

void TDocumentCryptoPort::EncryptFile() { Facade().EncryptFile(QString(), true); }

void TDocumentCryptoPort::DecryptFile() { Facade().DecryptFile(QString(), true); }

void TDocumentCryptoPort::AttachSignDialog() { Facade().AttachSignDialog(); }

void TDocumentCryptoPort::DetachSignDialog() { Facade().DetachSignDialog(); }

QString TDocumentCryptoPort::KeyListDelimeter() { return TCryptoManager::KeyListDelimeter(); }

bool TDocumentCryptoPort::SelectKVBKeys(QString& keyList) { return Facade().SelectKVBKeys(keyList); }

bool TDocumentCryptoPort::SelectPersonKeys(const QString& title, QString& keyList)
{
    // The settings page offers the participant's own keys, several, from the local store.
    return Facade().SelectPersonKeys(title, keyList, true, false);
}

void InstallDocumentCryptoPort()
{
    // Built on the first call and alive until the program exits, so the installed pointer stays
    // valid. A repeated call installs the same object.
    static TDocumentCryptoPort port;
    SetCryptoManager(&port);
}
