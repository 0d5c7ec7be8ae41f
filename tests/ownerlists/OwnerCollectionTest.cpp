// The owner lists' answers to the owner questionnaires: the nominee holders
// and the uniqueness of an owner's requisites among the other owners.
#include "directories/items/OwnersCollection.h"
#include "ownerlists/OwnerCollectionLoad.h"

#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "directories/items/OwnerListData.h"
#include "editing/checks/SyntaxChecker.h"

#include "../documents/DocumentsTestSupport.h"

#include <QLineEdit>

#include <memory>

namespace {

// Reads the shared checker without emptying it, so a test that checks twice must call
// BeginChecking in between. It also fails the test if an entry is anything but a warning, since a
// repeated requisite is permitted.
QStringList Warnings()
{
    QStringList lines;
    for (const TErrorInfo& error : OrderSyntaxChecker().ListError()) {
        EXPECT_EQ(error.ErrorType(), etWarning);
        lines << error.Description;
    }
    return lines;
}

// The checker is shared by all tests, so its list is emptied before each test and again after it;
// otherwise entries that refer to the edits of a finished test would remain in it.
class OwnerCollection : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OrderSyntaxChecker().BeginChecking();
    }
    void TearDown() override
    {
        OrderSyntaxChecker().BeginChecking();
        DocumentsTest::TearDown();
    }

    // The short name is made from the code, for example "Владелец A1" for A1, and the expected
    // warnings rely on that. A requisite left out is stored as NULL.
    void AddOwner(int id, const char* code, const char* personType, const QString& inn, const QString& iin = QString(),
                  const QString& ogrn = QString())
    {
        Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, short_name, person_type, inn, iin, "
                            "ogrn) values (%1, '%2', 'Владелец %2', '%3', %4, %5, %6)")
                 .arg(id)
                 .arg(QLatin1String(code), QLatin1String(personType), Literal(inn), Literal(iin), Literal(ogrn)));
    }
    // Every document gets the same type, so two documents here can differ only in series and
    // number.
    void AddDocument(int id, int ownerId, const QString& series, const QString& number)
    {
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_ser, "
                            "doc_num) values (%1, %2, 'DO', '21', %3, %4)")
                 .arg(id)
                 .arg(ownerId)
                 .arg(Literal(series), Literal(number)));
    }
    // A null string becomes the SQL null, while an empty but not null one becomes an empty
    // literal. Apostrophes are doubled: 77'01 turns into '77''01', which the database stores as
    // 77'01. The text is copied first because replace changes the string it is called on.
    static QString Literal(const QString& text)
    {
        return text.isNull() ? QStringLiteral("null")
                             : QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
};

// The query must return the legal entity as code and name and leave out the individual.
TEST_F(OwnerCollection, TheNomineeHoldersAreTheLegalEntityOwners)
{
    AddOwner(9001, "H1", "LEGL", QStringLiteral("7701000001"));
    AddOwner(9002, "P1", "INDV", QStringLiteral("770100000002"));
    const std::unique_ptr<TKVBQuery> holders = OpenParamQuery(TOwnerCollection::GetHolderCodeSQL(), {});
    QStringList rows;
    for (; !holders->Eof(); holders->Next())
        rows << holders->FBNS(QStringLiteral("holder_code")) + QLatin1Char('=') + holders->FBNS(QStringLiteral("holder_name"));
    // The test looks for its own row instead of comparing the whole result, so other legal
    // entities in the table do not matter. P1 is searched for in the joined text, so it may not
    // occur in any code or name.
    EXPECT_TRUE(rows.contains(QStringLiteral("H1=Владелец H1")));
    EXPECT_FALSE(rows.join(QLatin1Char(',')).contains(QStringLiteral("P1")));
}

// The wording is spelled out here and not taken from WarningText, so a change there shows up in
// these tests. The two blanks before the word "клиентом" belong to the text.
QString Warning(const char* name, const char* code, const char* requisite, const char* otherName, const char* otherCode)
{
    return QStringLiteral("У клиента \"%1\", [%2] совпадает %3 с  клиентом \"%4\", [%5], это допускается при "
                          "заведении новой анкеты клиента для каждого счета")
        .arg(QString::fromUtf8(name), QLatin1String(code), QString::fromUtf8(requisite), QString::fromUtf8(otherName),
             QLatin1String(otherCode));
}

