/*
 * Describes the shared header, message and document base classes to the ORM and XML layer. Each
 * StaticClass builds its description once, on first use, and returns the same object from then on;
 * the header also converts its creation moment between XML text and local time.
 */
#include "documents/iso/ISONotifications.h"

#include "documents/iso/IsoDateTimes.h"

QDateTime TISOMessageHeader::GetDateTime() const
{
    return XsdDateTimeToLocal(CreDt);
}

void TISOMessageHeader::SetDateTime(const QDateTime& local)
{
    CreDt = LocalDateTimeToXsdUtc(local);
}

const TRttiClass& TISOMessageHeader::StaticClass()
{
    using T = TISOMessageHeader;
    // DateTime is a second view of CreDt, so it is kept out of the XML, which carries that moment
    // only as the CreDt text. The other properties take their place from paths below AppHdr.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TISOMessageHeader"))
        .Attributes({NodeNameAttribute(QStringLiteral("AppHdr")), ComplexTypeAttribute()})
        .Property(QStringLiteral("Sender"), &T::Sender, {XMLPathAttribute(QStringLiteral("Fr/OrgId/Id/OrgId/Othr/Id"))})
        .Property(QStringLiteral("Receiver"), &T::Receiver, {XMLPathAttribute(QStringLiteral("To/OrgId/Id/OrgId/Othr/Id"))})
        .Property(QStringLiteral("BizMsgIdr"), &T::BizMsgIdr, {XMLPathAttribute(QStringLiteral("BizMsgIdr"))})
        .Property(QStringLiteral("MsgDefIdr"), &T::MsgDefIdr, {XMLPathAttribute(QStringLiteral("MsgDefIdr"))})
        .Property(QStringLiteral("BizSvc"), &T::BizSvc, {XMLPathAttribute(QStringLiteral("BizSvc"))})
        .Property(QStringLiteral("CreDt"), &T::CreDt, {XMLPathAttribute(QStringLiteral("CreDt"))})
        .Property(QStringLiteral("RelatedNotifyType"), &T::RelatedNotifyType,
                  {XMLPathAttribute(QStringLiteral("Rltd/MsgDefIdr"))})
        .Property(QStringLiteral("RelatedBizMsgIdr"), &T::RelatedBizMsgIdr,
                  {XMLPathAttribute(QStringLiteral("Rltd/BizMsgIdr"))})
        .Accessor<QDateTime>(
            QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
            [](T& o, const QDateTime& v) { o.SetDateTime(v); }, {XMLNotMappedAttribute()});
    return info;
}

const TRttiClass& TISOMessage::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TISOMessage>(QStringLiteral("TISOMessage"));
    return info;
}

const TRttiClass& TISODocument::StaticClass()
{
    // ID is declared without a key here, because the key column differs by branch; TISODocumentOf
    // declares it again with tranzit_doc_id or doc_id.
    static const TRttiClass info =
        TRttiClassOf<TISODocument>(QStringLiteral("TISODocument")).Property(QStringLiteral("ID"), &TISODocument::ID);
    return info;
}

void isodetail::WrongDocumentClass(const TRttiClass& expected, const TOrmObject* given)
{
    // A null entity has no class to name, so the text says nil for it.
    throw EAssertionFailed(QStringLiteral("Документ ISO 20022 связывается с %1, а не с %2")
                               .arg(expected.Name, given ? given->ClassType().Name : QStringLiteral("nil")));
}
