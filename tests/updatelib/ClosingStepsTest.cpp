/*
 * Runs the closing steps against a database the real chain made and reads back what they wrote.
 * Most tests open an update context with a start and a reached version, call one step such as
 * ReloadPrintForms, and compare rows with the names and bytes a substitute reader gave out. The
 * reached version decides which groups of forms are loaded. The fixture shares the protocol and
 * the reader with the tests and closes a context a test left open. Failures, missing resources and
 * the category refresh have tests of their own.
 */
#include "IsoNotificationRegistryFake.h"
#include "StepChain.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/UpdateEngine.h"
#include "updatelib/ZeltSSUtils.h"

#include <gtest/gtest.h>

namespace {

// The form a test reader hands out for a resource name.
QByteArray formBytes(const QString& name)
{
    // Gives bytes for any name, so no form is missing, and the stored content tells which resource
    // was loaded: MF010 becomes "form:MF010".
    return "form:" + name.toUtf8();
}

// A database the real chain has taken to the highest version, with the form
// tables and every row the steps announce; forms are read from formBytes
// unless a test restores the library's own resources.
class ClosingStepsTest : public DatabaseTest
{
protected:
    // The base copies the database from this template, so each test may drop columns and delete
    // rows without spoiling the next one.
    QString templateName() const override { return ChainTemplate(server(), kHighestMajor); }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Kept for TearDown. If the base skipped the test this member stays empty, and setting an
        // empty reader there simply leaves the library's own resources in use.
        m_previousReader = SetPrintFormReader(&formBytes);
        SetUpdateProtocolSink([this](const QString& line) { protocol << line; });
    }
    void TearDown() override
    {
        // Several tests end with the context open, and one that fails an assertion or meets an
        // exception may do so too. It is closed here, before the base class takes the database
        // down.
        if (UpdateContextActive())
            DoneUpdateContext();
        SetUpdateProtocolSink({});
        SetPrintFormReader(m_previousReader);
        DatabaseTest::TearDown();
    }

    // Opens the context with the run range of a finished run.
    void openRun(const QString& start, const QString& reached)
    {
        InitUpdateContext(db());
        SetRunRange(start, reached);
    }

    // The column name goes into the statement as it is, so pass only literal names.
    QVariant rpt(int id, const char* column)
    {
        return valueDirect(db(), QStringLiteral("select %1 from rpt_templates where print_form_id = %2")
                                     .arg(QLatin1String(column))
                                     .arg(id));
    }
    // Serves text and binary columns alike, since both come out as UTF-8 bytes. A null is shown as
    // "<null>", which keeps it apart from an empty text.
    QString rptText(int id, const char* column)
    {
        const QVariant v = rpt(id, column);
        return v.isNull() ? QStringLiteral("<null>") : QString::fromUtf8(v.toByteArray());
    }

    // ChainTemplate takes the major number; the minor steps that belong to it are included, which
    // is why the tests speak of 181.1.
    static constexpr int kHighestMajor = 181; // with its minor steps, 181.1

    QStringList protocol;

private:
    TPrintFormReader m_previousReader;
};

