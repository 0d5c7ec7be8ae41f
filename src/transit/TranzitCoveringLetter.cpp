// The covering letter the workstation writes when a transit document leaves:
// "WINF.XML" of the package, direction ORIG_TO_KVB.
#include "transit/TranzitProcessor.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/MiscUtil.h"
#include "documents/transit/TranzitRecipients.h"
#include "xml/XMLDocHelper.h"

namespace {

// Spaces around the flag are ignored, so "Y " gives YES; an empty value, "N" or a lower-case "y"
// gives NO.
QString YesNo(const QString& flag) { return flag.trimmed() == QLatin1String("Y") ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Nests three elements under the root: party "RECIPIENT" with code "AB12" becomes RECIPIENT,
// CONTRAGENT and CONTRAGENT_CODE holding AB12. The innermost node is returned.
xmlNodePtr AppendCode(TXMLDocHelper& xml, xmlNodePtr root, const char* party, const QString& code)
{
    xmlNodePtr contragent = xml.AppendChild(xml.AppendChild(root, QLatin1String(party)), QStringLiteral("CONTRAGENT"));
    return xml.AppendChild(contragent, QStringLiteral("CONTRAGENT_CODE"), code);
}

} // namespace

void TTranzitProcessor::CreateCoveringLetter(bool testMode, const QString& fileName)
{
    // Fills FTransFiles for the DOC loop at the end. For the general kinds it also gives unnamed
    // files their send names, which FILE_NAME needs.
    LoadFileList(nullptr);
    // The same text runs twice, before and after the update, so both reads see the same columns of
    // the current version.
    const QString versionSql =
        QStringLiteral("select t.*, od.order_type_id, d.doc_num from tranzit_docs t, order_descriptors od, documents d "
                       "where t.is_current = 'Y' and t.order_desc_id = od.order_desc_id and t.doc_id = d.doc_id "
                       "and t.doc_id = :P0");
    std::unique_ptr<TKVBQuery> version = OpenParamQuery(versionSql, {FDocID}, {ftInteger});
    if (version->Eof())
        throw ETranzitProcessorError(QStringLiteral("Не найдены данные в таблице tranzit_docs по Doc_ID = %1").arg(FDocID));
    const QString typeCode = version->FBNS(QStringLiteral("order_type_id")).trimmed();

    // Stands before the update, so a refused document gets neither a send time nor a letter id.
    if (!UntypedToDepositoryAllowed() && typeCode == QLatin1String("KVB0STND")
        && IsDepositoryUnitCode(version->FBNS(QStringLiteral("recipient_code")), true))
        throw Exception(QStringLiteral("Отправка нетипизированных документов подразделениям КВБ отключена"));

    const QDateTime sendTime = Clock::now();
    // A letter id already stored is used again: writing the letter twice for one version keeps its
    // LETTER_ID, while send_time moves to the latest run.
    const QString stored = version->FBNS(QStringLiteral("letter_guid")).trimmed();
    const QString generated = stored.isEmpty() ? NewGuidString() : stored;
    ExecParamSQL(QStringLiteral("update tranzit_docs set send_time = :P0, letter_guid = :P1 where tranzit_doc_id = :P2"),
                 {sendTime, generated, version->FBNI(QStringLiteral("tranzit_doc_id"))},
                 {ftDateTime, ftString, ftInteger});
    // The row is read again so that LETTER_ID and CREATE_TIME show what the table holds after the
    // update, not the local values. An id that comes back empty stops the letter.
    version = OpenParamQuery(versionSql, {FDocID}, {ftInteger});
    const QString letterId = version->FBNS(QStringLiteral("letter_guid")).trimmed();
    if (letterId.isEmpty())
        throw Exception(QStringLiteral("Не удалось сгенерировать letter_id\rs=") + generated + QStringLiteral("\r")
                        + letterId);

    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("COVERING_LETTER"), true, true);
    xmlNodePtr root = xml.Root();
    xml.AddAttribute(root, QStringLiteral("PROCESSING_MODE"), testMode ? QStringLiteral("TEST") : QStringLiteral("LIVE"));
    xml.AddAttribute(root, QStringLiteral("STATE"), QStringLiteral("ORIG_TO_KVB"));
    xml.AddAttribute(root, QStringLiteral("TRANSIT"), QStringLiteral("YES"));

    AppendCode(xml, root, "ORIGINATOR", version->FBNS(QStringLiteral("originator_code")).trimmed());
    AppendCode(xml, root, "RECIPIENT", version->FBNS(QStringLiteral("contragent_code")).trimmed());
    AppendCode(xml, root, "DEPOSITARY", version->FBNS(QStringLiteral("depositary_code")).trimmed());

