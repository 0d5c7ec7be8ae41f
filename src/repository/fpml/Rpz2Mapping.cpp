#include "repository/fpml/Rpz2Mapping.h"

#include "core/log/ZeltLogFile.h"
#include "repository/fpml/XsdCache.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"
#include "xml/schema/DetailsTree.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdSchemaTree.h"

#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

// The party identifiers that get a "LEI, SNILS" column beside them.
const char* const kPartyIdPaths[] = {
    "fpml:Party#fpml:party|fpml:PartyId#fpml:partyId",
    "fpml:trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|fpml:Party#kvbext:party1BasedReportingParty|fpml:PartyId#fpml:partyId",
    "fpml:trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|fpml:Party#kvbext:party2BasedReportingParty|fpml:PartyId#fpml:partyId",
    "fpml:trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|kvbext:masterAgreementReportingParty|fpml:Party#kvbext:reportingParty|fpml:PartyId#fpml:partyId",
    "fpml:amendment|fpml:trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|fpml:Party#kvbext:party1BasedReportingParty|fpml:PartyId#fpml:partyId",
    "fpml:amendment|fpml:trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|fpml:Party#kvbext:party2BasedReportingParty|fpml:PartyId#fpml:partyId",
    "fpml:amendment|fpml:trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|kvbext:masterAgreementReportingParty|fpml:Party#kvbext:reportingParty|fpml:PartyId#fpml:partyId",
    "kvbext:MasterAgreementTermination#kvbext:masterAgreementTermination|fpml:Party#kvbext:party1BasedReportingParty|fpml:PartyId#fpml:partyId",
    "kvbext:MasterAgreementTermination#kvbext:masterAgreementTermination|fpml:Party#kvbext:party2BasedReportingParty|fpml:PartyId#fpml:partyId",
    "fpml:originalMessage|kvbext:agreedInformation|fpml:party|fpml:partyId",
};

const QString kWrapperType = QStringLiteral("UnprocessedElementWrapper");
const QString kStubType = QStringLiteral("OriginalMessageStub");

// Marks the positions a path names, for finding the mappings there.
class TPathMark : public TExtraDetails
{
};

// Every mapping of an element below the root (list mappings passed through)
// that a rule path names, in document order.
std::vector<TDataMapping*> MappingsAt(TDataMapping* root, const TDetailsTree& marks)
{
    std::vector<TDataMapping*> found;
    std::function<void(TDataMapping*)> walk = [&](TDataMapping* m) {
        if (m->XsdItem() && marks.SearchDetails(m->XsdItem(), DetailsClass<TPathMark>()))
            found.push_back(m);
        for (int i = 0; i < m->Count(); ++i)
            walk(m->ItemAt(i));
    };
    walk(root);
    return found;
}

// A node beside the found one (appended to its parent's children): its type
// class, element name and namespace, under a type name of its own.
TDataNode* NodeBeside(const TDataNode* found, const QString& typeName, const QString& caption)
{
    auto* node = new TDataNode(found->Parent());
    node->TypeName = typeName;
    node->SetTypeClass(found->TypeClass());
    node->NodeName = found->NodeName;
    node->NodeNameNS = found->NodeNameNS;
    node->ExplicitCaption = caption;
    return node;
}

} // namespace

TRpz2Mapping::TRpz2Mapping(const TRpz2DocInfo& info, const QString& optionsFileName, TXsdSchemaTree* infoTree)
    : TDocMapping(Rpz2FpmlNS, infoTree), FDocTree(std::make_unique<TDetailsTree>()), FInfo(info),
      FProductName(info.ProductNodeName), FProductNameNS(info.ProductNodeNameNS)
{
    // Read before the link: nothing raised here leaves the cached tree linked.
    if (FInfo.OrderType == QLatin1String("CM001"))
        FAnswerDocAnketaType = GetAnswerDocAnketaType(FInfo.DocId);
    FDocTree->Prefixes = infoTree->Prefixes;
    infoTree->Link(FDocTree.get());
    try {
        AttachRpz2DocumentRules(*this);
        ReadOptions(optionsFileName);
    } catch (...) {
        infoTree->Unlink(FDocTree.get());
        throw;
    }
}

TRpz2Mapping::~TRpz2Mapping()
{
    InfoTree()->Unlink(FDocTree.get());
}

void TRpz2Mapping::ReadOptions(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    TXMLDocHelper options;
    options.LoadFromFile(fileName, false);
    if (!options.Root()) {
        // The exclusions are then not made; the document opens in full.
        try {
            LogMsg(QStringLiteral("Файл настроек репозитарных документов %1 не разобран: %2")
                       .arg(fileName, options.ParseError().Reason));
        } catch (const std::exception&) {
            // A log not set up yet keeps the note; the document opens all the same.
        }
        return;
    }
    const xmlNodePtr version = options.NodeByNameDepth(options.Root(), QStringLiteral("Header\\Version"));
    if (!version || NodeText(version).trimmed() != QLatin1String("1"))
        return;
    const auto attr = [](xmlNodePtr node, const char* name) {
        return TakeXmlString(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name))).trimmed();
    };
    for (xmlNodePtr document : SelectNodes(options.Root(), QStringLiteral("Documents/Document"))) {
        const QString product = attr(document, "ProductName");
        if (!product.isEmpty() && product != FInfo.ProductName)
            continue;
        // Only the first Document of the product counts.
        for (xmlNodePtr element : SelectNodes(document, QStringLiteral("Elements/Element"))) {
            const QString productType = attr(element, "ProductType");
            if (!productType.isEmpty() && productType != FInfo.ProductType)
                continue;
            const QString path = attr(element, "Path");
            const QString ruleClass = NodeText(element).trimmed();
            if (path.isEmpty() || ruleClass.compare(QLatin1String("TTerminatorDetails"), Qt::CaseInsensitive) != 0)
                continue;
            FDocTree->AddDetails(path, new TTerminatorDetails());
        }
        return;
    }
}

