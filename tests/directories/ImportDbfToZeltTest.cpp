// The client-requisites mapper: the code translations of the client files, and
// one record of a client file (a client dataset or a DBF table) written into
// the directory of client requisites or an order-62 shareholder with his phone,
// document, bank requisites and tax exemption.
#include "OwnerListTestSupport.h"

#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/dbf/HalcUtil.h"
#include "directories/requisites/import/DbfRequisiteCodes.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "editing/LogViewer.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// An in-memory dataset of text fields, empty.
std::unique_ptr<TKVBClientDataSet> MapperRows(const QStringList& fields, int width = 120)
{
    // Builds the schema first and the dataset second: CreateDataSet works from FieldDefs, so a
    // field pushed after it would not be part of the dataset. Each field is text of the same
    // width, which lets a test compare ids, dates and codes as plain strings.
    auto record = std::make_unique<TKVBClientDataSet>();
    for (const QString& name : fields) {
        TFieldDef field;
        field.name = name;
        field.type = ftString;
        field.size = width;
        record->FieldDefs().push_back(field);
    }
    record->CreateDataSet();
    return record;
}

// One record of texts ("" or none leaves the field NULL).
std::unique_ptr<TKVBClientDataSet> MapperRecord(const QStringList& fields, const QStringList& values, int width = 120)
{
    // Values are matched to fields by position, and the loop runs over the values. A shorter list
    // therefore leaves the trailing fields NULL, and {} gives a record that is NULL throughout. A
    // list longer than the fields would index past their end.
    auto record = MapperRows(fields, width);
    record->Append();
    for (int i = 0; i < values.size(); ++i)
        if (!values[i].isEmpty())
            record->FieldByName(fields[i]).SetValue(values[i]);
    // Post stores the record and leaves it current, so the mapper can read it without moving in
    // the dataset. A caller that wants to write into it again has to call Edit, as Shareholder
    // does.
    record->Post();
    return record;
}

// Only "2" makes a legal entity. The empty type and the unknown "7" fall back to INDV, just as "1"
// and "3" do, so a bad code gives a valid person type and not an empty one.
TEST(DbfRequisiteCodes, PersonType)
{
    const std::pair<const char*, const char*> cases[] = {{"2", "LEGL"}, {"1", "INDV"}, {"3", "INDV"}, {"", "INDV"}, {"7", "INDV"}};
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(DbfCodes::PersonTypeFromDbf(QString::fromUtf8(type)), QString::fromUtf8(expected)) << type;
}

// The digits "0" to "3" map to the code one higher, padded to two characters, so "2" gives "03".
// Anything else gives "01": the digit "4" just past the range, the empty text, and even "01",
// which is not read as a number.
TEST(DbfRequisiteCodes, AccountType)
{
    const std::pair<const char*, const char*> cases[] = {{"0", "01"}, {"1", "02"}, {"2", "03"}, {"3", "04"},
                                                         {"4", "01"}, {"", "01"},  {"01", "01"}};
    for (const auto& [depoType, expected] : cases)
        EXPECT_EQ(DbfCodes::AccountTypeFromDbf(QString::fromUtf8(depoType)), QString::fromUtf8(expected)) << depoType;
}

// TAX_TYPE, TYPE, then the tax category, the non-resident type and the tax type.
TEST(DbfRequisiteCodes, TaxCategoryNonresidentTypeAndTaxType)
{
    // TAX_TYPE and TYPE decide together. TAX_TYPE "5" gives category "2" and non-resident type
    // "01" only with TYPE "2". With TYPE "1" or "3" both stay empty, though the tax type is still
    // "6". TAX_TYPE "2", or an empty value on either side, leaves all three empty in the rows
    // below.
    const struct
    {
        const char* taxType;
        const char* type;
        const char* category;
        const char* nonresident;
        const char* taxKind;
    } cases[] = {
        {"1", "1", "1", "", "5"},  {"1", "2", "1", "", ""},    {"1", "3", "1", "", "5"},
        {"3", "1", "2", "00", "6"}, {"3", "2", "2", "00", "2"}, {"3", "3", "2", "00", "6"},
        {"5", "2", "2", "01", "2"}, {"5", "1", "", "", "6"},    {"5", "3", "", "", "6"},
        {"2", "1", "", "", ""},     {"", "2", "", "", ""},      {"5", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("TAX_TYPE ") + c.taxType + ", TYPE " + c.type);
        const QString taxType = QString::fromUtf8(c.taxType), type = QString::fromUtf8(c.type);
        EXPECT_EQ(DbfCodes::TaxCategoryFromDbf(taxType, type), QString::fromUtf8(c.category));
        EXPECT_EQ(DbfCodes::NonresidentTypeFromDbf(taxType, type), QString::fromUtf8(c.nonresident));
        // Mind the order: this function takes TYPE first, while the two above take TAX_TYPE first.
        // Both parameters are strings, so the compiler accepts a swapped call and only the values
        // would show it.
        EXPECT_EQ(DbfCodes::TaxTypeFromDbf(type, taxType), QString::fromUtf8(c.taxKind));
    }
}

