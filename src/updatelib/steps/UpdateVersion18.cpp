// Version 18: counters with captions and prefixes, filters keyed by category
// and mnemonic, securities attributes, transformations of outgoing documents,
// the second general agreement and the price and quantity types of sale
// agreements.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kO36CopySql = QStringLiteral(
    "insert into %s select %d as DOC_ID, DEP_ACC_C, DEPONENT_C, SEC_C, CLIENT_COD, REESTR_COD, FULL_NAME, IS_ACCOUNT, "
    "ACC_TYPE, RECV_ACC_C, RECV_NAME, RECV_NUM, RECV_PART, RECV_DATE, RECV_ORGAN, PROMISE_CH, DOC_TYPE, DOC_NUM, "
    "DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, DOC3_DATE, FAX, EMAIL, BASE_ON, SECURITY_C, SECURITY_Q, SEC_PRICE, "
    "CURR_CODE, OPER_DATE, REESTR_BIC, OPER_MODE, NEED_CVIT, ADD_INFO from %s where DOC_ID=%d");

// The list of a template category: templates kept with the given status.
QString templateListSql(const QString& keepStatus)
{
    return QStringLiteral("select od.order_type_id, o.description, d.doc_id, d.doc_status from documents d, orders o, "
                          "order_descriptors od where d.DOC_TYPE='PATTERN' and d.DOC_ID=o.DOC_ID and "
                          "o.ORDER_DESC_ID=od.ORDER_DESC_ID and d.KEEP_STATUS = '%1'")
        .arg(keepStatus);
}

bool queryHasRow(const QString& sql)
{
    QSqlQuery& q = OpenQuery(sql);
    const bool found = q.first();
    CloseQuery();
    return found;
}

// The counters table before this version kept one row per counter and date.
// Its new form keeps one row per counter: the newest date's row, and where
// several rows share that date, the highest value, so that no number is ever
// handed out twice; a counter whose rows carry no date keeps its highest
// value. Only a table in the old form (without captions) is rebuilt, so a
// second run keeps the captions, prefixes and periods the counters have now.
// True when the table was rebuilt.
bool rebuildCounters()
{
    if (ColumnExists(QStringLiteral("s_counters"), QStringLiteral("caption"))) {
        LogLine(QStringLiteral("Таблица s_counters уже в новом виде: перестраивать нечего."));
        return false;
    }
    ExecuteStatement(QStringLiteral(
        "create temporary table _tmp_s_counters on commit drop as "
        "select distinct on (upper(sc.counter_id::text)) sc.counter_id::text as counter_id, sc.counter_date, "
        "sc.counter_value from s_counters sc where sc.counter_id is not null "
        "order by upper(sc.counter_id::text), sc.counter_date desc nulls last, sc.counter_value desc nulls last"));
    ExecuteStatement(QStringLiteral("drop table s_counters"));
    ExecuteStatement(QStringLiteral(
        "create table s_counters (counter_id citext not null, counter_date timestamp(3), counter_value integer, "
        "system varchar(1), caption varchar(50), suffix varchar(15), prefix varchar(15), period varchar(1), "
        "constraint s_counters$PrimaryKey primary key (counter_id))"));
    ExecuteStatement(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) "
                                    "select counter_id, counter_date, counter_value from _tmp_s_counters"));
    ExecuteStatement(QStringLiteral("drop table _tmp_s_counters"));
    OpenAdoxCatalog();
    SetAllowZeroLength(QStringLiteral("s_counters"), QStringLiteral("caption"));
    SetAllowZeroLength(QStringLiteral("s_counters"), QStringLiteral("suffix"));
    SetAllowZeroLength(QStringLiteral("s_counters"), QStringLiteral("prefix"));
    CloseAdoxCatalog();
    ExecuteStatement(QStringLiteral("update s_counters set system = 'Y', period = '0'"));
    return true;
}

// A document-number counter. A counter carried over from the old table gets
// its caption, prefix and period; one that the new table had already keeps
// what the users made of it. An empty prefix is stored as an empty text.
void addCounter(const QString& id, const QString& caption, const QString& prefix, bool carriedOver)
{
    const auto literal = [](const QString& text) { return QStringLiteral("'%1'").arg(SQLEscape(text)); };
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, prefix, period) "
                       "values (%1, date '2002-01-01', 0, 'N', %2, %3, '3')")
            .arg(literal(id), literal(caption), literal(prefix)),
        carriedOver ? QStringLiteral("update s_counters set caption = %2, prefix = %3, period = '3', system = 'N' "
                                     "where counter_id = %1")
                          .arg(literal(id), literal(caption), literal(prefix))
                    : QString());
}

