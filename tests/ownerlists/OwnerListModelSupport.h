/*
 * Builds one shareholder's complete tree of rows with plain inserts and counts rows, so a test can
 * compare the database before and after the model has worked on it. Rows are written from the top
 * down, list, holder, balance, blocked rows, because a child row carries the id just given to its
 * parent. An id is the largest in its table plus one, so a row must be inserted before the next id
 * of that table is asked for. AddBalance hands two of its ids to AddHolderTree through members,
 * not through its result.
 */
#pragma once

// Owner lists written straight into a test database, each row under a
// shareholder of every kind the owner-list model reads, for the model to load,
// change and save.
#include "OwnerListTestSupport.h"

#include "ownerlists/model/DBOrder62.h"

#include <QStringList>

class OwnerListModelTest : public OwnerListTest
{
protected:
    // The ids of one shareholder's tree.
    struct THolderTree
    {
        // Zero means not filled in: ids handed out by NextId start at 1000001.
        int list = 0;
        int holder = 0;
        int balance = 0;
        // The BLK row only; the ids of the FRZ and SPB rows are not kept.
        int blocked = 0;
        int blockType = 0;
    };

    // A register list of the document (of the depo account when given) with
    // one shareholder and under him a registration document, a phone, a tax
    // exemption, a code, currency requisites and a balance with a blocked, a
    // frozen and a storage-place row; the blocked row has a block type with
    // a pledgee's document, phone and e-mail.
    THolderTree AddHolderTree(int docId, const QString& account = QString(), const QString& code = QStringLiteral("SH1"))
    {
        THolderTree t;
        t.list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        // An empty account is stored as SQL null, not as empty text. The account goes in with the
        // last arg call, so a percent sign and digit inside it cannot be taken for a placeholder.
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c, register_list_category) "
                            "values (%1, %2, %3, 'ADD')")
                 .arg(t.list)
                 .arg(docId)
                 .arg(account.isEmpty() ? QStringLiteral("null") : Quoted(account)));
        t.holder = AddHolder(t.list, code);
        t.balance = AddBalance(t.holder);
        // Must be read before another AddBalance call, which overwrites both members with the ids
        // of its own rows.
        t.blocked = LastBlocked;
        t.blockType = LastBlockType;
        return t;
    }

    // A shareholder of the list with every detail; his id.
    int AddHolder(int listId, const QString& code)
    {
        const int holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        // One arg call fills both places of %3, so shareholder_code and sh_dtl_code hold the same
        // text.
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "shareholder_code, sh_dtl_code, account_code, pay_name, name) "
                            "values (%1, %2, 'ADD', %3, %3, 'ACC1', 'Payee', 'Holder')")
                 .arg(holder)
                 .arg(listId)
                 .arg(Quoted(code)));
        // The document, phone, code and bank requisites find their holder by person_id together
        // with person_type 'O2'; the tax exemption points at him by ol_shareholder_id alone.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_num) "
                            "values (%1, %2, 'O2', '77')")
                 .arg(NextId(QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id")))
                 .arg(holder));
        AddPhone(holder, QStringLiteral("O2"));
        Exec(QStringLiteral("insert into ol_tax_exempts (ol_tax_exempt_id, ol_shareholder_id, narrative) "
                            "values (%1, %2, 'exempt')")
                 .arg(NextId(QStringLiteral("ol_tax_exempts"), QStringLiteral("ol_tax_exempt_id")))
                 .arg(holder));
        Exec(QStringLiteral("insert into ol_codes (ol_codes_id, person_id, person_type, id) values (%1, %2, 'O2', 'C1')")
                 .arg(NextId(QStringLiteral("ol_codes"), QStringLiteral("ol_codes_id")))
                 .arg(holder));
        Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_id, person_type, proper_cod, prop_curr, "
                            "currency_c) values (%1, %2, 'O2', '', 'C', 'USD')")
                 .arg(NextId(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id")))
                 .arg(holder));
        return holder;
    }

    // Adds a balance with three blocked rows and hangs the pledgee's details on the first of them;
    // returns the balance id and leaves the other two ids in LastBlocked and LastBlockType.
    int AddBalance(int holder)
    {
        const int balance = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        // The quantity has 17 digits before the point and 14 after, more than a double can hold.
        // It is written as quoted text so that no digit is lost on the way in, and a model that
        // goes through floating point would change it.
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code, total_quantity) values (%1, %2, 'SEC1', "
                            "'12345678901234567.12345678901234')")
                 .arg(balance)
                 .arg(holder));
        // NextId is asked anew on each pass, after the previous row is stored; taking the three
        // ids beforehand would give the same number three times.
        for (const char* category : {"BLK", "FRZ", "SPB"}) {
            const int blocked = NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id"));
            Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                                "blocked_quantity) values (%1, %2, '%3', '1')")
                     .arg(blocked)
                     .arg(balance)
                     .arg(QLatin1String(category)));
            if (QLatin1String(category) == QLatin1String("BLK"))
                LastBlocked = blocked;
        }
        LastBlockType = NextId(QStringLiteral("ol_block_type"), QStringLiteral("ol_block_type_id"));
        Exec(QStringLiteral("insert into ol_block_type (ol_block_type_id, ol_blocked_id, block_type_code) "
                            "values (%1, %2, 'PLDG')")
                 .arg(LastBlockType)
                 .arg(LastBlocked));
        // The ol_blocked_id column of pg_ident_docs and pg_emails receives the block type's id
        // here, not the blocked row's. DocumentCounts looks these rows up by the same rule.
        Exec(QStringLiteral("insert into pg_ident_docs (ident_doc_id, ol_blocked_id, doc_id) values (%1, %2, 'D1')")
                 .arg(NextId(QStringLiteral("pg_ident_docs"), QStringLiteral("ident_doc_id")))
                 .arg(LastBlockType));
        Exec(QStringLiteral("insert into pg_emails (email_id, ol_blocked_id, email) values (%1, %2, 'a@b.ru')")
                 .arg(NextId(QStringLiteral("pg_emails"), QStringLiteral("email_id")))
                 .arg(LastBlockType));
        // The type 'PL' keeps this phone apart from the holder's 'O2' one. Ids are unique only
        // within a table, so a block type and a shareholder can both be 1000001.
        AddPhone(LastBlockType, QStringLiteral("PL"));
        return balance;
    }

    // The number of rows of every owner-list table, one text.
    QString TableCounts()
    {
        // Counts whole tables, so it also shows rows whose parent is gone, which DocumentCounts
        // cannot reach. The result reads like "ol_register_list=1 ol_shareholders=1", for
        // comparing one moment with another.
        QStringList counts;
        for (const char* table : {"ol_register_list", "ol_shareholders", "ol_sec_balances", "ol_blocked",
                                  "ol_block_type", "pg_ident_docs", "pg_emails", "phones", "person_reg_docs",
                                  "ol_tax_exempts", "ol_codes", "bank_props", "ol_order62_rest"})
            counts << QLatin1String(table) + QLatin1Char('=') + QString::number(Count(QLatin1String(table)));
        return counts.join(QLatin1Char(' '));
    }

    // Rows of the document's tree in the database, one text per table.
    QString DocumentCounts(int docId)
    {
        // Each subquery nests the one before it, from lists down to block types, so a row counts
        // only while its whole chain of parents up to the document exists.
        const QString lists = QStringLiteral("(select ol_register_id from ol_register_list where doc_id = %1)").arg(docId);
        const QString holders =
            QStringLiteral("(select ol_shareholder_id from ol_shareholders where ol_register_id in %1)").arg(lists);
        const QString balances =
            QStringLiteral("(select ol_sec_balance_id from ol_sec_balances where ol_shareholder_id in %1)").arg(holders);
        const QString blocked =
            QStringLiteral("(select ol_blocked_id from ol_blocked where ol_sec_balance_id in %1)").arg(balances);
        const QString types =
            QStringLiteral("(select ol_block_type_id from ol_block_type where ol_blocked_id in %1)").arg(blocked);
        // The order fixes the position of each number in the result. A document with a single
        // AddHolderTree gives 1,1,1,1,2,1,1,1,1,1,1,1,1,1: the 2 is the BLK and FRZ rows, counted
        // apart from the SPB one.
        const QStringList parts = {
            QStringLiteral("ol_register_list where ol_register_id in ") + lists,
            QStringLiteral("ol_shareholders where ol_shareholder_id in ") + holders,
            QStringLiteral("ol_sec_balances where ol_sec_balance_id in ") + balances,
            QStringLiteral("ol_blocked where blocked_category = 'SPB' and ol_blocked_id in ") + blocked,
            QStringLiteral("ol_blocked where blocked_category <> 'SPB' and ol_blocked_id in ") + blocked,
            QStringLiteral("ol_block_type where ol_block_type_id in ") + types,
            QStringLiteral("pg_ident_docs where ol_blocked_id in ") + types,
            QStringLiteral("pg_emails where ol_blocked_id in ") + types,
            QStringLiteral("phones where person_type = 'PL' and person_id in ") + types,
            QStringLiteral("phones where person_type = 'O2' and person_id in ") + holders,
            QStringLiteral("person_reg_docs where person_type = 'O2' and person_id in ") + holders,
            QStringLiteral("ol_tax_exempts where ol_shareholder_id in ") + holders,
            QStringLiteral("ol_codes where person_type = 'O2' and person_id in ") + holders,
            QStringLiteral("bank_props where person_type = 'O2' and person_id in ") + holders,
        };
        QStringList counts;
        for (const QString& part : parts)
            counts << QString::number(Count(part));
        return counts.join(QLatin1Char(','));
    }

    // Ids of the BLK row and its block type from the latest AddBalance call; zero before the
    // first.
    int LastBlocked = 0;
    int LastBlockType = 0;
};