// The two codes exclude each other. TYPE "2" fills the pay type and leaves the own status empty,
// "1" and "3" do the opposite, and an empty or unknown type fills neither.
TEST(DbfRequisiteCodes, PayTypeAndOwnStatus)
{
    const struct
    {
        const char* type;
        const char* payType;
        const char* ownStatus;
    } cases[] = {{"1", "", "1"}, {"2", "1", ""}, {"3", "", "1"}, {"", "", ""}, {"4", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(DbfCodes::PayTypeFromDbf(QString::fromUtf8(c.type)), QString::fromUtf8(c.payType)) << c.type;
        EXPECT_EQ(DbfCodes::OwnStatusFromDbf(QString::fromUtf8(c.type)), QString::fromUtf8(c.ownStatus)) << c.type;
    }
}

// The document's type code and name from docum, the client's Type, Country,
// Tax_type, series, number and issue date.
TEST(DbfRequisiteCodes, DocumentTypeCodeAndName)
{
    // For docum "1" the code "21" needs everything at once: a client who is not a legal entity,
    // country RUS, tax type "1", and a series and number of digits, where the series may also hold
    // a space or a dash. The rows after the first two break one condition each, and the code drops
    // to "00" with the name spelled out.
    const struct
    {
        const char* name;
        const char* docum;
        const char* type;
        const char* country;
        const char* taxType;
        const char* series;
        const char* number;
        // {} is a null date. For the registration of a legal entity the date picks the code: 30
        // June 2002 still gives STIC, 1 July 2002 gives REGN, and a missing date counts as the
        // earlier case.
        QDate issued;
        const char* code;
        const char* typeName;
    } cases[] = {
        {"russian passport", "1", "1", "RUS", "1", "45 03", "123456", {}, "21", ""},
        {"series with a dash", "1", "3", "RUS", "1", "45-03", "123456", {}, "21", ""},
        {"series with a letter", "1", "1", "RUS", "1", "4A 03", "123456", {}, "00", "1 - Паспорт"},
        {"number with a letter", "1", "1", "RUS", "1", "4503", "12345X", {}, "00", "1 - Паспорт"},
        {"foreign passport", "1", "1", "DEU", "1", "4503", "123456", {}, "00", "1 - Паспорт"},
        {"non-resident's passport", "1", "1", "RUS", "3", "4503", "123456", {}, "00", "1 - Паспорт"},
        {"identity card", "2", "1", "RUS", "1", "", "1", {}, "00", "2 - Удостоверение личности"},
        {"military card", "3", "3", "", "", "", "1", {}, "00", "3 - Военный билет"},
        {"passport of a legal entity", "1", "2", "RUS", "1", "", "1", {}, "OTHR", "Документ не указан"},
        {"birth certificate", "4", "1", "", "", "", "1", {}, "03", ""},
        {"birth certificate of a legal entity", "4", "2", "", "", "", "1", {}, "OTHR", "Документ не указан"},
        {"registration on 30 June 2002", "6", "2", "", "", "", "1", QDate(2002, 6, 30), "STIC", ""},
        {"registration on 1 July 2002", "6", "2", "", "", "", "1", QDate(2002, 7, 1), "REGN", ""},
        {"registration without a date", "6", "2", "", "", "", "1", {}, "STIC", ""},
        {"registration of an individual", "6", "1", "", "", "", "1", QDate(2005, 1, 1), "00", "Документ не указан"},
        {"licence", "7", "2", "", "", "", "1", {}, "LICS", ""},
        {"foreign registration", "9", "2", "", "", "", "1", {}, "INCR", ""},
        {"other of an individual", "5", "1", "", "", "", "1", {}, "00", "Документ не указан"},
        {"other of a legal entity", "", "2", "", "", "", "1", {}, "OTHR", "Документ не указан"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = DbfCodes::DocTypeCodeFromDbf(
            QString::fromUtf8(c.docum), QString::fromUtf8(c.type), QString::fromUtf8(c.country),
            QString::fromUtf8(c.taxType), QString::fromUtf8(c.series), QString::fromUtf8(c.number), c.issued);
        EXPECT_EQ(code, QString::fromUtf8(c.code));
        // The name is worked out from the code just computed, so the two calls go in this order.
        // It stays empty when the code itself names the document, as "21", "03" or "LICS" do. For
        // "00" it depends on docum: "2" gives the identity card, while "5" gives the text for a
        // document not stated.
        EXPECT_EQ(DbfCodes::DocTypeNameFromDbf(QString::fromUtf8(c.docum), code), QString::fromUtf8(c.typeName));
    }
}

class ImportDbfToZeltTest : public OwnerListTest
{
protected:
    void SetUp() override
    {
        // The protocol is reached through free functions and not through the fixture, so lines
        // written by an earlier test would still be there. Tests compare the whole list of lines
        // and need it empty at the start.
        OwnerListTest::SetUp();
        ClearActionLog();
    }

    // An empty table of the database; rows appended to it are inserted.
    std::unique_ptr<TKVBADOQuery> Table(const char* table)
    {
        auto query = std::make_unique<TKVBADOQuery>(db());
        // The false condition brings the columns without any rows, so nothing already in the table
        // can be mistaken for the mapper's output. A table name cannot be a bound parameter, hence
        // it is pasted into the text and callers pass literals.
        query->SetSQLText(QStringLiteral("select * from %1 where 1<>1").arg(QLatin1String(table)));
        query->Open();
        return query;
    }

    // A new client row of the directory, posted with its id, as the import makes it.
    std::unique_ptr<TKVBADOQuery> NewOwner(int id)
    {
        // Only the id is filled, so any other value found later came from the mapper or from a
        // column default. The returned dataset stays on the new row, and the mapper writes into
        // that current record. Each test takes ids from its own range, such as 7001 or 7101.
        auto owner = Table("rd_owner_list");
        owner->Append();
        owner->FieldByName(QStringLiteral("owner_list_id")).SetValue(id);
        owner->Post();
        return owner;
    }

    QString Owner(int id, const char* column)
    {
        // Reads the value back with a separate select, so a test sees what reached the database
        // and not what the dataset holds in memory. The coalesce turns NULL into "", which means
        // an expected "" covers both an unset column and an empty text.
        return Scalar(QStringLiteral("select coalesce(%1::text, '') from rd_owner_list where owner_list_id = %2")
                          .arg(QLatin1String(column))
                          .arg(id))
            .toString();
    }

    // Googletest builds a new fixture for each test, so every test starts with a fresh mapper.
    // Within one test the mapper keeps its state between calls, which the exemption test depends
    // on.
    TImportDbfToZelt mapper;
};

// Covers both sides of the limit: seven characters, "1234567", are stored as "123456" with a
// warning, and six are stored whole without one.
TEST_F(ImportDbfToZeltTest, AnIdentityNumberOfSevenCharactersIsCutAndTheProtocolSaysWhose)
{
    const auto source = MapperRecord({QStringLiteral("OwnerID"), QStringLiteral("name"), QStringLiteral("Ident_No")},
                                     {QStringLiteral("c7"), QStringLiteral("Иванов"), QStringLiteral("1234567")});
    const auto owner = NewOwner(7001);
    mapper.DbfAnketaToOwnerList(*source, *owner);
    EXPECT_EQ(Owner(7001, "iin"), QStringLiteral("123456"));
    // The client code is stored in upper case, but the warning below quotes it as the source has
    // it, "c7", so the user can find the client in his own file.
    EXPECT_EQ(Owner(7001, "person_code"), QStringLiteral("C7"));
    EXPECT_EQ(GetActionLogLines(),
              QStringList{QStringLiteral("[Предупреждение]У клиента\"c7\" поле ИИН будет обрезано до 6 символов")});

    // Without this the warning about the first client would still be listed, and the empty
    // protocol expected for the second one could not be checked.
    ClearActionLog();
    const auto six = MapperRecord({QStringLiteral("OwnerID"), QStringLiteral("Ident_No")},
                                  {QStringLiteral("c6"), QStringLiteral("123456")});
    const auto second = NewOwner(7002);
    mapper.DbfAnketaToOwnerList(*six, *second);
    EXPECT_EQ(Owner(7002, "iin"), QStringLiteral("123456"));
    EXPECT_EQ(GetActionLogLines(), QStringList());
}

TEST_F(ImportDbfToZeltTest, CountriesComeFromTheCountriesTableOncePerCodeButRussiaNever)
{
    // The table would answer "RUS" otherwise, and "QQA" changes after it was read.
    Exec(QStringLiteral("insert into countries (country_code, country_code_a3, short_name) values "
                        "('XR', 'RUS', 'Не Россия'), ('QA', 'QQA', 'Первая'), ('QB', 'QQB', 'Вторая')"));
    // The table holds XR for RUS, so the answer RU proves that this code is translated without
    // asking the table.
    EXPECT_EQ(CountryFromDbf(QStringLiteral("RUS")), QStringLiteral("RU"));
    EXPECT_EQ(CountryFromDbf(QStringLiteral("QQA")), QStringLiteral("QA"));
    Exec(QStringLiteral("update countries set country_code = 'QC' where country_code_a3 = 'QQA'"));
    // The row now says QC, yet the answer is still QA: the first answer was remembered. A change
    // to the table is therefore not picked up for a code that has already been translated.
    EXPECT_EQ(CountryFromDbf(QStringLiteral("QQA")), QStringLiteral("QA"));
    // An apostrophe would end a text literal if the code were pasted unescaped into a query. The
    // expected result is the same empty text as for a null code, with no error raised.
    EXPECT_EQ(CountryFromDbf(QStringLiteral("Q'Z")), QString());
    EXPECT_EQ(CountryFromDbf(QString()), QString());

    // Registration and post countries of a client; an empty PCOUNTRY takes Country.
    const struct
    {
        // The expected receiver depends on the post country alone. With "QQX", which is not among
        // the inserted rows, no country is found, so the post country and the receiver both stay
        // empty. With an empty Country and PCOUNTRY "QQB" only the registration side is empty, and
        // the receiver is still filled.
        const char* country;
        const char* postCountry;
        const char* reg;
        const char* post;
        const char* receiver;
    } cases[] = {
        {"RUS", "", "RU", "RU", "Клиент"},
        {"QQB", "RUS", "QB", "RU", "Клиент"},
        {"QQX", "", "", "", ""},
        {"", "QQB", "", "QB", "Клиент"},
    };
    int id = 7100;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + "/" + c.postCountry);
        // The id is raised inside the argument list, so the first client is K7101 and the calls
        // after this statement use the same 7101.
        const auto source = MapperRecord(
            {QStringLiteral("OwnerID"), QStringLiteral("name"), QStringLiteral("Country"), QStringLiteral("PCOUNTRY")},
            {QStringLiteral("K%1").arg(++id), QStringLiteral("Клиент"), QString::fromUtf8(c.country),
             QString::fromUtf8(c.postCountry)});
        const auto owner = NewOwner(id);
        mapper.DbfAnketaToOwnerList(*source, *owner);
        EXPECT_EQ(Owner(id, "reg_country"), QString::fromUtf8(c.reg));
        // The nationality is filled from the same Country field as the registration country, so
        // the two are expected to be equal even when the country is not found.
        EXPECT_EQ(Owner(id, "nationality"), QString::fromUtf8(c.reg));
        EXPECT_EQ(Owner(id, "post_country"), QString::fromUtf8(c.post));
        // A postal address makes the client his own receiver.
        EXPECT_EQ(Owner(id, "receiver"), QString::fromUtf8(c.receiver));
    }
}

