/*
 * Turns constant tables of message types into a registry that answers lookups by type code, schema
 * id or document version id. BuiltIn feeds the tables through RegisterSchema, SetCurrentSchema and
 * RegisterType in that order, because the current schema and each message version point at a
 * schema descriptor the registry already holds. GetInstance hands out the registry set through
 * SetInstance or, when there is none, the built-in one. Lookups scan in registration order and
 * give null on a miss, while registering a schema or type twice raises EAssertionFailed.
 */
#include "documents/iso/ISONotificationManager.h"

#include "core/Exceptions.h"
#include "documents/iso/ISODocumentClasses.h"

#include <atomic>
#include <initializer_list>

namespace {

// The depository's ISO 20022 format sets (the xml_schemas rows holding their
// XSD), in order; there is no 21. New messages are written in the last one.
struct SchemaRow
{
    int id;
    const char* version;
};
// A schema id used in kTypes has to be listed here: an unlisted one makes GetSchemaByID return
// null, and the TISOMessageVersion constructor then throws while the registry is being built.
const SchemaRow kSchemas[] = {{19, "1.0"}, {20, "2.0"}, {22, "3.0"}, {23, "4.0"}, {24, "5.0"}};
// Must be one of the ids in kSchemas, or SetCurrentSchema throws during the build.
const int kCurrentSchema = 24;

enum Kind { kOrder, kTransit };

struct VersionRow
{
    int schema;
    int docVersion;
    // Not unique: the schema 22 versions all share print form 158, so a version cannot be found
    // from it.
    int printForm;
};

struct TypeRow
{
    const char* id;
    Kind kind;
    const char* category;
    int descriptor;
    // Read as UTF-8, so this source has to stay in that encoding; the other texts of a row are
    // read as Latin-1 and should stay plain ASCII.
    const char* description;
    const char* documentClass;
    // The list does not own its elements; they live as long as the static kTypes array. A TypeRow
    // built as a local and returned would be left with a list pointing at dead storage.
    std::initializer_list<VersionRow> versions;
};

// Transit types first, then order types, each with its document class (by name) and its
// message version per schema (document version id, print form id).
const TypeRow kTypes[] = {
    {"2SEEV012", kTransit, "edoMeetingNotifications", 167, "Сообщение о собрании", "T2SEEV012", {{22, 164, 158}, {23, 239, 165}, {24, 173, 212}}},
    {"2SEEV021", kTransit, "edoMeetingNotifications", 166, "Сообщение об отмене собрания", "T2SEEV021", {{22, 163, 158}, {23, 238, 164}, {24, 174, 213}}},
    {"2SEEV061", kTransit, "edoMeetingNotifications", 169, "Прием/отказ инструкции", "T2SEEV061", {{22, 165, 158}, {23, 240, 166}, {24, 199, 214}}},
    {"2SEEV082", kTransit, "edoMeetingNotifications", 170, "Сообщение об итогах собрания", "T2SEEV082", {{22, 166, 158}, {23, 241, 167}, {24, 205, 215}}},
    {"2ND005", kTransit, "edoMeetingNotifications", 256, "Статус требования по созыву собрания", "T2ND005", {{23, 294, 245}, {24, 297, 248}}},
    {"2SEEV041", kTransit, "edoVotingInstructions", 172, "Документ о голосовании", "T2SEEV041", {{22, 167, 158}, {23, 242, 168}, {24, 265, 216}}},
    {"2SEEV042", kTransit, "edoVotingInstructions", 173, "Список раскрывшихся и не голосовавших владельцев", "T2SEEV041", {{22, 168, 158}, {23, 243, 169}, {24, 266, 217}}},
    {"2SEEV043", kTransit, "edoVotingInstructions", 174, "Список нераскрывшихся владельцев", "T2SEEV041", {{22, 169, 158}, {23, 244, 170}, {24, 267, 218}}},
    {"2SEEV044", kTransit, "edoVotingInstructions", 220, "Список владельцев", "T2SEEV041", {{23, 263, 180}, {24, 268, 219}}},
    {"2ND004", kTransit, "edoVotingInstructions", 257, "Требование созыва", "T2SEEVND004", {{23, 295, 246}, {24, 298, 249}}},
    {"2ADMI041", kTransit, "edoProcessingNotifications", 175, "Уведомление о приеме/отказе в приеме сообщения", "T2ADMI041", {{22, 170, 158}, {23, 245, 171}, {24, 269, 220}}},
    {"2ADMI042", kTransit, "edoProcessingNotifications", 176, "Сообщение о присвоении КВБ референса КД", "T2ADMI041", {{22, 171, 158}, {23, 246, 172}, {24, 270, 221}}},
    {"2ADMI021", kTransit, "edoProcessingNotifications", 177, "Сообщение об отказе в приеме (по техническим причинам)", "T2ADMI021", {{22, 172, 158}, {23, 247, 173}, {24, 271, 222}}},
    {"2SEEV031", kTransit, "edoCorpActionNotifications", 226, "Уведомление о проведении КД (CANO)", "T2SEEV031", {{22, 178, 158}, {23, 248, 174}, {24, 272, 223}}},
    {"2SEEV034", kTransit, "edoCorpActionNotifications", 228, "Сообщение о статусе инструкции по КД (CAIS)", "T2SEEV034", {{22, 180, 158}, {23, 250, 176}, {24, 273, 224}}},
    {"2SEEV038", kTransit, "edoCorpActionNotifications", 229, "Сообщение о КД в свободном тексте (CANA)", "T2SEEV038", {{22, 181, 158}, {23, 251, 177}, {24, 274, 225}}},
    {"2SEEV039", kTransit, "edoCorpActionNotifications", 230, "Сообщение об отмене КД (CACN)", "T2SEEV039", {{22, 182, 158}, {23, 252, 178}, {24, 275, 226}}},
    {"2SEEV411", kTransit, "edoCorpActionNotifications", 232, "Уведомление о статусе Запроса на отмену инструкции по КД (CACS)", "T2SEEV411", {{22, 184, 158}, {23, 254, 181}, {24, 276, 227}}},
    {"2SEMT014", kTransit, "edoCorpActionNotifications", 254, "Сообщение о статусе инструкции о движении внутри позиции (IPMS) (о сохранении блокировки ц/б)", "T2SEMT014", {{23, 99, 199}, {24, 291, 242}}},
    {"2ND001", kTransit, "edoCorpActionNotifications", 233, "Ведомость предварительных извещений о движении (CAPAR)", "T2ND001", {{22, 185, 158}, {23, 255, 182}, {24, 277, 228}}},
    {"2ND002", kTransit, "edoCorpActionNotifications", 234, "Статус ведомости предварительных извещений о движении", "T2ND002", {{22, 186, 158}, {23, 256, 183}, {24, 278, 229}}},
    {"2ND003", kTransit, "edoCorpActionNotifications", 252, "Ведомость предварительных извещений о движении (CAPAR)", "T2ND003", {{23, 97, 197}, {24, 292, 243}}},
    {"2SEEV033", kTransit, "edoCorpActionInstructions", 227, "Инструкция по КД (CAIN)", "T2SEEV033", {{22, 179, 158}, {23, 249, 175}, {24, 279, 230}}},
    {"2SEEV040", kTransit, "edoCorpActionInstructions", 231, "Запрос на отмену инструкции по КД", "T2SEEV040", {{22, 183, 158}, {23, 253, 179}, {24, 280, 231}}},
    {"2SEMT013", kTransit, "edoCorpActionInstructions", 253, "Инструкция о движении внутри позиции (IPMI) (о сохранении блокировки ц/б для участия в КД)", "T2SEMT013", {{23, 98, 198}, {24, 290, 241}}},
    {"2SEEV382", kTransit, "edoCorpActionInstructions", 241, "Сообщение о номерах платежных поручений и/или других документах, подтверждающих оплату депонентом приобретаемых ЦБ в свободном тексте (CANA)", "T2SEEV382", {{23, 198, 192}, {24, 281, 232}}},
    {"CA041", kOrder, "edoVotingInstructions", 163, "Документ о голосовании", "TCA041", {{19, 187, 54}, {20, 190, 151}, {22, 193, 158}, {23, 257, 184}, {24, 282, 233}}},
    {"CA042", kOrder, "edoVotingInstructions", 164, "Список раскрывшихся, но не голосовавших владельцев", "TCA041", {{19, 188, 54}, {20, 191, 151}, {22, 194, 158}, {23, 258, 185}, {24, 283, 234}}},
    {"CA043", kOrder, "edoVotingInstructions", 165, "Список нераскрывшихся номинальных держателей", "TCA041", {{19, 189, 54}, {20, 192, 151}, {22, 195, 158}, {23, 259, 186}, {24, 284, 235}}},
    {"CA044", kOrder, "edoVotingInstructions", 219, "Список владельцев", "TCA041", {{23, 262, 189}, {24, 285, 236}}},
    {"ND004", kOrder, "edoVotingInstructions", 255, "Требование созыва", "TND004", {{23, 293, 244}, {24, 296, 247}}},
    {"CA331", kOrder, "kvbCorpActionInstructions", 212, "Инструкция по КД", "TCA331", {{20, 176, 151}, {22, 196, 158}, {23, 260, 187}, {24, 286, 237}}},
    {"CA401", kOrder, "kvbCorpActionInstructions", 225, "Запрос на отмену инструкции по корпоративному действию", "TCA401", {{22, 175, 158}, {23, 261, 188}, {24, 287, 238}}},
    {"CA382", kOrder, "kvbCorpActionInstructions", 240, "Сообщение об оплате (CANA)", "TCA382", {{23, 197, 191}, {24, 288, 239}}},
    {"SM131", kOrder, "kvbCorpActionInstructions", 251, "Поручение депонента на сохранение блокировки ц/б для участия в КД в случае дефолта", "TSM131", {{23, 177, 196}, {24, 289, 240}}},
};

std::unique_ptr<TISONotificationType> MakeType(const TypeRow& row, std::deque<TISOMessageVersion> versions)
{
    const QString id = QString::fromLatin1(row.id);
    const QString description = QString::fromUtf8(row.description);
    const QString category = QString::fromLatin1(row.category);
    if (row.kind == kTransit)
        return std::make_unique<TISOTranzitNotifyType>(id, description, row.descriptor, category, std::move(versions));
    return std::make_unique<TISOOrderNotifyType>(id, description, row.descriptor, category, std::move(versions));
}

// This build's registry, made on the first use (the language makes that first
// use safe from any thread) and only read afterwards.
const TISONotificationManager& BuiltIn()
{
    // If a registration throws, the static stays uninitialised and the exception reaches the
    // caller; the next call runs the whole build again on a fresh registry.
    static const std::unique_ptr<const TISONotificationManager> registry = [] {
        auto r = std::make_unique<TISONotificationManager>();
        for (const SchemaRow& s : kSchemas)
            r->RegisterSchema(s.id, QString::fromLatin1(s.version));
        r->SetCurrentSchema(kCurrentSchema);
        for (const TypeRow& t : kTypes) {
            const TRttiClassGetter documentClass = IsoDocumentClass(QString::fromLatin1(t.documentClass));
            std::deque<TISOMessageVersion> versions;
            // For 2ND005 the row {23, 294, 245} gives version 294 with print form 245, tied to the
            // descriptor of schema 23 ("4.0"). That type has no row for 22, so asking it for
            // schema 22 later gives null. The stored pointer leads into the registry r itself,
            // which therefore has to outlive any use of its types.
            for (const VersionRow& v : t.versions)
                versions.emplace_back(v.docVersion, documentClass, v.printForm, r->GetSchemaByID(v.schema));
            r->RegisterType(MakeType(t, std::move(versions)));
        }
        // Only the unique_ptr moves here; the registry object keeps its address, so the schema
        // pointers held by the versions stay good.
        return r;
    }();
    return *registry;
}

// Null means the built-in registry. The pointer is not owned here, and nothing deletes it on
// replacement.
std::atomic<const IISONotificationManager*> gInstalled{nullptr};

} // namespace

