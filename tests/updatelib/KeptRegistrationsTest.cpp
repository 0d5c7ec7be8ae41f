/*
 * Each case runs a registration routine twice on the same starting rows, first statement by
 * statement and then with its statements kept, and compares the two outcomes. The fixture's `run`
 * does this inside a transaction that it rolls back, reading the tables through `state` and the
 * sequences through `lastIds` before and after. Both runs share `m_productIdBase`, which has to be
 * set before `state` is called, because product rows are numbered from it. The first test takes
 * routines that succeed and compares rows and drawn ids; the second takes routines that fail and
 * compares the failure text and the ids.
 */
#include "QueryRows.h"
#include "steps/ChainStepTest.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/Repozit2Messages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

namespace {

// The registration routines while a step keeps its statements (as the step
// loop runs them) against the same routines run statement by statement: the
// rows they leave, the ids they draw and the failure they raise are the same,
// and what they do waits for the kept statements instead of asking the
// database on its own. A database the real chain has taken to version 129,
// with rows of the tests' own beside the chain's.
class KeptRegistrationsTest : public ChainStepTest<129>
{
protected:
    // The rows come in pairs: 9272 (active) is the source and 9273 (inactive) the destination of
    // the copies, while 9301 (active) has no version yet and 9302 (inactive) already has version
    // 9802 with print form 9088 linked under it. Changing a row here can turn a case that expects
    // a change into one that finds nothing to do, or the reverse.
    void SetUp() override
    {
        ChainStepTest<129>::SetUp();
        // A skip or a fatal assertion in the base SetUp only returns from that function, so
        // without this check the inserts would go on against a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both descriptors have a check of the same field, deal_num and DEAL_NUM, differing in
        // case and in their other values, so a copy meets a row of the destination's own;
        // deal_date is only at the source.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name) values ('T19/0', 'Поставка'), ('TSTADVICE', 'Уведомление');"
            "insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive, xml_template_id) values"
            " (9272, 'T19/0', 'order190', 'Y', -1), (9273, 'T19/0', 'order190', 'N', -1),"
            " (9301, 'TSTADVICE', 'ol_advice', 'Y', -1), (9302, 'TSTADVICE', 'ol_advice', 'N', -1);"
            "insert into order_views (order_desc_id, editor_uid, page_number) values (9273, 'regform', 0), (9272, 'matching', 5);"
            "insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (9273, 'xml190_7', 'XML', 0);"
            "insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values"
            " (9272, '1', 'deal_num', 'Y', 16, 'Сделка'), (9272, '1', 'deal_date', 'Y', 10, 'Дата'),"
            " (9273, '1', 'DEAL_NUM', 'N', 8, 'Своя');"
            "insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) values"
            " (9272, '1', 'section_code', true, 17, 'Раздел'), (9273, '1', 'sec_c', false, 12, 'Бумага');"
            "insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) values"
            " ('TST_OLD', '<old/>', 1, '1'), ('TST190', '<t/>', 10, '10');"
            "insert into rpt_templates (print_form_id) values (9088);"
            "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (9802, 9302, 1);"
            "insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) values (9302, 9088, 'Y', 9802);"
            "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) values (9302, 'history', 3, 9802)"));
    }

    // The rows of the registration tables that the tests' routines may touch.
    QStringList state() const
    {
        // A write to a table outside this list is neither compared nor counted as a change, so a
        // case for a routine that touches another table needs that table added here.
        static const char* const tables[] = {"order_descriptors", "order_views",  "SQL_descriptors", "order_checks",
                                             "sec_checks",        "xml_templates", "doc_versions",   "rpt_rel_od",
                                             "rpz2_product_type"};
        QStringList all;
        // A template's id is the sequence's, which a rollback does not take
        // back: rows name a template by its name and version instead.
        const QString templateRef = QStringLiteral(
            "coalesce((select x.xml_template_name || '/' || x.xml_template_version from xml_templates x "
            "where x.xml_template_id = t.xml_template_id), t.xml_template_id::text)");
        // Ids drawn from a sequence differ between two runs that do the same work, so they are
        // taken out of the row text or replaced. With a base of 40, product 42 reads as "new 2"
        // and product 40 stays "40". In `||` on jsonb the right side wins, which is how the
        // replaced value takes the place of the column's own.
        for (const char* table : tables) {
            const QString name = QLatin1String(table);
            // A product's new id counts from the highest one before the run.
            const QString row = name == QLatin1String("xml_templates")
                                    ? QStringLiteral("to_jsonb(t) - 'xml_template_id'")
                                : name == QLatin1String("rpz2_product_type")
                                    ? QStringLiteral("to_jsonb(t) || jsonb_build_object('id', case when t.id > %1 then "
                                                     "'new ' || (t.id - %1) else t.id::text end)")
                                          .arg(m_productIdBase)
                                    : name == QLatin1String("order_descriptors")
                                          ? QStringLiteral("to_jsonb(t) || jsonb_build_object('xml_template_id', %1)").arg(templateRef)
                                          : QStringLiteral("to_jsonb(t)");
            // Sorting by the row's text makes two readings of unchanged tables equal as lists,
            // which the plain comparisons with `start` in `run` depend on.
            for (const QString& text : rowsDirect(db(), QStringLiteral("select (%1)::text from %2 t order by 1").arg(row, name)))
                all << name + QStringLiteral(": ") + text;
        }
        return all;
    }

    // The last id each sequence of the tables gave out (sequences are not
    // rolled back, so each run's draw is the difference).
    QList<qint64> lastIds() const
    {
        // The order of the result matters: templates come first and products second, and `run`
        // takes element 1 as the product base.
        QList<qint64> ids;
        for (const char* column : {"xml_templates.xml_template_id", "rpz2_product_type.id"}) {
            const QStringList parts = QString::fromLatin1(column).split(QLatin1Char('.'));
            // The inner query gives the name of the sequence behind the column, and the outer one
            // reads that sequence as a relation; this draws no id, as nextval would.
            ids << Scalar(QStringLiteral("select last_value from ") +
                          Scalar(QStringLiteral("select pg_get_serial_sequence('%1', '%2')").arg(parts[0], parts[1])).toString())
                       .toLongLong();
        }
        return ids;
    }

    // The rows of one list that the other lacks, a row listed twice counting
    // twice (a table without a key may hold a row twice).
    static QStringList difference(const QStringList& rows, QStringList others)
    {
        // `others` is a copy, and each match is taken out of it, so {a, a} against {a} leaves one
        // a. The result covers one direction only, so callers ask both ways.
        QStringList missing;
        for (const QString& row : rows)
            if (!others.removeOne(row))
                missing << row;
        return missing;
    }

    // After a failure only `failure` and `idsDrawn` are filled; the rows stay empty and both flags
    // stay false.
    struct Outcome
    {
        QStringList rows;
        QString failure;
        QList<qint64> idsDrawn;
        // True if the tables had already changed when the routine returned, which in a kept run
        // means that its statements were sent early. A query made before anything was kept does
        // not show here. Run statement by statement, a routine that changes rows sets it too, so
        // only the kept run's value says something.
        bool askedOnItsOwn = false;
        bool changed = false;
    };

    // The routine in a transaction that is rolled back afterwards, its
    // statements kept or not.
    Outcome run(const std::function<void()>& routine, bool kept)
    {
        Outcome o;
        const QList<qint64> before = lastIds();
        // This has to come before the first `state`. With the initial 0, products with positive
        // ids would read as "new ..." in `start` but by their plain ids later, and `changed` would
        // be true for a routine that did nothing.
        m_productIdBase = before[1];
        const QStringList start = state();
        BeginUpdateTransaction();
        try {
            SetDeferredStatements(kept);
            routine();
            // Read past the update context: what is kept has not been sent.
            o.askedOnItsOwn = state() != start;
            // Ending the keeping sends what was kept, so a kept statement that the server refuses
            // fails here and not in `routine()`. Inside the same try, it reaches the same handler
            // as a direct failure.
            SetDeferredStatements(false);
            o.rows = state();
            o.changed = o.rows != start;
        } catch (const Exception& e) {
            // The server names a refused template row by its id, the sequence's.
            static const QRegularExpression drawnId(QStringLiteral("contains \\(\\d+,"));
            // The two runs draw different ids, so "contains (57, TST191" becomes "contains (<id>,
            // TST191" before the texts are compared. The pattern does not look at the table: a
            // refused row of another table that begins with a number is masked as well.
            o.failure = QString(e.message()).replace(drawnId, QStringLiteral("contains (<id>,"));
            try {
                // The keeping must not outlast the failed routine. Switching it off may raise a
                // failure of its own, which is dropped because the first one is already recorded.
                SetDeferredStatements(false);
            } catch (const Exception&) {
            }
        }
        // Success and failure both come through here, so the next run starts from the rows that
        // SetUp left.
        RollbackUpdateTransaction();
        // Read after the rollback, which leaves the sequences where the routine took them; the
        // draws of a failed run are therefore counted too.
        const QList<qint64> after = lastIds();
        for (qsizetype i = 0; i < after.size(); ++i)
            o.idsDrawn << after[i] - before[i];
        return o;
    }

    // The highest product id given out before the current run, set by `run` and read by `state`.
    qint64 m_productIdBase = 0;
};

