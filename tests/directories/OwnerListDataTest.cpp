// The data of the directory of owners: the details follow their masters, and
// everything is written together or not at all.
#include "directories/items/BankPropData.h"
#include "directories/items/OwnerListData.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"

#include "OwnerListTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests the in-memory data of the owners' directory, TDBOwnerList, against rows seeded in the
// database. A test adds its own rows first, then constructs TDBOwnerList, which reads them; rows
// changed by SQL afterwards need a new object. Locate on a master table moves the details with it,
// so the owner is located before his accounts or requisites. Edits and deletions stay in memory
// until UpdateChange writes them, and Count and Scalar then look at the tables themselves. Other
// tests go through SaveOwner and RestoreOwner, CancelChange, or the collection of owner items
// behind the grid's document columns.
class OwnerListDataTest : public OwnerListTest
{
protected:
    void SetUp() override
    {
        OwnerListTest::SetUp();
        // Without this the seeding would go on after a skipped or failed base SetUp, since that
        // only leaves its own function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Client 9101 with two accounts (one with two exemptions), two bank
        // requisites (one with a binding) and a document, phone and code;
        // client 9102 with one of each.
        AddOwner(9101, QStringLiteral("ZA1"), QStringLiteral("INDV"));
        AddOwner(9102, QStringLiteral("ZA2"), QStringLiteral("LEGL"));
        // The ids tell the kind of row: 91xx owners, 92xx accounts, 93xx exemptions, 94xx bank
        // requisites, 95xx bindings and 96xx personal rows. An id in an expectation can so be
        // traced back to its line here.
        AddAccount(9201, 9101, QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("Y"));
        AddAccount(9202, 9101, QStringLiteral("03"), QStringLiteral("S2"));
        AddAccount(9203, 9102, QStringLiteral("01"), QStringLiteral("S3"));
        AddTaxExemption(9301, 9201, QStringLiteral("01"));
        AddTaxExemption(9302, 9201, QStringLiteral("02"));
        AddTaxExemption(9303, 9203, QStringLiteral("01"));
        AddBankProp(9401, 9101);
        AddBankProp(9402, 9101, QStringLiteral("C"));
        AddBankProp(9403, 9102);
        // A binding names its account by type and code, "01" and "S1", and not by the account's id
        // 9201. The pair must match an AddAccount line.
        AddBinding(9501, 9401, QStringLiteral("01"), QStringLiteral("S1"));
        AddBinding(9502, 9403, QStringLiteral("01"), QStringLiteral("S3"));
        // One call adds the document, the phone and the code; the document and the phone carry the
        // same id 9601, each in its own table.
        AddPersonRows(9601, 9101);
        AddPersonRows(9602, 9102);
    }

    static bool Locate(TKVBBatchQuery* table, const char* key, int id)
    {
        // Besides searching, this moves the table to the row found, and the details move with it.
        // Callers assert the result, because after a failed search the details would be those of
        // some other row.
        return table->Locate(QString::fromLatin1(key), id);
    }
};

TEST_F(OwnerListDataTest, TheDetailsShowTheRowsOfTheCurrentMasterRow)
{
    TDBOwnerList data(db());
    struct Case
    {
        int owner;
        int accounts, bankProps, docs, phones, codes;
    };
    // The second owner differs in the number of accounts and requisites, so details that stayed
    // with the first would be noticed.
    for (const Case& c : {Case{9101, 2, 2, 1, 1, 1}, Case{9102, 1, 1, 1, 1, 1}}) {
        SCOPED_TRACE(c.owner);
        ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", c.owner));
        EXPECT_EQ(data.tblAccount()->RecordCount(), c.accounts);
        EXPECT_EQ(data.tblBankProp()->RecordCount(), c.bankProps);
        EXPECT_EQ(data.tblPersonRegDoc()->RecordCount(), c.docs);
        EXPECT_EQ(data.tblPhone()->RecordCount(), c.phones);
        EXPECT_EQ(data.tblCodes()->RecordCount(), c.codes);
        // Both owners have one document, so the count alone could not tell whose it is; the person
        // id can.
        EXPECT_EQ(data.tblPersonRegDoc()->FieldByName(QStringLiteral("person_id")).AsInteger(), c.owner);
    }
    // The second level follows the current account and the current requisites.
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    ASSERT_TRUE(Locate(data.tblAccount(), "owner_account_id", 9201));
    EXPECT_EQ(data.tblTaxExemption()->RecordCount(), 2);
    // 9202 belongs to the same client but has no exemptions, so the count must fall from 2 to 0
    // when only the account changes.
    ASSERT_TRUE(Locate(data.tblAccount(), "owner_account_id", 9202));
    EXPECT_EQ(data.tblTaxExemption()->RecordCount(), 0);
    ASSERT_TRUE(Locate(data.tblBankProp(), "bank_prop_id", 9401));
    EXPECT_EQ(data.tblBankPropAcc()->RecordCount(), 1);
    ASSERT_TRUE(Locate(data.tblBankProp(), "bank_prop_id", 9402));
    EXPECT_EQ(data.tblBankPropAcc()->RecordCount(), 0);
    // The grid's document columns come from the client's first document.
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("doc_num")).DisplayText(), QStringLiteral("123456"));
    // AddOwner was given no state here, and the column shows the word for an active client, not
    // the stored code.
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("state_str")).DisplayText(), QStringLiteral("Да"));
}

