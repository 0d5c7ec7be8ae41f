/*
 * Checks a transit letter and the documents that came with it: signatures against registered
 * certificates, requisites, the rules for a transfer agent and the presence of a general
 * agreement. Most checks add their findings to a shared TRegistrarDocErrors and let the caller go
 * on, while SenderSignVerified answers yes or no with a reason. WriteChecksToLetter puts the
 * collected list into the letter and the log, so it belongs after the checks whose findings it
 * should carry. SaveCheckings goes the other way, turning findings already written in a letter
 * into table rows and list entries.
 */
#include "import/TranzitChecks.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "documents/checks/RegistrarDocChecks.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/transit/TranzitContragentCerts.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QStringList>

#include <memory>

namespace {

const QString kSenderCodePath = QStringLiteral("ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE");

// A switch is on only for the exact text YES; an empty value or "yes" leaves its check off.
bool SwitchOn(const char* name)
{
    return GetControlVar(QStringLiteral("SYS"), QString::fromLatin1(name)) == QLatin1String("YES");
}

QString SenderCode(TXMLDocHelper& letter)
{
    return letter.MustGetText(letter.Root(), kSenderCodePath);
}

// A signature the workstation could not tie to a certificate names no key.
bool HasKeyId(const TSignCheck& check)
{
    return !check.KeyId.isEmpty() && check.KeyId != QStringView(kNoSignerData);
}

// The registered names one per line; a key id stands for a registered
// certificate only when it is one of the lines, never a part of one.
bool IsRegisteredName(const QString& names, const QString& keyId)
{
    // Trimming drops blanks or a carriage return around a stored line, but the key id is compared
    // as it is. An empty id would match an empty line, so callers test HasKeyId first.
    for (const QString& line : names.split(QLatin1Char('\n')))
        if (line.trimmed() == keyId)
            return true;
    return false;
}

// A file loaded for its root, without validation; one that does not load raises.
void LoadDocument(TXMLDocHelper& doc, const QString& path)
{
    // Has to come before the load, since it governs how the file is parsed.
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(path, true);
    if (!doc.Root())
        throw Exception(QStringLiteral("Не удалось прочитать XML %1").arg(path));
}

QString RootName(TXMLDocHelper& doc)
{
    return NodeName(doc.Root());
}

bool IsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* one : names)
        if (name == QLatin1String(one))
            return true;
    return false;
}

// The checker's findings join the list only when there is something to tell.
void CheckRequisitions(TXMLDocHelper& doc, const QString& personCode, bool checkSender, const char* checkingName,
                       bool checkOwnOrg, TRegistrarDocErrors& errors)
{
    // The checker works on the caller's document and returns a list of its own, freed on leaving;
    // AddErrors therefore has to run while found is still alive.
    TRegistrarXmlDocChecker checker(doc, personCode, checkSender, QString::fromUtf8(checkingName), checkOwnOrg);
    const std::unique_ptr<TRegistrarDocErrors> found = checker.CheckContragentRequisitions();
    if (found->OverallStatus() > rdeNoError)
        errors.AddErrors(*found);
}

QString TaOperationError(const QString& letterType, const QString& registrar)
{
    return QStringLiteral("Операция %1 недопустима для Регистратора %2 при ЭДО через КВБ как трансфер-агента.")
        .arg(letterType, registrar);
}

// Handles one finding element: its trimmed text becomes both a row and an entry in the list. The
// caller has to pass storedType and checkingType as a matching pair, because nothing here ties
// them together.
void SaveChecking(TXMLDocHelper& letter, xmlNodePtr element, const char* elementName, const char* storedType,
                  TCheckingType checkingType, int tranzitDocId, TRegistrarDocErrors& errors)
{
    xmlNodePtr checking = letter.NodeByName(element, QString::fromLatin1(elementName));
    const QString text = NodeText(checking).trimmed();
    // An element with nothing but blanks counts as no finding, so neither a row nor an error
    // arises.
    if (text.isEmpty())
        return;
    ExecParamSQL(QStringLiteral("insert into tranzit_doc_checkings (tranzit_doc_id, checking_type, severity, "
                                "description)\r\nvalues(:P0, :P1, 'ERR', :P2)"),
                 {tranzitDocId, QString::fromLatin1(storedType), text});
    errors.Add(text, rdeError, checkingType);
}

} // namespace

