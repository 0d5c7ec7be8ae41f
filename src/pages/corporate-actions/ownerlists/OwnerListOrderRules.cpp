/*
 * Builds the SQL of the corporate-action lookups and turns facts already gathered into refusals,
 * findings, locks and saved values. Nothing here runs a query or touches a control: the results
 * are SQL with its values, texts with control names, or plain flags. No state is kept between
 * calls, so no function depends on another having run first. What the callers pass travels as
 * bound values, while only constants of this code are pasted into SQL text. For order 62,
 * OwnerListRefusal stops at the first obstacle, whereas Order62Findings collects everything it
 * meets.
 */
#include "pages/corporate-actions/ownerlists/OwnerListOrderRules.h"

#include "core/text/StrUtils.h"

#include <QSet>

namespace {

// The columns every corporate-action row of the reference lookups carries.
const char* const kCorpActionColumns =
    "ca.doc_id, ca.corp_action_id, %1 as reference, %2 as corp_action_code, ca.fixing_dat, ca.issuer_nam, "
    "ca.issuer_cod, ca.r_d_code, ca.finish_dat, ca.tfinish_da, ca.currency_code, %3 as display_value, "
    "%4 as corp_action_type";

// The four arguments are SQL expressions, not values, so a literal must bring its own quotes, as
// "'DSCL'" does. Both halves of a union take their columns from here, which keeps their number and
// order equal.
QString CorpActionRow(const char* reference, const char* code, const char* typeName, const char* type)
{
    return QString::fromLatin1(kCorpActionColumns)
        .arg(QLatin1String(reference), QLatin1String(code), QLatin1String(typeName), QLatin1String(type));
}

// The securities of a security-level reference among the notifications of the corporate action.
const char* const kSecurityOfReference =
    " and (cast(:%1 as varchar) = '' or r.security_c in (select s.security_c from ol_advice a join ol_advice_secur s "
    "on s.doc_id = a.doc_id where a.corp_action_id = r.corp_action_id and s.ref_sec = :%1))";

} // namespace

// The left join keeps corporate actions whose code has no dictionary entry in this version; their
// display_value is null. The second half needs its distinct because several notifications of one
// corporate action can carry the same ref_sec. Union all suffices between the halves, since
// 'DIRECT' and 'SECURITY' already make their rows differ.
TBoundSql Order62ReferenceLookup(const QString& formatVersion)
{
    return {QStringLiteral("select ") + CorpActionRow("ca.reference", "ca.corp_action_code", "pd.display_value", "'DIRECT'")
                + QStringLiteral(" from ol_corp_actions ca left join partad_dicts pd on pd.partad_dict_id = 'EVNT' and "
                                 "pd.version = :p0 and pd.in_use = 'Y' and pd.kvb_code = ca.corp_action_code "
                                 "union all select distinct ")
                + CorpActionRow("s.ref_sec", "'DSCL'", "null", "'SECURITY'")
                + QStringLiteral(" from ol_corp_actions ca join ol_advice a on a.corp_action_id = ca.corp_action_id "
                                 "join ol_advice_secur s on s.doc_id = a.doc_id where s.ref_sec is not null"),
            {formatVersion}};
}

// Without a version to filter by, distinct on (kvb_code) leaves one name per code, so the join
// cannot multiply the corporate actions. Which version's name wins is not fixed, as the ordering
// ends at kvb_code. The min() does the same for 'DSCL': a scalar subquery may return only one row.
TBoundSql Order63ReferenceLookup()
{
    return {QStringLiteral("select ") + CorpActionRow("ca.reference", "ca.corp_action_code", "pd.display_value", "'DIRECT'")
                + QStringLiteral(" from ol_corp_actions ca left join (select distinct on (kvb_code) kvb_code, "
                                 "display_value from v_partad_dicts_all_version where partad_dict_id = 'EVNT' order by "
                                 "kvb_code) pd on pd.kvb_code = ca.corp_action_code union all select distinct ")
                + CorpActionRow("s.ref_sec", "'DSCL'",
                                "(select min(d.display_value) from partad_dicts d where d.partad_dict_id = 'EVNT' and "
                                "d.kvb_code = 'DSCL')",
                                "'SECURITY'")
                + QStringLiteral(" from ol_corp_actions ca join ol_advice a on a.corp_action_id = ca.corp_action_id "
                                 "join ol_advice_secur s on s.doc_id = a.doc_id where s.ref_sec is not null"),
            {}};
}

