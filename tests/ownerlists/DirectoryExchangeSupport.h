/*
 * Fills a test database with matching rows on two sides, the directory of owners (the rd_ tables)
 * and an order's owner lists (the ol_ tables), so that a test can watch data pass between them.
 * The helpers write plain SQL and return the ids they picked, and those ids feed the next helper:
 * an order's document id goes to its list, and the list's id to its shareholders. Rows are written
 * first, then a TDBOrder62 is built over the document, and GoTo makes one holder current in it. A
 * separate rule object replaces the order's disabled fields for as long as it lives.
 */
#pragma once

// Owners of the directory of owners and owner-list shareholders written
// straight into a test database, for the exchange between the two.
#include "OwnerListModelSupport.h"

#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/model/DisabledFields.h"

#include <QStringList>

class DirectoryExchangeTest : public OwnerListModelTest
{
protected:
    // "column = literal" pairs into a row of the table; the pairs' texts are
    // SQL literals, and a later pair of a column replaces an earlier one.
    void InsertRow(const QString& table, const QStringList& pairs)
    {
        // The two lists run in parallel: values[i] belongs to names[i], so both must grow
        // together.
        QStringList names;
        QStringList values;
        for (const QString& pair : pairs) {
            // The name ends at the first '=', and the value is the whole remainder, so a literal
            // may itself contain '='. For example "name='a=b'" gives the column name and the value
            // 'a=b'.
            const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed();
            const QString value = pair.section(QLatin1Char('='), 1).trimmed();
            // A repeated column keeps its first position and takes the later value, because an
            // insert that names a column twice is refused. The comparison is exact, so "inn" and
            // "INN" would count as two columns.
            if (const int at = names.indexOf(name); at >= 0) {
                values[at] = value;
                continue;
            }
            names << name;
            values << value;
        }
        // The three texts go in with one arg call, which fills the markers in a single pass, so a
        // "%1" inside a value stays as it is.
        Exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    }

    // A directory owner with an account; the owner's id.
    int AddDirOwner(const QString& code, const QString& accountType = QStringLiteral("01"),
                    const QString& accountCode = QStringLiteral("A1"), const QStringList& extra = {})
    {
        // The id is picked before the insert and written as an ordinary column. An owner_list_id
        // among the extra pairs would replace it in the row while the method still returned the
        // picked one.
        const int id = NextId(QStringLiteral("rd_owner_list"), QStringLiteral("owner_list_id"));
        InsertRow(QStringLiteral("rd_owner_list"),
                  QStringList{QStringLiteral("owner_list_id=%1").arg(id), QStringLiteral("person_code=") + Quoted(code),
                              QStringLiteral("name='Клиент из справочника'"), QStringLiteral("short_name=") + Quoted(code),
                              QStringLiteral("person_type='LEGL'"), QStringLiteral("inn='7701'")} +
                      extra);
        // An empty account code gives an owner without accounts. LastAccount then keeps its
        // earlier value.
        if (!accountCode.isEmpty())
            LastAccount = AddDirAccount(id, accountType, accountCode);
        return id;
    }

    // Adds one more account to an existing owner and returns its id. LastAccount is left alone,
    // since AddDirOwner is what sets it.
    int AddDirAccount(int owner, const QString& type, const QString& code)
    {
        const int id = NextId(QStringLiteral("rd_owner_account"), QStringLiteral("owner_account_id"));
        // The numbers are filled in first, and the two quoted texts together last, so a percent
        // sign in a code cannot be taken for a marker.
        Exec(QStringLiteral("insert into rd_owner_account (owner_account_id, owner_list_id, account_type, account_code, "
                            "tax_concession, transfer_income) values (%1, %2, %3, %4, 'N', 'N')")
                 .arg(id)
                 .arg(owner)
                 .arg(Quoted(type), Quoted(code)));
        return id;
    }

    // Requisites of the kind's code and currency bound to the account; their id.
    int AddDirBankProp(int owner, const QString& kindCode, const QString& currency, const QString& accountType,
                       const QString& accountCode, const QString& bankName = QStringLiteral("Банк"))
    {
        const int id = NextId(QStringLiteral("rd_bank_prop"), QStringLiteral("bank_prop_id"));
        // An empty currency is written as an unquoted null, so the row has no currency rather than
        // an empty text.
        Exec(QStringLiteral("insert into rd_bank_prop (bank_prop_id, owner_list_id, bank_prop_type, currency_c, "
                            "bank_name, pay_name, pay_accoun, inn) values (%1, %2, %3, %4, %5, 'Получатель', "
                            "'40702810', '7701')")
                 .arg(id)
                 .arg(owner)
                 .arg(Quoted(kindCode), currency.isEmpty() ? QStringLiteral("null") : Quoted(currency), Quoted(bankName)));
        // The second row ties the requisites to an account by type and code, not by
        // owner_account_id. Nothing here checks that the owner has such an account, so the caller
        // must pass the pair used for it.
        Exec(QStringLiteral("insert into rd_bank_prop_acc (bank_prop_acc_id, bank_prop_id, account_type, account_code) "
                            "values (%1, %2, %3, %4)")
                 .arg(NextId(QStringLiteral("rd_bank_prop_acc"), QStringLiteral("bank_prop_acc_id")))
                 .arg(id)
                 .arg(Quoted(accountType), Quoted(accountCode)));
        return id;
    }

