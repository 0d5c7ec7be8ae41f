/*
 * Decides whether a file may be added as a register, running from the cheapest test to the
 * dearest: a search of the raw bytes, then the root element and encoding, then the format version.
 * A file that cannot be opened raises an exception, while a file of the wrong kind comes back with
 * its error filled.
 */
#include "pages/transit/TranzitFileAdding.h"

#include "core/Exceptions.h"
#include "documents/transit/TranzitUtils.h"
#include "pages/transit/TranzitFilePageRules.h"
#include "xml/XMLDocHelper.h"

#include <QFile>

#include <libxml/tree.h>

TRegisterFileCheck CheckRegisterFileOf(const QString& path, const QString& orderType, const QStringList& activeVersions)
{
    TRegisterFileCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось добавить файл. Возможно он открыт в другом приложении."));
    // The marker is searched for in the raw bytes, so such a file gets its own message before any
    // XML is parsed.
    if (file.readAll().contains("corporate_action_reference_KVB")) {
        check.error = QStringLiteral("Загрузка 62 распоряжения запрещена.");
        return check;
    }
    file.close();
    const QString root = TTranzitFilePageRules::RegisterRoot(orderType);
    const QString refused = QStringLiteral("Невозможно добавить файл (%1), отличный от xml файла со списком владельцев "
                                           "(%2) одной из поддерживаемых версий (%3)")
                                .arg(path, root, activeVersions.join(QStringLiteral(", ")));
    TXMLDocHelper document;
    document.LoadFromFile(path, false);
    xmlNodePtr element = document.Root();
    const xmlDocPtr doc = element ? element->doc : nullptr;
    const QString encoding = doc && doc->encoding ? QString::fromLatin1(reinterpret_cast<const char*>(doc->encoding)) : QString();
    // A document that declares no encoding leaves the string empty and is refused like one in
    // another encoding.
    if (!element || QString::fromUtf8(reinterpret_cast<const char*>(element->name)) != root
        || encoding.compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) != 0) {
        check.error = refused;
        return check;
    }
    // A version that cannot be detected is not an error of its own: it becomes empty and is
    // refused below unless the active list holds an empty entry.
    try {
        DetectXmlDocVersion(document, check.version);
    } catch (const Exception&) {
        check.version.clear();
    }
    if (!activeVersions.contains(check.version.trimmed()))
        check.error = refused;
    check.version = check.version.trimmed();
    return check;
}
