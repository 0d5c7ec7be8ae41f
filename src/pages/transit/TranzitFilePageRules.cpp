/*
 * Answers the transit page's questions from plain values: which variant an order type gives,
 * whether a file may be added, what a voting subject says, which envelope is allowed. The
 * functions keep no state between calls, so the caller gathers the facts first and then acts on
 * the answer. DocTypeOf comes first, since its result is the variant that many of the others
 * branch on. Order types are compared through Upper, so case and outer spaces do not matter.
 * Refusals come back as findings that pair a control's name with the text for the user.
 */
#include "pages/transit/TranzitFilePageRules.h"

#include "documents/transit/TranzitUtils.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Shared by VotingSubject and ParseVotingSubject, so a subject written by one can be read back by
// the other. In Qt formats the capital MM is the month; mm would be minutes.
const char kVotingDate[] = "dd.MM.yyyy";

const char kAddFilter[] =
    "Текстовые документы|*.txt;*.doc;*.docx;*.rtf;*.pdf;*.xls;*.xlsx;*.odt|Рисунки|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.gif|"
    "XML|*.xml|DBF|*.dbf|Архивы|*.zip;*.rar;*.7z;*.arj|Все файлы|*.*";
// A union needs the same number of columns on both sides, so the own-code row fills the two
// version columns with empty strings.
const char kRegistrarsSql[] =
    "select person_code, short_name, version, mfun_version from q_registrators where SEDPARTICIPANT = 'Y' "
    "union select person_code, short_name, '' as version, '' as mfun_version from q_persons "
    "where person_code = (select own_code from q_own_code)";
// Wraps another query as r, so that query must return person_code. The percent signs in the like
// patterns are not followed by a digit, which is why arg replaces only %1.
const char kDepositoryUnitsExcluded[] = "select * from (%1) r where upper(r.person_code) not like 'KVB%' "
                                        "and upper(r.person_code) not like '%R0000000000'";

QString EnvelopeCaption(int envelope)
{
    QString caption;
    EnvelopeTypeCaption(envelope, caption);
    return caption;
}

// The literals compared with the result must be upper case: " fatca " becomes "FATCA" and matches.
QString Upper(const QString& text)
{
    return text.trimmed().toUpper();
}

// Must stay in step with RegisterRoot: a type added only here would become tdtRegister but have an
// empty root name.
bool IsRegisterType(const QString& type)
{
    return type == QLatin1String("4RESTR08") || type == QLatin1String("4RESTR47") || type == QLatin1String("4RESTR48");
}

} // namespace

TranzitFilePageDocType TTranzitFilePageRules::DocTypeOf(const QString& orderType)
{
    const QString type = Upper(orderType);
    if (type == QLatin1String("KVB0STND"))
        return tdtSTND;
    if (IsRegisterType(type))
        return tdtRegister;
    if (type == QLatin1String("4FKOTCH"))
        return tdtFKExtract;
    if (type == QLatin1String("FATCA"))
        return tdtFATCA;
    // Unrecognised types land here, and so does 5RESTR20, which is why ShowsFiles, OwnFilesOnly
    // and CanAddFile test that type by its code as well as looking at the variant.
    return tdtTranzit;
}

bool TTranzitFilePageRules::ShowsFiles(TranzitFilePageDocType variant, const QString& orderType)
{
    return variant != tdtTranzit || Upper(orderType) == QLatin1String("5RESTR20");
}

// A register counts only while it is not a received one; 5RESTR20 and FATCA count whether received
// or not.
bool TTranzitFilePageRules::OwnFilesOnly(TranzitFilePageDocType variant, const QString& orderType, bool received)
{
    const QString type = Upper(orderType);
    return type == QLatin1String("5RESTR20") || type == QLatin1String("FATCA") || (variant == tdtRegister && !received);
}

QString TTranzitFilePageRules::FileType(TranzitFilePageDocType variant)
{
    return variant == tdtSTND ? QStringLiteral("TRZT") : QStringLiteral("TRZT_PRM");
}

