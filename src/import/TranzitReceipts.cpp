// Receipts for transit documents this workstation sent, and the depository's refusals.

#include "import/TranzitImporter.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "crypto/CryptoManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/receivers/DocReceivers.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

// Finds the sent document by the LETTER_ID in the receipt, stores the times, ids and check results
// it carries, and reduces them to one status that is set near the end. The status starts as
// dsTACCEPT and later steps overwrite earlier ones, so their order decides the outcome. For
// example, a receipt with no depository findings, a RECIPIENT_DELIV_TIME and no recipient error
// gives dsDeliver, which becomes dsAgreed if the agreement row has agreed = 'Y'.
void TTranzitImporter::ImportDeliveryReceipt()
{
    const xmlNodePtr root = XML->Root();
    const xmlNodePtr marks = MustGetNode(QStringLiteral("SERVICE_MARKS"));
    const QString letterId = NodeText(MustGetNode(QStringLiteral("SERVICE_MARKS/LETTER_ID")));
    const std::unique_ptr<TKVBQuery> sent = OpenParamQuery(
        QStringLiteral("select tranzit_doc_id, doc_id, originator_code, contragent_code from tranzit_docs "
                       "where is_current = 'Y' and letter_guid = :P0"),
        {letterId});
    sent->First();
    // The true passed to FailImport ends the import, so the fields below are read only when a row
    // was found. A letter whose row is no longer current counts as not found.
    if (sent->Eof())
        FailImport(QStringLiteral("Не найден отправленный транзитный документ, на который ссылается полученная "
                                  "квитанция о доставке"),
                   QStringLiteral("XML"), true);
    FDocId = sent->FieldByName(QStringLiteral("doc_id")).AsInteger();
    const int trztId = sent->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger();
    const QString originator = sent->FieldByName(QStringLiteral("originator_code")).AsString();
    const QString contragent = sent->FieldByName(QStringLiteral("contragent_code")).AsString();
    // The link is written before the party codes are compared; on a mismatch FailImport rolls it
    // back with the rest of the import.
    AddDocFileLink(FDocId, FFileList->GetFileID(FCoverLetterIndex), QStringLiteral("CVR_L_IN"));
    if (originator != XML->MustGetText(root, QStringLiteral("ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE"))
        || contragent != XML->MustGetText(root, QStringLiteral("RECIPIENT/CONTRAGENT/CONTRAGENT_CODE")))
        FailImport(QStringLiteral("Изменился код отправителя / получателя пакета с LETTER_ID=") + letterId,
                   QStringLiteral("XML"), true);

    TDocStatus status = TDocStatus::dsTACCEPT;
    const QDateTime kvbRecept = XML->MustGetDateTime(marks, QStringLiteral("KVB_RECEPT_TIME"));
    const QString kvbLetterId = XML->GetText(marks, QStringLiteral("KVB_LETTER_ID"));
    // An empty KVB_LETTER_ID goes in as a typed null, so that a missing id is not stored as 0.
    ExecParamSQL(QStringLiteral("update tranzit_docs set kvb_recept_time = :P0, kvb_letter_id = :P1 "
                                "where tranzit_doc_id = :P2"),
                 {kvbRecept, kvbLetterId.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(kvbLetterId.toInt()),
                  trztId},
                 {ftDateTime, ftInteger, ftInteger});
    // Has to run before kvbFound is computed, because it puts the results from SERVICE_MARKS into
    // FErrors.
    SaveCheckings(marks, trztId);
    const QDateTime delivered = XML->GetDateTime(marks, QStringLiteral("RECIPIENT_DELIV_TIME"));
    // True for any depository result ranked above rdeNoError, not just for rdeError. It is fixed
    // before the DOC loop, so results attached to single documents do not change it.
    const bool kvbFound = FErrors.OverallStatus(ctKVB) > rdeNoError;
    if (!kvbFound) {
        const QDateTime confirmed = XML->GetDateTime(marks, QStringLiteral("ORIG_CONF_SEND_TIME"));
        // An absent confirmation time writes null over whatever the row held before.
        ExecParamSQL(QStringLiteral("update tranzit_docs set orig_conf_send_time = :P0 where tranzit_doc_id = :P1"),
                     {confirmed.isValid() ? QVariant(confirmed) : QVariant(QMetaType(QMetaType::QDateTime)), trztId},
                     {ftDateTime, ftInteger});
        if (delivered.isValid()) {
            bool numeric = false;
            qint64 recipientLetter =
                XML->MustGetText(marks, QStringLiteral("RECIPIENT_LETTER_ID")).trimmed().toLongLong(&numeric);
            // A recipient may number letters in its own way, so text that is not a number does not
            // stop the import: "512" is stored as 512, "A-17" as -1.
            if (!numeric)
                recipientLetter = -1;
            ExecParamSQL(QStringLiteral("update tranzit_docs set recipient_deliv_time = :P0, recipient_letter_id = :P1 "
                                        "where tranzit_doc_id = :P2"),
                         {delivered, recipientLetter, trztId}, {ftDateTime, ftLargeint, ftInteger});
            status = TDocStatus::dsDeliver;
        }
    }
    // NextElement steps through siblings of any name, hence the name test inside the loop.
    for (xmlNodePtr doc = XML->NodeByName(root, QStringLiteral("DOC")); doc; doc = NextElement(doc)) {
        if (NodeName(doc) != QLatin1String("DOC"))
            continue;
        // Called before the STORE_IN_KVB test, so that findings on documents not meant for storage
        // still reach FErrors and count in the recipient check after the loop.
        SaveCheckings(doc, trztId);
        if (XML->AttrText(doc, QStringLiteral("STORE_IN_KVB")) != QLatin1String("YES"))
            continue;
        const QString original = XML->GetText(doc, QStringLiteral("ORIGINAL_FILE_NAME"));
        const QString senderIdText = XML->AttrText(doc, QStringLiteral("CONTR_DOC_ID"));
        bool numeric = false;
        const qint64 senderId = senderIdText.trimmed().toLongLong(&numeric);
        // The id is the key for the update below, where it is compared with file_id, so a value
        // that is not a number cannot be matched to a file and stops the import.
        if (!numeric)
            throw Exception(QStringLiteral("Для документа %1 неверно указан идентификатор в кодировке отправителя "
                                           "(указано значение «%2», ожидалось числовое значение)")
                                .arg(original, senderIdText));
        const QString storage = XML->GetText(doc, QStringLiteral("KVB_STORAGE_DOC_ID"));
        // A storage id may be missing only when the depository reported findings and there is no
        // delivery time. With a delivery time, or without findings, its absence raises an
        // exception.
        if (!storage.isEmpty()) {
            ExecParamSQL(QStringLiteral("update tranzit_files_dtl set kvb_storage_doc_id = :P0 where file_id = :P1 "
                                        "and tranzit_doc_id = :P2"),
                         {storage.trimmed().toInt(), senderId, trztId}, {ftInteger, ftLargeint, ftInteger});
        } else if (delivered.isValid() || !kvbFound) {
            throw Exception(QStringLiteral("Для документа %1 не указан его идентификатор в хранилище КВБ, хотя в описании "
                                           "пакета указан запрос на хранение документа в архиве КВБ")
                                .arg(original));
        }
    }
    // Findings without delivery mean the depository did not accept the package. If a delivery time
    // is present, the findings alone leave dsTACCEPT in place.
    if (!delivered.isValid() && kvbFound)
        status = TDocStatus::dsTNACCEPT;
    // Placed after the depository's verdict so that a recipient error overrides it. Only rdeError
    // counts here; a milder recipient result leaves the status alone.
    if (FErrors.OverallStatus(ctRecepient) == rdeError)
        status = TDocStatus::dsDELIVERERR;
    // Only a successful outcome can be raised to dsAgreed; the two failure statuses skip the
    // lookup. A missing agreement row yields empty text and changes nothing.
    if (status == TDocStatus::dsDeliver || status == TDocStatus::dsTACCEPT) {
        const QString table = GetAgreementTableByType(FDocType);
        if (GetParamValue(QStringLiteral("select agreed from %1 where tranzit_doc_id = :P0").arg(table), {trztId},
                          {ftInteger})
                .toString()
            == QLatin1String("Y"))
            status = TDocStatus::dsAgreed;
    }
    SetTranzitDocStatus(status);
    if (DocReceiver && DocReceiver->AutomaticMode()) {
        // Uses the final status: delivery or a recipient error gives REC_ACK, while all others,
        // dsAgreed included, give KVB_ACK.
        const QString kind = status == TDocStatus::dsDeliver || status == TDocStatus::dsDELIVERERR ? QStringLiteral("REC_ACK")
                                                                                                 : QStringLiteral("KVB_ACK");
        const int letterFile = FFileList->GetFileID(FCoverLetterIndex);
        // A repeated receipt of the same kind reuses the document's existing row, pointing it at
        // the new letter and setting its status back to 'A', instead of adding a second one.
        if (GetParamValue(QStringLiteral("select count(*) from pg_exports where mes_type = :P0 and doc_id = :P1"),
                          {kind, FDocId}, {ftString, ftInteger})
                .toInt()
            > 0)
            ExecParamSQL(QStringLiteral("update pg_exports set status = 'A', file_id = :P0 where mes_type = :P1 and "
                                        "doc_id = :P2"),
                         {letterFile, kind, FDocId}, {ftInteger, ftString, ftInteger});
        else
            ExecParamSQL(QStringLiteral("insert into pg_exports (doc_id, mes_type, file_id, status) values (:P0, :P1, "
                                        ":P2, 'A')"),
                         {FDocId, kind, letterFile}, {ftInteger, ftString, ftInteger});
    }
}