TEST_F(OwnerListDataTest, DeletingAClientTakesEveryRowOfItWhenSaved)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // Removes the current owner with his details, in memory only: the tables are not touched
    // before UpdateChange.
    data.DeleteOwner();
    EXPECT_TRUE(data.Modified());
    data.UpdateChange();
    EXPECT_FALSE(data.Modified());
    // Each string is a table name with its condition, as Count expects it. Exemptions and bindings
    // are looked for by the ids of their former masters, because a join through the deleted
    // masters would find nothing even if they had stayed.
    for (const char* rest :
         {"rd_owner_list where owner_list_id = 9101", "rd_owner_account where owner_list_id = 9101",
          "rd_tax_exemption where owner_account_id in (9201, 9202)", "rd_bank_prop where owner_list_id = 9101",
          "rd_bank_prop_acc where bank_prop_id in (9401, 9402)",
          "person_reg_docs where person_id = 9101 and person_type = 'DO'",
          "phones where person_id = 9101 and person_type = 'DO'",
          "ol_codes where person_id = 9101 and person_type = 'DO'"})
        EXPECT_EQ(Count(QString::fromLatin1(rest)), 0) << rest;
    // The other client is untouched.
    EXPECT_EQ(Count(QStringLiteral("rd_tax_exemption where owner_account_id = 9203")), 1);
    // Binding 9502 hangs on requisites 9403 of client 9102, two levels below the owner, so the
    // deletion kept to its own tree there too.
    EXPECT_EQ(Count(QStringLiteral("rd_bank_prop_acc where bank_prop_id = 9403")), 1);
    EXPECT_EQ(Count(QStringLiteral("phones where person_id = 9102")), 1);
}

TEST_F(OwnerListDataTest, AFailedSaveWritesNothingAndKeepsThePendingChanges)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9102));
    data.tblOwners()->Edit();
    // A valid change that is to be written together with the faulty phone below; it shows whether
    // a failed save leaves a part behind.
    data.tblOwners()->FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Новое имя"));
    data.tblOwners()->Post();
    // A phone of the client whose key another row already holds fails the write.
    data.tblPhone()->Append();
    // 9602 is the id SetUp gave to this client's phone. Post accepts it because it only changes
    // memory; the database refuses the key at UpdateChange.
    data.tblPhone()->FieldByName(QStringLiteral("phone_id")).SetAsInteger(9602);
    data.tblPhone()->FieldByName(QStringLiteral("person_id")).SetAsInteger(9102);
    data.tblPhone()->FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("DO"));
    data.tblPhone()->Post();
    EXPECT_ANY_THROW(data.UpdateChange());
    // The new name could have been written without error, so its absence shows that both changes
    // share one transaction.
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where short_name = 'Новое имя'")), 0);
    EXPECT_TRUE(data.Modified());

    // The appended phone is the last row, so this removes the duplicate and leaves the seeded 9602
    // in place.
    data.tblPhone()->Last();
    data.tblPhone()->Delete();
    // The name is not entered again. It is written now because the failed save had kept it
    // pending.
    data.UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where short_name = 'Новое имя'")), 1);
}

