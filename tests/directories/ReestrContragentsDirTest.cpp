// The counterparties directory over the database: adding, deleting and
// writing its four tables together.
#include "directories/items/ReestrContragents.h"

#include "../documents/CountersTestSupport.h"
#include "../testsupport/QStringPrinter.h"
#include "../testsupport/StatementLog.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/items/ContragentForm.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The directory's columns and tables, made inside the test's transaction
// where the database does not have them yet.
class ReestrContragentsDirTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* column : {"contragent_id integer", "country_code varchar(2)", "postal_index varchar(16)",
                                   "postal_address varchar(254)", "f_or_p varchar(4)", "ogrn varchar(13)",
                                   "inn varchar(12)", "okpo varchar(10)", "docum_type varchar(2)"})
            Exec(QStringLiteral("alter table contragents add column if not exists %1").arg(QString::fromLatin1(column)));
        Exec(QStringLiteral("drop table if exists ContragentAccounts cascade"));
        Exec(QStringLiteral("create table ContragentAccounts (contragent_acc_id integer primary key, contragent_id "
                            "integer, account_code varchar(35), account_type varchar(5), schema_type varchar(12), "
                            "security_c varchar(12), state_regi varchar(35), comment varchar(255), id_type varchar(4), "
                            "organization varchar(255), scheme_name varchar(4))"));
        Exec(QStringLiteral("create table if not exists ContragentId (contragentid_id integer primary key, "
                            "contragent_id integer, code varchar(255), code_type varchar(4), organization "
                            "varchar(255), scheme_name varchar(4))"));
        StartCounters();
    }

    // Adds a counterparty with one row in each detail through the directory.
    void AddFull(TReestrContragentsDir& dir, const QString& code, int detailId)
    {
        ASSERT_TRUE(dir.AddItem());
        TDbReestrContragents& data = dir.Data();
        const int id = data.tblReestrContragents().FieldByName(QStringLiteral("contragent_id")).AsInteger();
        data.tblReestrContragents().Edit();
        data.tblReestrContragents().FieldByName(QStringLiteral("person_code")).SetAsString(code);
        data.tblReestrContragents().Post();
        auto add = [&](TKVBBatchQuery& q, const char* key, const QString& extraField, const QVariant& extra) {
            q.Append();
            q.FieldByName(QString::fromLatin1(key)).SetAsInteger(detailId);
            q.FieldByName(QStringLiteral("contragent_id")).SetAsInteger(id);
            q.FieldByName(extraField).SetValue(extra);
            q.Post();
        };
        add(data.tblPersonRegDocs(), "person_reg_doc_id", QStringLiteral("person_type"), QStringLiteral("DR"));
        add(data.tblContragentAccounts(), "contragent_acc_id", QStringLiteral("account_code"), QStringLiteral("A1"));
        add(data.tblContragentIds(), "contragentid_id", QStringLiteral("code"), QStringLiteral("ID1"));
    }

    int Count(const QString& where) { return Scalar(QStringLiteral("select count(*) from ") + where).toInt(); }
};

TEST_F(ReestrContragentsDirTest, ANewCounterpartyIsFromRussiaAndACancelledOneIsDeletedAgain)
{
    for (const bool ok : {true, false}) {
        TReestrContragentsDir dir(db(), [ok](TDbReestrContragents&, bool& changed) {
            changed = ok;
            return ok;
        });
        const int before = dir.Data().tblReestrContragents().RecordCount();
        EXPECT_TRUE(dir.AddItem());
        EXPECT_EQ(dir.Data().tblReestrContragents().RecordCount(), before + (ok ? 1 : 0));
        if (ok) {
            EXPECT_EQ(dir.Data().tblReestrContragents().FieldByName(QStringLiteral("country_code")).AsString(),
                      QStringLiteral("RU"));
            EXPECT_GT(dir.Data().tblReestrContragents().FieldByName(QStringLiteral("contragent_id")).AsInteger(), 0);
            EXPECT_TRUE(dir.Modified());
        }
    }
}

// The directory's tables the logged statements of one kind ("insert into ",
// "delete from ") name, in the order they ran.
QStringList TablesIn(StatementLog& log, const char* statement)
{
    QStringList tables;
    for (const QString& command : log.Commands()) {
        const QString lower = command.toLower();
        for (const char* table : {"contragentid", "contragentaccounts", "person_reg_docs", "contragents"})
            if (lower.startsWith(QString::fromLatin1(statement)) && lower.contains(QString::fromLatin1(table))) {
                tables << QString::fromLatin1(table);
                break;
            }
    }
    return tables;
}