TEST_F(ImportDbfToZeltTest, APhoneAndADocumentComeOnlyFromFieldsThatAreThereAndFilled)
{
    // "empty fields" has six fields beyond OwnerID but only one value, so those six exist and are
    // NULL, and they must count the same as missing fields. One filled field is enough for a
    // document, be it the place or the series. The last case spells the series "SER" where the
    // second has "Ser", so names are found regardless of case.
    const struct
    {
        const char* name;
        QStringList fields;
        QStringList values;
        int phones;
        int documents;
    } cases[] = {
        {"no such fields", {QStringLiteral("OwnerID")}, {QStringLiteral("p1")}, 0, 0},
        {"empty fields",
         {QStringLiteral("OwnerID"), QStringLiteral("Phone"), QStringLiteral("NNDoc"), QStringLiteral("Where1"),
          QStringLiteral("Where2"), QStringLiteral("Reg_place"), QStringLiteral("Ser")},
         {QStringLiteral("p2")},
         0,
         0},
        {"a phone", {QStringLiteral("OwnerID"), QStringLiteral("Phone")}, {QStringLiteral("p3"), QStringLiteral("111")}, 1, 0},
        {"only the place of a document", {QStringLiteral("OwnerID"), QStringLiteral("Reg_place")},
         {QStringLiteral("p4"), QStringLiteral("Москва")}, 0, 1},
        {"only the series", {QStringLiteral("OwnerID"), QStringLiteral("SER")}, {QStringLiteral("p5"), QStringLiteral("45")},
         0, 1},
    };
    // Both datasets are opened once and shared by all the cases, so rows of earlier clients stay
    // in them. The counts below hold only because they are limited to the id of the current
    // client.
    const auto phones = Table("phones");
    const auto docs = Table("person_reg_docs");
    int id = 7200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = MapperRecord(c.fields, c.values);
        const auto owner = NewOwner(++id);
        mapper.DbfPhoneToOwnerList(*source, *phones, *owner);
        mapper.DbfPersonRegDocToOwnerList(*source, *docs, *owner);
        // The conditions also check the constants the mapper writes: a row with another person
        // type or phone type would count as missing.
        EXPECT_EQ(Count(QStringLiteral("phones where person_type = 'DO' and person_id = %1 and phone_type = 'BIZZ'").arg(id)),
                  c.phones);
        EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_type = 'DO' and person_id = %1").arg(id)), c.documents);
    }
}

