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
#include "xml/XMLDocHelper.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the directory against the test database with the counters started, and gives the tests a
// counterparty with one row in each detail table.
class ReestrContragentsDirTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // The base set-up may have skipped or failed, and then the counters must not be started.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
    }

    // Adds a counterparty with one row in each detail through the directory.
    void AddFull(TReestrContragentsDir& dir, const QString& code, int detailId)
    {
        // A failed assertion in this helper ends the helper but not the test that called it.
        ASSERT_TRUE(dir.AddItem());
        TDbReestrContragents& data = dir.Data();
        // AddItem leaves the new counterparty as the current row, so its id can be read straight
        // away and used to link the details.
        const int id = data.tblReestrContragents().FieldByName(QStringLiteral("contragent_id")).AsInteger();
        data.tblReestrContragents().Edit();
        data.tblReestrContragents().FieldByName(QStringLiteral("person_code")).SetAsString(code);
        data.tblReestrContragents().Post();
        // Appends one detail row: its key is the caller's detailId, contragent_id ties it to the
        // counterparty, and one more field gets a value. Post keeps the row in the dataset; the
        // database sees it when UpdateChange runs.
        auto add = [&](TKVBBatchQuery& q, const char* key, const QString& extraField, const QVariant& extra) {
            q.Append();
            q.FieldByName(QString::fromLatin1(key)).SetAsInteger(detailId);
            q.FieldByName(QStringLiteral("contragent_id")).SetAsInteger(id);
            q.FieldByName(extraField).SetValue(extra);
            q.Post();
        };
        // The same detailId serves as key in all three tables, so a test can look for one number,
        // such as 990001, in each of them. The account's person_code is left unset on purpose of
        // the later check that the directory fills it.
        add(data.tblPersonRegDocs(), "person_reg_doc_id", QStringLiteral("person_type"), QStringLiteral("DR"));
        add(data.tblContragentAccounts(), "contragent_acc_id", QStringLiteral("account_code"), QStringLiteral("A1"));
        add(data.tblContragentIds(), "contragentid_id", QStringLiteral("code"), QStringLiteral("ID1"));
    }

    // The argument begins with the table and may go on with a join and a condition, as in
    // "contragents where person_code = 'ZC1'".
    int Count(const QString& where) { return Scalar(QStringLiteral("select count(*) from ") + where).toInt(); }
};

TEST_F(ReestrContragentsDirTest, ANewCounterpartyIsFromRussiaAndACancelledOneIsDeletedAgain)
{
    for (const bool ok : {true, false}) {
        // The callback stands in for the editor window: True keeps the new row and False cancels
        // it.
        TReestrContragentsDir dir(db(), [ok](TDbReestrContragents&, bool& changed) {
            changed = ok;
            return ok;
        });
        // The table may already hold rows, so the count is compared with the one before adding:
        // one more when accepted, the same when cancelled.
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
    // Names are compared in lower case because a statement may spell the table ContragentId.
    // Columns called contragent_id do not match contragentid, thanks to the underscore, so an
    // insert into ContragentAccounts falls through to its own name. A statement that names none of
    // the four tables adds nothing.
    QStringList tables;
    for (const QString& command : log.Commands()) {
        const QString lower = command.toLower();
        for (const char* table : {"contragentid", "contragentaccounts", "person_reg_docs", "contragents"})
            if (lower.startsWith(QString::fromLatin1(statement)) && lower.contains(QString::fromLatin1(table))) {
                tables << QString::fromLatin1(table);
                // One statement counts for one table, the first that matches.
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
        // The log lives for this block alone, so it holds the statements of the save and is gone
        // before the second log starts.
        StatementLog log;
        ASSERT_TRUE(dir.UpdateChange());
        // The counterparty goes in before the rows that refer to it. Deleting below runs in
        // exactly the reverse order, so no detail is left pointing at a deleted counterparty.
        EXPECT_EQ(TablesIn(log, "insert into "), QStringList({"contragents", "person_reg_docs", "contragentaccounts", "contragentid"}));
    }
    EXPECT_FALSE(dir.Modified());
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("ContragentId where contragentid_id = 990001")), 1);
    // The document is stored under its counterparty.
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs d join contragents c on c.contragent_id = d.person_id "
                                   "where c.person_code = 'ZC1' and d.person_reg_doc_id = 990001")),
              1);

    // Key 0 is what the window passes; the counterparty meant is the current one.
    ASSERT_TRUE(dir.DeleteItem(0));
    // Started after DeleteItem, so the deletes it must show are those that UpdateChange sends to
    // the database.
    StatementLog log;
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(TablesIn(log, "delete from "), QStringList({"contragentid", "contragentaccounts", "person_reg_docs", "contragents"}));
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC1'")), 0);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_reg_doc_id = 990001")), 0);
}

