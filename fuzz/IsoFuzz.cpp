// The ISO 20022 deserializer: the first byte of the input chooses the message
// class (every type of the built-in registry in its current-schema version,
// and the meeting bulletin of the report archives), the rest is the received
// XML. A text that is no document, or lacks a required element, is refused
// with Exception; anything else escaping, or a crash, is a finding. A message
// that was read must be written and read again without change: its second
// writing is the same text as its first.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/ISONotifications.h"
#include "documents/iso/ISONotificationsReports.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"

#include <memory>
#include <vector>

namespace {

// The classes the received files are read into: the registry's, then the bulletin.
const std::vector<const TRttiClass*>& MessageClasses()
{
    static const std::vector<const TRttiClass*> classes = [] {
        std::vector<const TRttiClass*> found;
        const IISONotificationManager& registry = TISONotificationManager::GetInstance();
        for (const IISONotificationType* type : registry.GetTypes())
            if (const IISOMessageVersion* version = type->GetVersionBySchemaID(registry.GetCurrentSchema()->GetID()))
                found.push_back(&version->GetMessageClass());
        found.push_back(&TBulletinReportMessage::StaticClass());
        return found;
    }();
    return classes;
}

// A new message of the class and the object the serializer reads it into.
struct TMessage
{
    std::unique_ptr<TOrmObject> object;
    TOrmObject* message = nullptr;
};

TMessage NewMessage(const TRttiClass& cls)
{
    TMessage made{cls.CreateInstance(), nullptr};
    if (auto* document = dynamic_cast<TISODocument*>(made.object.get()))
        made.message = document->GetISOMessage();
    else
        made.message = made.object.get();
    if (!made.message)
        fuzz::Fail(QStringLiteral("no message object of ") + cls.Name);
    return made;
}

QByteArray Written(TOrmObject& message)
{
    TXmlDomDocument document;
    TXMLSerializer(document).Serialize(message);
    return document.XmlText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<const TRttiClass*>& classes = MessageClasses();
    const TRttiClass& cls = *classes[data[0] % classes.size()];
    TMessage read = NewMessage(cls);
    try {
        const std::unique_ptr<TXmlDomDocument> dom = TXmlDomDocument::FromText(fuzz::Bytes(data + 1, size - 1));
        TXMLSerializer(*dom).Deserialize(*read.message);
    } catch (const Exception&) {
        return 0;
    }
    const QByteArray first = Written(*read.message);
    TMessage again = NewMessage(cls);
    const std::unique_ptr<TXmlDomDocument> dom = TXmlDomDocument::FromText(first);
    try {
        TXMLSerializer(*dom).Deserialize(*again.message);
    } catch (const Exception& e) {
        fuzz::Fail(QStringLiteral("a message we wrote is refused: ") + e.message());
    }
    if (Written(*again.message) != first)
        fuzz::Fail(QStringLiteral("a message reads otherwise once written: ") + QString::fromUtf8(first.left(2000)));
    return 0;
}
