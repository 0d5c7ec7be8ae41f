/*
 * Keeps an object's properties in a hash by tag and gives typed access to them. The typed getters
 * and setters go through the virtual ReadProp and WriteProp, so a derived class that overrides
 * these changes what they all see. Server failures end in Fail, which records the error, has it
 * logged and raises it as EMAPIError.
 */
#include "exchange/mail/MAPIEntity.h"

#include "exchange/mail/MapiDefs.h"

TMAPIEntity::TMAPIEntity(TMAPIEntityKind kind) : FEntityKind(kind) {}

TMAPIEntity::~TMAPIEntity() = default;

QString TMAPIEntity::GetDisplayName() const { return GetStringProp(PR_DISPLAY_NAME); }

QVariant TMAPIEntity::ReadProp(quint32 tag) const
{
    // A written PR_ENTRYID wins over the object's own id. An empty id counts as absent, not as an
    // empty value.
    if (tag == PR_ENTRYID && !FProps.contains(tag))
        return FEntryID.isEmpty() ? QVariant() : QVariant(FEntryID);
    return FProps.value(tag);
}

void TMAPIEntity::WriteProp(quint32 tag, const QVariant& value) { FProps.insert(tag, value); }

QDateTime TMAPIEntity::GetTimeProp(quint32 tag) const
{
    const QDateTime time = ReadProp(tag).toDateTime();
    return time.isValid() ? time.toLocalTime() : QDateTime();
}

bool TMAPIEntity::GetBooleanProp(quint32 tag) const
{
    const QVariant value = ReadProp(tag);
    // Going through a number lets both kinds of writer agree: true reads as 1, and a long of 2 is
    // true as well.
    return value.isValid() && value.toLongLong() != 0;
}

QByteArray TMAPIEntity::GetEntryIDProp(quint32 tag) const { return ReadProp(tag).toByteArray(); }

void TMAPIEntity::SetStringProp(quint32 tag, const QString& value) { WriteProp(tag, value); }

void TMAPIEntity::SetBooleanProp(quint32 tag, bool value) { WriteProp(tag, value); }

void TMAPIEntity::SetLongProp(quint32 tag, qint32 value) { WriteProp(tag, value); }

void TMAPIEntity::SetEntryIDProp(quint32 tag, const QByteArray& value) { WriteProp(tag, value); }

qint32 TMAPIEntity::GetLongProp(quint32 tag) const { return ReadProp(tag).toInt(); }

QString TMAPIEntity::GetStringProp(quint32 tag) const { return ReadProp(tag).toString(); }

std::unique_ptr<TMAPIEntity> TMAPIEntity::GetParent() const { return nullptr; }

void TMAPIEntity::SaveChanges(int) {}

void TMAPIEntity::Fail(const EMailError& e, const QString& component, const QString& context)
{
    TMAPIErrorInfo info;
    info.lpszError = e.message();
    info.lpszComponent = component;
    // Must be stored before CheckMAPIError, which fetches it back through GetLastError; otherwise
    // the report would use an older error or the short form.
    FLastError = info;
    CheckMAPIError(MAPIResultOf(e), this, context);
    // CheckMAPIError throws for negative results only; this throw keeps the [[noreturn]] promise
    // should it ever return.
    throw EMAPIError(MAPIErrorText(MAPIResultOf(e), info, context), MAPIResultOf(e));
}

HRESULT MAPIResultOf(const EMailError& e)
{
    // The first match decides, and dynamic_cast also accepts derived classes, so the order of the
    // tests matters; whatever matches none becomes MAPI_E_CALL_FAILED.
    if (dynamic_cast<const EMailLoginError*>(&e))
        return MAPI_E_LOGON_FAILED;
    if (dynamic_cast<const EMailConnectError*>(&e) || dynamic_cast<const EMailTLSError*>(&e))
        return MAPI_E_NETWORK_ERROR;
    return MAPI_E_CALL_FAILED;
}
