#include "exchange/autoie/OrderReport.h"

#include "core/Exceptions.h"
#include "documents/codes/ZeltUtils.h"
#include "xml/XMLDocHelper.h"

namespace {

const QString RootName = QStringLiteral("ORDER_INFO");

// The first element of that name below the node, depth-first.
xmlNodePtr FirstDescendant(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(child->name, BAD_CAST name) == 0)
            return child;
        if (xmlNodePtr found = FirstDescendant(child, name))
            return found;
    }
    return nullptr;
}

xmlNodePtr FirstChild(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0)
            return child;
    return nullptr;
}

void CollectReports(xmlNodePtr node, std::vector<xmlNodePtr>& reports)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(child->name, BAD_CAST "REPORT") == 0)
            reports.push_back(child);
        CollectReports(child, reports);
    }
}

// The note is written with a blank between date and time, which the ISO
// reader alone refuses: every note this program wrote would then fail at the
// next report about the order. The blank is read as the "T" it stands for;
// any other text meets the reader's own conversion error.
QDateTime ReadProcessingTime(TXMLDocHelper& xml, xmlNodePtr node)
{
    QString text = xml.GetText(node, QString());
    if (text.size() == 19 && text.at(10) == QLatin1Char(' ')) {
        text[10] = QLatin1Char('T');
        xmlNodeSetContent(node, BAD_CAST text.toUtf8().constData());
    }
    return xml.GetISODateTime(node);
}

} // namespace

TReportSection& TReportSectionList::Add()
{
    return FItems.emplace_back();
}

TReportSection& TReportSectionList::Add(const QString& path, TDocStatus orderStatus, const QDateTime& processingTime)
{
    TReportSection& section = Add();
    section.Path = path;
    section.OrderStatus = orderStatus;
    section.ProcessingTime = processingTime;
    return section;
}

std::unique_ptr<TOrderReport> TOrderReport::LoadFromXmlFile(const QString& fileName)
{
    auto report = std::make_unique<TOrderReport>();
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(fileName, false);
    xmlNodePtr root = xml.Root();
    if (xml.ParseError().ErrorCode != 0 || !root || xmlStrcmp(root->name, BAD_CAST "ORDER_INFO") != 0)
        throw Exception(QStringLiteral("XML версия документа имеет неизвестный фомат!"));

    std::vector<xmlNodePtr> reports;
    CollectReports(root, reports);
    for (xmlNodePtr node : reports) {
        // A section without a time cannot say when it was handed over; the
        // note is then not one this program wrote, and is refused whole.
        xmlNodePtr timeNode = FirstDescendant(node, "PROCESSING_TIME");
        if (!timeNode)
            throw Exception(QStringLiteral("XML версия документа имеет неизвестный фомат!"));
        const QDateTime time = ReadProcessingTime(xml, timeNode);
        xmlNodePtr statusNode = FirstChild(node, "ORDER_STATUS");
        xmlNodePtr pathNode = FirstChild(node, "PATH");
        const QString status = statusNode ? xml.GetText(statusNode, QString()) : QString();
        const QString path = pathNode ? xml.GetText(pathNode, QString()) : QString();
        report->Reports().Add(path, DocStatusFromCode(status), time);
    }
    return report;
}

void TOrderReport::SaveToXmlFile(const QString& fileName) const
{
    TXMLDocHelper xml;
    xml.PrepareBlank(RootName, false, false);
    xmlNodePtr root = xml.Root();
    for (int i = 0; i < FReports.Count(); ++i) {
        const TReportSection& section = FReports.Items(i);
        xmlNodePtr report = xml.AppendChild(root, QStringLiteral("REPORT"));
        xml.AppendChild(report, QStringLiteral("ORDER_STATUS"), DocStatusToCode(section.OrderStatus));
        xmlNodePtr time = xml.AppendChild(report, QStringLiteral("PROCESSING_TIME"));
        xml.SetISODateTime(time, section.ProcessingTime);
        xml.AppendChild(report, QStringLiteral("PATH"), section.Path);
    }
    xml.SaveToFile(fileName, true);
}
