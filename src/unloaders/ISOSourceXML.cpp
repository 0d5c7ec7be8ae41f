/*
 * Moves ISO messages between XML, document entities and stored files. Loading takes the message
 * class from the type's version for the current schema, binds the found entity to it, deserializes
 * the XML into it and saves it; orders also get their source file and, for some types, instruction
 * rows. Reading back goes from the source kind to a file record and through SourceBytes, whose
 * bytes are either written out or parsed. Print forms and the XSD schema come from the stored
 * texts, and the validator built from the schema is shared behind a mutex.
 */
#include "unloaders/ISOSourceXML.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/files/ZipComponent.h"
#include "core/locks/CounterList.h"
#include "documents/files/StoredFiles.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/ISONotifications.h"
#include "documents/iso/MeetingInstructionSource.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"
#include "documents/lookups/StoredTexts.h"
#include "xml/RepositoryLookups.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLValidator.h"

#include <QBuffer>
#include <QMap>
#include <QSaveFile>

#include <mutex>

namespace {

const QString kSourceRelation = QStringLiteral("SRC_XML");
const QString kTranzitSourceKind = QStringLiteral("TRNZT_FILE");

// The caller builds the text even when the condition holds, so everything the text uses must
// already be valid. That is why LoadISOPrintForm checks the document's version in one call before
// a later call puts the version's ID into its text.
void Require(bool condition, const QString& what)
{
    if (!condition)
        throw EAssertionFailed(what);
}

const IISONotificationType& TypeOf(const QString& orderTypeId)
{
    const IISONotificationType* type = TISONotificationManager::GetInstance().GetTypeByID(orderTypeId);
    Require(type, QStringLiteral("Тип ISO-документа %1 не зарегистрирован").arg(orderTypeId));
    return *type;
}

TDBCommandFilters Equal(const QString& column, const QVariant& value)
{
    return TDBCommandFilter::MakeEqualityFilters(column, value);
}

// The document entity of the type's documents for the id (doc_id of an order,
// tranzit_doc_id of a transit version); nullptr when there is none.
std::unique_ptr<TKVBStandardDocument> FindDocumentEntity(TISODocumentType kind, const TRttiClass& entityClass, int id)
{
    // Any kind other than idtTranzit is looked up by doc_id.
    const QString key = kind == idtTranzit ? QStringLiteral("tranzit_doc_id") : QStringLiteral("doc_id");
    TRepository repository(ThreadDU().prior());
    std::unique_ptr<TOrmObject> found = repository.First(entityClass, Equal(key, id));
    // The cast makes no run-time test, so entityClass has to be a class derived from
    // TKVBStandardDocument. Ownership passes from one pointer to the other, and a null result
    // stays null.
    return std::unique_ptr<TKVBStandardDocument>(static_cast<TKVBStandardDocument*>(found.release()));
}

// The stored source file of the kind for the document; nullptr when none.
std::unique_ptr<TAttachedFile> FindSourceFile(const QString& kind, int docId)
{
    // An order's file hangs on the document itself through a link of this relation. Every other
    // kind takes the path through the transit version below.
    if (kind == kSourceRelation) {
        std::unique_ptr<TOrderAttachedFileDescriptor> link = First<TOrderAttachedFileDescriptor>(
            TDBCommandFilter::MakeEqualityFilters({QStringLiteral("doc_id"), QStringLiteral("relation_type")},
                                                  {docId, kind}));
        return link ? std::move(link->AttachedFile) : nullptr;
    }
    // Transit links are keyed by the version's own id and not by doc_id, so the current version
    // has to be found first.
    const std::unique_ptr<TKVBTranzitDocument> version = First<TKVBTranzitDocument>(
        TDBCommandFilter::MakeEqualityFilters({QStringLiteral("doc_id"), QStringLiteral("is_current")},
                                              {docId, QStringLiteral("Y")}));
    if (!version)
        return nullptr;
    // The first link with a TRZT_PRM file wins, in any letter case; links without a file are
    // passed over. The match is read anew by its file_id, so the object returned does not depend
    // on the links walked here.
    for (const auto& link : FindByKeys<TTranzitAttachedFileDescriptor>(Equal(QStringLiteral("tranzit_doc_id"), version->GetID())))
        if (link->AttachedFile && link->AttachedFile->FileType.compare(QLatin1String("TRZT_PRM"), Qt::CaseInsensitive) == 0)
            return First<TAttachedFile>(Equal(QStringLiteral("file_id"), link->AttachedFile->ID));
    return nullptr;
}

// The source file's content as it was received: the first entry of a packed
// body (empty when the archive has none), else the body itself.
QByteArray SourceBytes(const QString& kind, int docId)
{
    const std::unique_ptr<TAttachedFile> file = FindSourceFile(kind, docId);
    if (!file)
        throw Exception(QStringLiteral("Не найден файл документа %1").arg(docId));
    // Only the flag Y, in either case, marks a packed body; with any other value, an empty one
    // included, the body is returned as stored.
    if (file->Compressed.toUpper() != QLatin1String("Y"))
        return file->Body;
    TZipComponent zip;
    zip.SetArchiveBytes(file->Body);
    zip.ReadZip();
    // Tested before FullName(0), which needs a first entry to name.
    if (zip.Count() == 0)
        return {};
    QBuffer unpacked;
    unpacked.open(QIODevice::WriteOnly);
    zip.UnZipToStream(unpacked, zip.FullName(0));
    return unpacked.data();
}

// The meeting instructions keep their list of instructions in rows of their
// own, which their pages show and write the message from again.
bool KeepsInstructionRows(const QString& orderTypeId)
{
    return orderTypeId == QLatin1String("CA041") || orderTypeId == QLatin1String("CA042")
           || orderTypeId == QLatin1String("CA043");
}

// The instruction list of the message in place of the document's rows.
void StoreInstructionRows(const QByteArray& xml, int docId)
{
    // All four tables are cleared before anything is inserted, so loading a document again
    // replaces its rows instead of adding to them. A table name cannot be a bound parameter and is
    // put into the text from this fixed list.
    for (const char* table : {"iso_voting_details", "iso_address", "iso_rights_holder", "iso_instructions"})
        ExecParamSQL(QStringLiteral("delete from %1 where doc_id = :P0").arg(QLatin1String(table)), {docId});
    // The key column of each table, whose name is also the name of the counter that gives the new
    // id. A further table written through the callback needs an entry here, because value()
    // returns an empty column name for an unknown one. Being static, the map is used in the lambda
    // without a capture.
    static const QMap<QString, QString> keys = {{QStringLiteral("iso_instructions"), QStringLiteral("instructions_id")},
                                                {QStringLiteral("iso_rights_holder"), QStringLiteral("rights_holder_id")},
                                                {QStringLiteral("iso_address"), QStringLiteral("iso_address_id")},
                                                {QStringLiteral("iso_voting_details"), QStringLiteral("voting_details_id")}};
    WriteMeetingInstructionRows(xml, docId, [](const QString& table, const TSourceRow& values) {
        const QString key = keys.value(table);
        const int id = GetCounterList()->GetNextID(key);
        QStringList columns{key};
        QStringList marks{QStringLiteral(":P0")};
        QVariantList bound{id};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            columns << it.key();
            // The mark is numbered by the size of the list before its value is appended. The id
            // already holds :P0, so the first value gets :P1 and the second :P2, which keeps
            // columns, marks and values in step.
            marks << QStringLiteral(":P%1").arg(bound.size());
            bound << it.value();
        }
        ExecParamSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                     bound);
        return id;
    });
    // The page edits the meeting by its identifier; a loaded instruction's is its reference.
    ExecParamSQL(QStringLiteral("update iso_voting_instructions set action_ident = reference where doc_id = :P0 and "
                                "action_ident is null"),
                 {docId});
}