QString TRpz2Mapping::GetNamespaceDecls() const
{
    const QString eol = QStringLiteral("\r\n");
    return QStringLiteral(" xmlns=\"%1\"").arg(Rpz2FpmlNS) + eol
         + QStringLiteral(" xmlns:kvbext=\"%1\"").arg(Rpz2KvbExtNS) + eol
         + QStringLiteral(" xmlns:fpmlext=\"%1\"").arg(Rpz2FpmlExtNS) + eol
         + QStringLiteral(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"") + eol
         + QStringLiteral(" fpmlVersion=\"5-4\"") + eol
         + QStringLiteral(" xsi:schemaLocation=\"%1 fpml-recordkeeping-merged-schema.xsd %2 kvb-ext-merged-schema.xsd\"")
               .arg(Rpz2FpmlNS, Rpz2KvbExtNS)
         + eol;
}

void TRpz2Mapping::AfterCreateMappings()
{
    AddPartyIdColumns();
    if (IsAnswer())
        AddOriginalMessageStub();
}

void TRpz2Mapping::AddPartyIdColumns()
{
    TDetailsTree marks;
    marks.Prefixes = InfoTree()->Prefixes;
    for (const char* path : kPartyIdPaths)
        marks.AddDetails(QString::fromLatin1(path), new TPathMark());
    for (TDataMapping* found : MappingsAt(this, marks)) {
        TDataMapping* parent = found->Parent();
        TDataMapping* owner = found->Owner();
        const TDataNode* foundNode = found->XsdItem();
        if (!parent || !owner || !owner->DataSet() || !foundNode->Parent())
            continue;
        TDataNode* node = NodeBeside(foundNode, QStringLiteral("PartyIdLei"), QStringLiteral("LEI, SNILS"));
        node->MinOccurs = 1;
        node->MaxOccurs = 1;
        node->Required = true;
        TMemField* field =
            owner->DataSet()->AddField(node->NodeName.left(14) + HexOf(node), TMemFieldKind::Text, 39);
        field->DisplayLabel = QStringLiteral("LEI, SNILS");
        auto* mapping = new TDataMapping(node, owner, parent, field);
        // Shown before the party's name; without one it stays last.
        const int from = mapping->ParentIndex();
        for (int i = 0; i < parent->Count(); ++i) {
            const TDataNode* sibling = parent->ItemAt(i)->XsdNode();
            if (sibling && sibling->NodeName == QLatin1String("partyName")) {
                parent->MoveItem(from, i);
                break;
            }
        }
    }
}

void TRpz2Mapping::AddOriginalMessageStub()
{
    TDetailsTree marks;
    marks.Prefixes = InfoTree()->Prefixes;
    marks.AddDetails(QStringLiteral("fpml:") + kWrapperType + QLatin1Char('#'), new TPathMark());
    const std::vector<TDataMapping*> found = MappingsAt(this, marks);
    if (found.empty())
        return;
    TDataMapping* wrapper = found.front();
    if (!wrapper->Parent() || !wrapper->XsdItem()->Parent())
        return;
    TDataNode* node = NodeBeside(wrapper->XsdItem(), kStubType, QStringLiteral("Исходное сообщение"));
    node->MinOccurs = 0;
    node->MaxOccurs = 1;
    new TDataMapping(node, wrapper->Owner(), wrapper->Parent(), nullptr);
    FDocTree->AddDetails(kStubType + QLatin1Char('#'), new TDisplayOrder(QStringLiteral("fpml:originalMessage")));
}

bool TRpz2Mapping::IsRawXmlNode(const TDataNode* node) const
{
    if (IsAnswer())
        return node->TypeName == kStubType;
    return (node->TypeName == kWrapperType && node->TypeNameNS == DefaultNS())
        || (node->NodeName == QLatin1String("originalMessage") && node->NodeNameNS == DefaultNS());
}

QString TRpz2Mapping::MappingDesc() const
{
    QString text;
    std::function<void(const TDataMapping*, int)> walk = [&](const TDataMapping* m, int level) {
        const TDataNode* node = m->XsdNode();
        text += QString(level, QLatin1Char('\t'));
        text += QStringLiteral("NodeName: ") + (node ? node->NodeName : QString());
        text += QStringLiteral("; TypeName: ") + (node ? node->TypeName : QString());
        text += QStringLiteral("; DataType: ") + QString::number(node ? int(node->DataType()) : 0);
        text += QStringLiteral("; NodeNameNS: ") + (node ? node->NodeNameNS : QString());
        text += QStringLiteral("; TypeNameNS: ") + (node ? node->TypeNameNS : QString());
        text += QStringLiteral("; TypeClass: ") + (node ? node->TypeClass() : QString());
        text += QStringLiteral("; DataSet: ") + (m->DataSet() ? QStringLiteral("True") : QStringLiteral("False"));
        text += QStringLiteral("\r\n");
        for (int i = 0; i < m->Count(); ++i)
            walk(m->ItemAt(i), level + 1);
    };
    walk(this, 0);
    return text;
}
