// The entity map of the stored documents on the database the chain makes.
#include "IsoTestSupport.h"

#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"
#include "documents/iso/KVBDocuments.h"

#include <functional>

namespace {

// Adds a shorthand for key filters to the database fixture. Documents and transit versions come
// from the inherited helpers, so a test first inserts rows by SQL and then looks at them through
// TRepository.
class KVBDocumentsTest : public IsoDocumentsTest
{
protected:
    // Names and values pair up by position: {"doc_id", "is_current"} with {docId, "Y"} asks for
    // that document and that flag. Both lists must therefore keep the same order and length.
    TDBCommandFilters Keys(const QStringList& names, const QVariantList& values)
    {
        return TDBCommandFilter::MakeEqualityFilters(names, values);
    }
};

} // namespace

TEST_F(KVBDocumentsTest, ATransitDocumentLoadedByItsDocumentAndCurrencyIsTheCurrentVersionWithDescriptorAndVersion)
{
    const int docId = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"), QStringLiteral("T-5"));
    // The superseded version goes in first. A lookup that ignored is_current could return it, and
    // the conversation "first" would then fail the checks below.
    AddTransitVersion(docId, "N", "first");
    const qint64 current = AddTransitVersion(docId, "Y", "second");

    TRepository repository(db());
    const std::unique_ptr<TKVBTranzitDocument> transit =
        repository.First<TKVBTranzitDocument>(Keys({QStringLiteral("doc_id"), QStringLiteral("is_current")}, {docId, QStringLiteral("Y")}));
    ASSERT_NE(transit, nullptr);
    // A transit version has its own id, the tranzit_doc_id that the insert returned, while DocID
    // points at the document. Both versions here share one DocID and differ in their ids.
    EXPECT_EQ(transit->GetID(), current);
    EXPECT_EQ(transit->DocID, docId);
    EXPECT_EQ(transit->Details->ConversationID, QStringLiteral("second"));
    EXPECT_EQ(transit->Details->Encrypted, QStringLiteral("Y"));
    ASSERT_NE(transit->GetDescriptor(), nullptr);
    // 167 and 173 are the defaults of AddTransitVersion. The test inserts neither a descriptor nor
    // a version row, so the name, the back reference 167 and the schema 24 must come from rows
    // that the database already holds.
    EXPECT_EQ(transit->GetDescriptor()->ID, 167);
    EXPECT_EQ(transit->GetDescriptor()->Name, QStringLiteral("2SEEV012"));
    ASSERT_NE(transit->GetVersion(), nullptr);
    EXPECT_EQ(transit->GetVersion()->ID, 173);
    EXPECT_EQ(transit->GetVersion()->OrderDescriptor, 167);
    EXPECT_EQ(transit->GetVersion()->SchemaID, 24);
    ASSERT_NE(transit->Document, nullptr);
    EXPECT_EQ(transit->Document->Number, QStringLiteral("T-5"));
    EXPECT_EQ(transit->Document->Kind, QStringLiteral("TRANZIT"));
    // The test passes no date to AddDocument, so this expects the moment that such a row gets when
    // the helper makes it.
    EXPECT_EQ(transit->Document->DateTime, QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
}

// For an order, GetID and DocID are two views of one value, and writing either changes the other.
// A report keeps them apart. Code that handles documents in general must not take GetID for the
// document id.
TEST_F(KVBDocumentsTest, AnOrdersIdIsItsDocumentAndAReportsIdIsItsOwn)
{
    TKVBOrderDocument order;
    // An object built directly, not through MakeObject, has its after-construction step called by
    // hand. The tests do this before they touch Details.
    order.AfterConstruction();
    order.SetID(41);
    EXPECT_EQ(order.DocID, 41);
    order.DocID = 42;
    EXPECT_EQ(order.GetID(), 42);

    const int docId = AddDocument(QStringLiteral("REPORT"));
    // The report id 9000000001 is above 2147483647, the largest 32-bit integer, so an id cut to
    // int anywhere between the row and GetID would show.
    Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, order_t_id, maker_code, reciv_code) values "
                        "(%1, 9000000001, 'CA014', 'CA012', 'NDC000000000', 'MC0001200000')")
             .arg(docId));
    TRepository repository(db());
    const std::unique_ptr<TKVBReportDocument> report =
        repository.First<TKVBReportDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), docId));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetID(), 9000000001);
    EXPECT_EQ(report->DocID, docId);
    EXPECT_EQ(report->Details->OutForm, QStringLiteral("CA014"));
    // The inserted row names no descriptor and no version. The getters answer with null then, so
    // callers have to test the pointer before using it.
    EXPECT_EQ(report->GetDescriptor(), nullptr);
    EXPECT_EQ(report->GetVersion(), nullptr);
    // The counterpart of the order above: a new report id leaves the document id alone.
    report->SetID(7);
    EXPECT_EQ(report->DocID, docId);
}

