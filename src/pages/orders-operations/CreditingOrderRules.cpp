/*
 * Answers single questions about the values of a crediting order and supplies the Russian messages
 * that go with the faults. Nothing is kept between calls: the answers come from the arguments and,
 * for some rules, from a query run through HasRow, FirstText or GetSecurityRegistrar with the
 * values bound. SettlementNeedsSenderAccount is the base of SenderBicForbidden and is reused by
 * the debiting rules, so a change to it moves both kinds of order. Mind the polarity: names with
 * Wrong, Missing or Forbidden return true for a fault, names with Known or Allowed return true for
 * a good value.
 */
#include "pages/orders-operations/CreditingOrderRules.h"

#include "documents/reference/ReferenceQuery.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/checks/FieldChecks.h"

#include <QLocale>

#include <optional>

namespace {

// The places whose settlement the depository keeps itself: the sender has no account there.
bool IsOwnSettlementPlace(const QString& code)
{
    // The match is exact, so spaces or another letter case make a code foreign. The set differs
    // from that of IsFMQSpecialPlace: "RDK" counts here and "RDKFMQB" does not, so one function
    // cannot stand in for the other.
    return code == kFMQDepositoryCode || code == QLatin1String("RDK") || code == QLatin1String("DRAGA_FMQB");
}

// A value of the page read as a number, either decimal separator; nothing for other text.
std::optional<double> NumberOf(const QString& text)
{
    // The C locale reads a point as the decimal separator, hence the swap: " 1,5 " becomes "1.5"
    // and reads as 1.5. A comma is thus no thousands separator: "1,000" reads as 1, and "1,000.5"
    // becomes "1.000.5", which does not read at all.
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normalized, &ok);
    // An unreadable text stays apart from a real zero, so the caller decides what it means.
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The place's priorities in use, by code, or by BIC for a place without a code.
// The codes are bound: the first and third parameters are the code.
const QString kPriorityTail = QStringLiteral(
    "\r\nfrom settl_places_priorities spp \r\n"
    "join settl_places sp on sp.settl_place_id = spp.settl_place_id \r\n"
    "where spp.in_use = 'Y' \r\n"
    "and sp.in_use = 'Y' \r\n"
    "and (nullif(sp.person_code, '') = :p0 or settl_bic = :p1 and nullif(sp.person_code, :p2) is null) ");

} // namespace

bool SettlementNeedsSenderAccount(const QString& registrarCode, const QString& registrarBic)
{
    // The BIC is tested first and outweighs the code: "RDK" together with a BIC still answers
    // true. With neither given the answer is false, the same as for a registrar holder.
    if (!registrarBic.isEmpty())
        return true;
    return !registrarCode.isEmpty() && !IsOwnSettlementPlace(registrarCode);
}

bool IsFMQDepositoryCode(const QString& code)
{
    return code == kFMQDepositoryCode;
}

bool IsFMQSpecialPlace(const QString& code)
{
    return code == QLatin1String("RDKFMQB") || code == QLatin1String("DRAGA_FMQB");
}

bool IsFMQSettlement(const QString& registrarCode, const QString& securityCode)
{
    if (IsFMQDepositoryCode(registrarCode) || IsFMQSpecialPlace(registrarCode))
        return true;
    // The registrar is looked up last, when the place's code has not settled the question, and an
    // empty security code skips the query.
    return !securityCode.isEmpty() && IsFMQDepositoryCode(GetSecurityRegistrar(securityCode));
}

bool SenderBicForbidden(const QString& registrarCode, const QString& registrarBic, const QString& senderBic)
{
    // A sender's BIC made of spaces counts as not given.
    return !SettlementNeedsSenderAccount(registrarCode, registrarBic) && !senderBic.trimmed().isEmpty();
}

QString SenderBicForbiddenMessage()
{
    return QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей");
}

bool BaseDocumentDateLater(const QDate& documentDate, const QDate& today)
{
    // The comparison is strict, so a document dated today passes.
    return documentDate.isValid() && documentDate > today;
}

QString BaseDocumentDateMessage()
{
    return QStringLiteral("Дата документа не должна превышать текущую дату");
}

bool BaseDocumentMissing(bool needsBaseDocument, const QString& registrarCode, const QString& registrarBic,
                         int baseRows)
{
    // What counts is the number of rows, not what they hold, and a place given by either its code
    // or its BIC lifts the demand.
    return needsBaseDocument && registrarCode.isEmpty() && registrarBic.isEmpty() && baseRows == 0;
}

QString BaseDocumentMissingMessage()
{
    return QStringLiteral("Должен быть указан хотя бы один документ-основание");
}

bool RdrRegAccountWrong(const QString& addInfo, const QString& senderAccount)
{
    // The mark may stand anywhere in the text. The account is compared untrimmed, so "01" or "1 "
    // is a fault beside "RDR REG", and so is an empty account.
    return addInfo.contains(QLatin1String("RDR REG"), Qt::CaseSensitive) && senderAccount != QLatin1String("1");
}