TEST_F(KeptRegistrationsTest, KeptRoutinesLeaveWhatTheyLeaveStatementByStatement)
{
    struct Case
    {
        const char* what;
        std::function<void()> routine;
        // Checked on the run statement by statement, so that a case cannot pass merely because its
        // routine did nothing in both runs.
        bool changes; // false where the routine finds nothing to change
        // False only lifts the check that nothing was sent early; the rows, the ids and the
        // absence of a failure are still compared.
        bool travels = true; // false where it asks the catalog after keeping a statement
    };
    // 9802 is in doc_versions from SetUp, under the inactive 9302; SetUp adds neither 9801 nor
    // 9803, so the list mixes a version already there with new ones.
    const QList<TRepozitDocVersion> versions{{"CM001", 9301, 9801}, {"RM002", 9302, 9802}, {"CM003", 9272, 9803}};
    const Case cases[] = {
        {"settings deleted", [] { DeleteOrderDescriptorSettings(9273); }, true},
        {"matching page added once", [] { AddMatchingOrderView(9273, 5); AddMatchingOrderView(9273, 6); }, true},
        {"matching page there already", [] { AddMatchingOrderView(9272, 7); }, false},
        {"checks copied beside the destination's own", [] { CopyOrderAndSecChecks(9272, 9273); }, true},
        {"every setting copied", [] { CopyOrderDescriptorSettings(9272, 9273); }, true},
        {"checks copied twice", [] { CopyOrderChecks(9272, 9273); CopyOrderChecks(9272, 9273); }, true, false},
        {"template made and bound by template version",
         [] {
             SetDescriptorXmlTemplate(QStringLiteral("TST191"), 3, 9273);
             // The template named here is the one the line above has just made. In the kept run
             // its row has not been sent yet, and this call has to bind it without forcing that.
             SetOrderTypeXmlTemplate(QStringLiteral("TST191"), QStringLiteral("t19/0"), 3);
         },
         true},
        {"template found and bound", [] { SetOrderTypeXmlTemplate(QStringLiteral("TST190"), QStringLiteral("T19/0"), 10); },
         true},
        {"templates bound by format version",
         [] {
             SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST190"), QStringLiteral("10"), 9273);
             SetDescriptorXmlPrintTemplate(QStringLiteral("TST_OLD"), QStringLiteral("1"), 9272);
         },
         true},
        {"a template bound by format version to a descriptor there is not",
         [] { SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST190"), QStringLiteral("10"), 9999); }, false},
        {"template stored anew", [] { StoreXmlTemplate(QStringLiteral("TST_NEW"), QStringLiteral("<n/>"), 1, QStringLiteral("1")); },
         true},
        {"stored template rewritten",
         [] { StoreXmlTemplate(QStringLiteral("TST_OLD"), QStringLiteral("<new/>"), 1, QStringLiteral("7"), QStringLiteral("x1")); },
         true},
        {"template its format version refuses",
         [] { StoreXmlTemplate(QStringLiteral("TST_OLD"), QStringLiteral("<twin/>"), 2, QStringLiteral("1")); }, false},
        {"repository versions of an active and an inactive descriptor",
         [&versions] { RegisterRepozitDocVersions(versions, 1, 9088); }, true},
        {"repository versions of which one names another descriptor's version",
         [] {
             // Gives 9801 to descriptor 9302, so that the CM001 entry below names a version that
             // belongs to another descriptor. It is part of the routine so that the rollback
             // removes it before the second run.
             ExecuteStatement(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) "
                                             "values (9801, 9302, 1)"));
             RegisterRepozitDocVersions({{"RM002", 9302, 9802}, {"CM001", 9301, 9801}}, 1, 9088);
         },
         true},
        {"products added, renamed and left out",
         [] {
             SetRepozitProductTypes(QStringLiteral("TSTADVICE"), 9301,
                                    {QStringLiteral("IRS"), QStringLiteral("Своп"), QStringLiteral("FX"), QStringLiteral("Форвард")});
             // The lists alternate code and name. Against the first list, FX gets a new name, IRS
             // is left out, and O'NEIL is new, with an apostrophe that would break a statement
             // that pasted it in unescaped.
             SetRepozitProductTypes(QStringLiteral("TSTADVICE"), 9301,
                                    {QStringLiteral("FX"), QStringLiteral("Валютный форвард"), QStringLiteral("O'NEIL"),
                                     QStringLiteral("Опцион")});
         },
         true},
        {"products renamed, recoded and added",
         [] {
             SetRepozitProductTypes(QStringLiteral("TSTADVICE"), 9301,
                                    {QStringLiteral("IRS"), QStringLiteral("Своп"), QStringLiteral("FX"), QStringLiteral("Форвард"),
                                     QStringLiteral("OPT"), QStringLiteral("Опцион")});
             // Three situations in a row: IRS takes the code FX, which another product of the list
             // already has; OPT takes a code not in the list; and CDS is not in the list at all.
             RenameRepozitProductType(QStringLiteral("IRS"), QStringLiteral("FX"), QStringLiteral("Валютный своп"), 9301);
             RenameRepozitProductType(QStringLiteral("OPT"), QStringLiteral("OPTION"), QStringLiteral("Опцион"), 9301);
             RenameRepozitProductType(QStringLiteral("CDS"), QStringLiteral("CREDIT"), QStringLiteral("Кредитный"), 9301);
         },
         true},
        {"print forms linked, with and without a version",
         [] {
             LinkPrintForm(9272, 9088, QStringLiteral("Y"));
             LinkPrintForm(9301, 9088, QStringLiteral("N"), 9802);
         },
         true},
        {"a print form the descriptor has under another version, and one for a descriptor there is not",
         [] {
             // The descriptor has this form under 9802, so asking for it under 9801 is expected to
             // leave the row alone, its active flag included. The call for 9999 is expected to add
             // nothing and raise nothing.
             LinkPrintForm(9302, 9088, QStringLiteral("N"), 9801);
             LinkPrintForm(9999, 9088, QStringLiteral("Y"));
         },
         false},
        {"a print form linked again under another version where the table has no key of descriptor and form",
         [] {
             // Without these constraints the table itself no longer refuses a second row for the
             // same descriptor and form, so the routine's own check decides. PostgreSQL rolls back
             // schema changes too, so the constraints are there again for the next run.
             ExecuteStatement(QStringLiteral("alter table rpt_rel_od drop constraint idx_rpt_rel_od"));
             ExecuteStatement(QStringLiteral("alter table rpt_rel_od drop constraint \"rpt_rel_od$primarykey\""));
             ExecuteStatement(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) "
                                             "values (9801, 9302, 1)"));
             LinkPrintForm(9302, 9088, QStringLiteral("Y"), 9801);
             LinkPrintForm(9302, 9088, QStringLiteral("Y"), 9801);
         },
         true, false},
        {"a product listed twice",
         [] {
             // FX comes with two names. The case does not say which one wins, only that both ways
             // of running agree on the rows and on the ids drawn.
             SetRepozitProductTypes(QStringLiteral("TSTADVICE"), 9301,
                                    {QStringLiteral("FX"), QStringLiteral("Форвард"), QStringLiteral("FX"), QStringLiteral("Опцион")});
         },
         true},
    };
    for (const Case& c : cases) {
        const Outcome exact = run(c.routine, false);
        const Outcome kept = run(c.routine, true);
        EXPECT_EQ(exact.failure, QString()) << c.what;
        EXPECT_EQ(kept.failure, QString()) << c.what;
        // Comparing differences prints only the rows that disagree. This line finds rows that only
        // the kept run left, the next one rows that it failed to leave.
        EXPECT_EQ(difference(kept.rows, exact.rows), QStringList()) << c.what;
        EXPECT_EQ(difference(exact.rows, kept.rows), QStringList()) << c.what;
        EXPECT_EQ(kept.idsDrawn, exact.idsDrawn) << c.what;
        if (c.travels) {
            EXPECT_FALSE(kept.askedOnItsOwn) << c.what;
        }
        EXPECT_EQ(exact.changed, c.changes) << c.what;
    }
}