// Reloads once per reached version and checks several rows of the result. Row 200 shows the gates
// at work: at 111 it has its form and archived is "N", at 111.3 a later group has also set the
// description and archived to "Y".
TEST_F(ClosingStepsTest, FormsAreLoadedWhenTheReachedVersionIsAboveTheirGate)
{
    struct Case
    {
        const char* reached;
        int id;
        const char* column;
        const char* expected; // "<null>" when the row is left as it was
    };
    const Case cases[] = {
        // A database at version 1 gets the forms that every version has.
        {"1", 1, "print_form", "MF010"},
        {"1", 14, "rpt_template", "form:MF030"},
        {"1", 15, "print_form", "<null>"},
        // A gate is passed only by a higher version, minors counting.
        {"7", 15, "print_form", "<null>"},
        {"7.1", 15, "print_form", "MF170_2"},
        // 111 loads the group of 110.4 but not the groups of 111.2 and 111.9.
        {"111", 200, "print_form", "REPOZIT2_FORMS_v3_0"},
        {"111", 200, "archived", "N"},
        {"111", 105, "print_form", "<null>"},
        {"111", 104, "css_template", "<null>"},
        {"111", 102, "print_form", "REP62_V2"},
        {"111.3", 200, "description", "print_browser.xsl"},
        {"111.3", 200, "archived", "Y"},
        {"112", 105, "print_form", "REP62_V3"},
        {"112", 104, "css_template", "form:RESTR_FORMS_CSS_vFCDR_13_01"},
        // A run to the highest version loads every form, the last gates too.
        {"181.1", 1, "rpt_template", "form:MF010"},
        {"181.1", 267, "rpt_template", "form:ORDERS30_FORMS_v3"},
        {"181.1", 267, "css_template", "form:ORDERS30_FORMS_CSS_v2"},
        // The XSL before its style sheet: the name is the style sheet's.
        {"181.1", 156, "print_form", "ORDERS18_FORMS_CSS_v1"},
        {"181.1", 156, "rpt_template", "form:ORDERS18_FORMS_v1"},
        // The style sheet before the XSL: the name is the XSL's.
        {"181.1", 48, "print_form", "RESTR_FORMS"},
        // A later group reloads a row: the last load wins.
        {"181.1", 20, "print_form", "MF170_3"},
        {"181.1", 93, "print_form", "AF090_5"},
        {"181.1", 195, "rpt_filename", "orders_base.xsl"},
        {"181.1", 252, "rpt_filename", "orders_base.xsl"},
        {"181.1", 257, "archived", "Y"},
        {"181.1", 4000, "print_form", "WINFXSL"},
    };
    // Cases with the same reached version must stand together, as the reload happens when the
    // version changes from one case to the next.
    QString loaded;
    for (const Case& c : cases) {
        if (loaded != QLatin1String(c.reached)) {
            loaded = QString::fromLatin1(c.reached);
            // Clears the columns the steps fill, so whatever is found afterwards came from this
            // reload and not from the chain or the case before. A row no group reached then reads
            // "<null>", or "N" for archived.
            execDirect(db(), QStringLiteral("update rpt_templates set print_form = null, rpt_template = null, "
                                            "css_template = null, description = null, archived = 'N', rpt_filename = null"));
            // The start lies above most of the reached versions here. The forms load all the same,
            // because their gates look at the reached version.
            openRun(QStringLiteral("181"), loaded);
            ReloadPrintForms();
            DoneUpdateContext();
        }
        EXPECT_EQ(rptText(c.id, c.column), QString::fromLatin1(c.expected)) << c.reached << " row " << c.id << " " << c.column;
    }
}

TEST_F(ClosingStepsTest, TheFmqRowsKeepTheirName)
{
    // Gives both rows a name that no resource has, so a reload that wrote the name would be
    // noticed. Their templates are loaded as usual, and the two share one style sheet.
    execDirect(db(), QStringLiteral("update rpt_templates set print_form = 'Квитовка' where print_form_id in (3000, 3001)"));
    openRun(QStringLiteral("181"), QStringLiteral("181.1"));
    ReloadPrintForms();
    EXPECT_EQ(rptText(3000, "print_form"), QStringLiteral("Квитовка"));
    EXPECT_EQ(rptText(3000, "rpt_template"), QStringLiteral("form:FMQXSL"));
    EXPECT_EQ(rptText(3000, "css_template"), QStringLiteral("form:FMQCSS"));
    EXPECT_EQ(rptText(3001, "print_form"), QStringLiteral("Квитовка"));
    EXPECT_EQ(rptText(3001, "rpt_template"), QStringLiteral("form:FMQXML"));
    EXPECT_EQ(rptText(3001, "css_template"), QStringLiteral("form:FMQCSS"));
}