TEST_F(OwnerListDataTest, CancelledEditsOfAClientAndOfBankRequisitesArePutBack)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // Takes the state to go back to, so it has to come before the first edit.
    data.SaveOwner();
    data.tblOwners()->Edit();
    data.tblOwners()->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Чужое"));
    data.tblOwners()->Post();
    data.RestoreOwner();
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Клиент ZA1"));

    // Unbinding the account of the requisites, then cancelling, brings the binding back.
    ASSERT_TRUE(Locate(data.tblBankProp(), "bank_prop_id", 9401));
    // The requisites have a save and restore pair of their own, which covers the bindings below
    // them; it works on the current row, hence the Locate before.
    data.SaveBankProp();
    data.DeleteBankPropAccs();
    EXPECT_EQ(data.tblBankPropAcc()->RecordCount(), 0);
    data.RestoreBankProp();
    ASSERT_EQ(data.tblBankPropAcc()->RecordCount(), 1);
    EXPECT_EQ(data.tblBankPropAcc()->FieldByName(QStringLiteral("account_code")).AsString(), QStringLiteral("S1"));
    // Saving after both cancellations must leave the tables as they were: the binding is still
    // there and the foreign name never arrived.
    data.UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("rd_bank_prop_acc where bank_prop_id = 9401 and account_code = 'S1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where name = 'Чужое'")), 0);
}

TEST_F(OwnerListDataTest, DeletingAnAccountsExemptionsLeavesTheOtherAccountsAlone)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // DeleteTaxExemptions works on the current account, so both the owner and the account are
    // located first. 9201 has the two exemptions 9301 and 9302.
    ASSERT_TRUE(Locate(data.tblAccount(), "owner_account_id", 9201));
    data.DeleteTaxExemptions();
    data.UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("rd_tax_exemption where owner_account_id = 9201")), 0);
    EXPECT_EQ(Count(QStringLiteral("rd_tax_exemption where owner_account_id = 9203")), 1);
}

TEST_F(OwnerListDataTest, ARestoredClientGetsBackHisTreeUnderTheFormerIdsButNotHisCodes)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // Cancelled with nothing changed, nothing is left to save.
    data.SaveOwner();
    data.RestoreOwner();
    EXPECT_FALSE(data.Modified());

    // The snapshot is taken again, because the previous one has been used up by the cancellation
    // above, and this time the whole tree is taken apart after it.
    data.SaveOwner();
    data.DeleteBankProps();
    data.DeleteAccounts();
    data.DeletePersonRegDocs();
    data.DeletePhones();
    data.DeleteShareholderDtlss();
    data.tblOwners()->Edit();
    data.tblOwners()->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Чужое"));
    data.tblOwners()->Post();
    data.RestoreOwner();
    // The restored tree is saved so that the ids can be checked in the tables and not only in
    // memory.
    data.UpdateChange();
    // Gives the ids found by a one-column query as a sorted list, such as "9401,9402", or an empty
    // string if there are none. The alias t(x) names the column x whatever it was called, so any
    // of the queries below fits. One comparison thus checks the number of rows and their keys.
    const auto ids = [this](const QString& sql) {
        return Scalar(QStringLiteral("select coalesce(string_agg(x::text, ',' order by x), '') from (%1) t(x)").arg(sql))
            .toString();
    };
    EXPECT_EQ(ids(QStringLiteral("select bank_prop_id from rd_bank_prop where owner_list_id = 9101")),
              QStringLiteral("9401,9402"));
    // Binding 9501 came back under its former id and under its former requisites, though it was
    // deleted through its master.
    EXPECT_EQ(ids(QStringLiteral("select bank_prop_acc_id from rd_bank_prop_acc where bank_prop_id = 9401")),
              QStringLiteral("9501"));
    EXPECT_EQ(ids(QStringLiteral("select owner_account_id from rd_owner_account where owner_list_id = 9101")),
              QStringLiteral("9201,9202"));
    EXPECT_EQ(ids(QStringLiteral("select tax_exemption_id from rd_tax_exemption where owner_account_id = 9201")),
              QStringLiteral("9301,9302"));
    EXPECT_EQ(ids(QStringLiteral("select person_reg_doc_id from person_reg_docs where person_type = 'DO' and "
                                 "person_id = 9101")),
              QStringLiteral("9601"));
    EXPECT_EQ(ids(QStringLiteral("select phone_id from phones where person_type = 'DO' and person_id = 9101")),
              QStringLiteral("9601"));
    // The codes are the exception: after the restore and the save no row of them is left for this
    // client.
    EXPECT_EQ(Count(QStringLiteral("ol_codes where person_type = 'DO' and person_id = 9101")), 0);
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where owner_list_id = 9101 and name = 'Клиент ZA1'")), 1);
}

