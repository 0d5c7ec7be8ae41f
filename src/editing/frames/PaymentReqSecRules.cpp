/*
 * Holds the rules for the securities lines of a payment requisite: numbering and limiting them,
 * checking them, and building the SQL texts of their lookups. The functions keep no state between
 * calls, so a result holds only for the values passed in and must be asked for again when the line
 * changes. Most rules turn on the destination code, compared exactly as text, while groups,
 * issuers, accounts and sections count as blank when they hold only whitespace. For the section,
 * SectionNeedsAccountType tells whether the account type's f_payment matters, and
 * DecideSectionState repeats that test before it reads the value.
 */
#include "editing/frames/PaymentReqSecRules.h"

#include "core/data/DataSet.h"
#include "core/data/SqlDialect.h"

#include <algorithm>

namespace {

const QString kOneLineDestination = QStringLiteral("08");

// A typed or stored code as a complete string literal; an empty code too.
QString Literal(const QString& value)
{
    // A null QString becomes an empty one first, so TextToSQL is handed the same text for both.
    return TextToSQL(QVariant(value.isNull() ? QStringLiteral("") : value));
}

bool IsBlank_PaymentReqSecRules(const QString& value)
{
    return value.trimmed().isEmpty();
}

} // namespace

int PayReqSecMaxEntries(const QString& destination)
{
    // Any other destination, an empty one included, gives 0, which PayReqSecCanAdd takes as no
    // limit.
    return destination == kOneLineDestination ? 1 : 0;
}

bool PayReqSecCanAdd(int maxEntries, int count)
{
    // With a limit of 1, a count of 0 allows adding and a count of 1 does not.
    return !(maxEntries > 0 && count >= maxEntries);
}

QString PayReqSecValidText(const QString& destination, int count)
{
    // The limit on adding does not touch lines already present when the destination becomes "08",
    // so the count is tested here too.
    if (destination == kOneLineDestination && count > 1)
        return QStringLiteral("Для 08 назначения можно указать только одну область применения");
    return QString();
}

bool IsSectionWithoutAccount(const QString& depoAccount, const QString& section)
{
    return IsBlank_PaymentReqSecRules(depoAccount) && !IsBlank_PaymentReqSecRules(section);
}

int NextPayReqSecId(int usedSoFar, const TDataSet& lines, int payReqId)
{
    int highest = usedSoFar;
    const TField* request = lines.Active() ? lines.FindField(QStringLiteral("pay_req_id")) : nullptr;
    const TField* line = lines.Active() ? lines.FindField(QStringLiteral("pay_req_sec_id")) : nullptr;
    if (line) {
        for (int row = 0; row < lines.RecordCount(); ++row) {
            // Lines of other requisites are skipped; without a pay_req_id field every row counts.
            if (request && lines.ValueAt(row, request->Index()).toInt() != payReqId)
                continue;
            highest = std::max(highest, lines.ValueAt(row, line->Index()).toInt());
        }
    }
    return highest + 1;
}

QString SecType07LookupSQL(const QString& destination, bool readOnly)
{
    QString sql = QStringLiteral("select st.* from security_type_07 st inner join range_bank_kinds rb on st.issue_type = "
                                 "rb.security_kind where rb.destination = ")
                  + Literal(destination) + QLatin1Char(' ');
    // A read-only lookup also returns kinds no longer in use, so that a line stored with one still
    // finds it.
    if (!readOnly)
        sql += QStringLiteral(" and st.in_use = 'Y' and rb.in_use = 'Y'");
    return sql;
}

QString DepoAccountLookupSQL(const QString& receiver)
{
    // Both queries return the same three columns, so callers can read either alike; only this one
    // requires is_client = 'Y', the other goes through q_contrag instead.
    if (receiver != kDepositoryParticipant)
        return QStringLiteral("select\r\n  p.short_name, a.account_code, account_types.f_payment\r\nfrom persons p\r\n  "
                              "inner join accounts a on p.person_code = a.person_code\r\n  join account_types on "
                              "a.account_type = account_types.account_type\r\nwhere\r\n  p.is_client = 'Y'\r\norder by "
                              "p.person_code");
    return QStringLiteral("select\r\n  p.short_name, a.account_code, account_types.f_payment\r\nfrom persons p\r\n  "
                          "inner join (q_contrag inner join accounts a on q_contrag.person_code = a.person_code)\r\n    "
                          "on p.person_code = a.person_code\r\n  join account_types on a.account_type = "
                          "account_types.account_type\r\norder by p.person_code");
}