TEST_F(ReestrContragentsDirTest, AFailureInTheThirdTableLeavesNoneOfTheFourWritten)
{
    // Takes the account key 990002 in advance. The save inserts the counterparty and its document
    // first and then runs into this key at the account, the third table.
    Exec(QStringLiteral("insert into ContragentAccounts (contragent_acc_id, person_code, account_code) "
                        "values (990002, 'ZTAKEN', 'TAKEN')"));
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC2"), 990002);
    // The first two inserts have already run when the third fails, so the zero counts below hold
    // only if the whole save is undone together. The accounts table is not counted, because the
    // row planted above is in it.
    EXPECT_ANY_THROW(dir.UpdateChange());
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC2'")), 0);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_reg_doc_id = 990002")), 0);
    EXPECT_EQ(Count(QStringLiteral("ContragentId where contragentid_id = 990002")), 0);
    // The changes wait to be written again or cancelled.
    EXPECT_TRUE(dir.Modified());
    // Cancelling drops the waiting rows, after which the directory no longer counts as modified.
    EXPECT_TRUE(dir.CancelChange());
    EXPECT_FALSE(dir.Modified());
}

TEST_F(ReestrContragentsDirTest, TheDetailsFollowTheCurrentCounterpartyAndTheExportTakesThemAll)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC3"), 990003);
    AddFull(dir, QStringLiteral("ZC4"), 990004);
    TDbReestrContragents& data = dir.Data();
    // Collects the account keys the detail dataset offers at this moment, which shows how it is
    // filtered. Walking to the end moves the accounts' own position, not the counterparty's.
    auto shownAccounts = [&data] {
        QStringList codes;
        TKVBBatchQuery& accounts = data.tblContragentAccounts();
        for (accounts.First(); !accounts.Eof(); accounts.Next())
            codes << accounts.FieldByName(QStringLiteral("contragent_acc_id")).AsString();
        return codes;
    };
    // ZC4 was added last and is the current counterparty, so its account alone is in view.
    EXPECT_EQ(shownAccounts(), QStringList{"990004"});
    // Moving the master row is enough; nothing is called on the accounts before they are read
    // again.
    ASSERT_TRUE(data.tblReestrContragents().Locate(QStringLiteral("person_code"), QStringLiteral("ZC3"), 0));
    EXPECT_EQ(shownAccounts(), QStringList{"990003"});

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("c.xml"));
    // Nothing has been saved yet, so finding both codes in the file proves that the export takes
    // the rows held in the datasets, including those still waiting to be written.
    ASSERT_TRUE(dir.ExportContragentsToXML(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    EXPECT_TRUE(xml.contains("<code>ZC3</code>"));
    EXPECT_TRUE(xml.contains("<code>ZC4</code>"));
    // Both accounts were given the code A1. The bound is a minimum, since other counterparties in
    // the database may add more.
    EXPECT_GE(xml.count("<account_id>A1</account_id>"), 2);
    // Still on the counterparty it was on, with its details.
    EXPECT_EQ(data.tblReestrContragents().FieldByName(QStringLiteral("person_code")).AsString(), QStringLiteral("ZC3"));
    // The export has to pass over every counterparty, so the position and the detail view are
    // checked once more after it.
    EXPECT_EQ(shownAccounts(), QStringList{"990003"});
}

TEST_F(ReestrContragentsDirTest, TheCounterpartyEditorChecksThePostcodeAndTheCodeAndFollowsTheType)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    ASSERT_TRUE(dir.AddItem());
    TDbReestrContragents& data = dir.Data();
    TKVBBatchQuery& row = data.tblReestrContragents();
    row.Edit();
    // The number is filled in first so that its clearing can be seen when the type changes. The
    // postcode "ab 1" breaks the rule twice, with small letters and with a space.
    row.FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1027700000001"));
    row.FieldByName(QStringLiteral("postal_index")).SetAsString(QStringLiteral("ab 1"));
    row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Иванов"));
    TfrmDirectoryItemContragentForm form;
    form.SetData(data);
    form.SetDataSet(&row);
    // The test enters no type, and the row stands as a legal entity once the form has it. The
    // registration number is open for editing for that type.
    EXPECT_EQ(row.FieldByName(QStringLiteral("f_or_p")).AsString(), QStringLiteral("LEGL"));
    EXPECT_FALSE(form.edOgrn->ReadOnly());

    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(form.SyntaxCheck());
    // Other fields may fail as well, so all descriptions are gathered and the one about the
    // postcode is looked for among them.
    QStringList texts;
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        texts << info.Description;
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Поле \"Индекс\" может содержать только заглавные латинские буквы и цифры")))
        << texts.join(QLatin1Char('|')).toStdString();
    // ValidCheck answers with a text and not with True or False. The code was left empty, and its
    // message is expected to come first.
    EXPECT_TRUE(form.ValidCheck().startsWith(QStringLiteral("Вы должны заполнить поле \"Код контрагента\"!")));

    // Typed keys outside capitals and digits do not reach the postcode.
    form.edPostalIndex->clear();
    // "ab-1" becomes "AB1": small letters are raised to capitals and the hyphen is dropped.
    form.edPostalIndex->insert(QStringLiteral("ab-1"));
    EXPECT_EQ(form.edPostalIndex->text(), QStringLiteral("AB1"));

    // Changing to a natural person writes the type to the row, locks the registration number and
    // clears its value to null, not to an empty text.
    form.ChangeType(QStringLiteral("INDV"));
    EXPECT_EQ(row.FieldByName(QStringLiteral("f_or_p")).AsString(), QStringLiteral("INDV"));
    EXPECT_TRUE(form.edOgrn->ReadOnly());
    EXPECT_TRUE(row.FieldByName(QStringLiteral("ogrn")).IsNull());
    // The checker is shared, so the errors gathered here are cleared before the test ends.
    OrderSyntaxChecker().BeginChecking();
}