// Lists corporate actions only, with neither security-level references nor a corp_action_type
// column. The min() keeps the name subquery to one value when the view holds a code several times.
TBoundSql AsAdviceReferenceLookup()
{
    return {QStringLiteral("select ca.doc_id, ca.corp_action_id, ca.reference, ca.corp_action_code, ca.fixing_dat, "
                           "ca.issuer_nam, ca.issuer_cod, ca.r_d_code, ca.finish_dat, ca.tfinish_da, "
                           "(select min(e.display_value) from v_partad_dict_evnt e where e.kvb_code = "
                           "ca.corp_action_code) as display_value from ol_corp_actions ca"),
            {}};
}

// The test :p0 <> '' keeps an empty reference from matching notifications stored with an empty
// one; trimming makes blanks count as empty. A notification without a documents row still appears,
// with null number and date.
TBoundSql NotificationLookup(const QString& reference)
{
    return {QStringLiteral("select documents.doc_num as doc_num, documents.doc_date as doc_date, ol_advice.c_t_code as "
                           "c_t_code, ol_advice.c_t_name as c_t_name from ol_advice left join documents on "
                           "ol_advice.doc_id = documents.doc_id where ol_advice.reference = :p0 and :p0 <> ''"),
            {reference.trimmed()}};
}

// The inner join drops accounts whose person_code has no q_contrag row, while an unknown account
// type only leaves the description null.
TBoundSql AllAccountsLookup()
{
    return {QStringLiteral("select at.description, a.account_code, qc.short_name from accounts a join q_contrag qc on "
                           "a.person_code = qc.person_code left join account_types at on a.account_type = "
                           "at.account_type"),
            {}};
}

// Starts from the rests, so an account missing from accounts is still listed, with null name and
// description. A null provision counts as disclosable; only 'N' excludes. The appended filter
// relies on the alias r and on p1 being the second bound value. An empty securityReference
// switches it off, but a non-empty one that matches no ref_sec yields no accounts, so a corporate
// action's own reference does not belong here.
TBoundSql CorpActionAccountsLookup(int corpActionId, const QString& securityReference)
{
    return {QStringLiteral("select distinct at.description, r.depo_acc_c as account_code, qc.short_name from "
                           "ol_corp_action_rests r left join accounts a on a.account_code = r.depo_acc_c left join "
                           "q_contrag qc on qc.person_code = a.person_code left join account_types at on "
                           "at.account_type = a.account_type where r.corp_action_id = :p0 and r.rest_type = '1' and "
                           "coalesce(r.provision, '') <> 'N'")
                + QString::fromLatin1(kSecurityOfReference).arg(QLatin1String("p1")),
            {corpActionId, securityReference.trimmed()}};
}

TBoundSql AccountSectionsLookup(const QString& account)
{
    return {QStringLiteral("select s.section_code from accounts a join q_contrag qc on qc.person_code = a.person_code "
                           "join sections s on s.account_code = a.account_code where a.account_code = :p0"),
            {account.trimmed()}};
}

// Here the account takes p1, so the security filter is built with p2; the placeholder names must
// follow the order of the value list. Provision and security reference are treated as in
// CorpActionAccountsLookup, so both offer the same rests.
TBoundSql CorpActionSectionsLookup(int corpActionId, const QString& account, const QString& securityReference)
{
    return {QStringLiteral("select distinct r.section_code from ol_corp_action_rests r where r.corp_action_id = :p0 "
                           "and r.depo_acc_c = :p1 and r.rest_type = '1' and coalesce(r.provision, '') <> 'N'")
                + QString::fromLatin1(kSecurityOfReference).arg(QLatin1String("p2")),
            {corpActionId, account.trimmed(), securityReference.trimmed()}};
}

// A match through ref_sec is reported as 'DSCL' whatever code the corporate action itself has.
// Union without all merges equal rows, yet a reference found both ways can still give two rows
// with different codes.
TBoundSql Order63CorpActionOfReference(const QString& reference)
{
    return {QStringLiteral("select fixing_dat, corp_action_code, corp_action_id from ol_corp_actions where reference = "
                           ":p0 union select ca.fixing_dat, 'DSCL', ca.corp_action_id from ol_corp_actions ca join "
                           "ol_advice a on a.corp_action_id = ca.corp_action_id join ol_advice_secur s on s.doc_id = "
                           "a.doc_id where s.ref_sec = :p0"),
            {reference.trimmed()}};
}

