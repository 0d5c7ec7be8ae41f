// Versions 143 to 148: the pool fields and new formats of orders 19 and 16,
// missed exchange packages, the FATCA/CRS codes and the lock of the background
// sending of one document, unsupported documents, erasing a document with its
// packages, and the settlement-place priorities.
#include "Steps137To148Fixture.h"

// These tests run the update steps 143 to 148 from four starting points in the chain and check the
// formats, locks, rights, document kinds and priorities that they leave. Many of them run a step
// twice or plant rows beforehand, to tell what it adds, what it rewrites and what it leaves alone.
// The fixture EraseDocumentWithPackagesTest goes further: it builds documents, files and packages
// and calls p_erase_document to see which files go with a document. In those tests the order of
// the erasures matters, because a shared package must outlive all but its last document.
extern "C" void UpdateVersion143();
extern "C" void UpdateVersion143_1();
extern "C" void UpdateVersion143_2();
extern "C" void UpdateVersion143_3();
extern "C" void UpdateVersion144();
extern "C" void UpdateVersion145();
extern "C" void UpdateVersion145_1();
extern "C" void UpdateVersion145_2();
extern "C" void UpdateVersion145_3();
extern "C" void UpdateVersion146_2();
extern "C" void UpdateVersion147();
extern "C" void UpdateVersion148();