// Adds one error for each signature that has neither a usable key id nor status 0, and goes
// through the whole array before answering. An empty array gives true, so callers must deal with
// an unsigned package themselves.
bool AllSignKeysKnown(const TSignCheckArray& SignChecks, TRegistrarDocErrors& Errors)
{
    bool allKnown = true;
    for (const TSignCheck& check : SignChecks) {
        if (HasKeyId(check) || check.Status == 0)
            continue;
        Errors.Add(QStringLiteral("Невозможно проверить подпись отправителя, т.к. открытый ключ сертификата, которым "
                                  "подписан пакет, отсутствует в \"Справочнике сертификатов\". Для получения "
                                  "сертификатов отправьте \"Запрос сертификатов\" из справочника \"Участники "
                                  "транзита\""),
                   rdeError, ctRecepient);
        allKnown = false;
    }
    return allKnown;
}

// Looks for signatures whose key is registered for the letter's sender. Missing registration data
// gives just a warning, an unknown key stops the check with the errors AllSignKeysKnown added, and
// otherwise the registered signatures are judged in order until one fails.
void CheckSenderSign(TXMLDocHelper& Letter, const TSignCheckArray& SignChecks, TRegistrarDocErrors& Errors)
{
    if (!SwitchOn("CHECK_SENDER_SIGN"))
        return;
    const QString sender = SenderCode(Letter);
    const QString names = GetTranzitContragentCertNames(sender);
    if (names.isEmpty()) {
        Errors.Add(QStringLiteral("Для «%1» не заполнены поля справочника «Участники транзита», участвующие в проверке "
                                  "«Проверять подпись отправителя». Проверка правильности предоставленной информации "
                                  "о «%1» не производилась.")
                       .arg(sender),
                   rdeWarning, ctRecepient);
        return;
    }
    const bool checkPowers = SwitchOn("CHECK_DOVER_DATE");
    if (!AllSignKeysKnown(SignChecks, Errors))
        return;
    bool matched = false;
    for (const TSignCheck& check : SignChecks) {
        if (!HasKeyId(check) || !IsRegisteredName(names, check.KeyId))
            continue;
        // Set before the status is looked at, so a bad signature by a registered certificate is
        // reported as bad and not also as belonging to another sender.
        matched = true;
        if (check.Status != 0) {
            Errors.Add(QStringLiteral("Подпись неверна. Сертификат - «%1».").arg(check.KeyId), rdeError, ctRecepient);
            break;
        }
        if (!checkPowers)
            continue;
        bool hasPowers = false;
        // Two outcomes are kept apart: a false result is an error and ends the loop, while a true
        // result with hasPowers still false means there was nothing to check against, which is a
        // warning and lets the loop go on.
        if (!CheckTranzitContragentCert(sender, check.KeyId, hasPowers)) {
            Errors.Add(QStringLiteral("Нет действующей доверенности сертификата «%1».").arg(check.KeyId), rdeError,
                       ctRecepient);
            break;
        }
        if (!hasPowers)
            Errors.Add(QStringLiteral("Для «%1» не заполнены поля справочника «Участники транзита», участвующие в "
                                      "проверке «Проверять срок действия доверенности участника транзита». Проверка "
                                      "правильности предоставленной  информации о «%1» не производилась.")
                           .arg(sender),
                       rdeWarning, ctRecepient);
    }
    if (matched)
        return;
    // Reached when no signature carries a registered key. The message lists the ids of all
    // signatures, and for an unsigned letter that list is empty.
    QStringList keyIds;
    for (const TSignCheck& check : SignChecks)
        keyIds << check.KeyId;
    Errors.Add(QStringLiteral("Сертификаты «%1» не соответствует коду отправителя «%2»")
                   .arg(keyIds.join(QStringLiteral("; ")), sender),
               rdeError, ctRecepient);
}

