/*
 * Answers questions about a person's block in a registrar document without touching a window or a
 * database: what it is called, which SQL reads it, and what its input allows or requires. The
 * functions keep no state and depend on their arguments alone. PersonRoleCaption doubles as the
 * test of a known role, so PersonDtlSqlText asks it before a role gets into SQL text. The values
 * of both statements are left for the caller to bind.
 */
#include "editing/frames/PgAuthorizationDoc2Rules.h"

#include "core/Exceptions.h"

namespace {

const char kPostalIndexChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

QString PersonRoleCaption(const QString& role)
{
    if (role == QLatin1String("S"))
        return QStringLiteral(" Зарегистрированное лицо, передающее ценные бумаги ");
    if (role == QLatin1String("R"))
        return QStringLiteral(" Лицо, на счет которого должны быть зачислены ценные бумаги ");
    if (role == QLatin1String("D"))
        return QStringLiteral(" Зарегистрированное лицо, по счету которого предоставляется отчет ");
    if (role == QLatin1String("C"))
        return QStringLiteral(" Контрагент ");
    return QString();
}

QStringList PersonRolePrefixedColumns()
{
    return {QStringLiteral("person_code"), QStringLiteral("account_type"), QStringLiteral("person_name"),
            QStringLiteral("country"),     QStringLiteral("address"),      QStringLiteral("short_name")};
}

QString RolePrefixed(const QString& role, const QString& column)
{
    return role + QLatin1Char('_') + column;
}

QString PersonDtlSqlText(const QString& role)
{
    // The role names columns: only the four roles ever reach the statement.
    if (PersonRoleCaption(role).isEmpty())
        throw Exception(QStringLiteral("Неизвестная роль лица \"%1\"").arg(role));
    // Column names cannot be bound, so the role is pasted in at each %1 while the version stays
    // bound. Role "S" reads person_code as S_person_code and ends in person_type = 'S'.
    return QStringLiteral("select person_code as %1_person_code, account_type as %1_account_type, tranzit_doc_id, "
                          "person_dtl_id, person_type, account_number, person_name as %1_person_name, depo_account, "
                          "firm_or_person, reg_org, reg_num, date_of_incorporation, date_of_registration, reg_doc_type, "
                          "doc_type, doc_part, doc_num, ogrn, who_r_out, rat_o_date, country as %1_country, "
                          "address as %1_address, postal_index, short_name as %1_short_name from pg_person_dtl_info "
                          "where Tranzit_Doc_id = :P0 and person_type = '%1'")
        .arg(role);
}

TTakeOver TakeOverOf(bool holdsData, bool editing)
{
    if (!holdsData)
        return TTakeOver::Now;
    return editing ? TTakeOver::Ask : TTakeOver::Keep;
}

bool PersonAddressRequired(const QString& index, const QString& country, const QString& address)
{
    return !index.trimmed().isEmpty() || !country.trimmed().isEmpty() || !address.trimmed().isEmpty();
}

bool PostalIndexCharAllowed(QChar c)
{
    // The search is case-sensitive: "A" passes, "a" is refused.
    return QLatin1String(kPostalIndexChars).contains(c);
}

QString ContragentAccountsSql(bool withAccountType, bool withSecurity)
{
    QString sql = QStringLiteral("select ca.* from ContragentAccounts ca inner join contragents c on "
                                 "ca.contragent_id = c.contragent_id where c.person_code = :P0 ");
    // Numbers are given out as conditions are added, to match the order of binding: with both, the
    // type is :P1 and the security :P2; the security alone is :P1.
    int next = 1;
    if (withAccountType)
        sql += QStringLiteral("and ca.account_type = :P%1 ").arg(next++);
    if (withSecurity)
        sql += QStringLiteral("and ((ca.security_c in ('', :P%1)) or (ca.security_c is null)) ").arg(next);
    return sql;
}
