/*
 * Converts between the texts held in the message bodies and the typed values their columns take,
 * and describes the body classes to the mapper. A date text is read from XML as it stands; the
 * DateTime accessor derives the local moment when the body is saved and rebuilds the text when it
 * is loaded. Each StaticClass builds its description on the first call and keeps it in a
 * function-local static. Family bases declare bare protected properties, to which the tables of
 * ISOMessageBodies.h give paths and columns, while TSN041Body and TAM021Body state theirs here.
 */
#include "documents/iso/ISOMessageBodies.h"

#include "documents/iso/IsoDateTimes.h"

#include <type_traits>

namespace {

// Every body is the element "Document", not required, stored in its message's row.
template <class T>
TRttiClassOf<T>& AsBody(TRttiClassOf<T>& builder)
{
    return builder.Attributes({NodeNameAttribute(QStringLiteral("Document")), ComplexTypeAttribute()});
}
// Lets a chain start from a temporary builder. Inside, the named parameter is an lvalue, so the
// call goes to the overload above and does not recurse. The returned reference is good only until
// the end of the full expression, so the result must be copied there, as the static info objects
// do.
template <class T>
TRttiClassOf<T>& AsBody(TRttiClassOf<T>&& builder)
{
    return AsBody(builder);
}

// The fields of a family base, as protected properties its members publish.
template <class T>
TRttiClassOf<T>& Fields(TRttiClassOf<T>& builder,
                        std::initializer_list<std::pair<const char*, QString std::type_identity_t<T>::*>> fields)
{
    // T is deduced from the builder alone, because type_identity_t keeps the member pointers out
    // of deduction; this lets callers pass plain braced pairs. The empty attribute list leaves
    // path, column and length to the tables.
    for (const auto& [name, member] : fields)
        builder.Property(QString::fromLatin1(name), member, {}, mvProtected);
    return builder;
}

// Takes pointers so that only the chosen text is copied. A text of blanks counts as given, since
// only isEmpty is tested; when all candidates are empty the result is an empty string. With "" and
// "X7" the answer is "X7".
QString FirstGiven(std::initializer_list<const QString*> candidates)
{
    for (const QString* c : candidates)
        if (!c->isEmpty())
            return *c;
    return {};
}

} // namespace

// --- TMeetingBody ---

QVariant TMeetingBody::GetDateTime() const
{
    return XsdDateTimeToLocalOrNull(MeetingDateTime);
}

// Overwrites the text, so an offset written in the message is not kept: on a workstation at UTC+3,
// local 12:00 becomes 09:00 UTC.
void TMeetingBody::SetDateTime(const QVariant& value)
{
    MeetingDateTime = VariantToXsdUtc(value);
}

// Accepts a text without a time of day, which GetDateTime answers with NULL: "2024-05-20" gives
// that date here.
QVariant TMeetingBody::GetDate() const
{
    return MeetingDateOf(MeetingDateTime);
}

// Writes to the same text as SetDateTime, so the later of the two calls wins and a time of day
// held before is lost.
void TMeetingBody::SetDate(const QVariant& value)
{
    MeetingDateTime = MeetingDateText(value);
}

// Both accessors work on MeetingDateTime. A table should publish just one of them, as the meeting
// tables do, or loading would set the text twice.
const TRttiClass& TMeetingBody::StaticClass()
{
    using T = TMeetingBody;
    static const TRttiClass info = [] {
        TRttiClassOf<T> builder(QStringLiteral("TMeetingBody"));
        AsBody(builder);
        Fields(builder, {{"NotifyID", &T::NotifyID}, {"Reference", &T::Reference}, {"MeetingDateTime", &T::MeetingDateTime},
                         {"NotifyType", &T::NotifyType}, {"MeetingClass", &T::MeetingClass},
                         {"IssuerCode", &T::IssuerCode}, {"Isin", &T::Isin}});
        builder
            .Accessor<QVariant>(
                QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
                [](T& o, const QVariant& v) { o.SetDateTime(v); }, {}, mvProtected)
            .Accessor<QVariant>(
                QStringLiteral("Date"), [](const T& o) { return o.GetDate(); },
                [](T& o, const QVariant& v) { o.SetDate(v); }, {}, mvProtected);
        return TRttiClass(builder);
    }();
    return info;
}

// --- TMeetingInstructionBody ---

QDateTime TMeetingInstructionBody::GetDateTime() const
{
    // Stricter than TMeetingBody's accessor: a malformed text raises here instead of becoming
    // NULL, so reading the DateTime property can fail.
    return XsdDateTimeToLocal(MeetingDateTime);
}

void TMeetingInstructionBody::SetDateTime(const QDateTime& local)
{
    MeetingDateTime = LocalDateTimeToXsdUtc(local);
}