// The filters gain their key (category, mnemonic). The old table had none, so
// a filter may stand there twice; it is kept once, and a row without a
// category or a mnemonic (which no list can show) is left out. Only a table
// without its key is rebuilt.
void rebuildDocFilters()
{
    if (queryHasRow(QStringLiteral("select 1 from pg_constraint where conrelid = 'doc_filters'::regclass and contype = 'p'"))) {
        LogLine(QStringLiteral("Таблица doc_filters уже с ключом: перестраивать нечего."));
        return;
    }
    ExecuteStatement(QStringLiteral("create temporary table _tmp_doc_filters on commit drop as "
                                    "select doc_category, filter_mnemonic, filter_field from doc_filters"));
    ExecuteStatement(QStringLiteral("drop table doc_filters"));
    ExecuteStatement(QStringLiteral(
        "create table doc_filters (doc_category integer not null, filter_mnemonic varchar(6) not null, "
        "filter_field varchar(20), constraint doc_filters$PrimaryKey primary key (doc_category, filter_mnemonic))"));
    ExecuteStatement(QStringLiteral(
        "insert into doc_filters (doc_category, filter_mnemonic, filter_field) "
        "select distinct on (doc_category, filter_mnemonic) doc_category, filter_mnemonic, filter_field "
        "from _tmp_doc_filters where doc_category is not null and filter_mnemonic is not null "
        "order by doc_category, filter_mnemonic, filter_field nulls last"));
    ExecuteStatement(QStringLiteral("drop table _tmp_doc_filters"));
}

void addFilter(int category, const QString& mnemonic)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values(%1, %2)")
                              .arg(category)
                              .arg(TextToSQL(mnemonic)),
                          QString());
}

void insertOrKeep_v18(const QString& sql)
{
    ExecuteInsertOrUpdate(sql, QString());
}

// Each column of securities on its own: one that is there already (or cannot
// be added) never keeps the others out.
void addSecuritiesColumns()
{
    const char* const definitions[] = {"rts_code varchar(35)", "face_value double precision", "issue_type varchar(1)",
                                       "face_currency varchar(3)"};
    for (const char* definition : definitions)
        ExecuteTolerant(QStringLiteral("alter table securities add column if not exists ") + QLatin1String(definition));
}

void createSecurityTypes()
{
    ExecuteIfNotExists(QStringLiteral("create table security_type (issue_type char(1) not null, issue_name char(120), "
                                      "constraint security_type$PrimaryKey primary key (issue_type))"));
    const struct
    {
        const char* type;
        const char16_t* name;
    } types[] = {{"A", u"Акция"}, {"O", u"Облигация"}, {"B", u"Другое"}};
    for (const auto& t : types)
        insertOrKeep_v18(QStringLiteral("insert into security_type values(%1, %2)")
                         .arg(TextToSQL(QString::fromLatin1(t.type)), TextToSQL(QString::fromUtf16(t.name))));
    SetAllowZeroLength(QStringLiteral("securities"), QStringLiteral("rts_code"));
    SetAllowZeroLength(QStringLiteral("securities"), QStringLiteral("issue_type"));
    SetAllowZeroLength(QStringLiteral("securities"), QStringLiteral("face_currency"));
}

// Transformations of outgoing documents and the documents written out through
// them. Index names are one namespace per schema here, so the index on
// out_docs.doc_id cannot share its name with the one on s_change_log.doc_id.
void createTransforms()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table transforms (transform_id integer not null, description varchar(120) not null, "
        "doc_type varchar(8) not null, is_system varchar(1), file_name varchar(120), file_body bytea, "
        "constraint transforms$PrimaryKey primary key (transform_id))"));
    ExecuteIfNotExists(QStringLiteral("create index xak_doc_type on transforms(doc_type)"));
    ExecuteIfNotExists(QStringLiteral(
        "create table out_docs (doc_id integer not null, unload_date timestamp(3), file_name varchar(120), "
        "transform_id integer not null, "
        "constraint ctr_od_d foreign key (doc_id) references documents (doc_id), "
        "constraint ctr_od_tr foreign key (transform_id) references transforms (transform_id))"));
    ExecuteIfNotExists(QStringLiteral("create index xak_out_docs_doc_id on out_docs(doc_id)"));
    ExecuteIfNotExists(QStringLiteral("create index xak_transform_id on out_docs(transform_id)"));
}

void addSecondGeneralAgreement()
{
    insertOrKeep_v18(QStringLiteral("insert into trzt_agr_order_rel values('1133', '2SELL_RU', 'RUB')"));
    insertOrKeep_v18(QStringLiteral("insert into trzt_agr_order_rel values('1133', '2SELL_CU', 'CUR')"));
    insertOrKeep_v18(QStringLiteral("insert into tranzit_agrement_text (agrement_code, name, status) values('1133', %1, 'A')")
                     .arg(TextToSQL(QStringLiteral("Генеральное соглашение по заключению сделок купли-продажи ценных бумаг."))));
    LoadStepResourceToBlob(QStringLiteral("agreements/GENAGR2"), QStringLiteral("tranzit_agrement_text"),
                           QStringLiteral("file_text"), QStringLiteral("agrement_code"), QStringLiteral("1133"));
}

