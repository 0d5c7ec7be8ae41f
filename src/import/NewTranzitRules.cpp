/*
 * Holds the decisions behind the new transit document dialog, derived from the transit kind and
 * the extended kind fixed at construction. For a chosen order type it gives the SQL of the
 * permitted recipients, the format versions and the one to preselect; RecipientVersion queries
 * that same SQL, and its answer is what DefaultVersion expects. Check gathers the reasons against
 * the filled fields, and Create turns those fields into a document. Create does not repeat the
 * checks, so Check has to come first.
 */
#include "import/NewTranzitRules.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/transit/TranzitRecipients.h"

#include <memory>

namespace {

const char kUntyped[] = "KVB0STND";

bool IsCreditKind(TTranzitDocType kind)
{
    return kind == ttCrediLetter || kind == ttCrediForm || kind == ttCrediMark;
}

// Blanks around the type and its letter case are ignored, so " kvb0stnd " counts as untyped as
// well.
bool IsUntyped(const QString& orderType)
{
    return orderType.trimmed().toUpper() == QLatin1String(kUntyped);
}

// Deponents and registrars; the depository's units only while untyped
// documents may go to them.
QString PersonsSql(bool excludeUnits)
{
    // The case expressions have no else, so a person who is not a registrar gets NULL versions.
    // RecipientVersion then comes back empty and DefaultVersion falls to the kind's own default.
    QString sql = QStringLiteral("select\r\n  person_code,\r\n  short_name,\r\n  case\r\n    when is_registrator = 'Y' "
                                 "then version\r\n  end as version,\r\n  case\r\n    when is_registrator = 'Y' then "
                                 "mfun_version\r\n  end as mfun_version\r\nfrom\r\n  persons\r\nwhere\r\n  (Is_Deponent = "
                                 "'Y'\r\n  or is_registrator = 'Y') ");
    // The condition is appended after the bracketed or. Without those brackets it would bind to
    // the registrars alone and let deponents with such codes through.
    if (excludeUnits)
        sql += QStringLiteral("\r\n  and upper(person_code) not like 'KVB%' and upper(person_code) not like '%R0000000000'");
    return sql;
}

QString RegistrarsSql()
{
    // The own participant is added to the registrars with blank versions, which again leads to the
    // kind's default version.
    return QStringLiteral("select\r\n  person_code,\r\n  short_name,\r\n  version,\r\n  mfun_version\r\nfrom\r\n  "
                          "q_registrators\r\nwhere\r\n  SEDPARTICIPANT = 'Y'\r\nunion\r\nselect\r\n  q_persons.person_code,\r\n"
                          "  q_persons.short_name,\r\n  '' as version,\r\n  '' as mfun_version\r\nfrom\r\n  q_persons\r\n"
                          "  join q_own_code on q_own_code.OWN_CODE = q_persons.person_code");
}

} // namespace

QString TNewTranzitRules::CounterName() const
{
    return FKind == ttAnketaFATCA ? QStringLiteral("FATCA_NUM") : QStringLiteral("TRZT_NUM");
}

TNewTranzitRules::TPartyPreset TNewTranzitRules::PartyPreset() const
{
    // A kind without a branch below returns the empty preset. The credit kinds alone fill both
    // sides and lock them; the other branches set just the recipient.
    TPartyPreset preset;
    if (IsCreditKind(FKind)) {
        preset.Originator = GetOwnCode();
        preset.Recipient = GetControlVar(QStringLiteral("SYS"), QStringLiteral("ORGANIZER_CODE"), QString(), true,
                                         QStringLiteral("KVB000MOS000"));
        preset.Locked = true;
    } else if (FKind == ttDealsInfo) {
        preset.Recipient = GetOwnCode();
    } else if (FKind == ttExtractForFK) {
        preset.Recipient = QStringLiteral("TRROSKAZNA01");
    } else if (FKind == ttAnketaFATCA) {
        preset.Recipient = QStringLiteral("KVB000000000");
    }
    return preset;
}

