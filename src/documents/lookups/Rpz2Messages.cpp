/*
 * Recognises trade-repository messages, reads their header data and stores it with the document.
 * Recognition needs only the file's root element name, which is looked up among the order types'
 * XML templates; the other readers work on a message already parsed into a TXMLDocHelper. Codes
 * kept in the database are turned into XPath unions, first reduced to the prefixes the message
 * declares where they are evaluated here. SaveRpz2Header gathers the values it finds into two
 * column updates, one for rpz2_docs and one for documents, and expects both rows to exist, since
 * it inserts nothing.
 */
#include "documents/lookups/Rpz2Messages.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/XPathSelect.h"
#include "xml/XmlParser.h"

#include <libxml/xmlreader.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace {

// The nodes the XPath selects from the root; none when it cannot be evaluated
// in the message (a prefix the message does not declare names nothing there).
std::vector<xmlNodePtr> Select(TXMLDocHelper& doc, const QString& xpath)
{
    // An empty path is what Union gives for no parts, so an empty code table simply selects
    // nothing.
    if (!doc.Root() || xpath.isEmpty())
        return {};
    try {
        return SelectNodes(doc.Root(), xpath);
    } catch (const Exception&) {
        return {};
    }
}

// The first node the XPath selects from the root; nullptr when none.
xmlNodePtr First(TXMLDocHelper& doc, const QString& xpath)
{
    const std::vector<xmlNodePtr> nodes = Select(doc, xpath);
    return nodes.empty() ? nullptr : nodes.front();
}

// The values of the statement's one column, in order.
QStringList Column(const QString& sql)
{
    QStringList values;
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {});
    for (query->First(); !query->Eof(); query->Next()) {
        const QString value = query->Fields(0).AsString().trimmed();
        // Blanks are dropped because an empty part would make the joined XPath invalid. Of
        // repeated values the first keeps its place, which matters for queries whose joins return
        // a code several times.
        if (!value.isEmpty() && !values.contains(value))
            values << value;
    }
    return values;
}

// "(a | b ...)"; empty for no parts.
QString Union(const QStringList& parts)
{
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

// The union of the parts whose prefixes the message's root declares: a part
// with a prefix the message does not know names nothing in it, and would make
// the whole union fail to evaluate.
QString UnionIn(TXMLDocHelper& doc, const QStringList& parts)
{
    // Matches each name followed by a colon, so "//trade/kvbext:x" yields "kvbext". An axis such
    // as "child::x" would be taken for a prefix too, so the stored codes have to use the short
    // XPath forms.
    static const QRegularExpression prefix(QStringLiteral("([A-Za-z_][A-Za-z0-9_.-]*):"));
    QStringList known;
    for (const QString& part : parts) {
        bool declared = doc.Root() != nullptr;
        for (auto it = prefix.globalMatch(part); declared && it.hasNext();) {
            const QByteArray name = it.next().captured(1).toUtf8();
            // The search starts at the root and goes upwards, so a prefix declared only on a
            // deeper element counts as unknown and its part is left out. Parts without a prefix
            // pass whenever there is a root.
            declared = xmlSearchNs(doc.Root()->doc, doc.Root(), reinterpret_cast<const xmlChar*>(name.constData()));
        }
        if (declared)
            known << part;
    }
    return Union(known);
}

// The name of the first element the XPath selects, as written; empty when none.
QString FirstName(TXMLDocHelper& doc, const QString& xpath)
{
    const xmlNodePtr node = First(doc, xpath);
    return node ? NodeName(node) : QString();
}

// The name of the file's root element as written, read no further than its
// start tag; empty when the file is not XML.
QString RootElementName(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // The flags forbid network access and keep parser messages quiet: a file that is not XML is an
    // ordinary answer here, not an error.
    xmlTextReaderPtr reader = xmlReaderForFile(path.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader)
        return {};
    QString name;
    // Read returns 1 for a node, 0 at the end and -1 on an error, so the last two both end the
    // loop with an empty name. Comments, processing instructions and a document type before the
    // root are stepped over.
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT) {
            name = FromXmlChars(xmlTextReaderConstName(reader));
            break;
        }
    }
    // The loop is left by break and not by return, so the reader is freed on every way out.
    xmlFreeTextReader(reader);
    return name;
}