bool TTranzitFilePageRules::CanAddFile(TranzitFilePageDocType variant, const QString& orderType, bool votingDoc,
                                       bool listEmpty)
{
    // Tested before the variant, so a voting document is held to one file even when its variant is
    // tdtSTND, which otherwise takes any number.
    if (votingDoc)
        return listEmpty;
    if (variant == tdtSTND || Upper(orderType) == QLatin1String("5RESTR20"))
        return true;
    if (variant == tdtRegister || variant == tdtFKExtract || variant == tdtFATCA)
        return listEmpty;
    return false;
}

QString TTranzitFilePageRules::StoredFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    // The suffix is what follows the last dot, in any case. A name that is nothing but ".sgn" has
    // no base name and is returned unchanged.
    if (info.suffix().compare(QLatin1String("SGN"), Qt::CaseInsensitive) != 0 || info.completeBaseName().isEmpty())
        return fileName;
    // Cuts the dot and the three letters: "order.xml.sgn" becomes "order.xml.~SGN".
    return fileName.left(fileName.size() - 4) + QStringLiteral(".~SGN");
}

// Compares without regard to case and returns the name unchanged when it is free. The digits pile
// up, because each round inserts into the previous candidate: with "a.txt" and "a1.txt" listed,
// "a.txt" becomes "a1.txt" and then "a12.txt".
QString TTranzitFilePageRules::FreeFileName(const QString& fileName, const QStringList& listed)
{
    const auto taken = [&listed](const QString& name) {
        return listed.contains(name, Qt::CaseInsensitive);
    };
    QString candidate = fileName;
    int clashes = 0;
    while (taken(candidate)) {
        ++clashes;
        const int dot = candidate.lastIndexOf(QLatin1Char('.'));
        // A name with no dot, or only a leading one, takes the digit at its end, so ".txt" becomes
        // ".txt1".
        const int at = dot > 0 ? dot : int(candidate.size());
        candidate.insert(at, QString::number(clashes));
    }
    return candidate;
}

bool TTranzitFilePageRules::UsesVersions(const QString& orderType)
{
    static const QStringList types{QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02"), QStringLiteral("4RESTR08"),
                                   QStringLiteral("4RESTR47"), QStringLiteral("4RESTR48"), QStringLiteral("4RESTR39"),
                                   QStringLiteral("5RESTR20")};
    return types.contains(Upper(orderType));
}

QString TTranzitFilePageRules::DefaultVersion(const QString& schemaType)
{
    return Upper(schemaType) == QLatin1String("PARTAD_RCI") ? QStringLiteral("FRCI_08_02") : QStringLiteral("1.2");
}

QString TTranzitFilePageRules::RegisterRoot(const QString& orderType)
{
    const QString type = Upper(orderType);
    if (type == QLatin1String("4RESTR08"))
        return QStringLiteral("REGISTER_OF_SHAREHOLDERS");
    if (type == QLatin1String("4RESTR47"))
        return QStringLiteral("REGISTER_OF_SHAREHOLDERS_HEADER");
    if (type == QLatin1String("4RESTR48"))
        return QStringLiteral("REGISTER_OF_SHAREHOLDERS_LIST");
    // An empty result means the order type is not a register of shareholders.
    return QString();
}

// Looks only at the prefix, case included, so it accepts subjects that ParseVotingSubject cannot
// split, such as a bare "CA_Instr".
bool TTranzitFilePageRules::IsVotingSubject(const QString& subject)
{
    return subject.startsWith(QLatin1String("CA_Instr"));
}

// An invalid date leaves the part after the last underscore empty. The underscore itself stays, so
// ParseVotingSubject still matches and gives the ISIN back.
QString TTranzitFilePageRules::VotingSubject(const QString& isin, const QDate& listDate)
{
    return QStringLiteral("CA_Instr_") + isin.trimmed() + QLatin1Char('_')
           + (listDate.isValid() ? listDate.toString(QLatin1String(kVotingDate)) : QString());
}

// Returns false with both outputs untouched when the subject does not have the three parts. True
// promises only the ISIN: listDate keeps the caller's value when the last part is not a valid
// date.
bool TTranzitFilePageRules::ParseVotingSubject(const QString& subject, QString& isin, QDate& listDate)
{
    // The middle group is greedy, so the split falls at the last underscore:
    // "CA_Instr_A_B_05.03.2024" gives the ISIN "A_B" and the date 5 March 2024.
    static const QRegularExpression pattern(QStringLiteral("^(CA_Instr)_(.*)_(.*)$"));
    const QRegularExpressionMatch match = pattern.match(subject);
    if (!match.hasMatch())
        return false;
    isin = match.captured(2);
    const QDate date = QDate::fromString(match.captured(3), QLatin1String(kVotingDate));
    if (date.isValid())
        listDate = date;
    return true;
}