// Each class is saved (a new row, or its existing row changed) and loaded again
// by its keys: every column comes back as it was saved.
TEST_F(KVBDocumentsTest, SavingAndLoadingAgainKeepsEveryColumnOfEachClass)
{
    // These rows exist before the cases run. The "document row" case changes the first one, and
    // the order, transit and report cases set their DocID to one of the three.
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int transitDoc = AddDocument(QStringLiteral("TRANZIT"));
    const int reportDoc = AddDocument(QStringLiteral("REPORT"));
    const qint64 transitId = AddTransitVersion(transitDoc, "Y", "c-1");
    // Month, day, hour, minute and second are all different (5, 6, 7, 8, 9), so a swapped or
    // dropped part cannot go unnoticed in the comparison.
    const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<TOrmObject>()> make;
        QStringList keys;
        // A function of the saved object and not a plain list, because some ids are known only
        // after Save: the new transit version and the file get theirs from it.
        std::function<QVariantList(const TOrmObject&)> keyValues;
    };
    const Case cases[] = {
        {"document row", [&] {
             auto d = std::make_unique<TKVBDocument>();
             // The id of an existing row, so Save has to change that row and not add a second one.
             d->ID = docId;
             d->Number = QStringLiteral("№ 15");
             d->DateTime = moment;
             d->Kind = QStringLiteral("ORDER");
             d->Status = QStringLiteral("SIGN");
             d->KeepStatus = QStringLiteral("ARCHIVE");
             return d;
         }, {QStringLiteral("doc_id")}, [&](const TOrmObject&) { return QVariantList{docId}; }},
        {"order codes", [] {
             auto c = std::make_unique<TKVBOrderCodes>();
             c->OrderTypeID = QStringLiteral("TST1");
             c->OrderName = QStringLiteral("Проверка");
             return c;
         }, {QStringLiteral("order_type_id")}, [](const TOrmObject&) { return QVariantList{QStringLiteral("TST1")}; }},
        {"descriptor", [] {
             auto d = std::make_unique<TKVBOrderDescriptor>();
             // The test chooses this id itself, as it does for the document version, the schema
             // and the print template (9001 to 9004). Their keys can therefore be constants.
             d->ID = 9001;
             d->Name = QStringLiteral("TST1");
             return d;
         }, {QStringLiteral("order_desc_id")}, [](const TOrmObject&) { return QVariantList{9001}; }},
        {"document version", [] {
             auto v = std::make_unique<TKVBDocumentVersion>();
             v->ID = 9002;
             v->OrderDescriptor = 167;
             v->SchemaID = 24;
             return v;
         }, {QStringLiteral("doc_version_id")}, [](const TOrmObject&) { return QVariantList{9002}; }},
        {"order", [&] {
             auto o = std::make_unique<TKVBOrderDocument>();
             o->AfterConstruction();
             o->DocID = docId;
             o->Details->Deposit = QStringLiteral("NDC000000000");
             o->Details->Contragent = QStringLiteral("MC0001200000");
             o->Details->DescriptorID = 163;
             o->Details->VersionID = 282;
             return o;
         }, {QStringLiteral("doc_id")}, [&](const TOrmObject&) { return QVariantList{docId}; }},
        {"transit version, changed", [&] {
             auto t = std::make_unique<TKVBTranzitDocument>();
             t->AfterConstruction();
             // Setting the id of the stored version makes this a change. Conversation, descriptor,
             // version and the flags other than IsCurrent differ from what AddTransitVersion
             // wrote, so a column that Save skipped would come back with its old value, for
             // example Encrypted "Y" in place of "N".
             t->SetID(transitId);
             t->DocID = transitDoc;
             TKVBTranzitDetails& d = *t->Details;
             d.IsCurrent = QStringLiteral("Y");
             d.ConversationID = QStringLiteral("c-2");
             d.OwnerCode = QStringLiteral("MC0001200000");
             d.StoredInKVB = QStringLiteral("Y");
             d.Encrypted = QStringLiteral("N");
             d.DeliveryTimeOut = QStringLiteral("Y");
             d.OrderDescriptorID = 166;
             d.VersionID = 174;
             d.RecipientCode = QStringLiteral("NDC000000000");
             d.ContragentCode = QStringLiteral("MC0002000000");
             d.MaxDeliveryTime = moment;
             return t;
         }, {QStringLiteral("tranzit_doc_id")}, [&](const TOrmObject&) { return QVariantList{transitId}; }},
        {"new transit version", [&] {
             // No id is set, which makes this a new row. It belongs to the same document as the
             // case before and carries the flag "N", so that document keeps one current version.
             auto t = std::make_unique<TKVBTranzitDocument>();
             t->AfterConstruction();
             t->DocID = transitDoc;
             t->Details->IsCurrent = QStringLiteral("N");
             t->Details->StoredInKVB = QStringLiteral("N");
             t->Details->Encrypted = QStringLiteral("N");
             t->Details->DeliveryTimeOut = QStringLiteral("N");
             t->Details->OrderDescriptorID = 167;
             t->Details->VersionID = 173;
             return t;
         }, {QStringLiteral("tranzit_doc_id")},
         [](const TOrmObject& o) { return QVariantList{static_cast<const TKVBTranzitDocument&>(o).GetID()}; }},
        {"report", [&] {
             auto r = std::make_unique<TKVBReportDocument>();
             r->AfterConstruction();
             r->DocID = reportDoc;
             // Own id and document id are set separately, and the row is then found by doc_id, not
             // by 77.
             r->SetID(77);
             r->Details->OrderTypeID = QStringLiteral("CA012");
             r->Details->OutForm = QStringLiteral("CA014");
             r->Details->MakerCode = QStringLiteral("NDC000000000");
             r->Details->ReceiverCode = QStringLiteral("MC0001200000");
             return r;
         }, {QStringLiteral("doc_id")}, [&](const TOrmObject&) { return QVariantList{reportDoc}; }},
        {"file", [] {
             auto f = std::make_unique<TAttachedFile>();
             f->Compressed = QStringLiteral("Y");
             f->Archived = QStringLiteral("N");
             f->FileType = QStringLiteral("XML");
             // The length is given because the body holds a zero byte: without it the array would
             // end after four bytes. The zero and the 0xff also show that the column keeps binary
             // data and not text.
             f->Body = QByteArray("PK\x03\x04\x00\xff", 6);
             return f;
         }, {QStringLiteral("file_id")}, [](const TOrmObject& o) { return QVariantList{static_cast<const TAttachedFile&>(o).ID}; }},
        {"schema", [] {
             auto x = std::make_unique<TXSDSchema>();
             x->ID = 9003;
             x->Body = QByteArray("<xs:schema/>");
             return x;
         }, {QStringLiteral("xml_schema_id")}, [](const TOrmObject&) { return QVariantList{9003}; }},
        {"print template", [] {
             auto t = std::make_unique<TReportTemplate>();
             t->ID = 9004;
             t->Body = QByteArray("<xsl:stylesheet/>");
             return t;
         }, {QStringLiteral("print_form_id")}, [](const TOrmObject&) { return QVariantList{9004}; }},
    };
    TRepository repository(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TOrmObject> saved = c.make();
        ASSERT_NO_THROW(repository.Save(*saved));
        // The key values are taken after Save, when a generated id is in the object. The class is
        // the one the object reports at run time, since the loop sees just TOrmObject.
        const std::unique_ptr<TOrmObject> loaded = repository.First(saved->ClassType(), Keys(c.keys, c.keyValues(*saved)));
        ASSERT_NE(loaded, nullptr);
        // Columns that a case left unset are compared as well, and so are those of complex parts
        // such as Details. Linked objects that are not complex parts are left out by ColumnValues.
        EXPECT_EQ(ColumnValues(*loaded), ColumnValues(*saved));
    }
}

