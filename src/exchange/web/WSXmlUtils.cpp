/*
 * Turns XML answers of the web service into table rows and converts times between the local clock
 * and Moscow's. Both parsers look for a list element by name, at the root or below it, and walk
 * its child elements. ParseRestsXML builds a table in memory with fixed columns and gives up at
 * the first error. FillAssetsTableFromXML takes its columns from an existing table, inserts row by
 * row through SQL and gathers the errors into one report shown at the end. A small class for lists
 * of package items is implemented here too.
 */
#include "exchange/web/WSXmlUtils.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/SqlDataSet.h"
#include "core/log/ZeltLogFile.h"
#include "xml/XMLDocHelper.h"

#include <QLocale>
#include <QTimeZone>

#include <libxml/tree.h>

namespace {

const QString NotStandardText = QStringLiteral("Докумет не соответствует стандарту  \r\n");
const QString NoRootText = QStringLiteral("Корневой элемент не найден  \r\n");

// Each name serves both as a column of the table and as the XML element that fills it, so the
// spelling and letter case must match the service's answer.
const char* const RestsFields[] = {"section_code",   "section_type",    "section_state", "section_status",
                                   "security_code",  "security_name",   "security_reg_num", "value",
                                   "rest_cost",      "ISIN"};

QString NameOf(const xmlNode* node) { return QString::fromUtf8(reinterpret_cast<const char*>(node->name)); }

QString TextOf_WSXmlUtils(const xmlNode* node)
{
    // libxml2 allocates this text, including that of nested elements, and the caller has to free
    // it.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

// The document element when it has the name, else the first element of that name below it.
xmlNode* ListElement(TXMLDocHelper& doc, const QString& name)
{
    xmlNode* root = doc.Root();
    if (root == nullptr)
        return nullptr;
    return NameOf(root) == name ? root : doc.NodeByName(root, name);
}

// Leaves out text nodes and comments, such as the line breaks between elements, so positions in
// the list count elements only.
QList<xmlNode*> ChildElements(xmlNode* parent)
{
    QList<xmlNode*> children;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children << child;
    return children;
}

xmlNode* ChildNamed_WSXmlUtils(xmlNode* parent, const QString& name)
{
    for (xmlNode* child : ChildElements(parent))
        if (NameOf(child) == name)
            return child;
    return nullptr;
}

// Accepts a comma or a dot as the decimal sign: "1,5" and " 1.5 " are numbers, while "1,2,3" and
// an empty text are not.
bool IsNumberText(const QString& text)
{
    bool ok = false;
    QLocale::c().toDouble(QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok;
}

// Moscow's clock has been UTC+3 all year since 2014; the tz database knows its past too.
QTimeZone MoscowZone() { return QTimeZone(QByteArrayLiteral("Europe/Moscow")); }

// The result has the clock reading of the zone but no longer the zone itself: 09:00 UTC in
// Moscow's zone gives a plain 12:00. It is for showing or storing, as it no longer denotes the
// same moment.
QDateTime WallClock(const QDateTime& moment, const QTimeZone& zone)
{
    const QDateTime there = moment.toTimeZone(zone);
    return QDateTime(there.date(), there.time());
}

} // namespace

TPackageItem& TPackageCollection::Add()
{
    FItems.append(TPackageItem());
    return FItems.last();
}

TPackageItem& TPackageCollection::Items(int index)
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    return FItems[index];
}

std::unique_ptr<TKVBClientDataSet> ParseRestsXML(const QString& XML)
{
    auto table = std::make_unique<TKVBClientDataSet>();
    for (const char* name : RestsFields) {
        TFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = ftString;
        def.size = 100;
        table->FieldDefs().push_back(def);
    }
    table->CreateDataSet();
    try {
        TXMLDocHelper doc;
        doc.LoadFromString(XML);
        xmlNode* list = ListElement(doc, QStringLiteral("rests"));
        if (list == nullptr)
            throw Exception(NoRootText);
        for (xmlNode* rest : ChildElements(list)) {
            if (NameOf(rest) != QLatin1String("rest"))
                continue;
            table->Append();
            // Only direct children of the rest element are searched; a column without an element
            // is left as Append made it.
            for (const char* name : RestsFields)
                if (xmlNode* field = ChildNamed_WSXmlUtils(rest, QString::fromLatin1(name)))
                    table->FieldByName(QString::fromLatin1(name)).SetAsString(TextOf_WSXmlUtils(field));
            table->Post();
        }
    } catch (const std::exception& e) {
        // The application's exceptions carry a QString and others UTF-8 bytes. Either way the
        // caller gets an Exception whose text starts with NotStandardText, also when the list
        // element was missing.
        const auto* own = dynamic_cast<const Exception*>(&e);
        throw Exception(NotStandardText + (own != nullptr ? own->message() : QString::fromUtf8(e.what())));
    }
    // The rows are the table's own, not changes waiting to be written.
    table->MergeChangeLog();
    table->First();
    return table;
}

// Reports problems with single rows and goes on with the next, so some rows may be stored and
// others not. Text that cannot be loaded as XML is different: loading happens before the try
// block, and its exception goes to the caller.
void FillAssetsTableFromXML(TDataSet& Table, const QString& XML, const QString& TableName)
{
    TXMLDocHelper doc;
    doc.LoadFromString(XML);
    // The report starts with this heading, and the check at the end compares with it to see
    // whether anything was added.
    QString report = NotStandardText;
    try {
        xmlNode* list = ListElement(doc, QStringLiteral("assets"));
        if (list == nullptr) {
            report += NoRootText;
        } else {
            // The table is opened for the names and types of its columns; the rows themselves are
            // written by the insert statement, not through Table.
            Table.Open();
            QStringList columns;
            QList<TFieldType> types;
            for (int i = 0; i < Table.FieldCount(); ++i) {
                columns << Table.Fields(i).FieldName();
                types << Table.Fields(i).DataType();
            }
            QStringList quoted;
            QStringList placeholders;
            for (int i = 0; i < columns.size(); ++i) {
                // Names cannot be bound as parameters, so they are quoted into the statement,
                // while values are bound. Two columns give values (:P0, :P1), and the lists below
                // must keep this column order.
                quoted << TSqlDataSet::QuoteIdent(columns[i]);
                placeholders << QStringLiteral(":P%1").arg(i);
            }
            const QString statement = QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(TSqlDataSet::QuoteIdent(TableName), quoted.join(QStringLiteral(", ")),
                                               placeholders.join(QStringLiteral(", ")));
            const QList<xmlNode*> children = ChildElements(list);
            // The index counts from zero over all child elements, including those that are not
            // named set, and is the number shown in the report.
            for (int index = 0; index < children.size(); ++index) {
                xmlNode* set = children[index];
                if (NameOf(set) != QLatin1String("set"))
                    continue;
                QVariantList values;
                QVector<TFieldType> paramTypes;
                QStringList problems;
                for (int i = 0; i < columns.size(); ++i) {
                    xmlNode* element = doc.NodeByName(set, columns[i]);
                    if (element == nullptr) {
                        report += QStringLiteral("Элемент %1 не найден в %2 ветке %3  \r\n")
                                      .arg(columns[i])
                                      .arg(index)
                                      .arg(NameOf(set));
                        problems << QStringLiteral("нет значения %1").arg(columns[i]);
                        // The value list is now shorter than the column list, which does no harm:
                        // a row with problems is not inserted. The remaining columns are still
                        // examined, so the report names each faulty one.
                        continue;
                    }
                    const QString text = TextOf_WSXmlUtils(element);
                    const bool isString = IsStringFieldType(types[i]) || types[i] == ftWideString;
                    // The word null becomes an SQL null in a string column and 0 in a column of
                    // another type.
                    if (text == QLatin1String("null")) {
                        values << (isString ? QVariant(QMetaType(QMetaType::QString)) : QVariant(0));
                    } else if (IsNumericFieldType(types[i]) && !IsNumberText(text)) {
                        problems << QStringLiteral("%1 = '%2' не число").arg(columns[i], text);
                        values << text;
                    } else {
                        // Numbers go in as trimmed text with a dot, so " 12,5 " becomes "12.5";
                        // other text is passed unchanged.
                        values << (IsNumericFieldType(types[i]) ? QVariant(QString(text).trimmed().replace(
                                                                      QLatin1Char(','), QLatin1Char('.')))
                                                                : QVariant(text));
                    }
                    paramTypes << (isString ? ftString : types[i]);
                }
                if (!problems.isEmpty()) {
                    report += QStringLiteral("Ошибка при заполнении таблицы (Sql = %1)\r\n")
                                  .arg(statement + QStringLiteral(": ") + problems.join(QStringLiteral("; ")));
                    continue;
                }
                try {
                    // Every row has a transaction of its own, so rows already committed stay when
                    // a later one fails.
                    TBatchTransaction transaction(DU->prior());
                    ExecParamSQL(statement, values, paramTypes);
                    transaction.Commit();
                } catch (const Exception& e) {
                    report += QStringLiteral("Ошибка при заполнении таблицы (Sql = %1)\r\n")
                                  .arg(statement + QStringLiteral(": ") + e.message());
                }
            }
        }
    } catch (const Exception& e) {
        report += e.message();
    }
    if (report != NotStandardText)
        LogMsgBox(report, nullptr, MB_ICONWARNING);
}

// Goes through UTC, so the workstation's zone does not matter: 14:00 on a UTC+5 machine is 09:00
// UTC and gives 12:00.
QDateTime LocalToMoscowTime(const QDateTime& ATime)
{
    return WallClock(Clock::localToUtc(ATime), MoscowZone());
}

QDateTime MoscowToLocalTime(const QDateTime& ATime)
{
    // Only the date and clock reading of ATime are used, and they are taken as Moscow time
    // whatever zone the value carries.
    const QDateTime moment(ATime.date(), ATime.time(), MoscowZone());
    return Clock::utcToLocal(moment.toUTC());
}
