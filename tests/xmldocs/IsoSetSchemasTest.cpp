// The schemas of the depository's ISO 20022 format sets: each declares the
// root of every message of its set and every element the model reads or
// writes; the messages the program writes pass them, every received message
// is checked against the current set when it is loaded, and a file the set
// refuses is refused with the validator's line and element, nothing stored.
#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/ISONotifications.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"
#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/UpdateContext.h"
#include "xml/XMLDocHelper.h"

#include <libxml/tree.h>

#include <QMap>
#include <QSet>

#include <map>

namespace {

struct SetRow
{
    int key;
    const char* resource;
};
const SetRow kSets[] = {{19, "printforms/ISO_20022_v1_0"},
                        {20, "printforms/ISO_20022_v2_0"},
                        {22, "printforms/ISO_20022_v3_0"},
                        {23, "printforms/ISO_20022_v4_0"},
                        {24, "printforms/ISO_20022_v5_0"}};

QString Name(xmlNodePtr node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

QString AttributeOf(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

bool IsSchemaElement(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The element declarations directly inside a declaration's content, through
// its anonymous complex type and the groups (sequence, all, choice) in it.
void ChildDeclarations(xmlNodePtr from, std::vector<xmlNodePtr>& found)
{
    for (xmlNodePtr c = from->children; c; c = c->next) {
        if (IsSchemaElement(c, "element"))
            found.push_back(c);
        else if (IsSchemaElement(c, "complexType") || IsSchemaElement(c, "sequence") || IsSchemaElement(c, "all")
                 || IsSchemaElement(c, "choice"))
            ChildDeclarations(c, found);
    }
}

// One set's schema: its global roots and the element paths it declares.
class SetSchema
{
public:
    explicit SetSchema(const QByteArray& text) : m_dom(TXmlDomDocument::FromText(text)) {}

    QSet<QString> Roots() const
    {
        QSet<QString> roots;
        for (xmlNodePtr c = Top()->children; c; c = c->next)
            if (IsSchemaElement(c, "element"))
                roots.insert(AttributeOf(c, "name"));
        return roots;
    }

    // Whether the path ("Root/AppHdr/Fr/...") is declared, each step as an
    // element of the step before; a step under open content is not.
    bool Declares(const QString& path) const
    {
        std::vector<xmlNodePtr> level;
        for (xmlNodePtr c = Top()->children; c; c = c->next)
            if (IsSchemaElement(c, "element"))
                level.push_back(c);
        for (const QString& step : path.split(QLatin1Char('/'))) {
            xmlNodePtr match = nullptr;
            for (xmlNodePtr d : level)
                if (AttributeOf(d, "name") == step)
                    match = d;
            if (!match)
                return false;
            level.clear();
            ChildDeclarations(match, level);
        }
        return true;
    }

private:
    xmlNodePtr Top() const { return xmlDocGetRootElement(static_cast<xmlDocPtr>(m_dom->Handle())); }
    std::unique_ptr<TXmlDomDocument> m_dom;
};

// The message of the type's version in the set, as an empty document object.
std::unique_ptr<TISODocument> MessageOf(const IISONotificationType& type, int key)
{
    const IISOMessageVersion* version = type.GetVersionBySchemaID(key);
    std::unique_ptr<TOrmObject> made = version->GetMessageClass().CreateInstance();
    return std::unique_ptr<TISODocument>(dynamic_cast<TISODocument*>(made.release()));
}

// The message written by the serializer: every element of every path it
// reads or writes, empty.
std::unique_ptr<TXmlDomDocument> Serialized(TISODocument& document)
{
    auto dom = std::make_unique<TXmlDomDocument>();
    TXMLSerializer(*dom).Serialize(*document.GetISOMessage());
    return dom;
}

void LeafPaths(xmlNodePtr node, const QString& prefix, QStringList& paths)
{
    const QString path = prefix.isEmpty() ? Name(node) : prefix + QLatin1Char('/') + Name(node);
    bool leaf = true;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) {
            leaf = false;
            LeafPaths(c, path, paths);
        }
    if (leaf)
        paths << path;
}

QStringList LeafPaths(const TXmlDomDocument& dom)
{
    QStringList paths;
    LeafPaths(xmlDocGetRootElement(static_cast<xmlDocPtr>(dom.Handle())), QString(), paths);
    return paths;
}

QByteArray Resource(const char* name)
{
    return LoadResourceBytes(QLatin1String(name));
}

// Per set: the roots it declares are those of the registry's types that have
// a version in it, and every element the classes of those versions read or
// write is declared under its root with its ancestors.
TEST(IsoSetSchemas, EachSetDeclaresTheRootsOfItsTypesAndEveryElementTheirClassesReadOrWrite)
{
    const IISONotificationManager& registry = TISONotificationManager::GetInstance();
    for (const SetRow& set : kSets) {
        SCOPED_TRACE(set.resource);
        const SetSchema schema(Resource(set.resource));
        QSet<QString> roots;
        QStringList undeclared;
        for (const IISONotificationType* type : registry.GetTypes()) {
            if (!type->GetVersionBySchemaID(set.key))
                continue;
            const std::unique_ptr<TISODocument> document = MessageOf(*type, set.key);
            const std::unique_ptr<TXmlDomDocument> dom = Serialized(*document);
            for (const QString& path : LeafPaths(*dom)) {
                roots.insert(path.section(QLatin1Char('/'), 0, 0));
                if (!schema.Declares(path))
                    undeclared << type->GetID() + QLatin1Char(' ') + path;
            }
        }
        QStringList expected = roots.values(), declared = schema.Roots().values();
        expected.sort();
        declared.sort();
        EXPECT_EQ(declared, expected);
        EXPECT_EQ(undeclared, QStringList());
    }
    // The check sees an element the model would read and the set does not declare.
    const SetSchema current(Resource("printforms/ISO_20022_v5_0"));
    EXPECT_TRUE(current.Declares(QStringLiteral("MeetingInstruction/Document/MtgInstr/SctyId/Id/ISIN")));
    EXPECT_FALSE(current.Declares(QStringLiteral("MeetingInstruction/Document/MtgInstr/SctyId/Id/Isin")));
    EXPECT_FALSE(current.Declares(QStringLiteral("MeetingInstruction/Document/MtgInstr/Instr/SnglInstrId")));
    // The meeting instruction's lists, which only the full model writes, are declared too.
    for (const char* path : {"MeetingInstruction/Document/MtgInstr/Instr/InstrId",
                             "MeetingInstruction/Document/MtgInstr/Instr/AcctDtls/RghtsHldr/NmAndAdr/Adr/AdrLine",
                             "MeetingInstruction/Document/MtgInstr/Instr/VoteDtls/VoteInstrForAgndRsltn/VoteInstr/Agnst",
                             "MeetingInstruction/Document/MtgInstr/Xtnsn/XtnsnEnvlp/XtnsnDt/FrgnNmn/LEI"})
        EXPECT_TRUE(current.Declares(QLatin1String(path))) << path;
}

// --- messages made through their classes ----------------------------------

// A value each element of the model takes, by its name; the alternatives of a
// choice other than the first stay empty and go with the empty elements.
QString ValueOf(const QString& path)
{
    static const QMap<QString, QString> byName = {
        {QStringLiteral("ISIN"), QStringLiteral("RU0009029540")},
        {QStringLiteral("Cd"), QStringLiteral("DVCA")},
        {QStringLiteral("Tp"), QStringLiteral("GMET")},
        {QStringLiteral("Sts"), QStringLiteral("ACCP")},
        {QStringLiteral("NtfctnTp"), QStringLiteral("NEWM")},
        {QStringLiteral("CxlRsnCd"), QStringLiteral("WITH")},
        {QStringLiteral("EvtCd"), QStringLiteral("NEWS")},
        {QStringLiteral("Dt"), QStringLiteral("2024-06-10")},
        {QStringLiteral("MtgDtAndTm"), QStringLiteral("2024-06-10T09:00:00Z")},
        {QStringLiteral("EvtTm"), QStringLiteral("2024-05-20T08:00:00Z")},
        {QStringLiteral("RjctnDtTm"), QStringLiteral("2024-05-20T08:00:00Z")},
        {QStringLiteral("CreDt"), QStringLiteral("2024-05-20T08:00:00Z")},
        {QStringLiteral("MsgDefIdr"), QStringLiteral("seev.004.001.06")},
        {QStringLiteral("Unit"), QStringLiteral("150")},
        {QStringLiteral("Nb"), QStringLiteral("001")},
        {QStringLiteral("Nm"), QStringLiteral("ООО «Депо»")},
    };
    static const QStringList empty = {QStringLiteral("OptnNb/Cd"), QStringLiteral("Qty/FaceAmt"),
                                      QStringLiteral("Qty/AmtsdVal"), QStringLiteral("QtyToRcv/Qty/Unit"),
                                      QStringLiteral("SttlmQty/FaceAmt"), QStringLiteral("SttlmQty/AmtsdVal"),
                                      QStringLiteral("AppHdr/Rltd/MsgDefIdr"), QStringLiteral("AppHdr/Rltd/BizMsgIdr")};
    for (const QString& e : empty)
        if (path.endsWith(e))
            return QString();
    const QString leaf = path.section(QLatin1Char('/'), -1);
    return byName.value(leaf, QStringLiteral("%1-1").arg(leaf.left(20)));
}

void Fill(xmlNodePtr node, const QString& prefix)
{
    const QString path = prefix.isEmpty() ? Name(node) : prefix + QLatin1Char('/') + Name(node);
    bool leaf = true;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) {
            leaf = false;
            Fill(c, path);
        }
    if (leaf)
        xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(ValueOf(path).toUtf8().constData()));
}

// The message of the type in the set made through its class, every element
// the model has given a value, the program's writer dropping empty ones.
QByteArray Made(const IISONotificationType& type, int key)
{
    const std::unique_ptr<TISODocument> document = MessageOf(type, key);
    const std::unique_ptr<TXmlDomDocument> dom = Serialized(*document);
    Fill(xmlDocGetRootElement(static_cast<xmlDocPtr>(dom->Handle())), QString());
    dom->RemoveEmptyElements();
    QByteArray text = dom->IndentedFileText();
    text.replace("<BizSvc>BizSvc-1</BizSvc>", "<BizSvc>" + type.GetID().toLatin1() + "</BizSvc>");
    return text;
}

class IsoSetSchemasInDatabase : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetISOFileValidatorForTest();
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QStringLiteral("YES"));
    }
    void TearDown() override
    {
        ResetISOFileValidatorForTest();
        CountersXmlDocsTest::TearDown();
    }

    QString Write(const QByteArray& bytes, const QString& name)
    {
        return m_dir.write(name, bytes);
    }

    // Every table a load of an ISO message writes, as one text.
    QString Stored()
    {
        return TablesDigest({"documents", "orders", "tranzit_docs", "files", "doc_file", "iso_voting_instructions",
                             "iso_corp_action_instructions", "iso_trzt_meeting_notifications",
                             "iso_trzt_voting_instructions", "iso_trzt_processing_notifications",
                             "iso_trzt_corp_action_notifications", "iso_trzt_corp_action_instructions"});
    }
};

