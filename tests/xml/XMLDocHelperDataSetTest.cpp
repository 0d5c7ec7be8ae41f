/*
 * Moves database rows into XML elements and back, and runs typed lookups against the same table.
 * An open query is either written out by AddNodesFromDS or edited from a document by
 * ReplDSFromNodes, with a list of field names that a flag turns into the fields to take or the
 * fields to leave out. The lookups receive no connection and depend on DU being set beforehand.
 */
#include "TestDatabase.h"
#include "XmlTestSupport.h"

#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/orm/CoreDB.h"
#include "core/orm/CoreDBAttributes.h"
#include "xml/RepositoryLookups.h"
#include "xml/XMLDocHelper.h"

#include <gtest/gtest.h>

namespace {

// Rows of every kind of column the formats write, one of them with NULLs.
class XMLDocHelperDataSet : public DatabaseTest
{
protected:
    QString Schema() const override
    {
        return QStringLiteral(
            "create table payments (id integer primary key, name varchar(20), amount numeric(12,2), rate float8,"
            " paid date, stamp timestamp, note varchar(20));"
            "insert into payments values (1, 'Оплата & сбор', 12.50, 0.25, '2024-03-05', '2024-03-05 10:11:12', null);");
    }

    // The query comes back open, and the caller owns it.
    std::unique_ptr<TKVBQuery> OpenPayments(const QString& sql = QStringLiteral("select * from payments"))
    {
        auto q = std::make_unique<TKVBQuery>(db());
        q->SetSQLText(sql);
        q->Open();
        return q;
    }
};

TEST_F(XMLDocHelperDataSet, FieldsOfTheRowBecomeChildElements)
{
    // The alias p.name lands in NAME: the part before the dot is dropped and the rest put in upper
    // case. The NAME element already there takes the new value instead of getting a twin, and RATE
    // excludes rate whatever its case.
    auto q = OpenPayments(QStringLiteral("select id, name as \"p.name\", amount, rate, paid, stamp, note from payments"));
    auto doc = DocOf(QStringLiteral("<ROW><NAME>old</NAME></ROW>"));
    doc->AddNodesFromDS(nullptr, *q, {QStringLiteral("id"), QStringLiteral("RATE")}, true, true);
    EXPECT_EQ(NodeXml(doc->Root()),
              QStringLiteral("<ROW><NAME>Оплата &amp; сбор</NAME><AMOUNT>12.5</AMOUNT><PAID>2024-03-05</PAID>"
                             "<STAMP>2024-03-05</STAMP><NOTE/></ROW>"));
    auto named = DocOf(QStringLiteral("<ROW/>"));
    // With false the list says what to write: its order decides the order of the elements, and a
    // repeated name gives two of them.
    named->AddNodesFromDS(nullptr, *q, {QStringLiteral("rate"), QStringLiteral("id"), QStringLiteral("id")}, false);
    EXPECT_EQ(NodeXml(named->Root()), QStringLiteral("<ROW><RATE>0.25</RATE><ID>1</ID><ID>1</ID></ROW>"));
    EXPECT_THROW(named->AddNodesFromDS(nullptr, *q, {QStringLiteral("nosuch")}, false), EDatabaseError);
}

TEST_F(XMLDocHelperDataSet, ChildTextsGoBackIntoTheRowBeingEdited)
{
    auto q = OpenPayments();
    auto doc = DocOf(QStringLiteral("<ROW><ID>7</ID><NAME>Новое</NAME><AMOUNT>3,75</AMOUNT><RATE>1.5</RATE>"
                                    "<PAID>2023-01-02</PAID><STAMP>2023-01-03</STAMP><NOTE></NOTE></ROW>"));
    // The row is put in edit state before its fields are assigned, and Cancel at the end discards
    // the values, so nothing is posted.
    q->Edit();
    doc->ReplDSFromNodes(nullptr, *q, {QStringLiteral("id")}, true, true);
    EXPECT_EQ(q->FieldByName(QStringLiteral("id")).AsInteger(), 1); // excluded
    EXPECT_EQ(q->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Новое"));
    // A decimal comma is accepted and read as a point.
    EXPECT_EQ(q->FieldByName(QStringLiteral("amount")).AsString(), QStringLiteral("3.75"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("rate")).AsFloat(), 1.5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("paid")).AsDateTime().date(), QDate(2023, 1, 2));
    EXPECT_EQ(q->FieldByName(QStringLiteral("stamp")).AsDateTime(), QDateTime(QDate(2023, 1, 3), QTime(0, 0)));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("note")).IsNull());

    // The last argument is false here, and the lower-case element names are found by the
    // lower-case field names.
    auto lower = DocOf(QStringLiteral("<row><name>малые</name><amount>x</amount></row>"));
    lower->ReplDSFromNodes(nullptr, *q, {QStringLiteral("name"), QStringLiteral("rate")}, false, false);
    EXPECT_EQ(q->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("малые"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("rate")).AsFloat(), 1.5); // no element: left alone
    EXPECT_THROW(lower->ReplDSFromNodes(nullptr, *q, {QStringLiteral("amount")}, false, false), EConvertError);
    q->Cancel();
}

// A mapped class of the lookups' test.
class TPaymentRow : public TOrmObject
{
    ZELT_MAPPED_CLASS(TPaymentRow, TOrmObject)
public:
    qint64 ID = 0;
    QString Name;
};

const TRttiClass& TPaymentRow::StaticClass()
{
    // A local static, so the mapping is built at the first call and shared by later ones.
    static const TRttiClass info = TRttiClassOf<TPaymentRow>("TPaymentRow")
                                       .Attributes({TableAttribute("payments")})
                                       .Property("ID", &TPaymentRow::ID, {PrimaryKeyAttribute("id")})
                                       .Property("Name", &TPaymentRow::Name, {ColumnAttribute("name")});
    return info;
}

TEST_F(XMLDocHelperDataSet, TypedLookupsRunOnTheThreadsConnection)
{
    Exec(QStringLiteral("insert into payments (id, name) values (2, 'Б'), (3, 'Б')"));
    TDU du(db());
    DU = &du;
    const std::unique_ptr<TPaymentRow> first =
        First<TPaymentRow>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("id"), 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, QStringLiteral("Оплата & сбор"));
    EXPECT_EQ(First<TPaymentRow>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("id"), 9)), nullptr);
    const auto found = FindByKeys<TPaymentRow>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("name"), QStringLiteral("Б")));
    ASSERT_EQ(found.size(), 2u);
    // The query sets no order for the two rows, so the sum 2 + 3 is checked rather than each ID.
    EXPECT_EQ(found[0]->ID + found[1]->ID, 5);
    DU = nullptr;
}

} // namespace