// The name starts from pay_name if that is filled and from the client's NAME otherwise. The branch
// from OPER_NAME then follows after a comma, so an empty pay_name with "Отделение 5" gives
// "Клиент, Отделение 5".
TEST_F(ImportDbfToZeltTest, ThePayeesNameTakesTheClientsNameAndTheBranch)
{
    const struct
    {
        const char* payName;
        const char* operName;
        // Tells a file without the OPER_NAME field from one where it is empty. Neither may leave a
        // trailing comma, so the last two cases expect the same name.
        bool hasOperName;
        const char* expected;
    } cases[] = {
        {"", "", false, "Клиент"},
        {"", "Отделение 5", true, "Клиент, Отделение 5"},
        {"Получатель", "Отделение 5", true, "Получатель, Отделение 5"},
        {"Получатель", "", true, "Получатель"},
        {"Получатель", "", false, "Получатель"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.payName) + "/" + c.operName);
        QStringList fields{QStringLiteral("NAME")}, values{QStringLiteral("Клиент")};
        if (c.hasOperName) {
            fields << QStringLiteral("OPER_NAME");
            values << QString::fromUtf8(c.operName);
        }
        const auto source = MapperRecord(fields, values);
        // An empty payName leaves the column NULL, so the first two cases make the mapper take the
        // client's name from the source.
        const auto row = MapperRecord({QStringLiteral("pay_name")}, {QString::fromUtf8(c.payName)});
        mapper.FillPayName(*source, *row);
        EXPECT_EQ(row->FieldByName(QStringLiteral("pay_name")).AsString(), QString::fromUtf8(c.expected));
    }
}