bool TNewTranzitRules::UsesVersions(const QString& orderType) const
{
    static const QStringList rci{QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02"), QStringLiteral("4RESTR08")};
    static const QStringList versioned{QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02"), QStringLiteral("4RESTR08"),
                                       QStringLiteral("4RESTR47"), QStringLiteral("4RESTR48"), QStringLiteral("2200"),
                                       QStringLiteral("2204"),     QStringLiteral("2001"),     QStringLiteral("2212"),
                                       QStringLiteral("5RESTR10"), QStringLiteral("5RESTR20"), QStringLiteral("4RESTR39")};
    // The extended kind narrows the list: 4RESTR47 has versions in general, but under dteRCI it
    // has none, because just the three types of the short list count there.
    return (FExt == dteRCI ? rci : versioned).contains(orderType.trimmed().toUpper());
}

bool TNewTranzitRules::VersionHidden() const
{
    return IsCreditKind(FKind) || FKind == ttDealsInfo;
}

QStringList TNewTranzitRules::Versions(const QString& orderType) const
{
    // The transit kind is tested before the extended kind, so a credit kind keeps CREDI_DEAL even
    // under dteRCI. PARTAD remains when no branch applies.
    QString family = QStringLiteral("PARTAD");
    if (IsCreditKind(FKind))
        family = QStringLiteral("CREDI_DEAL");
    else if (FKind == ttDealsInfo)
        family = QStringLiteral("SPVB_REPO");
    else if (FExt == dteRCI)
        family = QStringLiteral("PARTAD_RCI");
    QStringList versions;
    GetActiveSchemaVersions(orderType.trimmed(), versions, family);
    return versions;
}

QString TNewTranzitRules::DefaultVersion(const QString& recipientVersion) const
{
    // A version stored for the recipient wins over the default of the kind; blanks alone count as
    // none.
    if (!recipientVersion.trimmed().isEmpty())
        return recipientVersion.trimmed();
    switch (FKind) {
    case ttCrediLetter:
    case ttCrediForm:
    case ttCrediMark:
        return QStringLiteral("2.0");
    case ttDealsInfo:
        return QStringLiteral("1.0");
    default:
        return PartadVersionToText(FExt == dteRCI ? pvFRCI_08_02 : pv1_2);
    }
}

QString TNewTranzitRules::RecipientSql(const QString& orderType) const
{
    const QString type = orderType.trimmed().toUpper();
    // A voting document goes to a registrar, whatever its order type.
    if (FExt == dteStndVotingDoc)
        return RegistrarsSql();
    // Both cases list persons, but the units are left out just for the untyped one, and then only
    // while they are closed to it. For 5RESTR20 the units stay in the list.
    if (type == QLatin1String("5RESTR20") || IsUntyped(type))
        return PersonsSql(IsUntyped(type) && !UntypedToDepositoryAllowed());
    // An empty type skips the category lookup and falls through to the deponents.
    if (!type.isEmpty() && IsOrderTypeInCategories({QStringLiteral("POG"), QStringLiteral("RDC")}, type))
        return RegistrarsSql();
    return QStringLiteral("select * from q_deponents");
}

// The lookup is embedded as a subquery, so recipientSql must be a complete select that exposes
// person_code. It is pasted in as text and should come from RecipientSql; the recipient itself
// goes in as a parameter.
QString TNewTranzitRules::RecipientVersion(const QString& recipientSql, const QString& recipient) const
{
    if (recipient.trimmed().isEmpty())
        return QString();
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from (%1) q where q.person_code = :P0").arg(recipientSql), {recipient.trimmed()},
        {ftString});
    const QString column = FExt == dteRCI ? QStringLiteral("mfun_version") : QStringLiteral("version");
    // The column is looked for before it is read, since the lookups differ in their columns and
    // one of them selects whatever its view offers.
    if (rows->Eof() || !rows->FindField(column))
        return QString();
    return rows->FBNS(column).trimmed();
}

bool TNewTranzitRules::RefusedOnChoosing(const QString& orderType, const QString& recipient)
{
    return IsUntyped(orderType) && !UntypedToDepositoryAllowed() && IsDepositoryUnitCode(recipient, false);
}

bool TNewTranzitRules::RefusedOnOk(const QString& orderType, const QString& recipient)
{
    return IsUntyped(orderType) && !UntypedToDepositoryAllowed() && IsDepositoryUnitCode(recipient, true);
}

QString TNewTranzitRules::Check(const TFields& fields, bool& clearRecipient)
{
    QString reasons;
    if (fields.Originator.trimmed().isEmpty())
        reasons += QStringLiteral(" - Не указан отправитель документа\r\n");
    if (fields.Recipient.trimmed().isEmpty())
        reasons += QStringLiteral(" - Не указан получатель документа\r\n");
    // A version is demanded only when the type uses them. The text is tested untrimmed, unlike the
    // two parties above.
    if (fields.VersionsUsed && fields.Version.isEmpty())
        reasons += QStringLiteral(" - Не указана версия документа\r\n");
    if (!fields.TypeFound)
        reasons += QStringLiteral(" - Неправильный код операции\r\n");
    // The flag is set on each call, so the caller need not initialise it. A refusal both clears
    // the recipient and adds a reason, which keeps OK from going through.
    clearRecipient = RefusedOnOk(fields.OrderType, fields.Recipient);
    if (clearRecipient)
        reasons += QStringLiteral(" - Отправка нетипизированных документов подразделениям КВБ отключена\r\n");
    return reasons;
}

TCreatedTranzitDoc TNewTranzitRules::Create(const TFields& fields) const
{
    TNewTranzitDoc doc;
    doc.Number = fields.Number;
    // The date travels as text; an invalid QDate gives an empty string here.
    doc.DateText = fields.Date.toString(QStringLiteral("dd.MM.yyyy"));
    doc.OrderType = fields.OrderType.trimmed();
    doc.OriginatorCode = fields.Originator.trimmed();
    doc.RecipientCode = fields.Recipient.trimmed();
    doc.RecipientEnvelope = FExt != dteStndVotingDoc;
    doc.WithFormatVersion = fields.VersionsUsed;
    if (fields.VersionsUsed) {
        doc.FormatVersion = fields.Version;
        // The order type's name becomes the document code just for these two types under dteRCI;
        // other versioned documents leave DocCode unset.
        if (FExt == dteRCI
            && (doc.OrderType == QLatin1String("4RESTR01") || doc.OrderType == QLatin1String("4RESTR02")))
            doc.DocCode = fields.OrderName;
    } else if (FExt == dteStndVotingDoc) {
        // This subject is reached only when no versions are used; a voting document with versions
        // takes the branch above and gets no subject here.
        doc.Subject = QStringLiteral("CA_Instr__");
    }
    return CreateTranzitDoc(doc);
}
