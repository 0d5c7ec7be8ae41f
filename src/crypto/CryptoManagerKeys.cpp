// The crypto facade: whose keys are whose, the depository's certificates in the
// provider's store, and the revocation lists.
#include "crypto/CryptoManager.h"

#include "core/data/BlobUtil.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/data/SqlDialect.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/text/CodePages.h"
#include "core/text/StrUtils.h"
#include "crypto/CryptoFacadeLock.h"
#include "crypto/FacadeSupport.h"
#include "crypto/VcertWrapper.h"
#include "documents/reference/ParticipantLookups.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

const QString kCrlUpdateFailure = QStringLiteral(
    "Ошибка при обновлении Списка Отозванных Сертификатов\rСообщение об ошибке ПКЗИ СЭД БРАСК:\r\r");
const QString kCertificatesNotAdded = QStringLiteral(
    "Не удалось добавить следующие сертификаты ключей электронной подписи уполномоченных представителей КВБ в "
    "локальный справочник пользователя (ЛСП) программного обеспечения \"Справочник сертификатов\" \r\n");

// The provider's refusals of a certificate that mean it is not to be offered again.
constexpr quint32 kCertificateExpired = 0xE0700039;
constexpr quint32 kCertificateUntrusted = 0xE0700035;
// The provider's refusal of a revocation list older than the one it holds.
constexpr quint32 kCrlOlder = 0xE0700087;

// A text as the provider's single-byte code page gives it back.
QString ThroughAnsi(const QString& text) { return AnsiToUnicode(UnicodeToAnsi(text)); }

// Lets serial numbers written with and without colons compare equal: "01:AB" becomes "01AB". The
// copy is needed because remove() changes the string in place.
QString WithoutColons(const QString& text)
{
    QString result = text;
    return result.remove(QLatin1Char(':'));
}

// One row of the depository's certificates as the loading reads it.
struct TCertificateRow
{
    // Compared with the serial numbers of the store's certificates. It is not what sig_keys calls
    // key_id: that column takes the subject below.
    QString keyId;
    QString personCode;
    QString subject;
};

// Every certificate subject is a key_id of sig_keys (ignoring case), and the
// sets are as large.
bool SameKeySets(const std::vector<TCertificateRow>& certificates, const QStringList& sigKeys)
{
    // Equal sizes are needed because the loop looks in one direction only: certificates {A}
    // against listed {A, B} would otherwise pass although B has no certificate.
    if (int(certificates.size()) != sigKeys.size())
        return false;
    for (const TCertificateRow& row : certificates)
        if (!sigKeys.contains(row.subject, Qt::CaseInsensitive))
            return false;
    return true;
}

// Adds the row's certificate to the provider's store. A certificate refused
// for good loses its row (false: it is gone); any other failure is listed.
bool AddCertificateRow(TVcertWrapper& wrapper, TKVBQuery& rows, const TCertificateRow& row, const QString& certFile,
                       QString& failures)
{
    LogMsg(QStringLiteral("AddCertificate: ") + row.personCode + QStringLiteral(" key_id=") + row.keyId);
    quint32 code = 0;
    bool failed = false;
    bool kept = true;
    try {
        // Reads the blob of the row the query stands on, so the caller must not move the query
        // before this returns.
        SaveBlobToFile(rows, certFile, QStringLiteral("file"));
        wrapper.AddCertificate(certFile);
    } catch (const ERovuriroError& e) {
        code = e.ErrorCode();
        // These two refusals would come back at each initialisation, so the row is deleted and the
        // caller leaves its subject out of the depository's keys.
        if (code == kCertificateExpired || code == kCertificateUntrusted) {
            LogMsg(QStringLiteral("Rovuriro info: ") + e.message() + QStringLiteral(", ErCode =") +
                   QString::number(code));
            ExecParamSQL(QStringLiteral("delete from certificates where key_id = :P0 and person_code = :P1"),
                         {row.keyId, row.personCode});
            kept = false;
        } else {
            LogMsg(QStringLiteral("Rovuriro: ") + e.message() + QStringLiteral(", ErrorCode =") + QString::number(code));
            // The row stays in the table and kept stays true; the entry in failures is what later
            // stops LoadKVBCertificates before it touches sig_keys.
            failed = true;
        }
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("Cлучилось: ") + ExceptionMessage(e));
        failed = true;
    }
    // The code is added only when the provider gave one: code 5 yields "subject [5]", while a
    // failure to write the file leaves code at 0 and the subject alone.
    if (failed)
        failures += QStringLiteral("\r\n") + row.subject +
                    (code != 0 ? QStringLiteral(" [") + QString::number(code) + QStringLiteral("]") : QString());
    // All rows share one file name, so the file goes after success and failure alike and the next
    // row starts without these bytes.
    QFile::remove(certFile);
    return kept;
}

} // namespace

