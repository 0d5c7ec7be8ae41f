/*
 * Recognises ISO exchange files by root element and form code, and carries their documents between
 * database and XML through a mapping tree that each format supplies. A write builds the tree over
 * an empty document, lets the format adjust it, walks it, lets the format finish the XML and only
 * then saves. A load parses the file first and builds the tree over the result, and a copy builds
 * it with no document.
 */
#include "unloaders/iso/ISODocumentUnloader.h"

#include "unloaders/mapping/Mapping.h"
#include "unloaders/mapping/MappingWalks.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

// --- TISODocumentUnloader ---

TISODocumentUnloader::TISODocumentUnloader(const TUnloaderRegistration& registration)
    : TCustomDocUnloader(registration), FFormCode(registration.FormCode)
{
}

bool TISODocumentUnloader::IsMyFormCode(const QString& formCode, const QString&) const
{
    return formCode.toUpper() == FFormCode.toUpper();
}

// The root name is checked before the code is looked up, so a file of another document type gives
// an empty string even if it has a BizSvc element.
QString TISODocumentUnloader::ReadFormCodeOfFile(const QString& fileName, const QString& rootName)
{
    TXMLDocHelper doc;
    const xmlNodePtr root = ParsedRoot(doc, fileName);
    if (!root || NodeName(root).toUpper() != rootName.toUpper())
        return QString();
    const xmlNodePtr service = doc.NodeByNameDepth(root, QStringLiteral("AppHdr/BizSvc"), 1);
    return service ? NodeText(service) : QString();
}

// --- TISONotificationUnloader ---

TISONotificationUnloader::~TISONotificationUnloader() = default;

bool TISONotificationUnloader::IsMyTypeVersion(const QString&, const QString&, int orderDescId) const
{
    return IsMyOrderType(orderDescId);
}

bool TISONotificationUnloader::IsMyFile(const QString& fileName) const
{
    const QString code = ReadFormCodeOfFile(fileName, FDocType);
    // An empty code means the file is unreadable, of another type or without a code. It is refused
    // before the comparison, since it would otherwise equal an empty registered code.
    return !code.isEmpty() && IsMyFormCode(code, QString());
}

void TISONotificationUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    // Declared before the mapping so that it is destroyed after it: the mapping's fields are given
    // the address of this document.
    TXMLDocHelper doc;
    const std::unique_ptr<TMapping> mapping = BuildMapping(&doc, docId);
    if (forPrint)
        AdjustUnloadedKeepEmpty(doc, *mapping, docId);
    else
        AdjustUnloaded(doc, *mapping, docId);
    WriteMapping(doc, *mapping, nullptr, docId);
    // Without the root's row the walk writes nothing: a file without a
    // document would pass for the document's.
    if (!doc.Root())
        throw Exception(QStringLiteral("Документ %1 не выгружен: не найдена его строка в таблице %2")
                            .arg(docId)
                            .arg(mapping->FTableName));
    FinishXML(doc, forPrint);
    doc.SaveToFile(fileName, true);
}

void TISONotificationUnloader::LoadFromFile(const QString& fileName, int docId, int tranzitDocId)
{
    // The base step runs before the file is parsed, so it has already happened when a file is
    // refused below.
    TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
    TXMLDocHelper doc;
    doc.LoadFromFile(fileName, false);
    // A file that cannot be read is refused aloud: a document left without
    // its body would look loaded.
    if (doc.ParseError().ErrorCode != 0)
        throw ELoadOrder(QStringLiteral("Файл %1 не разобран как XML документ: %2").arg(fileName, doc.ParseError().Reason));
    if (!doc.LoadWithoutErrors())
        throw ELoadOrder(QStringLiteral("В файле %1 нет корневого элемента XML документа").arg(fileName));
    LoadFromXMLDoc(doc, docId);
}

void TISONotificationUnloader::LoadFromXMLDoc(TXMLDocHelper& xmlDoc, int docId)
{
    // The document must be parsed by now, because a format may choose its fields by what the file
    // holds, as T653_N_Unloader does for the option.
    const std::unique_ptr<TMapping> mapping = BuildMapping(&xmlDoc, docId);
    LoadMappingNode(*mapping, docId, xmlDoc.Root());
}

void TISONotificationUnloader::CopyBody(int sourceId, int destinationId)
{
    // Built for the destination, since the key fields take their value from this id; the source's
    // id is needed only by the walk.
    const std::unique_ptr<TMapping> mapping = BuildMapping(nullptr, destinationId);
    CopyMapping(*mapping, sourceId, destinationId);
}

QString TISONotificationUnloader::GetCounterName() const
{
    return QStringLiteral("ORDER_NUM");
}

void TISONotificationUnloader::FinishXML(TXMLDocHelper& doc, bool forPrint)
{
    // Overrides call this after their own removals, so that parents left empty by them go too.
    if (!forPrint)
        doc.RemoveEmptyNodes();
}

// Both hooks do nothing by default; UnloadToFile calls exactly one of them per write, chosen by
// forPrint.
void TISONotificationUnloader::AdjustUnloaded(TXMLDocHelper&, TMapping&, int) {}

void TISONotificationUnloader::AdjustUnloadedKeepEmpty(TXMLDocHelper&, TMapping&, int) {}
