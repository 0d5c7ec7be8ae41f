/*
 * Describes the document classes to the object-relational mapper: which table a class belongs to,
 * which column holds each property, and which properties form the key. Each StaticClass builds its
 * description once, on the first call, and returns a reference to that same object afterwards.
 * Order, transit and report rows share a base that brings the document id and the documents row.
 * They add an ID through IdProperty and keep their remaining columns in a Details object, which
 * AfterConstruction must create before the row is used. The quoted table and column names have to
 * match the database, since the compiler can't check them.
 */
#include "documents/iso/KVBDocuments.h"

namespace {

// The ID of a descriptor row, read and written through its virtual operations.
template <class T>
TRttiClassOf<T>& IdProperty(TRttiClassOf<T>& builder, std::initializer_list<TAttr> attributes)
{
    // An accessor pair is used instead of a member pointer because the ID has no common field:
    // orders keep it in DocID, transit and report rows in a private FID. The virtual calls also
    // let the abstract base register the property without knowing where the value is.
    return builder.template Accessor<qint64>(
        QStringLiteral("ID"), [](const T& o) { return o.GetID(); }, [](T& o, const qint64& v) { o.SetID(v); },
        attributes);
}

} // namespace

const TRttiClass& TKVBDocument::StaticClass()
{
    // A function-local static is initialised once even when several threads make the first call,
    // and it lives until the program ends, so the returned reference stays valid after the call.
    static const TRttiClass info = TRttiClassOf<TKVBDocument>(QStringLiteral("TKVBDocument"))
        .Attributes({TableAttribute(QStringLiteral("documents"))})
        .Property(QStringLiteral("ID"), &TKVBDocument::ID,
                  {PrimaryKeyAttribute(QStringLiteral("doc_id")), IdentityAttribute(true)})
        .Property(QStringLiteral("Number"), &TKVBDocument::Number, {ColumnAttribute(QStringLiteral("doc_num"))})
        .Property(QStringLiteral("DateTime"), &TKVBDocument::DateTime, {ColumnAttribute(QStringLiteral("doc_date"))})
        .Property(QStringLiteral("Kind"), &TKVBDocument::Kind, {ColumnAttribute(QStringLiteral("doc_type"))})
        .Property(QStringLiteral("Status"), &TKVBDocument::Status, {ColumnAttribute(QStringLiteral("doc_status"))})
        .Property(QStringLiteral("KeepStatus"), &TKVBDocument::KeepStatus,
                  {ColumnAttribute(QStringLiteral("keep_status"))});
    return info;
}

// OrderDescriptor and SchemaID are bare numbers here, with no foreign key and no object beside
// them. Code that needs the descriptor or the schema has to load that row itself, by this number.
const TRttiClass& TKVBDocumentVersion::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TKVBDocumentVersion>(QStringLiteral("TKVBDocumentVersion"))
        .Attributes({TableAttribute(QStringLiteral("doc_versions"))})
        .Property(QStringLiteral("ID"), &TKVBDocumentVersion::ID, {PrimaryKeyAttribute(QStringLiteral("doc_version_id"))})
        .Property(QStringLiteral("OrderDescriptor"), &TKVBDocumentVersion::OrderDescriptor,
                  {ColumnAttribute(QStringLiteral("order_desc_id"))})
        .Property(QStringLiteral("SchemaID"), &TKVBDocumentVersion::SchemaID,
                  {ColumnAttribute(QStringLiteral("xml_schema_id"))});
    return info;
}

// Name is bound to order_type_id, so it holds a type code and not a readable title. The same code
// is the key of TKVBOrderCodes, whose OrderName gives the name for it.
const TRttiClass& TKVBOrderDescriptor::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TKVBOrderDescriptor>(QStringLiteral("TKVBOrderDescriptor"))
        .Attributes({TableAttribute(QStringLiteral("order_descriptors"))})
        .Property(QStringLiteral("ID"), &TKVBOrderDescriptor::ID, {PrimaryKeyAttribute(QStringLiteral("order_desc_id"))})
        .Property(QStringLiteral("Name"), &TKVBOrderDescriptor::Name, {ColumnAttribute(QStringLiteral("order_type_id"))});
    return info;
}

