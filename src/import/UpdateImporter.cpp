/*
 * Recognises a single XML file as a directory update and queues it in s_update_log for later
 * application. ItsMyDocs must run first on the same object, since it reads the release date that
 * ImportDoc writes to the row. ImportDoc registers the file only when a verified depository
 * signature is recorded for it, and then raises the session flag; otherwise it logs the refusal
 * and returns normally.
 */
#include "import/UpdateImporter.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/settings/ParamStores.h"
#include "core/text/MiscUtil.h"
#include "crypto/CryptoManager.h"
#include "xml/XMLDocHelper.h"

namespace {

const QString kReceiveDictUpdater = QStringLiteral("RECEIVE_DICT_UPDATER");

} // namespace

bool IsDirectoryUpdate(const TXMLDocHelper& xml)
{
    // The load check comes first because Root() is dereferenced right after it.
    return xml.LoadWithoutErrors()
        && QString::fromUtf8(reinterpret_cast<const char*>(xml.Root()->name)).compare(QLatin1String("update"),
                                                                                        Qt::CaseInsensitive) == 0;
}

QDateTime UpdateReleaseDate(TXMLDocHelper& xml)
{
    QString released = xml.MustGetText(xml.Root(), QStringLiteral("header/release_date"));
    // A date alone has at most 10 characters, so "05.03.2024" becomes "05.03.2024 00:00:00", while
    // a longer text already carries its time.
    if (released.size() < 11)
        released += QStringLiteral(" 00:00:00");
    return StdTextToDateTime(QStringLiteral("dd.mm.yy"), released);
}

void SetDictUpdateReceived()
{
    ParamStore()->SetPBNB(kReceiveDictUpdater, true);
    ParamStore()->SetPersistent(kReceiveDictUpdater, false);
}

QString TUpdateImporter::GetDocTypeName()
{
    return QStringLiteral("Обновление справочников");
}

bool TUpdateImporter::ItsMyDocs(TFileList& Files)
{
    if (Files.Count() != 1)
        return false;
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(Files[0], false);
    if (!IsDirectoryUpdate(xml))
        return false;
    // A file with the right root but a bad release date raises here instead of being declined with
    // false.
    FReleaseDate = UpdateReleaseDate(xml);
    FUpdateNo = 1;
    return true;
}

bool HasVerifiedSignature(int fileId, const QString& personCode)
{
    // An id of 0 or less means no stored file and gives false without a query. One row with
    // sign_result = 0 is enough, even beside failed ones.
    return fileId > 0
           && GetParamValue(QStringLiteral("select count(*) from imp_files_signs where file_id = :P0 "
                                           "and trim(person_code) = :P1 and sign_result = 0"),
                            {fileId, personCode}, {ftInteger, ftString})
                      .toInt()
                  > 0;
}

void TUpdateImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    // Only what the receive run found signed by the depository is the
    // depository's update; a file loaded with the check switched off may be
    // anything anyone wrote.
    if (!HasVerifiedSignature(Files.HasIDs(0) ? Files.GetFileID(0) : 0, KVBPersonCode)) {
        const QString reason = QStringLiteral(
            "Обновление справочников не принято: подпись КВБ на файле не проверена при получении или неверна. "
            "Обновление принимается только в пакете, полученном с проверкой подписи КВБ.");
        LogError(reason);
        LogAction(QStringLiteral("update"), false, reason);
        return;
    }
    // The row starts with applied = 'N'. The flag is set only after the insert, so a failed insert
    // leaves it untouched.
    ExecParamSQL(QStringLiteral("insert into s_update_log (update_number, user_id, imp_file_id, applied, create_date, "
                                "release_date) values (:P0, :P1, :P2, 'N', now(), :P3)"),
                 {QString::number(FUpdateNo), ParamStore()->GetPBNID(QStringLiteral("UserID"), 0), FImpFileID,
                  FReleaseDate},
                 {ftString, ftInteger, ftInteger, ftDateTime});
    SetDictUpdateReceived();
}