// Works through the virtual GetTypes, so a registry that supplies only its list gets this lookup
// as well. The list is a temporary, but the result points at the type itself and outlives it.
const IISONotificationType* IISONotificationManager::GetTypeByID(const QString& id) const
{
    for (const IISONotificationType* t : GetTypes())
        if (t->GetID() == id)
            return t;
    return nullptr;
}

TISOSchemaDescriptor::TISOSchemaDescriptor(int id, QString version) : FID(id), FVersion(std::move(version))
{
}

TISOMessageVersion::TISOMessageVersion(int id, TRttiClassGetter messageClass, int xslTemplateId,
                                       const IISOSchemaDescriptor* schema)
    : FID(id), FMessageClass(messageClass), FXSLTemplateID(xslTemplateId), FSchema(schema)
{
    // Only the getter is tested; it is called later, in GetMessageClass, so registering a type
    // does not itself ask for its class information.
    if (!FMessageClass)
        throw EAssertionFailed(QStringLiteral("Версия сообщения ISO 20022 %1 без класса сообщения").arg(id));
    // GetVersionBySchemaID follows GetSchema() without a check and relies on this refusal.
    if (!FSchema)
        throw EAssertionFailed(QStringLiteral("Версия сообщения ISO 20022 %1 без схемы").arg(id));
}