// A shareholder of an order-62 owner list from one record of a DBF table.
class ImportDbfToZeltOrder62Test : public ImportDbfToZeltTest
{
protected:
    // The table written from texts and opened on its record.
    std::unique_ptr<TDbfTable> DbfRecord(const QStringList& fields, const QStringList& values)
    {
        const auto record = MapperRecord(fields, values, 60);
        // The counter gives each table its own file, clients1.dbf and then clients2.dbf, because a
        // test may keep two tables open at the same time.
        const QString file = folder.filePath(QStringLiteral("clients%1.dbf").arg(++files));
        ExportToDbf(*record, file, true, true, false, true, {}, false);
        auto table = OpenDbfFile(file);
        // ASSERT_NE cannot be used here, since it returns without a value and this function has to
        // return one. The failure is recorded and the null pointer goes to the caller, who must
        // check it before use.
        EXPECT_NE(table, nullptr);
        if (table)
            table->First();
        return table;
    }

    // The shareholder row in insert state with its code and id, as the owner-list import hands it over.
    std::unique_ptr<TKVBClientDataSet> Shareholder()
    {
        const QStringList columns{QStringLiteral("ol_shareholder_id"), QStringLiteral("sh_dtl_code"),
                                  QStringLiteral("individual_or_entity"), QStringLiteral("short_name"),
                                  QStringLiteral("name"), QStringLiteral("inn"), QStringLiteral("iin"),
                                  QStringLiteral("nationality"), QStringLiteral("country"),
                                  QStringLiteral("post_country"), QStringLiteral("post_address"),
                                  QStringLiteral("post_name"), QStringLiteral("account_type"),
                                  QStringLiteral("account_code"), QStringLiteral("tax_status_code"),
                                  QStringLiteral("tax_exempt_indicator"), QStringLiteral("payment_from_nominee"),
                                  QStringLiteral("nonresident_type"), QStringLiteral("ZQ_OWN_STATUS"),
                                  QStringLiteral("ZQ_TAX_TYPE"), QStringLiteral("ZQ_PAY_TYPE"),
                                  QStringLiteral("ZQ_ACC_TYPE"), QStringLiteral("bank_name"), QStringLiteral("pay_name"),
                                  QStringLiteral("ruic"), QStringLiteral("pay_account_code"),
                                  QStringLiteral("pay_add_info")};
        // MapperRecord posts a row with every column NULL, so it has to be opened again before
        // columns can be set. It is handed over still unposted, and the mapper's calls go on
        // writing into the same open row.
        auto row = MapperRecord(columns, {});
        row->Edit();
        row->FieldByName(QStringLiteral("ol_shareholder_id")).SetValue(QStringLiteral("77"));
        row->FieldByName(QStringLiteral("sh_dtl_code")).SetValue(QStringLiteral("s1"));
        return row;
    }