void createPriceTypes()
{
    ExecuteIfNotExists(QStringLiteral("create table o_price_type (price_type citext not null, name varchar(90), "
                                      "constraint o_price_type$PrimaryKey primary key (price_type))"));
    const struct
    {
        const char* type;
        const char16_t* name;
    } types[] = {
        {"ACTU", u"в абсолютной величине валюты сделки"},
        {"DISK", u"через сумму дисконта"},
        {"PRCT", u"в процентах к номиналу"},
        {"PREM", u"через величину премии (количеством процентных пунктов сверх номинала"},
        {"YIEL", u"через величину доходности"},
    };
    for (const auto& t : types)
        insertOrKeep_v18(QStringLiteral("insert into o_price_type values(%1, %2)")
                         .arg(TextToSQL(QString::fromLatin1(t.type)), TextToSQL(QString::fromUtf16(t.name))));
}

} // namespace

ZELT_VERSION_STEP(18)
{
    SetSchemaVersion(QStringLiteral("18"), true);
    ExecuteTolerant(QStringLiteral("alter table files add column if not exists hash varchar(64)"));

    SetStoredSql(QStringLiteral("o36_2_cpy"), kO36CopySql);
    // The print-form selects of the sale agreements (report_SELR and
    // report_SELC with the signature, price-type and quantity-type columns)
    // are not written for this database yet: the texts stored now stay, and
    // the protocol says so.
    LogLine(QStringLiteral("[предупреждение] Тексты запросов report_SELR и report_SELC ещё не написаны "
                           "(заглушка): сохранённые тексты оставлены как были."));
    // The print data of the transfers into and out of a pledge section
    // (17/4, 17/5) come from the catalog. No earlier step stores the row the
    // rewrite would change, so it is written whole: an installation that
    // gives these orders their descriptors finds their print data there.
    UpdateDocSqlFromCatalog(QStringLiteral("report174"));

    insertOrKeep_v18(QStringLiteral("insert into s_permissions values('IMPORT', %1, %2)")
                     .arg(TextToSQL(QStringLiteral("Импортировать поручение")),
                          TextToSQL(QStringLiteral("Разрешение на импорт поручений"))));
    insertOrKeep_v18(QStringLiteral("insert into s_perm_items values(-1, 'IMPORT', 1)"));

    const struct
    {
        const char* type;
        const char16_t* name;
    } orderNames[] = {
        {"36", u"Снятие ценных бумаг с хранения и/или учета"},
        {"38", u"Снятие ценных бумаг с хранения и/или учета в расчетный депозитарий"},
        {"38/1", u"Снятие ц/б с хранения и/или учета в расчет. депоз. Встречное поручение"},
        {"35", u"Прием ценных бумаг на хранение и/или учет"},
    };
    for (const auto& o : orderNames)
        ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                             .arg(TextToSQL(QString::fromUtf16(o.name)), TextToSQL(QString::fromLatin1(o.type))));

    const bool rebuilt = rebuildCounters();
    addCounter(QStringLiteral("ORDER_NUM"), QStringLiteral("Нумератор поручений"), QString(), rebuilt);
    addCounter(QStringLiteral("TRZT_NUM"), QStringLiteral("Нумератор транзитных документов"), QString(), rebuilt);
    addCounter(QStringLiteral("PATT_NUM"), QStringLiteral("Нумератор шаблонов"), QStringLiteral("Шб_-"), rebuilt);
    if (rebuilt)
        ExecuteStatement(QStringLiteral("update s_counters set system = 'Y' where counter_id = 'PATT_NUM'"));

    rebuildDocFilters();
    ExecuteIfNotExists(QStringLiteral("create index xak_doc_id on s_change_log(doc_id)"));
    ExecuteIfNotExists(QStringLiteral("create index xak_user_id on s_change_log(user_id)"));

    for (int category : {1, 24, 25, 26, 33, 50, 51, 52, 53, 54, 55})
        addFilter(category, QStringLiteral("OnlyMy"));
    // Every filter of category 55 that the category does not have yet.
    for (int category : {56, 57, 58})
        ExecuteStatement(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) "
                                        "select %1 as doc_category, filter_mnemonic from doc_filters "
                                        "where doc_category = 55 on conflict do nothing")
                             .arg(category));

    insertOrKeep_v18(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values(NULL, 'IS406')"));

    ExecuteStatement(QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = 26")
                         .arg(TextToSQL(templateListSql(QStringLiteral("WORK")))));
    ExecuteStatement(QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = 33")
                         .arg(TextToSQL(templateListSql(QStringLiteral("DEL")))));

    addSecuritiesColumns();
    createSecurityTypes();
    createTransforms();
    addSecondGeneralAgreement();

    ExecuteTolerant(QStringLiteral("alter table tranzit_doc_agr_sell add column if not exists price_type varchar(4)"));
    ExecuteTolerant(QStringLiteral("alter table tranzit_doc_agr_sell add column if not exists qty_type varchar(4)"));

    createPriceTypes();
}
