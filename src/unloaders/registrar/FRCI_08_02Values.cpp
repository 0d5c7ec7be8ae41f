/*
 * Finds the direct child elements of a libxml2 node by name and reads stored columns as text or
 * dates, treating an absent column like NULL.
 */
#include "unloaders/registrar/FRCI_08_02Values.h"

#include "core/data/DataSet.h"

namespace frci {

std::vector<xmlNodePtr> ChildElements(xmlNodePtr parent, const char* name)
{
    std::vector<xmlNodePtr> result;
    if (!parent)
        return result;
    // Names are compared case-sensitively and without regard to a namespace.
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            result.push_back(child);
    return result;
}

xmlNodePtr ChildElement(xmlNodePtr parent, const char* name)
{
    const std::vector<xmlNodePtr> children = ChildElements(parent, name);
    return children.empty() ? nullptr : children.front();
}

QString ColumnText(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    if (!field || field->IsNull())
        return QString();
    QString text = field->AsString();
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    // Runs after the control characters are gone, so "AB \n" ends as "AB"; leading spaces stay,
    // and a value of spaces alone becomes empty.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QDateTime ColumnDateTime(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field && !field->IsNull() ? field->AsDateTime() : QDateTime();
}

} // namespace frci