// True when the name is the XML template of a repository order type.
bool IsRpz2TemplateName(const QString& rootName)
{
    return GetParamValue(QStringLiteral("select exists (select from order_codes oc "
                                        "join order_descriptors od on od.order_type_id = oc.order_type_id "
                                        "join xml_templates xt on xt.xml_template_id = od.xml_template_id "
                                        "where oc.doc_type = 'REPOZIT2' and xt.xml_template_name = :P0)"),
                         {rootName})
        .toBool();
}

// The assignments of one update statement: only values that exist are set.
class TColumnUpdate
{
public:
    // The element's text, cut to the width, when the element exists and has text.
    void Text(const QString& column, xmlNodePtr node, int width)
    {
        if (node)
            Text(column, NodeText(node).trimmed(), width);
    }
    void Text(const QString& column, const QString& text, int width)
    {
        // Empty text makes no assignment, so the column keeps its stored value and is not blanked.
        if (!text.isEmpty())
            Value(column, text.left(width));
    }
    void Value(const QString& column, const QVariant& value)
    {
        // The placeholder takes its number from the count before the value is added: the first
        // assignment is :P0 and its value sits at index 0. The two appends must stay in this
        // order.
        FColumns << column + QStringLiteral(" = :P") + QString::number(FValues.size());
        FValues << value;
    }
    // One statement for the row of the key; nothing without an assignment.
    void Run(const QString& table, const QString& keyColumn, int key)
    {
        if (FColumns.isEmpty())
            return;
        // The key goes in last and takes the next number: after two assignments, :P0 and :P1, it
        // is :P2, which is the new size 3 less 1. As the key stays in the list, an object serves
        // for one Run.
        FValues << key;
        ExecParamSQL(QStringLiteral("update %1 set %2 where %3 = :P%4")
                         .arg(table, FColumns.join(QStringLiteral(", ")), keyColumn)
                         .arg(FValues.size() - 1),
                     FValues);
    }

private:
    QStringList FColumns;
    QVariantList FValues;
};

// An XML date-time: with a zone, brought to universal time; with a blank in
// place of "T", read as "yyyy-mm-dd hh:mm:ss". Invalid when neither.
QDateTime MessageDateTime(const QString& text)
{
    if (text.contains(QLatin1Char('T'))) {
        QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!moment.isValid())
            return {};
        // A time without a zone is read as local time and keeps its digits; one with "Z" or an
        // offset is shifted, so "2024-03-01T10:00:00+03:00" becomes 07:00:00.
        if (moment.timeSpec() != Qt::LocalTime)
            moment = moment.toUTC();
        // Rebuilding from date and time drops the zone mark, so that the digits are not shifted
        // again when the value is used as a local time.
        return QDateTime(moment.date(), moment.time());
    }
    // Nineteen characters cover the pattern exactly; a fraction of a second or a zone after them
    // is cut off, where it would otherwise make the parse fail.
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString GetRpz2FormatVersion(TXMLDocHelper& Doc)
{
    const xmlNodePtr node = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\ImplementationSpecification\\version"));
    // The default stands in for a missing element only; an element that is present but empty gives
    // an empty version.
    return node ? NodeText(node).trimmed() : QStringLiteral("3.0");
}

bool IsRpz2IncomingMessage(TXMLDocHelper& Doc)
{
    const xmlNodePtr sentByNode = First(Doc, QStringLiteral("header/sentBy"));
    if (!sentByNode)
        return true;
    const QString sentBy = NodeText(sentByNode).trimmed();
    if (sentBy.compare(QLatin1String(Rpz2DepositoryCode), Qt::CaseInsensitive) == 0)
        return true;
    const xmlNodePtr sender = First(Doc, QStringLiteral("//party[@id='Sender']/partyId"));
    // Reached only when the depository did not send the message: it is outgoing just when sentBy
    // equals the Sender party's partyId.
    return !sender || NodeText(sender).trimmed().compare(sentBy, Qt::CaseInsensitive) != 0;
}