// Each requisite another owner of the same kind shares is one warning at its
// edit; the stored owner's own row counts for nothing.
TEST_F(OwnerCollection, EveryOtherOwnerWithTheSameRequisiteIsOneWarning)
{
    // A2 shares the INN of A1 and A3 his OGRN. A4 has the same INN but is an individual, so he
    // gives no warning, and nobody else has the IIN 123456.
    AddOwner(9001, "A1", "LEGL", QStringLiteral("7701000001"), QStringLiteral("123456"), QStringLiteral("1027700000001"));
    AddOwner(9002, "A2", "LEGL", QStringLiteral("7701000001"));
    AddOwner(9003, "A3", "LEGL", QStringLiteral("7701000009"), QString(), QStringLiteral("1027700000001"));
    AddOwner(9004, "A4", "INDV", QStringLiteral("7701000001"));
    QLineEdit inn(QStringLiteral("7701000001")), ogrn(QStringLiteral("1027700000001")), iin(QStringLiteral("123456"));

    // A null pointer stands for a requisite that the questionnaire does not have, here the
    // identity document. False means that at least one warning was added.
    EXPECT_FALSE(EditedOwnerRequisitesAreUnique(9001, QStringLiteral("LEGL"), &inn, nullptr, nullptr, &ogrn, &iin));

    EXPECT_EQ(Warnings(), (QStringList{Warning("Владелец A1", "A1", "ИНН", "Владелец A2", "A2"),
                                       Warning("Владелец A1", "A1", "ОГРН", "Владелец A3", "A3")}));
    // The control is known only to the derived error class, hence the cast; ASSERT ends the test
    // before a null pointer would be used.
    const auto* first = dynamic_cast<const TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ResponsibleControls().value(0), &inn);

    // The two warnings of the first check are still in the list and would be counted with the
    // second.
    OrderSyntaxChecker().BeginChecking();
    // The stored INN of 9002 equals that of 9001, but what counts is the text in the edit,
    // 7701000077, which nobody has. The empty OGRN and IIN match nobody.
    QLineEdit otherInn(QStringLiteral("7701000077")), noOgrn, noIin;
    EXPECT_TRUE(EditedOwnerRequisitesAreUnique(9002, QStringLiteral("LEGL"), &otherInn, nullptr, nullptr, &noOgrn, &noIin));
    EXPECT_TRUE(Warnings().isEmpty());
}

// The values are the user's and go to the database as they are: an
// apostrophe is a character of the value, never of the statement.
TEST_F(OwnerCollection, AValueWithAnApostropheIsComparedAsItIs)
{
    // B1 and B2 differ in INN only by the apostrophe, so the warning must name B1 alone.
    AddOwner(9001, "B1", "INDV", QStringLiteral("77'01"));
    AddOwner(9002, "B2", "INDV", QStringLiteral("7701"));
    AddDocument(9101, 9002, QStringLiteral("45'01"), QStringLiteral("123456"));
    QLineEdit inn(QStringLiteral("77'01")), iin(QStringLiteral("' or ''='"));
    // The documents of B2 are opened as if they were those being edited for owner 9003, so that
    // series 45'01 and number 123456 are compared with the stored document of B2.
    auto docs = std::make_unique<TKVBBatchQuery>(db());
    docs->SetSQLText(QStringLiteral("select * from person_reg_docs where person_id = 9002"));
    docs->Open();

    // Owner 9003 is not stored, as with a new client, so his name and code are empty in the
    // warnings. The IIN edit holds quotes and the word "or"; taken as a plain value it equals
    // nobody's IIN.
    EXPECT_FALSE(EditedOwnerRequisitesAreUnique(9003, QStringLiteral("INDV"), &inn, docs.get(), nullptr, nullptr, &iin));

    EXPECT_EQ(Warnings(), (QStringList{Warning("", "", "ИНН", "Владелец B1", "B1"),
                                       Warning("", "", "номер и серия документа", "Владелец B2", "B2")}));
}

