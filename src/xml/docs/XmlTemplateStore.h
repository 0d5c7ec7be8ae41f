#pragma once

#include "documents/lookups/StoredTexts.h"

#include <QString>

// The stored XML templates (table xml_templates) as both directions of the
// template language take them: by name and format version, the newest revision
// (xml_template_version) among the rows whose format version is not above the
// asked one, or by id. Format versions are numbers written as text ("1", "2",
// "10") and are compared as numbers, so "10" is above "9"; a row whose version
// is no number is taken only when it equals the asked version exactly.

// One stored template.
struct TStoredXmlTemplate
{
    QString Text;  // xml_template
    QString SqlId; // sql_id; empty when none
};

// True when the version of a row may serve the asked version (see above).
bool XmlVersionServes(const QString& rowVersion, const QString& askedVersion);

// The newest revision of the name (compared as the column compares, without
// regard to case) for the version; False when there is none. A revision whose
// text is not written raises EStoredTextNotWritten (documents/lookups/StoredTexts.h).
bool FindXmlTemplate(const QString& Name, const QString& Version, TStoredXmlTemplate& Found);

// FindXmlTemplate's text; raises ELoadOrder "Не найден шаблон <name>, версия
// <version>" when there is none.
QString GetXmlTemplateText(const QString& Name, const QString& Version);

// The text of the template of that id; raises ELoadOrder "Не найден шаблон
// xml_template_id = <id>" when there is none, EStoredTextNotWritten when its
// text is not written (an empty one only where Empty says so).
QString GetXmlTemplateById(int Id, TStoredTextEmpty Empty = TStoredTextEmpty::NotWritten);