const TRttiClass& TKVBOrderCodes::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TKVBOrderCodes>(QStringLiteral("TKVBOrderCodes"))
        .Attributes({TableAttribute(QStringLiteral("order_codes"))})
        .Property(QStringLiteral("OrderTypeID"), &TKVBOrderCodes::OrderTypeID,
                  {PrimaryKeyAttribute(QStringLiteral("order_type_id"))})
        .Property(QStringLiteral("OrderName"), &TKVBOrderCodes::OrderName, {ColumnAttribute(QStringLiteral("order_name"))});
    return info;
}

// No table is named, because the derived classes name their own. DocID is both a key and a
// reference to documents, so a row carries the number of its document: the order of document 500
// has doc_id 500.
const TRttiClass& TKVBStandardDocument::StaticClass()
{
    static const TRttiClass info = [] {
        TRttiClassOf<TKVBStandardDocument> builder(QStringLiteral("TKVBStandardDocument"));
        // The ID gets no attributes here since its role differs below: unmapped for orders, a key
        // for transit rows, a plain column for reports.
        IdProperty(builder, {})
            .Property(QStringLiteral("DocID"), &TKVBStandardDocument::DocID,
                      {PrimaryKeyAttribute(QStringLiteral("doc_id")),
                       ForeignKeyAttribute(QStringLiteral("documents"), QStringLiteral("doc_id"))})
            .Property(QStringLiteral("Document"), &TKVBStandardDocument::Document);
        // The builder needs a name because IdProperty takes it by non-const reference, which a
        // temporary can't bind to. It dies with the lambda, so the finished description is
        // returned by value into the static.
        return TRttiClass(builder);
    }();
    return info;
}

// A complex type has no table of its own; these columns lie in the row of orders. DescriptorID and
// VersionID are the stored numbers, while Descriptor and Version hold the rows they refer to. They
// are separate members: assigning a new number leaves the old object in place, so GetDescriptor
// and GetVersion would still return the earlier row.
const TRttiClass& TKVBOrderDetails::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TKVBOrderDetails>(QStringLiteral("TKVBOrderDetails"))
        .Attributes({ComplexTypeAttribute()})
        .Property(QStringLiteral("Deposit"), &TKVBOrderDetails::Deposit, {ColumnAttribute(QStringLiteral("deposit_c"))})
        .Property(QStringLiteral("Contragent"), &TKVBOrderDetails::Contragent,
                  {ColumnAttribute(QStringLiteral("contrag_c"))})
        .Property(QStringLiteral("DescriptorID"), &TKVBOrderDetails::DescriptorID,
                  {ColumnAttribute(QStringLiteral("order_desc_id")),
                   ForeignKeyAttribute(QStringLiteral("order_descriptors"), QStringLiteral("order_desc_id"))})
        .Property(QStringLiteral("Descriptor"), &TKVBOrderDetails::Descriptor)
        .Property(QStringLiteral("VersionID"), &TKVBOrderDetails::VersionID,
                  {ColumnAttribute(QStringLiteral("doc_version_id")),
                   ForeignKeyAttribute(QStringLiteral("doc_versions"), QStringLiteral("doc_version_id"))})
        .Property(QStringLiteral("Version"), &TKVBOrderDetails::Version);
    return info;
}

// GetVersion and GetDescriptor dereference Details without a check, so this has to run before
// either is called. An object made by its C++ constructor alone still has a null Details.
void TKVBOrderDocument::AfterConstruction()
{
    Details = std::make_unique<TKVBOrderDetails>();
    // make_unique runs only the C++ constructor, so the second construction step has to be called
    // by hand.
    Details->AfterConstruction();
}