// With the directory of owners open, the owners are the ones it holds: a
// client confirmed but not yet written counts with his new requisites, a
// deleted one no more.
TEST_F(OwnerCollection, WithTheDirectoryOpenItsConfirmedAndDeletedClientsCount)
{
    AddOwner(9001, "D1", "LEGL", QStringLiteral("7701000001"));
    AddOwner(9002, "D2", "LEGL", QStringLiteral("7701000002"));
    AddOwner(9003, "D3", "LEGL", QStringLiteral("7701000003"));
    TDBOwnerList directory(db());
    SetCurrentDBOwnerList(&directory);
    // Declared after the directory and therefore destroyed before it, so the shared pointer is
    // taken back while the directory still exists, even when an ASSERT leaves the test early.
    struct Reset
    {
        ~Reset() { SetCurrentDBOwnerList(nullptr); }
    } reset;
    TKVBBatchQuery& owners = *directory.tblOwners();
    ASSERT_TRUE(owners.Locate(QStringLiteral("owner_list_id"), 9002));
    owners.Edit();
    owners.FieldByName(QStringLiteral("inn")).SetAsString(QStringLiteral("7701000001"));
    owners.Post();
    // Takes the posted row over into the directory's collection of owners, which the uniqueness
    // check reads. Nothing has been written to the database at this point.
    directory.RefreshOwnerItem();
    ASSERT_TRUE(owners.Locate(QStringLiteral("owner_list_id"), 9003));
    directory.DeleteOwner();
    QLineEdit inn(QStringLiteral("7701000003")), noOgrn, noIin;
    // The stored 9003 shares the INN, but he is deleted.
    EXPECT_TRUE(EditedOwnerRequisitesAreUnique(9001, QStringLiteral("LEGL"), &inn, nullptr, nullptr, &noOgrn, &noIin));
    // The edited client's requisites were compared on a copy.
    EXPECT_EQ(directory.OwnersCollection().Item(directory.OwnersCollection().IndexOf(9001)).INN,
              QStringLiteral("7701000001"));
    // The same INN that 9001 has stored now also belongs to D2, but only in the open directory, so
    // a warning here proves that the directory was asked.
    inn.setText(QStringLiteral("7701000001"));
    EXPECT_FALSE(EditedOwnerRequisitesAreUnique(9001, QStringLiteral("LEGL"), &inn, nullptr, nullptr, &noOgrn, &noIin));
    EXPECT_EQ(Warnings(), QStringList{Warning("Владелец D1", "D1", "ИНН", "Владелец D2", "D2")});
    // The stored row of D2 still has his old INN, so the warning above cannot have come from the
    // database.
    EXPECT_EQ(Scalar(QStringLiteral("select inn from rd_owner_list where owner_list_id = 9002")).toString(),
              QStringLiteral("7701000002"));
}

// Builds an item without the database. The document type is set only when a number is given, while
// the series is always 4501; an item without a number thus has a series but no comparable
// document.
TOwnerItem Owner(int id, TRegDocType kind, const char* code, const char* inn, const char* ogrn = "",
                 const char* docNum = "", const char* iin = "")
{
    TOwnerItem item(id);
    item.SetValue(kind, QLatin1String(code), QStringLiteral("Клиент ") + QLatin1String(code), QLatin1String(ogrn),
                  QLatin1String(inn), QLatin1String(iin), *docNum ? QStringLiteral("21") : QString(),
                  QStringLiteral("4501"), QLatin1String(docNum), QDateTime());
    return item;
}

// One case of the validator test. The loop takes the second owner as the one named in the
// warnings, so a case that expects any must put the matching owner second.
struct TUniquenessCase
{
    const char* name;
    std::vector<TOwnerItem> owners; // the first is the current owner
    QStringList expected;           // requisite names warned of, in order
};