// Each message the program writes, made through its class, stored as its
// order's source and written back by the program's writer, passes the current
// set and every older set in which its type has a version.
TEST_F(IsoSetSchemasInDatabase, EveryMessageTheProgramWritesPassesTheSetsOfItsVersions)
{
    const IISONotificationManager& registry = TISONotificationManager::GetInstance();
    for (const char* code : {"CA041", "CA042", "CA043", "CA044", "ND004", "CA331", "CA401", "CA382", "SM131"}) {
        SCOPED_TRACE(code);
        const IISONotificationType* type = registry.GetTypeByID(QLatin1String(code));
        ASSERT_NE(type, nullptr);
        const int doc = AddDocument(QStringLiteral("ORDER"));
        Bound(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id) values (?, ?, ?)"),
              {doc, type->GetDescriptor(), type->GetVersionBySchemaID(24)->GetID()});
        const QByteArray made = Made(*type, 24);
        TXMLDocHelper xml;
        xml.LoadFromString(QString::fromUtf8(made));
        ASSERT_EQ(ErrorOf([&] { InThreadTransaction([&] { LoadISONotificationFromXML(QLatin1String(code), xml, doc); }); }),
                  QStringLiteral("(no error)"));
        const QString written = Written(doc, QStringLiteral("%1-written.xml").arg(QLatin1String(code)));
        for (const SetRow& set : kSets)
            if (type->GetVersionBySchemaID(set.key))
                EXPECT_EQ(SchemaVerdict(written, set.key), QStringLiteral("(valid)")) << set.resource << "\n"
                                                                                     << made.toStdString();
    }
}