    // An order 62 of the currency (no corporate action); its document id.
    int AddOrder62(const QString& currency = QString(), const QString& number = QStringLiteral("1"))
    {
        // The order's row takes the id of the document row, so the document has to be written
        // first. That one id is what AddList and TDBOrder62 need.
        const int docId = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), number);
        Exec(QStringLiteral("insert into ol_order62 (doc_id, currency_code) values (%1, %2)")
                 .arg(docId)
                 .arg(currency.isEmpty() ? QStringLiteral("null") : Quoted(currency)));
        return docId;
    }

    // The list's category is separate from the category of its holders: a "CHN" list can carry a
    // "DEL" row and an "ADD" row for the same owner.
    int AddList(int docId, const QString& category = QStringLiteral("ADD"))
    {
        const int id = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                            "values (%1, %2, %3)")
                 .arg(id)
                 .arg(docId)
                 .arg(Quoted(category)));
        return id;
    }

    // A shareholder of the list with the code and account; extra pairs as
    // in InsertRow. His id.
    int AddShareholder(int listId, const QString& code, const QStringList& extra = {},
                       const QString& category = QStringLiteral("ADD"))
    {
        const int id = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        // Account '01' / 'A1' equals the defaults of AddDirOwner, so a holder and a directory
        // owner made with the same code also agree on the account. The names differ on purpose of
        // comparison: 'Держатель' here and 'Клиент из справочника' there show which side a value
        // came from. The extra pairs stand last so that they win.
        InsertRow(QStringLiteral("ol_shareholders"),
                  QStringList{QStringLiteral("ol_shareholder_id=%1").arg(id), QStringLiteral("ol_register_id=%1").arg(listId),
                              QStringLiteral("shareholder_category=") + Quoted(category),
                              QStringLiteral("shareholder_code=") + Quoted(code), QStringLiteral("sh_dtl_code=") + Quoted(code),
                              QStringLiteral("short_name=") + Quoted(code), QStringLiteral("name='Держатель'"),
                              QStringLiteral("individual_or_entity='LEGL'"), QStringLiteral("account_type='01'"),
                              QStringLiteral("account_code='A1'")} +
                      extra);
        return id;
    }

    // Makes the holder of that id current in the model.
    static void GoTo(TDBOrder62& order, int holderId)
    {
        // The clone is searched first to learn which list the holder belongs to. Then that list is
        // made current, and after it the holder in the order's own table. A failed ASSERT leaves
        // GoTo but not its caller, so the test goes on with whatever row is current.
        TDataSetClone& all = order.tblClone(o62Shareholders);
        ASSERT_TRUE(all.Locate(QStringLiteral("ol_shareholder_id"), holderId));
        const int listId = all.FieldByName(QStringLiteral("ol_register_id")).AsInteger();
        ASSERT_TRUE(order.tblRegisterList().Locate(QStringLiteral("ol_register_id"), listId));
        ASSERT_TRUE(order.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), holderId));
    }

    // Reads the holder that is current now, so GoTo has to come first.
    static QString HolderText(TDBOrder62& order, const char* field)
    {
        return order.tblShareholders().FieldByName(QLatin1String(field)).AsString();
    }

    // Id of the account made by the latest AddDirOwner call that had an account code; 0 before
    // that.
    int LastAccount = 0;
};

// A format rule that leaves out the same fields for every person.
class FixedDisabledFields : public IOrder62DisabledFields
{
public:
    // Construction puts the object in force at once. m_fields is declared before m_before, so the
    // list is already filled when the rule is registered.
    explicit FixedDisabledFields(QStringList fields) : m_fields(std::move(fields)), m_before(SetOrder62DisabledFields(this)) {}
    // Puts the former rule back, so nested rules must end in the reverse order of their creation.
    // With A and then B created, ending B makes A the rule again.
    ~FixedDisabledFields() override { SetOrder62DisabledFields(m_before); }
    // The order and the row are ignored here and in ShareholderFields, so the answer is the same
    // for whichever person is asked about.
    QStringList OwnerListFields(TDBOrder62&, const TDataSet&) override { return m_fields; }
    QStringList ShareholderFields(TDBOrder62&, const TDataSet&) override { return m_fields; }

private:
    QStringList m_fields;
    // The rule that was in force before, not owned. It has to outlive this object, because the
    // destructor registers it again.
    IOrder62DisabledFields* m_before;
};
