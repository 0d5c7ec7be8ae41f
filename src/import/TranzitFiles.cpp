// The files, closed envelopes and agreement data of a received transit document.

#include "import/TranzitImporter.h"

#include "import/TranzitChecks.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/text/StrUtils.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "exchange/receivers/DocReceivers.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/docs/OrderLoader.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Agreements of these types are stored field by field in tranzit_doc_agr_sell by LoadAgreement; a
// parameters file of another type goes through LoadIntoExistingDoc instead.
const char* const kAgreementTypes[] = {"2SELL_RU", "2SELL_CU", "2SELL4RU", "2SELL4CU"};

bool IsAgreementType(const QString& type)
{
    for (const char* code : kAgreementTypes)
        if (type == QLatin1String(code))
            return true;
    return false;
}

} // namespace

// A PRICE or QUANTITY text: a leading 4-letter type and the amount after it.
struct TTypedAmount {
    // Filled when Typed is true; for an untyped text it stays empty and Amount holds the whole
    // text.
    QString Type;
    QString Amount;
    bool Typed = false;
};

// The first character decides: one above '9' starts a type, while digits, signs and separators
// sort below that and start an amount. So "1250" gives just the amount "1250", and "ACTU" alone
// gives a type with an empty amount, which is why callers test Amount even when Typed is set.
static TTypedAmount SplitTypedAmount(const QString& text)
{
    TTypedAmount split;
    // The length is tested first, so at(0) is not reached for an empty text. A text shorter than
    // four characters, such as "ACT", is passed on whole as an amount.
    if (text.size() >= 4 && text.at(0) > QLatin1Char('9')) {
        split.Typed = true;
        split.Type = text.left(4);
        split.Amount = text.mid(4);
    } else {
        split.Amount = text;
    }
    return split;
}

// Walks the DOC elements of the letter and brings each listed file to its final state: opened if
// it was a closed envelope, then its signatures checked, then its details stored. LoadAgreement
// relies on this having run, since it reads the opened parameters file and the detail rows.
void TTranzitImporter::ProcessDocFiles()
{
    // NodeByName gives the first DOC and NextElement moves on from it, so elements of other names
    // can turn up between and are skipped.
    for (xmlNodePtr doc = XML->NodeByName(XML->Root(), QStringLiteral("DOC")); doc; doc = NextElement(doc)) {
        if (NodeName(doc) != QLatin1String("DOC"))
            continue;
        const QString path = ListedFilePath(doc);
        // Opening comes before the signature check and SaveFileDetails because it replaces the
        // content at the same path; done later, both would work on ciphertext.
        if (GetYesNoAttr(doc, QStringLiteral("ENCRYPTED")) == QLatin1String("Y"))
            OpenClosedEnvelope(path, doc);
        // A file that came without a signature has no signature checks.
        TSignCheckArray checks;
        if (QFileInfo::exists(ExistingSignFileName(path)))
            TCryptoManager::Instance().GetFileSignChecks(path, checks, false);
        // Called with an empty array too, so that a missing signature is judged there. For an
        // envelope this is the second call: OpenClosedEnvelope has already checked the signatures
        // stored for the envelope itself.
        CheckSenderSign(*XML, checks, FErrors);
        SaveFileDetails(path, doc);
    }
    // The envelopes are open now: a provisional number and date give way to
    // the real ones; when none can be read the document keeps what it has.
    QDateTime docDate;
    QString docNum;
    if (!GetDocNumAndDate(docDate, docNum))
        return;
    // The time of day is cut off: a letter created at 14:30 gives a document date of 00:00 that
    // day.
    ExecParamSQL(QStringLiteral("update documents set doc_num = :P0, doc_date = :P1 where doc_id = :P2"),
                 {docNum, QDateTime(docDate.date(), QTime(0, 0)), FDocId}, {ftString, ftDateTime, ftInteger});
}

