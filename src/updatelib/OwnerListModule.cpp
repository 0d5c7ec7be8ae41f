/*
 * Installs the database side of the owner list: tables, counters, views, document types, order
 * codes, descriptors with their pages, the document category tree and the reference rows.
 * InstallOwnerListModule runs the steps in a fixed order, and they hand data to each other only
 * through the database, so a step that resizes or fills a table has to come after the one that
 * creates it. The register and add helpers turn C++ literals into single statements, while table
 * layouts, view texts and list queries come from script resources. Rows that collide with existing
 * ones are kept, and old layouts are completed or converted, so the steps can meet a database
 * where the module is already installed. The category steps also share one TDocCategory object,
 * whose current category decides what an operation acts on.
 */
#include "updatelib/OwnerListModule.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <iterator>
#include <memory>

namespace {

// The create text of a module table, kept as a resource of the library.
void createTable(const QString& table)
{
    // The table name is also the resource name: "phones" is created from "ownerlist/phones.sql".
    // completeTable reads the same resource, so a column added to the create text reaches both new
    // tables and kept ones that are passed to completeTable.
    ExecuteIfNotExists(LoadScriptResource(QStringLiteral("ownerlist/%1.sql").arg(table)));
}

// Adds every column of the table's create text that the table lacks, so that
// a table kept from an older layout has all the columns of the current one.
// The columns come in without "not null": rows already there have no value.
void completeTable(const QString& table)
{
    // The create text is read line by line, not parsed, so it must hold one column definition per
    // line. A definition split over two lines would be passed to AddColumn as two columns.
    const QStringList lines = LoadScriptResource(QStringLiteral("ownerlist/%1.sql").arg(table)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // The separator goes before the tests and before AddColumn: "doc_id integer not null,"
        // first becomes "doc_id integer not null" and then, further down, "doc_id integer". Commas
        // inside the definition stay.
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        // These lines define no column: blank ones, the opening "create ...", named constraints
        // and the closing parenthesis. The space in "create " and "constraint " matters, since
        // without it a column called "created" would be skipped too. Because constraint lines are
        // skipped, a completed table gains columns but no keys.
        if (line.isEmpty() || line.startsWith(QLatin1String("create "), Qt::CaseInsensitive)
            || line.startsWith(QLatin1String("constraint "), Qt::CaseInsensitive) || line.startsWith(QLatin1Char(')')))
            continue;
        // The text must have single spaces around "not null" to match here, because runs of spaces
        // are collapsed only in the next step. A default in the definition is left in place.
        line.remove(QLatin1String(" not null"), Qt::CaseInsensitive);
        AddColumn(table, line.simplified());
    }
}

// widen and shrink make the same call and differ only in the last flag, so the choice between them
// has to follow the direction in which the column length changes.
void widen(const QString& table, const QString& column, int length)
{
    ChangeNVarCharColumnLength(table, column, length, true);
}

void shrink(const QString& table, const QString& column, int length)
{
    ChangeNVarCharColumnLength(table, column, length, false);
}

// Each definition is a column name, its type and possibly a default, such as "change_anket
// varchar(1) default 'N'". A column the table already has is left alone, so the lists may overlap
// with the create text.
void addColumns(const QString& table, const QStringList& definitions)
{
    for (const QString& definition : definitions)
        AddColumn(table, definition);
}

// A drop whose failure the installation tolerates (the object may be missing
// or still referenced).
void executeIgnoringFailure(const QString& sql)
{
    // The guard is a named local, so it lasts through the statement and its handler; an unnamed
    // temporary would end on this line.
    const TExactStatements exact;
    try {
        // Only EUpdateSqlError is swallowed, other exceptions pass through. The caller isn't told
        // which way it went, so whatever follows must work both with the object gone and with it
        // still there.
        ExecuteStatement(sql);
    } catch (const EUpdateSqlError&) {
    }
}

// True when the table exists and holds at least one row; a failing query raises.
bool tableHoldsRows(const QString& table)
{
    // A missing table counts as empty. Without this test the select below would raise, and
    // replaceOldRegisterTables does ask about tables that a new database doesn't have yet.
    if (!TableExists(table))
        return false;
    // "exists" gives exactly one Boolean row and can stop at the first row found, so a large table
    // costs no full count. The result is copied out before CloseQuery because q only refers to a
    // query that this function doesn't own.
    QSqlQuery& q = OpenQuery(QStringLiteral("select exists (select 1 from %1)").arg(SqlName(table)));
    const bool holds = q.next() && q.value(0).toBool();
    CloseQuery();
    return holds;
}

// Inserts the row unless one with the same values of the key columns exists
// (for tables without a key that would refuse the duplicate).
void insertUnlessPresent(const QString& table, const QStringList& columns, const QStringList& values, int keyCount)
{
    // The first keyCount columns form the key and the rest are only written. columns and values
    // must run in parallel, and keyCount must be at least 1, or the where clause below would be
    // empty and the statement invalid.
    QStringList literals;
    QStringList conditions;
    for (int i = 0; i < columns.size(); ++i) {
        // A null QString becomes SQL NULL, whereas an empty one is still passed through SqlLiteral
        // as text.
        literals << (values[i].isNull() ? QStringLiteral("null") : SqlLiteral(values[i]));
        // NULL needs "is null": a comparison "= null" is never true, so the row would look absent
        // and be inserted again on each run.
        if (i < keyCount)
            conditions << (values[i].isNull() ? QStringLiteral("%1 is null").arg(columns[i])
                                              : QStringLiteral("%1 = %2").arg(columns[i], literals.last()));
    }
    // Insert and test are one statement. For the display value OL / provision / M with keyCount 3
    // the condition is group_id = 'OL' and field_name = 'provision' and field_value = 'M';
    // display_value isn't compared, so an existing row keeps its text. Passing all four texts in
    // one arg call replaces the markers in a single pass, so a percent sign inside a value is not
    // taken for a marker.
    ExecuteStatement(QStringLiteral("insert into %1 (%2) select %3 where not exists (select 1 from %1 where %4)")
                         .arg(SqlName(table), columns.join(QStringLiteral(", ")), literals.join(QStringLiteral(", ")),
                              conditions.join(QStringLiteral(" and "))));
}

// The empty second argument of ExecuteInsertOrUpdate means there is no update for a row that
// already exists, so it is kept. The other register helpers work the same way: a text changed in
// this code reaches new databases only.
void registerDocType(const QString& docType, const QString& description)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values (%1, %2, 1)")
                              .arg(SqlLiteral(docType), SqlLiteral(description)),
                          QString());
}

