// The start of the workstation on a database already at its version: the
// schema-version check asks the delivered update library for the digest of
// its resources and, when the database keeps another one, has the library
// refresh what its closing steps write.
#include "SchemaCheckTestSupport.h"

#include "ChainTemplates.h"
#include "core/locks/ZeltLockEngines.h"
#include "core/startup/KestrinApi.h"
#include "core/startup/SchemaVersionCheck.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

class ResourceRefreshTest : public SchemaCheckSession<ChainDatabaseTest>
{
protected:
    void SetUp() override
    {
        SchemaCheckSession<ChainDatabaseTest>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The workstation's user, who takes the update lock.
        Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) values "
                            "(1, 'ivanov', 'Иванов И.И.', 'A')"));
        ResetLockEngineClass();
        SetThreadLockOwner(&m_owner);
    }
    void TearDown() override
    {
        SetThreadLockOwner(nullptr);
        SchemaCheckSession<ChainDatabaseTest>::TearDown();
    }

    bool start()
    {
        TSchemaCheckEnvironment e;
        e.LibraryFolder = QFileInfo(QStringLiteral(KESTRIN_LIBRARY_PATH)).absolutePath();
        e.UpdateLibraryFileName = QFileInfo(QStringLiteral(KESTRIN_LIBRARY_PATH)).fileName();
        e.KvbLibraryFileName = QStringLiteral("libupdateKVB.so");
        e.Wait = [this](int ms) { m_waits << ms; };
        e.AppVersionText = QStringLiteral("4.12 (сборка 1)");
        TBaseSchemaUpdater updater(e);
        return updater.ExecuteUpdate();
    }

    // The digest the library gives (the chain templates keep it loaded).
    static QString libraryDigest()
    {
        void* library = dlopen(KESTRIN_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr);
        const auto digest = reinterpret_cast<KestrinResourceDigestProc>(dlsym(library, "KestrinResourceDigest"));
        EXPECT_NE(digest, nullptr);
        const QString text = QString::fromLatin1(digest());
        dlclose(library);
        return text;
    }
    QString keptDigest() const
    {
        return Column(QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'RESOURCES_DIGEST'"));
    }
    QString form(int row) const
    {
        return Column(QStringLiteral("select coalesce(encode(rpt_template, 'hex'), '<null>') from rpt_templates "
                                     "where print_form_id = %1")
                          .arg(row));
    }
    bool relationExists(const char* name) const
    {
        return Scalar(QStringLiteral("select to_regclass('%1') is not null").arg(QLatin1String(name))).toBool();
    }

    // The database as an earlier build left it: no digest and no record of the
    // program's texts kept, a form it did not carry yet (its row empty), a view
    // it did not make; and a form a user changed. Returns the two rows.
    std::pair<int, int> databaseOfAnEarlierBuild()
    {
        const QStringList rows =
            Column(QStringLiteral("select print_form_id from rpt_templates where print_form like 'PRINT_FORM_%' and "
                                  "rpt_template is not null order by print_form_id limit 2"))
                .split(QLatin1Char(','));
        EXPECT_EQ(rows.size(), 2);
        const int emptied = rows.value(0).toInt();
        const int usersOwn = rows.value(1).toInt();
        m_emptiedForm = form(emptied);
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'RESOURCES_DIGEST'; "
                            "drop table zelt_stored_texts; "
                            "update rpt_templates set rpt_template = null where print_form_id = %1; "
                            "update rpt_templates set rpt_template = convert_to('<форма пользователя/>', 'UTF8') "
                            "where print_form_id = %2")
                 .arg(emptied)
                 .arg(usersOwn));
        // A view the program's relations step makes, where this build has that step.
        m_hadView = relationExists("q_contrag");
        if (m_hadView)
            Exec(QStringLiteral("drop view q_contrag"));
        // The columns the initial schema gained after that build, and the KRVH link it never made.
        Exec(QStringLiteral("drop view if exists q_krvh_sections; "
                            "alter table s_update_log drop column apply_date, drop column error_str; "
                            "alter table sections drop column if exists person_id_krvh; "
                            "alter table order01 drop column if exists change, drop column if exists dp_is_oper; "
                            "delete from order_views where order_desc_id = 118; "
                            "delete from doc_types where doc_type in ('ORDER', 'PATTERN'); "
                            "update doc_types set description = 'Отчет депозитария' where doc_type = 'REPORT'"));
        return {emptied, usersOwn};
    }
    // The columns of the list that the table has, in the list's order.
    QString columnsThere(const char* table, const QStringList& columns) const
    {
        return Column(QStringLiteral("select string_agg(c, ',' order by ord) from unnest(array['%1']) with ordinality "
                                     "as wanted(c, ord) where exists (select 1 from information_schema.columns i "
                                     "where i.table_schema = current_schema() and i.table_name = '%2' "
                                     "and i.column_name = c)")
                          .arg(columns.join(QStringLiteral("','")), QLatin1String(table)));
    }

    // The row versions of the tables the refresh writes: equal while nothing is written.
    QString rowVersions() const
    {
        QStringList parts;
        for (const char* table : {"control", "rpt_templates", "dbf_templates", "xml_schemas", "help_files",
                                  "doc_categories", "doc_list_columns", "doc_filters", "sqls", "xml_templates",
                                  "zelt_stored_texts"})
            parts << Column(QStringLiteral("select md5(string_agg(ctid::text || xmin::text, ',' order by ctid)) from %1")
                                .arg(QLatin1String(table)));
        return parts.join(QLatin1Char(' '));
    }
    QString formChoices() const
    {
        return Column(QStringLiteral("select md5(string_agg(t::text, ',' order by t::text)) from rpt_rel_od t"));
    }

    TLockOwner m_owner{1, QStringLiteral("PC-ONE"), QStringLiteral("/opt/zelt")};
    // The error boxes shown (the start asks its other questions as well).
    QStringList errorBoxes() const
    {
        QStringList texts;
        for (const auto& m : m_messages.Messages())
            if (m.flags == (MB_OK | MB_ICONSTOP))
                texts << m.text;
        return texts;
    }

    QList<int> m_waits;
    QString m_emptiedForm;
    bool m_hadView = false;
};

