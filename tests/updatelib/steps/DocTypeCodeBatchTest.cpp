// Document-type codes, links and grants sent together: what they leave and
// raise is what the calls one by one leave and raise.
#include "ChainStepTest.h"

#include "DocTypeCodeOutcome.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"

#include <vector>

namespace {

// The tests describe a series of writes once, as a list of TCall, and play it in two ways:
// directly, function by function, and through a TDocTypeCodeBatch. Both start from a database at
// version 110, and their rows and errors are then compared.
class DocTypeCodeBatchTest : public ChainStepTest<110>
{
};

// One call: a code added (with its name), a category linked to a code, or a
// code granted to groups.
struct TCall
{
    // Selects which of the fields below are used; the document type and order type serve all three
    // kinds.
    enum { Code, Link, Grant } kind;
    QString docType;
    QString orderType;
    // Holds the name for Code and the category's code for Link; a Grant leaves it empty.
    QString nameOrCategory;
    // Read for Grant only.
    QStringList groups;
};

TCall code(const char* docType, const char* orderType, const QString& name = QString())
{
    return {TCall::Code, QString::fromUtf8(docType), QString::fromUtf8(orderType), name, {}};
}

// The category comes first here, as in LinkDocCategoryToDocTypeCode, but is stored after the two
// codes.
TCall link(const char* category, const char* docType, const char* orderType)
{
    return {TCall::Link, QString::fromUtf8(docType), QString::fromUtf8(orderType), QString::fromUtf8(category), {}};
}

TCall grant(const char* docType, const char* orderType, const QStringList& groups = StandardRightsGroups())
{
    return {TCall::Grant, QString::fromUtf8(docType), QString::fromUtf8(orderType), QString(), groups};
}

// The yardstick of the comparison: it runs the calls in list order, so an error stops the list at
// the call that raised it.
void oneByOne(const std::vector<TCall>& calls)
{
    for (const TCall& c : calls) {
        if (c.kind == TCall::Code)
            AddDocTypeCodeReference(c.docType, c.orderType, c.nameOrCategory);
        else if (c.kind == TCall::Link)
            LinkDocCategoryToDocTypeCode(c.nameOrCategory, c.docType, c.orderType);
        else
            GrantDocTypeCodeToGroups(c.docType, c.orderType, c.groups);
    }
}

// Must map the kinds exactly as oneByOne does, or the comparison would be between different work.
// The caller decides whether to run the batch or only read its text.
TDocTypeCodeBatch batchOf(const std::vector<TCall>& calls)
{
    TDocTypeCodeBatch batch;
    for (const TCall& c : calls) {
        if (c.kind == TCall::Code)
            batch.AddCode(c.docType, c.orderType, c.nameOrCategory);
        else if (c.kind == TCall::Link)
            batch.Link(c.nameOrCategory, c.docType, c.orderType);
        else
            batch.Grant(c.docType, c.orderType, c.groups);
    }
    return batch;
}

TEST_F(DocTypeCodeBatchTest, TogetherTheCallsLeaveAndRaiseWhatTheyDoOneByOne)
{
    // Besides two ordinary groups, the list has a null name, a group that does not exist, and the
    // first group again in lower case.
    const QStringList someGroups{QStringLiteral("Контролеры"), QString(), QStringLiteral("Нет такой группы"),
                                 QStringLiteral("Администраторы"), QStringLiteral("контролеры")};
    // The cases differ in whether the calls can be joined at all, so each states what is expected
    // of the joined text as well as its calls.
    const struct
    {
        const char* name;
        std::vector<TCall> calls;
        // Statements run first, in the same transaction.
        QString before;
        // "alone": the piece itself does what the calls do; "none": the calls
        // run one by one; "fails": it fails, and the calls run one by one.
        const char* piece;
    } cases[] = {
        {"new and known codes, repeated, in other letter case, with and without a code",
         {code("TRANZIT", "ZZ1"), code("REPORT", "ZZ2", QStringLiteral("Отчёт 'ZZ2'")), link("EDODocFlow", "TRANZIT", "ZZ1"),
          link("edoMarvetRegDocFlow", "TRANZIT", "ZZ1"), grant("TRANZIT", "ZZ1"), code("TRANZIT", "ZZ1", QStringLiteral("x")),
          link("edodocflow", "tranzit", "zz1"), link("noSuchCategory", "TRANZIT", "ZZ1"), link("rpzDocs", "REPORT", "ZZ3"),
          grant("REPORT", "ZZ2", someGroups), grant("", "ZZ2"), grant("REPORT", "ZZ2"), code("ZZTYPE", ""),
          link("rpzDocs", "ZZTYPE", ""), grant("ZZTYPE", ""), code("REPOZIT2", "CM001"), link("RPZDocFlow", "REPOZIT2", "CM001"),
          grant("REPOZIT2", "CM001")},
         // A reference stored with an empty code stands for the kind without one.
         QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('ZZTYPE', '');"
                        "delete from s_users_doc_rights where group_id = (select group_id from s_groups "
                        "where group_name = 'Контролеры') and doc_type_code_rec_id = (select rec_id from "
                        "doc_type_code_reference where doc_type = 'REPOZIT2' and order_type_id = 'CM001')"),
         "alone"},
        {"a code added again in another letter case",
         {code("TRANZIT", "ZZ1"), code("tranzit", "zz1"), grant("tranzit", "ZZ1")},
         QString(), "none"},
        {"a code linked and granted before it is added",
         {link("rpzDocs", "TRANZIT", "ZZ7"), grant("TRANZIT", "ZZ7"), code("TRANZIT", "ZZ7"), link("EDODocFlow", "TRANZIT", "ZZ7")},
         QString(), "none"},
        {"a code that the reference refuses",
         {code("TRANZIT", "ZZ8"), grant("TRANZIT", "ZZ8"), code("TRANZIT", "ZZ9", QString(201, QLatin1Char('n')))},
         QString(), "fails"},
    };
    // Takes the highest ids before any case has written, so that rows already there are left out
    // of the compared state.
    const TRolledBackOutcome outcome = DocTypeCodeOutcome(db());
    for (const auto& c : cases) {
        // This check holds for every case, whichever way Run gets the work done.
        EXPECT_EQ(outcome.Difference(c.before, [&] { oneByOne(c.calls); }, [&] { batchOf(c.calls).Run(); }), QString())
            << c.name;
        // The text must be empty exactly for "none". A "fails" case still has to produce text: the
        // 201-letter name is refused when the text runs, not while it is being built.
        const QString piece = batchOf(c.calls).Plpgsql();
        EXPECT_EQ(piece.isEmpty(), qstrcmp(c.piece, "none") == 0) << c.name;
        // Runs the text without Run, so calls made one by one cannot hide a fault in it. The text
        // is followed directly by "end", so it has to finish its own last statement and line.
        if (qstrcmp(c.piece, "alone") == 0)
            EXPECT_EQ(outcome.Difference(c.before, [&] { oneByOne(c.calls); },
                                         [&] { ExecuteStatement(QStringLiteral("do $piece$\nbegin\n%1end\n$piece$").arg(piece)); }),
                      QString())
                << c.name << ": the piece alone";
    }
}

} // namespace