// Chained arg calls fill the lowest marker still left: code and name take %1 and %2, then period
// takes %3 and docType %4. Since the later calls also scan text already inserted, code and name
// must not contain a percent sign followed by a digit.
void registerOrderCode(const QString& code, const QString& name, int period, const QString& docType)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type) "
                                         "values (%1, %2, %3, %4)")
                              .arg(SqlLiteral(code), SqlLiteral(name))
                              .arg(period)
                              .arg(SqlLiteral(docType)),
                          QString());
}

// A descriptor goes in inactive, with no template; an existing one is kept.
void registerDescriptor(int id, const QString& code, const QString& bodyTable, int printForm)
{
    // The quoted 'N' suits both forms of isactive: it is stored as it is in a one-letter text
    // column, and PostgreSQL reads it as false for a Boolean one. Activation is left to a later
    // SetOrderDescriptorActive.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, "
                                         "template_id, print_form_id, isactive) values (%1, %2, %3, -1, %4, 'N')")
                              .arg(id)
                              .arg(SqlLiteral(code), SqlLiteral(bodyTable))
                              .arg(printForm),
                          QString());
}

void registerPage(int descriptor, const QString& editorUid, int pageNumber)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, %2, %3)")
                              .arg(descriptor)
                              .arg(SqlLiteral(editorUid))
                              .arg(pageNumber),
                          QString());
}

// Deleting a page that isn't there affects no rows and raises nothing, so this can run on new and
// existing databases alike.
void removePage(int descriptor, const QString& editorUid)
{
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = %1 and editor_uid = %2")
                         .arg(descriptor)
                         .arg(SqlLiteral(editorUid)));
}

void registerStatus(const QString& status, const QString& description)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_status (doc_status, description, filtered) values (%1, %2, 1)")
                              .arg(SqlLiteral(status), SqlLiteral(description)),
                          QString());
}

// Links are only added. A status taken off the list stays linked in a database that already has
// the link.
void linkStatuses(const QString& docType, const QStringList& statuses)
{
    for (const QString& status : statuses)
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values (%1, %2)")
                                  .arg(SqlLiteral(docType), SqlLiteral(status)),
                              QString());
}

void registerNotification()
{
    // One code serves as document type and as order type, and both rows carry the same name.
    const QString code = QStringLiteral("OLADVICE");
    const QString name = QStringLiteral("Уведомление (запрос по корпоративному действию)");
    registerDocType(code, name);
    registerOrderCode(code, name, 0, code);
    // The body table is given only as text here; ol_advice itself is created afterwards by
    // installNotificationTables.
    registerDescriptor(200, code, QStringLiteral("ol_advice"), 999);
    // registerDescriptor inserts the row inactive and keeps an existing one, so this call is what
    // makes 200 active in both cases. It also turns on again a descriptor that was switched off
    // between two installations.
    SetOrderDescriptorActive(200, true);
    // Both statuses are linked without being registered here, unlike the OL... statuses that
    // registerCorporateAction creates before linking them.
    linkStatuses(code, {QStringLiteral("PRCSD"), QStringLiteral("RCVD")});
    registerPage(200, QStringLiteral("ol_advice_title"), 1);
    registerPage(200, QStringLiteral("ol_advice_rest"), 2);
    registerPage(200, QStringLiteral("ol_advice_reqv"), 3);
    registerPage(200, QStringLiteral("ol_advice_format"), 4);
    // Only this one page is withdrawn. Other pages that descriptor 200 may have besides the four
    // above stay, in contrast to descriptor 201, whose pages are replaced as a whole.
    removePage(200, QStringLiteral("ol_advice_list"));
}

void registerCorporateAction()
{
    const QString code = QStringLiteral("CORPACT");
    const QString name = QStringLiteral("Корпоративное действие");
    registerDocType(code, name);
    registerOrderCode(code, name, 0, code);
    registerDescriptor(201, code, QStringLiteral("ol_corp_actions"), 999);
    SetOrderDescriptorActive(201, true);
    // With all pages of 201 gone, the list below is the complete set and its numbers take effect
    // even where a page was registered under another number. Without the delete, colliding rows
    // would be kept as they were.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 201"));
    const char* const pages[] = {"ol_corpact_title", "ol_corpact_rest", "ol_corpact_reqv",
                                 "ol_corpact_format", "ol_corpact_list", "ol_corpact_docs"};
    // The position in the array gives the page number, counted from 1: "ol_corpact_title" is page
    // 1 and "ol_corpact_docs" page 6. Inserting an entry in the middle renumbers those after it.
    for (int i = 0; i < int(std::size(pages)); ++i)
        registerPage(201, QString::fromLatin1(pages[i]), i + 1);
    struct Status {
        const char* code;
        const char* description;
    };
    static const Status statuses[] = {
        {"OLNEW", "Новое"},
        {"OLPROGRESS", "На исполнении"},
        {"OLFINISH", "Список раскрыт"},
        {"OLDELAY", "Срок ответа истекает"},
        {"OLEXPIRE", "Просрочено раскрытие"},
    };
    QStringList codes;
    for (const Status& s : statuses) {
        // The codes are plain ASCII, but the descriptions are Cyrillic and must go through
        // fromUtf8; fromLatin1 would turn each byte into a character of its own. Each status is
        // registered before linkStatuses refers to it.
        registerStatus(QString::fromLatin1(s.code), QString::fromUtf8(s.description));
        codes << QString::fromLatin1(s.code);
    }
    linkStatuses(code, codes);
}