    // A NULL column reads as an empty text, so a column that was never written matches an expected
    // empty string.
    QString Column(const TDataSet& row, const char* column) { return row.FieldByName(QLatin1String(column)).AsString(); }

    // The folder is deleted together with the fixture. The tables are locals of the test body and
    // are destroyed before it, so their files are closed by then.
    QTemporaryDir folder;
    int files = 0;
};

TEST_F(ImportDbfToZeltOrder62Test, AShareholderTakesHisQuestionnairePhoneDocumentRequisitesAndExemption)
{
    // Values match the field names by position. BENEFIC, the fourteenth, is left empty on purpose:
    // the payee then falls back to the client's name, with the branch from OPER_NAME added to it.
    const auto source = DbfRecord(
        {QStringLiteral("name"), QStringLiteral("Type"), QStringLiteral("TAX_TYPE"), QStringLiteral("Country"),
         QStringLiteral("Adres"), QStringLiteral("Depo_Type"), QStringLiteral("Phone"), QStringLiteral("docum"),
         QStringLiteral("Ser"), QStringLiteral("NNDoc"), QStringLiteral("BANK_NAME"), QStringLiteral("Bank_BIK"),
         QStringLiteral("Bank_ACC"), QStringLiteral("BENEFIC"), QStringLiteral("OPER_NAME"), QStringLiteral("tax_exempt"),
         QStringLiteral("tax_doc")},
        {QStringLiteral("Петров Петр"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("RUS"),
         QStringLiteral("Тверь"), QStringLiteral("2"), QStringLiteral("222"), QStringLiteral("1"),
         QStringLiteral("28 01"), QStringLiteral("654321"), QStringLiteral("Банк"), QStringLiteral("042809679"),
         QStringLiteral("40817810"), QString(), QStringLiteral("Доп. офис"), QStringLiteral("Y"),
         QStringLiteral("Справка")});
    // The record is dereferenced in every call below, so the test has to stop here if the table
    // did not open.
    ASSERT_NE(source, nullptr);
    const auto shareholder = Shareholder();
    // The detail datasets start without rows, so the rows read at the end were appended by the
    // mapper. They need the columns the mapper fills, including the link to the shareholder.
    const auto phones = MapperRows({QStringLiteral("phone_id"), QStringLiteral("ol_shareholder_id"),
                                      QStringLiteral("person_type"), QStringLiteral("phone_type"),
                                      QStringLiteral("phone_num")});
    const auto docs = MapperRows({QStringLiteral("person_reg_doc_id"), QStringLiteral("ol_shareholder_id"),
                                    QStringLiteral("person_type"), QStringLiteral("doc_type"), QStringLiteral("doc_ser"),
                                    QStringLiteral("doc_num"), QStringLiteral("doc_type_name")});
    const auto exempts = MapperRows({QStringLiteral("ol_tax_exempt_id"), QStringLiteral("ol_shareholder_id"),
                                       QStringLiteral("tax_document_type_code"), QStringLiteral("narrative")});
    // The transit type affects how the bank requisites are handled, so it is set before the
    // mapping starts. The empty type stands for a list that is not a registrar's.
    mapper.SetTranzitType(QString());
    mapper.DbfAnketaToOrder62(*source, *shareholder);
    mapper.DbfPhoneToOrder62(*source, *phones, *shareholder);
    mapper.DbfPersonRegDocToOrder62(*source, *docs, *shareholder);
    EXPECT_TRUE(mapper.DbfTaxExemptToOrder62(*source, *exempts, *shareholder));
    const auto bankRows = MapperRows({QStringLiteral("ol_shareholder_id")});
    mapper.DbfBanksToOrder62(*source, *shareholder, *bankRows);
    EXPECT_EQ(bankRows->RecordCount(), 0) << "ruble requisites are the shareholder's own columns";

    // The columns are collected in a fixed order and compared as one list, so a failure shows all
    // of them together. A column added here needs its value at the same position in the expected
    // list.
    QStringList got;
    for (const char* column : {"sh_dtl_code", "individual_or_entity", "short_name", "nationality", "post_country",
                               "post_name", "account_type", "account_code", "tax_status_code", "tax_exempt_indicator",
                               "payment_from_nominee", "ZQ_OWN_STATUS", "ZQ_TAX_TYPE", "ZQ_ACC_TYPE", "bank_name",
                               "ruic", "pay_account_code", "pay_name"})
        got << Column(*shareholder, column);
    // Several values are derived. The code s1 becomes "S1", Depo_Type "2" gives account type "03",
    // and the two joined by an underscore make the account code "S1_03". TYPE "1" with TAX_TYPE
    // "1" gives tax type "5". The missing payee gives "Петров Петр, Доп. офис".
    EXPECT_EQ(got, (QStringList{QStringLiteral("S1"), QStringLiteral("INDV"), QStringLiteral("Петров Петр"),
                                QStringLiteral("RU"), QStringLiteral("RU"), QStringLiteral("Петров Петр"),
                                QStringLiteral("03"), QStringLiteral("S1_03"), QStringLiteral("1"), QStringLiteral("Y"),
                                QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1"),
                                QStringLiteral("Банк"), QStringLiteral("042809679"), QStringLiteral("40817810"),
                                QStringLiteral("Петров Петр, Доп. офис")}));
    // The text is four columns run together: shareholder id 77, person type O2, phone type BIZZ
    // and number 222. The id shows that the phone is linked to the row from Shareholder.
    phones->First();
    EXPECT_EQ(Column(*phones, "ol_shareholder_id") + Column(*phones, "person_type") + Column(*phones, "phone_type") +
                  Column(*phones, "phone_num"),
              QStringLiteral("77O2BIZZ222"));
    // The client is a resident individual with a series and number of digits, so docum "1" becomes
    // "21". The series keeps its inner space.
    docs->First();
    EXPECT_EQ(Column(*docs, "person_type") + QLatin1Char(':') + Column(*docs, "doc_type") + QLatin1Char(':') +
                  Column(*docs, "doc_ser") + QLatin1Char(':') + Column(*docs, "doc_num"),
              QStringLiteral("O2:21:28 01:654321"));
    // The text of tax_doc goes into the narrative as it is, under the document type OTHR.
    exempts->First();
    EXPECT_EQ(Column(*exempts, "tax_document_type_code") + QLatin1Char(':') + Column(*exempts, "narrative"),
              QStringLiteral("OTHR:Справка"));
}

// The first table lacks tax_doc, so the call answers false, and the mapper remembers it. The
// second table has both fields and is refused all the same, because the decision holds for the
// life of the mapper.
TEST_F(ImportDbfToZeltOrder62Test, WithoutTheExemptionFieldsNoExemptionIsWrittenForTheWholeRun)
{
    const auto exempts = MapperRows({QStringLiteral("ol_tax_exempt_id"), QStringLiteral("ol_shareholder_id"),
                                       QStringLiteral("tax_document_type_code"), QStringLiteral("narrative")});
    const auto without = DbfRecord({QStringLiteral("name"), QStringLiteral("tax_exempt")},
                                   {QStringLiteral("Первый"), QStringLiteral("Y")});
    const auto with = DbfRecord({QStringLiteral("name"), QStringLiteral("tax_exempt"), QStringLiteral("tax_doc")},
                                {QStringLiteral("Второй"), QStringLiteral("Y"), QStringLiteral("Справка")});
    const auto first = Shareholder();
    EXPECT_FALSE(mapper.DbfTaxExemptToOrder62(*without, *exempts, *first));
    const auto second = Shareholder();
    EXPECT_FALSE(mapper.DbfTaxExemptToOrder62(*with, *exempts, *second));
    EXPECT_EQ(exempts->RecordCount(), 0);
    // A refused call leaves the shareholder alone too: no exemption row appears and the indicator
    // is not set, although the record says "Y".
    EXPECT_EQ(Column(*second, "tax_exempt_indicator"), QString());

    // A run that starts with the fields writes what they say.
    TImportDbfToZelt other;
    // The record and the shareholder are the ones refused above, so the different answer can only
    // come from the state kept in the first mapper.
    EXPECT_TRUE(other.DbfTaxExemptToOrder62(*with, *exempts, *second));
    EXPECT_EQ(exempts->RecordCount(), 1);
}

TEST_F(ImportDbfToZeltOrder62Test, ThePaymentToTheDepositoryNeedsRequisitesOnlyInARegistrarsList)
{
    const auto source = DbfRecord({QStringLiteral("name"), QStringLiteral("BENEFIC"), QStringLiteral("BANK_NAME")},
                                  {QStringLiteral("Клиент"), QStringLiteral("ЗАО \"КВБ\""), QStringLiteral("Банк")});
    // The same record is mapped under two transit types. With the empty one the payee named in
    // BENEFIC sets payment_from_nominee to "Y" and the bank name is not copied. With "4RESTR08"
    // the flag stays unset and the bank name is copied.
    const struct
    {
        const char* tranzitType;
        const char* fromNominee;
        const char* bank;
    } cases[] = {{"", "Y", ""}, {"4RESTR08", "", "Банк"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tranzitType);
        // Each case needs a new row, or a value written in one case could be taken for a result of
        // the next.
        const auto shareholder = Shareholder();
        const auto bankRows = MapperRows({QStringLiteral("ol_shareholder_id")});
        // The mapper is shared by the cases and keeps the last type it was given, so the type must
        // be set before every call that maps the banks.
        mapper.SetTranzitType(QString::fromUtf8(c.tranzitType));
        mapper.DbfBanksToOrder62(*source, *shareholder, *bankRows);
        EXPECT_EQ(Column(*shareholder, "payment_from_nominee"), QString::fromUtf8(c.fromNominee));
        EXPECT_EQ(Column(*shareholder, "bank_name"), QString::fromUtf8(c.bank));
    }
}

} // namespace
