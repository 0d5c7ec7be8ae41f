// Calls of the rights routine sent together: what they leave and raise is what
// the calls one by one leave and raise.
#include "ChainStepTest.h"

#include "DocTypeCodeOutcome.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CategoryDocTypeRights.h"

#include <functional>
#include <vector>

extern "C" void UpdateVersion111();

namespace {

class CategoryDocTypeRightsTest : public ChainStepTest<110>
{
};

// Keeps the three values raw for the joined call and builds the single call's text from escaped
// copies, since replace changes the string it works on. The type Д'Тип, for example, stays as it
// is in the first field but is written 'Д''Тип' in the SQL. The three-argument arg fills all
// places in one pass, so a percent sign inside a value is not taken for a place.
TDocTypeRight right(const char* docType, const char* orderType, const char* category)
{
    const QString t = QString::fromUtf8(docType), o = QString::fromUtf8(orderType), c = QString::fromUtf8(category);
    return {t, o, c,
            QStringLiteral("call p_add_rights('%1', '%2', '%3')")
                .arg(QString(t).replace(QLatin1Char('\''), QStringLiteral("''")),
                     QString(o).replace(QLatin1Char('\''), QStringLiteral("''")),
                     QString(c).replace(QLatin1Char('\''), QStringLiteral("''")))};
}

// Each case runs its list twice from the same preparation, once call by call and once joined, and
// an empty difference means that rows and errors agree.
TEST_F(CategoryDocTypeRightsTest, TogetherTheCallsLeaveAndRaiseWhatTheyDoOneByOne)
{
    // The chain stops at 110, so step 111 is applied here and its results are part of the starting
    // state of the cases.
    RunStep(&UpdateVersion111);
    const struct
    {
        const char* name;
        // The order matters: it decides which ids new rows draw and which calls come before a
        // failing one.
        std::vector<TDocTypeRight> rights;
        // Statements run first, in the same transaction.
        QString before;
    } cases[] = {
        {"new and known codes, categories repeated and none",
         {right("REPOZIT2", "CM001", "rpzDocs"), right("TRANZIT", "ZZ1", "EDODocFlow"), right("TRANZIT", "ZZ1", "edoMarvetRegDocFlow"),
          right("TRANZIT", "ZZ1", "EDODocFlow"), right("REPOZIT2", "ZZ2", ""), right("REPOZIT2", "ZZ2", "RPZDocFlow"),
          right("REPOZIT2", "CM001", "RPZDocFlow"), right("Д'Тип", "ZZ3", "rpzDocs")},
         QStringLiteral("delete from s_users_doc_rights where group_id = (select group_id from s_groups "
                        "where group_name = 'Контролеры') and doc_type_code_rec_id = (select rec_id from "
                        "doc_type_code_reference where doc_type = 'REPOZIT2' and order_type_id = 'CM001')")},
        {"codes and categories compared with letter case",
         {right("tranzit", "zz1", "edodocflow"), right("TRANZIT", "ZZ1", "EDODocFlow")},
         QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('TRANZIT', 'ZZ1')")},
        {"a category that is not there in the middle",
         {right("TRANZIT", "ZZ1", "EDODocFlow"), right("TRANZIT", "ZZ4", "noSuchCategory"), right("TRANZIT", "ZZ5", "EDODocFlow")},
         QString()},
        {"a code that the reference refuses",
         {right("TRANZIT", "ZZ6", "EDODocFlow"), right("Repozit2", "CM001", "rpzDocs")},
         QString()},
    };
    // Must come after the step: building the outcome reads the highest ids of the three tables,
    // and only rows above them count as written by a case. With a highest id of 40, new rows are
    // those from 41 on.
    const TRolledBackOutcome outcome = DocTypeCodeOutcome(db());
    for (const auto& c : cases)
        EXPECT_EQ(outcome.Difference(
                      c.before,
                      [&] {
                          for (const TDocTypeRight& r : c.rights)
                              ExecuteKeptCall(r.call);
                      },
                      [&] { AddDocTypeRightsTogether(c.rights); }),
                  QString())
            << c.name;
    // The first case writes: the piece is not merely given up for the calls.
    EXPECT_EQ(outcome(cases[0].before, true, [&] { AddDocTypeRightsTogether(cases[0].rights); }).left(11),
              QStringLiteral("(no error)\n"));
}

} // namespace
