/*
 * Supplies what the batch orders have in common: recognising their files and building the upper
 * levels of their mapping. BuildMapping nests the maps for Batch, Document and ORDER_HEADER, then
 * lets BuildBody of the concrete order append its part. IsMyFile goes the opposite way, taking the
 * form code and version out of a file and leaving the decision to IsMyFormCode. FDocType, set in
 * the constructor, is both the root name written and the one expected.
 */
#include "unloaders/batch/OrderMappedUnloader.h"

#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

TOrderMappedUnloader::TOrderMappedUnloader(const TUnloaderRegistration& registration)
    : TISONotificationUnloader(registration)
{
    FDocType = QStringLiteral("Batch");
}

bool TOrderMappedUnloader::IsMyTypeVersion(const QString&, const QString&, int orderDescId) const
{
    return IsMyOrderType(orderDescId);
}

bool TOrderMappedUnloader::IsMyFormCode(const QString& formCode, const QString& version) const
{
    // The version is compared as exact text, so "02" does not match "2"; an empty one leaves the
    // decision to the form code.
    return TISODocumentUnloader::IsMyFormCode(formCode, version) && (version.isEmpty() || version == FVersion);
}

bool TOrderMappedUnloader::IsMyFile(const QString& fileName) const
{
    TXMLDocHelper doc;
    const xmlNodePtr root = ParsedRoot(doc, fileName);
    if (!root || NodeName(root).compare(FDocType, Qt::CaseInsensitive) != 0)
        return false;
    QString version;
    if (const xmlNodePtr document = doc.NodeByNameDepth(root, QStringLiteral("Document"), 1)) {
        const QString attr = doc.AttrText(document, QStringLiteral("version"));
        // A missing or blank attribute leaves version empty, which IsMyFormCode accepts. Any other
        // value is passed on untrimmed.
        if (!attr.trimmed().isEmpty())
            version = attr;
    }
    const xmlNodePtr type = doc.NodeByNameDepth(root, QStringLiteral("Document/ORDER_HEADER/order_t_id"), 1);
    return type && IsMyFormCode(NodeText(type), version);
}

std::unique_ptr<TMapping> TOrderMappedUnloader::BuildMapping(TXMLDocHelper* doc, int docId)
{
    // A lambda, so that each of the three maps gets a key field object of its own.
    const auto docKey = [docId] { return std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId); };
    const auto text = [doc](int length, const char* path) {
        return std::make_shared<TStringField>(doc, length, QString::fromLatin1(path), QString::fromLatin1(path));
    };
    // A constant wrapped as a query for the lookup fields: an amount of 1 becomes "select 1 as
    // value". FVersion is inserted without quotes, so it has to be valid there as an SQL number.
    const QString value = QStringLiteral("select %1 as value");

    // Root, document and header are three XML levels over the same orders row, hence the same
    // table and key in each.
    auto root = std::make_unique<TNavigationMap>(nullptr, FDocType, QStringLiteral("orders"));
    root->SetPrimaryKey(docKey());
    // One document per file, whatever its body holds.
    root->AddField(std::make_shared<TXMLLookupField>(doc, QStringList(), value.arg(1), QStringLiteral("Documents_amount")));

    auto* document = new TNavigationMap(root.get(), QStringLiteral("Document"), QStringLiteral("orders"));
    document->SetPrimaryKey(docKey());
    document->AddField(std::make_shared<TXMLLookupField>(doc, QStringLiteral("DOC_ID"), QStringList(), value.arg(1),
                                                         QString()));
    document->AddField(std::make_shared<TXMLLookupField>(doc, QStringLiteral("version"), QStringList(),
                                                         value.arg(FVersion), QString()));

    auto* header = new TNavigationMap(document, QStringLiteral("ORDER_HEADER"), QStringLiteral("orders"));
    header->SetPrimaryKey(docKey());
    header->AddField(text(12, "deposit_c"));
    header->AddField(text(12, "contrag_c"));
    header->AddField(text(16, "contr_d_id"));
    header->AddField(TCustomDateTimeField::CreateDate<TOrderDateField>(doc, QString(), QStringLiteral("createdate"),
                                                                       QStringLiteral("createdate")));
    // Selected only for the order type's lookup.
    header->AddField(std::make_shared<TStubField>(QStringLiteral("order_desc_id")));
    // The type is not taken from the orders row but looked up through its descriptor. It is
    // written as order_t_id, the element IsMyFile reads as the form code.
    header->AddField(std::make_shared<TXMLLookupField>(
        doc, QStringList{QStringLiteral("order_desc_id")},
        QStringLiteral("select order_type_id from order_descriptors where order_desc_id = :p1"),
        QStringLiteral("order_t_id")));
    header->AddField(TCustomDateTimeField::CreateDateTime<TOrderDateTimeField>(doc, QString(), QStringLiteral("execute_dt"),
                                                                               QStringLiteral("execute_dt")));
    header->AddField(TCustomDateTimeField::CreateDateTime<TOrderDateTimeField>(doc, QString(), QStringLiteral("expirat_dt"),
                                                                               QStringLiteral("expirat_dt")));

    // Called after the header map is attached, which makes the body the second child of Document.
    BuildBody(*document, doc, docId);
    return root;
}