const TRttiClass& TKVBOrderDocument::StaticClass()
{
    static const TRttiClass info = [] {
        TRttiClassOf<TKVBOrderDocument> builder(QStringLiteral("TKVBOrderDocument"));
        builder.Attributes({TableAttribute(QStringLiteral("orders"))});
        // The ID of an order is DocID under another name, and the base already maps DocID to
        // doc_id. Mapping it here too would describe one value twice; SetID(500) simply sets DocID
        // to 500.
        IdProperty(builder, {NotMappedAttribute()}).Property(QStringLiteral("Details"), &TKVBOrderDocument::Details);
        return TRttiClass(builder);
    }();
    return info;
}

// The flags, such as IsCurrent with its "Y", are declared one character long, so a word like "Yes"
// is outside the declared length. The descriptor object is called OrderDescriptor here but
// Descriptor in the order details; GetDescriptor hides that difference from code working through
// the base class.
const TRttiClass& TKVBTranzitDetails::StaticClass()
{
    using T = TKVBTranzitDetails;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TKVBTranzitDetails"))
        .Attributes({ComplexTypeAttribute()})
        .Property(QStringLiteral("IsCurrent"), &T::IsCurrent,
                  {ColumnAttribute(QStringLiteral("is_current")), MaxLengthAttribute(1)})
        .Property(QStringLiteral("ConversationID"), &T::ConversationID,
                  {ColumnAttribute(QStringLiteral("conversation_id")), MaxLengthAttribute(50)})
        .Property(QStringLiteral("OwnerCode"), &T::OwnerCode,
                  {ColumnAttribute(QStringLiteral("originator_code")), MaxLengthAttribute(12)})
        .Property(QStringLiteral("StoredInKVB"), &T::StoredInKVB,
                  {ColumnAttribute(QStringLiteral("store_in_kvb")), MaxLengthAttribute(1)})
        .Property(QStringLiteral("Encrypted"), &T::Encrypted,
                  {ColumnAttribute(QStringLiteral("encrypted")), MaxLengthAttribute(1)})
        .Property(QStringLiteral("DeliveryTimeOut"), &T::DeliveryTimeOut,
                  {ColumnAttribute(QStringLiteral("delivery_timed_out")), MaxLengthAttribute(1)})
        .Property(QStringLiteral("OrderDescriptorID"), &T::OrderDescriptorID,
                  {ColumnAttribute(QStringLiteral("order_desc_id")),
                   ForeignKeyAttribute(QStringLiteral("order_descriptors"), QStringLiteral("order_desc_id"))})
        .Property(QStringLiteral("OrderDescriptor"), &T::OrderDescriptor)
        .Property(QStringLiteral("VersionID"), &T::VersionID,
                  {ColumnAttribute(QStringLiteral("doc_version_id")),
                   ForeignKeyAttribute(QStringLiteral("doc_versions"), QStringLiteral("doc_version_id"))})
        .Property(QStringLiteral("Version"), &T::Version)
        .Property(QStringLiteral("RecipientCode"), &T::RecipientCode,
                  {ColumnAttribute(QStringLiteral("recipient_code")), MaxLengthAttribute(12)})
        .Property(QStringLiteral("ContragentCode"), &T::ContragentCode,
                  {ColumnAttribute(QStringLiteral("contragent_code")), MaxLengthAttribute(12)})
        .Property(QStringLiteral("MaxDeliveryTime"), &T::MaxDeliveryTime,
                  {ColumnAttribute(QStringLiteral("max_delivery_time"))});
    return info;
}

// As with orders, the getters for the version and the descriptor rely on Details being there, so
// this must come before them.
void TKVBTranzitDocument::AfterConstruction()
{
    Details = std::make_unique<TKVBTranzitDetails>();
    Details->AfterConstruction();
}