// Every received type's message of the current set, and a notification with
// elements the program does not read, pass the check and load with it on.
TEST_F(IsoSetSchemasInDatabase, EveryReceivedMessageOfTheCurrentSetPassesTheCheckAndLoads)
{
    const IISONotificationManager& registry = TISONotificationManager::GetInstance();
    std::map<QString, QByteArray> received;
    // What the definitions require and no class reads.
    const QMap<QString, QPair<QByteArray, QByteArray>> required = {
        {QStringLiteral("2SEEV012"),
         {"</MtgNtfctn>", "<Scty><Id><Id><ISIN>RU0009029540</ISIN></Id></Id></Scty></MtgNtfctn>"}},
    };
    for (const IISONotificationType* type : registry.GetTypes())
        if (type->GetDocumentType() == idtTranzit) {
            QByteArray bytes = Made(*type, 24);
            const auto add = required.constFind(type->GetID());
            if (add != required.cend())
                bytes.replace(add->first, add->second);
            received[type->GetID()] = bytes;
        }
    ASSERT_EQ(received.size(), 26u);
    QByteArray wider = received.at(QStringLiteral("2SEEV031"));
    wider.replace("</NtfctnGnlInf>", "<PrcgSts><Cd><EvtCmpltnsSts>COMP</EvtCmpltnsSts></Cd></PrcgSts></NtfctnGnlInf>");
    wider.replace("<PngAgt>", "<CorpActnDtls><DtDtls><RcrdDt><Dt><Dt>2024-04-30</Dt></Dt></RcrdDt></DtDtls>"
                              "</CorpActnDtls><AddtlInf><Nrrtv>свободный текст</Nrrtv></AddtlInf><PngAgt>");
    received[QStringLiteral("2SEEV031 wider")] = wider;
    for (const auto& [name, bytes] : received) {
        SCOPED_TRACE(name.toStdString());
        const QString file = Write(bytes, name + QStringLiteral(".xml"));
        EXPECT_EQ(ErrorOf([&] { ValidateISOFile(file); }), QStringLiteral("(no error)")) << bytes.toStdString();
        EXPECT_EQ(ErrorOf([&] { LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, name.section(QLatin1Char(' '), 0, 0)); }),
                  QStringLiteral("(no error)"));
    }
}