// Logs the depository's errors from the KVB_CHECKING elements directly under the root, as facility
// and caption joined by a dot. It reads the letter only and changes no tables.
void TTranzitImporter::LogDeliveryErrors()
{
    bool logged = false;
    for (xmlNodePtr node = XML->NodeByName(XML->Root(), QStringLiteral("KVB_CHECKING")); node; node = NextElement(node)) {
        if (NodeName(node).compare(QLatin1String("KVB_CHECKING"), Qt::CaseInsensitive) != 0)
            continue;
        // Only the first CHECKING of each block is examined. One lacking RESULT or FACILITY, or
        // with a result other than exactly "ERROR", is passed over.
        const xmlNodePtr checking = XML->NodeByName(node, QStringLiteral("CHECKING"));
        if (!checking || !XML->AttrExists(checking, QStringLiteral("RESULT"))
            || !XML->AttrExists(checking, QStringLiteral("FACILITY"))
            || XML->AttrText(checking, QStringLiteral("RESULT")) != QLatin1String("ERROR"))
            continue;
        LogError(QStringLiteral("%1.%2").arg(XML->AttrText(checking, QStringLiteral("FACILITY")),
                                             XML->MustGetText(checking, QStringLiteral("CAPTION"))));
        logged = true;
    }
    // The advice to call support is given once, after all errors, and only if at least one was
    // logged.
    if (logged && DocReceiver)
        DocReceiver->LogStrWarning(QStringLiteral("Для получения дополнительных инструкций обратитесь в КВБ по телефону ")
                                   + KVBSupportPhone);
}