// The codes travel as one comma-joined string that string_to_array splits again, so a code must
// not contain a comma. They are compared as given, without trimming. An empty list matches
// nothing.
TBoundSql SecuritiesAmongLookup(const QStringList& codes)
{
    return {QStringLiteral("select * from v_kvb_securities where security_c = any(string_to_array(cast(:p0 as text), "
                           "',')) or security_c in (select security_c from v_securities where "
                           "integer_part_fi_kvb_code = any(string_to_array(cast(:p0 as text), ',')))"),
            {QVariant(codes.join(QLatin1Char(',')))}};
}

// Splits at each comma, quoted or not, so the codes themselves must hold none. Order is kept:
// "'A', 'B''C','A'," gives A and B'C, the second A and the empty tail being dropped.
QStringList UnquotedCodes(const QString& quotedList)
{
    QStringList codes;
    for (QString code : quotedList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        code = code.trimmed();
        // The size test matters for a lone quote, which both starts and ends with one; it is kept
        // as it stands.
        if (code.startsWith(QLatin1Char('\'')) && code.endsWith(QLatin1Char('\'')) && code.size() >= 2)
            code = code.mid(1, code.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        // Emptiness is tested after unquoting, so '' is dropped too.
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    return codes;
}

// --- order 62 ---

namespace {

// These texts are constants because each is used twice: the first within OwnerListRefusal, the
// other two there and in Order62Findings, so that editor and check speak alike.
const QString kNoReferenceText =
    QStringLiteral("Формирование списка невозможно. Необходимо заполнить поле \"Референс КД КВБ\"");
const QString kNoPurposeText = QStringLiteral("Формирование списка невозможно. Необходимо указать назначение");
const QString kNoPrimaryListText =
    QStringLiteral("Формирование изменений списка невозможно. Необходимо зарегистрировать первичный список "
                   "владельцев ценных бумаг распоряжением с назначением NEWM");

} // namespace

// The order of the tests decides which text the user sees, as only the first obstacle is returned.
// A purpose other than NEWM and AMND skips the reference tests and is held only to having rests.
// For NEWM a reference that is typed but unknown passes here; Order62Findings warns about it.
std::optional<TOwnerListRefusal> OwnerListRefusal(const TOrder62Facts& f)
{
    const QString purpose = f.purpose.trimmed();
    const QString reference = f.reference.trimmed();
    if (purpose == kPurposeNewList && reference.isEmpty())
        return TOwnerListRefusal{kNoReferenceText, QStringLiteral("edReferenceKD")};
    if (purpose.isEmpty())
        return TOwnerListRefusal{kNoPurposeText, QStringLiteral("edDestination")};
    if (purpose == kPurposeChanges) {
        // Changes need a primary list to change. With AMND, corporate action 15 and status OLNEW
        // this refuses, unless gs161Mode or a register list of the account lifts it.
        if (f.corpActionId > 0 && f.corpActionStatus.trimmed() == kCorpActionAwaitingList && !f.gs161Mode
            && !f.registerListForAccount)
            return TOwnerListRefusal{kNoPrimaryListText, QStringLiteral("edDestination")};
        if (reference.isEmpty())
            return TOwnerListRefusal{kNoReferenceText, QStringLiteral("edDestination")};
        // The trailing true makes this a question rather than a stop.
        if (!f.referenceFound)
            return TOwnerListRefusal{QStringLiteral("В %1 не зарегистрировано корпоративное действие, указанное в поле "
                                                    "\"Референс КД КВБ\". При формировании изменений списка будет "
                                                    "доступно только дораскрытие нераскрытого остатка")
                                         .arg(kWorkstationName),
                                     QStringLiteral("edDestination"), true};
    }
    if (f.restCount == 0)
        return TOwnerListRefusal{QStringLiteral("В блоке \"Раскрытие остатка\" необходимо указать ценные бумаги, по "
                                                "которым формируется список"),
                                 QStringLiteral("edDestination")};
    return std::nullopt;
}

// Unlike OwnerListRefusal, this goes on after a finding, so several can come back together. The
// first field of each is the warning flag: true warns, false is an error.
QList<TOwnerListFinding> Order62Findings(const TOrder62Facts& f, QString* important)
{
    QList<TOwnerListFinding> findings;
    const QString purpose = f.purpose.trimmed();
    if (purpose.isEmpty())
        findings.append({false, kNoPurposeText, QStringLiteral("edDestination")});
    const bool hasCorpAction = f.corpActionId > 0;
    if (!hasCorpAction)
        findings.append({true,
                         QStringLiteral("Указан неизвестный «Референс КД КВБ». Невозможно обеспечить полноценную "
                                        "проверку распоряжения и формируемого списка."),
                         QStringLiteral("edReferenceKD")});
    if (purpose == kPurposeNewList && hasCorpAction && (f.registerListForAccount || f.executedNewmExists)) {
        const QString text = QStringLiteral("Отправка распоряжения с назначением NEWM приведет к замене ранее "
                                            "предоставленного списка владельцев ценных бумаг по счету %1.")
                                 .arg(f.account.trimmed());
        // The important message repeats this warning. The pointer is written only in this case, so
        // the caller's string must start out empty.
        findings.append({true, text, QStringLiteral("edDepoAcc1")});
        if (important)
            *important = QStringLiteral("Предупреждение: ") + text;
    }
    // Neither gs161Mode nor registerListForAccount is consulted here, in contrast to
    // OwnerListRefusal, so the editor may open for an order that still gets this error.
    if (purpose == kPurposeChanges && hasCorpAction && f.corpActionStatus.trimmed() == kCorpActionAwaitingList)
        findings.append({false, kNoPrimaryListText, QStringLiteral("edDestination")});
    // Compares numbers only, not dates: newest "12" against answered "10", or against none, warns,
    // while two empty numbers count as equal.
    if (hasCorpAction && f.newestAdviceNum.trimmed() != f.answeredNum.trimmed())
        findings.append({true,
                         QStringLiteral("Получены новые Уведомления (запросы по КД) ") + f.newestAdviceNum.trimmed()
                             + QStringLiteral(" , ") + FormatDateWords(QString(), QString(), false, f.newestAdviceDate)
                             + QStringLiteral(", проверьте список"),
                         QStringLiteral("edAndwNum")});
    return findings;
}

// Codes match regardless of case and outer blanks, but are returned in the document's own
// spelling. With document codes " ru1 ", "X2", "X2" and a corporate action holding "RU1", the
// result is X2 once.
QStringList MissingSecurities(const QStringList& documentSecurities, const QStringList& corpActionSecurities)
{
    QSet<QString> known;
    for (const QString& code : corpActionSecurities)
        known.insert(code.trimmed().toUpper());
    QStringList missing;
    for (const QString& code : documentSecurities) {
        const QString trimmed = code.trimmed();
        if (!trimmed.isEmpty() && !known.contains(trimmed.toUpper()) && !missing.contains(trimmed))
            missing << trimmed;
    }
    return missing;
}

// Meant for a non-empty list; with an empty one the text would announce deletions and name none.
QString MissingSecuritiesQuestion(const QStringList& missing)
{
    return QStringLiteral("Ценные бумаги, в указанном Вами корпоративном действии не совпадают с ценными бумагами, "
                          "раскрываемыми текущим распоряжением. \r\nПри изменении референса будут удалены следующие "
                          "ценные бумаги и связанная с ними информация об обременении и поставке: ")
        + missing.join(QLatin1Char(',')) + QStringLiteral("\r\nИзменить корпоративное действие?");
}

// A const at namespace scope is local to its source file unless declared extern first, so the
// header's declaration must stay included above this definition.
const QString kFrozenBlockedQuestion =
    QStringLiteral("При изменении Референса КД будет удалена вся указанная в cписке информация об обременении и "
                   "ценных бумагах в поставке.\r\nИзменить Референс КД?");

QString ArchivedCorpActionQuestion(const QString& reference)
{
    return QStringLiteral("Указанное корпоративное действие ") + reference.trimmed()
        + QStringLiteral(" находится в папке 'Архив'.\r\n Продолжить формирование списка?");
}

const QStringList kClearedWithoutCorpAction = {
    QStringLiteral("issuer_name"),   QStringLiteral("issuer_code"),   QStringLiteral("corporate_action_code"),
    QStringLiteral("record_date"),   QStringLiteral("information_indicator"), QStringLiteral("out_doc_num"),
    QStringLiteral("out_doc_date"),  QStringLiteral("account_code"),
};

TOrder62Saved Order62Saved(const QString& initiator, const QString& inDocNum, const QStringList& restSecurities)
{
    TOrder62Saved saved;
    saved.ownerCode = initiator.trimmed();
    // Blanks alone count as no number, but a real number is saved untrimmed.
    saved.inDocNum = inDocNum.trimmed().isEmpty() ? kUnknownInDocNum : inDocNum;
    // Counts entries, not distinct codes: two rests of the same security leave codeRest unset,
    // while a single blank entry sets it to an empty string.
    if (restSecurities.size() == 1)
        saved.codeRest = restSecurities.first().trimmed();
    return saved;
}

// An empty purpose counts as outside NEWM. With AMND, two additions and no deletions lock only the
// reference; one deletion locks both. The counts are summed, so they must not be negative.
TOrder62Locks Order62Locks(const QString& purpose, int countAdd, int countDel)
{
    const QString p = purpose.trimmed();
    TOrder62Locks locks;
    locks.referenceReadOnly = p != kPurposeNewList && countAdd + countDel != 0;
    locks.purposeReadOnly = p == kPurposeChanges && countDel != 0;
    return locks;
}

// The window includes both ends: if today is the 10th, the 10th to the 12th are urgent, the 9th
// and the 13th are not. The first ten characters are cut from the untrimmed text, so the date must
// stand at its very start; a time after it is ignored.
bool EndDateUrgent(const QString& text, const QDate& today)
{
    if (text.trimmed().isEmpty())
        return false;
    QDate date = QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text.left(10), Qt::ISODate);
    // Five days back lies outside the window below, so an unreadable date is never urgent.
    if (!date.isValid())
        date = today.addDays(-5);
    return date >= today && date <= today.addDays(2);
}

bool SubAccountEditable(const QString& account, const QString& accountGroup)
{
    return !account.trimmed().isEmpty() && accountGroup.trimmed() == kSubAccountGroup;
}

// --- order 63 ---

QList<TOwnerListFinding> Order63Findings(const TOrder63Facts& f)
{
    // All findings here are errors. Date, type and security are compared only when the corporate
    // action was found, the account group in either case. The dates are compared as moments: a
    // record date of 15:30 is taken as local midnight, so an order date at 00:00 that day agrees
    // and one at 10:00 does not.
    QList<TOwnerListFinding> findings;
    if (!f.corpActionFound) {
        findings.append({false,
                         QStringLiteral("В %1 не зарегистрировано корпоративное действие, указанное в поле "
                                        "\"Референс КД КВБ\"")
                             .arg(kWorkstationName),
                         QStringLiteral("edReferenceKD")});
    } else {
        // The corporate action's date without its time against the order's date as it stands.
        if (f.fixingDate.isValid() && f.fixingDate != QDateTime(f.corpActionDate.date(), QTime(0, 0)))
            findings.append({false,
                             QStringLiteral("Дата фиксации %1 не соответствует указанному референсу корпоративного "
                                            "действия")
                                 .arg(f.fixingDate.toString(QStringLiteral("dd.MM.yyyy"))),
                             QStringLiteral("edFIX_DATE")});
        // A blank type is not checked, just as an unset date is not.
        if (!f.typeCode.trimmed().isEmpty() && f.typeCode.trimmed() != f.corpActionType.trimmed())
            findings.append({false,
                             QStringLiteral("Тип корпор. действия %1 %2 не соответствует указанному референсу "
                                            "корпоративного действия")
                                 .arg(f.typeCode.trimmed(), f.typeName.trimmed()),
                             QStringLiteral("edTypeKD")});
        // The two security tests are independent, so both errors can point at the same control.
        if (!f.security.trimmed().isEmpty()) {
            if (!f.securityAmongRests)
                findings.append({false,
                                 QStringLiteral("Депозитарный код ценной бумаги %1 не соотвествует указанному "
                                                "референсу корпоративного действия")
                                     .arg(f.security.trimmed()),
                                 QStringLiteral("edSECURITY_C")});
            if (!f.notificationOfOneNonShare)
                findings.append({false,
                                 QStringLiteral("Поле не допустимо к заполнению для корпоративных действий по акциям."),
                                 QStringLiteral("edSECURITY_C")});
        }
    }
    // An empty group fails as well, so an order without a recognised account gets this error.
    if (f.accountGroup.trimmed() != kOrder63AccountGroup)
        findings.append({false, QStringLiteral("\"Счет депо\" должен входить в функциональную группу 'LACP'"),
                         QStringLiteral("edDepoAcc")});
    return findings;
}

// --- the notice of consent ---

std::optional<QString> AsAdviceRefusal(const QString& listType)
{
    // The comparison is case-sensitive once outer blanks are gone. A blank type has its own text
    // because the general one quotes the type.
    const QString type = listType.trimmed();
    if (type == QLatin1String("VOLU"))
        return std::nullopt;
    if (type.isEmpty())
        return QStringLiteral("Не определен тип списка КД. Отправка Уведомления о согласии, возможна только для "
                              "списка типа VOLU.");
    return QStringLiteral("Для КД с типом списка %1 не требуется отправка Уведомления о согласии, которое "
                          "отправляется только для списка типа VOLU.")
        .arg(type);
}