TEST_F(OwnerListDataTest, DeletedAccountsAndRequisitesLeaveNoOrphanWhenSaved)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // Exemptions and bindings are not deleted explicitly here. They have to go with their masters,
    // which the two counts by the old master ids confirm.
    data.DeleteAccounts();
    data.DeleteBankProps();
    data.UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("rd_tax_exemption where owner_account_id in (9201, 9202)")), 0);
    EXPECT_EQ(Count(QStringLiteral("rd_bank_prop_acc where bank_prop_id in (9401, 9402)")), 0);
    EXPECT_EQ(Count(QStringLiteral("rd_owner_account where owner_list_id = 9101")), 0);
    EXPECT_EQ(Count(QStringLiteral("rd_owner_account where owner_list_id = 9102")), 1);
}

TEST_F(OwnerListDataTest, TheStateShowsYesForActiveNoForDeletedAndAnyOtherCodeAsItIs)
{
    // The states are set by SQL, so this must happen before TDBOwnerList reads the owners.
    Exec(QStringLiteral("update rd_owner_list set state = 'D' where owner_list_id = 9102"));
    AddOwner(9103, QStringLiteral("ZA3"), QStringLiteral("INDV"));
    Exec(QStringLiteral("update rd_owner_list set state = 'X' where owner_list_id = 9103"));
    TDBOwnerList data(db());
    // The pairs deduce their second type as a plain character pointer, so texts of different
    // length fit one list. They are turned into QString as UTF-8 because two of them are Cyrillic.
    for (const auto& [owner, text] : {std::pair{9101, "Да"}, std::pair{9102, "Нет"}, std::pair{9103, "X"}}) {
        ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", owner));
        EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("state_str")).DisplayText(), QString::fromUtf8(text)) << owner;
    }
    // The grid's filter finds the texts as read.
    data.tblOwners()->SetFilter(QStringLiteral("state_str = 'Нет' or doc_num = '123456'"));
    data.tblOwners()->SetFiltered(true);
    EXPECT_EQ(data.tblOwners()->RecordCount(), 2);
    // Taken off before the next Locate, which is to search all owners.
    data.tblOwners()->SetFiltered(false);
    // A state changed in memory shows at once.
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    data.tblOwners()->Edit();
    data.tblOwners()->FieldByName(QStringLiteral("state")).SetAsString(QStringLiteral("D"));
    data.tblOwners()->Post();
    const int column = data.tblOwners()->FieldByName(QStringLiteral("state_str")).Index();
    // DisplayTextAt counts rows from 0 while RecNo counts from 1, hence the subtraction. The text
    // is asked by row and column, not through the current record's field.
    EXPECT_EQ(data.tblOwners()->DisplayTextAt(data.tblOwners()->RecNo() - 1, column), QStringLiteral("Нет"));
}