TEST_F(ClosingStepsTest, TemplatesSchemasHelpAndControlAreLoadedByTheirGates)
{
    struct Case
    {
        const char* reached;
        // A complete query giving one value, because the cases read four different tables; binary
        // columns are turned into text in the query itself.
        const char* sql;
        const char* expected;
    };
    // Pairs on either side of a gate show that the gate's own version is not enough: at 6 the
    // second template stays empty, at 6.1 it is loaded. For COMPARE_RPZ_JS the row itself is
    // counted at 102.5, since below its gate it must not even be added.
    const Case cases[] = {
        {"6", "select description from dbf_templates where template_id = 2", "<null>"},
        {"6.1", "select description from dbf_templates where template_id = 2", "ORDER142"},
        {"181.1", "select convert_from(dbf_template, 'UTF8') from dbf_templates where template_id = 23", "form:ORDER36"},
        // Schemas and help pages come only above 40 and 39.
        {"40", "select description from XML_Schemas where xml_schema_id = 1", "<null>"},
        {"40.1", "select description from XML_Schemas where xml_schema_id = 1", "BASEXSD"},
        {"181.1", "select description from XML_Schemas where xml_schema_id = 44", "PARTADXSD_vFCDR_2017_02"},
        {"39", "select convert_from(help_file, 'UTF8') from help_files where help_id = 'REP_GRID'", "<null>"},
        {"39.1", "select convert_from(help_file, 'UTF8') from help_files where help_id = 'REP_GRID'", "form:REP_GRID"},
        {"181.1", "select convert_from(help_file, 'UTF8') from help_files where help_id = 'O97_SWIFT'", "form:O97_SWIFT"},
        // Control templates: the rows of the later ones are added first.
        {"45.1", "select convert_from(vardata, 'UTF8') from control where varname = 'PRINT_TEMPLATE'", "form:PRINT_TEMPLATE"},
        {"102.5", "select count(*) from control where varname = 'COMPARE_RPZ_JS'", "0"},
        {"102.6", "select description from control where varname = 'COMPARE_RPZ_JS'",
         "js-файл для ставнения репозитарных анкет"},
        {"181.1", "select convert_from(vardata, 'UTF8') from control where varname = 'DOCLISTERRORTEMPLATE'",
         "form:DOCLISTERRORTEMPLATE"},
    };
    for (const Case& c : cases) {
        // Emptied for every case, so a text loaded for a higher version cannot satisfy a later
        // case with a lower one.
        execDirect(db(), QStringLiteral("update dbf_templates set dbf_template = null, description = null"));
        execDirect(db(), QStringLiteral("update XML_Schemas set XML_Schema = null, description = null"));
        execDirect(db(), QStringLiteral("update help_files set help_file = null"));
        execDirect(db(), QStringLiteral("update control set vardata = null"));
        // Runs after vardata was set to null, so its condition holds for all the named rows and
        // they go. The reload then has to add them again where the reached version calls for it.
        // PRINT_TEMPLATE stays, as its row is expected to exist.
        execDirect(db(), QStringLiteral("delete from control where varname <> 'PRINT_TEMPLATE' and vardata is null "
                                        "and varname in ('COMPARE_RPZ_JS', 'ADM_ACT_PRINT', 'OWNERLISTDICTTEMPLATE', "
                                        "'DOCLISTERRORTEMPLATE')"));
        openRun(QStringLiteral("1"), QString::fromLatin1(c.reached));
        ReloadPrintForms();
        DoneUpdateContext();
        const QVariant v = valueDirect(db(), QString::fromUtf8(c.sql));
        EXPECT_EQ(v.isNull() ? QStringLiteral("<null>") : v.toString(), QString::fromUtf8(c.expected))
            << c.reached << ": " << c.sql;
    }
}

// Records the error boxes of a run.
class ErrorBoxes : public IMessageService
{
public:
    // Answers with OK at once, so a run that reports an error goes on without waiting for anybody.
    int ShowMessage(TMessageKind, const QString&, const QString& text, int, QObject*) override
    {
        texts << text;
        return IDOK;
    }
    QStringList texts;
};