// Runs for values from XML as well as from the database, since both reach the field through the
// accessor. "ABC#12" is kept as "ABC", and a text starting with "#" becomes empty.
void TMeetingInstructionBody::SetSecurityDescription(const QString& value)
{
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    FSecurityDescription = hash < 0 ? value : value.left(hash);
}

const TRttiClass& TMeetingInstructionBody::StaticClass()
{
    using T = TMeetingInstructionBody;
    // The builder is a named variable because Fields takes an lvalue; the lambda lets the static
    // be initialised in several statements.
    static const TRttiClass info = [] {
        TRttiClassOf<T> builder(QStringLiteral("TMeetingInstructionBody"));
        AsBody(builder);
        Fields(builder, {{"ID", &T::ID}, {"MeetingDateTime", &T::MeetingDateTime}, {"InstructionType", &T::InstructionType},
                         {"Classification", &T::Classification}, {"Reference", &T::Reference}, {"PartyID", &T::PartyID},
                         {"PartyName", &T::PartyName}, {"Isin", &T::Isin}, {"Security", &T::Security},
                         {"RelatedISONotifyType", &T::RelatedISONotifyType}});
        builder
            .Accessor<QDateTime>(
                QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
                [](T& o, const QDateTime& v) { o.SetDateTime(v); }, {}, mvProtected)
            .Accessor<QString>(
                QStringLiteral("SecurityDescription"), [](const T& o) { return o.GetSecurityDescription(); },
                [](T& o, const QString& v) { o.SetSecurityDescription(v); }, {}, mvProtected);
        return TRttiClass(builder);
    }();
    return info;
}

// --- processing notifications ---

QDateTime TSN041Body::GetDateTime() const
{
    return XsdDateTimeToLocal(EventTime);
}

void TSN041Body::SetDateTime(const QDateTime& local)
{
    EventTime = LocalDateTimeToXsdUtc(local);
}

// The two time properties divide the work: EventTime is mapped to XML but to no column, DateTime
// to the column reject_date but not to XML. Mapping either one to both sides would bypass the
// conversion or write the moment twice.
const TRttiClass& TSN041Body::StaticClass()
{
    using T = TSN041Body;
    static const TRttiClass info = AsBody(TRttiClassOf<T>(QStringLiteral("TSN041Body")))
        .Property(QStringLiteral("EventID"), &T::EventID,
                  {XMLPathAttribute(QStringLiteral("EvtInf/EvtCd")), ColumnAttribute(QStringLiteral("event_id")),
                   MaxLengthAttribute(4)})
        .Property(QStringLiteral("EventDescription"), &T::EventDescription,
                  {XMLPathAttribute(QStringLiteral("EvtInf/EvtDesc")), ColumnAttribute(QStringLiteral("event_description")),
                   MaxLengthAttribute(350)})
        .Property(QStringLiteral("EventTime"), &T::EventTime,
                  {XMLPathAttribute(QStringLiteral("EvtInf/EvtTm")), NotMappedAttribute()})
        .Accessor<QDateTime>(
            QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
            [](T& o, const QDateTime& v) { o.SetDateTime(v); },
            {XMLNotMappedAttribute(), ColumnAttribute(QStringLiteral("reject_date"))});
    return info;
}

// NULL for a text that does not parse lets a rejection with a bad or absent time still be read,
// where TSN041Body would raise.
QVariant TAM021Body::GetDateTime() const
{
    return XsdDateTimeToLocalOrNull(RejectDateTime);
}

void TAM021Body::SetDateTime(const QVariant& value)
{
    RejectDateTime = VariantToXsdUtc(value);
}

// Follows TSN041Body's split of raw text and converted column, but with a QVariant accessor,
// because the moment may be NULL.
const TRttiClass& TAM021Body::StaticClass()
{
    using T = TAM021Body;
    static const TRttiClass info = AsBody(TRttiClassOf<T>(QStringLiteral("TAM021Body")))
        .Property(QStringLiteral("LinkedMessageReference"), &T::LinkedMessageReference,
                  {XMLPathAttribute(QStringLiteral("RltdRef/Ref")), ColumnAttribute(QStringLiteral("linked_message_reference")),
                   MaxLengthAttribute(35)})
        .Property(QStringLiteral("RejectReason"), &T::RejectReason,
                  {XMLPathAttribute(QStringLiteral("Rsn/RjctgPtyRsn")), ColumnAttribute(QStringLiteral("reject_reason")),
                   MaxLengthAttribute(35)})
        .Property(QStringLiteral("ReasonDescription"), &T::ReasonDescription,
                  {XMLPathAttribute(QStringLiteral("Rsn/RsnDesc")),
                   ColumnAttribute(QStringLiteral("reject_reason_description")), MaxLengthAttribute(350)})
        .Property(QStringLiteral("RejectDateTime"), &T::RejectDateTime,
                  {XMLPathAttribute(QStringLiteral("Rsn/RjctnDtTm")), NotMappedAttribute()})
        .Accessor<QVariant>(
            QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
            [](T& o, const QVariant& v) { o.SetDateTime(v); },
            {XMLNotMappedAttribute(), ColumnAttribute(QStringLiteral("reject_date"))});
    return info;
}