QString RdrRegAccountMessage()
{
    return QStringLiteral("Поле \"ОТПРАВИТЕЛЬ: Номер счета \" должно быть заполнено значением 1, т.к. в поле "
                          "\"Дополнительная информация\" есть подстрока \"RDR REG\"");
}

TSenderDocFaults SenderDocFaults(bool needsSenderDocChecks, const QString& securityKind, const QString& accountGroup,
                                 bool senderDocumentsEnabled, int senderDocuments)
{
    TSenderDocFaults faults;
    // Leaving here returns both flags false, which callers read as no fault.
    if (!needsSenderDocChecks || securityKind != kCentralDepositoryKind)
        return faults;
    // The two faults are independent and can be set together. The account is weighed even when the
    // documents frame is disabled; a disabled frame excuses just the missing documents.
    faults.accountUnknown = accountGroup == QLatin1String("9999");
    faults.documentsMissing = senderDocumentsEnabled && senderDocuments == 0;
    return faults;
}

QString AccountUnknownMessage()
{
    return QStringLiteral("Неверно указан \"Счет депо\"");
}

QString SenderDocumentsMissingMessage()
{
    return QStringLiteral("Необходимо наличие удостоверяющих документов отправителя");
}

QString CentralDepositoryForbiddenMessage()
{
    return QStringLiteral("Недопустимо исполнение операции по ценной бумаге, обслуживаемой по схеме взаимодействия "
                          "КВБ с Регистратором в соответствии с №414-ФЗ \"О центральном депозитарии\"");
}

bool PositiveValueWrong(const QString& value)
{
    // An empty value passes, so a field that must be filled needs a required check of its own. Of
    // the filled ones "0,5" passes, while "0", "-1" and "abc" are faults.
    if (value.trimmed().isEmpty())
        return false;
    const std::optional<double> number = NumberOf(value);
    return !number || *number <= 0;
}

QString PositiveValueMessage(const QString& caption)
{
    return QStringLiteral("Значение поля \"%1\" должно быть больше 0").arg(caption);
}

bool BasisCodeKnown(const QString& code)
{
    // The dictionary id is part of the condition because the view holds more than one dictionary:
    // the same code under another id must not count as a known basis.
    return HasRow(QStringLiteral("select 1 from v_partad_dicts_all_version where partad_dict_id = 'BACO' and "
                                 "kvb_code = :P0"),
                  {code});
}

QString BasisCodeUnknownMessage(const QString& code)
{
    return QStringLiteral("Не допустимое значение кода основания операции <%1> для приобретения паев 35/2").arg(code);
}

bool BasisNameRequired(const QString& basisCode)
{
    // Without a code there is nothing to look up, so the query is skipped and the name is not
    // required.
    if (basisCode.isEmpty())
        return false;
    bool exists = false;
    const QString fixedName = FirstText(QStringLiteral("select pd.fixed_name from v_partad_dicts_all_version pd "
                                                       "where pd.partad_dict_id = 'BACO' and pd.kvb_code = :P0"),
                                        {basisCode}, &exists);
    return exists && !fixedName.isEmpty() && fixedName != QLatin1String("Y");
}

TSectionIdentRules SectionIdentRules(const QString& account, const QString& section, const QString& identifier)
{
    // Three states show the pattern. With everything empty, the account and the identifier are
    // open and the section is closed. With the account "A1" alone, the section becomes open and
    // required and the identifier closes. With the identifier alone, the account and the section
    // close and the identifier stays open.
    TSectionIdentRules rules;
    rules.accountDisabled = !identifier.isEmpty();
    rules.sectionRequired = identifier.isEmpty() && !account.isEmpty();
    // The section is open exactly when it is required, so these two flags are opposites; a change
    // to the line above changes both.
    rules.sectionDisabled = !rules.sectionRequired;
    rules.identifierDisabled = !account.isEmpty() || !section.isEmpty();
    return rules;
}

bool SectionIdentMissing(const QString& account, const QString& section, const QString& identifier)
{
    // An identifier is enough by itself. Without it an account with no section is as incomplete as
    // a section with no account.
    return identifier.isEmpty() && (account.isEmpty() || section.isEmpty());
}

QString SectionIdentMissingMessage()
{
    return QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
}

TClientNameRule ReceiverClientNameRule(const QString& securityKind, const QString& account,
                                       const QString& accountGroup)
{
    if (securityKind != kCentralDepositoryKind)
        return TClientNameRule::None;
    // The order of the tests matters: an account whose group is empty or unknown lands here and
    // requires the name, since it is neither "OWNR" nor "TRST". A "TRST" account falls through to
    // the last line and gets None, and "OWNR" gets Disabled.
    if (!account.isEmpty() && accountGroup != QLatin1String("OWNR") && accountGroup != QLatin1String("TRST"))
        return TClientNameRule::Required;
    return accountGroup == QLatin1String("OWNR") ? TClientNameRule::Disabled : TClientNameRule::None;
}

bool SettlementDateRequired(const QString& securityGroup)
{
    return securityGroup == QLatin1String("3") || securityGroup == QLatin1String("4");
}