// Guards the making, reading and dropping of the pointer below, not the validation itself.
std::mutex gValidatorMutex;
std::unique_ptr<IXMLValidator> gValidator;

} // namespace

QString GetISOSourceFileKind(const QString& OrderTypeId)
{
    switch (TypeOf(OrderTypeId).GetDocumentType()) {
    case idtOrder: return kSourceRelation;
    case idtTranzit: return kTranzitSourceKind;
    default: return {};
    }
}

void LoadISONotificationFromXML(const QString& OrderTypeId, TXMLDocHelper& XMLDoc, int Id)
{
    const IISONotificationManager& manager = TISONotificationManager::GetInstance();
    const IISONotificationType& type = TypeOf(OrderTypeId);
    // Tested apart from the version, because the next line calls GetID() on the schema.
    Require(manager.GetCurrentSchema(), QStringLiteral("Не задана текущая схема ISO-документов"));
    const IISOMessageVersion* version = type.GetVersionBySchemaID(manager.GetCurrentSchema()->GetID());
    Require(version, QStringLiteral("Нет версии ISO-документа %1 для текущей схемы").arg(OrderTypeId));
    std::unique_ptr<TOrmObject> made = version->GetMessageClass().CreateInstance();
    // Only a borrowed view of the object; made stays its owner until the function ends.
    auto* document = dynamic_cast<TISODocument*>(made.get());
    Require(document, QStringLiteral("Класс версии ISO-документа %1 не является документом").arg(OrderTypeId));

    // The entity class is known only to the message document, so that object has to be made before
    // the lookup.
    std::unique_ptr<TKVBStandardDocument> entity = FindDocumentEntity(type.GetDocumentType(), document->DocumentClass(), Id);
    if (!entity)
        throw Exception(QStringLiteral("Не найден документ (id = %1) для сообщения ISO %2").arg(Id).arg(OrderTypeId));
    // The ID is taken first, since the entity pointer is empty after the move.
    document->ID = entity->GetID();
    document->SetDocument(std::move(entity));

    // The XML is written out once and these same bytes serve the parser, the instruction rows and
    // the stored file.
    QBuffer source;
    source.open(QIODevice::ReadWrite);
    XMLDoc.SaveToStream(source);
    const std::unique_ptr<TXmlDomDocument> dom = TXmlDomDocument::FromText(source.data());
    TXMLSerializer(*dom).Deserialize(*document->GetISOMessage());
    // The first write: the registry checks, the entity lookup and the parsing come before it, so
    // their failures store nothing. If a later step fails, undoing this one is left to the
    // caller's transaction.
    TRepository(ThreadDU().prior()).Save(*document);

    if (type.GetDocumentType() == idtOrder && KeepsInstructionRows(OrderTypeId))
        StoreInstructionRows(source.data(), Id);
    if (type.GetDocumentType() == idtOrder) {
        // Writing left the position at the end; without the rewind a reader would find nothing.
        // The uses of data() above do not depend on the position.
        source.seek(0);
        const int fileId = AddToFiles(source, QStringLiteral("DOC.XML"), QStringLiteral("RPZT_PRM"), true);
        // FindSourceFile looks for this relation, so the link is what makes the file available for
        // writing out and parsing later.
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                     {Id, fileId, kSourceRelation});
    }
}