void registerOrder62()
{
    // The report template row 54 goes in before the descriptor that names 54 as its print form.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (54)"), QString());
    // This is written out instead of calling registerOrderCode because it also fills
    // hde_def_period (1) and hde_max_period (90), which that helper doesn't set. The document type
    // ORDER is used without being registered here.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, "
                                         "hde_def_period, hde_max_period) values ('62', %1, 1, 'ORDER', 1, 90)")
                              .arg(SqlLiteral(QStringLiteral(
                                  "Регистрация списка / изменений к списку владельцев ценных бумаг"))),
                          QString());
    // No SetOrderDescriptorActive follows, unlike for 200 and 201: a new descriptor 146 goes in as
    // 'N', and an existing one keeps its row.
    registerDescriptor(146, QStringLiteral("62"), QStringLiteral("ol_order62"), 54);
    const QString templateName = QStringLiteral("REGISTER_OF_SHAREHOLDERS");
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, "
                                         "xml_template_version, xml_version) values (%1, 'doc_unloader', 2, '1.0')")
                              .arg(SqlLiteral(templateName)),
                          QString());
    // The descriptor goes in with template -1. This call refers to the template by name and XML
    // version and to the descriptor by number, so both rows are inserted before it.
    SetDescriptorXmlTemplateByXmlVersion(templateName, QStringLiteral("1.0"), 146);
    // The numbers used are 0, 1, 3, 4 and 5, with 2 left free. AddStandardOrderViews can't stand
    // in for these calls, because it puts reports, history and files on 2, 3 and 4.
    registerPage(146, QStringLiteral("regform"), 0);
    registerPage(146, QStringLiteral("62_01"), 1);
    registerPage(146, QStringLiteral("reports"), 3);
    registerPage(146, QStringLiteral("history"), 4);
    registerPage(146, QStringLiteral("files"), 5);
    removePage(146, QStringLiteral("ol_corpact_docs"));
}