// The constraints are added outside `run`, so they hold for every case. NOT VALID spares the
// chain's existing rows but still checks new and updated ones. Each is set to catch a value used
// below: page 500 against 100, the section_code length 17 against 15, template version 500 against
// 100, and document version 9803.
TEST_F(KeptRegistrationsTest, KeptRoutinesFailAsTheyFailStatementByStatement)
{
    // Rows that the tables refuse (from now on), so that each routine fails at a statement of its own.
    for (const char* check : {"order_views add constraint tst_page check (page_number < 100)",
                              "sec_checks add constraint tst_length check (length < 15)",
                              "xml_templates add constraint tst_version check (xml_template_version < 100)",
                              "doc_versions add constraint tst_version check (doc_version_id <> 9803)"})
        Exec(QStringLiteral("alter table %1 not valid").arg(QLatin1String(check)));
    struct Case
    {
        const char* what;
        std::function<void()> routine;
    };
    // The table accepts the first two versions and refuses only the third, so the failure comes
    // from a list that is partly good.
    const QList<TRepozitDocVersion> versions{{"CM001", 9301, 9801}, {"RM002", 9302, 9802}, {"CM003", 9272, 9803}};
    const Case cases[] = {
        {"a page the table refuses", [] { AddMatchingOrderView(9273, 500); }},
        {"a template missing in its format version",
         [] { SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST190"), QStringLiteral("11"), 9273); }},
        {"a copied check the table refuses", [] { CopyOrderAndSecChecks(9272, 9273); }},
        {"a template made for a binding that the table refuses", [] { SetDescriptorXmlTemplate(QStringLiteral("TST191"), 500, 9273); }},
        {"a template stored with a statement id the column cannot hold",
         [] { StoreXmlTemplate(QStringLiteral("TST_NEW"), QStringLiteral("<n/>"), 1, QStringLiteral("1"), QString(20, QLatin1Char('x'))); }},
        {"a stored template rewritten with a statement id the column cannot hold",
         [] { StoreXmlTemplate(QStringLiteral("TST_OLD"), QStringLiteral("<n/>"), 1, QStringLiteral("1"), QString(20, QLatin1Char('x'))); }},
        {"a repository version the table refuses", [&versions] { RegisterRepozitDocVersions(versions, 1, 9088); }},
        // Two routines each, so that the kept ones travel as one unit (a
        // unit of one statement runs as written).
        {"a template missing in its format version, after one bound",
         [] {
             // This binding succeeds, as TST_OLD exists in format version 1; the next call fails,
             // because SetUp stores TST190 in format version 10, not 11.
             SetDescriptorXmlPrintTemplate(QStringLiteral("TST_OLD"), QStringLiteral("1"), 9272);
             SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST190"), QStringLiteral("11"), 9273);
         }},
        {"a template missing in its format version for a descriptor there is not, after one bound",
         [] {
             SetDescriptorXmlPrintTemplate(QStringLiteral("TST_OLD"), QStringLiteral("1"), 9272);
             // The missing template is an error even though no descriptor 9999 would take it. The
             // first test has the counterpart: with format version 10, which exists, the same
             // descriptor passes silently.
             SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST190"), QStringLiteral("11"), 9999);
         }},
        {"a print form there is not, after one linked",
         [] {
             LinkPrintForm(9272, 9088, QStringLiteral("Y"));
             // SetUp adds only print form 9088, so the first link is good and the failure belongs
             // to the second statement of the unit.
             LinkPrintForm(9272, 9099, QStringLiteral("Y"));
         }},
    };
    for (const Case& c : cases) {
        const Outcome exact = run(c.routine, false);
        const Outcome kept = run(c.routine, true);
        // Without this, a routine that stopped failing would give two empty texts and pass the
        // comparison below.
        EXPECT_NE(exact.failure, QString()) << c.what;
        // The whole text has to match, so a unit of several kept statements must report the
        // refused one just as if it had run alone.
        EXPECT_EQ(kept.failure, exact.failure) << c.what;
        EXPECT_EQ(kept.idsDrawn, exact.idsDrawn) << c.what;
    }
}

} // namespace