QString GetRpz2EventsModelXPath()
{
    // Not reduced to the prefixes of a particular message. Evaluated where one of the prefixes is
    // undeclared, the whole union fails, so the caller must have them all registered.
    return Union(Column(QStringLiteral("select code from rpz2_events_model order by id")));
}

QString GetRpz2EventsModel(TXMLDocHelper& Doc)
{
    // Relative to the root: only its direct children count.
    return FirstName(Doc, UnionIn(Doc, Column(QStringLiteral(
                              "select em.code from rpz2_events_model em "
                              "join rpz2_ref_events_model ref on ref.events_model_id = em.id "
                              "join order_descriptors od on od.order_desc_id = ref.order_desc_id "
                              "join order_codes oc on oc.order_type_id = od.order_type_id "
                              "order by em.id"))));
}

QString GetRpz2OutForm(TXMLDocHelper& Doc)
{
    QStringList parts;
    for (const QString& form : Column(QStringLiteral("select out_form from order_codes where doc_type = 'REPOZIT2' "
                                                     "and out_form is not null order by order_type_id"))) {
        // These two report forms are searched for at any depth, as
        // "//kvbext:markToMarketValuation"; any other form x must be a direct child of a trade, as
        // "//trade/x".
        const bool report = form == QLatin1String("kvbext:transfersAndExecution")
                         || form == QLatin1String("kvbext:markToMarketValuation");
        parts << (report ? QStringLiteral("//") : QStringLiteral("//trade/")) + form;
    }
    return FirstName(Doc, UnionIn(Doc, parts));
}

bool GetRpz2MessageIdAndDate(TXMLDocHelper& Doc, QString& MessageId, QDateTime& Created)
{
    const xmlNodePtr id = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\messageId"));
    const xmlNodePtr created = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\creationTimestamp"));
    MessageId = NodeText(id).trimmed();
    Created = created ? Doc.GetISONormilizedDateTime(created) : QDateTime();
    // Both outputs have been written even when the answer is False; a missing timestamp leaves
    // Created invalid.
    return id && created;
}