// Records one listed file: its name and type in files, its delivery terms in tranzit_files_dtl.
// FTrztDocId must be set already, because the detail row hangs on it, and UpdateAgreementFile and
// the flag update in ImportTranzitDoc read these rows afterwards.
void TTranzitImporter::SaveFileDetails(const QString& path, _xmlNode* doc)
{
    const int fileId = GetFileIdByName(path);
    // Written into the loaded letter itself, which PrepareReceipt later saves as the answer, so
    // the sender gets this file id back.
    SetNodeText(XML->ForceNodes(doc, {QStringLiteral("RECIPIENT_DOC_ID")}), QString::number(fileId));
    const QString original = XML->GetText(doc, QStringLiteral("ORIGINAL_FILE_NAME"));
    const QString contrDocId = XML->AttrText(doc, QStringLiteral("CONTR_DOC_ID"));
    const QString docType = XML->MustGetText(doc, QStringLiteral("DOC_TYPE"));
    if (docType == QLatin1String("TRZT_PRM"))
        CheckRegistrarDoc(*XML, path, FErrors);
    // Backslashes are turned round first so that fileName() cuts a Windows path on any platform:
    // "C:\Docs\a.doc" is stored as "a.doc".
    if (!original.isEmpty())
        ExecParamSQL(QStringLiteral("update files set file_name = :P0 where file_id = :P1"),
                     {QFileInfo(QString(original).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName(), fileId},
                     {ftString, ftInteger});
    ExecParamSQL(QStringLiteral("update files set file_type = :P0 where file_id = :P1"), {docType, fileId},
                 {ftString, ftInteger});

    const QString storeInKvb = GetYesNoAttr(doc, QStringLiteral("STORE_IN_KVB"));
    // A null of integer type, which stays null unless storage is requested.
    QVariant storageId{QMetaType(QMetaType::Int)};
    if (storeInKvb == QLatin1String("Y")) {
        // A missing element raises from MustGetText, and an empty one raises the message below; a
        // storage request without an id never reaches the insert.
        const QString text = XML->MustGetText(doc, QStringLiteral("KVB_STORAGE_DOC_ID"));
        if (text.isEmpty())
            throw Exception(QStringLiteral("Для документа %1 не указан его идентификатор в хранилище КВБ, хотя в описании "
                                           "пакета указан запрос на хранение документа в архиве КВБ")
                                .arg(original));
        storageId = text.toInt();
    }
    const QString timedOut = GetYesNoAttr(doc, QStringLiteral("DELIVERY_TIMED_OUT"));
    QVariant deadline{QMetaType(QMetaType::QDateTime)};
    if (timedOut == QLatin1String("Y"))
        deadline = XML->MustGetDateTime(doc, QStringLiteral("MAX_DELIVERY_TIME"));
    // An absent attribute counts as "N" here, whereas the other flags keep the "?" of GetYesNoAttr
    // in their columns.
    QString transferAgent = GetYesNoAttr(doc, QStringLiteral("TRANSFER_AGENT_CONTRACT"));
    if (transferAgent == QLatin1String("?"))
        transferAgent = QStringLiteral("N");
    // The column is an integer, so an id that is not a number is stored as null: "17" gives 17,
    // "A-17" gives null.
    bool numeric = false;
    const int contrId = contrDocId.toInt(&numeric);
    const QString identCode = XML->GetText(doc, QStringLiteral("IDENT_CODE"));
    // :P0 stands twice, so recipient_doc_id equals file_id and eleven values fill twelve columns.
    // sendfilename takes at most the first 12 characters of the file's name.
    ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (file_id, recipient_doc_id, tranzit_doc_id, sendfilename, "
                                "contr_doc_id, encrypted, store_in_kvb, delivery_timed_out, kvb_storage_doc_id, "
                                "max_delivery_time, transfer_agent_contract, ident_code) values (:P0, :P0, :P1, :P2, "
                                ":P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10)"),
                 {fileId, FTrztDocId, QFileInfo(path).fileName().left(12),
                  numeric ? QVariant(contrId) : QVariant(QMetaType(QMetaType::Int)),
                  GetYesNoAttr(doc, QStringLiteral("ENCRYPTED")), storeInKvb, timedOut, storageId, deadline,
                  transferAgent, identCode.isEmpty() ? QVariant() : QVariant(identCode)},
                 {ftInteger, ftInteger, ftString, ftInteger, ftString, ftString, ftString, ftInteger, ftDateTime,
                  ftString, ftString});
}

