/*
 * Takes in a directory update that a distribution centre sends with a covering letter, and
 * journals it as not yet applied. ItsMyDocs recognises the package, opens the envelope if there is
 * one and gathers the sender's signature checks into fields; ImportDoc relies on those fields, so
 * it must follow on the same object. Accepting a package does not yet accept the update: sender
 * and signatures are judged in ImportDoc, where a refusal is logged and ends the import.
 * RegisterFMQImporters supplies the factory for this kind's row in the importer table.
 */
#include "import/FMQUpdateImporter.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "import/TranzitChecks.h"
#include "import/TranzitImporter.h"
#include "import/UpdateImporter.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"

#include <QFileInfo>

#include <utility>

namespace {

bool RootIs(const TXMLDocHelper& xml, const char* name)
{
    // The load result is tested first, so the root is looked at only after a load without errors.
    return xml.LoadWithoutErrors() && NodeName(xml.Root()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Deletes the decrypted copy however the reading ends.
struct TTemporaryFile {
    QString Path;
    ~TTemporaryFile()
    {
        // An empty path means no copy was made, as with an update that came unencrypted.
        if (!Path.isEmpty())
            ForceDeleteFile(Path);
    }
};

} // namespace

QString TFMQUpdateImporter::GetDocTypeName()
{
    return QStringLiteral("Обновление справочников для ФМК");
}

bool TFMQUpdateImporter::FindCoveringLetter(const TFileList& Files)
{
    // Reset first, so the index is -1 whenever the search fails. The file name is compared before
    // the root, so files of other names are not read, and the first match wins.
    FCoveringLetterIndex = -1;
    for (int i = 0; i < Files.Count(); ++i)
        if (QFileInfo(Files[i]).fileName().compare(QLatin1String("WINF.XML"), Qt::CaseInsensitive) == 0
            && XMLRootTagName(Files[i]).compare(QLatin1String("COVERING_LETTER"), Qt::CaseInsensitive) == 0) {
            FCoveringLetterIndex = i;
            return true;
        }
    return false;
}

bool TFMQUpdateImporter::IsDistributionCenter(const QString& PersonCode)
{
    FDistributionCenters = QStringLiteral("UNK");
    // Exactly one centre: none, or a code shared by two, is no centre.
    const QVariant center = GetParamValue(
        QStringLiteral("select distribution_center from distribution_centers where person_code = :P0"), {PersonCode},
        {ftString});
    if (center.isNull())
        return false;
    // Trimmed because NamesTheDepository compares the code exactly, and padding would hide a
    // match.
    FDistributionCenters = center.toString().trimmed();
    return true;
}

// True when the centre's code is blank or KVB, or when the sender's code is the depository's own,
// case ignored. Refusal then rejects the update before looking at any signature.
bool TFMQUpdateImporter::NamesTheDepository() const
{
    // The depository's updates come in its own signed packages: a covering
    // letter is some participant's, whatever it names as its originator.
    return FDistributionCenters.isEmpty() || FDistributionCenters == QLatin1String("KVB")
           || FSender.trimmed().compare(KVBPersonCode, Qt::CaseInsensitive) == 0;
}

void TFMQUpdateImporter::ReadSignChecks(const QString& path)
{
    FSignChecks.clear();
    FSignError.clear();
    // A missing signature file is not an error at this stage: both fields stay empty, and
    // SenderSignVerified is later given an empty list to judge.
    if (!QFileInfo::exists(TCryptoManager::DetachedSignFile(path)))
        return;
    // A failure is kept as text and not raised, because an exception here would leave ItsMyDocs
    // and end the whole choice of importer. Refusal turns the text into a logged reason, and
    // checks gathered before the failure are dropped.
    try {
        TCryptoManager::Instance().GetFileSignChecks(path, FSignChecks, false);
    } catch (const std::exception& e) {
        FSignChecks.clear();
        FSignError = QString::fromUtf8(e.what());
    }
}

bool TFMQUpdateImporter::ItsMyDocs(TFileList& Files)
{
    // Exactly two files are required, the letter and the update, and ReadUpdate derives the
    // update's index from that.
    if (Files.Count() != 2 || !FindCoveringLetter(Files))
        return false;
    TXMLDocHelper letter;
    letter.SetValidateOnParse(false);
    letter.LoadFromFile(Files[FCoveringLetterIndex], false);
    if (!RootIs(letter, "COVERING_LETTER"))
        return false;
    const xmlNodePtr sender = letter.NodeByName(letter.Root(), QStringLiteral("ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE"));
    if (!sender)
        return false;
    FSender = letter.GetText(sender, QString()).trimmed();
    // This fills FDistributionCenters, which the refusal text and the journal row use later. A
    // sender that is no centre leaves the package to the other importers.
    if (!IsDistributionCenter(FSender))
        return false;
    return ReadUpdate(Files, letter);
}

bool TFMQUpdateImporter::ReadUpdate(TFileList& Files, TXMLDocHelper& letter)
{
    const xmlNodePtr doc = letter.NodeByName(letter.Root(), QStringLiteral("DOC"));
    if (!doc)
        letter.MustGetText(letter.Root(), QStringLiteral("DOC/ORIGINAL_FILE_NAME"));
    if (letter.MustGetText(doc, QStringLiteral("ORIGINAL_FILE_NAME")).compare(QLatin1String("UPDATE.XML"),
                                                                              Qt::CaseInsensitive) != 0)
        return false;
    // With two files the update is the other one: letter at 0 gives 1, letter at 1 gives 0.
    const int updateIndex = FCoveringLetterIndex == 0 ? 1 : 0;
    // The letter names the update among the package's own files; a name that
    // leads elsewhere names none, and the package is not an update.
    if (FindPackageFile(Files, letter.MustGetText(doc, QStringLiteral("FILE_NAME"))) != updateIndex)
        return false;
    QString toRead = Files[updateIndex];
    // Both guards are declared outside the if so that the opened files last until the function
    // returns; the parsing, the signature checks and the stored file's update below still need
    // them.
    TTemporaryFile opened;
    TTemporaryFile openedSign;
    if (letter.AttrText(doc, QStringLiteral("ENCRYPTED")) == QLatin1String("YES")) {
        // For an envelope UPDATE.CRY the copy is based on the name UPDATE.opened.CRY in the same
        // folder.
        const QFileInfo info(toRead);
        // Named apart from the envelope, so that the signature taken off the
        // opened update never lands on the envelope's own ".SGN" twin.
        opened.Path = MakeUniqueFileName(info.path() + QLatin1Char('/') + info.completeBaseName()
                                         + QStringLiteral(".opened.CRY"));
        TCryptoManager& crypto = TCryptoManager::Instance();
        // A failure of either decryption or signature removal becomes one fatal exception, which
        // also ends GetImporter. The signature's path is noted before DetachSign runs, so the
        // guard removes that file even if the call fails halfway.
        try {
            crypto.DecryptFileEx(toRead, opened.Path);
            openedSign.Path = TCryptoManager::DetachedSignFile(opened.Path);
            crypto.DetachSign(opened.Path);
        } catch (const std::exception&) {
            throw EFatalTranzitException(QStringLiteral(
                "Получатель не смог расшифровать \"закрытый конверт\". \rВозможно, у получателя в справочнике "
                "сертификатов отсутствует сертификат отправителя или отправитель зашифровал не для данного "
                "сертификата получателя."));
        }
        toRead = opened.Path;
    }
    TXMLDocHelper update;
    update.SetValidateOnParse(false);
    update.LoadFromFile(toRead, false);
    // A package refused here has changed nothing in storage, and the guards delete the opened
    // copies.
    if (!IsDirectoryUpdate(update))
        return false;
    FReleaseDate = UpdateReleaseDate(update);
    FUpdateNo = 1;
    // Two ids of the same file are kept: this one goes into s_update_log, while FUpdateBodyID keys
    // the signatures in imp_files_signs.
    FUpdateFileID = Files.GetImpFileID(updateIndex);
    FUpdateBodyID = Files.GetFileID(updateIndex);
    // The sender's own signatures of the update as it was written: those the
    // opened envelope carried, or those beside the plain file.
    ReadSignChecks(toRead);
    // Only an encrypted update needs this: the stored file is updated from the opened copy, which
    // must happen before the guard deletes that copy on return.
    if (!opened.Path.isEmpty())
        UpdateStoredFile(Files.GetFileID(updateIndex), opened.Path, false, true, false);
    return true;
}

// Returns the first reason found, or an empty string when the update may be taken. The sender is
// judged first, then a failure to read the signatures, then the signatures themselves;
// verifiedKeys is handed on only to that last check.
QString TFMQUpdateImporter::Refusal(QStringList* verifiedKeys) const
{
    if (NamesTheDepository())
        return QStringLiteral("отправитель «%1» назван центром КВБ; обновления КВБ принимаются только в пакетах КВБ")
            .arg(FSender);
    if (!FSignError.isEmpty())
        return QStringLiteral("не удалось проверить подпись отправителя: %1").arg(FSignError);
    QString reason;
    if (!SenderSignVerified(FSender, FSignChecks, reason, verifiedKeys))
        return reason;
    return QString();
}

void TFMQUpdateImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    // A centre's update is its own only when its participant signed it with a
    // certificate registered for it; anything else is refused here, in the
    // receive protocol, and never reaches the updater.
    QStringList verified;
    const QString refusal = Refusal(&verified);
    if (!refusal.isEmpty()) {
        const QString text =
            QStringLiteral("Обновление справочников от центра «%1» не принято: %2.").arg(FDistributionCenters, refusal);
        LogError(text);
        LogAction(QStringLiteral("update"), false, text);
        // The refusal ends here without an exception, so no signature row is written and
        // s_update_log gets no entry.
        return;
    }
    // Kept with the file, so that applying it can tell it was verified.
    for (const QString& keyId : std::as_const(verified)) {
        // Signature rows of this key that passed and name no person are claimed by writing the
        // sender into them. If there are none, a row is added with the next number: with no rows
        // for the file max gives null, so -1 + 1 = 0; with numbers 0 and 1 present it is 2.
        const bool kept = GetParamValue(QStringLiteral("select count(*) from imp_files_signs where file_id = :P0 "
                                                       "and key_id = :P1 and sign_result = 0 and person_code is null"),
                                        {FUpdateBodyID, keyId}, {ftInteger, ftString})
                              .toInt()
                          > 0;
        if (kept)
            ExecParamSQL(QStringLiteral("update imp_files_signs set person_code = :P0 where file_id = :P1 and key_id = :P2 "
                                        "and sign_result = 0 and person_code is null"),
                         {FSender, FUpdateBodyID, keyId}, {ftString, ftInteger, ftString});
        else
            ExecParamSQL(QStringLiteral("insert into imp_files_signs (file_id, sign_no, key_id, sign_result, person_code) "
                                        "select :P0, coalesce(max(sign_no), -1) + 1, :P1, 0, :P2 from imp_files_signs "
                                        "where file_id = :P0"),
                         {FUpdateBodyID, keyId, FSender}, {ftInteger, ftString, ftString});
    }
    // Applied is 'N' because the update is only recorded here; its directories are not touched by
    // this import.
    ExecParamSQL(QStringLiteral("insert into s_update_log (update_number, user_id, imp_file_id, applied, create_date, "
                                "release_date, dc) values (:P0, :P1, :P2, 'N', now(), :P3, :P4)"),
                 {QString::number(FUpdateNo), ParamStore()->GetPBNID(QStringLiteral("UserID"), 0), FUpdateFileID,
                  FReleaseDate, FDistributionCenters},
                 {ftString, ftInteger, ftInteger, ftDateTime, ftString});
    // Called only after the journal row has been written, so a refused update does not get this
    // far.
    SetDictUpdateReceived();
}

void RegisterFMQImporters(std::vector<TImporterRow>& rows)
{
    // The row is found by name and changed in place, which keeps the priority the table gave it.
    // If the name is absent nothing is added.
    for (TImporterRow& row : rows)
        if (row.ClassName == QLatin1String("TFMQUpdateImporter")) {
            row.Make = [] { return std::make_unique<TFMQUpdateImporter>(); };
            return;
        }
}