namespace {

using UpdateVersion143Test = StepsOnChainTest<142>;
using UpdateVersion144Test = StepsOnChainTest<143>;
using UpdateVersion145Test = StepsOnChainTest<144>;
using UpdateVersion147Test = StepsOnChainTest<146>;

// Two questions are answered here: whether the first run repairs rows that are off or out of date,
// and whether the second run then changes nothing.
TEST_F(UpdateVersion143Test, ASecondRunKeepsTheLinksActiveAndAddsNoRows)
{
    // Print form 260 exists with another version; 259 and 263 do not.
    ASSERT_EQ(count(QStringLiteral("rpt_templates where print_form_id in (259, 260, 263)")), 0);
    // With version 10 in place, the step has to update this form and not merely insert the ones
    // that are missing.
    Exec(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (260, '10')"));
    // One of the links is off, one is missing.
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = 193 and print_form_id = 195"));
    // Together with the link of 193 just switched off, this gives the step two inactive links to
    // turn on, one for each print form.
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (517, 150, 'N')"));
    RunStep(&UpdateVersion143);
    EXPECT_EQ(storedVersion(), QStringLiteral("143"));
    // Form 260 went from 10 to 11, and the two that were absent were added with the same version.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || version_cr from rpt_templates where print_form_id in "
                                    "(259, 260, 263) order by 1")),
              QStringLiteral("259:11,260:11,263:11"));
    // A distinct list shows that no flag other than N occurs but hides how many rows there are, so
    // the count of eight follows.
    EXPECT_EQ(Column(QStringLiteral("select distinct isactive from order_descriptors where order_desc_id between 273 and 280")),
              QStringLiteral("N"));
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id between 273 and 280")), 8);
    // NUM is part of the string because the RPT entry is numbered 1 while the other three have 0.
    EXPECT_EQ(sortedColumn(QStringLiteral("select SQL_TYPE || ':' || NUM || ':' || SQL_ID from SQL_descriptors where order_desc_id = "
                                    "277")),
              QStringLiteral("CPY:0:copy10_6,RPT:1:rpt_enc_1,XML:0:xml10_6,X_P:0:report10_6"));
    EXPECT_TRUE(hasColumn(QStringLiteral("order10"), QStringLiteral("pool_order_count")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order19"), QStringLiteral("priority")));

    // The tables in which a second run could leave duplicate rows or changed flags.
    const char* tables[] = {"order_descriptors", "rpt_templates", "rpt_rel_od", "order_views", "SQL_descriptors"};
    QString before;
    for (const char* t : tables)
        before += dump({t});
    // The dump before this run already holds the repaired links, so any flag set back to N would
    // show as a difference.
    RunStep(&UpdateVersion143);
    QString after;
    for (const char* t : tables)
        after += dump({t});
    EXPECT_EQ(after, before);
    EXPECT_EQ(Column(QStringLiteral("select distinct isactive from rpt_rel_od where order_desc_id in (193, 194, 531, 517) "
                                    "and print_form_id in (150, 195)")),
              QStringLiteral("Y"));
    // Four descriptors times two print forms make eight links. With the distinct Y above, this
    // means that all of them exist and are active.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id in (193, 194, 531, 517) and print_form_id in (150, 195)")), 8);
}

// Steps that add a table or a column are repeated here with data in place, since creating the same
// object again would either fail or lose the row.
TEST_F(UpdateVersion143Test, MissedPackagesAndTheTransactionTypeAreAddedOnce)
{
    RunStep(&UpdateVersion143_1);
    RunStep(&UpdateVersion143_2);
    // Written between two runs of 143.2: if the step created the table afresh, the row would be
    // gone and the count below would be 0.
    Exec(QStringLiteral("insert into ed_missed_package (package_date, package_hash) values ('2026-12-01 10:00', 'abc')"));
    RunStep(&UpdateVersion143_2);
    EXPECT_EQ(count(QStringLiteral("ed_missed_package")), 1);
    RunStep(&UpdateVersion143_3);
    RunStep(&UpdateVersion143_3);
    EXPECT_EQ(storedVersion(), QStringLiteral("143.3"));
    EXPECT_TRUE(hasColumn(QStringLiteral("pg_InstToDeliver"), QStringLiteral("transaction_type")));
}

// Both runs come before the checks, so a lock kind or relation added twice would show as a longer
// list.
TEST_F(UpdateVersion144Test, TheDocumentSendLockIsAddedOnceWithItsTwoRelations)
{
    RunStep(&UpdateVersion144);
    RunStep(&UpdateVersion144);
    // The three texts are compared together because they fill neighbouring columns and could
    // easily be swapped.
    EXPECT_EQ(Column(QStringLiteral("select name || ':' || attempt_name || ':' || block_name from lock_types where lock_type = "
                                    "'ONL_SEND_DOC'")),
              QStringLiteral("Фоновая отправка документа:запустить фоновую отправку документа:"
                             "работает фоновая отправка документа"));
    // The "in" with the constant on the left finds the lock on either side of a relation.
    // Background sending appears as the blocking lock for editing and for itself, but there is no
    // relation in which editing blocks sending.
    EXPECT_EQ(Column(QStringLiteral("select attempt_lock || '>' || block_lock from lock_rel where 'ONL_SEND_DOC' in "
                                    "(attempt_lock, block_lock) order by 1")),
              QStringLiteral("DOC_EDIT>ONL_SEND_DOC,ONL_SEND_DOC>ONL_SEND_DOC"));
}

// The presence of the lock kind decides for the relations too: when the kind is found, the step
// adds neither.
TEST_F(UpdateVersion144Test, WithTheLockKindPresentNeitherItNorItsRelationsAreAddedAgain)
{
    // Texts unlike those of the step make an overwrite visible.
    Exec(QStringLiteral("insert into lock_types (lock_type, name, attempt_name, block_name) values ('ONL_SEND_DOC', 'своё', "
                        "'своё', 'своё')"));
    RunStep(&UpdateVersion144);
    EXPECT_EQ(text(QStringLiteral("select name from lock_types where lock_type = 'ONL_SEND_DOC'")), QStringLiteral("своё"));
    // No relation was planted and none may appear, although a database without the lock kind gets
    // two.
    EXPECT_EQ(count(QStringLiteral("lock_rel where 'ONL_SEND_DOC' in (attempt_lock, block_lock)")), 0);
}

TEST_F(UpdateVersion144Test, Step144WidensTheResponseNameButNeverNarrowsIt)
{
    // Makes one of the two columns wider than the step's 50 characters, while the other keeps the
    // width that the chain gave it.
    Exec(QStringLiteral("alter table tranzit_fatca_ticket alter column fatca_response_name type varchar(80)"));
    RunStep(&UpdateVersion144);
    EXPECT_EQ(storedVersion(), QStringLiteral("144"));
    // The untouched column ends at 50, which shows that the step does set the width when the
    // column is not already wider.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                    "current_schema() and table_name = 'tranzit_fatca_anketa' and column_name = "
                                    "'fatca_response_name'"))
                  .toInt(),
              50);
    // The column planted at 80 must keep it: narrowing could fail on longer names already stored.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                    "current_schema() and table_name = 'tranzit_fatca_ticket' and column_name = "
                                    "'fatca_response_name'"))
                  .toInt(),
              80);
    EXPECT_EQ(Column(QStringLiteral("select order_type_id || ':' || doc_type || ':' || in_use from order_codes where "
                                    "order_type_id in ('FATCA', 'FAINF') order by 1")),
              QStringLiteral("FAINF:TRANZIT:Y,FATCA:TRANZIT:Y"));
    EXPECT_EQ(count(QStringLiteral("lock_types where lock_type = 'ONL_SEND_DOC'")), 1);
}

