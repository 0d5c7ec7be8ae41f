/*
 * Writes rows for order codes, descriptors, document versions, templates, statuses and counters so
 * that a step can be repeated. Three methods are used: InsertOrKeep, an insert paired with an
 * optional update, and an insert whose select tests for the row itself. Most text goes through
 * StepLiteral by way of a short local helper.
 */
#include "updatelib/steps/StepRowPatterns.h"

#include "core/Clock.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

#include <QDateTime>

namespace {

QString lit_StepRowPatterns(const QString& text)
{
    return StepLiteral(text);
}

// Tells a null QString from an empty one: QString() becomes SQL NULL, while an empty but non-null
// text is passed on as a literal.
QString nullOrLit(const QString& text)
{
    return text.isNull() ? QStringLiteral("null") : lit_StepRowPatterns(text);
}

} // namespace

void AddOrderCodeRow(const QString& orderTypeId, const QString& name, const QString& docType, int period,
                     int hdeDefPeriod, int hdeMaxPeriod, bool updateName, const QString& inUse)
{
    // With updateName only order_name of an existing row changes; its periods, document type and
    // in_use stay as stored. Without it the update text is empty and the existing row is left
    // alone.
    ExecuteInsertOrUpdate(
        QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, hde_max_period, "
            "in_use) values (%1, %2, %3, %4, %5, %6, %7)")
            .arg(lit_StepRowPatterns(orderTypeId), lit_StepRowPatterns(name))
            .arg(period)
            .arg(lit_StepRowPatterns(docType))
            .arg(hdeDefPeriod)
            .arg(hdeMaxPeriod)
            .arg(lit_StepRowPatterns(inUse)),
        updateName ? QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                         .arg(lit_StepRowPatterns(name), lit_StepRowPatterns(orderTypeId))
                   : QString());
}

void AddRepozitStyleDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable, bool updateBodyTable)
{
    // Template and XML template are fixed at -1, the print form and schema at NULL, the editor
    // version at 1. On an existing descriptor updateBodyTable rewrites body_table alone, and a
    // null bodyTable then clears the stored name to NULL.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                       "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values (%1, %2, -1, null, 1, "
                       "%3, -1, %4, null)")
            .arg(orderDescId)
            .arg(lit_StepRowPatterns(orderTypeId), AssignedFlagLiteral(true),
                 nullOrLit(bodyTable)),
        updateBodyTable ? QStringLiteral("update order_descriptors set body_table = %1 where order_desc_id = %2")
                              .arg(nullOrLit(bodyTable))
                              .arg(orderDescId)
                        : QString());
}

void AddDocVersion(int docVersionId, int orderDescId, int xmlSchemaId)
{
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, %2, %3)")
                     .arg(docVersionId)
                     .arg(orderDescId)
                     .arg(xmlSchemaId));
}

void AddOrderViewRow(int orderDescId, const QString& editorUid, int pageNumber, int docVersionId)
{
    InsertOrKeep(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                "values (%1, %2, %3, %4)")
                     .arg(orderDescId)
                     .arg(lit_StepRowPatterns(editorUid))
                     .arg(pageNumber)
                     .arg(docVersionId));
}

// Each arg call fills the lowest placeholders left, at every place they occur: name and text take
// %1 and %2, the version takes %3 in both the select list and the test, and the XML version takes
// %4. Changing the order of the calls would put values into the wrong columns.
void AddXmlTemplateRow(const QString& name, const QString& text, int templateVersion, const QString& xmlVersion)
{
    // Looked for by name and template version whether or not a key would
    // refuse the twin.
    ExecuteStatement(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                    "xml_version) select %1, %2, %3, %4 where not exists (select 1 from xml_templates "
                                    "where xml_template_name = %1 and xml_template_version = %3)")
                         .arg(lit_StepRowPatterns(name), lit_StepRowPatterns(text))
                         .arg(templateVersion)
                         .arg(lit_StepRowPatterns(xmlVersion)));
}

void AddDocStatusRow(const QString& status, const QString& description)
{
    // New statuses are stored with filtered set to 1; callers cannot choose another value.
    InsertOrKeep(QStringLiteral("insert into doc_status (doc_status, description, filtered) values (%1, %2, 1)")
                     .arg(lit_StepRowPatterns(status), lit_StepRowPatterns(description)));
}

void AddRelationType(const QString& relationType, const QString& description)
{
    InsertOrKeep(QStringLiteral("insert into dd_rel_types (RELATION_TYPE, DESCRIPTION) values (%1, %2)")
                     .arg(lit_StepRowPatterns(relationType), lit_StepRowPatterns(description)));
}

void AddCounterRow(const QString& counterId, const QString& system, const QString& caption, const QString& period,
                   bool updateSystem)
{
    // Runs before the insert, so it touches only a counter that was already there and sets it to Y
    // whatever the system argument says. A counter added below takes the argument as given. Date,
    // value, caption and period of an existing counter are not changed.
    if (updateSystem)
        ExecuteStatement(
            QStringLiteral("update s_counters set system = 'Y' where counter_id = %1").arg(lit_StepRowPatterns(counterId)));
    // Looked for by its id whether or not a key would refuse the twin.
    const QString today = lit_StepRowPatterns(Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")));
    // This condition gets its own id here and is appended after the insert's placeholders are
    // filled, so its %1 never mixes with theirs.
    const QString missing
        = QStringLiteral(" where not exists (select 1 from s_counters where counter_id = %1)").arg(lit_StepRowPatterns(counterId));
    // An empty period leaves the column out of the insert, so the table's own default applies
    // rather than an empty text. Either way the counter starts at 0 with the clock's current date,
    // without a time.
    ExecuteStatement(
        period.isEmpty()
            ? QStringLiteral(
                  "insert into s_counters (counter_id, counter_date, counter_value, system, caption) select %1, "
                  "cast(%2 as date), 0, %3, %4")
                    .arg(lit_StepRowPatterns(counterId), today, lit_StepRowPatterns(system), lit_StepRowPatterns(caption))
                + missing
            : QStringLiteral(
                  "insert into s_counters (counter_id, counter_date, counter_value, system, caption, period) "
                  "select %1, cast(%2 as date), 0, %3, %4, %5")
                    .arg(lit_StepRowPatterns(counterId), today, lit_StepRowPatterns(system), lit_StepRowPatterns(caption), lit_StepRowPatterns(period))
                + missing);
}