TEST_F(ClosingStepsTest, AMissingRowFailsTheRunAndTheStepsStayCommitted)
{
    // The rows of rpt_rel_od that point to the form go first, then the form's own row. A reload
    // that reaches form 200 will now find no row for it.
    execDirect(db(), QStringLiteral("delete from rpt_rel_od where print_form_id = 200;"
                                    "delete from rpt_templates where print_form_id = 200"));
    // Sets the stored version back, so the run from 110.4 to 111 has a step to make although the
    // database is really at 181.1.
    execDirect(db(), QStringLiteral("update control set VarValue = '110.4' where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"));
    ErrorBoxes boxes;
    IMessageService* previous = SetMessageService(&boxes);
    // Offers a step for version 111 and an empty one for any other name. The step does nothing but
    // record the new version, so the failure can come from the closing steps alone.
    const TStepResolver steps = [](const QString& name) -> TVersionStep {
        if (name != QLatin1String("UpdateVersion111"))
            return {};
        return [] { SetSchemaVersion(QStringLiteral("111"), true); };
    };
    const bool result = RunUpdateVersion(QStringLiteral("111"), QStringLiteral("110.4"), db(), steps, DefaultClosingSteps());
    // Put back before the checks, because the boxes are a local object and the service must not
    // point to them after the test returns.
    SetMessageService(previous);

    // Reaching 111 opens the gate of 110.4, whose group holds form 200, and there the closing
    // steps fail. The run reports failure, yet the version stays at 111, as the step was committed
    // before the closing steps began.
    EXPECT_FALSE(result);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Не найдена запись для вставки ресурса <REPOZIT2_FORMS_v3_0>")});
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where varname = 'SCHEMA_VERSION'")).toString(),
              QStringLiteral("111"));
    // The forms before the missing row were loaded and stay.
    EXPECT_EQ(rptText(102, "print_form"), QStringLiteral("REP62_V2"));
}

TEST_F(ClosingStepsTest, AMissingResourceFailsWithItsName)
{
    // The library's own resources are used, since formBytes would supply any name and the missing
    // one could not show.
    SetPrintFormReader({});
    openRun(QStringLiteral("137"), QStringLiteral("137.1"));
    FakeIsoRegistry registry;
    // The resource name is made from the type and the schema's version, with a zero minor dropped:
    // seev.001 with 4.0 asks for PRINT_FORM_seev.001_XSD_V4.
    const auto* schema = registry.addSchema(23, QStringLiteral("4.0"));
    auto& type = registry.addType(QStringLiteral("seev.001"), QStringLiteral("Уведомление"), 500, 1, QStringLiteral("ISO"));
    registry.addVersion(type, schema, 900, 290);
    try {
        LoadIsoPrintForms(23);
        // Reached only if nothing was thrown; without it a load that passes over the missing
        // resource would let the test succeed.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resource PRINT_FORM_seev.001_XSD_V4 not found"));
    }
}

TEST_F(ClosingStepsTest, AMissingColumnFailsWithTheServersTextAndWithoutTheFormsBytes)
{
    // Breaks the statement that writes style sheets while the one for plain forms still works, so
    // the reload gets some way before it fails.
    execDirect(db(), QStringLiteral("alter table rpt_templates drop column css_template"));
    openRun(QStringLiteral("40"), QStringLiteral("40.1"));
    try {
        ReloadPrintForms();
        ADD_FAILURE() << "no error";
    } catch (const EUpdateSqlError& e) {
        // 42703 is PostgreSQL's code for an undefined column. Unlike the server's message it does
        // not depend on the server's language, and so the text below is compared just up to the
        // point where the server's words begin.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42703"));
        // In the reported statement the resource's name in angle brackets takes the place of the
        // hexadecimal bytes, which keeps the message readable for a form of any size.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL statement: \rupdate rpt_templates set css_template = "
                                                          "decode('<RESTR_FORMS_CSS>', 'hex'), print_form = 'RESTR_FORMS_CSS' "
                                                          "where print_form_id = 48\rError info: \r")))
            << e.message().toStdString();
    }
    // What came before the failing form is loaded.
    EXPECT_EQ(rptText(47, "print_form"), QStringLiteral("IF04C_2"));
}