// The accounts table keeps the counterparty's code beside its id: a new
// account gets it, and a changed code is carried to the accounts on saving.
TEST_F(ReestrContragentsDirTest, AnAccountKeepsTheCodeOfItsCounterpartyAlsoWhenTheCodeChanges)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC5"), 990005);
    // AddFull gives the account no person_code, so the ZC5 read back below was put there by the
    // directory.
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Scalar(QStringLiteral("select person_code from ContragentAccounts where contragent_acc_id = 990005")).toString(),
              QStringLiteral("ZC5"));

    TKVBBatchQuery& row = dir.Data().tblReestrContragents();
    // The save may have moved the position, so the row is found again by its code before it is
    // edited.
    ASSERT_TRUE(row.Locate(QStringLiteral("person_code"), QStringLiteral("ZC5"), 0));
    row.Edit();
    row.FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZC6"));
    row.Post();
    // The account itself was not touched; the changed code of its counterparty reaches it through
    // this save.
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Scalar(QStringLiteral("select person_code from ContragentAccounts where contragent_acc_id = 990005")).toString(),
              QStringLiteral("ZC6"));
    // The row was changed in place: no counterparty is left under the old code.
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC5'")), 0);
    EXPECT_FALSE(dir.Modified());
}

// The accounts list shows the account type's name from the dictionary while
// the editor is open; the stored code stays what is written and exported.
TEST_F(ReestrContragentsDirTest, TheAccountsListShowsTheNameOfTheAccountType)
{
    // The type must be in the dictionary before the form is opened, as its name is looked up
    // there.
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, partad_name, "
                        "fixed_name, display_order, in_use, schema_type, version) values ('ACCT', 'Q1', 'Q1', "
                        "'Счет тестовый', 'ONE', 'Y', 1, 'Y', 'PARTAD', 'FRD_11_01')"));
    const QString code = QStringLiteral("Q1");
    const QString name = QStringLiteral("Счет тестовый");
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    AddFull(dir, QStringLiteral("ZC7"), 990007);
    TKVBBatchQuery& accounts = dir.Data().tblContragentAccounts();
    accounts.First();
    accounts.Edit();
    accounts.FieldByName(QStringLiteral("account_type")).SetAsString(code);
    // Posted before the form exists, so the name must also appear for a row that was already
    // there.
    accounts.Post();
    {
        // The block sets the form's lifetime, since the names are shown while it exists.
        TfrmDirectoryItemContragentForm form;
        form.SetData(dir.Data());
        // The same field gives the name as display text and the code as value, so what is stored
        // and exported stays Q1.
        EXPECT_EQ(accounts.FieldByName(QStringLiteral("account_type")).DisplayText(), name);
        EXPECT_EQ(accounts.FieldByName(QStringLiteral("account_type")).AsString(), code);
        accounts.Edit();
        accounts.FieldByName(QStringLiteral("account_type")).SetAsString(QStringLiteral("Q9"));
        accounts.Post();
        // Q9 is not in the dictionary and shows as an empty text, not as the bare code.
        EXPECT_EQ(accounts.FieldByName(QStringLiteral("account_type")).DisplayText(), QString());
    }
    // With the form gone the field shows its own value again, so the form must take its lookup off
    // the dataset when it is destroyed.
    EXPECT_EQ(accounts.FieldByName(QStringLiteral("account_type")).DisplayText(), QStringLiteral("Q9"));
}