TEST_F(OwnerListDataTest, AnAccountIsBoundToOtherRequisitesOnlyByAnotherBindingOfTheSameCurrency)
{
    // Rouble requisites 9404 ("RUB") and dollar ones 9405 of client 9101 bind S1 too.
    AddBankProp(9404, 9101);
    AddBankProp(9405, 9101, QStringLiteral("C"));
    // The currencies are set apart because 9401 must stay without one: the cases below compare it
    // with an explicit "RUB".
    Exec(QStringLiteral("update rd_bank_prop set currency_c = 'RUB' where bank_prop_id = 9404; "
                        "update rd_bank_prop set currency_c = 'USD' where bank_prop_id = 9405"));
    // S1 now has two bindings, 9501 through requisites 9401 and 9503 through 9404.
    AddBinding(9503, 9404, QStringLiteral("01"), QStringLiteral("S1"));
    // S2 has this single binding, through the dollar requisites 9405, so leaving it out leaves
    // nothing.
    AddBinding(9504, 9405, QStringLiteral("03"), QStringLiteral("S2"));
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // The tables are passed as pointers and are already positioned on client 9101, so the search
    // runs over his requisites, bindings and accounts.
    const TBankPropDataSets sets{data.tblBankProp(), data.tblBankPropAcc(), data.tblAccount(), data.IndexList()};
    const struct
    {
        const char* code;
        const char* type;
        const char* currency;
        // The id of the binding being edited, which must not count against itself; -1 matches no
        // binding and so excludes none.
        int own;
        bool bound;
    } cases[] = {
        {"S1", "01", "", 9501, true},     // 9503 of "RUB" counts as rouble
        {"S1", "01", "RUB", 9503, true},  // 9501 without currency counts as "RUB"
        {"S1", "01", "USD", -1, false},   // no dollar requisites bind S1
        {"S2", "03", "USD", 9504, false}, // its own binding only
        {"S2", "03", "USD", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + c.currency);
        // For S2 in "USD" the only binding is 9504: with own 9504 it is passed over and the answer
        // is false, with own -1 it counts and the answer is true.
        EXPECT_EQ(AccountBoundToOtherBankProp(sets, QLatin1String(c.code), QLatin1String(c.type),
                                              QLatin1String(c.currency), c.own),
                  c.bound);
    }
}

// The grid's document columns of a row: type, series, number, date.
QStringList DocumentColumns(TDataSet& owners)
{
    // Reads the shown texts and not the values, so the date comes in the grid's form and a missing
    // value as an empty text. The caller must have located the owner before.
    QStringList texts;
    for (const char* field : {"doc_type", "doc_ser", "doc_num", "doc_date"})
        texts << owners.FieldByName(QLatin1String(field)).DisplayText();
    return texts;
}

TEST_F(OwnerListDataTest, TheCollectionHoldsEveryClientWithHisFirstDocumentAndTheGridShowsIt)
{
    // A later document of 9101 is not his first; 9103 has none.
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_ser, "
                        "doc_num) values (9699, 9101, 'DO', '22', 'II', '999')"));
    AddOwner(9103, QStringLiteral("ZA3"), QStringLiteral("LEGL"),
             {QStringLiteral("inn = '7701000033'"), QStringLiteral("ogrn = '1027700000033'")});
    // The seeded owner has a full name, so it is removed here to make the item fall back on the
    // short one.
    Exec(QStringLiteral("update rd_owner_list set name = null where owner_list_id = 9103"));
    TDBOwnerList data(db());
    // A reference into data, valid only as long as data lives.
    const TOwnerCollection& owners = data.OwnersCollection();
    ASSERT_EQ(owners.Count(), data.tblOwners()->RecordCount());
    const int first = owners.IndexOf(9101);
    // IndexOf gives -1 for an owner it does not hold, so the index is checked before it is used.
    ASSERT_GE(first, 0);
    const TOwnerItem& client = owners.Item(first);
    EXPECT_EQ(client.PersonType, rdtIndv);
    EXPECT_EQ(client.PersonCode, QStringLiteral("ZA1"));
    EXPECT_EQ(client.FullName, QStringLiteral("Клиент ZA1"));
    // The values of document 9601. Had the later 9699 been taken, they would be 22, II and 999.
    EXPECT_EQ(QStringList({client.DocType, client.DocSer, client.DocNum}),
              QStringList({QStringLiteral("21"), QStringLiteral("4500"), QStringLiteral("123456")}));
    EXPECT_EQ(client.DocDate.date(), QDate(2001, 2, 3));
    const TOwnerItem& legal = owners.Item(owners.IndexOf(9103));
    // Without a full name the short one names him; a legal entity keeps his OGRN.
    EXPECT_EQ(legal.FullName, QStringLiteral("ZA3"));
    EXPECT_EQ(legal.OGRN, QStringLiteral("1027700000033"));
    EXPECT_EQ(legal.INN, QStringLiteral("7701000033"));

    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    EXPECT_EQ(DocumentColumns(*data.tblOwners()),
              QStringList({QStringLiteral("21"), QStringLiteral("4500"), QStringLiteral("123456"),
                           QStringLiteral("03.02.2001")}));
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9103));
    // Owner 9103 has no document at all; all four columns must be empty and must not keep the
    // texts of the row shown before.
    EXPECT_EQ(DocumentColumns(*data.tblOwners()), QStringList({QString(), QString(), QString(), QString()}));
    // A document without a date shows none.
    Exec(QStringLiteral("update person_reg_docs set doc_date = null where person_reg_doc_id = 9602"));
    // data has already read its rows, so the emptied date is looked at through a second object.
    TDBOwnerList undated(db());
    ASSERT_TRUE(Locate(undated.tblOwners(), "owner_list_id", 9102));
    EXPECT_EQ(DocumentColumns(*undated.tblOwners()).last(), QString());
    // The type is still shown, so the empty date above is not due to a document that was not
    // found.
    EXPECT_EQ(DocumentColumns(*undated.tblOwners()).first(), QStringLiteral("21"));
}

