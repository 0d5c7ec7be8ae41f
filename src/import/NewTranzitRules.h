#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/transit/TranzitCreation.h"
#include "documents/transit/TranzitUtils.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What the new transit document dialog decides apart from its widgets, for
// one transit kind and extended kind: the counter, the parties it presets,
// the recipients and format versions it offers, the checks of OK and the
// rows OK writes.
class TNewTranzitRules
{
public:
    TNewTranzitRules(TTranzitDocType kind, TDocTypeExt ext) : FKind(kind), FExt(ext) {}

    // FATCA_NUM for the FATCA questionnaire, TRZT_NUM for every other kind.
    QString CounterName() const;

    // The parties the kind sets; an empty code leaves the edit as it was.
    struct TPartyPreset
    {
        QString Originator;
        QString Recipient;
        // Both party edits disabled, keeping the preset, not required.
        bool Locked = false;
    };
    TPartyPreset PartyPreset() const;

    // The order type has format versions to choose.
    bool UsesVersions(const QString& orderType) const;
    // The kind's version list is kept (and required) but not shown.
    bool VersionHidden() const;
    // The active schema versions of the order type in the kind's family.
    QStringList Versions(const QString& orderType) const;
    // The version to select: the recipient's own, else the kind's default.
    QString DefaultVersion(const QString& recipientVersion) const;

    // The recipients the order type may go to (person_code, short_name, ...).
    QString RecipientSql(const QString& orderType) const;
    // The recipient's stored version in that lookup (mfun_version for RCI
    // orders); empty when the recipient is not there or has none.
    QString RecipientVersion(const QString& recipientSql, const QString& recipient) const;

    // An untyped document to one of the depository's units while they are
    // closed to them: on choosing (codes by pattern) and on OK (also the
    // service codes).
    static bool RefusedOnChoosing(const QString& orderType, const QString& recipient);
    static bool RefusedOnOk(const QString& orderType, const QString& recipient);

    // What OK needs filled in.
    struct TFields
    {
        QString OrderType;
        // The order type's name as the dialog shows it.
        QString OrderName;
        bool TypeFound = false;
        QString Number;
        QDate Date;
        QString Originator;
        QString Recipient;
        bool VersionsUsed = false;
        // The selected version; empty: none.
        QString Version;
    };
    // The reasons the fields cannot make a document, each followed by CR LF;
    // empty when they can. clearRecipient: the recipient is refused and goes.
    static QString Check(const TFields& fields, bool& clearRecipient);

    // The document and its current version, both or neither.
    TCreatedTranzitDoc Create(const TFields& fields) const;

private:
    TTranzitDocType FKind;
    TDocTypeExt FExt;
};
