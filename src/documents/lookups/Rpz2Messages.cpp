#include "documents/lookups/Rpz2Messages.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <libxml/xmlreader.h>

#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <functional>

namespace {

QString TextAt(TXMLDocHelper& doc, const QString& path)
{
    return NodeText(doc.NodeByNameDepth(doc.Root(), path)).trimmed();
}

// The values of the statement's one column, as a set.
QSet<QString> ColumnSet(const QString& sql)
{
    QSet<QString> values;
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {});
    for (query->First(); !query->Eof(); query->Next())
        values.insert(query->Fields(0).AsString());
    return values;
}

// The name of the first element below the node (depth first) that the set holds.
QString FirstElementIn(const xmlNode* node, const QSet<QString>& names)
{
    for (const xmlNode* child = FirstChildElement(node); child; child = NextElement(child)) {
        if (names.contains(NodeName(child)))
            return NodeName(child);
        const QString below = FirstElementIn(child, names);
        if (!below.isEmpty())
            return below;
    }
    return {};
}

// The name of the file's root element as written, read no further than its
// start tag; empty when the file is not XML.
QString RootElementName(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    xmlTextReaderPtr reader = xmlReaderForFile(path.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader)
        return {};
    QString name;
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT) {
            name = FromXmlChars(xmlTextReaderConstName(reader));
            break;
        }
    }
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

QVariant TextOrNull_Rpz2Messages(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

QString GetRpz2FormatVersion(TXMLDocHelper& Doc)
{
    const xmlNodePtr node = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\ImplementationSpecification\\version"));
    return node ? NodeText(node).trimmed() : QStringLiteral("3.0");
}

bool IsRpz2IncomingMessage(TXMLDocHelper& Doc)
{
    const QString sentBy = TextAt(Doc, QStringLiteral("header\\sentBy"));
    if (sentBy == QLatin1String("KVB000000000"))
        return true;
    QString sender;
    for (xmlNodePtr party = FirstChildElement(Doc.Root()); party; party = NextElement(party))
        if (NodeName(party).compare(QLatin1String("party"), Qt::CaseInsensitive) == 0
            && Doc.AttrText(party, QStringLiteral("id")) == QLatin1String("Sender")) {
            sender = NodeText(Doc.NodeByNameDepth(party, QStringLiteral("partyId"))).trimmed();
            break;
        }
    return sentBy != sender;
}

QString GetRpz2EventsModel(TXMLDocHelper& Doc)
{
    return FirstElementIn(Doc.Root(), ColumnSet(QStringLiteral(
                                          "select distinct em.code from rpz2_events_model em "
                                          "join rpz2_ref_events_model ref on ref.events_model_id = em.id "
                                          "join order_descriptors od on od.order_desc_id = ref.order_desc_id "
                                          "where od.isactive = 'Y'")));
}

QString GetRpz2OutForm(TXMLDocHelper& Doc)
{
    return FirstElementIn(Doc.Root(), ColumnSet(QStringLiteral("select distinct out_form from order_codes "
                                                               "where doc_type = 'REPOZIT2' and out_form is not null")));
}

bool GetRpz2MessageIdAndDate(TXMLDocHelper& Doc, QString& MessageId, QDateTime& Created)
{
    const xmlNodePtr id = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\messageId"));
    const xmlNodePtr created = Doc.NodeByNameDepth(Doc.Root(), QStringLiteral("header\\creationTimestamp"));
    MessageId = NodeText(id).trimmed();
    Created = created ? Doc.GetISONormilizedDateTime(created) : QDateTime();
    return id && !MessageId.isEmpty();
}

void SaveRpz2Header(int DocId, TXMLDocHelper& Doc)
{
    const QString outForm = GetRpz2OutForm(Doc);
    ExecParamSQL(QStringLiteral("update rpz2_docs set in_reply_to = :P0, sent_by = :P1, send_to = :P2, "
                                "events_model = :P3, correlation_id = :P4, product_type_id = "
                                "(select pt.id from rpz2_product_type pt where pt.order_desc_id = rpz2_docs.order_desc_id "
                                "and pt.code = :P5) where doc_id = :P6"),
                 {TextOrNull_Rpz2Messages(TextAt(Doc, QStringLiteral("header\\inReplyTo"))),
                  TextOrNull_Rpz2Messages(TextAt(Doc, QStringLiteral("header\\sentBy"))),
                  TextOrNull_Rpz2Messages(TextAt(Doc, QStringLiteral("header\\sendTo"))),
                  TextOrNull_Rpz2Messages(GetRpz2EventsModel(Doc)),
                  TextOrNull_Rpz2Messages(TextAt(Doc, QStringLiteral("correlationId"))), outForm, DocId},
                 {ftString, ftString, ftString, ftString, ftString, ftString, ftInteger});
}

bool IsRpz2DocFiles(const QStringList& FileNames)
{
    bool xmlAccepted = false;
    bool pdfSeen = false;
    for (const QString& fileName : FileNames) {
        const QString suffix = QFileInfo(fileName).suffix();
        if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) {
            if (xmlAccepted)
                return false;
            const QString root = RootElementName(fileName);
            if (root.isEmpty() || !IsRpz2TemplateName(root))
                return false;
            xmlAccepted = true;
        } else if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
            if (pdfSeen)
                return false;
            pdfSeen = true;
        }
    }
    return xmlAccepted;
}

bool IsRpz2DocFile(const QString& FileName)
{
    return IsRpz2DocFiles({FileName});
}