TEST_F(OwnerListDataTest, AConfirmedClientIsShownWithHisNewRequisitesBeforeTheyAreWrittenAndDroppedWithThem)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9102));
    data.tblOwners()->Edit();
    data.tblOwners()->FieldByName(QStringLiteral("inn")).SetAsString(QStringLiteral("7701000099"));
    data.tblOwners()->Post();
    // 9102 has one document, so the detail table already stands on the one the grid shows.
    data.tblPersonRegDoc()->Edit();
    data.tblPersonRegDoc()->FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("777"));
    data.tblPersonRegDoc()->Post();
    // Until the client is confirmed the grid shows what was read.
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("doc_num")).DisplayText(), QStringLiteral("123456"));
    // Builds the current owner's item anew from the rows in memory, which is why 777 appears in
    // the grid while the table still has the old number.
    data.RefreshOwnerItem();
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("doc_num")).DisplayText(), QStringLiteral("777"));
    const TOwnerCollection& owners = data.OwnersCollection();
    EXPECT_EQ(owners.Item(owners.IndexOf(9102)).INN, QStringLiteral("7701000099"));
    // The other client's item is his own.
    EXPECT_EQ(owners.Item(owners.IndexOf(9101)).DocNum, QStringLiteral("123456"));
    // The item was replaced in its place; a second one for the same owner would make 3.
    EXPECT_EQ(owners.Count(), 2);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where doc_num = '777'")), 0);

    data.CancelChange();
    // CancelChange reads the data again, so the test locates the owner anew instead of relying on
    // the former position.
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9102));
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("doc_num")).DisplayText(), QStringLiteral("123456"));
    // The reference taken before CancelChange is used again here, so the collection has to be
    // refilled in place and not exchanged for a new object. The seed gave this client no INN.
    EXPECT_EQ(owners.Item(owners.IndexOf(9102)).INN, QString());
    // The details follow the client again after the collection was read.
    EXPECT_EQ(data.tblPersonRegDoc()->RecordCount(), 1);
    EXPECT_EQ(data.tblPersonRegDoc()->FieldByName(QStringLiteral("person_id")).AsInteger(), 9102);
}

TEST_F(OwnerListDataTest, ACancelledClientEditorTakesBackTheRequisitesHisQuestionnaireConfirmed)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    // Needed before the edits, as RestoreOwner goes back to this state.
    data.SaveOwner();
    data.tblOwners()->Edit();
    data.tblOwners()->FieldByName(QStringLiteral("inn")).SetAsString(QStringLiteral("7701000055"));
    data.tblOwners()->Post();
    data.DeletePersonRegDocs();
    // Confirms the client while his documents are deleted, so his item must lose its number at
    // once, as the next check shows.
    data.RefreshOwnerItem();
    const TOwnerCollection& owners = data.OwnersCollection();
    EXPECT_EQ(owners.Item(owners.IndexOf(9101)).DocNum, QString());
    // No RefreshOwnerItem follows: the restore itself has to bring the item back along with the
    // rows.
    data.RestoreOwner();
    EXPECT_EQ(owners.Item(owners.IndexOf(9101)).INN, QString());
    EXPECT_EQ(owners.Item(owners.IndexOf(9101)).DocNum, QStringLiteral("123456"));
    EXPECT_EQ(data.tblOwners()->FieldByName(QStringLiteral("doc_num")).DisplayText(), QStringLiteral("123456"));
}