// A file of an order: the file row first, its new id carried into the link.
TEST_F(KVBDocumentsTest, AnOrdersNewFileIsSavedWithItsLinkAndLoadedByDocumentAndRelation)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    TOrderAttachedFileDescriptor descriptor;
    descriptor.DocID = docId;
    descriptor.RelationType = QStringLiteral("SRC_XML");
    // The link owns its file. One Save of the link has to write both rows, and the file must come
    // first because the link's id is the file's id.
    descriptor.AttachedFile = std::make_unique<TAttachedFile>();
    descriptor.AttachedFile->FileType = QStringLiteral("XML");
    descriptor.AttachedFile->Compressed = QStringLiteral("N");
    descriptor.AttachedFile->Archived = QStringLiteral("N");
    descriptor.AttachedFile->Body = QByteArray("<a/>");
    TRepository repository(db());
    repository.Save(descriptor);
    // Neither id was set by the test. Zero would mean that no id came back from the insert.
    ASSERT_NE(descriptor.AttachedFile->ID, 0);
    EXPECT_EQ(descriptor.ID, descriptor.AttachedFile->ID);

    const auto loaded = repository.First<TOrderAttachedFileDescriptor>(
        Keys({QStringLiteral("doc_id"), QStringLiteral("relation_type")}, {docId, QStringLiteral("SRC_XML")}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ID, descriptor.ID);
    ASSERT_NE(loaded->AttachedFile, nullptr);
    EXPECT_EQ(loaded->AttachedFile->Body, QByteArray("<a/>"));
    EXPECT_EQ(loaded->AttachedFile->FileType, QStringLiteral("XML"));
}

