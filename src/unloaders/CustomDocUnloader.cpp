/*
 * Supplies what the converters of exchange documents have in common: deciding whether a type, file
 * or order descriptor is theirs, holding the ids and XML document of the running operation, and
 * copying body rows. The matching methods compare against values taken from the registration at
 * construction. The unload and load methods here merely record ids for the derived converters to
 * work with.
 */
#include "unloaders/CustomDocUnloader.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

namespace {

const QString RegisterOfShareholders = QStringLiteral("REGISTER_OF_SHAREHOLDERS");

// The greatest stored template version of the register of shareholders; empty when none is stored.
QString GreatestShareholdersTemplateVersion()
{
    const QVariant version = GetParamValue(QStringLiteral("select xml_version from xml_templates "
                                                          "where xml_template_name = :P0 "
                                                          "order by xml_version desc limit 1"),
                                           {RegisterOfShareholders});
    return version.isNull() ? QString() : version.toString();
}

} // namespace

// The registration's values are copied into members, so the registration need not outlive the
// unloader.
TCustomDocUnloader::TCustomDocUnloader(const TUnloaderRegistration& registration)
    : FDocType(registration.DocType)
    , FVersion(registration.Version)
    , FOrderDescIds(registration.OrderDescIds)
    , FVersionInRootAttr(registration.VersionInRootAttr)
    , m_className(registration.ClassName)
    , m_formCode(registration.FormCode)
{
}

// Defined here because destroying the owned TXMLDocHelper needs its full type, which the header
// only declares.
TCustomDocUnloader::~TCustomDocUnloader() = default;

bool TCustomDocUnloader::IsMyTypeVersion(const QString& typeName, const QString& version, int) const
{
    return typeName.compare(FDocType, Qt::CaseInsensitive) == 0 && version == FVersion;
}

// The returned node belongs to doc, so the caller supplies the document and must keep it alive
// while using the node.
_xmlNode* TCustomDocUnloader::ParsedRoot(TXMLDocHelper& doc, const QString& fileName)
{
    doc.SetValidateOnParse(false);
    try {
        doc.LoadFromFile(fileName);
    } catch (const std::exception&) {
        return nullptr;
    }
    // A failed parse may also show as an error code without an exception; both cases end as
    // nullptr.
    return doc.ParseError().ErrorCode == 0 ? doc.Root() : nullptr;
}

bool TCustomDocUnloader::IsMyFile(const QString& fileName) const
{
    TXMLDocHelper doc;
    const xmlNodePtr root = ParsedRoot(doc, fileName);
    if (!root)
        return false;
    const QString tagName = NodeName(root);
    QString version;
    // With the flag set the attribute is the sole source; a version element is not tried as a
    // fallback.
    if (FVersionInRootAttr) {
        version = doc.AttrText(root, QStringLiteral("version"));
    } else if (xmlNodePtr node = doc.NodeByName(root, QStringLiteral("version"))) {
        version = NodeText(node);
    } else if (xmlNodePtr node = doc.NodeByNameDepth(root, QStringLiteral("header/Version"), 1)) {
        // The branches stop at the first element found, even if its text is empty.
        version = NodeText(node);
    } else if (FDocType.compare(RegisterOfShareholders, Qt::CaseInsensitive) == 0) {
        // A register without a version therefore matches only the converter of the greatest stored
        // version. The condition looks at the converter's type, not the file's, so the root's name
        // is still compared below.
        version = GreatestShareholdersTemplateVersion();
    }
    // If no source gave a version, the empty string matches only a converter registered with an
    // empty version.
    return tagName.compare(FDocType, Qt::CaseInsensitive) == 0 && version.compare(FVersion, Qt::CaseInsensitive) == 0;
}

bool TCustomDocUnloader::IsMyOrderType(int orderDescId) const
{
    return FOrderDescIds.contains(orderDescId);
}

void TCustomDocUnloader::UnloadToFile(int docId, const QString&, bool)
{
    FDocId = docId;
    FTranzitDocId = GetCurrentTranzitDocId(docId);
}

void TCustomDocUnloader::LoadFromFile(const QString&, int docId, int tranzitDocId)
{
    FDocId = docId;
    FTranzitDocId = tranzitDocId;
}

void TCustomDocUnloader::LoadFromXMLDoc(TXMLDocHelper&, int)
{
    throw Exception(QStringLiteral("Не реализован для данного типа документов"));
}

QString TCustomDocUnloader::GetCounterName() const
{
    return QStringLiteral("ORDER_NUM");
}

void TCustomDocUnloader::CreateXMLDoc()
{
    // A document already in place, own or borrowed, is kept with its contents; call FreeXMLDoc
    // first to start with a new one.
    if (FXMLDoc)
        return;
    m_ownXMLDoc = std::make_unique<TXMLDocHelper>();
    m_ownXMLDoc->SetValidateOnParse(false);
    FXMLDoc = m_ownXMLDoc.get();
}

void TCustomDocUnloader::FreeXMLDoc()
{
    // FXMLDoc is a plain pointer, so clearing it never deletes a borrowed document; the reset
    // below frees the own one.
    FXMLDoc = nullptr;
    m_ownXMLDoc.reset();
}

void TCustomDocUnloader::CopyTableRows(int sourceTranzitDocId, int destTranzitDocId, const QString& tableName,
                                       const QString& idFieldName)
{
    // A table name cannot be a bound parameter, so it is put into the text; the ids are bound.
    const QString select = QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(tableName);
    const std::unique_ptr<TKVBQuery> source = OpenParamQuery(select, {sourceTranzitDocId});
    // Opened on the destination's existing rows, which stay: a second copy would add the source
    // rows again.
    const std::unique_ptr<TKVBQuery> destination = OpenParamQuery(select, {destTranzitDocId});
    for (source->First(); !source->Eof(); source->Next()) {
        destination->Append();
        CopyRecord(*destination, *source);
        // The id and owner are set after CopyRecord, which would otherwise overwrite them with the
        // source's. A row of version 100 copied to 200 thus ends with a new id and tranzit_doc_id
        // 200.
        destination->FieldByName(idFieldName).SetValue(GetCounterList()->GetNextID(idFieldName));
        destination->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destTranzitDocId);
        destination->Post();
    }
}