TEST_F(ReestrContragentsDirTest, SavingWritesTheFourTablesInOrderAndDeletingRemovesTheDetailsFirst)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC1"), 990001);
    {
        StatementLog log;
        ASSERT_TRUE(dir.UpdateChange());
        EXPECT_EQ(TablesIn(log, "insert into "), QStringList({"contragents", "person_reg_docs", "contragentaccounts", "contragentid"}));
    }
    EXPECT_FALSE(dir.Modified());
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("ContragentId where contragentid_id = 990001")), 1);

    ASSERT_TRUE(dir.DeleteItem(0));
    StatementLog log;
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(TablesIn(log, "delete from "), QStringList({"contragentid", "contragentaccounts", "person_reg_docs", "contragents"}));
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC1'")), 0);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_reg_doc_id = 990001")), 0);
}

TEST_F(ReestrContragentsDirTest, AFailureInTheThirdTableLeavesNoneOfTheFourWritten)
{
    Exec(QStringLiteral("insert into ContragentAccounts (contragent_acc_id, account_code) values (990002, 'TAKEN')"));
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC2"), 990002);
    EXPECT_ANY_THROW(dir.UpdateChange());
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC2'")), 0);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_reg_doc_id = 990002")), 0);
    EXPECT_EQ(Count(QStringLiteral("ContragentId where contragentid_id = 990002")), 0);
    // The changes wait to be written again or cancelled.
    EXPECT_TRUE(dir.Modified());
    EXPECT_TRUE(dir.CancelChange());
    EXPECT_FALSE(dir.Modified());
}

TEST_F(ReestrContragentsDirTest, TheDetailsFollowTheCurrentCounterpartyAndTheExportTakesThemAll)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC3"), 990003);
    AddFull(dir, QStringLiteral("ZC4"), 990004);
    TDbReestrContragents& data = dir.Data();
    auto shownAccounts = [&data] {
        QStringList codes;
        TKVBBatchQuery& accounts = data.tblContragentAccounts();
        for (accounts.First(); !accounts.Eof(); accounts.Next())
            codes << accounts.FieldByName(QStringLiteral("contragent_acc_id")).AsString();
        return codes;
    };
    EXPECT_EQ(shownAccounts(), QStringList{"990004"});
    ASSERT_TRUE(data.tblReestrContragents().Locate(QStringLiteral("person_code"), QStringLiteral("ZC3"), 0));
    EXPECT_EQ(shownAccounts(), QStringList{"990003"});

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("c.xml"));
    ASSERT_TRUE(dir.ExportContragentsToXML(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    EXPECT_TRUE(xml.contains("<code>ZC3</code>"));
    EXPECT_TRUE(xml.contains("<code>ZC4</code>"));
    EXPECT_GE(xml.count("<account_id>A1</account_id>"), 2);
    // Still on the counterparty it was on, with its details.
    EXPECT_EQ(data.tblReestrContragents().FieldByName(QStringLiteral("person_code")).AsString(), QStringLiteral("ZC3"));
    EXPECT_EQ(shownAccounts(), QStringList{"990003"});
}

TEST_F(ReestrContragentsDirTest, TheCounterpartyEditorChecksThePostcodeAndTheCodeAndFollowsTheType)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    ASSERT_TRUE(dir.AddItem());
    TDbReestrContragents& data = dir.Data();
    TKVBBatchQuery& row = data.tblReestrContragents();
    row.Edit();
    row.FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1027700000001"));
    row.FieldByName(QStringLiteral("postal_index")).SetAsString(QStringLiteral("ab 1"));
    row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Иванов"));
    TfrmDirectoryItemContragentForm form;
    form.SetData(data);
    form.SetDataSet(&row);
    EXPECT_EQ(row.FieldByName(QStringLiteral("f_or_p")).AsString(), QStringLiteral("LEGL"));
    EXPECT_FALSE(form.edOgrn->ReadOnly());

    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(form.SyntaxCheck());
    QStringList texts;
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        texts << info.Description;
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Поле \"Индекс\" может содержать только заглавные латинские буквы и цифры")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form.ValidCheck().startsWith(QStringLiteral("Вы должны заполнить поле \"Код контрагента\"!")));

    // Typed keys outside capitals and digits do not reach the postcode.
    form.edPostalIndex->clear();
    form.edPostalIndex->insert(QStringLiteral("ab-1"));
    EXPECT_EQ(form.edPostalIndex->text(), QStringLiteral("AB1"));

    form.ChangeType(QStringLiteral("INDV"));
    EXPECT_EQ(row.FieldByName(QStringLiteral("f_or_p")).AsString(), QStringLiteral("INDV"));
    EXPECT_TRUE(form.edOgrn->ReadOnly());
    EXPECT_TRUE(row.FieldByName(QStringLiteral("ogrn")).IsNull());
    OrderSyntaxChecker().BeginChecking();
}

} // namespace