// Links and transit files: rows that the program writes with its own SQL, read
// through the map.
TEST_F(KVBDocumentsTest, ARelationAndATransitFileAreReadByTheirKeys)
{
    const int first = AddDocument(QStringLiteral("REPORT"));
    const int second = AddDocument(QStringLiteral("REPORT"));
    const int transitDoc = AddDocument(QStringLiteral("TRANZIT"));
    const qint64 transitId = AddTransitVersion(transitDoc, "Y", "c-1");
    // The aggregate yields one row, so exactly one link is inserted, with a relation type that
    // dd_rel_types already lists.
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) select %1, %2, min(relation_type) from "
                        "dd_rel_types")
             .arg(first)
             .arg(second));
    const qint64 fileId = Scalar(QStringLiteral("insert into files (file_type, file_body, compressed, archived) values "
                                                "('TRZT_PRM', 'x'::bytea, 'N', 'N') returning file_id"))
                              .toLongLong();
    Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (%1, %2, 'N')")
             .arg(transitId)
             .arg(fileId));

    TRepository repository(db());
    const auto relation =
        repository.First<TDocumentRelation>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc2_id"), second));
    ASSERT_NE(relation, nullptr);
    // The id of a relation is its first document, and RelationID is the second. The id alone need
    // not identify one link, as a document may have several.
    EXPECT_EQ(relation->ID, first);
    EXPECT_EQ(relation->RelationID, second);

    const auto file = repository.First<TTranzitAttachedFileDescriptor>(
        TDBCommandFilter::MakeEqualityFilters(QStringLiteral("tranzit_doc_id"), transitId));
    ASSERT_NE(file, nullptr);
    // As with an order's file, the id of the link is the file_id and not the transit version it
    // was searched by.
    EXPECT_EQ(file->ID, fileId);
    ASSERT_NE(file->AttachedFile, nullptr);
    EXPECT_EQ(file->AttachedFile->FileType, QStringLiteral("TRZT_PRM"));
    EXPECT_EQ(file->AttachedFile->Body, QByteArray("x"));
}