const QString KVBSupportPhone;

QString TCryptoManager::CurrentSignID() const
{
    TCryptoFacadeLock lock(FMutex);
    return FVcertWrapper->OwnSubject();
}

bool TCryptoManager::IsOwnKey(const QString& KeyId) const
{
    TCryptoFacadeLock lock(FMutex);
    // A null certificate means that no key counts as own. The subject makes the trip through the
    // single-byte code page before the comparison, while KeyId is taken as given.
    const TRovuriroCertificate* own = FVcertWrapper->MyCert();
    return own != nullptr && KeyId.compare(ThroughAnsi(own->Subject()), Qt::CaseInsensitive) == 0;
}

bool TCryptoManager::IsKVBKey(const QString& KeyID) const
{
    TCryptoFacadeLock lock(FMutex);
    // Looks in the list cached by InitCrypto, not in the database: a change in sig_keys shows only
    // after the next opening of a session, and the list is empty before the first.
    return WordInList(KeyID, FKVBKeys, QStringLiteral("\r\n"));
}

bool TCryptoManager::SelectKVBKeys(QString& Keys)
{
    return CryptoWindows().SelectKVBCerts(*FVcertWrapper, Keys);
}

bool TCryptoManager::SelectPersonKeys(const QString& Caption, QString& Keys, bool AllowMultiSelect, bool UseLdapDicts)
{
    const QString caption = Caption.isEmpty() ? QStringLiteral("Укажите ВСЕ собственные ключи ЭЦП") : Caption;
    return CryptoWindows().SelectCerts(*FVcertWrapper, caption, Keys, AllowMultiSelect, UseLdapDicts);
}

bool TCryptoManager::UpdateCrl(bool ShowDialog)
{
    TCryptoFacadeLock lock(FMutex);
    QString error;
    if (FVcertWrapper->UpdateCrl(false, error))
        return true;
    // Callers without the dialog get the provider's text in the exception. InitLocalCrypto passes
    // true and reads the false answer instead.
    if (!ShowDialog)
        throw Exception(kCrlUpdateFailure + error);
    LogMsgWarning(kCrlUpdateFailure + error);
    return false;
}

// Accepts the loaded key when one of the participant's sig_keys rows contains its subject, and
// otherwise leaves the whole list in FMissedOwnKeys for the message of InitializeFull.
bool TCryptoManager::CheckOwnKey()
{
    if (!FVcertWrapper->Initialized())
        return false;
    FMissedOwnKeys.clear();
    const QString subject = FVcertWrapper->OwnSubject();
    TPooledQuery pooled;
    TKVBQuery& rows =
        pooled.Open(QStringLiteral("select key_id from sig_keys where person_code = :P0"), {GetOwnCode()});
    // Any key is accepted while the participant lists none.
    if (rows.IsEmpty())
        return true;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString key = rows.FBNS(QStringLiteral("key_id"));
        FMissedOwnKeys += KeyListDelimeter() + key;
        // The listed key may be longer than the subject, since containment is enough; unlike
        // IsOwnKey, the comparison minds letter case.
        if (key.contains(subject)) {
            FMissedOwnKeys.clear();
            return true;
        }
    }
    // Each key was added with a separator in front: "\r\nA\r\nB" loses its first two characters
    // and becomes "A\r\nB".
    FMissedOwnKeys.remove(0, KeyListDelimeter().size());
    return false;
}

