/*
 * Runs a keyed table dataset against a real database table and compares what it returns or throws
 * with what plain SQL then finds stored. The fixture creates a three-row table whose key is a
 * unique index, and a helper opens it on a chosen row. Writes follow one cycle: Edit or Append,
 * set the fields, then Post. Afterwards Scalar queries the table itself, so a value merely held in
 * the dataset cannot pass for a stored one. The last tests cover table names and a table without a
 * key.
 */
#include "core/data/KvbTable.h"
#include "core/MsgDialogs.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Table control as the settings use it: keyed by a unique index, no primary key.
class KvbTableTest : public DatabaseTest
{
protected:
    // The rows overlap on purpose: two share systemid SYS and two share varname A, so a write that
    // used half of the key would touch two rows. Row SYS/B is null in each nullable column.
    QString Schema() const override
    {
        return QStringLiteral(
            "create table control (systemid varchar(10) not null, varname varchar(40) not null,"
            " varvalue varchar(254), description text, vardata bytea, amount numeric(18,2));"
            "create unique index control_key on control (systemid, varname);"
            "insert into control values ('SYS', 'A', '  val  ', 'первая', null, 2.50),"
            " ('SYS', 'B', null, null, null, null), ('USR', 'A', 'u', null, null, -1)");
    }

    // The control table open on the row of that system and name.
    std::unique_ptr<TKVBTable> Control(const char* system = "SYS", const char* name = "A")
    {
        // The name must be set before Open, and Locate needs the open rows. The result of Locate
        // is not checked here, so callers pass a key that the schema inserts.
        auto t = std::make_unique<TKVBTable>(db());
        t->SetTableName(QStringLiteral("control"));
        t->Open();
        t->Locate(QStringLiteral("systemid;varname"),
                  QVariantList{QString::fromLatin1(system), QString::fromLatin1(name)});
        return t;
    }
};