// A missing date is not past here, while MaxDeliveryTimeRefused refuses it. Today itself passes
// both checks.
bool TTranzitFilePageRules::DeliveryTimePast(const QDate& maxDeliveryTime, const QDate& today)
{
    return maxDeliveryTime.isValid() && maxDeliveryTime < today;
}

bool TTranzitFilePageRules::FilesJoinVersion(TranzitFilePageDocType variant)
{
    return variant == tdtRegister || variant == tdtFKExtract || variant == tdtFATCA;
}

// A register page stands in for the file. Extracts and FATCA documents are not held to this rule,
// although they too take a single file.
bool TTranzitFilePageRules::NeedsAFile(TranzitFilePageDocType variant, bool listEmpty, bool hasRegisterPage)
{
    return (variant == tdtSTND || variant == tdtRegister) && listEmpty && !hasRegisterPage;
}

// Turned off only when all four conditions hold: the document can be edited, no file is listed,
// and a register page exists and already has rows. A read-only document keeps its table enabled.
bool TTranzitFilePageRules::FileTableEnabled(bool editable, bool listEmpty, bool hasRegisterPage, bool registerHasRows)
{
    return !(editable && listEmpty && hasRegisterPage && registerHasRows);
}

QString TTranzitFilePageRules::AddFilter()
{
    return QString::fromUtf8(kAddFilter);
}

int TTranzitFilePageRules::AddFilterIndex(int storedIndex, bool votingDoc)
{
    // Names and masks alternate, so six filters make twelve parts with eleven bars between them:
    // (11 + 1) / 2 = 6. The index counts from 1, and a stored 0 or 7 falls back to 1.
    const int filters = int(AddFilter().count(QLatin1Char('|')) + 1) / 2;
    return votingDoc || storedIndex < 1 || storedIndex > filters ? 1 : storedIndex;
}

QString TTranzitFilePageRules::RecipientLookupSql(TranzitFilePageDocType variant, const QString& identCategory,
                                                  bool votingDoc, bool untypedToDepositoryAllowed)
{
    QString sql = QStringLiteral("select * from q_deponents");
    if (votingDoc || identCategory == QLatin1String("POG") || identCategory == QLatin1String("RDC"))
        sql = QString::fromUtf8(kRegistrarsSql);
    // Applied last, so it narrows whichever list was chosen above, depositors or registrars.
    if (variant == tdtSTND && !untypedToDepositoryAllowed)
        sql = QString::fromUtf8(kDepositoryUnitsExcluded).arg(sql);
    return sql;
}

QString TTranzitFilePageRules::EncryptedOf(int envelope)
{
    if (envelope == etClosed)
        return QStringLiteral("Y");
    if (envelope == etOpen)
        return QStringLiteral("N");
    // Any other envelope value leaves the choice open and gives a null string, neither Y nor N.
    return QString();
}

