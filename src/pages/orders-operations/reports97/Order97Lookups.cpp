/*
 * Supplies the SQL behind the order 97 editors and lists, reads the configuration into memory and
 * deletes a rule's addresses. The statement functions only return text; running it is left to the
 * callers. Name statements take one parameter, :code, which TOrder97PriorityList::CachedName
 * fills, while lookup statements take :p0 and :p1, which the Bind functions fill in list order. A
 * change to a placeholder therefore has to be made on both sides.
 */
#include "pages/orders-operations/reports97/Order97Lookups.h"

#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "editing/controls/CodeEdit.h"

// Codes are trimmed so that padding from the database cannot spoil later comparisons. The replace
// flag is true only for the value 1.
TO97Config ReadO97Config()
{
    TKVBADOQuery q(ThreadDU().prior());
    q.SetSQLText(QStringLiteral("select report_group_code, order_type_code, report_type_code, swift_type_code, "
                                "f_replace_swift from o97_report_config where in_use = 'Y'"));
    q.Open();
    std::vector<TO97ConfigRow> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.push_back({q.FieldByName(QStringLiteral("report_group_code")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("order_type_code")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("report_type_code")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("swift_type_code")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("f_replace_swift")).AsInteger() == 1});
    return TO97Config(std::move(rows));
}

QString O97ReportTypeNameSql()
{
    return QStringLiteral("select name from doc_type_code_reference where doc_type = 'REPORT' and order_type_id = :code");
}

// Several configuration rows can share an order type, so distinct folds equal names into one row.
// If one code carries two different names, two rows remain, and CachedName, which accepts only a
// single row, shows no name.
QString O97OrderTypeNameSql()
{
    return QStringLiteral("select distinct report_type_code_name from o97_report_config where in_use = 'Y' and "
                          "order_type_code = :code");
}

QString O97ReceiverNameSql()
{
    return QStringLiteral("select short_name from q_deponents where person_code = :code");
}

QString O97SwiftTypeNameSql()
{
    return QStringLiteral("select name from o97_swift_type where code = :code");
}

QString O97PersonsSql()
{
    return QStringLiteral("select person_code, short_name from q_deponents order by person_code");
}

QString O97AccountsSql()
{
    return QStringLiteral("select * from accounts where person_code = :p0 order by account_code");
}

QString O97SectionsSql()
{
    return QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1 order by section_code");
}

// The left join keeps a configured report type that has no entry in the reference; its name is
// then null. The %1 mark becomes either nothing or the condition on :p0, so the flag must agree
// with the number of values bound.
QString O97ReportTypesSql(bool byOrderType)
{
    return QStringLiteral("select distinct c.report_type_code as order_type_id, r.name from o97_report_config c "
                          "left join doc_type_code_reference r on r.doc_type = 'REPORT' and r.order_type_id = "
                          "c.report_type_code where c.in_use = 'Y' and c.report_type_code is not null%1 "
                          "order by 1")
        .arg(byOrderType ? QStringLiteral(" and c.order_type_code = :p0") : QString());
}

// The name comes from the configuration itself, so no join is needed; a code configured under two
// names is listed twice.
QString O97OrderTypesSql(bool byReportType)
{
    return QStringLiteral("select distinct order_type_code as order_type_id, report_type_code_name as order_name "
                          "from o97_report_config where in_use = 'Y' and order_type_code is not null%1 order by 1")
        .arg(byReportType ? QStringLiteral(" and report_type_code = :p0") : QString());
}

QString O97SwiftTypesSql()
{
    return QStringLiteral("select code, name from o97_swift_type order by code");
}

QString O97SubstituteSwiftTypesSql()
{
    // Joining to the configuration repeats a type for each row that names it; distinct leaves it
    // once.
    return QStringLiteral("select distinct t.code, t.name from o97_swift_type t join o97_report_config c on "
                          "c.swift_type_code = t.code where c.in_use = 'Y' and c.f_replace_swift = 1 order by t.code");
}

// Narrows the dataset to one rule, for example "order_change_rule_id = 7", and removes the first
// row until none is left. Each deletion shrinks the visible set, so the loop needs no Next, which
// could step over rows.
void DeleteO97Emails(TDataSet& emails, int ruleId)
{
    emails.CheckBrowseMode();
    // Both the filter text and its switch are saved, since the lines below overwrite both.
    const bool filtered = emails.Filtered();
    const QString filter = emails.Filter();
    emails.SetFilter(QStringLiteral("order_change_rule_id = %1").arg(ruleId));
    emails.SetFiltered(true);
    while (emails.RecordCount() > 0) {
        emails.First();
        emails.Delete();
    }
    emails.SetFilter(filter);
    emails.SetFiltered(filtered);
}

void BindO97SectionLookup(TDBCodeEdit& edit, const QString& initiator, const QString& account)
{
    // The values follow the placeholders by position: the initiator is :p0 and the account :p1.
    edit.SetBoundLookup(O97SectionsSql(), {initiator, account});
    edit.CaptionDialog = QStringLiteral("Разделы инициатора %1, на счёте %2").arg(initiator, account);
}

void BindO97ReportTypeLookup(TDBCodeEdit& edit, const QString& orderType)
{
    // An empty code takes the statement without :p0 and an empty value list. Binding the empty
    // code instead would restrict the list to rows with that code.
    if (orderType.isEmpty())
        edit.SetBoundLookup(O97ReportTypesSql(false), {});
    else
        edit.SetBoundLookup(O97ReportTypesSql(true), {orderType});
}

void BindO97OrderTypeLookup(TDBCodeEdit& edit, const QString& reportType)
{
    if (reportType.isEmpty())
        edit.SetBoundLookup(O97OrderTypesSql(false), {});
    else
        edit.SetBoundLookup(O97OrderTypesSql(true), {reportType});
}