// A natural person entered as a new row is saved although the database's
// document type column is too short for the type code "21".
TEST_F(ReestrContragentsDirTest, ANewNaturalPersonIsSavedOnTheDatabasesColumns)
{
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    TDbReestrContragents& data = dir.Data();
    TKVBBatchQuery& row = data.tblReestrContragents();
    // The row is appended directly and not through AddItem, so the test gives it its own id and
    // there is no editor callback.
    row.Append();
    row.FieldByName(QStringLiteral("contragent_id")).SetAsInteger(990008);
    row.FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZC8"));
    row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Петров Пётр"));
    row.FieldByName(QStringLiteral("f_or_p")).SetAsString(QStringLiteral("INDV"));
    // A natural person has no registration number; this one is put in so that its removal can be
    // checked at the end.
    row.FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1027700000001"));
    {
        TfrmDirectoryItemContragentForm form;
        form.SetData(data);
        // The type INDV is already in the row, so attaching it must apply the rules of that type
        // without a call to ChangeType.
        form.SetDataSet(&row);
        EXPECT_TRUE(form.edOgrn->ReadOnly());
    }
    // The row is still being inserted when the form closes, and it has to be posted before the
    // save.
    row.Post();
    ASSERT_NO_THROW(dir.UpdateChange());
    // One condition covers the row, its type and the cleared number: the value set above must have
    // become null.
    EXPECT_EQ(Count(QStringLiteral("contragents where person_code = 'ZC8' and f_or_p = 'INDV' and ogrn is null")), 1);
}

// The export reads the database's own columns: timestamps written as dates,
// an undated document without its date element, no party identifiers.
TEST_F(ReestrContragentsDirTest, TheExportWritesTheRowsOfTheDatabasesTables)
{
    // The short name has two trailing spaces, which the export is expected to trim.
    Exec(QStringLiteral("insert into contragents (person_code, contragent_id, short_name, f_or_p, okpo) values "
                        "('ZX1', 990011, 'Первый  ', 'INDV', null), ('ZX2', 990012, 'Второй', 'LEGL', '1234')"));
    // The three documents cover three cases: a timestamp with a time of day, a null date, and a
    // legal entity's document whose date goes to another element.
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num, "
                        "doc_date, doc_type_name) values (990011, 990011, 'DR', '00', 'N1', '2010-01-05 13:45', 'Иной'), "
                        "(990012, 990011, 'DR', '21', 'N2', null, 'Паспорт'), "
                        "(990013, 990012, 'DR', 'OTHR', 'N3', '2001-02-03', 'Свидетельство')"));
    Exec(QStringLiteral("insert into ContragentAccounts (contragent_acc_id, contragent_id, person_code, account_code, "
                        "schema_type) values (990011, 990012, 'ZX2', 'ACC-9', 'FORALL')"));
    Exec(QStringLiteral("insert into ContragentId (contragentid_id, contragent_id, code) values (990011, 990011, "
                        "'SECRET-ID')"));
    // Created after the inserts, so that it can read them.
    TReestrContragentsDir dir(db(), [](TDbReestrContragents&, bool&) { return true; });
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("c.xml"));
    ASSERT_TRUE(dir.ExportContragentsToXML(file));
    TXMLDocHelper parsed;
    // The written file is read back through the XML helper, so it also has to parse.
    parsed.LoadFromFile(file, true);
    const QString xml = parsed.AsString();
    // "2010-01-05 13:45" is written as 2010-01-05. The date of the legal entity's document,
    // 2001-02-03, appears as date_of_incorporation.
    for (const char* part : {"<short_name>Первый</short_name>", "<individual_document_type_code>00</individual_document_type_code>",
                             "<narrative>Иной</narrative>", "<doc_date>2010-01-05</doc_date>", "<doc_num>N2</doc_num>",
                             "<date_of_incorporation>2001-02-03</date_of_incorporation>",
                             "<narrative>Свидетельство</narrative>", "<okpo>1234</okpo>", "<account_id>ACC-9</account_id>",
                             "<for_documents>FORALL</for_documents>"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part;
    // One doc_date for three documents: N1 has it, N2 has no date and N3's date stands under the
    // other name.
    EXPECT_EQ(xml.count(QStringLiteral("<doc_date>")), 1);
    // The type name is written for the documents with the codes 00 and OTHR, but not for the one
    // with code 21.
    EXPECT_FALSE(xml.contains(QStringLiteral("Паспорт")));
    EXPECT_FALSE(xml.contains(QStringLiteral("SECRET-ID")));
}

} // namespace