TEST_F(ClosingStepsTest, IsoFormsOfTheTypesThatHaveAVersionOfTheSchema)
{
    // Stands in for the registry of notification types, so the test decides which type has a
    // version of which schema. Here seev.001 has both schemas and semt.002 the second one alone.
    FakeIsoRegistry registry;
    const auto* v4 = registry.addSchema(23, QStringLiteral("4.0"));
    const auto* v5 = registry.addSchema(24, QStringLiteral("5.10"));
    auto& seev = registry.addType(QStringLiteral("seev.001"), QStringLiteral("Уведомление"), 500, 1, QStringLiteral("ISO"));
    auto& semt = registry.addType(QStringLiteral("semt.002"), QStringLiteral("Выписка"), 501, 1, QStringLiteral("ISO"));
    // The last number is the print_form_id the form is loaded into: 290 and 291 for the two
    // versions of seev.001, 292 for semt.002.
    registry.addVersion(seev, v4, 900, 290);
    registry.addVersion(seev, v5, 901, 291);
    registry.addVersion(semt, v5, 902, 292);
    // The rows the registration of those versions announces.
    execDirect(db(), QStringLiteral("insert into rpt_templates (print_form_id) values (290), (291), (292) on conflict do nothing"));

    // Schema 5.10 comes with version 139.4.
    openRun(QStringLiteral("137"), QStringLiteral("139.4"));
    // Both schemas are loaded in this one call. Version 4.0 is shortened to V4 in the resource
    // name while 5.10 keeps its minor, so the rows end up with V4 and V5.10.
    ReloadPrintForms();
    EXPECT_EQ(rptText(290, "print_form"), QStringLiteral("PRINT_FORM_seev.001_XSD_V4"));
    EXPECT_EQ(rptText(291, "print_form"), QStringLiteral("PRINT_FORM_seev.001_XSD_V5.10"));
    EXPECT_EQ(rptText(292, "rpt_template"), QStringLiteral("form:PRINT_FORM_semt.002_XSD_V5.10"));

    // A schema the registry does not know loads nothing.
    execDirect(db(), QStringLiteral("update rpt_templates set print_form = null"));
    // The context is still the one opened above. Every name was cleared first, so a count of 0
    // proves that no form was written for this schema.
    LoadIsoPrintForms(25);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(print_form) from rpt_templates")).toInt(), 0);
}

TEST_F(ClosingStepsTest, PlaceholdersAreNeverWrittenButTheirRowsMustExist)
{
    // Back to the library's resources, as formBytes would give every form real content and no
    // placeholder would be met.
    SetPrintFormReader({});
    // Name and text are read before the reload, so the comparison holds whatever the chain left in
    // the row.
    const QString form = rptText(1, "rpt_template");
    const QString name = rptText(1, "print_form");
    openRun(QStringLiteral("1"), QStringLiteral("1"));
    ReloadPrintForms();
    EXPECT_EQ(rptText(1, "rpt_template"), form);
    EXPECT_EQ(rptText(1, "print_form"), name);
    // Two lines and no more: the forms left as they were are counted together in one warning, not
    // reported one by one.
    ASSERT_EQ(protocol.size(), 2);
    EXPECT_EQ(protocol.at(0), QStringLiteral("Обновление шаблонов ..."));
    EXPECT_EQ(protocol.at(1), QStringLiteral("[предупреждение] Форм, которых эта сборка ещё не содержит, оставлено в базе как было: 10."));

    // Form 14 is MF030. Its row is looked for even when there is nothing to write, so a database
    // lacking the row is reported now and not first by a build that brings the form.
    execDirect(db(), QStringLiteral("delete from rpt_rel_od where print_form_id = 14;"
                                    "delete from rpt_templates where print_form_id = 14"));
    try {
        ReloadPrintForms();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдена запись для вставки ресурса <MF030>"));
    }
}

