#include "documents/iso/ISONotificationManager.h"

#include "core/Exceptions.h"

#include <deque>
#include <initializer_list>

namespace {

// The depository's ISO 20022 format sets (the xml_schemas rows holding their
// XSD), in order; there is no 21. New messages are written in the last one.
struct SchemaRow
{
    int id;
    const char* version;
};
const SchemaRow kSchemas[] = {{19, "1.0"}, {20, "2.0"}, {22, "3.0"}, {23, "4.0"}, {24, "5.0"}};
const int kCurrentSchema = 24;

enum Kind { kOrder = 1, kTransit = 2 };

struct VersionRow
{
    int schema;
    int docVersion;
    int printForm;
};

struct TypeRow
{
    const char* id;
    Kind kind;
    const char* category;
    int descriptor;
    const char* description;
    std::initializer_list<VersionRow> versions;
};

// Transit types first, then order types, each with its message version per
// schema (document version id, print form id).
const TypeRow kTypes[] = {
    {"2SEEV012", kTransit, "edoMeetingNotifications", 167, "Сообщение о собрании", {{22, 164, 158}, {23, 239, 165}, {24, 173, 212}}},
    {"2SEEV021", kTransit, "edoMeetingNotifications", 166, "Сообщение об отмене собрания", {{22, 163, 158}, {23, 238, 164}, {24, 174, 213}}},
    {"2SEEV061", kTransit, "edoMeetingNotifications", 169, "Прием/отказ инструкции", {{22, 165, 158}, {23, 240, 166}, {24, 199, 214}}},
    {"2SEEV082", kTransit, "edoMeetingNotifications", 170, "Сообщение об итогах собрания", {{22, 166, 158}, {23, 241, 167}, {24, 205, 215}}},
    {"2ND005", kTransit, "edoMeetingNotifications", 256, "Статус требования по созыву собрания", {{23, 294, 245}, {24, 297, 248}}},
    {"2SEEV041", kTransit, "edoVotingInstructions", 172, "Документ о голосовании", {{22, 167, 158}, {23, 242, 168}, {24, 265, 216}}},
    {"2SEEV042", kTransit, "edoVotingInstructions", 173, "Список раскрывшихся и не голосовавших владельцев", {{22, 168, 158}, {23, 243, 169}, {24, 266, 217}}},
    {"2SEEV043", kTransit, "edoVotingInstructions", 174, "Список нераскрывшихся владельцев", {{22, 169, 158}, {23, 244, 170}, {24, 267, 218}}},
    {"2SEEV044", kTransit, "edoVotingInstructions", 220, "Список владельцев", {{23, 263, 180}, {24, 268, 219}}},
    {"2ND004", kTransit, "edoVotingInstructions", 257, "Требование созыва", {{23, 295, 246}, {24, 298, 249}}},
    {"2ADMI041", kTransit, "edoProcessingNotifications", 175, "Уведомление о приеме/отказе в приеме сообщения", {{22, 170, 158}, {23, 245, 171}, {24, 269, 220}}},
    {"2ADMI042", kTransit, "edoProcessingNotifications", 176, "Сообщение о присвоении КВБ референса КД", {{22, 171, 158}, {23, 246, 172}, {24, 270, 221}}},
    {"2ADMI021", kTransit, "edoProcessingNotifications", 177, "Сообщение об отказе в приеме (по техническим причинам)", {{22, 172, 158}, {23, 247, 173}, {24, 271, 222}}},
    {"2SEEV031", kTransit, "edoCorpActionNotifications", 226, "Уведомление о проведении КД (CANO)", {{22, 178, 158}, {23, 248, 174}, {24, 272, 223}}},
    {"2SEEV034", kTransit, "edoCorpActionNotifications", 228, "Сообщение о статусе инструкции по КД (CAIS)", {{22, 180, 158}, {23, 250, 176}, {24, 273, 224}}},
    {"2SEEV038", kTransit, "edoCorpActionNotifications", 229, "Сообщение о КД в свободном тексте (CANA)", {{22, 181, 158}, {23, 251, 177}, {24, 274, 225}}},
    {"2SEEV039", kTransit, "edoCorpActionNotifications", 230, "Сообщение об отмене КД (CACN)", {{22, 182, 158}, {23, 252, 178}, {24, 275, 226}}},
    {"2SEEV411", kTransit, "edoCorpActionNotifications", 232, "Уведомление о статусе Запроса на отмену инструкции по КД (CACS)", {{22, 184, 158}, {23, 254, 181}, {24, 276, 227}}},
    {"2SEMT014", kTransit, "edoCorpActionNotifications", 254, "Сообщение о статусе инструкции о движении внутри позиции (IPMS) (о сохранении блокировки ц/б)", {{23, 99, 199}, {24, 291, 242}}},
    {"2ND001", kTransit, "edoCorpActionNotifications", 233, "Ведомость предварительных извещений о движении (CAPAR)", {{22, 185, 158}, {23, 255, 182}, {24, 277, 228}}},
    {"2ND002", kTransit, "edoCorpActionNotifications", 234, "Статус ведомости предварительных извещений о движении", {{22, 186, 158}, {23, 256, 183}, {24, 278, 229}}},
    {"2ND003", kTransit, "edoCorpActionNotifications", 252, "Ведомость предварительных извещений о движении (CAPAR)", {{23, 97, 197}, {24, 292, 243}}},
    {"2SEEV033", kTransit, "edoCorpActionInstructions", 227, "Инструкция по КД (CAIN)", {{22, 179, 158}, {23, 249, 175}, {24, 279, 230}}},
    {"2SEEV040", kTransit, "edoCorpActionInstructions", 231, "Запрос на отмену инструкции по КД", {{22, 183, 158}, {23, 253, 179}, {24, 280, 231}}},
    {"2SEMT013", kTransit, "edoCorpActionInstructions", 253, "Инструкция о движении внутри позиции (IPMI) (о сохранении блокировки ц/б для участия в КД)", {{23, 98, 198}, {24, 290, 241}}},
    {"2SEEV382", kTransit, "edoCorpActionInstructions", 241, "Сообщение о номерах платежных поручений и/или других документах, подтверждающих оплату депонентом приобретаемых ЦБ в свободном тексте (CANA)", {{23, 198, 192}, {24, 281, 232}}},
    {"CA041", kOrder, "edoVotingInstructions", 163, "Документ о голосовании", {{19, 187, 54}, {20, 190, 151}, {22, 193, 158}, {23, 257, 184}, {24, 282, 233}}},
    {"CA042", kOrder, "edoVotingInstructions", 164, "Список раскрывшихся, но не голосовавших владельцев", {{19, 188, 54}, {20, 191, 151}, {22, 194, 158}, {23, 258, 185}, {24, 283, 234}}},
    {"CA043", kOrder, "edoVotingInstructions", 165, "Список нераскрывшихся номинальных держателей", {{19, 189, 54}, {20, 192, 151}, {22, 195, 158}, {23, 259, 186}, {24, 284, 235}}},
    {"CA044", kOrder, "edoVotingInstructions", 219, "Список владельцев", {{23, 262, 189}, {24, 285, 236}}},
    {"ND004", kOrder, "edoVotingInstructions", 255, "Требование созыва", {{23, 293, 244}, {24, 296, 247}}},
    {"CA331", kOrder, "kvbCorpActionInstructions", 212, "Инструкция по КД", {{20, 176, 151}, {22, 196, 158}, {23, 260, 187}, {24, 286, 237}}},
    {"CA401", kOrder, "kvbCorpActionInstructions", 225, "Запрос на отмену инструкции по корпоративному действию", {{22, 175, 158}, {23, 261, 188}, {24, 287, 238}}},
    {"CA382", kOrder, "kvbCorpActionInstructions", 240, "Сообщение об оплате (CANA)", {{23, 197, 191}, {24, 288, 239}}},
    {"SM131", kOrder, "kvbCorpActionInstructions", 251, "Поручение депонента на сохранение блокировки ц/б для участия в КД в случае дефолта", {{23, 177, 196}, {24, 289, 240}}},
};

class SchemaDescriptor final : public IISOSchemaDescriptor
{
public:
    SchemaDescriptor(int id, QString version) : m_id(id), m_version(std::move(version)) {}
    int GetID() const override { return m_id; }
    QString GetVersion() const override { return m_version; }

private:
    int m_id;
    QString m_version;
};

class MessageVersion final : public IISOMessageVersion
{
public:
    MessageVersion(int id, const IISOSchemaDescriptor* schema, int printForm)
        : m_id(id), m_schema(schema), m_printForm(printForm)
    {
    }
    int GetID() const override { return m_id; }
    const IISOSchemaDescriptor* GetSchema() const override { return m_schema; }
    int GetXSLTemplateID() const override { return m_printForm; }

private:
    int m_id;
    const IISOSchemaDescriptor* m_schema;
    int m_printForm;
};

class NotificationType final : public IISONotificationType
{
public:
    NotificationType(const TypeRow& row, QList<const IISOMessageVersion*> versions)
        : m_row(row), m_versions(std::move(versions))
    {
    }
    QString GetID() const override { return QString::fromLatin1(m_row.id); }
    QString GetDescription() const override { return QString::fromUtf8(m_row.description); }
    int GetDescriptor() const override { return m_row.descriptor; }
    int GetDocumentType() const override { return m_row.kind; }
    const IISOMessageVersion* GetVersionBySchemaID(int schemaId) const override
    {
        for (const IISOMessageVersion* v : m_versions)
            if (v->GetSchema()->GetID() == schemaId)
                return v;
        return nullptr;
    }
    QString GetCategoryID() const override { return QString::fromLatin1(m_row.category); }

private:
    const TypeRow& m_row;
    QList<const IISOMessageVersion*> m_versions;
};

class BuiltInRegistry final : public IISONotificationManager
{
public:
    BuiltInRegistry()
    {
        for (const SchemaRow& s : kSchemas) {
            if (GetSchemaByID(s.id))
                throw EAssertionFailed(QStringLiteral("Схема ISO 20022 %1 зарегистрирована дважды").arg(s.id));
            m_schemas.emplace_back(s.id, QString::fromLatin1(s.version));
        }
        for (const TypeRow& t : kTypes) {
            if (GetTypeByID(QString::fromLatin1(t.id)))
                throw EAssertionFailed(QStringLiteral("Тип ISO 20022 %1 зарегистрирован дважды").arg(QLatin1String(t.id)));
            QList<const IISOMessageVersion*> versions;
            for (const VersionRow& v : t.versions)
                versions << &m_versions.emplace_back(v.docVersion, GetSchemaByID(v.schema), v.printForm);
            m_types.emplace_back(t, versions);
        }
    }
    const IISOSchemaDescriptor* GetSchemaByID(int schemaId) const override
    {
        for (const SchemaDescriptor& s : m_schemas)
            if (s.GetID() == schemaId)
                return &s;
        return nullptr;
    }
    QList<const IISONotificationType*> GetTypes() const override
    {
        QList<const IISONotificationType*> types;
        for (const NotificationType& t : m_types)
            types << &t;
        return types;
    }
    const IISOSchemaDescriptor* GetCurrentSchema() const override { return GetSchemaByID(kCurrentSchema); }

private:
    std::deque<SchemaDescriptor> m_schemas;
    std::deque<MessageVersion> m_versions;
    std::deque<NotificationType> m_types;
};

const BuiltInRegistry& BuiltIn()
{
    static const BuiltInRegistry registry;
    return registry;
}

const IISONotificationManager* gInstalled = nullptr;

} // namespace

const IISONotificationType* IISONotificationManager::GetTypeByID(const QString& id) const
{
    for (const IISONotificationType* t : GetTypes())
        if (t->GetID() == id)
            return t;
    return nullptr;
}

const IISONotificationManager& TISONotificationManager::GetInstance()
{
    return gInstalled ? *gInstalled : BuiltIn();
}

bool TISONotificationManager::Supported(const QString& typeId)
{
    return GetInstance().GetTypeByID(typeId) != nullptr;
}

const IISONotificationManager* TISONotificationManager::SetInstance(const IISONotificationManager* manager)
{
    const IISONotificationManager* previous = gInstalled;
    gInstalled = manager;
    return previous;
}

QString IsoDocumentTypeName(int documentType)
{
    switch (documentType) {
    case 0:
        return QStringLiteral("UNKNOWN");
    case 1:
        return QStringLiteral("ORDER");
    case 2:
        return QStringLiteral("TRANZIT");
    case 3:
        return QStringLiteral("REPORT");
    default:
        throw Exception(QStringLiteral("Неизвестный вид документа ISO 20022: %1").arg(documentType));
    }
}