void SaveISODocFileToXML(const QString& OrderTypeId, const QString& FileName, int DocId)
{
    const QByteArray bytes = SourceBytes(GetISOSourceFileKind(OrderTypeId), DocId);
    QSaveFile file(FileName);
    // The tests run in this order, so a short write stops before commit(). A QSaveFile destroyed
    // without a commit discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(FileName, file.errorString()));
}

std::unique_ptr<TXmlDomDocument> LoadISODocFileToDOM(const QString& SourceFileKind, int DocId)
{
    return TXmlDomDocument::FromText(SourceBytes(SourceFileKind, DocId));
}

std::unique_ptr<TXmlDomDocument> LoadISOPrintForm(const QString& OrderTypeId, int DocId)
{
    const IISONotificationType& type = TypeOf(OrderTypeId);
    const TRttiClass& entityClass =
        type.GetDocumentType() == idtTranzit ? TKVBTranzitDocument::StaticClass() : TKVBOrderDocument::StaticClass();
    TRepository repository(ThreadDU().prior());
    // DocId is the doc_id for transit documents too, unlike the Id of LoadISONotificationFromXML,
    // which is their tranzit_doc_id.
    std::unique_ptr<TOrmObject> found = repository.First(entityClass, Equal(QStringLiteral("doc_id"), DocId));
    const auto* entity = static_cast<const TKVBStandardDocument*>(found.get());
    Require(entity, QStringLiteral("Не найден документ %1").arg(DocId));
    Require(entity->GetVersion(), QStringLiteral("У документа %1 нет версии").arg(DocId));
    // The form follows the version stored with the document and not the current schema, so a
    // document stored under another schema keeps its own form.
    const IISOMessageVersion* version = type.GetVersionByID(entity->GetVersion()->ID);
    Require(version, QStringLiteral("Нет версии ISO-документа %1 с номером %2").arg(OrderTypeId).arg(entity->GetVersion()->ID));
    QVariant form;
    Require(ReadStoredText(TStoredTextKind::PrintForm, version->GetXSLTemplateID(), form),
            QStringLiteral("Не найдена печатная форма %1").arg(version->GetXSLTemplateID()));
    return TXmlDomDocument::FromText(form.toByteArray());
}

void ValidateISOFile(const QString& FileName)
{
    IXMLValidator* validator = nullptr;
    {
        // The lock covers both the test and the making, so two first callers cannot build two
        // validators. If a step inside raises, the pointer stays empty and the next call tries
        // again.
        const std::lock_guard<std::mutex> lock(gValidatorMutex);
        if (!gValidator) {
            const IISOSchemaDescriptor* schema = TISONotificationManager::GetInstance().GetCurrentSchema();
            Require(schema, QStringLiteral("Не задана текущая схема ISO-документов"));
            QVariant stored;
            Require(ReadStoredText(TStoredTextKind::XmlSchema, schema->GetID(), stored),
                    QStringLiteral("Не найдена XSD-схема %1").arg(schema->GetID()));
            // The buffer works on this array without owning it, so the array must be a named
            // variable that outlives the buffer.
            QByteArray bytes = stored.toByteArray();
            QBuffer body(&bytes);
            body.open(QIODevice::ReadOnly);
            gValidator = std::make_unique<TXMLValidator>(QString(), body);
        }
        validator = gValidator.get();
    }
    // The compiled schema is only read while validating, so threads share it.
    validator->Validate(FileName);
}

const IXMLValidator* ISOFileValidatorForTest()
{
    const std::lock_guard<std::mutex> lock(gValidatorMutex);
    return gValidator.get();
}

// To be called only while no validation runs: ValidateISOFile uses the pointer after it has
// released the lock, and the object must still exist then.
void ResetISOFileValidatorForTest()
{
    const std::lock_guard<std::mutex> lock(gValidatorMutex);
    gValidator.reset();
}