// The validator's rules on the collection alone: same kind only, OGRN only
// for legal entities, the identity document only for individuals, never the
// current owner (even held twice), and empty values never equal.
TEST(OwnerCollectionValidator, WarnsOfTheRequisitesOfOtherOwnersOfTheSameKind)
{
    // The last case fixes the order of the warnings for one pair of owners: INN, then IIN, then
    // OGRN.
    const std::vector<TUniquenessCase> cases = {
        {"two legal entities with one OGRN",
         {Owner(1, rdtLegl, "L1", "", "1027700000001"), Owner(2, rdtLegl, "L2", "", "1027700000001")},
         {QStringLiteral("ОГРН")}},
        {"two individuals with one OGRN",
         {Owner(1, rdtIndv, "P1", "", "1027700000001"), Owner(2, rdtIndv, "P2", "", "1027700000001")},
         {}},
        {"empty INN never equals",
         {Owner(1, rdtLegl, "L1", ""), Owner(2, rdtLegl, "L2", ""), Owner(3, rdtLegl, "L3", "")},
         {}},
        {"the same INN of another kind",
         {Owner(1, rdtLegl, "L1", "7701"), Owner(2, rdtIndv, "P2", "7701")},
         {}},
        {"the current owner held twice",
         {Owner(1, rdtLegl, "L1", "7701", "102"), Owner(1, rdtLegl, "L1", "7701", "102")},
         {}},
        {"the same document of individuals",
         {Owner(1, rdtIndv, "P1", "", "", "123456"), Owner(2, rdtIndv, "P2", "", "", "123456"),
          Owner(3, rdtIndv, "P3", "", "", "654321")},
         {QStringLiteral("номер и серия документа")}},
        {"INN, IIN and OGRN of one legal entity",
         {Owner(1, rdtLegl, "L1", "7701", "102", "", "55"), Owner(2, rdtLegl, "L2", "7701", "102", "", "55")},
         {QStringLiteral("ИНН"), QStringLiteral("ИИН"), QStringLiteral("ОГРН")}},
    };
    for (const TUniquenessCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrderSyntaxChecker().BeginChecking();
        TOwnerCollection owners;
        // Add returns the new item by reference, and the prepared owner is assigned over it as a
        // whole.
        for (const TOwnerItem& owner : c.owners)
            owners.Add(owner.OwnerListID) = owner;
        const TOwnerItem& current = c.owners.front();
        // The edits stay empty: the values compared are those of the current owner in the
        // collection, and the edits only tell the warnings which control they belong to.
        QLineEdit inn, iin, ogrn, doc;
        const bool unique = TOwnerCollectionValidator(owners, current.OwnerListID)
                                .RequisitesAreUnique(current.PersonType, &inn, &iin, &ogrn, &doc);
        QStringList expected;
        for (const QString& requisite : c.expected) {
            const TOwnerItem& other = c.owners.at(1);
            expected << TOwnerCollectionValidator::WarningText(current.FullName, current.PersonCode, requisite,
                                                               other.FullName, other.PersonCode);
        }
        EXPECT_EQ(Warnings(), expected);
        EXPECT_EQ(unique, expected.isEmpty());
    }
    // This test has no fixture to tidy up after it, and the last case leaves three warnings in the
    // shared checker.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(TOwnerCollectionValidator::WarningText(QStringLiteral("А"), QStringLiteral("1"), QStringLiteral("ИНН"),
                                                     QStringLiteral("Б"), QStringLiteral("2")),
              QStringLiteral("У клиента \"А\", [1] совпадает ИНН с  клиентом \"Б\", [2], это допускается при заведении "
                             "новой анкеты клиента для каждого счета"));
}

// The item's own rules: the OGRN is kept for a legal entity only, and a
// document without a type or number equals nothing.
TEST(OwnerItem, KeepsTheOgrnOfALegalEntityAndComparesOnlyFilledRequisites)
{
    // Both items are given the same OGRN; the kind alone decides whether it is kept.
    const TOwnerItem legal = Owner(1, rdtLegl, "L1", "7701", "102");
    const TOwnerItem person = Owner(2, rdtIndv, "P1", "7701", "102");
    EXPECT_EQ(legal.OGRN, QStringLiteral("102"));
    EXPECT_TRUE(person.OGRN.isEmpty());
    EXPECT_FALSE(person.EqualOGRN(QString()));
    EXPECT_FALSE(legal.EqualINN(QString()));
    EXPECT_TRUE(legal.EqualINN(QStringLiteral("7701")));
    // The legal entity has the series 4501 but neither document type nor number, so even a
    // question with exactly these values is answered with false.
    EXPECT_FALSE(legal.EqualIndvReq(QString(), QStringLiteral("4501"), QString()));
    const TOwnerItem withDoc = Owner(3, rdtIndv, "P3", "", "", "123");
    EXPECT_TRUE(withDoc.EqualIndvReq(QStringLiteral("21"), QStringLiteral("4501"), QStringLiteral("123")));
    EXPECT_FALSE(withDoc.EqualIndvReq(QStringLiteral("21"), QStringLiteral("4502"), QStringLiteral("123")));
    TOwnerCollection owners;
    EXPECT_EQ(owners.IndexOf(5), -1);
    // ItemOf creates the item that IndexOf did not find; the second call finds it again, so the
    // count stays at one.
    owners.ItemOf(5);
    owners.ItemOf(5);
    EXPECT_EQ(owners.Count(), 1);
}

} // namespace