// Decrypts the file in place under its own name, so the path in the package list and the file id
// remain valid. The signatures made on the envelope are then checked and renumbered, and those of
// the opened document are stored beside them.
void TTranzitImporter::OpenClosedEnvelope(const QString& path, _xmlNode*)
{
    TCryptoManager& crypto = TCryptoManager::Instance();
    const QString copy = MakeUniqueFileName(QFileInfo(path).path() + QLatin1Char('/')
                                            + QFileInfo(path).completeBaseName() + QStringLiteral(".CRY"));
    // The copy has to exist before the original is deleted; if copying fails, the envelope is
    // still in its place.
    if (!QFile::copy(path, copy))
        throw Exception(QStringLiteral("Не удалось скопировать файл %1").arg(path));
    ForceDeleteFile(path);
    try {
        crypto.DecryptFileEx(copy, path);
    } catch (const std::exception&) {
        // The package keeps the envelope as it came.
        ForceDeleteFile(path);
        // QFile::rename does not overwrite an existing file, so whatever the failed decryption
        // left had to be deleted first. The exception that follows is caught in ImportTranzitDoc,
        // which answers the sender with an error receipt instead of dropping the package.
        QFile::rename(copy, path);
        throw EFatalTranzitException(QStringLiteral(
            "Получатель не смог расшифровать \"закрытый конверт\". \rВозможно, у получателя в справочнике сертификатов "
            "отсутствует сертификат отправителя или отправитель зашифровал не для данного сертификата получателя."));
    }
    ForceDeleteFile(copy);
    crypto.DetachSign(path);
    const int fileId = GetFileIdByName(path);
    UpdateStoredFile(fileId, path, false, true, false);
    // Must come before the two statements below: they delete the sender's rows and make the
    // remaining numbers negative, and LoadStoredSignChecks reads just the rows from 0 up.
    CheckSenderSign(*XML, LoadStoredSignChecks(fileId), FErrors);
    // Only the depository's signatures of the envelope stay, numbered -1, -2 ...
    // in their order; the opened document's own signatures take 0 and up.
    ExecParamSQL(QStringLiteral("delete from imp_files_signs where file_id = :P0 and coalesce(person_code, '') <> :P1"),
                 {fileId, KVBPersonCode}, {ftInteger, ftString});
    // The places are counted from 1 in the order of the old numbers, so remaining rows 1 and 3
    // become -1 and -2.
    ExecParamSQL(QStringLiteral("update imp_files_signs s set sign_no = -n.place from (select sign_no, row_number() over "
                                "(order by sign_no) as place from imp_files_signs where file_id = :P0) n "
                                "where s.file_id = :P0 and s.sign_no = n.sign_no"),
                 {fileId}, {ftInteger});
    if (DocReceiver) {
        TSignCheckArray checks;
        crypto.GetFileSignChecks(path, checks, false);
        DocReceiver->SaveFileSignChecks(fileId, checks);
    }
}