// --- corporate actions ---

const TRttiClass& TCorpActionBody::StaticClass()
{
    using T = TCorpActionBody;
    // Plain texts only: this family has no date and no derived value, hence no accessors.
    static const TRttiClass info = [] {
        TRttiClassOf<T> builder(QStringLiteral("TCorpActionBody"));
        AsBody(builder);
        Fields(builder, {{"NotifyID", &T::NotifyID}, {"Reference", &T::Reference}, {"ActionType", &T::ActionType},
                         {"Voluntary", &T::Voluntary}, {"SecurityCode", &T::SecurityCode}, {"Isin", &T::Isin},
                         {"PaymentAgent", &T::PaymentAgent}});
        return TRttiClass(builder);
    }();
    return info;
}

QString TCorpActionInstructionBody::GetReference() const
{
    return FirstGiven({&Reference_1, &Reference_2});
}

// The tables that read the candidates fill the first from OptnNb/Cd and the second from OptnNb/Nb,
// so a code takes precedence over a number.
QString TCorpActionInstructionBody::GetActionOptionCode() const
{
    return FirstGiven({&ActionOptionCode_1, &ActionOptionCode_2});
}

// Picks one quantity and never adds them up: with SecurityCount_2 "1000" and SecurityCount_4 "5"
// the answer is "1000".
QString TCorpActionInstructionBody::GetSecurityCount() const
{
    return FirstGiven({&SecurityCount_1, &SecurityCount_2, &SecurityCount_3, &SecurityCount_4, &SecurityCount_5,
                       &SecurityCount_6});
}

// The order of this list decides the precedence, not the order in which the fields are declared.
QString TCorpActionInstructionBody::GetAcquirableSecurity() const
{
    return FirstGiven({&AcquirableSecurityIsin, &AcquirableSecurityCode, &AcquirableSecurityDesc});
}

const TRttiClass& TCorpActionInstructionBody::StaticClass()
{
    using T = TCorpActionInstructionBody;
    // A derived value: its getter, and the candidate a loaded value goes to.
    struct Derived
    {
        const char* name;
        QString (T::*getter)() const;
        // Has to be the candidate its getter tries first; otherwise a non-empty earlier candidate
        // would hide the value just loaded.
        QString T::*first;
    };
    static const TRttiClass info = [] {
        TRttiClassOf<T> builder(QStringLiteral("TCorpActionInstructionBody"));
        AsBody(builder);
        Fields(builder, {{"Reference_1", &T::Reference_1}, {"Reference_2", &T::Reference_2}, {"ActionType", &T::ActionType},
                         {"ActionOptionCode_1", &T::ActionOptionCode_1}, {"ActionOptionCode_2", &T::ActionOptionCode_2},
                         {"ActionOptionFlag", &T::ActionOptionFlag}, {"Isin", &T::Isin}, {"SecurityCode", &T::SecurityCode},
                         {"AccountCode", &T::AccountCode}, {"SecurityCount_1", &T::SecurityCount_1},
                         {"SecurityCount_2", &T::SecurityCount_2}, {"SecurityCount_3", &T::SecurityCount_3},
                         {"SecurityCount_4", &T::SecurityCount_4}, {"SecurityCount_5", &T::SecurityCount_5},
                         {"SecurityCount_6", &T::SecurityCount_6}, {"AcquirableSecurityCode", &T::AcquirableSecurityCode},
                         {"AcquirableSecurityIsin", &T::AcquirableSecurityIsin},
                         {"AcquirableSecurityDesc", &T::AcquirableSecurityDesc}, {"PaymentReference", &T::PaymentReference}});
        const Derived derived[] = {
            {"Reference", &T::GetReference, &T::Reference_1},
            {"ActionOptionCode", &T::GetActionOptionCode, &T::ActionOptionCode_1},
            {"SecurityCount", &T::GetSecurityCount, &T::SecurityCount_1},
            {"AcquirableSecurity", &T::GetAcquirableSecurity, &T::AcquirableSecurityIsin},
        };
        // The lambdas capture the member pointers by value, since the derived array is gone once
        // the description is built. The setter leaves the other candidates alone, so setting an
        // empty text makes the getter fall through to the next one.
        for (const Derived& d : derived)
            builder.Accessor<QString>(
                QString::fromLatin1(d.name), [getter = d.getter](const T& o) { return (o.*getter)(); },
                [first = d.first](T& o, const QString& v) { o.*first = v; }, {}, mvProtected);
        return TRttiClass(builder);
    }();
    return info;
}