// The order type's envelope outranks the directory's. A clash with the type is Told, with no
// choice offered; a clash with the directory or the transfer agent is Asked. An answer returned
// early, with nothing filled in, means the new state agrees or nothing fixes it. closedIfRefused
// carries the fixed state, true for a closed envelope.
TTranzitFilePageRules::TEnvelopeToggle TTranzitFilePageRules::EnvelopeToggle(int typeEnvelope, int directoryEnvelope,
                                                                             bool viaTransferAgent, bool closedNow)
{
    TEnvelopeToggle answer;
    if (typeEnvelope == etClosed || typeEnvelope == etOpen) {
        if (closedNow == (typeEnvelope == etClosed))
            return answer;
        answer.kind = TEnvelopeToggleKind::Told;
        answer.text = QStringLiteral("Для данного документа доступен только способ отправки «%1»")
                          .arg(EnvelopeCaption(typeEnvelope));
        answer.closedIfRefused = typeEnvelope == etClosed;
        return answer;
    }
    if (directoryEnvelope != etClosed && directoryEnvelope != etOpen)
        return answer;
    // Comes before the directory comparison, so unticking the box for a transfer-agent document is
    // questioned even when the directory says open, and a refusal then means closed.
    if (viaTransferAgent && !closedNow) {
        answer.kind = TEnvelopeToggleKind::Asked;
        answer.text = QStringLiteral("Через трансфер-агента документ должен отправляться \"закрытым конвертом\".\r Вы "
                                     "уверены, что хотите изменить способ отправки?");
        answer.closedIfRefused = true;
        return answer;
    }
    if (closedNow == (directoryEnvelope == etClosed))
        return answer;
    answer.kind = TEnvelopeToggleKind::Asked;
    answer.text = QStringLiteral("В справочнике «Участники транзита» для данного получателя установлен способ отправки "
                                 "«%1».\r Вы уверены, что хотите изменить способ отправки?")
                      .arg(EnvelopeCaption(directoryEnvelope));
    answer.closedIfRefused = directoryEnvelope == etClosed;
    return answer;
}

QString TTranzitFilePageRules::TransferAgentRegistrar(const QString& ownCode, bool ownIsRegistrar,
                                                      const QString& recipient)
{
    return ownIsRegistrar ? ownCode.trimmed() : recipient.trimmed();
}

std::vector<TTranzitFilePageRules::TFinding>
TTranzitFilePageRules::TransferAgentFindings(const TTransferAgentFacts& facts)
{
    std::vector<TFinding> findings;
    if (!facts.registrarInTA)
        findings.push_back(
            {QStringLiteral("cbTransferAgentContract"),
             QStringLiteral("Флажок \"через трансфер-агента\" должен быть снят. В справочнике \"Регистраторы\" нет "
                            "данных, что Регистратор %1 оформил документы, необходимые для ЭДО через КВБ как "
                            "трансфер-агента. (Должны быть выставлены флажки \"через трансфер-агента\", \"ТА "
                            "договор с КВБ\", \"Участник Соглашения об ЭП\"")
                 .arg(facts.registrar)});
    else if (!facts.operationAllowed)
        findings.push_back({QStringLiteral("cbTransferAgentContract"),
                            QStringLiteral("Операция %1 недопустима для Регистратора %2 при ЭДО через КВБ как "
                                           "трансфер-агента.")
                                .arg(facts.orderType, facts.registrar)});
    if (!facts.storeInKvb)
        findings.push_back({QStringLiteral("cbSaveNrd"),
                            QStringLiteral("Флаг \"Хранить в КВБ\" должен быть установлен при ЭДО через КВБ как "
                                           "трансфер-агента")});
    if (!facts.closedEnvelope)
        findings.push_back({QStringLiteral("cbClosedEnvelope"),
                            QStringLiteral("Флаг \"Закрытый конверт\" должен быть установлен при ЭДО через КВБ как "
                                           "трансфер-агента")});
    if (facts.recipientEnvelopeOpen)
        findings.push_back(
            {QStringLiteral("ed_deposit_c"),
             QStringLiteral("Следует установить Способ отправки \"закрытый конверт\" или \"указывается в документе\" "
                            "в справочнике \"Участники транзита\" для кода Участника %1, так как Участник пользуется "
                            "услугами КВБ как трансфер-агента")
                 .arg(facts.recipient)});
    return findings;
}

TTranzitFilePageRules::TFinding TTranzitFilePageRules::IssuerRefused(const QString& issuerNames,
                                                                     const QString& registrar)
{
    return {QStringLiteral("frmFiles"),
            QStringLiteral("Эмитент %1 не входит в список допустимых для Регистратора %2 при ЭДО через КВБ как "
                           "трансфер-агента.")
                .arg(issuerNames, registrar)};
}

// An empty number passes, so a caller that requires one must test for that itself. Spaces, signs
// and letters are refused.
bool TTranzitFilePageRules::RegNumValid(const QString& regNum)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    return digits.match(regNum).hasMatch();
}

bool TTranzitFilePageRules::MaxDeliveryTimeRefused(const QDate& maxDeliveryTime, const QDate& today)
{
    return !maxDeliveryTime.isValid() || maxDeliveryTime < today;
}