    // Without a mail type the letter has no MAIL element. INT becomes EMAIL and OPM becomes
    // OPENMAIL; another code throws before SaveToFile, so no letter file is written.
    const QString mailType = version->FBNS(QStringLiteral("mail_type")).trimmed();
    if (!mailType.isEmpty()) {
        QString kind;
        if (mailType == QLatin1String("INT"))
            kind = QStringLiteral("EMAIL");
        else if (mailType == QLatin1String("OPM"))
            kind = QStringLiteral("OPENMAIL");
        else
            throw Exception(QStringLiteral("Неизвестный тип почты ") + mailType);
        xmlNodePtr mail = xml.AppendChild(root, QStringLiteral("MAIL"), version->FBNS(QStringLiteral("mail_address")).trimmed());
        xml.AddAttribute(mail, QStringLiteral("TYPE"), kind);
    }

    xmlNodePtr marks = xml.AppendChild(root, QStringLiteral("SERVICE_MARKS"));
    xml.AppendChild(marks, QStringLiteral("LETTER_ID"), letterId);
    // Subject and comment are left out altogether when empty, unlike the marks after them, which
    // are added without such a test.
    const QString subject = version->FBNS(QStringLiteral("subject"));
    if (!subject.isEmpty())
        xml.AppendChild(marks, QStringLiteral("SUBJECT"), subject);
    const QString comment = version->FBNS(QStringLiteral("comment"));
    if (!comment.isEmpty())
        xml.AppendChild(marks, QStringLiteral("COMMENT"), comment);
    xml.AppendChild(marks, QStringLiteral("CONTR_LETTER_ID"), version->FBNS(QStringLiteral("doc_num")).trimmed());
    xml.AppendChild(marks, QStringLiteral("LETTER_TYPE"), typeCode);
    xml.AppendChild(marks, QStringLiteral("CONVERSATION_ID"), version->FBNS(QStringLiteral("conversation_id")).trimmed());
    xml.AddStdDateTime(xml.AppendChild(marks, QStringLiteral("CREATE_TIME")),
                       version->FieldByName(QStringLiteral("send_time")).AsDateTime());

    // These flags belong to the version, not to a single file, so they are read once and repeated
    // on each DOC.
    const QString storeInKvb = YesNo(version->FBNS(QStringLiteral("store_in_kvb")));
    const QString encrypted = YesNo(version->FBNS(QStringLiteral("encrypted")));
    const QString timedOut = YesNo(version->FBNS(QStringLiteral("delivery_timed_out")));
    const QString agentContract = YesNo(version->FBNS(QStringLiteral("transfer_agent_contract")));
    // Used only when the timed-out flag is YES; otherwise the date, which may be unset, stays out
    // of the letter.
    const QDateTime maxDelivery = version->FieldByName(QStringLiteral("max_delivery_time")).AsDateTime();
    for (const TTransFileRec& file : FTransFiles) {
        xmlNodePtr doc = xml.AppendChild(root, QStringLiteral("DOC"));
        xml.AddAttribute(doc, QStringLiteral("CONTR_DOC_ID"), QString::number(file.FileId));
        xml.AddAttribute(doc, QStringLiteral("STORE_IN_KVB"), storeInKvb);
        xml.AddAttribute(doc, QStringLiteral("ENCRYPTED"), encrypted);
        xml.AddAttribute(doc, QStringLiteral("DELIVERY_TIMED_OUT"), timedOut);
        xml.AddAttribute(doc, QStringLiteral("TRANSFER_AGENT_CONTRACT"), agentContract);
        // Only the part after the last slash is written: "out/W01.XML" gives "W01.XML", and a name
        // without a slash stays whole.
        xml.AppendChild(doc, QStringLiteral("FILE_NAME"), file.SendFileName.section(QLatin1Char('/'), -1));
        if (timedOut == QLatin1String("YES"))
            xml.AddStdDateTime(xml.AppendChild(doc, QStringLiteral("MAX_DELIVERY_TIME")), maxDelivery);
        xml.AppendChild(doc, QStringLiteral("DOC_TYPE"), file.FileType);
        xml.AppendChild(doc, QStringLiteral("ORIGINAL_FILE_NAME"), file.FileName);
        // LoadUntypedFileList sets no ident code, so files listed by it get no IDENT_CODE element.
        if (!file.IdentCode.isEmpty())
            xml.AppendChild(doc, QStringLiteral("IDENT_CODE"), file.IdentCode);
    }
    xml.SaveToFile(fileName, true);
}