TISONotificationType::TISONotificationType(QString id, QString description, int descriptor, QString categoryId,
                                           std::deque<TISOMessageVersion> versions)
    : FID(std::move(id)), FDescription(std::move(description)), FDescriptor(descriptor),
      FCategoryID(std::move(categoryId)), FVersions(std::move(versions))
{
}

// The result points into FVersions, which is filled by the constructor and not changed afterwards,
// so it stays valid as long as the type does.
const IISOMessageVersion* TISONotificationType::GetVersionBySchemaID(int schemaId) const
{
    for (const TISOMessageVersion& v : FVersions)
        if (v.GetSchema()->GetID() == schemaId)
            return &v;
    return nullptr;
}

const IISOMessageVersion* TISONotificationType::GetVersionByID(int versionId) const
{
    for (const TISOMessageVersion& v : FVersions)
        if (v.GetID() == versionId)
            return &v;
    return nullptr;
}

TISONotificationManager::TISONotificationManager() = default;
TISONotificationManager::~TISONotificationManager() = default;

void TISONotificationManager::RegisterSchema(int id, const QString& version)
{
    if (GetSchemaByID(id))
        throw EAssertionFailed(QStringLiteral("Схема ISO 20022 %1 зарегистрирована дважды").arg(id));
    // Adding at the end of a std::deque leaves the existing elements where they are, so pointers
    // already held by message versions and FCurrentSchema survive. A std::vector could reallocate
    // and leave them dangling.
    FSchemas.emplace_back(id, version);
}