TEST_F(ClosingStepsTest, JetZeroLengthHasNothingToDoAndSaysWhy)
{
    struct Case
    {
        const char* start;
        const char* reached;
        bool said;
    };
    // In these cases the start decides: a run from 42 to 44 gets the explanation, one from 43 to
    // 44 does not, although both reach the same version. A run that goes nowhere, 44 to 44, is
    // silent too.
    const Case cases[] = {
        {"1", "181.1", true}, {"42", "44", true}, {"43", "44", false}, {"181", "181.1", false}, {"44", "44", false},
    };
    for (const Case& c : cases) {
        // The sink appends, so lines of the case before would otherwise be counted for this one.
        protocol.clear();
        openRun(QString::fromLatin1(c.start), QString::fromLatin1(c.reached));
        FixJetZeroLength();
        DoneUpdateContext();
        const QStringList expected = c.said ? QStringList{QStringLiteral(
                                                  "Разрешение пустых строк в текстовых полях не требуется: "
                                                  "PostgreSQL хранит пустые строки в любом текстовом поле.")}
                                            : QStringList{};
        EXPECT_EQ(protocol, expected) << c.start << " .. " << c.reached;
    }
}

// What the category refresh writes, as text: the rows, their columns and
// filters, and which group may see which category.
QStringList categoryState(const QSqlDatabase& db)
{
    return columnDirect(db, QStringLiteral(
                                "select 'c ' || (c.code, c.caption::text, c.parent_code::text, c.sort_order, c.sql_str, "
                                "c.expandable, c.tuneable)::text from doc_categories c union all "
                                "select 'l ' || (c.code::text, l.field_name::text, l.column_name::text, l.sort_column, "
                                "l.orderby)::text from doc_list_columns l join doc_categories c using (doc_category_id) union all "
                                "select 'f ' || (c.code::text, f.filter_mnemonic, f.filter_field)::text from doc_filters f "
                                "join doc_categories c on c.doc_category_id = f.doc_category union all "
                                "select 'r ' || (c.code::text, r.group_id, r.user_id)::text from s_users_doc_categories_rights r "
                                "join doc_categories c using (doc_category_id) order by 1"));
}

