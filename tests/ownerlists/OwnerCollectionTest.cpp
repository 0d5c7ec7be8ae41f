// The owner lists' answers to the owner questionnaires: the nominee holders
// and the uniqueness of an owner's requisites among the other owners.
#include "ownerlists/OwnerCollection.h"

#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "editing/checks/SyntaxChecker.h"

#include "../documents/DocumentsTestSupport.h"

#include <QLineEdit>

#include <memory>

namespace {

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

    void AddOwner(int id, const char* code, const char* personType, const QString& inn, const QString& iin = QString(),
                  const QString& ogrn = QString())
    {
        Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, short_name, person_type, inn, iin, "
                            "ogrn) values (%1, '%2', 'Владелец %2', '%3', %4, %5, %6)")
                 .arg(id)
                 .arg(QLatin1String(code), QLatin1String(personType), Literal(inn), Literal(iin), Literal(ogrn)));
    }
    void AddDocument(int id, int ownerId, const QString& series, const QString& number)
    {
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_ser, "
                            "doc_num) values (%1, %2, 'DO', '21', %3, %4)")
                 .arg(id)
                 .arg(ownerId)
                 .arg(Literal(series), Literal(number)));
    }
    static QString Literal(const QString& text)
    {
        return text.isNull() ? QStringLiteral("null")
                             : QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    static QStringList Warnings()
    {
        QStringList lines;
        for (const TErrorInfo& error : OrderSyntaxChecker().ListError()) {
            EXPECT_EQ(error.ErrorType(), etWarning);
            lines << error.Description;
        }
        return lines;
    }
};

TEST_F(OwnerCollection, TheNomineeHoldersAreTheLegalEntityOwners)
{
    AddOwner(9001, "H1", "LEGL", QStringLiteral("7701000001"));
    AddOwner(9002, "P1", "INDV", QStringLiteral("770100000002"));
    const std::unique_ptr<TKVBQuery> holders = OpenParamQuery(TOwnerCollection::GetHolderCodeSQL(), {});
    QStringList rows;
    for (; !holders->Eof(); holders->Next())
        rows << holders->FBNS(QStringLiteral("holder_code")) + QLatin1Char('=') + holders->FBNS(QStringLiteral("holder_name"));
    EXPECT_TRUE(rows.contains(QStringLiteral("H1=Владелец H1")));
    EXPECT_FALSE(rows.join(QLatin1Char(',')).contains(QStringLiteral("P1")));
}

// Each requisite another owner shares is one warning at its edit; the owner's
// own row and empty values count for nothing.
TEST_F(OwnerCollection, EveryOtherOwnerWithTheSameRequisiteIsOneWarning)
{
    AddOwner(9001, "A1", "LEGL", QStringLiteral("7701000001"), QStringLiteral("123456"), QStringLiteral("1027700000001"));
    AddOwner(9002, "A2", "LEGL", QStringLiteral("7701000001"));
    AddOwner(9003, "A3", "LEGL", QStringLiteral("7701000009"), QString(), QStringLiteral("1027700000001"));
    QLineEdit inn(QStringLiteral("7701000001")), ogrn(QStringLiteral("1027700000001")), iin(QStringLiteral("123456"));

    TOwnerCollectionValidator validator(9001);
    EXPECT_FALSE(validator.RequisitesAreUnique(QStringLiteral("LEGL"), &inn, nullptr, nullptr, &ogrn, &iin));

    EXPECT_EQ(Warnings(), (QStringList{QStringLiteral("ИНН \"7701000001\" указан также у владельца \"A2\""),
                                       QStringLiteral("ОГРН \"1027700000001\" указан также у владельца \"A3\"")}));
    const auto* first = dynamic_cast<const TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ResponsibleControls().value(0), &inn);

    OrderSyntaxChecker().BeginChecking();
    QLineEdit otherInn(QStringLiteral("7701000077")), noOgrn, noIin;
    EXPECT_TRUE(TOwnerCollectionValidator(9002).RequisitesAreUnique(QStringLiteral("LEGL"), &otherInn, nullptr, nullptr,
                                                                     &noOgrn, &noIin));
    EXPECT_TRUE(Warnings().isEmpty());
}

// The values are the user's and go to the database as they are: an
// apostrophe is a character of the value, never of the statement.
TEST_F(OwnerCollection, AValueWithAnApostropheIsComparedAsItIs)
{
    AddOwner(9001, "B1", "INDV", QStringLiteral("77'01"));
    AddOwner(9002, "B2", "INDV", QStringLiteral("7701"));
    AddDocument(9101, 9002, QStringLiteral("45'01"), QStringLiteral("123456"));
    QLineEdit inn(QStringLiteral("77'01")), iin(QStringLiteral("' or ''='"));
    auto docs = std::make_unique<TKVBBatchQuery>(db());
    docs->SetSQLText(QStringLiteral("select * from person_reg_docs where person_id = 9002"));
    docs->Open();

    TOwnerCollectionValidator validator(9003);
    EXPECT_FALSE(validator.RequisitesAreUnique(QStringLiteral("INDV"), &inn, docs.get(), nullptr, nullptr, &iin));

    EXPECT_EQ(Warnings(), (QStringList{QStringLiteral("ИНН \"77'01\" указан также у владельца \"B1\""),
                                       QStringLiteral("Документ \"21 45'01 123456\" указан также у владельца \"B2\"")}));
}

} // namespace