bool BridgeWarningDue(const QString& registrarCode, const QString& securityCode)
{
    // The place is tested before the query, so the security is looked up for the bridge alone.
    if (registrarCode != kBridgePlaceCode)
        return false;
    bool exists = false;
    const QString bridge =
        FirstText(QStringLiteral("select kvb_dcc_bridge from securities where security_c = :P0"), {securityCode}, &exists);
    // A security missing from the directory gives no warning, whereas one that is there with an
    // empty flag does.
    return exists && bridge != QLatin1String("Y");
}

QString BridgeWarningMessage()
{
    return QStringLiteral("Указанный код ценной бумаги не участвует в операциях по мосту КВБ-ДКК. Рекомендуем "
                          "обновить справочник «Ценные бумаги»");
}

bool PoolIdentifierWrong(const QString& poolIdentifier)
{
    return !poolIdentifier.isEmpty() && !IsSwiftXCharsetText(poolIdentifier);
}

QString PoolIdentifierMessage()
{
    return QStringLiteral("Некорректное значение в поле Идентификатор пула ICSD");
}

QString SettlementPlaceName(const QString& registrarCode, const QString& registrarBic)
{
    return registrarCode.isEmpty() ? registrarBic : registrarCode;
}

bool AdditionalFieldsAllowed(const QString& registrarCode, const QString& registrarBic)
{
    // The code wins when both code and BIC are given. This flag picks the column here and the
    // bound value at the end, and the two choices must stay in step, or a BIC would be compared
    // with person_code.
    const bool byCode = !registrarCode.isEmpty();
    const QString sql = QStringLiteral("select distinct allow_additional_fields\r\nfrom settl_places\r\nwhere \r\n%1"
                                       "\r\nand in_use = 'Y'")
                            .arg(byCode ? QStringLiteral("person_code = :P0") : QStringLiteral("settl_bic = :P0"));
    // Any row that forbids decides; a place without the value allows.
    const QString forbidding = sql + QStringLiteral(" and coalesce(allow_additional_fields, '1') <> '1'");
    return !HasRow(forbidding, {byCode ? registrarCode : registrarBic});
}

QString AdditionalFieldsMessage(const QString& place)
{
    return QStringLiteral("Для места расчетов %1 недопустимо заполнение поля «Приоритет исполнения поручения ICSD».")
        .arg(place);
}

QString PriorityLookupSql(const QString& columns)
{
    // The parameters stay in lower case here: :p0 and :p2 take the code and :p1 the BIC, so a
    // caller binds the code twice. With an empty code the first comparison cannot hold, because
    // nullif turns an empty person_code into NULL, and the match is left to the BIC.
    return QStringLiteral("select ") + columns + kPriorityTail;
}

bool PriorityAllowed(const QString& registrarCode, const QString& registrarBic, const QString& priority)
{
    QString sql = PriorityLookupSql(QStringLiteral("count(*)"));
    // The shared text writes its parameters as :p0 to :p2, while the queries given to FirstText in
    // this code write :P0, so the prefix is changed before :P3 is added. The replacement touches
    // every ":p" in the text, so a new literal in the shared query must not contain one.
    sql.replace(QLatin1String(":p"), QLatin1String(":P"));
    // The shared condition closes its "or" in parentheses, so this one applies to a place found by
    // code and to one found by BIC alike.
    sql += QStringLiteral("\r\nand spp.exec_priority = :P3 ");
    // The values follow the parameter numbers: code, BIC, code again, priority. A count that does
    // not read as a number becomes 0 and so refuses the priority.
    return FirstText(sql, {registrarCode, registrarBic, registrarCode, priority}).toInt() > 0;
}

QString PriorityMessage(const QString& place)
{
    return QStringLiteral("Указано недопустимое значение приоритета для места расчетов %1 ").arg(place);
}

bool SectionAllowsHigherTierServices(const QString& participant, const QString& account, const QString& section,
                                     const QString& sectionId)
{
    // In the query "and" binds tighter than "or": a section matches by participant, account and
    // section code together, or by participant and identifier. The participant stands in both
    // halves, so another participant's section with the same identifier is not taken.
    bool found = false;
    // The identifier is compared as text: an empty one (an order by account
    // and section) must find nothing rather than fail the statement.
    const QString sectionType = FirstText(
        QStringLiteral("select section_type \r\nfrom sections \r\nwhere person_code = :P0 and account_code = :P1 and "
                       "section_code = :P2 \r\nor person_code = :P3 and cast(section_id as varchar(20)) = :P4 "),
        {participant, account, section, participant, sectionId}, &found);
    // A section of no type is weighed as one not found.
    if (!found || sectionType.isEmpty())
        return true;
    // A known type must be listed in the group: a count of 0 forbids the services, 1 or more
    // allows them.
    return FirstText(QStringLiteral("select count(*) from rmm_sec_type_group where type_group_code = 'CAAR' and "
                                    "type_code = :P0 "),
                     {sectionType})
               .toInt() > 0;
}

QString HigherTierServicesMessage(const QString& section)
{
    return QStringLiteral("Недопустимо заполнение полей блока «Сервисы вышестоящих депозитариев» при  расчетах по "
                          "указанному коду раздела счета %1")
        .arg(section);
}