// A category that differs from the catalog in anything the refresh writes is
// written again; one that is as the catalog has it is not touched at all.
TEST_F(ClosingStepsTest, CategoryRefreshWritesWhatDiffersFromTheCatalogAndTouchesNothingElse)
{
    // A category of the catalog with a parent, a written query, columns, filters
    // and rights, and a group it is given to.
    QString code;
    QString group;
    // The catalog is read while the context is open; code and group are copied out, so they
    // outlast it.
    openRun(QStringLiteral("181"), QStringLiteral("181.1"));
    const TXMLDoc_category_sqls catalog = SQLStatements().SqlStatements().Doc_category_sqls();
    for (int i = 0; i < catalog.Count() && code.isEmpty(); ++i) {
        const TXMLDoc_category_sql record = catalog.Item(i);
        // Each condition serves changes made below: without a parent, columns, filters or rights
        // in the category, some of the statements would alter nothing. More than one column is
        // asked for so that one can be deleted while others remain.
        if (!IsCatalogTextNotWritten(record.Statement()) && !record.Parent_code().isEmpty() &&
            record.Columns().Count() > 1 && record.Filters().Count() > 0 && record.Rights().Count() > 0) {
            code = record.Code();
            group = record.Rights().Item(0);
        }
    }
    DoneUpdateContext();
    // Stops here if the catalog has no such category, instead of running the changes against an
    // empty code.
    ASSERT_FALSE(code.isEmpty());
    const QString category = QStringLiteral("(select doc_category_id from doc_categories where code = '%1')").arg(code);
    const QStringList before = categoryState(db());
    // xmin is PostgreSQL's hidden column with the transaction that wrote the row version. It
    // changes even when an update stores the same values, so it shows a needless write that a
    // comparison of contents would miss.
    const auto rowVersions = [this] {
        return columnDirect(db(), QStringLiteral("select code || ' ' || xmin::text from doc_categories order by 1"));
    };
    const QStringList versions = rowVersions();
    openRun(QStringLiteral("181"), QStringLiteral("181.1"));
    RefreshDocCategories();
    DoneUpdateContext();
    EXPECT_EQ(rowVersions(), versions) << "a category as the catalog has it was written again";

    // One change for each thing the refresh compares: the category's own columns, then altered,
    // missing and extra list columns and filters, and last a missing right. The markers are %1 for
    // the code, %2 for the subquery that finds the id, and %3 for the group's name.
    const QString changes[] = {
        QStringLiteral("update doc_categories set caption = upper(caption) where code = '%1'"),
        QStringLiteral("update doc_categories set parent_code = null where code = '%1'"),
        QStringLiteral("update doc_categories set sort_order = sort_order + 1 where code = '%1'"),
        QStringLiteral("update doc_categories set sql_str = sql_str || ' ' where code = '%1'"),
        QStringLiteral("update doc_categories set expandable = 'X', tuneable = 'X' where code = '%1'"),
        QStringLiteral("update doc_list_columns set column_name = upper(column_name) where doc_category_id = %2"),
        QStringLiteral("update doc_list_columns set sort_column = 'x' where doc_category_id = %2"),
        QStringLiteral("update doc_list_columns set orderby = coalesce(orderby, 0) + 1 where doc_category_id = %2"),
        QStringLiteral("delete from doc_list_columns where doc_category_id = %2 and field_name = (select min(field_name) "
                       "from doc_list_columns where doc_category_id = %2)"),
        QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values (%2, 'extra_field', 'x')"),
        QStringLiteral("update doc_filters set filter_field = 'x' where doc_category = %2"),
        QStringLiteral("delete from doc_filters where doc_category = %2"),
        QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%2, 'EXTRA')"),
        QStringLiteral("delete from s_users_doc_categories_rights where doc_category_id = %2 and group_id in "
                       "(select group_id from s_groups where group_name = '%3')"),
    };
    for (const QString& change : changes) {
        // Uses replace and not arg: arg fills the lowest marker present, so in a statement that
        // has only %2 it would put the code where the subquery belongs. Quotes in the group's name
        // are doubled, as it stands inside a literal.
        execDirect(db(), QString(change)
                             .replace(QStringLiteral("%1"), code)
                             .replace(QStringLiteral("%2"), category)
                             .replace(QStringLiteral("%3"), QString(group).replace(QLatin1Char('\''), QStringLiteral("''"))));
        // Makes sure the statement really changed something; otherwise an unchanged state after
        // the refresh would prove nothing.
        ASSERT_NE(categoryState(db()), before) << change.toStdString();
        openRun(QStringLiteral("181"), QStringLiteral("181.1"));
        RefreshDocCategories();
        DoneUpdateContext();
        const QStringList after = categoryState(db());
        // Collects the difference both ways, lines that are new and lines that are gone, cut to
        // 200 characters because they hold whole queries. The loop restores nothing itself: the
        // refresh under test has to bring back the state the next change starts from.
        QStringList differing;
        for (const QString& line : after)
            if (!before.contains(line))
                differing << QStringLiteral("+ ") + line.left(200);
        for (const QString& line : before)
            if (!after.contains(line))
                differing << QStringLiteral("- ") + line.left(200);
        EXPECT_TRUE(differing.isEmpty()) << change.toStdString() << "\n" << differing.join(QLatin1Char('\n')).toStdString();
    }
}

// Every category of the catalog has its list query: the refresh writes each as
// the catalog has it, which on the chain's database changes nothing, and warns
// of no category left as it was.
TEST_F(ClosingStepsTest, EveryCategoryIsWrittenAsTheCatalogHasIt)
{
    // Takes the whole rows, ids included, so a category deleted and inserted again under a new id
    // would show up as a difference.
    const auto categories = [this] {
        return columnDirect(db(), QStringLiteral("select t::text from doc_categories t order by doc_category_id"));
    };
    const QStringList before = categories();
    openRun(QStringLiteral("181"), QStringLiteral("181.1"));
    RefreshDocCategories();
    // The heading alone is expected. A category left as it was, for want of a query in the catalog
    // or because of an unknown text, would add a warning line.
    EXPECT_EQ(protocol, QStringList{QStringLiteral("Обновление категорий документов ...")});
    EXPECT_EQ(categories(), before);
}

} // namespace