void registerTerminalReports()
{
    // Delete and insert together leave exactly one AS062 row without an order type after each run.
    // A unique key wouldn't ensure that, since PostgreSQL by default treats NULLs in a key as
    // different. GS062 is removed and not put back; rows that have an order type aren't touched.
    ExecuteStatement(QStringLiteral(
        "delete from terminal_reports where order_type_id is null and report_form in ('AS062', 'GS062')"));
    ExecuteStatement(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (null, 'AS062')"));
}

void registerDisplayValues()
{
    struct DisplayValue {
        const char* group;
        const char* field;
        const char* value;
        const char* display;
    };
    // Group, field and value identify an entry, and display is its text. The "%s" marks are stored
    // as written, nothing in this code fills them.
    static const DisplayValue values[] = {
        {"OL", "provision", "M", "Обязательно"},
        {"OL", "provision", "O", "Не обязательно"},
        {"OL", "provision", "N", "Не требуется"},
        {"OL", "profit_typ", "1", "Минуя расчетный счет КВБ"},
        {"OL", "profit_typ", "2", "Минуя расчетный счет КВБ, уведомление № %s от %s"},
        {"OL", "profit_typ", "3", "В соответствии со списком владельцев, уведомление № %s от %s"},
        {"OL", "profit_typ", "4", "Через расчетный счет КВБ"},
        {"owner_list", "destination", "NEWM", "Первичный список"},
        {"owner_list", "destination", "AMND", "Дораскрытие"},
    };
    const QStringList columns{QStringLiteral("group_id"), QStringLiteral("field_name"), QStringLiteral("field_value"),
                              QStringLiteral("display_value")};
    for (const DisplayValue& v : values)
        insertUnlessPresent(QStringLiteral("display_values"), columns,
                            {QString::fromLatin1(v.group), QString::fromLatin1(v.field), QString::fromLatin1(v.value),
                             QString::fromUtf8(v.display)},
                            3);
}

// ---- document categories ----

const QString kDocFlow = QStringLiteral("Документооборот с КВБ");
// Categories are looked up by caption together with the parent's caption, so these texts act as
// keys. If one is changed here, the installed category is no longer found and a second one is
// created beside it.
const QString kCorpActions = QStringLiteral("Корпоративные действия");
const QString kCollection = QStringLiteral("Сбор списка владельцев ценных бумаг");
const QString kOrders = QStringLiteral("Распоряжения на формирование списка");
const QString kDeleted = QStringLiteral("Удаленные");

// field is ASCII and caption is UTF-8 text, and setUpCategory decodes them accordingly. The order
// of the entries in an array decides the column positions.
struct ListColumn {
    const char* field;
    const char* caption;
};

// List queries lie in the same resource folder as the create texts of the tables; the names passed
// here start with "cat_", which keeps the two kinds apart.
QString listSql(const char* name)
{
    return LoadScriptResource(QStringLiteral("ownerlist/%1.sql").arg(QString::fromLatin1(name)));
}

// EditIfFound runs the lambda on the category it found, which is what DelCategory then removes.
// When there is no such category nothing happens.
void deleteCategory(TDocCategory& cat, const QString& caption, const QString& parent)
{
    cat.EditIfFound(caption, parent, [&] { cat.DelCategory(); });
}

// Creates the category when missing and gives it its list query, sort order,
// kind, filters and columns (in place of the ones it had, so that a second run
// leaves the same category, under the same id), then runs then on it (the
// operations on the current category only); one piece that travels with the
// statements the step keeps.
void setUpCategory(TDocCategory& cat, const QString& caption, const QString& parent, int sortOrder,
                   const QString& docType, const QString& sql, const QStringList& filters,
                   const ListColumn* columns, int columnCount, const std::function<void()>& then = {})
{
    // The lambda works on the category that EditCreated has found or created. It captures by
    // reference, so the arguments have to be alive when it runs.
    cat.EditCreated(caption, parent, QStringLiteral(" "), docType, sortOrder, [&] {
        cat.UpdateSQLStr(sql);
        // Sort order and document type were already passed to EditCreated, but a category that
        // existed before has to receive them too. An empty docType sets nothing, so such a
        // category keeps the type it has.
        cat.UpdateSortOrder(sortOrder);
        if (!docType.isEmpty())
            cat.SetDocType(docType);
        // Filters are cleared first, otherwise each further run would add the same ones again.
        cat.ClearFilters();
        for (const QString& filter : filters)
            cat.SetFilter(filter);
        // A null columns pointer means that this function leaves the columns alone and then is
        // expected to deal with them. Otherwise the old columns all go before the new ones are
        // added.
        if (columns) {
            cat.DelAllColumn();
            // Positions go up in tens, so five columns get 10, 20, 30, 40 and 50.
            for (int i = 0; i < columnCount; ++i)
                cat.AddColumn(QString::fromLatin1(columns[i].field), QString::fromUtf8(columns[i].caption),
                              QString::fromLatin1(columns[i].field), (i + 1) * 10);
        }
        if (then)
            then();
    });
}

// Takes the count from the array type, so it can't drift from the column table when entries are
// added. A call that passes nullptr and 0 has one argument more and goes to the overload above.
template <int N>
void setUpCategory(TDocCategory& cat, const QString& caption, const QString& parent, int sortOrder,
                   const QString& docType, const QString& sql, const QStringList& filters,
                   const ListColumn (&columns)[N])
{
    setUpCategory(cat, caption, parent, sortOrder, docType, sql, filters, columns, N);
}

void installDocCategories()
{
    // All steps below share this one object, and finding or editing a category can change which
    // one is current. Parents are set up before their children, because a child names its parent
    // by caption.
    const std::unique_ptr<TDocCategory> cat = TDocCategory::CreateDocCategory();
    TDocCategory& c = *cat;

    static const ListColumn corpActionColumns[] = {
        {"doc_num", "Номер документа"},           {"doc_date", "Дата документа"},
        {"doc_type_desc", "Тип документа"},       {"doc_status_desc", "Состояние документа"},
        {"keep_status_desc", "Статус хранения"},
    };
    setUpCategory(c, kCorpActions, kDocFlow, 6, QString(), listSql("cat_corp_actions"), {}, corpActionColumns);

    deleteCategory(c, QStringLiteral("Информационные письма"), kCorpActions);

    const QString requests = QStringLiteral("Запросы на списки владельцев");
    // FindCategory makes the category current. It is called a second time because deleting the
    // child "Архив" works on the same object, and the move and the rename below act on whatever is
    // current. Afterwards the category sits under another parent with another caption, so a later
    // run finds nothing here and skips the block.
    if (c.FindCategory(requests, kDocFlow)) {
        deleteCategory(c, QStringLiteral("Архив"), requests);
        if (c.FindCategory(requests, kDocFlow)) {
            c.ChangeParentCategory(kCorpActions, kDocFlow);
            c.RenameCategory(QStringLiteral("Запросы на списки владельцев (старый формат)"));
        }
    }

    static const ListColumn noticeColumns[] = {
        {"doc_num", "Вх. рег. №"},
        {"doc_date", "Дата рег."},
        {"doc_status_desc", "Состояние"},
        {"keep_status_desc", "Статус хранения"},
    };
    // The children of the corporate actions category are ordered 20, 30 and 40: these notices, the
    // collection and the archive.
    setUpCategory(c, QStringLiteral("Извещения по выплате доходов"), kCorpActions, 20, QStringLiteral("NPTI"),
                  listSql("cat_income_notices"), {}, noticeColumns);

    static const ListColumn collectionColumns[] = {
        {"reference", "Референс КД (КВБ)"},
        {"c_t_code", "Код типа КД"},
        {"c_t_name", "Название типа КД"},
        {"r_d_code", "Код типа списка"},
        {"provision_desc", "Раскрытие владельцев депонентом"},
        {"finish_date", "Приём поручений до"},
        {"fixing_dat", "Дата фиксации"},
        {"issuer_nam", "Эмитент/Управляющая компания"},
        {"transf_pro_desc", "Перечисление через расчетный счет КВБ"},
        {"event_date", "Плановая дата выплаты"},
        {"doc_status_desc", "Состояние КД"},
    };
    // This category must be in place before the notifications, orders and reports further down,
    // which name it as their parent and take the sort orders 10, 20 and 30 under it.
    setUpCategory(c, kCollection, kCorpActions, 30, QStringLiteral("CORPACT"), listSql("cat_corpact_collection"),
                  {QStringLiteral("Status"), QStringLiteral("CrpAct")}, collectionColumns);

    // The caption deleted here and the one set up below differ only in the ending, singular
    // against plural. As the caption is the key, the category with the singular form would
    // otherwise remain next to the new one.
    deleteCategory(c, QStringLiteral("Уведомления (запросы по корпоративному действию)"), kCollection);
    static const ListColumn adviceColumns[] = {
        {"reference", "Референс КД"},
        {"doc_num", "Рег. №"},
        {"doc_date", "Дата увед."},
        {"order_code", "Код операции"},
        {"advice_type", "Тип увед."},
        {"r_d_code", "Код типа списка"},
        {"r_d_name", "Наименование типа списка"},
        {"provision_desc", "Раскрытие владельцев депонентом"},
        {"finish_date", "Приём поручений до"},
        {"c_t_code", "Код типа КД"},
        {"c_t_name", "Название типа КД"},
        {"issuer_nam", "Эмитент/Управляющая компания"},
        {"investment", "Название ПИФ"},
        {"fixing_dat", "Дата фиксации"},
        {"doc_status_desc", "Состояние документа"},
    };
    setUpCategory(c, QStringLiteral("Уведомления (запросы по корпоративным действиям)"), kCollection, 10,
                  QStringLiteral("OLADVICE"), listSql("cat_advices"),
                  {QStringLiteral("Date"), QStringLiteral("Status"), QStringLiteral("Advice")}, adviceColumns);

    // The order categories of earlier layouts go, their "Удаленные" first, so
    // that no child is left without its parent.
    for (const char* old : {"Поручения депо на регистрацию списка владельцев", "Поручения депо на регистрацию списка",
                            "Поручения депо на формирование списка"}) {
        const QString caption = QString::fromUtf8(old);
        deleteCategory(c, kDeleted, caption);
        deleteCategory(c, caption, QString());
    }
    static const ListColumn orderColumns[] = {
        {"doc_num", "Исходящий №"},
        {"doc_date", "Дата формирования"},
        {"order_type", "Код операции"},
        {"c_destination", "Код назначения"},
        {"doc_status_desc", "Состояние документа"},
        {"issuer_nam", "Эмитент/Управляющая компания"},
        {"fixing_dat", "Дата фиксации списка"},
        {"finish_red", "Прием поручений до"},
        {"account_code", "Счет депо"},
        {"total_rest", "Нераскрытый остаток"},
        {"c_d_code", "Код типа КД"},
        {"c_d_code_desc", "Название типа КД"},
        {"reference", "Референс КД КВБ"},
        {"reg_num", "Рег. № КВБ"},
        {"reg_date", "Дата регистрации КВБ"},
    };
    const QStringList dateStatus{QStringLiteral("Date"), QStringLiteral("Status")};
    // The orders category comes before its child "Удаленные", which needs it both as parent and as
    // the source of its columns.
    setUpCategory(c, kOrders, kCollection, 20, QStringLiteral("ORDER"), listSql("cat_order62_work"), dateStatus,
                  orderColumns);
    // No column table is passed: the lambda copies the columns of the orders category while the
    // deleted one is current. A change to orderColumns therefore shows up in both lists.
    setUpCategory(c, kDeleted, kOrders, 10, QStringLiteral("ORDER"), listSql("cat_order62_deleted"), dateStatus,
                  nullptr, 0, [&] { c.CopyColumns(kOrders, kCollection); });

    static const ListColumn reportColumns[] = {
        {"doc_date", "Дата рег. отчета"},
        {"doc_num", "Рег. № отчета"},
        {"order_num_out", "Исх. Рег. № поручения"},
        {"order_num", "Рег. № поручения"},
        {"code_tran", "Код операции"},
        {"name_tran", "Название операции"},
        {"code_ass", "Код назначения"},
        {"out_form", "Форма"},
        {"doc_status_desc", "Состояние документа"},
        {"reference", "Референс КД КВБ"},
        {"c_d_code", "Код типа КД"},
        {"c_d_code_desc", "Название типа КД"},
        {"issuer_nam", "Эмитент / Управляющая компания"},
        {"code_rest", "Код ценной бумаги"},
        {"fixing_dat", "Дата фиксации списка"},
    };
    setUpCategory(c, QStringLiteral("Отчеты КВБ"), kCollection, 30, QStringLiteral("REPORT"),
                  listSql("cat_order62_reports"), dateStatus, reportColumns);

    static const ListColumn archiveColumns[] = {
        {"doc_num", "Номер документа"},
        {"doc_date", "Дата документа"},
        {"doc_type_desc", "Тип документа"},
        {"doc_status_desc", "Состояние документа"},
    };
    // This "Архив" sits directly under the corporate actions. The one deleted near the top had the
    // same caption but the old requests category as parent, and only the parent tells them apart.
    setUpCategory(c, QStringLiteral("Архив"), kCorpActions, 40, QString(), listSql("cat_corp_actions_archive"), {},
                  archiveColumns);

    // The top category is not created here. If it exists it only gets a new list query, otherwise
    // nothing happens.
    c.EditIfFound(kDocFlow, QString(), [&] { c.UpdateSQLStr(listSql("cat_kvb_docflow")); });
}

void installOwnerDirectory()
{
    createTable(QStringLiteral("rd_owner_list"));
    AllowZeroLengthForTable(QStringLiteral("rd_owner_list"));
    // The lengths are set apart from the create text because a table that was already there is not
    // rebuilt by createTable.
    for (const char* column : {"director_name", "reg_address", "post_address"})
        widen(QStringLiteral("rd_owner_list"), QString::fromLatin1(column), 254);

    createTable(QStringLiteral("rd_owner_account"));
    AllowZeroLengthForTable(QStringLiteral("rd_owner_account"));
    widen(QStringLiteral("rd_owner_account"), QStringLiteral("account_type"), 2);

    createTable(QStringLiteral("rd_tax_exemption"));

    createTable(QStringLiteral("rd_bank_prop"));
    AllowZeroLengthForTable(QStringLiteral("rd_bank_prop"));
    widen(QStringLiteral("rd_bank_prop"), QStringLiteral("pay_name"), 160);

    createTable(QStringLiteral("rd_bank_prop_acc"));
    AllowZeroLengthForTable(QStringLiteral("rd_bank_prop_acc"));
    widen(QStringLiteral("rd_bank_prop_acc"), QStringLiteral("account_type"), 2);

    createTable(QStringLiteral("phones"));
    ExecuteIfNotExists(QStringLiteral("create index xak_phones on phones (person_id, person_type)"));
    AllowZeroLengthForTable(QStringLiteral("phones"));

    // The counters follow the creates because InitCounter raises for a missing table. With the ids
    // 3, 7 and NULL in phones, the NULL row gets 8 and the counter phone_id becomes at least 8. A
    // counter already higher keeps its value, so running this again hands out no used id.
    InitCounter(QStringLiteral("owner_list_id"), QStringLiteral("rd_owner_list"));
    InitCounter(QStringLiteral("bank_prop_id"), QStringLiteral("rd_bank_prop"));
    InitCounter(QStringLiteral("bank_prop_acc_id"), QStringLiteral("rd_bank_prop_acc"));
    InitCounter(QStringLiteral("owner_account_id"), QStringLiteral("rd_owner_account"));
    InitCounter(QStringLiteral("phone_id"), QStringLiteral("phones"));
    InitCounter(QStringLiteral("tax_exemption_id"), QStringLiteral("rd_tax_exemption"));

    createTable(QStringLiteral("dual"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into dual (dual_id) values (1)"), QString());

    widen(QStringLiteral("rd_tax_exemption"), QStringLiteral("tax_exemption"), 4);
}

// Shared by ol_corp_action_rests and ol_advice_rests, so a column added here goes into both
// tables. The list is a function-local static, built on first use, which keeps the returned
// reference valid.
const QStringList& restAddedColumns()
{
    static const QStringList columns{
        QStringLiteral("BASE_REST varchar(39)"),  QStringLiteral("ORDERS_TYP varchar(8)"),
        QStringLiteral("OPEN_REST varchar(39)"),  QStringLiteral("OPEN_HREST varchar(39)"),
        QStringLiteral("OPEN_NREST varchar(39)"), QStringLiteral("DIFF_REST varchar(39)"),
    };
    return columns;
}

// The corporate-action views, dropped (a failure, such as a view that others
// use, is tolerated) and created again.
void recreateCorporateActionViews()
{
    // The order is that of dropping; creation runs through it backwards. A view may therefore
    // select from those listed after it, but not from those before it. PostgreSQL refuses a plain
    // drop while another view depends on the one dropped.
    static const char* const views[] = {"q_docs_corp_acts", "q_corp_act_docs_status", "q_corp_acts"};
    for (const char* view : views)
        executeIgnoringFailure(QStringLiteral("drop view if exists %1").arg(QString::fromLatin1(view)));
    // The index is a signed int because the loop ends at -1; with the unsigned result of std::size
    // the test i >= 0 would always hold. Unlike the drops, a failing create is not caught here.
    for (int i = int(std::size(views)) - 1; i >= 0; --i)
        ExecuteStatement(LoadScriptResource(QStringLiteral("ownerlist/%1.sql").arg(QString::fromLatin1(views[i]))));
}

void installCorporateActionTables()
{
    createTable(QStringLiteral("ol_corp_actions"));
    // The views are made right after ol_corp_actions and before the tables below. On a new
    // database they can't refer to ol_corp_action_rests or the ol_advice tables, which don't exist
    // yet at this point.
    recreateCorporateActionViews();
    createTable(QStringLiteral("ol_corp_action_rests"));
    AddColumn(QStringLiteral("ol_corp_action_rests"), QStringLiteral("compared varchar(1) default 'N'"));
    AddColumn(QStringLiteral("ol_corp_action_rests"), QStringLiteral("rest_change varchar(1) default 'N'"));
    addColumns(QStringLiteral("ol_corp_action_rests"), restAddedColumns());
    // Only rows that have no mark yet get one: a mark a user already set stays
    // when the installation runs again.
    ExecuteStatement(QStringLiteral("update ol_corp_action_rests set rest_change = 'N' where rest_change is null"));
}

void installNotificationTables()
{
    for (const char* table : {"ol_advice", "ol_advice_fields", "ol_advice_rests", "ol_advice_secur", "ol_advice_detl",
                              "ol_advice_reqv"})
        createTable(QString::fromLatin1(table));
    // Adds the same list of columns that ol_corp_action_rests received.
    addColumns(QStringLiteral("ol_advice_rests"), restAddedColumns());
}

// The register tables of order 62 older than the list category were built
// differently; the installation replaces them, but only while none of them
// holds rows: a register already filled is kept and given the columns it lacks.
void replaceOldRegisterTables()
{
    // register_list_category marks the current layout: where it is present nothing is replaced. On
    // a new database the column is absent too, but then no table holds rows, and the failing drops
    // below are tolerated.
    if (ColumnExists(QStringLiteral("ol_register_list"), QStringLiteral("register_list_category")))
        return;
    // This is also the order of the drops. PostgreSQL refuses to drop a table that a foreign key
    // still points to, and executeIgnoringFailure would hide that, so a table must stand before
    // the one it refers to.
    const QStringList tables{QStringLiteral("ol_blocked"), QStringLiteral("ol_sec_balances"),
                             QStringLiteral("ol_shareholders"), QStringLiteral("ol_register_list")};
    QStringList filled;
    for (const QString& table : tables)
        if (tableHoldsRows(table))
            filled << table;
    // It is all four or none. If only ol_blocked has rows, the three empty tables stay as well,
    // the log names ol_blocked, and completeTable later adds the missing columns.
    if (!filled.isEmpty()) {
        LogLine(QStringLiteral("[предупреждение] Таблицы списка владельцев содержат данные и сохранены: %1")
                    .arg(filled.join(QStringLiteral(", "))));
        return;
    }
    for (const QString& table : tables)
        executeIgnoringFailure(QStringLiteral("drop table %1").arg(table));
}

void installOrder62Tables()
{
    createTable(QStringLiteral("ol_order62"));
    AddColumn(QStringLiteral("ol_order62"), QStringLiteral("corporate_action_reference_KVB varchar(30)"));

    // The replacement must come before the creates. Afterwards each register table is either gone,
    // and createTable builds it in the current layout, or kept, and completeTable fills in what it
    // lacks.
    replaceOldRegisterTables();
    createTable(QStringLiteral("ol_register_list"));
    completeTable(QStringLiteral("ol_register_list"));
    // PostgreSQL has no "if not exists" for adding a constraint, so it is dropped and added anew,
    // which also works on a second run. Doing both in one statement means the old constraint stays
    // if the add fails, for example because a doc_id has no row in documents.
    ExecuteStatement(QStringLiteral("alter table ol_register_list drop constraint if exists fk_ol_reg_list_order, "
                                    "add constraint fk_ol_reg_list_order foreign key (doc_id) references documents (doc_id)"));

    const QString shareholders = QStringLiteral("ol_shareholders");
    createTable(shareholders);
    completeTable(shareholders);
    addColumns(shareholders, {
                                 QStringLiteral("email varchar(80)"),
                                 QStringLiteral("zq_own_status varchar(4)"),
                                 QStringLiteral("zq_tax_type varchar(4)"),
                                 QStringLiteral("zq_pay_type varchar(4)"),
                                 QStringLiteral("zq_acc_type varchar(4)"),
                                 QStringLiteral("gendr_indicator varchar(1)"),
                                 QStringLiteral("change_anket varchar(1) default 'N'"),
                                 QStringLiteral("change_bank_prop varchar(1) default 'N'"),
                                 QStringLiteral("change_quantity varchar(1) default 'N'"),
                                 QStringLiteral("short_name varchar(254)"),
                                 QStringLiteral("add_info varchar(254)"),
                             });
    widen(shareholders, QStringLiteral("tax_exempt_indicator"), 3);
    // These columns go from the shareholders table only. zq_own_type and zq_corr_type are added to
    // rd_owner_list by completeOwnerDirectory, so the names stay in use there.
    for (const char* column : {"zq_own_type", "zq_corr_type", "zq_sec_name"})
        DropColumn(shareholders, QString::fromLatin1(column));
    AllowZeroLengthForTable(shareholders);

    createTable(QStringLiteral("ol_tax_exempts"));

    createTable(QStringLiteral("ol_sec_balances"));
    completeTable(QStringLiteral("ol_sec_balances"));
    AddColumn(QStringLiteral("ol_sec_balances"), QStringLiteral("short_name varchar(30)"));
    // As text, a quantity keeps all its digits, while double precision holds only about 15
    // significant ones.
    RetypeColumnToVarchar34(QStringLiteral("ol_sec_balances"), QStringLiteral("total_quantity"));

    createTable(QStringLiteral("ol_blocked"));
    completeTable(QStringLiteral("ol_blocked"));
    addColumns(QStringLiteral("ol_blocked"), {
                                                 QStringLiteral("in_doc_num varchar(254)"),
                                                 QStringLiteral("spb_code varchar(35)"),
                                                 QStringLiteral("spb_issuer varchar(4)"),
                                                 QStringLiteral("spb_scheme_name varchar(4)"),
                                             });
    RetypeColumnToVarchar34(QStringLiteral("ol_blocked"), QStringLiteral("blocked_quantity"));

    createTable(QStringLiteral("ol_order62_rest"));
    // A missing column goes in as double precision and is turned into text by the next loop, so
    // added columns and those already there end with the same type. "rest" appears only in the
    // second loop and has to come from the create text.
    for (const char* column : {"opened", "rested", "added", "deleted", "total"})
        AddColumn(QStringLiteral("ol_order62_rest"), QString::fromLatin1(column) + QStringLiteral(" double precision"));
    for (const char* column : {"rest", "opened", "rested", "added", "deleted", "total"})
        RetypeColumnToVarchar34(QStringLiteral("ol_order62_rest"), QString::fromLatin1(column));

    createTable(QStringLiteral("ol_tempDBF"));
    InitCounter(QStringLiteral("ol_tempDBF_id"), QStringLiteral("ol_tempDBF"));
}

// Needs the tables of installOwnerDirectory and installOrder62Tables. person_reg_docs is not
// created by this module and must already be in the database.
void adjustColumnSizes()
{
    const QString sh = QStringLiteral("ol_shareholders");
    const QString owners = QStringLiteral("rd_owner_list");
    const QString accounts = QStringLiteral("rd_owner_account");

    shrink(sh, QStringLiteral("shareholder_code"), 20);
    widen(sh, QStringLiteral("account_code"), 20);
    widen(QStringLiteral("rd_bank_prop_acc"), QStringLiteral("account_code"), 20);
    // The index is removed before account_code is resized. On later runs it is already gone and
    // the failing drop is swallowed.
    executeIgnoringFailure(QStringLiteral("drop index xak_rd_owner_accounts"));
    widen(accounts, QStringLiteral("account_code"), 20);

    shrink(sh, QStringLiteral("sh_dtl_code"), 12);
    shrink(sh, QStringLiteral("client_code"), 12);
    shrink(sh, QStringLiteral("index"), 20);
    shrink(sh, QStringLiteral("post_index"), 20);
    shrink(owners, QStringLiteral("reg_index"), 20);
    shrink(owners, QStringLiteral("post_index"), 20);
    shrink(QStringLiteral("ol_order62"), QStringLiteral("index"), 20);
    shrink(sh, QStringLiteral("inn"), 12);
    shrink(sh, QStringLiteral("pay_inn"), 12);
    shrink(sh, QStringLiteral("ssn"), 11);

    widen(owners, QStringLiteral("okpo"), 10);
    widen(sh, QStringLiteral("okpo"), 10);
    widen(owners, QStringLiteral("nationality"), 254);
    for (const char* column : {"nationality", "tax_narrative", "tax_add_info"})
        widen(sh, QString::fromLatin1(column), 254);
    widen(accounts, QStringLiteral("add_info"), 254);
    widen(QStringLiteral("ol_tax_exempts"), QStringLiteral("narrative"), 254);
    widen(QStringLiteral("ol_tax_exempts"), QStringLiteral("comment"), 254);
    widen(QStringLiteral("person_reg_docs"), QStringLiteral("doc_place"), 254);
    widen(sh, QStringLiteral("pay_name"), 160);
    shrink(QStringLiteral("phones"), QStringLiteral("phone_num"), 30);
    widen(owners, QStringLiteral("e_mail"), 80);

    // This must stay after the widening: nationality, tax_narrative and tax_add_info were set to
    // 254 just above and end up as memo columns here.
    for (const char* column : {"address", "plain", "name", "nationality", "tax_add_info", "tax_narrative", "post_plain",
                               "post_address", "post_name", "manager_info"})
        RetypeColumnToMemo(sh, QString::fromLatin1(column));

    // Runs once the columns have their final size and type. For ol_order62, ol_tax_exempts and
    // person_reg_docs this is the only such call; the other tables had one when they were set up.
    for (const char* table : {"ol_shareholders", "rd_bank_prop_acc", "rd_owner_list", "ol_order62", "rd_owner_account",
                              "ol_tax_exempts", "person_reg_docs", "phones"})
        AllowZeroLengthForTable(QString::fromLatin1(table));
}

void installReferenceTables()
{
    createTable(QStringLiteral("corporate_types"));
    // Both inserts use this text, with the quoted code as %1 and the quoted name as %2. An
    // existing row is kept whole, so a type whose in_use was changed from 'Y' stays that way.
    const QString corpType =
        QStringLiteral("insert into corporate_types (corp_type_code, corp_type_name, in_use) values (%1, %2, 'Y')");
    ExecuteInsertOrUpdate(corpType.arg(SqlLiteral(QStringLiteral("INTR")),
                                       SqlLiteral(QStringLiteral("Выплата купонного дохода"))),
                          QString());
    ExecuteInsertOrUpdate(corpType.arg(SqlLiteral(QStringLiteral("OTHR")), SqlLiteral(QStringLiteral("Прочее"))),
                          QString());

    createTable(QStringLiteral("reg_dict_types"));
    struct DictType {
        const char* code;
        const char* name;
        int order;
    };
    static const DictType dictTypes[] = {
        {"OWNL", "Список владельцев ценных бумаг", 1},
        {"DEPL", "Список депонентов", 2},
        {"OTHR", "Прочее", 3},
    };
    // dict_order is taken from the table, not from the position of the entry, so entries can be
    // moved without changing the stored order.
    for (const DictType& t : dictTypes)
        ExecuteInsertOrUpdate(QStringLiteral("insert into reg_dict_types (reg_dict_code, reg_dict_name, dict_order, in_use) "
                                             "values (%1, %2, %3, 'Y')")
                                  .arg(SqlLiteral(QString::fromLatin1(t.code)), SqlLiteral(QString::fromUtf8(t.name)))
                                  .arg(t.order),
                              QString());
}

void completeOwnerDirectory()
{
    const QString owners = QStringLiteral("rd_owner_list");
    // short_name must exist before the update below writes to it.
    addColumns(owners, {
                           QStringLiteral("zq_own_type varchar(4)"),
                           QStringLiteral("zq_own_status varchar(4)"),
                           QStringLiteral("zq_tax_type varchar(4)"),
                           QStringLiteral("zq_pay_type varchar(4)"),
                           QStringLiteral("zq_acc_type varchar(4)"),
                           QStringLiteral("zq_corr_type varchar(4)"),
                           QStringLiteral("gendr_indicator varchar(1)"),
                           QStringLiteral("short_name varchar(254)"),
                       });
    // Done before the swap, because name receives the contents of full_name.
    widen(owners, QStringLiteral("name"), 255);
    // full_name doubles as the sign that the swap is still to be done. A row with name "A" and
    // full_name "A Ltd" ends with short_name "A" and name "A Ltd", since SQL reads the old values
    // on the right-hand side.
    if (ColumnExists(owners, QStringLiteral("full_name"))) {
        // One statement, so the short and the full name swap places together.
        ExecuteStatement(QStringLiteral("update rd_owner_list set short_name = name, name = full_name"));
        // Dropping the column is what makes the swap happen only once. If it stayed, the next run
        // would copy the full name over short_name and the short form would be lost.
        DropColumn(owners, QStringLiteral("full_name"));
    }
    AllowZeroLengthForTable(owners);
}

} // namespace

// This and the next function lie outside the unnamed namespace and can be called on their own.
// FillOrder62XmlPathMapping doesn't create the table, so this call has to come first.
void CreateXmlPathRelFieldTable()
{
    createTable(QStringLiteral("xmlpath_rel_field"));
}

void FillOrder62XmlPathMapping()
{
    struct PathColumn {
        const char* path;
        const char* column;
    };
    // Maps element paths to columns of ol_shareholders. The column is often not the last path
    // element: "shareholder_info/inn" goes to inn, but "bank_prop_rub/inn" to pay_inn. Each column
    // named must exist in that table, through its create text or the additions in
    // installOrder62Tables.
    static const PathColumn mapping[] = {
        {"shareholder_id/id", "shareholder_code"},
        {"shareholder_id/issuer", "sh_issuer"},
        {"shareholder_id/scheme_name", "sh_scheme_name"},
        {"account_dtls/account_id/id", "account_code"},
        {"account_dtls/account_id/issuer", "acc_issuer"},
        {"account_dtls/account_id/scheme_name", "acc_scheme_name"},
        {"account_dtls/account_type", "account_type"},
        {"shareholder_info/shareholder_dtls/id/id", "sh_dtl_code"},
        {"shareholder_info/shareholder_dtls/id/issuer", "sh_dtl_issuer"},
        {"shareholder_info/shareholder_dtls/id/scheme_name", "sh_dtl_scheme_name"},
        {"shareholder_info/shareholder_dtls/name", "name"},
        {"shareholder_info/shareholder_dtls/ogrn", "ogrn"},
        {"shareholder_info/shareholder_dtls/address/partad/country", "country"},
        {"shareholder_info/shareholder_dtls/address/partad/index", "index"},
        {"shareholder_info/shareholder_dtls/address/partad/address", "address"},
        {"shareholder_info/shareholder_dtls/address/plain", "plain"},
        {"shareholder_info/shareholder_dtls/individual_or_entity", "individual_or_entity"},
        {"shareholder_info/manager_info", "manager_info"},
        {"shareholder_info/inn", "inn"},
        {"shareholder_info/iin", "iin"},
        {"shareholder_info/ssn", "ssn"},
        {"shareholder_info/kpp", "kpp"},
        {"shareholder_info/okpo", "okpo"},
        {"shareholder_info/okved", "okved"},
        {"shareholder_info/birthday", "birthday"},
        {"shareholder_info/nationality", "nationality"},
        {"shareholder_info/add_info", "add_info"},
        {"shareholder_info/postal_name/name", "post_name"},
        {"shareholder_info/postal_name/address/partad/country", "post_country"},
        {"shareholder_info/postal_name/address/partad/index", "post_index"},
        {"shareholder_info/postal_name/address/partad/address", "post_address"},
        {"shareholder_info/postal_name/address/plain", "post_plain"},
        {"tax_category/tax_status_code", "tax_status_code"},
        {"tax_category/nonresident_type", "nonresident_type"},
        {"tax_category/tax_exempt_indicator", "tax_exempt_indicator"},
        {"tax_category/narrative", "tax_narrative"},
        {"tax_category/add_info", "tax_add_info"},
        {"bank_prop_rub/pay_name", "pay_name"},
        {"bank_prop_rub/inn", "pay_inn"},
        {"bank_prop_rub/cash_rub_dtls/account/id", "pay_account_code"},
        {"bank_prop_rub/cash_rub_dtls/account/issuer", "pacc_issuer"},
        {"bank_prop_rub/cash_rub_dtls/account/scheme_name", "pacc_scheme_name"},
        {"bank_prop_rub/cash_rub_dtls/bank_name", "bank_name"},
        {"bank_prop_rub/cash_rub_dtls/bank_city", "bank_city"},
        {"bank_prop_rub/cash_rub_dtls/ruic", "ruic"},
        {"bank_prop_rub/cash_rub_dtls/bank_corr/id", "bank_corr_code"},
        {"bank_prop_rub/cash_rub_dtls/bank_corr/issuer", "bc_issuer"},
        {"bank_prop_rub/cash_rub_dtls/bank_corr/scheme_name", "bc_scheme_name"},
        {"bank_prop_rub/pay_add_info", "pay_add_info"},
        {"authorization_info", "authorization_info"},
        {"payment_from_nominee", "payment_from_nominee"},
        {"dornel_add_info/sec_name", "short_name"},
        {"dornel_add_info/own_status", "zq_own_status"},
        {"dornel_add_info/tax_type", "zq_tax_type"},
        {"dornel_add_info/pay_type", "zq_pay_type"},
        {"dornel_add_info/acc_type", "zq_acc_type"},
        {"dornel_add_info/gendr_indication", "gendr_indicator"},
        {"shareholder_contacts/e_mail", "email"},
    };
    // The 146 in the statement is the descriptor that registerOrder62 inserts, so the two numbers
    // must change together. Rows that collide with existing ones are kept.
    for (const PathColumn& m : mapping)
        ExecuteInsertOrUpdate(QStringLiteral("insert into xmlpath_rel_field (order_desc_id, xml_path, field_name, table_name) "
                                             "values (146, %1, %2, 'ol_shareholders')")
                                  .arg(SqlLiteral(QString::fromLatin1(m.path)), SqlLiteral(QString::fromLatin1(m.column))),
                              QString());
}

// Some of the order is binding: adjustColumnSizes needs the tables of the owner directory and of
// order 62, completeOwnerDirectory needs rd_owner_list, and the mapping needs its table.
// registerOrder62 comes before the mapping that refers to its descriptor. Exceptions are not
// caught here, so a failing step ends the installation and the later ones don't run.
void InstallOwnerListModule()
{
    LogLine(QStringLiteral("Модуль \"Список владельцев\""));
    installOwnerDirectory();
    installDocCategories();
    installCorporateActionTables();
    registerNotification();
    installNotificationTables();
    registerCorporateAction();
    LogLine(QStringLiteral("Обновление базы данных для 62 поручения"));
    registerOrder62();
    installOrder62Tables();
    registerTerminalReports();
    adjustColumnSizes();
    installReferenceTables();
    registerDisplayValues();
    completeOwnerDirectory();
    CreateXmlPathRelFieldTable();
    FillOrder62XmlPathMapping();
}
