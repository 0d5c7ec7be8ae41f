// What the document list reads by: the view of the documents' kinds, written
// again over an earlier one in a database already at the last version, giving
// each kind's code from where its type says, and the list's indexes, made once
// and left alone afterwards; nothing below the version they are written for.
#include "steps/ChainStepTest.h"

#include "updatelib/DocumentListAccess.h"
#include "updatelib/UpdateContext.h"

namespace {

const char* const kListIndexes = "ix_documents_keep_date,ix_documents_keep_id,ix_documents_unread,ix_tranzit_docs_doc";

class DocumentListAccessTest : public ChainStepTest<181>
{
protected:
    QString listIndexes() const
    {
        return Column(QStringLiteral("select indexname from pg_indexes where indexname in ('ix_documents_keep_id', "
                                     "'ix_documents_keep_date', 'ix_documents_unread', 'ix_tranzit_docs_doc') order by 1"));
    }

    // A database the previous build left at the last version: none of the
    // list's indexes, and a view of the kinds that knows no codes.
    void asThePreviousBuildLeftIt()
    {
        Exec(QStringLiteral("drop index if exists ix_documents_keep_id; drop index if exists ix_documents_keep_date; "
                            "drop index if exists ix_documents_unread; drop index if exists ix_tranzit_docs_doc; "
                            "create or replace view v_order_type_codes as select d.doc_id, d.doc_type::citext as doc_type, "
                            "null::citext as order_type_id from documents d"));
    }

    int document(const QString& type)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read) "
                                     "values (timestamp '2024-03-01 10:00:00', '%1', '1', 'EDIT', 'WORK', 'N') returning doc_id")
                          .arg(type))
            .toInt();
    }

    int descriptor(const QString& orderType)
    {
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) select "
                                     "max(order_desc_id) + 1, '%1', 'Y' from order_descriptors returning order_desc_id")
                          .arg(orderType))
            .toInt();
    }
};

TEST_F(DocumentListAccessTest, ADatabaseAtTheLastVersionTakesTheViewAndTheIndexesOnce)
{
    asThePreviousBuildLeftIt();
    ASSERT_EQ(listIndexes(), QString());
    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));

    CreateDocumentListAccess();

    EXPECT_EQ(listIndexes(), QLatin1String(kListIndexes));
    EXPECT_EQ(Scalar(QStringLiteral("select indexdef from pg_indexes where indexname = 'ix_documents_unread'")).toString(),
              QStringLiteral("CREATE INDEX ix_documents_unread ON public.documents USING btree (keep_status, doc_id) "
                             "WHERE ((doc_read)::text = 'N'::text)"));
    const int order = document(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(order).arg(descriptor(QStringLiteral("16"))));
    EXPECT_EQ(Scalar(QStringLiteral("select order_type_id from v_order_type_codes where doc_id = %1").arg(order)).toString(),
              QStringLiteral("16"));

    // A later run finds everything made and leaves it so.
    CreateDocumentListAccess();
    EXPECT_EQ(listIndexes(), QLatin1String(kListIndexes));
}

// Each kind's type and code as the view gives them: an order by its
// descriptor (62 and 63 as type DIRECT), a report by its form, a transit
// document by its latest current copy's descriptor, a repository document by
// its descriptor, a file document by its first file's type, corporate actions
// and advices by their type, any other kind without a code, and a document
// whose descriptor row is missing without one.
TEST_F(DocumentListAccessTest, TheViewGivesEachKindItsCodeFromWhereItsTypeSays)
{
    const int d62 = descriptor(QStringLiteral("62"));
    const int d10 = descriptor(QStringLiteral("10"));
    const int t1 = descriptor(QStringLiteral("T1"));
    const int t2 = descriptor(QStringLiteral("T2"));
    const int r1 = descriptor(QStringLiteral("R1"));

    const int direct = document(QStringLiteral("ORDER"));
    const int order = document(QStringLiteral("ORDER"));
    const int bare = document(QStringLiteral("ORDER"));
    const int report = document(QStringLiteral("REPORT"));
    const int transit = document(QStringLiteral("TRANZIT"));
    const int repository = document(QStringLiteral("REPOZIT"));
    const int files = document(QStringLiteral("FILES"));
    const int action = document(QStringLiteral("CORPACT"));
    const int pattern = document(QStringLiteral("PATTERN"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2), (%3, %4), (%5, null);\n"
                        "insert into reports (doc_id, order_t_id) values (%6, 'INV');\n"
                        "insert into tranzit_docs (doc_id, is_current, order_desc_id, encrypted, delivery_timed_out, store_in_kvb) "
                        "values (%7, 'Y', %8, 'N', 'N', 'N'), (%7, 'Y', %9, 'N', 'N', 'N'), (%7, 'N', %10, 'N', 'N', 'N');\n"
                        "insert into repozit_docs (doc_id, order_desc_id) values (%11, %12);\n"
                        "with f as (insert into files (file_id, file_name, file_type) overriding system value values "
                        "((select coalesce(max(file_id), 0) + 2 from files), 'b', 'SECOND'), "
                        "((select coalesce(max(file_id), 0) + 1 from files), 'a', 'FIRST') returning file_id) "
                        "insert into doc_file (doc_id, file_id, relation_type) select %13, file_id, 'M' from f")
             .arg(direct).arg(d62).arg(order).arg(d10).arg(bare).arg(report).arg(transit).arg(t1).arg(t2).arg(r1)
             .arg(repository).arg(t1).arg(files));

    const struct
    {
        int doc;
        const char* kind;
    } cases[] = {
        {direct, "DIRECT 62"}, {order, "ORDER 10"},       {bare, "ORDER -"},         {report, "REPORT INV"},
        {transit, "TRANZIT T2"}, {repository, "REPOZIT T1"}, {files, "FILES FIRST"}, {action, "CORPACT CORPACT"},
        {pattern, "PATTERN -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select doc_type || ' ' || coalesce(order_type_id, '-') from v_order_type_codes "
                                        "where doc_id = %1")
                             .arg(c.doc))
                      .toString(),
                  QLatin1String(c.kind));
}

class DocumentListAccessBelowItsVersionTest : public ChainStepTest<109>
{
};

TEST_F(DocumentListAccessBelowItsVersionTest, IsLeftToTheRunThatReachesIt)
{
    SetRunRange(QStringLiteral("108"), QStringLiteral("109"));
    CreateDocumentListAccess();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_indexes where indexname in ('ix_documents_keep_id', "
                                    "'ix_documents_keep_date', 'ix_documents_unread', 'ix_tranzit_docs_doc')"))
                  .toInt(),
              0);
}

} // namespace
