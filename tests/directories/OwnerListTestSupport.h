/*
 * Inserts clients and the rows that hang off them, with fixed filler for the columns a test does
 * not choose. The caller picks the ids, and they tie the rows together: an account or a bank
 * requisite takes the client's id, a tax exemption takes the account's, and a binding takes the
 * bank requisite's. Most inserts go through one helper that binds their values; the person rows
 * are built as text from two integers. A failed bound statement is reported as a fatal failure,
 * but that ends only the helper, so the test itself runs on.
 */
#pragma once

#include <QDialog>

#include "RequisiteListTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QStringList>

// The directory of owners on a copy of the program's database: clients with
// their detail rows are written by the test before the directory reads them.
class OwnerListTest : public RequisiteListTest
{
protected:
    // A client; extra: further "column = literal" pairs. The code and the
    // other texts are bound, so that a code with a quote is written as it is.
    void AddOwner(int id, const QString& code, const QString& personType, const QStringList& extra = {})
    {
        // The two lists run in parallel, a value for each column. The five "?" marks must match
        // the five values bound below in number and order; the state is a literal and takes none.
        QStringList names{QStringLiteral("owner_list_id"), QStringLiteral("person_code"), QStringLiteral("name"),
                          QStringLiteral("short_name"), QStringLiteral("person_type"), QStringLiteral("state")};
        QStringList values{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                           QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("'A'")};
        // The pair is split at its first "=" only, so "note = 'a=b'" gives the column note and the
        // value 'a=b'. The value is pasted into the statement as it stands, so a text needs its
        // own quotes, for which Quoted can be used.
        for (const QString& pair : extra) {
            names << pair.section(QLatin1Char('='), 0, 0).trimmed();
            values << pair.section(QLatin1Char('='), 1).trimmed();
        }
        // Both lists are filled in by one arg call, so a "%1" inside an extra literal is not taken
        // for a placeholder. The name is derived from the code: "A1" gives "Клиент A1", and the
        // short name is the code itself.
        ExecBound(QStringLiteral("insert into rd_owner_list (%1) values (%2)")
                      .arg(names.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                  {id, code, QStringLiteral("Клиент ") + code, code, personType});
    }
    void AddAccount(int id, int owner, const QString& type, const QString& code, const QString& taxConcession = "N")
    {
        ExecBound(QStringLiteral("insert into rd_owner_account (owner_account_id, owner_list_id, account_type, "
                                 "account_code, tax_concession, transfer_income) values (?, ?, ?, ?, ?, 'N')"),
                  {id, owner, type, code, taxConcession});
    }
    void AddTaxExemption(int id, int account, const QString& code)
    {
        ExecBound(QStringLiteral("insert into rd_tax_exemption (tax_exemption_id, owner_account_id, tax_exemption) "
                                 "values (?, ?, ?)"),
                  {id, account, code});
    }
    void AddBankProp(int id, int owner, const QString& type = "R")
    {
        ExecBound(QStringLiteral("insert into rd_bank_prop (bank_prop_id, owner_list_id, bank_prop_type, bank_name, "
                                 "pay_name, pay_accoun) values (?, ?, ?, 'Банк', 'Получатель', '40702810')"),
                  {id, owner, type});
    }
    void AddBinding(int id, int bankProp, const QString& type, const QString& code)
    {
        ExecBound(QStringLiteral("insert into rd_bank_prop_acc (bank_prop_acc_id, bank_prop_id, account_type, "
                                 "account_code) values (?, ?, ?, ?)"),
                  {id, bankProp, type, code});
    }
    // An identity document, a phone and a code of the client.
    void AddPersonRows(int firstId, int owner)
    {
        // The same firstId becomes the key in three separate tables, so it does not clash within
        // one call, but a second call needs another number.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                            "doc_ser, doc_num, doc_date) values (%1, %2, 'DO', '21', '4500', '123456', '2001-02-03')")
                 .arg(firstId)
                 .arg(owner));
        Exec(QStringLiteral("insert into phones (phone_id, person_id, person_type, phone_num) values (%1, %2, 'DO', "
                            "'111')")
                 .arg(firstId)
                 .arg(owner));
        Exec(QStringLiteral("insert into ol_codes (ol_codes_id, person_id, person_type, id) values (%1, %2, 'DO', "
                            "'C1')")
                 .arg(firstId)
                 .arg(owner));
    }

    // The argument is pasted after "from", so it may carry a condition, such as "phones where
    // person_id = 5".
    int Count(const QString& tableAndCondition)
    {
        return Scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toInt();
    }

    static QString Quoted(const QString& text)
    {
        // Quotes inside the text are doubled: O'N becomes 'O''N'. The replacement works in place,
        // hence the copy of the constant argument.
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // A statement of the test with its values bound in the order of its "?" marks.
    void ExecBound(const QString& sql, const QVariantList& values)
    {
        QSqlQuery query(db());
        // ASSERT returns from this function at once, so a statement that could not be prepared is
        // not run.
        ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
};