// The value sought in the crypto_algorithm column of both certificates and crl. Every type other
// than pkiMicrosoft, the legacy one included, reads as GOST.
QString TCryptoManager::AlgorithmWord() const
{
    return FVcertWrapper->PkiType() == pkiMicrosoft ? QStringLiteral("RSA") : QStringLiteral("GOST");
}

// KeyId is a serial number here, not a subject as in IsOwnKey. The store's whole list is fetched
// anew at each call, so a certificate added a moment ago is taken into account.
bool TCryptoManager::IsCertificateInStore(const QString& KeyId) const
{
    const QString serial = WithoutColons(KeyId);
    std::unique_ptr<TRovuriroCertificates> certs;
    FVcertWrapper->GetAllCertList(certs);
    bool found = false;
    for (int i = 0; certs && i < certs->Count() && !found; ++i)
        found = WithoutColons(ThroughAnsi(certs->CertAt(i)->SerialNumber())).compare(serial, Qt::CaseInsensitive) == 0;
    FVcertWrapper->FreeCertList(certs);
    return found;
}

// Brings the store up to date first and sig_keys second: missing certificates are added, the
// depository's own are collected, and their subjects replace its rows in sig_keys when the two
// differ. Each early return answers false, and InitCrypto then keeps the key list it has already
// read.
bool TCryptoManager::LoadKVBCertificates()
{
    const QString algorithm = AlgorithmWord();
    TPooledQuery pooled;
    // The depository's latest published set once its date has come, then
    // every certificate whose private key is valid now.
    const QString sql = QStringLiteral(
        "select * from certificates where effective_date = (select max(effective_date) from certificates) "
        "and effective_date <= %1 and person_code = :P0 and crypto_algorithm = :P1 "
        "union all select * from certificates where %1 between not_before_private and not_after_private "
        "and crypto_algorithm = :P2")
                            .arg(SQLNow());
    // A query that fails reads as no rows; in an open transaction it runs under a savepoint.
    try {
        TBatchTransaction savepoint(ThreadDU().prior());
        // The algorithm is passed twice because each half of the union has its own placeholder.
        // The second half is not limited to the depository, so certificates of other participants
        // arrive here as well.
        pooled.Open(sql, {KVBPersonCode, algorithm, algorithm});
        savepoint.Commit();
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("LoadKVBCertificates: ") + ExceptionMessage(e));
        return false;
    }
    TKVBQuery& rows = pooled.Query();
    if (rows.IsEmpty())
        return false;

    // QTemporaryDir deletes its folder when destroyed, so the object has to live until the last
    // certificate has been handled.
    const std::unique_ptr<QTemporaryDir> runFolder = FacadeRunFolder();
    const QString certFile = runFolder->filePath(QStringLiteral("cert.cer"));
    QString failures;
    std::vector<TCertificateRow> depository;
    std::set<std::pair<QString, QString>> seen;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const TCertificateRow row{rows.FBNS(QStringLiteral("key_id")), rows.FBNS(QStringLiteral("person_code")),
                                  rows.FBNS(QStringLiteral("subj"))};
        // A certificate of the latest set whose key is valid now comes twice; it counts once.
        if (!seen.insert({row.keyId, row.personCode}).second)
            continue;
        // A certificate already in the store is not added again but still counts below. Only one
        // refused for good is skipped.
        if (!IsCertificateInStore(row.keyId) && !AddCertificateRow(*FVcertWrapper, rows, row, certFile, failures))
            continue;
        // Other participants' certificates were needed in the store only; their subjects must not
        // become depository keys.
        if (row.personCode == KVBPersonCode)
            depository.push_back(row);
    }
    // A single failure leaves sig_keys as it was. Certificates added before it stay in the store,
    // and the missing ones are tried again at the next local initialisation.
    if (!failures.isEmpty()) {
        LogMsgInfo(kCertificatesNotAdded + failures + QStringLiteral("\r\n\r\n") +
                   QStringLiteral("Для получения дополнительных инструкций обратитесь \r\n") +
                   QStringLiteral("на сайт \"КВБ\" \r\n") + QStringLiteral("или по телефону ") + KVBSupportPhone);
        return false;
    }
    // Without this check the deletion below would leave the depository with no keys at all.
    if (depository.empty())
        return false;
    TPooledQuery sigKeysQuery;
    TKVBQuery& sigKeys =
        sigKeysQuery.Open(QStringLiteral("select * from sig_keys where person_code = :P0"), {KVBPersonCode});
    QStringList listed;
    for (sigKeys.First(); !sigKeys.Eof(); sigKeys.Next())
        listed << sigKeys.FBNS(QStringLiteral("key_id"));
    if (SameKeySets(depository, listed))
        return false;
    // Deletion and inserts share one transaction, so a failure halfway does not leave the
    // depository's list empty or partial.
    InThreadTransaction([&] {
        ExecParamSQL(QStringLiteral("delete from sig_keys where person_code = :P0"), {KVBPersonCode});
        // Certificates with different key_id may share a subject: S, S and T give two rows, S and
        // T, because the count finds the first S already inserted.
        for (const TCertificateRow& row : depository)
            if (GetParamValue(QStringLiteral("select count(*) from sig_keys where key_id = :P0 and person_code = :P1"),
                              {row.subject, KVBPersonCode})
                    .toInt() == 0)
                ExecParamSQL(QStringLiteral("insert into sig_keys (key_id, person_code) values (:P0, :P1)"),
                             {row.subject, KVBPersonCode});
    });
    return true;
}

