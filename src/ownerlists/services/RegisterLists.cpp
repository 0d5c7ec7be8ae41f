#include "ownerlists/services/RegisterLists.h"

#include "core/data/DBLib.h"

void DeleteRegisterLists(int docId, const QString& accountCode)
{
    // The lists concerned, then the rows that hang on their shareholders from
    // the deepest up. Phones, registration documents, extra codes and bank
    // requisites are shared with other persons: only those of an owner-list
    // shareholder (person kind O2) go.
    const QString lists = accountCode.isEmpty()
                              ? QStringLiteral("select ol_register_id from ol_register_list where doc_id = :P0")
                              : QStringLiteral("select ol_register_id from ol_register_list where doc_id = :P0 "
                                               "and depo_acc_c = :P1");
    const QString holders =
        QStringLiteral("select ol_shareholder_id from ol_shareholders where ol_register_id in (%1)").arg(lists);
    const QString balances =
        QStringLiteral("select ol_sec_balance_id from ol_sec_balances where ol_shareholder_id in (%1)").arg(holders);
    const QString blocked =
        QStringLiteral("select ol_blocked_id from ol_blocked where ol_sec_balance_id in (%1)").arg(balances);
    // Block types of owner lists and of registrar documents take their ids
    // from one counter, so a pledgee's rows are told by their block type's id.
    const QString blockTypes =
        QStringLiteral("select ol_block_type_id from ol_block_type where ol_blocked_id in (%1)").arg(blocked);
    const QString statements[] = {
        QStringLiteral("delete from pg_ident_docs where ol_blocked_id in (%1)").arg(blockTypes),
        QStringLiteral("delete from pg_emails where ol_blocked_id in (%1)").arg(blockTypes),
        QStringLiteral("delete from phones where person_type = 'PL' and person_id in (%1)").arg(blockTypes),
        QStringLiteral("delete from ol_block_type where ol_blocked_id in (%1)").arg(blocked),
        QStringLiteral("delete from ol_blocked where ol_sec_balance_id in (%1)").arg(balances),
        QStringLiteral("delete from ol_sec_balances where ol_shareholder_id in (%1)").arg(holders),
        QStringLiteral("delete from phones where person_type = 'O2' and person_id in (%1)").arg(holders),
        QStringLiteral("delete from person_reg_docs where person_type = 'O2' and person_id in (%1)").arg(holders),
        QStringLiteral("delete from ol_tax_exempts where ol_shareholder_id in (%1)").arg(holders),
        QStringLiteral("delete from ol_codes where person_type = 'O2' and person_id in (%1)").arg(holders),
        QStringLiteral("delete from bank_props where person_type = 'O2' and person_id in (%1)").arg(holders),
        QStringLiteral("delete from ol_shareholders where ol_register_id in (%1)").arg(lists),
        QStringLiteral("delete from ol_register_list where ol_register_id in (%1)").arg(lists),
    };
    QVariantList values{docId};
    if (!accountCode.isEmpty())
        values << accountCode;
    const QVector<TFieldType> types{ftInteger, ftString};
    for (const QString& statement : statements)
        ExecParamSQL(statement, values, types);
}
