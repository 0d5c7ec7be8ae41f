/*
 * Registers the registrar's reports on credited securities as a document kind, with its counter,
 * statuses, table and list category. RegisterRestrReports runs the parts in order: first the kind
 * and its table, then the category whose query reads that table, and last the corporate action
 * lists that include the new kind. The kind code RESTREP ties the parts together and has to be the
 * same in the query, the rows and the kind list.
 */
#include "updatelib/steps/RestrReportRegistration.h"

#include "core/Clock.h"
#include "core/data/SqlDialect.h"
#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CorporateActionCategorySql.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QDateTime>

#include <memory>

namespace {

const char kCategory[] = "Отчеты регистратора о начисленных ценных бумагах";
const char kCollection[] = "Сбор списка владельцев ценных бумаг";

// Both joins are inner, so a document without a restr_reports row or without a description of its
// status doesn't appear in the list. The aliases are part of the contract with registerCategory:
// its columns name doc_status_desc and issuer_name, and one sorts by ds.description.
const char kListSql[] =
    "select d.doc_id as doc_id, d.doc_date, d.doc_status, d.doc_num, ds.description as doc_status_desc, "
    "rr.issuer_name from (documents d inner join restr_reports rr on d.doc_id = rr.doc_id) inner join doc_status "
    "as ds on d.doc_status = ds.doc_status where d.doc_type = 'RESTREP' and d.keep_status = 'WORK'";

// Writes the document type ahead of the status links that refer to it. The table comes last and
// needs the documents table for its foreign key.
void registerKind()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('RESTREP', %1, 1)")
                              .arg(StepLiteral("Отчет регистратора с информацией о начисленных ценных бумагах")),
                          QString());
    // The counter starts at 0. The date goes in as CounterDateNow formats it, without StepLiteral,
    // while the caption is quoted.
    ExecuteInsertOrUpdate(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, "
                                         "period) values ('RESTREP_NUM', %1, 0, 'N', %2, '3')")
                              .arg(CounterDateNow(), StepLiteral("Нумератор отчета регистратора о начисленных цб")),
                          QString());
    for (const char* status : {"RCVD", "PRCSD"})
        InsertRowUnlessPresent(QStringLiteral("doc_type2status"), {QStringLiteral("doc_type"), QStringLiteral("doc_status")},
                               {StepLiteral("RESTREP"), StepLiteral(status)}, 2);
    // With doc_id as primary and foreign key at once, a document has at most one row here, and a
    // row can't exist without its document.
    ExecuteIfNotExists(QStringLiteral(
        "create table restr_reports (doc_id integer, issuer_name varchar(254), constraint restr_reports$PrimaryKey "
        "primary key (doc_id), constraint fk_restr_reports foreign key (doc_id) references documents)"));
}

// Creates or edits the category under its parent caption, with the lambda holding the settings to
// apply. The lambda works on the same object through a reference, so the category must outlive the
// call.
void registerCategory()
{
    const QString caption = QString::fromUtf8(kCategory);
    const QString parent = QString::fromUtf8(kCollection);
    const QString sql = QString::fromLatin1(kListSql);
    const std::unique_ptr<TDocCategory> cat = TDocCategory::CreateDocCategory();
    // A category made with the query has it already: writing it once more
    // changes nothing.
    cat->EditCreated(caption, parent, sql, QStringLiteral("RESTREP"), 50, [&] {
        cat->UpdateSQLStr(sql);
        // Clears the columns before adding them, so running the step again doesn't double them.
        cat->DelAllColumn();
        cat->AddColumn(QStringLiteral("doc_num"), QString::fromUtf8("Номер документа"), QStringLiteral("doc_num"), 10);
        cat->AddColumn(QStringLiteral("doc_date"), QString::fromUtf8("Дата документа"), QStringLiteral("doc_date"), 20);
        // Shows the alias but sorts by the underlying column, so the order follows the status text
        // and not its code.
        cat->AddColumn(QStringLiteral("doc_status_desc"), QString::fromUtf8("Состояние документа"),
                       QStringLiteral("ds.description"), 40);
        cat->AddColumn(QStringLiteral("issuer_name"), QString::fromUtf8("Наименование эмитента"),
                       QStringLiteral("issuer_name"), 40);
        cat->SetFilter(QStringLiteral("Date"));
        cat->SetFilter(QStringLiteral("Status"));
    });
}

} // namespace

// Takes the time from Clock and returns it as SQL text in the form that DateTimeToSQL produces,
// ready to be placed in a statement without further quoting.
QString CounterDateNow()
{
    return DateTimeToSQL(Clock::now());
}

void RegisterRestrReports()
{
    // Must precede registerCategory, because the category's query selects from restr_reports.
    registerKind();
    registerCategory();
    // RESTREP closes the list next to six other kinds; leaving it out would keep the new reports
    // out of the kinds passed below.
    const QStringList kinds{QStringLiteral("NPTI"),     QStringLiteral("OLADVICE"), QStringLiteral("CORPACT"),
                            QStringLiteral("OWNREQ"),   QStringLiteral("OWNERNOT"), QStringLiteral("DIRECT"),
                            QStringLiteral("RESTREP")};
    SetCorporateActionListsSql(kinds, kinds, false);
    SetNVarCharColumnLength(QStringLiteral("ol_tempDBF"), QStringLiteral("OwnerId"), 20, true);
}
