// The editor of the bank accounts that payment orders are paid from.
#include "directories/editors/DirectoryItemPayOrderAccount.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QLabel>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Checks the editor of pay_order_accounts rows: which values it insists on, how it names a missing
// one, and whether its length limits and owner lookup agree with the database. The first test
// feeds rows through one batch dataset and one editor, cancels the refused ones, posts the
// complete one and reads the table back. The second binds no row; it compares the controls with
// the schema and with persons inserted for the purpose. The checker is shared with the editor, so
// BeginChecking precedes SyntaxCheck and the errors are read after it.
class PayOrderAccountEditorDb : public EditingDatabaseTest
{
protected:
    // The table's rows of the test's own section.
    std::unique_ptr<TKVBBatchQuery> OpenAccounts()
    {
        auto accounts = std::make_unique<TKVBBatchQuery>(db());
        accounts->SetSQLText(QStringLiteral("select * from pay_order_accounts where person_code = 'POA1' order by id"));
        accounts->SetUniqueTable(QStringLiteral("pay_order_accounts"));
        accounts->Open();
        return accounts;
    }

    // Works on the current row, which the caller must have appended first. person_code has to stay
    // POA1, since OpenAccounts and the final select filter by it.
    static void Fill(TDataSet& row, const QString& number, const QString& currency, const QString& bic,
                     const QString& owner)
    {
        row.FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("POA1"));
        row.FieldByName(QStringLiteral("account_code")).SetAsString(QStringLiteral("ACC1"));
        row.FieldByName(QStringLiteral("section_code")).SetAsString(QStringLiteral("00000000000000001"));
        const std::pair<const char*, QString> values[] = {
            {"number", number}, {"currency", currency}, {"bic", bic}, {"owner_code", owner}};
        // An empty argument leaves its field unassigned, so the missing value is what Append gave
        // the field and not an empty string written over it.
        for (const auto& [field, value] : values)
            if (!value.isEmpty())
                row.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }
};

// Each of the four values is required and named by its label; a row with all
// four passes and is written to the table.
TEST_F(PayOrderAccountEditorDb, RefusesARowWithAnyOfTheFourValuesEmpty)
{
    const QString number = QStringLiteral("40702810900000000001");
    const QString currency = QStringLiteral("RUB");
    const QString bic = QStringLiteral("044525225");
    const QString owner = QStringLiteral("CL01");
    // The first four cases drop one value apiece and the fifth drops none, so an error can be
    // traced to a single field.
    const struct
    {
        QString number, currency, bic, owner;
        const char* missing; // the label named in the error, or nullptr
    } cases[] = {
        {QString(), currency, bic, owner, "Номер счета"},
        {number, QString(), bic, owner, "Валюта"},
        {number, currency, QString(), owner, "БИК банка"},
        {number, currency, bic, QString(), "Код владельца счета"},
        {number, currency, bic, owner, nullptr},
    };
    const auto accounts = OpenAccounts();
    TfrmDirectoryItemPayOrderAccount editor;
    for (const auto& c : cases) {
        accounts->Append();
        Fill(*accounts, c.number, c.currency, c.bic, c.owner);
        // Binds the same editor again once the row is filled, so that it works on the current
        // case's values.
        editor.SetDataSet(accounts.get());
        OrderSyntaxChecker().BeginChecking();
        const bool passed = editor.SyntaxCheck();
        const QString caption = c.missing ? QString::fromUtf8(c.missing) : QString();
        EXPECT_EQ(passed, c.missing == nullptr) << caption.toStdString();
        QStringList required;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            required << info.Description;
        // Compares the whole list: the case without a currency must give one error with the label
        // "Валюта" and none for the filled fields.
        EXPECT_EQ(required, c.missing ? QStringList{QStringLiteral("Обязательное поле \"") + caption +
                                                    QStringLiteral("\" должно быть заполнено")}
                                      : QStringList())
            << caption.toStdString();
        // A refused row is cancelled so that it can't reach the table; the complete one is posted
        // and waits for UpdateBatch after the loop.
        if (c.missing)
            accounts->Cancel();
        else
            accounts->Post();
    }
    accounts->UpdateBatch();
    QSqlQuery stored(db());
    ASSERT_TRUE(stored.exec(QStringLiteral(
        "select number, currency, bic, owner_code from pay_order_accounts where person_code = 'POA1'")));
    ASSERT_TRUE(stored.next());
    // Joins the four columns with spaces so that one comparison covers them; the expected text is
    // "40702810900000000001 RUB 044525225 CL01".
    EXPECT_EQ(stored.value(0).toString() + QLatin1Char(' ') + stored.value(1).toString() + QLatin1Char(' ') +
                  stored.value(2).toString() + QLatin1Char(' ') + stored.value(3).toString(),
              number + QLatin1Char(' ') + currency + QLatin1Char(' ') + bic + QLatin1Char(' ') + owner);
    // A second row would mean that a cancelled case had been written too.
    EXPECT_FALSE(stored.next());
}

// The edits take no more than the table's columns hold, and the code edits
// look up the dictionaries they name.
TEST_F(PayOrderAccountEditorDb, TheEditsFitTheTablesColumns)
{
    TfrmDirectoryItemPayOrderAccount editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Банковский счет для ППП"));
    // The plain edits report their limit through maxLength and the code edits through MaxLength,
    // so the limits are gathered here as numbers for one loop.
    const struct
    {
        const char* column;
        int length;
    } edits[] = {
        {"number", editor.edNumber->maxLength()},
        {"currency", editor.edCurrency->MaxLength()},
        {"bic", editor.edBIC->maxLength()},
        {"owner_code", editor.edOwner->MaxLength()},
    };
    for (const auto& e : edits) {
        // The expected length is read from the schema and not written here, so a change of the
        // column without the edit makes the test fail.
        QSqlQuery column(db());
        ASSERT_TRUE(column.exec(QStringLiteral("select character_maximum_length from information_schema.columns "
                                               "where table_name = 'pay_order_accounts' and column_name = '%1'")
                                    .arg(QString::fromLatin1(e.column))));
        ASSERT_TRUE(column.next()) << e.column;
        EXPECT_EQ(e.length, column.value(0).toInt()) << e.column;
    }
    // The three persons are a client, an entrustor and one who is neither; the owner lookup must
    // find the first two and miss PON1.
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_client, is_entrustor) values "
                        "('POC1', 'Клиент', 'Y', 'N'), ('POE1', 'Доверитель', 'N', 'Y'), ('PON1', 'Прочий', 'N', 'N')"));
    const struct
    {
        TDBCodeEdit* edit;
        const char* code;
        bool found;
    } lookups[] = {
        {editor.edOwner, "POC1", true},
        {editor.edOwner, "POE1", true},
        {editor.edOwner, "PON1", false},
    };
    for (const auto& l : lookups) {
        // Found is read straight after the lookup, so it speaks for this code and not for the one
        // before it in the same edit.
        l.edit->GetInfoWithoutDialogByText(QString::fromLatin1(l.code));
        EXPECT_EQ(l.edit->Found(), l.found) << l.code;
    }
    EXPECT_EQ(editor.edCurrency->CaptionDialog, QStringLiteral("Валюты"));
    EXPECT_EQ(editor.edOwner->CaptionDialog, QStringLiteral("Клиенты и доверители"));
}

} // namespace