// Stricter than CheckSenderSign and independent of the SYS switches: missing registration is a
// refusal here, not a warning. Signatures by unregistered keys are passed over; at least one
// registered key must have signed, and each registered one must have status 0. Reason stays empty
// on success, and VerifiedKeys may be null.
bool SenderSignVerified(const QString& SenderCode, const TSignCheckArray& SignChecks, QString& Reason,
                        QStringList* VerifiedKeys)
{
    Reason.clear();
    if (VerifiedKeys)
        VerifiedKeys->clear();
    const QString names = GetTranzitContragentCertNames(SenderCode);
    if (names.isEmpty()) {
        Reason = QStringLiteral("для участника «%1» в справочнике «Участники транзита» не зарегистрированы сертификаты")
                     .arg(SenderCode);
        return false;
    }
    // Tested before the loop so that an unsigned file gets its own reason instead of a mismatch
    // with an empty list of certificates.
    if (SignChecks.empty()) {
        Reason = QStringLiteral("файл не подписан");
        return false;
    }
    bool matched = false;
    for (const TSignCheck& check : SignChecks) {
        if (!HasKeyId(check) || !IsRegisteredName(names, check.KeyId))
            continue;
        if (check.Status != 0) {
            Reason = QStringLiteral("подпись неверна, сертификат «%1»").arg(check.KeyId);
            // Keys accepted earlier are dropped again: if A has status 0 and B has status 1, both
            // registered, the answer is false and the list is empty, not A.
            if (VerifiedKeys)
                VerifiedKeys->clear();
            return false;
        }
        matched = true;
        if (VerifiedKeys)
            *VerifiedKeys << check.KeyId;
    }
    if (!matched) {
        QStringList keyIds;
        for (const TSignCheck& check : SignChecks)
            keyIds << check.KeyId;
        Reason = QStringLiteral("сертификаты «%1» не соответствуют участнику «%2»")
                     .arg(keyIds.join(QStringLiteral("; ")), SenderCode);
    }
    return matched;
}

// Runs when at least one of the two switches is on and the document's root name has a row in
// tranzit_check_reqv; otherwise it returns without adding anything. The file is not opened while
// both switches are off.
void CheckRegistrarDoc(TXMLDocHelper& Letter, const QString& ParamsFile, TRegistrarDocErrors& Errors)
{
    const bool checkReqv = SwitchOn("CHECK_REQV");
    const bool checkOwnDoc = SwitchOn("CHECK_OWN_DOC");
    if (!checkReqv && !checkOwnDoc)
        return;
    TXMLDocHelper doc;
    LoadDocument(doc, ParamsFile);
    const QString root = RootName(doc);
    {
        // The inner scope ends the pooled query before the requisites are checked, as only the
        // existence of a row matters.
        TPooledQuery pooled;
        TKVBQuery& q = pooled.Open(QStringLiteral("select * from tranzit_check_reqv where root_name = :P0"), {root});
        q.First();
        if (q.Eof())
            return;
    }
    const QString sender = SenderCode(Letter);
    // The two lists of root names do not overlap, so at most one check runs for a document:
    // instructions and requests are compared with the sender, statements with our own code.
    if (checkReqv && IsOneOf(root, {"INSTRUCTION_TO_DELIVER", "REQUEST_FOR_STATEMENT"}))
        CheckRequisitions(doc, sender, true,
                          "Проверять соответствие лицевого счета и информации об участнике транзита сертификату",
                          false, Errors);
    if (checkOwnDoc
        && IsOneOf(root, {"STATEMENT_OF_HOLDINGS", "STATEMENT_OF_TRANSACTIONS", "STATEMENT_OF_CONFIRMED_TRANSACTION"}))
        CheckRequisitions(doc, GetOwnCode(), false, "Проверять, что получен документ по Вашей организации", true,
                          Errors);
}

