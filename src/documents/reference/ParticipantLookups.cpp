/*
 * Answers questions about participants, accounts and sections with small reads of the reference
 * tables, beside a few plain string rules. Results of the shared helper query are copied out
 * before a function returns, since the next lookup on the thread reuses that query. Where a
 * queried row is missing, the caller gets an empty text, False or a fallback code.
 */
#include "documents/reference/ParticipantLookups.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ReferenceQuery.h"

#include <memory>

bool IsDepositoryCode(const QString& personCode)
{
    return personCode == QLatin1String("QX0000700000") || personCode.startsWith(QLatin1String("KVB"));
}

QString GetOwnCode()
{
    return GetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"));
}

void GetTrztContragent(const QString& personCode, const QString& inn, QString& location, QString& address,
                       QString& outPersonCode)
{
    // Cleared first, so that the early return for no row leaves no values of an earlier call
    // behind.
    location.clear();
    address.clear();
    outPersonCode.clear();
    // The key also decides the type: a person code searches type 'D' and the INN is then ignored,
    // while an empty code searches type 'C' by INN.
    TKVBQuery& query = personCode.isEmpty()
                           ? OpenHelperQuery(QStringLiteral("select * from trzt_contragents where inn = :P0 and "
                                                            "contragent_type = 'C' limit 1"),
                                             {inn})
                           : OpenHelperQuery(QStringLiteral("select * from trzt_contragents where person_code = :P0 and "
                                                            "contragent_type = 'D' limit 1"),
                                             {personCode});
    if (query.IsEmpty())
        return;
    location = query.FBNS(QStringLiteral("location"));
    address = query.FBNS(QStringLiteral("address"));
    outPersonCode = query.FBNS(QStringLiteral("person_code"));
}

QString GetPersonAccountCode(const QString& personCode, const QString& accountType)
{
    return FirstText(QStringLiteral("select account_code from accounts where person_code = :P0 and account_type = :P1"),
                     {personCode, accountType});
}

QString GetPersonSignKeys(const QString& personCode, const QString& separator)
{
    // The statement sets no order, so callers can't rely on the sequence of the keys; a person
    // without keys gives an empty text.
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select key_id from sig_keys where person_code = :P0"), {personCode});
    QStringList keys;
    for (query.First(); !query.Eof(); query.Next())
        keys << query.FBNS(QStringLiteral("key_id"));
    return keys.join(separator);
}

bool IsClearingClientWithLaw(const QString& personCode)
{
    // An empty code counts as True without a query.
    if (personCode.isEmpty())
        return true;
    return HasRow(QStringLiteral("select 1 from q_clients where clr_client_member = 'Y' and person_code = :P0 "
                                 "and Client_Law <> '' and Client_Law is not null"),
                  {personCode});
}

QString GetAccountGroupOfAccount(const QString& accountCode, const QStringList& allowedGroups)
{
    const QString typeSql = QStringLiteral("select account_type from account_types where in_use = 'Y' and account_type = :P0");
    bool exists = false;
    // For an account "AB12" the type "AB" is tried first, then "B" alone; whichever is found stays
    // in type for the group query.
    QString type = FirstText(typeSql, {accountCode.left(2)}, &exists);
    if (!exists)
        type = FirstText(typeSql, {accountCode.mid(1, 1)}, &exists);
    if (!exists)
        return QStringLiteral("9999");
    // Tested after the type, so an unknown type gives "9999" even with no allowed groups. It also
    // keeps an empty "in ()", which is a syntax error, out of the query below.
    if (allowedGroups.isEmpty())
        return QStringLiteral("OTHR");
    QStringList placeholders;
    QVariantList values{type};
    for (const QString& group : allowedGroups) {
        // The size is taken before the group is appended, and the type already holds :P0, so two
        // groups become ":P1, :P2" and each number matches its value's index.
        placeholders << QStringLiteral(":P%1").arg(values.size());
        values << group;
    }
    bool found = false;
    const QString group = FirstText(QStringLiteral("select g.code from account_type_groups g join "
                                                   "rmm_depo_acc_type_group r on r.type_group_code = g.code "
                                                   "where r.type_code = :P0 and g.code in (%1)")
                                        .arg(placeholders.join(QStringLiteral(", "))),
                                    values, &found);
    return found ? group : QStringLiteral("OTHR");
}

bool AreSectionsOfOneAccount(const QString& personCode, const QString& sectionId1, const QString& sectionId2)
{
    // Section ids are compared as text, so an argument that is not a number simply matches nothing
    // instead of failing a conversion. Both sections must belong to the person.
    return HasRow(QStringLiteral("select 1 as id from sections s1 join sections s2 on s1.account_code = s2.account_code "
                                 "where s1.person_code = :P0 and cast(s1.section_id as text) = :P1 "
                                 "and s2.person_code = :P0 and cast(s2.section_id as text) = :P2"),
                  {personCode, sectionId1, sectionId2});
}

bool SplitAccountSection(const QString& text, QString& account, QString& section)
{
    const QString marker = QStringLiteral("/KRZD/");
    const qsizetype at = text.indexOf(marker);
    // "ACC1234/KRZD/55" has 15 characters and splits into "ACC1234" and "55". The outputs are
    // written only after this test, and a second marker would stay inside the section.
    if (text.size() <= 12 || at < 0)
        return false;
    account = text.left(at);
    section = text.mid(at + marker.size());
    return true;
}

bool IsPaymentBankAccType(const QString& accountCode)
{
    if (accountCode.isEmpty())
        return false;
    // A code shorter than five characters is compared whole.
    return HasRow(QStringLiteral("select 1 from global_var_values where var_name = 'PAYMENT_BANK_ACC_TYPE' "
                                 "and var_value = :P0"),
                  {accountCode.left(5)});
}

QString GetCodePrefix(const QString& code)
{
    return code.left(2);
}
