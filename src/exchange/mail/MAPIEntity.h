#pragma once

#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MailErrors.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

// The base of the mail store's objects (stores, folders, messages,
// attachments, the mail user): a kind, an entry id, typed property access by
// the tags of MapiDefs.h, and the last failure of a server call.

enum class TMAPIEntityKind { meNone, meFolder, meMsgStore, meMessage, meAttach, meSession, meMailUser };
enum class TMessageImportance { miLow, miNormal, miHigh };

class TMAPIEntity : public IMAPIErrorSource
{
public:
    explicit TMAPIEntity(TMAPIEntityKind kind);
    ~TMAPIEntity() override;
    TMAPIEntity(const TMAPIEntity&) = delete;
    TMAPIEntity& operator=(const TMAPIEntity&) = delete;

    TMAPIEntityKind EntityKind() const { return FEntityKind; }
    void SetEntityKind(TMAPIEntityKind kind) { FEntityKind = kind; }
    // The object's identity in its store; empty for what the store does not hold yet.
    const QByteArray& EntryID() const { return FEntryID; }
    int SizeOfEntryID() const { return int(FEntryID.size()); }
    QString DisplayName() const { return GetDisplayName(); }
    // A number for the caller's use.
    qint32 Tag() const { return FTag; }
    void SetTag(qint32 value) { FTag = value; }

    // PR_DISPLAY_NAME.
    virtual QString GetDisplayName() const;
    // A time property in local time; invalid when absent.
    QDateTime GetTimeProp(quint32 tag) const;
    // True when the property is set and not zero.
    bool GetBooleanProp(quint32 tag) const;
    // A binary property; empty when absent.
    QByteArray GetEntryIDProp(quint32 tag) const;
    void SetStringProp(quint32 tag, const QString& value);
    void SetBooleanProp(quint32 tag, bool value);
    void SetLongProp(quint32 tag, qint32 value);
    void SetEntryIDProp(quint32 tag, const QByteArray& value);
    // 0 when absent.
    qint32 GetLongProp(quint32 tag) const;
    // Empty when absent.
    QString GetStringProp(quint32 tag) const;
    // The folder above; nothing here (mailboxes are read flat).
    virtual std::unique_ptr<TMAPIEntity> GetParent() const;
    // Keeps the changes: every change is kept with the object already, so nothing is done.
    virtual void SaveChanges(int Flags);

    std::optional<TMAPIErrorInfo> GetLastError() const override { return FLastError; }

protected:
    // The property's value, an invalid variant when absent: what was written
    // to the object first, then what the kind knows of itself.
    virtual QVariant ReadProp(quint32 tag) const;
    // Keeps a written value with the object.
    virtual void WriteProp(quint32 tag, const QVariant& value);
    void SetEntryID(QByteArray id) { FEntryID = std::move(id); }
    bool HasWritten(quint32 tag) const { return FProps.contains(tag); }

    // Runs a call to a server of the component ("IMAP", "SMTP"): a mail error is
    // kept as the object's last error and reported in the long form with the
    // context, which raises EMAPIError.
    template <class Call>
    decltype(auto) ServerCall(const QString& component, const QString& context, Call&& call)
    {
        try {
            return std::forward<Call>(call)();
        } catch (const EMailError& e) {
            Fail(e, component, context);
        }
    }
    [[noreturn]] void Fail(const EMailError& e, const QString& component, const QString& context);

private:
    TMAPIEntityKind FEntityKind;
    QByteArray FEntryID;
    qint32 FTag = 0;
    QHash<quint32, QVariant> FProps;
    std::optional<TMAPIErrorInfo> FLastError;
};

// The result code a mail error stands for.
HRESULT MAPIResultOf(const EMailError& e);
