/*
 * Finds stored XML templates by name and format version or by id. FindXmlTemplate walks the
 * revisions of a name from newest to oldest and takes the first one that XmlVersionServes accepts;
 * GetXmlTemplateText wraps it for callers that need the text or an exception.
 */
#include "xml/docs/XmlTemplateStore.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/FormatText.h"
#include "xml/LoadExceptions.h"

#include <optional>

namespace {

// Blanks around the number are ignored and fractions are accepted; a text such as "2a" gives no
// value.
std::optional<double> VersionNumber(const QString& version)
{
    bool ok = false;
    const double number = version.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

bool XmlVersionServes(const QString& rowVersion, const QString& askedVersion)
{
    // Row "9" serves a request for "10", since 9 <= 10, while row "2" does not serve "1". If
    // either side is no number, the trimmed texts must be equal.
    const std::optional<double> row = VersionNumber(rowVersion);
    const std::optional<double> asked = VersionNumber(askedVersion);
    if (row && asked)
        return *row <= *asked;
    return rowVersion.trimmed() == askedVersion.trimmed();
}

bool FindXmlTemplate(const QString& Name, const QString& Version, TStoredXmlTemplate& Found)
{
    // The revision number alone ranks the rows: asked for version 2, revision 7 of version 1 wins
    // over revision 5 of version 2. Rows without a revision number come last.
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select xml_template, sql_id, xml_template_name, xml_version from xml_templates "
                                      "where xml_template_name = :P0 order by xml_template_version desc nulls last"),
                       {Name});
    for (query->First(); !query->Eof(); query->Next()) {
        if (!XmlVersionServes(query->FBNS(QStringLiteral("xml_version")), Version))
            continue;
        // The check runs on the chosen row, so an unwritten newest revision raises instead of
        // giving way to an older one.
        Found.Text = CheckStoredTextWritten({TStoredTextKind::XmlTemplate, query->FBNS(QStringLiteral("xml_template_name")),
                                             query->FBNS(QStringLiteral("xml_version"))},
                                            query->FieldByName(QStringLiteral("xml_template")).Value())
                         .toString();
        Found.SqlId = query->FBNS(QStringLiteral("sql_id"));
        return true;
    }
    return false;
}

QString GetXmlTemplateText(const QString& Name, const QString& Version)
{
    TStoredXmlTemplate found;
    if (!FindXmlTemplate(Name, Version, found))
        throw ELoadOrder(FormatText(QStringLiteral("Не найден шаблон <%s>, версия %s"), {Name, Version}));
    return found.Text;
}

QString GetXmlTemplateById(int Id, TStoredTextEmpty Empty)
{
    QVariant text;
    if (!ReadStoredText(TStoredTextKind::XmlTemplate, Id, text, Empty))
        throw ELoadOrder(FormatText(QStringLiteral("Не найден шаблон xml_template_id = %d"), {Id}));
    return text.toString();
}