// The steps run as a pair and then again as a pair, so 144 also meets the rows that 146.2 has
// left.
TEST_F(UpdateVersion144Test, ReportRightsGoToTheReportsCategoryAndTheFourGroupsOnce)
{
    RunStep(&UpdateVersion144);
    RunStep(&UpdateVersion146_2);
    RunStep(&UpdateVersion144);
    RunStep(&UpdateVersion146_2);
    for (const char* code : {"NFX35", "NFX36", "MS218"}) {
        // Used below as a scalar subquery, which PostgreSQL rejects when it returns more than one
        // row. A doubled report code would therefore disturb the later queries as well as the
        // count.
        const QString reference =
            QStringLiteral("(select rec_id from doc_type_code_reference where doc_type = 'REPORT' and order_type_id = '%1')")
                .arg(QLatin1String(code));
        EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where doc_type = 'REPORT' and order_type_id = '%1'")
                            .arg(QLatin1String(code))),
                  1)
            << code;
        // The exact string means one category and one link to it, as a second link would repeat
        // the name after a comma.
        EXPECT_EQ(Column(QStringLiteral("select c.code from doc_category_doc_type_codes l join doc_categories c on "
                                        "c.doc_category_id = l.doc_category_id where l.doc_type_code_rec_id = %1")
                             .arg(reference)),
                  QStringLiteral("kvbReports"))
            << code;
        // Joined to s_groups by id, so a right for a group that does not exist would not appear in
        // this list.
        EXPECT_EQ(Column(QStringLiteral("select g.group_name from s_users_doc_rights r join s_groups g on g.group_id = "
                                        "r.group_id where r.doc_type_code_rec_id = %1 order by 1")
                             .arg(reference)),
                  QStringLiteral("Администраторы,Все категории документов,Все разрешения,Контролеры"))
            << code;
    }
}

// Unlike the lock kind of step 144, this row belongs to the step: changes made to it are
// overwritten on the next run.
TEST_F(UpdateVersion145Test, TheUnsupportedDocumentKindIsWrittenAndRewritten)
{
    const QString kind = QStringLiteral("select description || ':' || filtered from doc_types where doc_type = 'UNSPPRTD'");
    // The kind must be missing at first, so that the row found later is known to come from the
    // steps.
    ASSERT_EQ(text(kind), QStringLiteral("<no row>"));
    RunStep(&UpdateVersion145);
    RunStep(&UpdateVersion145_1);
    RunStep(&UpdateVersion145_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("145.2"));
    EXPECT_EQ(text(kind), QStringLiteral("Неподдерживаемый тип документа:0"));
    // A row changed since is written again.
    Exec(QStringLiteral("update doc_types set description = 'старое', filtered = 1 where doc_type = 'UNSPPRTD'"));
    // Both the description and the filter flag were changed, and both must be restored.
    RunStep(&UpdateVersion145_2);
    EXPECT_EQ(text(kind), QStringLiteral("Неподдерживаемый тип документа:0"));
    // Tells a rewrite from an insert: a new row beside the changed one would make the count 2.
    EXPECT_EQ(count(QStringLiteral("doc_types where doc_type = 'UNSPPRTD'")), 1);
}