TEST_F(OwnerListDataTest, ADeletedClientLeavesTheCollectionUntilTheDeletionIsDropped)
{
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9101));
    data.DeleteOwner();
    // Nothing has been written yet; the item goes with the deletion in memory, and only for the
    // deleted owner.
    EXPECT_EQ(data.OwnersCollection().IndexOf(9101), -1);
    EXPECT_GE(data.OwnersCollection().IndexOf(9102), 0);
    // Drops the pending deletion, after which the collection must again hold the two owners.
    data.CancelChange();
    EXPECT_GE(data.OwnersCollection().IndexOf(9101), 0);
    EXPECT_EQ(data.OwnersCollection().Count(), 2);
}

TEST_F(OwnerListDataTest, ADocumentRowShowsTheGroupOfItsTypeAlsoAfterAChange)
{
    // Types of the depository's dictionaries in the active exchange version.
    for (const char* row : {"INDV,ZPSP", "LEGL,ZOGR", "INDV,ZBTH", "LEGL,ZBTH"}) {
        // A row reads "kind,type". ZBTH is entered under both kinds, ZNON under none.
        const QStringList parts = QString::fromLatin1(row).split(QLatin1Char(','));
        // The version is taken from the active schema by the select, so the rows fall into the
        // exchange version in force. If no schema were active, the select would give no row and
        // nothing would be inserted.
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version) select '%1', '%2', '%2', 'x', 1, 'Y', "
                            "'PARTAD', version from xml_schemas where schema_type = 'PARTAD' and isactive = 'Y' "
                            "limit 1")
                     .arg(parts[0], parts[1]));
    }
    int id = 9610;
    // The documents get the ids 9610 to 9613 in this order. Each one's number repeats its type, so
    // a row can still be found by number after its type has been changed.
    for (const char* type : {"ZPSP", "ZOGR", "ZBTH", "ZNON"})
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                            "doc_num) values (%1, 9102, 'DO', '%2', '%2')")
                 .arg(id++)
                 .arg(QLatin1String(type)));
    const QString identity = QStringLiteral("Удостоверяющие документы");
    const QString registration = QStringLiteral("Свидетельства о регистрации и лицензии");
    TDBOwnerList data(db());
    ASSERT_TRUE(Locate(data.tblOwners(), "owner_list_id", 9102));
    TKVBBatchQuery& docs = *data.tblPersonRegDoc();
    // ZBTH belongs to both kinds and is expected in the identity group, so INDV goes before LEGL.
    // ZNON, known to neither, shows an empty group.
    const struct
    {
        const char* number;
        QString text;
    } cases[] = {{"ZPSP", identity}, {"ZOGR", registration}, {"ZBTH", identity}, {"ZNON", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(docs.Locate(QStringLiteral("doc_num"), QLatin1String(c.number)));
        EXPECT_EQ(docs.FieldByName(QStringLiteral("doc_group")).DisplayText(), c.text);
    }
    // The group follows a type changed in memory, and nothing of it is written.
    ASSERT_TRUE(docs.Locate(QStringLiteral("doc_num"), QStringLiteral("ZNON")));
    docs.Edit();
    docs.FieldByName(QStringLiteral("doc_type")).SetAsString(QStringLiteral("ZOGR"));
    // Asked before Post, so the group must follow the type while the row is still being edited.
    EXPECT_EQ(docs.FieldByName(QStringLiteral("doc_group")).DisplayText(), registration);
    docs.Post();
    // After Post the same text must come by row and column as well; the row index starts at 0, the
    // record number at 1.
    EXPECT_EQ(docs.DisplayTextAt(docs.RecNo() - 1, docs.FieldByName(QStringLiteral("doc_group")).Index()),
              registration);
    data.UpdateChange();
    // 9613 is the fourth document inserted above, the one that had type ZNON. The save goes
    // through with the shown group in the row, and the new type has reached the table.
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_reg_doc_id = 9613 and doc_type = 'ZOGR'")), 1);
}

} // namespace
