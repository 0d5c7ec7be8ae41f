#include "updatelib/DescriptorTemplateBindings.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>

#include <functional>
#include <optional>

namespace {

// A text argument for a '...' literal of a statement.
QString quoted(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// The first value of the select's first row as an id, or nothing without a row;
// the update query is closed either way.
std::optional<int> firstId(const QString& format, const QVariantList& args)
{
    QSqlQuery& q = OpenQueryFmt(format, args);
    std::optional<int> id;
    if (q.next())
        id = q.value(0).toInt();
    CloseQuery();
    return id;
}

std::optional<int> findTemplateByVersion(const QString& name, int templateVersion)
{
    return firstId(QStringLiteral("select distinct xml_template_id from xml_templates where xml_template_name = '%s' "
                                  "and xml_template_version = %d order by xml_template_id"),
                   {quoted(name), templateVersion});
}

// The id of the template with that name and template version. A missing row is
// created with only these two values; its id is the one its own insert returns.
int findOrCreateTemplate(const QString& name, int templateVersion)
{
    if (const std::optional<int> id = findTemplateByVersion(name, templateVersion))
        return *id;
    // Another session may have made the row since the select: then the insert
    // leaves it alone and the select finds it.
    if (const std::optional<int> id =
            firstId(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version) values ('%s', %d) "
                                   "on conflict do nothing returning xml_template_id"),
                    {quoted(name), templateVersion}))
        return *id;
    if (const std::optional<int> id = findTemplateByVersion(name, templateVersion))
        return *id;
    throw Exception(FormatText(QStringLiteral("В таблице xml_templates не найден элемент %s версии %d"),
                               {name, templateVersion}));
}

// Sets the descriptor's column to the template of that name and XML version
// (GetXmlTemplateId), which raises when there is none. While statements are
// kept, the lookup travels with them, as PL/pgSQL that raises where the lookup
// would (and then runs again as written, to raise as it does).
void setDescriptorTemplateColumn(const char* column, const QString& templateName, const QString& xmlVersion,
                                 int orderDescId)
{
    const QString update = QStringLiteral("update order_descriptors set %1 = %2 where order_desc_id = %3")
                               .arg(QLatin1String(column));
    const QString found = FormatText(QStringLiteral("from xml_templates where xml_template_name = '%s' and xml_version = '%s'"),
                                     {quoted(templateName), quoted(xmlVersion)});
    // The look-up fails the piece where GetXmlTemplateId raises (no row for
    // a strict select), whether or not there is a descriptor of that id; no
    // condition of PL/pgSQL decides it, as the server would prepare each one
    // on its own.
    const QString plpgsql =
        QStringLiteral("declare\nbound_template integer;\nbegin\nselect xml_template_id into strict bound_template %1 "
                       "order by xml_template_id limit 1;\nupdate order_descriptors set %2 = bound_template "
                       "where order_desc_id = %3;\nend;")
            .arg(found, QLatin1String(column), QString::number(orderDescId));
    ExecuteOrKeepBlock(plpgsql, [=] {
        const int id = GetXmlTemplateId(templateName, xmlVersion);
        ExecuteStatement(update.arg(QString::number(id), QString::number(orderDescId)));
    });
}

// Binds descriptors (update gives the statement for an expression of the
// template's id) to the template of that name and template version, found or
// created as findOrCreateTemplate does. While statements are kept, the look-up
// and the insert travel with them, as PL/pgSQL that raises where they would
// (and then runs again as written, to raise as it does).
void bindToTemplateByVersion(const QString& templateName, int templateVersion,
                             const std::function<QString(const QString&)>& update)
{
    const QString lookup = FormatText(QStringLiteral("select xml_template_id into bound_template from xml_templates "
                                                     "where xml_template_name = '%s' and xml_template_version = %d "
                                                     "order by xml_template_id limit 1;\n"),
                                      {quoted(templateName), templateVersion});
    const QString insert = FormatText(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version) "
                                                     "values ('%s', %d) on conflict do nothing "
                                                     "returning xml_template_id into bound_template;\n"),
                                      {quoted(templateName), templateVersion});
    const QString plpgsql = QStringLiteral("declare\nbound_template integer;\nbegin\n") + lookup +
                            QStringLiteral("if not found then\n") + insert +
                            QStringLiteral("if bound_template is null then\n") + lookup +
                            QStringLiteral("if not found then\nraise exception 'no such xml template';\nend if;\n"
                                           "end if;\nend if;\n") +
                            update(QStringLiteral("bound_template")) + QStringLiteral(";\nend;");
    ExecuteOrKeepBlock(plpgsql, [=] { ExecuteStatement(update(QString::number(findOrCreateTemplate(templateName, templateVersion)))); });
}

} // namespace

void SetOrderTypeXmlTemplate(const QString& templateName, const QString& orderTypeId, int templateVersion)
{
    const QString typeId = quoted(orderTypeId);
    bindToTemplateByVersion(templateName, templateVersion, [typeId](const QString& id) {
        return QStringLiteral("update order_descriptors set xml_template_id = ") + id +
               QStringLiteral(" where order_type_id = '") + typeId + QLatin1Char('\'');
    });
}

void SetDescriptorXmlTemplate(const QString& templateName, int templateVersion, int orderDescId)
{
    bindToTemplateByVersion(templateName, templateVersion, [orderDescId](const QString& id) {
        return QStringLiteral("update order_descriptors set xml_template_id = ") + id +
               QStringLiteral(" where order_desc_id=") + QString::number(orderDescId);
    });
}

void BindDescriptorXmlTemplateIfFound(const QString& templateName, int templateVersion, int orderDescId)
{
    const QString found = FormatText(QStringLiteral("from xml_templates where xml_template_name = %s "
                                                    "and xml_template_version = %d order by xml_template_id"),
                                     {SqlLiteral(templateName), templateVersion});
    // Kept, the look-up travels with the update: no template, no row updated.
    ExecuteOrKeepBlock(FormatText(QStringLiteral("update order_descriptors set xml_template_id = found.id from "
                                                 "(select xml_template_id as id %s limit 1) as found where order_desc_id = %d;"),
                                  {found, orderDescId}),
                       [=] {
                           QSqlQuery& q = OpenQuery(QStringLiteral("select xml_template_id ") + found);
                           std::optional<int> id;
                           if (q.next())
                               id = q.value(0).toInt();
                           CloseQuery();
                           if (id)
                               ExecuteStatement(QStringLiteral("update order_descriptors set xml_template_id = %1 "
                                                               "where order_desc_id = %2")
                                                    .arg(*id)
                                                    .arg(orderDescId));
                       });
}

int GetXmlTemplateId(const QString& templateName, const QString& xmlVersion)
{
    const std::optional<int> id =
        firstId(QStringLiteral("select xml_template_id from xml_templates where xml_template_name = '%s' "
                               "and xml_version = '%s' order by xml_template_id"),
                {quoted(templateName), quoted(xmlVersion)});
    if (!id)
        throw Exception(FormatText(QStringLiteral("В таблице xml_templates не найден элемент %s версии %s"),
                                   {templateName, xmlVersion}));
    return *id;
}



void SetDescriptorXmlTemplateByXmlVersion(const QString& templateName, const QString& xmlVersion, int orderDescId)
{
    setDescriptorTemplateColumn("xml_template_id", templateName, xmlVersion, orderDescId);
}

void SetDescriptorXmlPrintTemplate(const QString& templateName, const QString& xmlVersion, int orderDescId)
{
    setDescriptorTemplateColumn("xml_print_template_id", templateName, xmlVersion, orderDescId);
}