// Erasing documents: a sent package shared by two documents, a received
// package shared by two documents, and a document with a package of its own.
class EraseDocumentWithPackagesTest : public StepsOnChainTest<144>
{
protected:
    // Returns the id that the database assigned, which the tests need for linking. The name goes
    // into the SQL text as it is, so it must not contain an apostrophe.
    int file(const char* name) const
    {
        return Scalar(QStringLiteral("insert into files (file_name) values ('%1') returning file_id").arg(QLatin1String(name)))
            .toInt();
    }
    // All test documents have the same type, so differences in what is erased come from their
    // files and packages alone.
    int document() const
    {
        return Scalar(QStringLiteral("insert into documents (doc_type) values ('ORDER') returning doc_id"))
            .toInt();
    }
    // Ties a file to a document directly. Packages are not attached this way: they are linked to
    // the files they contain, and the procedure has to find them through those.
    void attach(int doc, int fileId) const
    {
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'ORDER_XML')").arg(doc).arg(fileId));
    }
    bool fileExists(int fileId) const { return count(QStringLiteral("files where file_id = %1").arg(fileId)) == 1; }
};

// The sent package is shared by a and b, while c has one to itself. Erasing a, then c, then b
// covers a package that stays, one that goes at once and one that goes with its last document.
TEST_F(EraseDocumentWithPackagesTest, ASharedSentPackageStaysAndAnOwnOneGoes)
{
    // Has to come before the calls below, so that they use the procedure as step 145.3 leaves it.
    RunStep(&UpdateVersion145_3);
    const int a = document(), b = document(), c = document();
    const int fa = file("a.xml"), fb = file("b.xml"), fc = file("c.xml");
    const int shared = file("shared.zip"), own = file("own.zip");
    attach(a, fa);
    attach(b, fb);
    attach(c, fc);
    // In file_file the package is file1 and its content file2. Qt replaces all places of a
    // numbered marker with one argument, so the doubled %1 puts shared into two rows: shared with
    // fa, shared with fb, and own with fc.
    Exec(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (%1, %2, 'PED'), (%1, %3, 'PED'), "
                        "(%4, %5, 'PED')")
             .arg(shared)
             .arg(fa)
             .arg(fb)
             .arg(own)
             .arg(fc));

    // The file of a goes, but the package still contains the file of b and therefore has to stay.
    Exec(QStringLiteral("call p_erase_document(%1)").arg(a));
    EXPECT_EQ(count(QStringLiteral("documents where doc_id = %1").arg(a)), 0);
    EXPECT_FALSE(fileExists(fa));
    EXPECT_TRUE(fileExists(shared));
    EXPECT_TRUE(fileExists(fb));
    // Only the link to the erased file may disappear. Losing the other one as well would cut b off
    // from its package.
    EXPECT_EQ(Column(QStringLiteral("select file2_id from file_file where file1_id = %1").arg(shared)), QString::number(fb));

    // Nothing but fc was in this package, so it is erased in the same call as the document.
    Exec(QStringLiteral("call p_erase_document(%1)").arg(c));
    EXPECT_FALSE(fileExists(fc));
    EXPECT_FALSE(fileExists(own));
    // The last document of the shared package takes it along.
    Exec(QStringLiteral("call p_erase_document(%1)").arg(b));
    EXPECT_FALSE(fileExists(shared));
    // All three links are gone, one with each erased document, and none is left pointing at a
    // deleted file.
    EXPECT_EQ(count(QStringLiteral("file_file")), 0);
}

