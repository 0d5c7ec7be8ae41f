#include "import/FMQUpdateImporter.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "import/TranzitImporter.h"
#include "import/UpdateImporter.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"

#include <QFileInfo>

namespace {

bool RootIs(const TXMLDocHelper& xml, const char* name)
{
    return xml.LoadWithoutErrors() && NodeName(xml.Root()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Deletes the decrypted copy however the reading ends.
struct TTemporaryFile {
    QString Path;
    ~TTemporaryFile()
    {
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
    FDistributionCenters = center.toString().trimmed();
    return true;
}

bool TFMQUpdateImporter::ItsMyDocs(TFileList& Files)
{
    if (Files.Count() != 2 || !FindCoveringLetter(Files))
        return false;
    TXMLDocHelper letter;
    letter.SetValidateOnParse(false);
    letter.LoadFromFile(Files[FCoveringLetterIndex], false);
    if (!RootIs(letter, "COVERING_LETTER"))
        return false;
    const xmlNodePtr sender = letter.NodeByName(letter.Root(), QStringLiteral("ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE"));
    if (!sender || !IsDistributionCenter(letter.GetText(sender, QString())))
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
    const int updateIndex = FCoveringLetterIndex == 0 ? 1 : 0;
    // The letter names the update among the package's own files; a name that
    // leads elsewhere names none, and the package is not an update.
    if (FindPackageFile(Files, letter.MustGetText(doc, QStringLiteral("FILE_NAME"))) != updateIndex)
        return false;
    QString toRead = Files[updateIndex];
    TTemporaryFile opened;
    if (letter.AttrText(doc, QStringLiteral("ENCRYPTED")) == QLatin1String("YES")) {
        const QFileInfo info(toRead);
        opened.Path = MakeUniqueFileName(info.path() + QLatin1Char('/') + info.completeBaseName()
                                         + QStringLiteral(".CRY"));
        TCryptoManager& crypto = TCryptoManager::Instance();
        try {
            crypto.DecryptFileEx(toRead, opened.Path);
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
    if (!IsDirectoryUpdate(update))
        return false;
    FReleaseDate = UpdateReleaseDate(update);
    FUpdateNo = 1;
    FUpdateFileID = Files.GetImpFileID(updateIndex);
    if (!opened.Path.isEmpty())
        UpdateStoredFile(Files.GetFileID(updateIndex), opened.Path, false, true, false);
    return true;
}

void TFMQUpdateImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    ExecParamSQL(QStringLiteral("insert into s_update_log (update_number, user_id, imp_file_id, applied, create_date, "
                                "release_date, dc) values (:P0, :P1, :P2, 'N', now(), :P3, :P4)"),
                 {QString::number(FUpdateNo), ParamStore()->GetPBNID(QStringLiteral("UserID"), 0), FUpdateFileID,
                  FReleaseDate, FDistributionCenters},
                 {ftString, ftInteger, ftInteger, ftDateTime, ftString});
    SetDictUpdateReceived();
}

void RegisterFMQImporters(std::vector<TImporterRow>& rows)
{
    for (TImporterRow& row : rows)
        if (row.ClassName == QLatin1String("TFMQUpdateImporter")) {
            row.Make = [] { return std::make_unique<TFMQUpdateImporter>(); };
            return;
        }
}