void TCryptoManager::LoadCrlsFromTable()
{
    const std::unique_ptr<QTemporaryDir> runFolder = FacadeRunFolder();
    const QString crlFile = runFolder->filePath(QStringLiteral("crl.crl"));
    TPooledQuery pooled;
    TKVBQuery& rows = pooled.Open(
        QStringLiteral("select * from crl where isactive = 'Y' and crypto_algorithm = :P0"), {AlgorithmWord()});
    LogMsg(QStringLiteral("Количество СОС =") + QString::number(rows.RecordCount()));
    QString failures;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString crlId = rows.FBNS(QStringLiteral("crl_id"));
        // The try stands inside the loop so that one bad list does not keep the others from being
        // loaded.
        try {
            // The file name is reused, so the previous row's list is removed before this one is
            // written.
            QFile::remove(crlFile);
            SaveBlobToFile(rows, crlFile, QStringLiteral("crl_body"));
            LogMsg(QStringLiteral("Загружаем СОС crl_id=") + crlId);
            FVcertWrapper->AddCRL(crlFile);
            LogMsg(QStringLiteral("Загружено."));
        } catch (const std::exception& e) {
            QString line = QStringLiteral("Не удалось добавить COC (справочник отозванных сертификатов) crl_id=") +
                           crlId + QStringLiteral("\r") + ExceptionMessage(e);
            // Null for failures that did not come from the wrapper, such as a blob that could not
            // be saved; those lines carry no code.
            const EVCertError* wrapperError = dynamic_cast<const EVCertError*>(&e);
            // Written in hexadecimal, unlike the decimal codes of the certificate messages:
            // 0xE0700087 appears as E0700087.
            if (wrapperError != nullptr && wrapperError->ErrorCode() != 0)
                line += QStringLiteral(", ErrorCode = ") + QString::number(wrapperError->ErrorCode(), 16).toUpper();
            // The store already holds a newer list, so nothing is lost and the user is not
            // troubled; the log keeps the line.
            if (wrapperError != nullptr && wrapperError->ErrorCode() == kCrlOlder)
                LogMsg(line);
            else
                failures += QStringLiteral("\r\n") + line;
        }
    }
    // Shown once after the loop, so several failed lists make one message.
    if (!failures.isEmpty())
        LogMsgInfo(failures);
}