const TRttiClass& TKVBTranzitDocument::StaticClass()
{
    static const TRttiClass info = [] {
        TRttiClassOf<TKVBTranzitDocument> builder(QStringLiteral("TKVBTranzitDocument"));
        builder.Attributes({TableAttribute(QStringLiteral("tranzit_docs"))});
        // Transit rows have a number of their own because one document can have several versions:
        // rows 11 and 12 may both carry DocID 500. IsCurrent in the details marks the current one.
        IdProperty(builder, {PrimaryKeyAttribute(QStringLiteral("tranzit_doc_id")), IdentityAttribute(false)})
            .Property(QStringLiteral("Details"), &TKVBTranzitDocument::Details);
        return TRttiClass(builder);
    }();
    return info;
}

// Reports hold the order type code directly and refer to no descriptor or version row, which is
// why TKVBReportDocument keeps the base getters that return nullptr. The lengths differ from the
// transit ones: a 20-character code is within MakerCode's 35 but beyond the 12 of RecipientCode.
const TRttiClass& TKVBReportDetails::StaticClass()
{
    using T = TKVBReportDetails;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TKVBReportDetails"))
        .Attributes({ComplexTypeAttribute()})
        .Property(QStringLiteral("OrderTypeID"), &T::OrderTypeID,
                  {ColumnAttribute(QStringLiteral("order_t_id")), MaxLengthAttribute(8)})
        .Property(QStringLiteral("OutForm"), &T::OutForm, {ColumnAttribute(QStringLiteral("out_form")), MaxLengthAttribute(12)})
        .Property(QStringLiteral("MakerCode"), &T::MakerCode,
                  {ColumnAttribute(QStringLiteral("maker_code")), MaxLengthAttribute(35)})
        .Property(QStringLiteral("ReceiverCode"), &T::ReceiverCode,
                  {ColumnAttribute(QStringLiteral("reciv_code")), MaxLengthAttribute(35)});
    return info;
}

void TKVBReportDocument::AfterConstruction()
{
    Details = std::make_unique<TKVBReportDetails>();
    Details->AfterConstruction();
}

const TRttiClass& TKVBReportDocument::StaticClass()
{
    static const TRttiClass info = [] {
        TRttiClassOf<TKVBReportDocument> builder(QStringLiteral("TKVBReportDocument"));
        builder.Attributes({TableAttribute(QStringLiteral("reports"))});
        // The report number is an ordinary column; the key is the inherited DocID. For report 7 of
        // document 500, GetID gives 7, but the row is keyed by 500.
        IdProperty(builder, {ColumnAttribute(QStringLiteral("report_id"))})
            .Property(QStringLiteral("Details"), &TKVBReportDocument::Details);
        return TRttiClass(builder);
    }();
    return info;
}

// Both columns form the key, so one document can have many links, such as (500, 501) and (500,
// 502), but each pair exists once. Direction matters: (501, 500) is a different row.
const TRttiClass& TDocumentRelation::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TDocumentRelation>(QStringLiteral("TDocumentRelation"))
        .Attributes({TableAttribute(QStringLiteral("doc_doc"))})
        .Property(QStringLiteral("ID"), &TDocumentRelation::ID, {PrimaryKeyAttribute(QStringLiteral("doc1_id"))})
        .Property(QStringLiteral("RelationID"), &TDocumentRelation::RelationID,
                  {PrimaryKeyAttribute(QStringLiteral("doc2_id"))});
    return info;
}

