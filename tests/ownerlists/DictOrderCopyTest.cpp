// A person copied between the directory of owners and an owner list, kind by
// kind, and the scanner over a list's shareholders.
#include "ownerlists/model/DictOrderCopy.h"
#include "ownerlists/model/ShareholderScanner.h"

#include "OwnerListTestSupport.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"

#include <memory>

namespace {

using TRows = std::vector<std::vector<const char*>>;

// An in-memory dataset of text columns (names ending in "_id" are integers).
std::unique_ptr<TKVBClientDataSet> MakeSet(const QStringList& fields, const TRows& rows = {})
{
    auto set = std::make_unique<TKVBClientDataSet>();
    // The width of 300 leaves room for the long names of the trust test, where the limit under
    // test is 254 characters and not the width of the column.
    for (const QString& name : fields)
        set->FieldDefs().push_back(
            name.endsWith(QLatin1String("_id")) ? TFieldDef{name, ftInteger} : TFieldDef{name, ftString, 300});
    set->CreateDataSet();
    for (const auto& row : rows) {
        set->Append();
        // A null pointer leaves the field unset, while an empty string is written as a value. A
        // row may be shorter than the list of fields, and the remaining ones stay unset.
        for (int i = 0; i < int(row.size()); ++i)
            if (row[i])
                set->Fields(i).SetValue(QString::fromUtf8(row[i]));
        set->Post();
    }
    // The single-record copies work on the current row, so a set is handed over standing on its
    // first one.
    set->First();
    return set;
}

QString At(const TDataSet& set, const char* field)
{
    // The tests compare a field that was left unset with an empty string, so this reading does not
    // tell an unset field from an empty one.
    return set.FieldByName(QLatin1String(field)).AsString();
}

class DictOrderCopy : public OwnerListTest
{
};

// The two sides name the same things differently, for example gps and ssn, or reg_index and index.
// The result tells whether anything differed, which the test checks with a first copy, a repeated
// one and a copy back.
TEST_F(DictOrderCopy, AnOwnerComesIntoTheListByItsMapAndItsExceptions)
{
    const auto dict = MakeSet({"person_code", "person_type", "director_name", "inn", "iin", "ogrn", "kpp", "okpo", "gps",
                               "reg_country", "reg_index", "reg_address", "e_mail", "receiver", "post_country",
                               "post_index", "post_address", "tax_category", "nonresident_type", "name", "add_info"},
                              {{"O'1", "LEGL", "Dir", "7701", "", "102", "77", "1", "ssn", "RU", "101000", "Moscow",
                                "a@b", "Recv", "RU", "101001", "Post", "1", "", "Company", "note"}});
    const auto order = MakeSet({"ol_shareholder_id", "sh_dtl_code", "individual_or_entity", "manager_info", "inn", "iin",
                                "ogrn", "kpp", "okpo", "ssn", "country", "index", "address", "email", "post_name",
                                "post_country", "post_index", "post_address", "tax_status_code", "nonresident_type",
                                "name", "add_info"},
                               {{"5"}});
    // The copy leaves the record in edit state, so the caller has to post it.
    EXPECT_TRUE(CopyRecordDictToOrder(tkOwner, *order, *dict));
    order->Post();
    EXPECT_EQ(At(*order, "sh_dtl_code"), QStringLiteral("O'1"));
    EXPECT_EQ(At(*order, "individual_or_entity"), QStringLiteral("LEGL"));
    EXPECT_EQ(At(*order, "ssn"), QStringLiteral("ssn"));
    EXPECT_EQ(At(*order, "index"), QStringLiteral("101000"));
    EXPECT_EQ(At(*order, "name"), QStringLiteral("Company"));
    EXPECT_EQ(At(*order, "tax_status_code"), QStringLiteral("1"));
    EXPECT_EQ(At(*order, "add_info"), QString());           // an exception
    EXPECT_EQ(order->FieldByName(QStringLiteral("ol_shareholder_id")).Value().toInt(), 5);
    EXPECT_FALSE(CopyRecordDictToOrder(tkOwner, *order, *dict)); // nothing differs any more
    // A caller's own exception; and back into the directory by the same map.
    dict->Edit();
    dict->FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Renamed"));
    dict->Post();
    // The exception is given in upper case for a column named in lower case. The names differ by
    // now, so false shows that the exception was honoured whatever its case.
    EXPECT_FALSE(CopyRecordDictToOrder(tkOwner, *order, *dict, {QStringLiteral("NAME")}));
    order->Edit();
    order->FieldByName(QStringLiteral("ssn")).SetValue(QStringLiteral("other"));
    order->Post();
    // The same map is read the other way round: the changed ssn of the list arrives in gps of the
    // directory.
    EXPECT_TRUE(CopyRecordOrderToDict(tkOwner, *dict, *order));
    EXPECT_EQ(At(*dict, "gps"), QStringLiteral("other"));
}

// The object's name is added to the owner's name only for account type 03 of a legal entity, and
// only if the name does not end with it already. The other columns are copied in each of the
// cases, including the one with the warning.
TEST_F(DictOrderCopy, TheAccountOfATrustGivesTheOwnersNameItsObjectUnlessTooLong)
{
    const QStringList dictFields{"account_type", "object_name", "name", "tax_concession", "transfer_income", "add_info"};
    const QStringList orderFields{"account_type", "individual_or_entity", "object_name", "name", "tax_exempt_indicator",
                                  "payment_from_nominee", "tax_narrative", "add_info"};
    // With a space and "Object" this makes 250 + 1 + 6 = 257 characters, over the limit of 254, so
    // the name is expected without the addition.
    const QString longName(250, QLatin1Char('N'));
    const struct
    {
        const char* name;
        const char* accountType;
        const char* person;
        QString dictName;
        const char* object;
        QString expectedName;
        bool warned;
    } cases[] = {
        {"trust of a legal entity", "03", "LEGL", QStringLiteral("Fund"), "Obj", QStringLiteral("Fund Obj"), false},
        {"name already ends with it", "03", "LEGL", QStringLiteral("Fund Obj"), "Obj", QStringLiteral("Fund Obj"), false},
        {"individual", "03", "INDV", QStringLiteral("Fund"), "Obj", QStringLiteral("Fund"), false},
        {"owner's own account", "01", "LEGL", QStringLiteral("Fund"), "Obj", QStringLiteral("Fund"), false},
        {"over 254 characters", "03", "LEGL", longName, "Object", longName, true},
    };
    for (const auto& c : cases) {
        RecordingMessageService messages;
        ScopedMessageService scope(messages);
        // The rows hold bare pointers, so the encoded name is kept in a local while MakeSet reads
        // it.
        const QByteArray dictName = c.dictName.toUtf8();
        const auto dict = MakeSet(dictFields, {{c.accountType, c.object, dictName.constData(), "Y", "N", "tax note"}});
        // The flags start as the opposite of the directory's, N against Y and Y against N, so that
        // an omitted copy would be seen. The type of the account and the kind of person are
        // already in the list's record.
        const auto order = MakeSet(orderFields, {{c.accountType, c.person, nullptr, "Fund", "N", "Y"}});
        EXPECT_TRUE(CopyRecordDictToOrder(tkAccount, *order, *dict)) << c.name;
        EXPECT_EQ(At(*order, "name"), c.expectedName) << c.name;
        EXPECT_EQ(At(*order, "tax_exempt_indicator"), QStringLiteral("Y")) << c.name;
        EXPECT_EQ(At(*order, "payment_from_nominee"), QStringLiteral("N")) << c.name;
        EXPECT_EQ(At(*order, "tax_narrative"), QStringLiteral("tax note")) << c.name;
        // The directory's add_info goes to tax_narrative, not to the column of the same name.
        EXPECT_EQ(At(*order, "add_info"), QString()) << c.name;
        EXPECT_EQ(At(*order, "object_name"), QLatin1String(c.object)) << c.name;
        EXPECT_EQ(messages.Texts(),
                  c.warned ? QStringList{QStringLiteral(
                                 "Не произведено добавление к полю \"Полное наименование\" значения \"Название объекта "
                                 "доверительного управления\"  из - за превышения длины итоговой строки 254 символа")}
                           : QStringList())
            << c.name;
    }
}

// The way back uses the same pairs: tax_exempt_indicator to tax_concession, payment_from_nominee
// to transfer_income, and tax_narrative to add_info.
TEST_F(DictOrderCopy, TheAccountGoesBackIntoTheDirectoryAsItsFlags)
{
    // Both tax_narrative and add_info are filled, so the expected "note" shows which of the two
    // reaches the directory's add_info.
    const auto order = MakeSet({"account_type", "object_name", "tax_exempt_indicator", "payment_from_nominee",
                                "tax_narrative", "add_info"},
                               {{"03", "Obj", "N", "Y", "note", "kept"}});
    const auto dict = MakeSet({"account_type", "object_name", "tax_concession", "transfer_income", "add_info"},
                              {{"03", nullptr, "Y", nullptr, nullptr}});
    EXPECT_TRUE(CopyRecordOrderToDict(tkAccount, *dict, *order));
    EXPECT_EQ(At(*dict, "transfer_income"), QStringLiteral("Y"));
    EXPECT_EQ(At(*dict, "tax_concession"), QStringLiteral("N"));
    EXPECT_EQ(At(*dict, "object_name"), QStringLiteral("Obj"));
    EXPECT_EQ(At(*dict, "add_info"), QStringLiteral("note"));
}

// The three kinds differ in their id column and share the rest. Copying the same rows a second
// time reports no change although the ids and owners differ on the two sides, so those do not
// count as differences.
TEST_F(DictOrderCopy, DetailRowsAreReplacedWithNewIdsLinkedToTheOwner)
{
    const struct
    {
        TTableKind kind;
        QStringList dictFields;
        QStringList orderFields;
        const char* idColumn;
    } cases[] = {
        {tkRegDocs, {"person_reg_doc_id", "person_id", "person_type", "doc_num"},
         {"person_reg_doc_id", "ol_shareholder_id", "person_type", "doc_num"}, "person_reg_doc_id"},
        {tkPhones, {"phone_id", "person_id", "person_type", "doc_num"},
         {"phone_id", "ol_shareholder_id", "person_type", "doc_num"}, "phone_id"},
        {tkCodes, {"ol_codes_id", "person_id", "person_type", "doc_num"},
         {"ol_codes_id", "ol_shareholder_id", "person_type", "doc_num"}, "ol_codes_id"},
    };
    for (const auto& c : cases) {
        // The ids are high so that they can be told from newly given ones, and the person type DO
        // has to turn into O2. The apostrophe checks that a quote in a value does no harm.
        const auto dict = MakeSet(c.dictFields, {{"900001", "9", "DO", "N'1"}, {"900002", "9", "DO", "N2"}});
        // A row from before the copy. Two rows afterwards, not three, mean that it was replaced
        // and not added to.
        const auto order = MakeSet(c.orderFields, {{"1", "77", "O2", "old"}});
        EXPECT_TRUE(CopyRecordsDictToOrder(c.kind, *order, *dict, {}, 77)) << c.idColumn;
        ASSERT_EQ(order->RecordCount(), 2) << c.idColumn;
        QSet<int> ids;
        for (order->First(); !order->Eof(); order->Next()) {
            ids << order->FieldByName(QLatin1String(c.idColumn)).Value().toInt();
            EXPECT_EQ(At(*order, "person_type"), QStringLiteral("O2"));
            EXPECT_EQ(order->FieldByName(QStringLiteral("ol_shareholder_id")).Value().toInt(), 77);
        }
        EXPECT_FALSE(ids.contains(900001) || ids.contains(900002)) << c.idColumn;
        // A set keeps equal ids once, so its size of two proves that the new ids differ from each
        // other.
        EXPECT_EQ(ids.size(), 2) << c.idColumn;
        // The same rows again change nothing.
        EXPECT_FALSE(CopyRecordsDictToOrder(c.kind, *order, *dict, {}, 77)) << c.idColumn;
    }
}

// The last argument of a copy is the key of the new owner of the rows: a shareholder on the way
// into the list, an account on the way back for exemptions.
TEST_F(DictOrderCopy, TaxExemptionsAndCurrencyRequisitesRows)
{
    const auto dictTax = MakeSet({"tax_exemption_id", "tax_exemption", "comment", "tax_exemption_name"},
                                 {{"3", "T1", "c", "n"}});
    const auto orderTax = MakeSet({"ol_tax_exempt_id", "ol_shareholder_id", "tax_document_type_code", "comment",
                                   "narrative"});
    EXPECT_TRUE(CopyRecordsDictToOrder(tkTaxExempts, *orderTax, *dictTax, {}, 8));
    EXPECT_EQ(At(*orderTax, "tax_document_type_code"), QStringLiteral("T1"));
    EXPECT_EQ(At(*orderTax, "narrative"), QStringLiteral("n"));
    EXPECT_NE(orderTax->FieldByName(QStringLiteral("ol_tax_exempt_id")).Value().toInt(), 3);
    // Linked to the shareholder, and back in the directory to the account.
    EXPECT_EQ(orderTax->FieldByName(QStringLiteral("ol_shareholder_id")).Value().toInt(), 8);
    const auto dictBack = MakeSet({"tax_exemption_id", "owner_account_id", "tax_exemption", "comment", "tax_exemption_name"});
    // The link column changes with the direction, so 41 is expected in owner_account_id and not
    // the 8 of the shareholder.
    EXPECT_TRUE(CopyRecordsOrderToDict(tkTaxExempts, *dictBack, *orderTax, {}, 41));
    EXPECT_EQ(dictBack->FieldByName(QStringLiteral("owner_account_id")).Value().toInt(), 41);
    EXPECT_EQ(At(*dictBack, "tax_exemption"), QStringLiteral("T1"));

    // Currency requisites: equal names, a new id, the shareholder's link and the currency mark.
    const auto dictBank = MakeSet({"bank_prop_id", "person_id", "person_type", "bank_name", "prop_curr"},
                                  {{"4", "9", "DO", "Bank'1", "R"}});
    const auto orderBank = MakeSet({"bank_prop_id", "ol_shareholder_id", "person_type", "bank_name", "prop_curr"});
    EXPECT_TRUE(CopyRecordsDictToOrder(tkBankProps, *orderBank, *dictBank, {}, 8));
    EXPECT_EQ(At(*orderBank, "bank_name"), QStringLiteral("Bank'1"));
    // The source row is marked R, yet the list gets C: the mark is set by the copy and not taken
    // over.
    EXPECT_EQ(At(*orderBank, "prop_curr"), QStringLiteral("C"));
    EXPECT_EQ(At(*orderBank, "person_type"), QStringLiteral("O2"));
    EXPECT_NE(orderBank->FieldByName(QStringLiteral("bank_prop_id")).Value().toInt(), 4);
}

// The same tkBankProps that means rows of currency requisites in CopyRecordsDictToOrder means, for
// a single record, the ruble requisites held in the shareholder's own row.
TEST_F(DictOrderCopy, RubleRequisitesOfATrustNameItsObject)
{
    const auto client = MakeSet({"client_code", "inn", "addition", "bank_bic", "bank_corr", "pay_accoun", "pay_name",
                                 "account_type", "account_code"},
                                {{"C1", "7701", "add", "044", "301", "407", "Payee", "01", "X"}});
    const auto order = MakeSet({"account_type", "individual_or_entity", "inn", "object_name", "pay_inn", "pay_add_info",
                                "ruic", "bank_corr_code", "pay_account_code", "pay_name", "account_code"},
                               {{"03", "LEGL", "7701", "Obj", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Y"}});
    // The object's name is added to the payee because the list's record is of type 03. The type 01
    // of the client's record does not decide it.
    EXPECT_TRUE(CopyRecordDictToOrder(tkBankProps, *order, *client));
    EXPECT_EQ(At(*order, "pay_inn"), QStringLiteral("7701"));
    EXPECT_EQ(At(*order, "ruic"), QStringLiteral("044"));
    EXPECT_EQ(At(*order, "pay_name"), QStringLiteral("Payee Obj"));
    EXPECT_EQ(At(*order, "account_type"), QStringLiteral("03")); // an exception
    EXPECT_EQ(At(*order, "account_code"), QStringLiteral("Y"));
}

TEST_F(DictOrderCopy, AnUnknownKindIsRefused)
{
    const auto a = MakeSet({"x"}, {{"1"}});
    const auto b = MakeSet({"x"}, {{"1"}});
    // One value below the known kinds and one above them, passed as a plain number to the function
    // that takes any int.
    for (const int kind : {-1, 7}) {
        try {
            _CopyRecordDictToOrder(kind, *a, *b, {}, 0, false, true);
            ADD_FAILURE() << kind;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Указан неизвестный TableKind в _CopyRecordDictToOrder"));
        }
    }
}

// Clearing reports whether there was anything to clear. Unset and empty fields count as clear
// already, and a name that is not part of the requisites stays.
TEST_F(DictOrderCopy, PayeeRequisitesAreCleared)
{
    const auto holder = MakeSet({"pay_name", "pay_inn", "bank_name", "ruic", "name"}, {{"P", nullptr, "B", "", "Keep"}});
    EXPECT_TRUE(ClearPayeeBankProps(*holder));
    holder->Post();
    EXPECT_EQ(At(*holder, "pay_name"), QString());
    EXPECT_EQ(At(*holder, "bank_name"), QString());
    EXPECT_EQ(At(*holder, "name"), QStringLiteral("Keep"));
    EXPECT_FALSE(ClearPayeeBankProps(*holder));
    // With nothing to clear the record is not even put into edit state, so the caller has nothing
    // to post.
    EXPECT_EQ(holder->State(), dsBrowse);
}

// Needs no fixture, as the scanner works on a set in memory. The rows that must be passed over
// differ from the wanted ones in the client alone or in the account alone.
TEST(ShareholderScanner, WalksTheShareholdersOfOneClientsAccount)
{
    const auto holders = MakeSet({"sh_dtl_code", "account_code", "shareholder_category", "name"},
                                 {{"C1", "A1", "ADD", "first"},
                                  {"C2", "A1", "ADD", "other client"},
                                  {"C1", "A1", "DEL", "second"},
                                  {"C1", "A2", "ADD", "other account"},
                                  {"C1", "A1", "ADD", "third"}});
    // Prescan sets the conditions and has to come before the first Scan. Each successful Scan
    // leaves the set itself on the row found, which is why the name is read from holders.
    const auto names = [&](const QString& category) {
        TShareholderScanner scanner;
        scanner.Prescan(*holders, QStringLiteral("C1"), QStringLiteral("A1"), category);
        QStringList found;
        while (scanner.Scan())
            found << At(*holders, "name");
        return found;
    };
    // An empty category means no condition on it, so the DEL row is found too. The rows come in
    // the order of the set.
    EXPECT_EQ(names(QString()), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(names(QStringLiteral("ADD")), (QStringList{"first", "third"}));
    EXPECT_EQ(names(QStringLiteral("CHN")), QStringList());
}

} // namespace