// Received packages are recorded in imp_packages and imp_files instead of file_file, so they
// follow a separate path through the procedure.
TEST_F(EraseDocumentWithPackagesTest, AReceivedPackageStaysWhileAnotherDocumentCameInIt)
{
    RunStep(&UpdateVersion145_3);
    const int a = document(), b = document();
    // Document a gets two files from the package, so the test also covers several files of one
    // document leaving together.
    const int fa1 = file("a1.xml"), fa2 = file("a2.xml"), fb = file("b.xml"), package = file("in.zip");
    attach(a, fa1);
    attach(a, fa2);
    attach(b, fb);
    // The package row points to the archive's own file, and its new id is needed for the content
    // rows below. No import is given, as import_id is null.
    const int pkg = Scalar(QStringLiteral("insert into imp_packages (import_id, file_id) values (null, %1) returning package_id")
                               .arg(package))
                        .toInt();
    // The marker %1 stands for the package in all three rows, and the remaining arguments are the
    // files of a and b.
    Exec(QStringLiteral("insert into imp_files (package_id, file_id) values (%1, %2), (%1, %3), (%1, %4)")
             .arg(pkg)
             .arg(fa1)
             .arg(fa2)
             .arg(fb));

    // Both files of a must go while the archive remains, because fb in it belongs to b.
    Exec(QStringLiteral("call p_erase_document(%1)").arg(a));
    EXPECT_FALSE(fileExists(fa1));
    EXPECT_FALSE(fileExists(fa2));
    EXPECT_TRUE(fileExists(package));
    // Two of the three content rows are removed, which leaves the one for b.
    EXPECT_EQ(Column(QStringLiteral("select file_id from imp_files where package_id = %1").arg(pkg)), QString::number(fb));

    // No document is left that came in this package, so its archive, its own row and its content
    // rows all have to go.
    Exec(QStringLiteral("call p_erase_document(%1)").arg(b));
    EXPECT_FALSE(fileExists(package));
    EXPECT_EQ(count(QStringLiteral("imp_packages")), 0);
    EXPECT_EQ(count(QStringLiteral("imp_files")), 0);
}

TEST_F(UpdateVersion147Test, TerminalReportsAndSettlementPlacePrioritiesOf147And148)
{
    // Written without the flag and the settlement place, so the row shows what step 148 makes of
    // an existing priority.
    Exec(QStringLiteral("insert into settl_places_priorities (exec_priority, name) values ('0001', 'первый')"));
    Exec(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values ('35', 'MS035')"));
    RunStep(&UpdateVersion147);
    // Step 147 must delete the planted report row, whatever order type it was entered for.
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'MS035'")), 0);
    RunStep(&UpdateVersion148);
    RunStep(&UpdateVersion148);
    EXPECT_EQ(storedVersion(), QStringLiteral("148"));
    // There is still a single row after two runs. Its flag reads Y and its settlement place is
    // null, shown as a dash.
    EXPECT_EQ(Column(QStringLiteral("select exec_priority || ':' || in_use || ':' || coalesce(settl_place_id::text, '-') from "
                                    "settl_places_priorities")),
              QStringLiteral("0001:Y:-"));
    // The priority code alone is no longer the key.
    Exec(QStringLiteral("insert into settl_places_priorities (exec_priority, settl_place_id) values ('0001', 5)"));
    // By now two rows share the code 0001, and the flag of either may not be set to X.
    EXPECT_EQ(serverError(QStringLiteral("update settl_places_priorities set in_use = 'X'")),
              QStringLiteral("new row for relation \"settl_places_priorities\" violates check constraint "
                             "\"chk_settl_places_priorities_in_use\""));
    EXPECT_EQ(Column(QStringLiteral("select description || ':' || version from o_rep_forms where rep_form = 'L' and order_type = "
                                    "'40'")),
              QStringLiteral("Передача информации об остатках ценных бумаг по индивидуальному счету в ICSD:1"));
    // The report is stored without an order type, and coalesce turns that null into a dash so that
    // it can be told from a missing row.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(order_type_id, '-') from terminal_reports where report_form = 'IS4BL'")),
              QStringLiteral("-"));
}

} // namespace