TEST_F(ResourceRefreshTest, ADatabaseOfAnEarlierBuildTakesTheResourcesOnceAtTheNextStart)
{
    const auto [emptied, usersOwn] = databaseOfAnEarlierBuild();
    const QString choices = formChoices();

    EXPECT_TRUE(start());

    EXPECT_EQ(form(emptied), m_emptiedForm);
    EXPECT_EQ(form(usersOwn), QString::fromLatin1(QByteArray("<форма пользователя/>").toHex()));
    EXPECT_EQ(relationExists("q_contrag"), m_hadView);
    EXPECT_EQ(columnsThere("s_update_log", {QStringLiteral("apply_date"), QStringLiteral("error_str")}),
              QStringLiteral("apply_date,error_str"));
    EXPECT_EQ(columnsThere("sections", {QStringLiteral("person_id_krvh")}), QStringLiteral("person_id_krvh"));
    EXPECT_EQ(columnsThere("order01", {QStringLiteral("change"), QStringLiteral("dp_is_oper")}),
              QStringLiteral("change,dp_is_oper"));
    // The account opening order's newest descriptor gets its pages.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(editor_uid::text, ',' order by page_number) from order_views "
                                    "where order_desc_id = 118")),
              QStringLiteral("regform,01_3,reports,history,files"));
    EXPECT_TRUE(relationExists("q_krvh_sections"));
    // The first version's kinds get their texts; one a user gave stays.
    EXPECT_EQ(Column(QStringLiteral("select doc_type || ':' || description from doc_types where doc_type in "
                                    "('ORDER', 'REPORT', 'PATTERN') order by 1")),
              QStringLiteral("ORDER:Поручение,PATTERN:Шаблон поручения,REPORT:Отчет депозитария"));
    EXPECT_EQ(formChoices(), choices);
    EXPECT_EQ(keptDigest(), libraryDigest());
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_waits, QList<int>{5000}) << "under the update lock, as the update";
    const QString log = logText();
    for (const char* line : {"Обновление ресурсов программы в базе данных версии 181.1 ...",
                             "[предупреждение] Печатных форм и шаблонов, текст которых в базе данных не известен "
                             "программе (изменён пользователем или записан прежней сборкой), оставлено как было: 1.",
                             "Ресурсы программы в базе данных обновлены."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();

    // The next start finds the digests equal: nothing is written, the protocol has no refresh.
    const QString versions = rowVersions();
    m_waits.clear();
    EXPECT_TRUE(start());
    EXPECT_EQ(rowVersions(), versions);
    EXPECT_TRUE(m_waits.isEmpty());
    EXPECT_EQ(logText().count(QStringLiteral("Обновление ресурсов программы")), 1);
}

TEST_F(ResourceRefreshTest, AFailingRefreshLeavesNothingChangedAndTheProgramStarts)
{
    const auto [emptied, usersOwn] = databaseOfAnEarlierBuild();
    // The control template, which the refresh writes after the print forms, cannot be written.
    Exec(QStringLiteral("update control set vardata = null where varname = 'DOCLISTERRORTEMPLATE'; "
                        "alter table control add constraint no_template check "
                        "(varname <> 'DOCLISTERRORTEMPLATE' or vardata is null)"));
    const auto state = [this] {
        return Column(QStringLiteral("select md5(string_agg(t::text, ',' order by t::text)) from rpt_templates t union all "
                                     "select md5(string_agg(t::text, ',' order by t::text)) from control t where varname "
                                     "in ('RESOURCES_DIGEST', 'DOCLISTERRORTEMPLATE') union all "
                                     "select md5(string_agg(t::text, ',' order by t::text)) from sqls t union all "
                                     "select md5(string_agg(t::text, ',' order by t::text)) from doc_categories t"));
    };
    const QString before = state();

    EXPECT_TRUE(start()) << "the database is usable at its version";

    EXPECT_EQ(state(), before);
    EXPECT_EQ(form(emptied), QStringLiteral("<null>"));
    EXPECT_FALSE(relationExists("zelt_stored_texts"));
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("no_template"))) << boxes.first().toStdString();
    EXPECT_TRUE(logText().contains(
        QStringLiteral("[Ошибка] Обновление ресурсов программы не выполнено: база данных оставлена как была.")));
}

} // namespace