// A received file the current set refuses is refused by the load with the
// validator's line and the element, and nothing of it is stored.
TEST_F(IsoSetSchemasInDatabase, AFileTheSetRefusesIsRefusedWithItsLineAndElementAndNothingStored)
{
    const QByteArray good = Made(*TISONotificationManager::GetInstance().GetTypeByID(QStringLiteral("2SEEV031")), 24);
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
        const char* element;
    } refused[] = {
        {"an unknown element", "</NtfctnGnlInf>", "<Extra>1</Extra></NtfctnGnlInf>", "Extra"},
        {"a 36-character Max35Text", "<CorpActnEvtId>CorpActnEvtId-1</CorpActnEvtId>",
         "<CorpActnEvtId>123456789012345678901234567890123456</CorpActnEvtId>", "CorpActnEvtId"},
        {"a malformed ISIN", "<ISIN>RU0009029540</ISIN>", "<ISIN>RU000902954X</ISIN>", "ISIN"},
        {"a missing required element", "<NtfctnTp>NEWM</NtfctnTp>", "", "NtfctnGnlInf"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        ASSERT_TRUE(bytes.contains(c.from));
        bytes.replace(c.from, c.to);
        const QString before = Stored();
        const QString error = ErrorOf<EValidateErorr>([&] {
            LoadDocFromXMLFile(Write(bytes, QStringLiteral("refused.xml")), false, TDocStatus::dsUnknown,
                               QStringLiteral("2SEEV031"));
        });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату.\r\nСтрока: ")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.element))) << error.toStdString();
        EXPECT_EQ(Stored(), before);
    }
}

// A database already at the program's version whose set rows hold no text
// (as the builds before the sets left them) takes the sets at the closing
// refresh, and the check of received messages uses the current one.
TEST_F(IsoSetSchemasInDatabase, ADatabaseAtTheCurrentVersionTakesTheSetsAtTheRefresh)
{
    Bound(QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id in (19, 20, 22, 23, 24)"));
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps())) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    for (const SetRow& set : kSets)
        EXPECT_EQ(Bound(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = ?"), {set.key}).toByteArray(),
                  Resource(set.resource))
            << set.resource;
    const QByteArray notification = Made(*TISONotificationManager::GetInstance().GetTypeByID(QStringLiteral("2SEEV039")), 24);
    EXPECT_EQ(ErrorOf([&] { ValidateISOFile(Write(notification, QStringLiteral("2SEEV039.xml"))); }), QStringLiteral("(no error)"));
}

} // namespace