// Compressed says how Body is to be read, so the two must be changed together: "Y" goes with a ZIP
// archive.
const TRttiClass& TAttachedFile::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TAttachedFile>(QStringLiteral("TAttachedFile"))
        .Attributes({TableAttribute(QStringLiteral("files"))})
        .Property(QStringLiteral("ID"), &TAttachedFile::ID,
                  {PrimaryKeyAttribute(QStringLiteral("file_id")), IdentityAttribute(false)})
        .Property(QStringLiteral("Compressed"), &TAttachedFile::Compressed,
                  {ColumnAttribute(QStringLiteral("compressed")), MaxLengthAttribute(1)})
        .Property(QStringLiteral("Archived"), &TAttachedFile::Archived,
                  {ColumnAttribute(QStringLiteral("archived")), MaxLengthAttribute(1)})
        .Property(QStringLiteral("FileType"), &TAttachedFile::FileType,
                  {ColumnAttribute(QStringLiteral("file_type")), MaxLengthAttribute(8)})
        .Property(QStringLiteral("Body"), &TAttachedFile::Body, {ColumnAttribute(QStringLiteral("file_body"))});
    return info;
}

// The ID is the number of the file, not of the link, and it refers to files. On its own it doesn't
// identify a link: the derived classes name the table and add the document's side of the key.
const TRttiClass& TAttachedFileDescriptor::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TAttachedFileDescriptor>(QStringLiteral("TAttachedFileDescriptor"))
        .Property(QStringLiteral("ID"), &TAttachedFileDescriptor::ID,
                  {PrimaryKeyAttribute(QStringLiteral("file_id")),
                   ForeignKeyAttribute(QStringLiteral("files"), QStringLiteral("file_id"))})
        .Property(QStringLiteral("AttachedFile"), &TAttachedFileDescriptor::AttachedFile);
    return info;
}

// With the inherited file_id the key has three parts, so file 9 can be linked to document 500
// twice under different relation types. Changing RelationType on a loaded link makes it name
// another row.
const TRttiClass& TOrderAttachedFileDescriptor::StaticClass()
{
    using T = TOrderAttachedFileDescriptor;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TOrderAttachedFileDescriptor"))
        .Attributes({TableAttribute(QStringLiteral("doc_file"))})
        .Property(QStringLiteral("DocID"), &T::DocID, {PrimaryKeyAttribute(QStringLiteral("doc_id"))})
        .Property(QStringLiteral("RelationType"), &T::RelationType,
                  {PrimaryKeyAttribute(QStringLiteral("relation_type")), MaxLengthAttribute(12)});
    return info;
}

// The link goes to one version of a transit document. TranzitDocID takes the row's GetID, not its
// DocID: files of version row 11 of document 500 are kept under 11.
const TRttiClass& TTranzitAttachedFileDescriptor::StaticClass()
{
    using T = TTranzitAttachedFileDescriptor;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TTranzitAttachedFileDescriptor"))
        .Attributes({TableAttribute(QStringLiteral("tranzit_files_dtl"))})
        .Property(QStringLiteral("TranzitDocID"), &T::TranzitDocID, {PrimaryKeyAttribute(QStringLiteral("tranzit_doc_id"))});
    return info;
}

// The schema is held as raw bytes, so this class does no text decoding. A document version points
// to its schema through SchemaID.
const TRttiClass& TXSDSchema::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TXSDSchema>(QStringLiteral("TXSDSchema"))
        .Attributes({TableAttribute(QStringLiteral("xml_schemas"))})
        .Property(QStringLiteral("ID"), &TXSDSchema::ID, {PrimaryKeyAttribute(QStringLiteral("xml_schema_id"))})
        .Property(QStringLiteral("Body"), &TXSDSchema::Body, {ColumnAttribute(QStringLiteral("xml_schema"))});
    return info;
}

// The key column is print_form_id, although the property is called ID like the others; a condition
// written in column names has to use the former.
const TRttiClass& TReportTemplate::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TReportTemplate>(QStringLiteral("TReportTemplate"))
        .Attributes({TableAttribute(QStringLiteral("rpt_templates"))})
        .Property(QStringLiteral("ID"), &TReportTemplate::ID, {PrimaryKeyAttribute(QStringLiteral("print_form_id"))})
        .Property(QStringLiteral("Body"), &TReportTemplate::Body, {ColumnAttribute(QStringLiteral("rpt_template"))});
    return info;
}