TEST_F(KvbTableTest, IndexedAccessTrimsBothEndsWhileFBNSKeepsTheBlanks)
{
    auto t = Control();
    EXPECT_EQ(t->FieldValueZ(QStringLiteral("varvalue")), QVariant(QStringLiteral("val")));
    EXPECT_EQ(t->FBNS(QStringLiteral("varvalue")), QStringLiteral("  val  "));
    EXPECT_EQ(t->FieldByName(QStringLiteral("varvalue")).AsString(), QStringLiteral("  val  "));
    EXPECT_EQ((*t)[QStringLiteral("description")], QVariant(QStringLiteral("первая")));
    // Locate accepts a list of names joined by semicolons, but FieldValueZ takes the whole text as
    // one field name, so the message quotes the list unsplit.
    try {
        t->FieldValueZ(QStringLiteral("systemid;varname"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Поле 'systemid;varname' не найдено"));
    }
}

TEST_F(KvbTableTest, NullRulesOfTheIndexedAccess)
{
    // A null reads differently by column type: varchar gives an empty string, while text and
    // numeric give an invalid variant. The typed readers still return 0 and an empty string.
    auto t = Control("SYS", "B");
    EXPECT_EQ(t->FieldValueZ(QStringLiteral("varvalue")), QVariant(QStringLiteral("")));
    EXPECT_FALSE(t->FieldValueZ(QStringLiteral("description")).isValid()) << "text columns are memos";
    EXPECT_FALSE(t->FieldValueZ(QStringLiteral("amount")).isValid()) << "decimal columns are variants";
    EXPECT_EQ(t->FBNI(QStringLiteral("amount")), 0);
    EXPECT_EQ(t->FBNS(QStringLiteral("varvalue")), QString());
    // With this switched off, the varchar null is no longer turned into an empty string.
    t->SetZeroIfNull(false);
    EXPECT_FALSE(t->FieldValueZ(QStringLiteral("varvalue")).isValid());
}

TEST_F(KvbTableTest, SetFBNNeedsAnEditState)
{
    auto t = Control();
    // In browse state the setter throws at once, so nothing waits for a later Post.
    try {
        t->SetFBN(QStringLiteral("varvalue"), QStringLiteral("x"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Набор данных не находится в режиме редактирования или вставки"));
    }
    t->Edit();
    t->SetFBN(QStringLiteral("varvalue"), QStringLiteral("новое"));
    t->SetFBN(QStringLiteral("description"), QString());
    t->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'A'")).toString(),
              QStringLiteral("новое"));
    // An update by systemid alone would also have changed SYS/B and given 2 here.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from control where varvalue = 'новое'")).toInt(), 1)
        << "only the row of that key changes";
    EXPECT_EQ(Scalar(QStringLiteral("select description from control where systemid = 'SYS' and varname = 'A'")),
              QVariant(QString()))
        << "an empty text in a text column is an empty text";
}

TEST_F(KvbTableTest, InsertAndDeleteByTheUniqueIndex)
{
    auto t = Control();
    t->Append();
    t->SetFBN(QStringLiteral("systemid"), QStringLiteral("SYS"));
    t->SetFBN(QStringLiteral("varname"), QStringLiteral("C"));
    t->SetFBN(QStringLiteral("varvalue"), QStringLiteral(""));
    t->Post();
    EXPECT_TRUE(Scalar(QStringLiteral("select varvalue is null from control where varname = 'C'")).toBool())
        << "an empty varchar is stored as NULL";
    ASSERT_TRUE(t->Locate(QStringLiteral("systemid;varname"), QVariantList{QStringLiteral("USR"), QStringLiteral("A")}));
    t->Delete();
    // Three rows plus the appended one minus the deleted one leaves 3. A delete by varname alone
    // would have taken SYS/A too and left 2.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from control")).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from control where systemid = 'USR'")).toInt(), 0);
}

TEST_F(KvbTableTest, DecimalColumnsShowWithAPointAndRefuseOtherText)
{
    // The recorder must be in place before a text is refused, because SetText reports the error
    // through the message service and then throws EAbort.
    RecordingMessageService messages;
    ScopedMessageService scope(messages);
    auto t = Control();
    TField& amount = t->FieldByName(QStringLiteral("amount"));
    EXPECT_EQ(amount.DataType(), ftVariant);
    // The stored 2.50 arrives as text without its trailing zero.
    EXPECT_EQ(amount.Value(), QVariant(QStringLiteral("2.5")));
    EXPECT_EQ(amount.DisplayText(), QStringLiteral("2.5"));
    EXPECT_FALSE(amount.IsValidChar(QLatin1Char(',')));
    for (QChar c : QStringLiteral("-.0123456789"))
        EXPECT_TRUE(amount.IsValidChar(c)) << QString(c).toStdString();

    t->Edit();
    EXPECT_THROW(amount.SetText(QStringLiteral("2,75")), EAbort);
    EXPECT_THROW(amount.SetText(QStringLiteral("abc")), EAbort);
    // One message for each of the two refused texts.
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Неверное число."));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Error);
    EXPECT_EQ(amount.AsString(), QStringLiteral("2.5")) << "the refused text changes nothing";

    amount.SetText(QStringLiteral("-3.75"));
    t->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select amount::text from control where varname = 'A' and systemid = 'SYS'")).toString(),
              QStringLiteral("-3.75"));
    t->Edit();
    // Clearing the text stores NULL, not zero. The field reference taken before the first Post is
    // still used here.
    amount.SetText(QString());
    t->Post();
    EXPECT_FALSE(Scalar(QStringLiteral("select amount from control where varname = 'A' and systemid = 'SYS'")).isValid());
    EXPECT_EQ(amount.DisplayText(), QString());
}

// A name as given to OpenByName and the table name expected from it.
struct NameCase
{
    const char* given;
    const char* table;
};

TEST_F(KvbTableTest, OpenByNameTakesTheTableAfterTheDrive)
{
    // Only the part up to the first colon is dropped, so x:y:z gives y:z. The path with
    // backslashes stays whole.
    const NameCase cases[] = {
        {"control", "control"},
        {"C:control", "control"},
        {"c:\\data\\control", "c:\\data\\control"},
        {"x:y:z", "y:z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKVBADOTable::TableNameFromName(QString::fromLatin1(c.given)), QString::fromLatin1(c.table)) << c.given;

    TKVBTable t(db());
    t.OpenByName(QStringLiteral("C:control"));
    EXPECT_EQ(t.RecordCount(), 3);
    // Opening by name works on a table that is already open.
    t.OpenByName(QStringLiteral("control"));
    EXPECT_TRUE(t.Active());
    // The unstripped path is no table on the server. The failed open leaves the dataset closed,
    // not on its former rows.
    EXPECT_THROW(t.OpenByName(QStringLiteral("c:\\data\\control")), ESqlError);
    EXPECT_FALSE(t.Active());
}

TEST_F(KvbTableTest, TableNamesCannotChangeTheStatement)
{
    TKVBTable t(db());
    t.SetTableName(QStringLiteral("control; drop table control"));
    try {
        t.Open();
        FAIL();
    } catch (const ESqlError& e) {
        // PostgreSQL's code for an undefined table: the whole text, semicolon included, was looked
        // up as one name.
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from control")).toInt(), 3);
    // A schema prefix and quoted identifiers still have to work.
    t.SetTableName(QStringLiteral("public.\"control\""));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(KvbTableTest, TableWithoutAKeyCannotBeWritten)
{
    Exec(QStringLiteral("create table nokey (a int); insert into nokey values (1)"));
    // The table name comes from the second argument. This constructor gets no connection, so one
    // is set before Open.
    TKVBTable t(QStringLiteral("ignored"), QStringLiteral("nokey"));
    EXPECT_EQ(t.TableName(), QStringLiteral("nokey"));
    t.SetConnection(db());
    t.Open();
    t.Edit();
    t.SetFBN(QStringLiteral("a"), 2);
    // Edit and SetFBN succeed without a key. Post is the step that needs one to find the row, and
    // it throws before the stored 1 changes.
    try {
        t.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("У таблицы «nokey» нет ключа, по которому записываются изменения"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select a from nokey")).toInt(), 1);
}

} // namespace
