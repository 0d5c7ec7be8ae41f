// The directory update file that the updater applies: the input is the file.
// Its header is read by the updater itself; its data sections are read as the
// updater reads them up to the database: the table and column names checked,
// the statements of each section made, every value of every record converted
// to its column's type and the certificate lists merged. The database part
// is left out (no rows are looked up or written).
//
// What may be refused raises Exception (a file that does not parse, a name
// that is no identifier, a value that does not convert). Anything else
// escaping, a crash, or a statement that holds any character a checked name
// cannot bring in (a quote, a semicolon, a comment) is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "mainwindow/dictupdate/Updater.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <QList>

#include <libxml/tree.h>

// The updater's report of new report types goes to the system messages; the
// harness never gets there, and links no main window.
void AddSystemMessage(const QString&, TSystemMessageType, int, const QString&, int) {}

namespace {

using UpdateXml::Attr;
using UpdateXml::FindDescendant;
using UpdateXml::SiblingRun;

QString Text(const xmlNode* node)
{
    return NodeText(node);
}

// Only what a statement's own text and checked names are made of.
void CheckStatement(const QString& statement)
{
    for (const QChar c : statement)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || QStringLiteral(" ,.:=()'*\"").contains(c)))
            fuzz::Fail(QStringLiteral("a statement holds «%1»: ").arg(c) + statement);
}

void ReadSection(xmlNode* section)
{
    xmlNode* tableNode = FindDescendant(section, "table_name");
    const QString table = Text(tableNode).trimmed();
    const QString alternative = tableNode ? Attr(tableNode, "alternative_name").trimmed() : QString();
    CheckUpdateIdentifier(table);
    if (!alternative.isEmpty())
        CheckUpdateIdentifier(alternative);
    QList<TUpdateColumn> columns;
    int blobColumn = -1;
    if (xmlNode* first = FindDescendant(section, "field"))
        for (xmlNode* field : SiblingRun(first)) {
            TUpdateColumn column;
            column.Name = Text(field).trimmed();
            column.Key = Attr(field, "iskey") == QLatin1String("Y");
            column.Type = UpdateFieldTypeOf(Attr(field, "field_type"));
            CheckUpdateIdentifier(column.Name);
            if (column.Type == uftBlob)
                blobColumn = int(columns.size());
            columns << column;
        }
    for (const bool flags : {false, true}) {
        const TSectionStatements st = BuildSectionStatements(table, alternative.isEmpty() ? table : alternative,
                                                             columns, blobColumn, flags, flags);
        for (const QString* statement : {&st.Exists, &st.Insert, &st.Update, &st.Withdraw, &st.BlobSelect})
            CheckStatement(*statement);
    }
    xmlNode* firstRecord = FindDescendant(section, "table_record");
    for (xmlNode* record : firstRecord ? SiblingRun(firstRecord) : QList<xmlNode*>()) {
        QStringList texts;
        if (xmlNode* value = FindDescendant(record, "field_value"))
            for (xmlNode* v : SiblingRun(value))
                texts << Text(v);
        for (int i = 0; i < columns.size() && i < texts.size(); ++i) {
            try {
                (void)ConvertUpdateValue(texts[i], columns[i].Type);
            } catch (const Exception&) {
            }
            if (columns[i].Name == QLatin1String("certificates")) {
                // The list as stored after an earlier update, merged with itself.
                const QString certs = ConvertUpdateValue(texts[i], uftText).toString();
                (void)MergeCertificateLists(certs, certs);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString file = [] {
        const QString folder = fuzz::ProcessFolder() + QStringLiteral("/dictupdate");
        fuzz::EmptyFolder(folder);
        return folder + QStringLiteral("/update.xml");
    }();
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    try {
        TUpdater updater;
        updater.LoadFromFile(file);
        (void)updater.UpdateDate();
        TXMLDocHelper xml;
        xml.SetValidateOnParse(false);
        xml.LoadFromFile(file, true);
        xmlNode* sections = FindDescendant(xml.Root(), "data_update");
        for (xmlNode* section = FirstChildElement(sections); section; section = NextElement(section)) {
            try {
                ReadSection(section);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
