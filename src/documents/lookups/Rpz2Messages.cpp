#include "documents/lookups/Rpz2Messages.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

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

QVariant TextOrNull(const QString& text)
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
                 {TextOrNull(TextAt(Doc, QStringLiteral("header\\inReplyTo"))),
                  TextOrNull(TextAt(Doc, QStringLiteral("header\\sentBy"))),
                  TextOrNull(TextAt(Doc, QStringLiteral("header\\sendTo"))), TextOrNull(GetRpz2EventsModel(Doc)),
                  TextOrNull(TextAt(Doc, QStringLiteral("correlationId"))), outForm, DocId},
                 {ftString, ftString, ftString, ftString, ftString, ftString, ftInteger});
}