void TISONotificationManager::RegisterType(std::unique_ptr<TISONotificationType> type)
{
    // The type is dereferenced at once, so it must not be null. Only its code is compared;
    // descriptors and version ids may repeat across types without being refused.
    if (GetTypeByID(type->GetID()))
        throw EAssertionFailed(QStringLiteral("Тип ISO 20022 %1 зарегистрирован дважды").arg(type->GetID()));
    FTypes.push_back(std::move(type));
}

void TISONotificationManager::SetCurrentSchema(int id)
{
    // The member is assigned before the check, so a call with an unknown id throws and also leaves
    // the registry without a current schema.
    FCurrentSchema = GetSchemaByID(id);
    if (!FCurrentSchema)
        throw EAssertionFailed(QStringLiteral("Схема ISO 20022 %1 не зарегистрирована").arg(id));
}

const IISOSchemaDescriptor* TISONotificationManager::GetSchemaByID(int schemaId) const
{
    for (const TISOSchemaDescriptor& s : FSchemas)
        if (s.GetID() == schemaId)
            return &s;
    return nullptr;
}

QList<const IISONotificationType*> TISONotificationManager::GetTypes() const
{
    QList<const IISONotificationType*> types;
    for (const auto& t : FTypes)
        types << t.get();
    return types;
}

const IISONotificationManager& TISONotificationManager::GetInstance()
{
    // Pairs with the exchange in SetInstance: a thread that sees the new pointer also sees the
    // registry contents written before it was installed.
    const IISONotificationManager* installed = gInstalled.load(std::memory_order_acquire);
    return installed ? *installed : BuiltIn();
}

bool TISONotificationManager::Supported(const QString& typeId)
{
    return GetInstance().GetTypeByID(typeId) != nullptr;
}

const IISONotificationManager* TISONotificationManager::SetInstance(const IISONotificationManager* manager)
{
    // Swapping in one step makes the returned pointer exactly the one replaced, so passing it back
    // later restores the earlier state. From the start, SetInstance(&a) returns null and
    // SetInstance(nullptr) then returns &a.
    return gInstalled.exchange(manager, std::memory_order_acq_rel);
}

QString IsoDocumentTypeName(int documentType)
{
    // The argument is a plain int, so values outside the enum can arrive: 3 gives "REPORT", 4
    // falls to default and throws.
    switch (documentType) {
    case idtUnknown:
        return QStringLiteral("UNKNOWN");
    case idtOrder:
        return QStringLiteral("ORDER");
    case idtTranzit:
        return QStringLiteral("TRANZIT");
    case idtReport:
        return QStringLiteral("REPORT");
    default:
        throw Exception(QStringLiteral("Неизвестный вид документа ISO 20022: %1").arg(documentType));
    }
}