// Loads the contents of the TRZT_PRM file into the version's agreement tables and settles FAgreed.
// It runs after ProcessDocFiles, when a closed envelope has been opened. A letter of type KVB0STND
// carries no agreement and leaves at once.
void TTranzitImporter::LoadAgreement()
{
    if (FDocType == QLatin1String("KVB0STND"))
        return;
    const QString file = GetFileOfType(QStringLiteral("TRZT_PRM"));
    if (file.isEmpty())
        throw Exception(QStringLiteral("Не найден файл с параметрами договора"));
    // Acceptance is looked for only when PrepareDocument found an earlier version; the first
    // letter of a conversation leaves FAgreed false.
    if (FPrevTrztDocId > 0) {
        TSignCheckArray checks;
        TCryptoManager& crypto = TCryptoManager::Instance();
        // A file that came without its signature carries no acceptance.
        if (QFileInfo::exists(ExistingSignFileName(file)))
            crypto.GetFileSignChecks(file, checks, false);
        // At least three signatures are needed, one of them a valid one of the depository: with
        // two, FAgreed stays false even if one is the depository's.
        if (checks.size() > 2)
            for (const TSignCheck& check : checks)
                // A depository key is known by its certificate's subject, as the receive run knows it.
                if (check.Status == 0 && IsDepositoryKey(check)) {
                    FAgreed = true;
                    break;
                }
    }
    if (!IsAgreementType(FDocType)) {
        const bool validate = GetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING")) == QLatin1String("YES");
        try {
            LoadIntoExistingDoc(FDocId, FTrztDocId, file, FDocType);
        } catch (const EValidateErorr&) {
            // Passed on with its own type, because ImportTranzitDoc turns it into a finding and
            // goes on. The call of UpdateAgreementFile at the end is skipped then.
            throw;
        } catch (const Exception& e) {
            // With format checking on, the error goes up unchanged; with it off, the message is
            // extended with the advice to switch checking on.
            if (validate)
                throw;
            throw Exception(QStringLiteral("Ошибка при загрузке документа:\r\r%1\r\rВ настройках %2 не установлен флаг "
                                           "«Проверять формат загружаемых документов»\rВозможно, полученный документ не "
                                           "соответствует утвержденному формату.\rДля проверки формата установите данный "
                                           "флаг (пункт меню Администрирование - Параметры, закладка Документы),\rи "
                                           "повторите получение документов.")
                                .arg(e.message(), QStringLiteral("ПО \"Талв\"")));
        }
    } else {
        const std::unique_ptr<TKVBQuery> agreement = OpenParamQuery(
            QStringLiteral("select * from tranzit_doc_agr_sell where tranzit_doc_id = :P0"), {FTrztDocId}, {ftInteger});
        agreement->Append();
        TXMLDocHelper doc;
        doc.SetValidateOnParse(false);
        doc.LoadFromFile(file, true);
        const xmlNodePtr root = doc.Root();
        // The three named fields are set by hand below: the id comes from this import and not from
        // the file, and price and quantity may have a type in front that must be split off.
        doc.ReplDSFromNodes(root, *agreement,
                            {QStringLiteral("Tranzit_Doc_ID"), QStringLiteral("PRICE"), QStringLiteral("QUANTITY")}, true,
                            true);
        agreement->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(FTrztDocId);
        const TTypedAmount price = SplitTypedAmount(doc.GetText(root, QStringLiteral("PRICE")));
        if (price.Typed) {
            agreement->FieldByName(QStringLiteral("price_type")).SetAsString(price.Type);
            // "ACTU12,5": the amount after the type, with either separator.
            if (!price.Amount.isEmpty())
                agreement->FieldByName(QStringLiteral("price")).SetValue(StrToFloatAny(price.Amount));
        } else if (!price.Amount.isEmpty()) {
            agreement->FieldByName(QStringLiteral("price")).SetValue(StrToFloatAny(price.Amount));
        }
        // Unlike the price, the amount is handed over as text: "UNIT100" gives qty_type "UNIT" and
        // quantity "100".
        const TTypedAmount quantity = SplitTypedAmount(doc.GetText(root, QStringLiteral("QUANTITY")));
        if (quantity.Typed) {
            agreement->FieldByName(QStringLiteral("qty_type")).SetAsString(quantity.Type);
            if (!quantity.Amount.isEmpty())
                agreement->FieldByName(QStringLiteral("quantity")).SetAsString(quantity.Amount);
        } else if (!quantity.Amount.isEmpty()) {
            agreement->FieldByName(QStringLiteral("quantity")).SetAsString(quantity.Amount);
        }
        agreement->Post();
        const QString currency = agreement->FieldByName(QStringLiteral("prop_curr")).AsString();
        // The settlement kind names a table: only the two known kinds do, and
        // nothing a sender writes reaches the statement's text otherwise.
        if (currency.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0
            || currency.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0) {
            // For "R" the elements are TRANZIT_AGR_R_PROP and the table is trzt_agr_r_prop.
            const QString element = QStringLiteral("TRANZIT_AGR_%1_PROP").arg(currency);
            const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
                QStringLiteral("select * from %1 where tranzit_doc_id = :P0")
                    .arg(QStringLiteral("trzt_agr_%1_prop").arg(currency.toLower())),
                {FTrztDocId}, {ftInteger});
            for (xmlNodePtr node = doc.NodeByName(root, element); node; node = NextElement(node)) {
                if (NodeName(node) != element)
                    continue;
                rows->Append();
                doc.ReplDSFromNodes(node, *rows, {}, true, true);
                // Set after the element's values are copied, so the id of this version wins over
                // one the element may contain.
                rows->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(FTrztDocId);
                rows->Post();
            }
        }
    }
    UpdateAgreementFile();
}

// Completes the agreement row of this version with its Word file and the acceptance flag. The file
// is found through file_type and tranzit_files_dtl, so SaveFileDetails must have run for it; of
// several TRZT_WRD files the one with the lowest id is taken, and with none file_id becomes null.
void TTranzitImporter::UpdateAgreementFile()
{
    const QString table = GetAgreementTableByType(FDocType);
    const QVariant wordFile = GetParamValue(
        QStringLiteral("select f.file_id from files f join tranzit_files_dtl tf on f.file_id = tf.file_id "
                       "where f.file_type = 'TRZT_WRD' and tf.tranzit_doc_id = :P0 order by f.file_id limit 1"),
        {FTrztDocId}, {ftInteger});
    ExecParamSQL(QStringLiteral("update %1 set file_id = :P0, agreed = :P1 where tranzit_doc_id = :P2").arg(table),
                 {wordFile.isNull() ? QVariant(QMetaType(QMetaType::Int)) : wordFile,
                  FAgreed ? QStringLiteral("Y") : QStringLiteral("N"), FTrztDocId},
                 {ftInteger, ftString, ftInteger});
}