QString SectionLookupSQL(const QString& depoAccount)
{
    QString sql = QStringLiteral(
        "select\r\n  s.section_code,\r\n  st.description,\r\n  s.account_code,\r\n  account_types.f_payment\r\nfrom\r\n  "
        "sections as s\r\n  join q_contrag on q_contrag.person_code = s.person_code\r\n  join accounts on "
        "accounts.account_code = s.account_code\r\n  join account_types on accounts.account_type = "
        "account_types.account_type\r\n  join section_types st on s.section_type = st.section_type\r\nwhere\r\n  "
        "account_types.f_payment = 1");
    // A blank account leaves the sections of all accounts whose type has f_payment = 1.
    if (!IsBlank_PaymentReqSecRules(depoAccount))
        sql += QStringLiteral("\r\n  and s.account_code = ") + Literal(depoAccount);
    return sql;
}

QString PaymentSecuritiesFilter(bool rubleRequisitions, const QString& group, const QString& destination,
                                const QString& issuer)
{
    // The text begins with "and", so it must follow an existing condition.
    QString filter = rubleRequisitions ? QStringLiteral(" and face_currency in ('RUB', 'RUR') ")
                                       : QStringLiteral(" and face_currency not in ('RUB', 'RUR') ");
    // The group must also be in use for the destination; otherwise the filter matches no security.
    if (!IsBlank_PaymentReqSecRules(group))
        filter += QStringLiteral(" and sec_type_07 = ") + Literal(group)
                  + QStringLiteral(" and sec_type_07 in ( select rb.security_kind from range_bank_kinds rb where "
                                   "rb.destination=")
                  + Literal(destination) + QStringLiteral(" and rb.in_use='Y')");
    if (!IsBlank_PaymentReqSecRules(issuer))
        filter += QStringLiteral(" and issuer_code = ") + Literal(issuer);
    return filter;
}

QString IssuersOfGroupSQL(const QString& group)
{
    return QStringLiteral("select distinct i.person_code, i.short_name from issuers i inner join securities s on "
                          "i.person_code = s.issuer_code where s.sec_type_07 = ")
           + Literal(group);
}

bool SectionNeedsAccountType(TCheckUsual sectionState, const QString& depoAccount, const QString& destination)
{
    return sectionState != cuNo && !IsBlank_PaymentReqSecRules(depoAccount)
           && (destination == QLatin1String("06") || destination == QLatin1String("07"));
}

TSectionDecision DecideSectionState(TCheckUsual sectionState, const QString& depoAccount,
                                    const QString& destination, const QVariant& fPayment)
{
    // This must come first: SectionNeedsAccountType is false for cuNo as well, and the next test
    // would leave the section free.
    if (sectionState == cuNo)
        return {sesReadOnly, sclWhileEditing};
    if (!SectionNeedsAccountType(sectionState, depoAccount, destination))
        return {sesFree, sclKeep};
    // An invalid QVariant means no value at all and clears the section; a valid but null f_payment
    // falls through and keeps it.
    if (!fPayment.isValid())
        return {sesFree, sclClear};
    if (!fPayment.isNull() && fPayment.toInt() == 1)
        return {sesRequired, sclKeep};
    return {sesFree, sclKeep};
}

bool IsSectionLengthWrong(const QString& section)
{
    const QString trimmed = section.trimmed();
    // Blank passes, since whether a section is required is decided elsewhere; outer spaces are not
    // counted in the 17 characters.
    return !trimmed.isEmpty() && trimmed.size() != 17;
}

QStringList PayReqSecGroupErrors(const QString& destination, const QString& group, const QString& issuer)
{
    QStringList errors;
    if ((destination == QLatin1String("07") || destination == QLatin1String("09")) && IsBlank_PaymentReqSecRules(group))
        errors << QStringLiteral("Для 07 и 09 назначения поле 'Группы ц/б для выплаты доходов' обязательно");
    // For "06" the group is needed only once an issuer is given, so the list never holds more than
    // one message.
    if (destination == QLatin1String("06") && !IsBlank_PaymentReqSecRules(issuer) && IsBlank_PaymentReqSecRules(group))
        errors << QStringLiteral("Для 06 назначения поле 'Группа ц/б для выплаты доходов' обязательно для заполнения, "
                                 "если заполнено поле 'Эмитент'");
    return errors;
}