// Goes from the cheapest test to the dearest and stops at the first failure, so one call adds at
// most one error. ParamsFile is a function because the document is needed only on some paths; it
// is called once the registrar is accepted and the letter type calls for it.
void CheckTransferAgent(TXMLDocHelper& Letter, const std::function<QString()>& ParamsFile,
                        TRegistrarDocErrors& Errors)
{
    xmlNodePtr root = Letter.Root();
    xmlNodePtr firstDoc = Letter.NodeByName(root, QStringLiteral("DOC"), 1);
    if (!firstDoc || Letter.AttrText(firstDoc, QStringLiteral("TRANSFER_AGENT_CONTRACT")) != QLatin1String("YES"))
        return;
    const QString ownCode = GetOwnCode();
    // If our own organisation is a registrar, its code is the one checked; otherwise the letter's
    // sender is taken as the registrar.
    const QString registrar = TTAUtils::IsRegistrator(ownCode) ? ownCode : Letter.GetText(root, kSenderCodePath);
    if (!TTAUtils::CheckRegistratorInTA(registrar)) {
        Errors.Add(QStringLiteral("В справочнике \"Регистраторы\" нет данных, что Регистратор %1 оформил документы, "
                                  "необходимые для ЭДО через КВБ как трансфер-агента.(Должны быть выставлены флажки "
                                  "\"через трансфер-агента\", \"ТА договор с КВБ\", \"Участник Соглашения об ЭП\").")
                       .arg(registrar),
                   rdeError, ctRecepient);
        return;
    }
    const QString letterType = Letter.GetText(root, QStringLiteral("SERVICE_MARKS/LETTER_TYPE"));
    const QDate today = QDate::currentDate();
    // This letter type is judged by the permitted operation alone, so it returns before ParamsFile
    // is called.
    if (letterType == QLatin1String("KVB0STND")) {
        if (!TTAUtils::CheckValidTaOperation(registrar, letterType, today))
            Errors.Add(TaOperationError(letterType, registrar), rdeError, ctRecepient);
        return;
    }
    TXMLDocHelper doc;
    LoadDocument(doc, ParamsFile());
    if (!TTAUtils::CheckCorrespondTedicToRoot(letterType, RootName(doc))) {
        Errors.Add(QStringLiteral("Тип документа в Описании пакета транзитных документов не соответствует "
                                  "приложенному транзитному документу."),
                   rdeError, ctRecepient);
        return;
    }
    // For other categories the agreement of letter type and root name is enough; the operation and
    // issuer tests below are for category 4.
    if (TTAUtils::GetIdentCodeCategory(letterType) != QLatin1String("4"))
        return;
    if (!TTAUtils::CheckValidTaOperation(registrar, letterType, today)) {
        Errors.Add(TaOperationError(letterType, registrar), rdeError, ctRecepient);
        return;
    }
    QString issuer;
    // The issuer goes in empty and is read after the call, for the message.
    if (!TTAUtils::CheckValidTAIssuer(registrar, doc, issuer, today))
        Errors.Add(QStringLiteral("Эмитент %1 не входит в список допустимых для Регистратора %2 при ЭДО через КВБ как "
                                  "трансфер-агента. ")
                       .arg(issuer, registrar),
                   rdeError, ctRecepient);
}

// The left join keeps the current document of order type 2201 even when it has no file with ident
// code 1200, and is_error_doc is then 1. A document that is not current or has another order type
// gives no row and so no error.
void CheckGeneralAgreement(int DocId, TRegistrarDocErrors& Errors)
{
    TPooledQuery pooled;
    TKVBQuery& q = pooled.Open(QStringLiteral("select case when tfd.file_id is null then 1 else 0 end as is_error_doc "
                                              "\r\nfrom tranzit_docs td \r\n"
                                              "join order_descriptors od on od.order_desc_id = td.ORDER_DESC_ID \r\n"
                                              "left outer join tranzit_files_dtl tfd on tfd.ident_code = '1200' and "
                                              "tfd.tranzit_doc_id = td.tranzit_doc_id \r\n"
                                              "where td.is_current = 'Y' \r\nand od.order_type_id = '2201' \r\n"
                                              "and td.doc_id = :P0 "),
                               {DocId});
    q.First();
    if (!q.Eof() && q.FBNI(QStringLiteral("is_error_doc")) == 1)
        Errors.Add(QStringLiteral("Отсутствует Генеральное соглашение."), rdeError, ctRecepient);
}

// Both elements are looked up from the same Element, and every text found is stored with severity
// ERR and listed as rdeError, whatever its wording.
void SaveCheckings(TXMLDocHelper& Letter, _xmlNode* Element, int TranzitDocId, TRegistrarDocErrors& Errors)
{
    SaveChecking(Letter, Element, "KVB_CHECKING", "KVB", ctKVB, TranzitDocId, Errors);
    SaveChecking(Letter, Element, "RECIPIENT_CHECKING", "RCP", ctRecepient, TranzitDocId, Errors);
}

void WriteChecksToLetter(TXMLDocHelper& Letter, const TRegistrarDocErrors& Errors, const TWriteToLogProc& Log)
{
    xmlNodePtr kvbChecking = Letter.NodeByName(Letter.Root(), QStringLiteral("KVB_CHECKING"));
    // The element is the anchor behind which the recipient's findings are added, so without it the
    // function raises before anything is written to the letter or the log.
    if (!kvbChecking)
        throw Exception(QStringLiteral("Элемент KVB_CHECKING не найден"));
    Errors.WriteToWinf(Letter, Letter.AppendSibling(kvbChecking, QStringLiteral("RECIPIENT_CHECKING")));
    Errors.WriteToLog(Log);
}