void SaveRpz2Header(int DocId, TXMLDocHelper& Doc)
{
    // The left join keeps the row of a document whose descriptor is not found. Reading by value()
    // gives null past the end of the list, so a missing row leads to an empty order type and not
    // to a failure.
    const QVariantList descriptor = GetParamRecord(
        QStringLiteral("select r.order_desc_id, od.order_type_id from rpz2_docs r "
                       "left join order_descriptors od on od.order_desc_id = r.order_desc_id where r.doc_id = :P0"),
        {DocId}).toList();
    const QVariant orderDescId = descriptor.value(0);
    const QString orderType = descriptor.value(1).toString().trimmed();

    TColumnUpdate header;
    header.Text(QStringLiteral("in_reply_to"), First(Doc, QStringLiteral("header/inReplyTo")), 35);
    header.Text(QStringLiteral("sent_by"), First(Doc, QStringLiteral("header/sentBy")), 12);
    header.Text(QStringLiteral("send_to"), First(Doc, QStringLiteral("header/sendTo")), 12);
    // Takes every code of the events model, whereas GetRpz2EventsModel takes only the codes linked
    // to a descriptor, so the two can name different elements.
    header.Text(QStringLiteral("events_model"),
                FirstName(Doc, UnionIn(Doc, Column(QStringLiteral("select code from rpz2_events_model order by id")))),
                100);
    if (const xmlNodePtr productType = First(Doc, QStringLiteral("//trade/*/productType"))) {
        // The code is looked up within the document's own descriptor. An unknown code leaves
        // product_type_id as it was.
        const QVariant id = GetParamValue(QStringLiteral("select id from rpz2_product_type "
                                                         "where order_desc_id = :P0 and code = :P1"),
                                          {orderDescId, NodeText(productType).trimmed()});
        if (!id.isNull())
            header.Value(QStringLiteral("product_type_id"), id);
    }
    header.Text(QStringLiteral("parent_correlation_id"), First(Doc, QStringLiteral("parentCorrelationId")), 100);
    header.Text(QStringLiteral("correlation_id"), First(Doc, QStringLiteral("correlationId")), 100);
    // Stays empty for other order types; First then finds nothing and as_of_date is not touched.
    QString operDayPath;
    if (orderType == QLatin1String("RM001"))
        operDayPath = QStringLiteral("*/kvbext:registeredInformation/kvbext:operDay");
    else if (orderType == QLatin1String("RM002"))
        operDayPath = QStringLiteral("*/originalMessage/kvbext:rejectionInformation/kvbext:operDay");
    if (const xmlNodePtr operDay = First(Doc, operDayPath)) {
        // The first ten characters are the date, so "2024-03-01+03:00" is stored as midnight of
        // 2024-03-01, with no shift by the zone.
        const QDate day = QDate::fromString(NodeText(operDay).trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            header.Value(QStringLiteral("as_of_date"), QDateTime(day, QTime(0, 0)));
    }
    const xmlNodePtr terms = First(Doc, QStringLiteral("//trade/tradeHeader/partyTradeInformation/nonStandardTerms"));
    // Set on every call, so saving a message again can turn "Y" back into "N". It also means that
    // this update is never without an assignment.
    header.Value(QStringLiteral("non_standard_terms"),
                 terms && NodeText(terms).trimmed() == QLatin1String("true") ? QStringLiteral("Y") : QStringLiteral("N"));
    header.Run(QStringLiteral("rpz2_docs"), QStringLiteral("doc_id"), DocId);

    TColumnUpdate document;
    document.Text(QStringLiteral("doc_num"), Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\messageId")), 35);
    if (const xmlNodePtr created = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\creationTimestamp"))) {
        // A timestamp with a zone is stored as universal time here, unlike the value
        // GetRpz2MessageIdAndDate returns, which comes from the helper's own conversion.
        const QDateTime date = MessageDateTime(NodeText(created).trimmed());
        if (date.isValid())
            document.Value(QStringLiteral("doc_date"), date);
    }
    // A second statement after the one on rpz2_docs: no transaction is opened here, so keeping the
    // two together is up to the caller.
    document.Run(QStringLiteral("documents"), QStringLiteral("doc_id"), DocId);
}

QString GetRepozitClientName(const QString& ClientCode)
{
    // The limit has no order, so with several rows for one code the server decides which name is
    // returned.
    return GetParamValue(QStringLiteral("select short_name from v_repozit_client where code = :P0 limit 1"),
                         {ClientCode})
        .toString()
        .trimmed();
}

QString GetRepozitClientPartyId(const QString& ClientCode)
{
    const QVariantList row = GetParamRecord(
        QStringLiteral("select lei_code, snils_code from v_repozit_client where code = :P0 limit 1"), {ClientCode})
                                 .toList();
    const QString lei = row.value(0).toString().trimmed();
    if (!lei.isEmpty())
        return QStringLiteral("LEI_") + lei;
    const QString snils = row.value(1).toString().trimmed();
    return snils.isEmpty() ? QString() : QStringLiteral("SNILS_") + snils;
}

bool IsRpz2DocFiles(const QStringList& FileNames)
{
    bool xmlAccepted = false;
    bool pdfSeen = false;
    for (const QString& fileName : FileNames) {
        // Only the part after the last dot counts: "a.xml.sig" has the suffix "sig" and is passed
        // over.
        const QString suffix = QFileInfo(fileName).suffix();
        if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) {
            if (xmlAccepted)
                return false;
            const QString root = RootElementName(fileName);
            // The empty name is tested first, which spares the database query for a file that is
            // not XML.
            if (root.isEmpty() || !IsRpz2TemplateName(root))
                return false;
            xmlAccepted = true;
        } else if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
            if (pdfSeen)
                return false;
            pdfSeen = true;
        }
    }
    // A PDF alone is not a document: one matching XML file must have been seen. With a matching
    // root, "a.xml", "a.pdf" and "note.txt" together answer True.
    return xmlAccepted;
}

bool IsRpz2DocFile(const QString& FileName)
{
    return IsRpz2DocFiles({FileName});
}
