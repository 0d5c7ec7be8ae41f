/*
 * Defines the body classes that carry an ISO 20022 message between its XML and its database row.
 * Fields keep the XML text; where a column needs another form, the text has the column "-" and a
 * converting accessor with the path "-" is stored in its place. Saving reads the accessor, loading
 * sets it, and it writes back into the field. In a TPropertyRow the property name is followed by
 * the path, the column and, where given, the length; a null path leaves the one set by the parent
 * table. The aliases at the end join each table to its base, so names in rows must match the
 * properties declared in StaticClass.
 */
#pragma once

#include "documents/iso/ISONotifications.h"

#include <QVariant>

#include <array>

// The body classes of the transit and order messages. Every body is the
// element "Document" (not required) and a complex type. They form families: a
// family's base holds the fields (declared as protected properties) and the
// accessors that convert them; each member publishes only the properties it
// reads, with its own paths, columns and lengths, from a table.

// Meeting bodies: notifications, cancellations, instruction statuses, results.
class TMeetingBody : public TOrmObject
{
    ZELT_MAPPED_CLASS(TMeetingBody, TOrmObject)
public:
    // Stored as notify_id by all the meeting tables; kND005 alone gives it no path, so there it
    // has to be set by other means than the XML.
    QString NotifyID;
    // Taken from the MtgId element in each meeting table, with a length of 16, shorter than the 35
    // of the instruction bodies.
    QString Reference;
    // The one source of both DateTime and Date. No meeting table gives it a column, so after
    // loading it holds the text rebuilt by whichever accessor was published.
    QString MeetingDateTime;
    // The column is action_type in kMeetingNotification and notify_type in the other meeting
    // tables; the length is 35, in kND005 4.
    QString NotifyType;
    QString MeetingClass;
    // Published by kMeetingNotification and kCA012 only; in the other members it is not mapped and
    // stays as the code leaves it.
    QString IssuerCode;
    // Only kMeetingNotification maps it.
    QString Isin;

    // DateTime: MeetingDateTime as the workstation's local time, NULL when it is
    // no XML Schema dateTime; set: the local moment in UTC, empty for NULL.
    QVariant GetDateTime() const;
    // Changes MeetingDateTime itself, so a later GetDate sees the new moment too.
    void SetDateTime(const QVariant& value);
    // Date (the notification of a meeting): the meeting's date, read as an XML
    // Schema date or dateTime or in the program's date form, NULL otherwise; set:
    // the date in XML Schema form, empty for NULL.
    QVariant GetDate() const;
    // Leaves MeetingDateTime without a time of day, so GetDateTime afterwards answers NULL.
    void SetDate(const QVariant& value);
};

// Meeting instruction bodies (voting instructions and requests for a meeting).
class TMeetingInstructionBody : public TOrmObject
{
    ZELT_MAPPED_CLASS(TMeetingInstructionBody, TOrmObject)
public:
    // Read from XML in the CA branch only; the ND004 branch marks its path "-". The column is
    // instruction_id in the transit variants and notify_ident in the order ones.
    QString ID;
    // The ND004 tables publish neither this nor DateTime, so in those bodies it is untouched by
    // reading and loading, and GetDateTime gives an invalid value while it is empty.
    QString MeetingDateTime;
    // Four characters in each variant, as instruction_type for transit and action_type for orders.
    QString InstructionType;
    QString Classification;
    QString Reference;
    QString PartyID;
    // Has no path in the ND004 branch, yet both of its variants store it, so its value there does
    // not come from the message.
    QString PartyName;
    QString Isin;
    // Stored as security_code by the transit variants; the order variants give it the column "-"
    // and keep only the ISIN and the description.
    QString Security;
    // The replaced request's identifier (requests for a meeting only).
    QString RelatedISONotifyType;

    // MeetingDateTime as the workstation's local time (invalid when empty); a
    // text that is no XML Schema dateTime raises EConvertError.
    QDateTime GetDateTime() const;
    // MeetingDateTime becomes the local moment in UTC.
    void SetDateTime(const QDateTime& local);
    // Refers to the member, so the reference lives no longer than the body and shows later
    // changes; the mapped accessor returns a copy.
    const QString& GetSecurityDescription() const { return FSecurityDescription; }
    // Keeps the text before the first "#" (all of a text without one).
    void SetSecurityDescription(const QString& value);

private:
    // Private, unlike the other fields, so that each value passes through the setter and its cut
    // at "#".
    QString FSecurityDescription;
};

// System event notifications (2ADMI041, 2ADMI042).
class TSN041Body : public TOrmObject
{
    ZELT_MAPPED_CLASS(TSN041Body, TOrmObject)
public:
    QString EventID;
    QString EventDescription;
    // The XML side of the event's moment; the database sees only DateTime, in the column
    // reject_date.
    QString EventTime;

    // EventTime as for TMeetingInstructionBody's DateTime.
    QDateTime GetDateTime() const;
    // Replaces EventTime with UTC text, so the form the message used is not kept.
    void SetDateTime(const QDateTime& local);
};

// Message rejections (2ADMI021).
class TAM021Body : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAM021Body, TOrmObject)
public:
    // Comes from RltdRef/Ref and holds at most 35 characters.
    QString LinkedMessageReference;
    QString RejectReason;
    QString ReasonDescription;
    // Kept as text so that a value that does not parse is still held as received, although
    // DateTime answers NULL for it.
    QString RejectDateTime;

    // RejectDateTime as for TMeetingBody's DateTime (NULL when it does not parse).
    QVariant GetDateTime() const;
    // A NULL value empties RejectDateTime, so a row without a date loads without raising.
    void SetDateTime(const QVariant& value);
};

// Corporate-action notification bodies.
class TCorpActionBody : public TOrmObject
{
    ZELT_MAPPED_CLASS(TCorpActionBody, TOrmObject)
public:
    // Mapped by two tables: from NtfctnTp in kCA311 and from CxlRsnCd in kCA391.
    QString NotifyID;
    // Mapped by each table of the family except kSM014, from CorpActnEvtId.
    QString Reference;
    // The event type's code, save in kCA381, where it is the narrative type (NrrtvTp/Cd); kSM014
    // does not map it.
    QString ActionType;
    // Only kCA311, kCA391, kND001 and kND002 map it, from the MndtryVlntryEvtTp code.
    QString Voluntary;
    QString SecurityCode;
    QString Isin;
    // The agent's name, mapped by kCA311 and kCA391 only.
    QString PaymentAgent;
};

// Corporate-action instruction bodies. The derived values are the first
// non-empty text of their candidates (not read from XML); the mapper stores
// them, and a value it loads back is kept in the first candidate, so that a
// loaded body saves what it loaded.
class TCorpActionInstructionBody : public TOrmObject
{
    ZELT_MAPPED_CLASS(TCorpActionInstructionBody, TOrmObject)
public:
    // Stored directly as corp_action_reference by all four instruction tables.
    QString Reference_1;
    QString Reference_2;
    QString ActionType;
    // Filled from OptnNb/Cd when read, and with the stored code when loaded, whichever candidate
    // that code came from.
    QString ActionOptionCode_1;
    QString ActionOptionCode_2;
    // Has no path in kSM131, so for that message it is stored and loaded but not exchanged through
    // XML.
    QString ActionOptionFlag;
    QString Isin;
    // Up to 35 characters here, against 12 in the notification bodies.
    QString SecurityCode;
    QString AccountCode;
    // In kCA331 and kCA401 numbers 1 to 3 are the unit, face amount and amortised value of
    // InstdQty, and 4 to 6 the same for QtyToRcv, so an instructed quantity is preferred to one to
    // receive. None has a column of its own: SecurityCount is what goes to the column unit, and a
    // loaded value returns to this field.
    QString SecurityCount_1;
    QString SecurityCount_2;
    QString SecurityCount_3;
    QString SecurityCount_4;
    QString SecurityCount_5;
    QString SecurityCount_6;
    // Tried after the ISIN and before the description. Only kCA331 maps the three
    // acquirable-security candidates, each without a column.
    QString AcquirableSecurityCode;
    QString AcquirableSecurityIsin;
    QString AcquirableSecurityDesc;
    // Mapped by kCA382 alone, from the message's supplementary data.
    QString PaymentReference;

    // Reference_1, else Reference_2.
    QString GetReference() const;
    // ActionOptionCode_1, else ActionOptionCode_2.
    QString GetActionOptionCode() const;
    // SecurityCount_1 .. SecurityCount_6, the first one given.
    QString GetSecurityCount() const;
    // The acquirable security's ISIN, else its code, else its description.
    QString GetAcquirableSecurity() const;
};

namespace isobodies {

// --- meeting bodies ---

inline constexpr TPropertyRow kMeetingNotification[] = {
    {"NotifyID", "MtgNtfctn/Id/Id", "notify_id", 35},
    {"Reference", "MtgNtfctn/Mtg/MtgId", "reference", 16},
    {"MeetingDateTime", "MtgNtfctn/MtgDtls/DtAndTm/Dt", "-"},
    {"DateTime", "-", "action_date"},
    {"NotifyType", "MtgNtfctn/Mtg/Tp", "action_type", 35},
    {"MeetingClass", "MtgNtfctn/Mtg/Clssfctn/Cd", "action_class", 35},
    {"IssuerCode", "MtgNtfctn/Issr/Id/PrtryId/Id", "issuer_code", 12},
    {"Isin", "MtgNtfctn/Scty/Id/Id/ISIN", "isin", 12},
};
// Reads the same elements as kMeetingNotification, apart from the ISIN, but into notify_ columns.
// It publishes Date instead of DateTime, so a meeting given by date alone is stored and not turned
// into NULL.
inline constexpr TPropertyRow kCA012[] = {
    {"NotifyID", "MtgNtfctn/Id/Id", "notify_id", 35},
    {"Reference", "MtgNtfctn/Mtg/MtgId", "reference", 16},
    {"MeetingDateTime", "MtgNtfctn/MtgDtls/DtAndTm/Dt", "-"},
    {"Date", "-", "notify_date"},
    {"NotifyType", "MtgNtfctn/Mtg/Tp", "notify_type", 35},
    {"MeetingClass", "MtgNtfctn/Mtg/Clssfctn/Cd", "notify_class", 35},
    {"IssuerCode", "MtgNtfctn/Issr/Id/PrtryId/Id", "issuer_code", 12},
};
// NotifyID and Reference are both read from MtgRef/MtgId, the first with length 35 and the second
// with 16. The moment comes from MtgDtAndTm and is stored through DateTime as notify_date.
inline constexpr TPropertyRow kCA021[] = {
    {"NotifyID", "MtgCxl/MtgRef/MtgId", "notify_id", 35},
    {"Reference", "MtgCxl/MtgRef/MtgId", "reference", 16},
    {"MeetingDateTime", "MtgCxl/MtgRef/MtgDtAndTm", "-"},
    {"DateTime", "-", "notify_date"},
    {"NotifyType", "MtgCxl/MtgRef/Tp", "notify_type", 35},
    {"MeetingClass", "MtgCxl/MtgRef/Clssfctn/Cd", "notify_class", 35},
};
// The identifier is the message's own Id/Id, while the reference, moment, type and class describe
// the meeting and come from MtgRef.
inline constexpr TPropertyRow kCA061[] = {
    {"NotifyID", "MtgInstrSts/Id/Id", "notify_id", 35},
    {"Reference", "MtgInstrSts/MtgRef/MtgId", "reference", 16},
    {"MeetingDateTime", "MtgInstrSts/MtgRef/MtgDtAndTm", "-"},
    {"DateTime", "-", "notify_date"},
    {"NotifyType", "MtgInstrSts/MtgRef/Tp", "notify_type", 35},
    {"MeetingClass", "MtgInstrSts/MtgRef/Clssfctn/Cd", "notify_class", 35},
};
// Same properties, columns and lengths as kCA061; only the root element differs, so a change to
// the columns of one probably concerns the other.
inline constexpr TPropertyRow kCA082[] = {
    {"NotifyID", "MtgRsltDssmntn/Id/Id", "notify_id", 35},
    {"Reference", "MtgRsltDssmntn/MtgRef/MtgId", "reference", 16},
    {"MeetingDateTime", "MtgRsltDssmntn/MtgRef/MtgDtAndTm", "-"},
    {"DateTime", "-", "notify_date"},
    {"NotifyType", "MtgRsltDssmntn/MtgRef/Tp", "notify_type", 35},
    {"MeetingClass", "MtgRsltDssmntn/MtgRef/Clssfctn/Cd", "notify_class", 35},
};
// NotifyID has a column but no path: reading the XML does not set it, and it is not written there.
// Type and class are limited to 4 characters, unlike the 35 of the other meeting tables.
inline constexpr TPropertyRow kND005[] = {
    {"NotifyID", "-", "notify_id", 35},
    {"Reference", "RqstMtgSts/MtgRef/MtgId", "reference", 16},
    {"MeetingDateTime", "RqstMtgSts/MtgRef/MtgDtAndTm", "-"},
    {"DateTime", "-", "notify_date"},
    {"NotifyType", "RqstMtgSts/MtgRef/Tp", "notify_type", 4},
    {"MeetingClass", "RqstMtgSts/MtgRef/Clssfctn/Cd", "notify_class", 4},
};

// --- meeting instruction bodies: two branches fix the paths, their transit
// and order variants give the columns ---

inline constexpr TPropertyRow kMeetingInstructionCA[] = {
    {"ID", "MtgInstr/Id/Id"},
    {"MeetingDateTime", "MtgInstr/MtgRef/MtgDtAndTm", "-"},
    {"DateTime", "-"},
    {"InstructionType", "MtgInstr/MtgRef/Tp"},
    {"Reference", "MtgInstr/MtgRef/MtgId", "reference", 35},
    {"Classification", "MtgInstr/MtgRef/Clssfctn/Cd"},
    {"PartyID", "MtgInstr/InstgPty/PrtryId/Id"},
    {"PartyName", "MtgInstr/InstgPty/NmAndAdr/Nm"},
    {"Isin", "MtgInstr/SctyId/Id/ISIN"},
    {"Security", "MtgInstr/SctyId/Id/OthrId/Id"},
    {"SecurityDescription", "MtgInstr/SctyId/Desc"},
};
// Gives paths only; the columns come from the Tranzit and Order tables below. It has no date rows,
// and adds RelatedISONotifyType, read from the reference to the request being replaced.
inline constexpr TPropertyRow kMeetingInstructionND004[] = {
    {"ID", "-"},
    {"InstructionType", "RqstMtg/Mtg/Tp"},
    {"Reference", "RqstMtg/Mtg/MtgId"},
    {"Classification", "RqstMtg/Mtg/Clssfctn/Cd"},
    {"PartyID", "RqstMtg/InstgPty/PrtryId/Id"},
    {"PartyName", "-"},
    {"Isin", "RqstMtg/Scty/Id/ISIN"},
    {"Security", "RqstMtg/Scty/Id/OthrId/Id"},
    {"SecurityDescription", "RqstMtg/Scty/Desc"},
    {"RelatedISONotifyType", "RqstMtg/RplcmntRef/Id"},
};
// Laid over kMeetingInstructionCA: each null path keeps the branch's path, and the row adds column
// and length. MeetingDateTime keeps "-" as its column, because instruction_date is filled through
// DateTime.
inline constexpr TPropertyRow kMeetingInstructionCATranzit[] = {
    {"ID", nullptr, "instruction_id", 35},
    {"DateTime", nullptr, "instruction_date"},
    {"InstructionType", nullptr, "instruction_type", 4},
    {"Reference", nullptr, "reference", 35},
    {"Classification", nullptr, "classification", 4},
    {"PartyID", nullptr, "instruction_party_id", 35},
    {"PartyName", nullptr, "instruction_party_name", 350},
    {"Isin", nullptr, "isin", 12},
    {"Security", nullptr, "security_code", 12},
    {"SecurityDescription", nullptr, "security_desc", 12},
    {"MeetingDateTime", nullptr, "-"},
};
// The same paths as the transit variant under the order row's column names, for example
// action_date instead of instruction_date. The description may take 35 characters here, against 12
// in transit.
inline constexpr TPropertyRow kMeetingInstructionCAOrder[] = {
    {"ID", nullptr, "notify_ident", 35},
    {"DateTime", nullptr, "action_date"},
    {"InstructionType", nullptr, "action_type", 4},
    {"Classification", nullptr, "classification", 4},
    {"Reference", nullptr, "reference", 35},
    {"PartyID", nullptr, "instructing_party", 35},
    {"PartyName", nullptr, "sender_name", 350},
    {"Isin", nullptr, "isin", 12},
    {"Security", nullptr, "-"},
    {"SecurityDescription", nullptr, "security_desc", 35},
    {"MeetingDateTime", nullptr, "-"},
};
// Columns match those of kMeetingInstructionCATranzit, without the date and with
// related_iso_notify_type added. A column renamed in one transit table has to be considered in the
// other.
inline constexpr TPropertyRow kMeetingInstructionND004Tranzit[] = {
    {"ID", nullptr, "instruction_id", 35},
    {"InstructionType", nullptr, "instruction_type", 4},
    {"Reference", nullptr, "reference", 35},
    {"Classification", nullptr, "classification", 4},
    {"PartyID", nullptr, "instruction_party_id", 35},
    {"PartyName", nullptr, "instruction_party_name", 350},
    {"Isin", nullptr, "isin", 12},
    {"Security", nullptr, "security_code", 12},
    {"SecurityDescription", nullptr, "security_desc", 12},
    {"RelatedISONotifyType", nullptr, "related_iso_notify_type", 35},
};
// Counterpart of kMeetingInstructionCAOrder for the ND004 branch: the same column names and
// lengths, no date rows, and the replaced request's identifier in addition.
inline constexpr TPropertyRow kMeetingInstructionND004Order[] = {
    {"ID", nullptr, "notify_ident", 35},
    {"InstructionType", nullptr, "action_type", 4},
    {"Classification", nullptr, "classification", 4},
    {"Reference", nullptr, "reference", 35},
    {"PartyID", nullptr, "instructing_party", 35},
    {"PartyName", nullptr, "sender_name", 350},
    {"Isin", nullptr, "isin", 12},
    {"Security", nullptr, "-"},
    {"SecurityDescription", nullptr, "security_desc", 35},
    {"RelatedISONotifyType", nullptr, "related_iso_notify_type", 35},
};

// --- corporate-action notification bodies ---

inline constexpr TPropertyRow kCA311[] = {
    {"NotifyID", "CorpActnNtfctn/NtfctnGnlInf/NtfctnTp", "notify_id", 35},
    {"Reference", "CorpActnNtfctn/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnNtfctn/CorpActnGnlInf/EvtTp/Cd", "action_type", 4},
    {"Voluntary", "CorpActnNtfctn/CorpActnGnlInf/MndtryVlntryEvtTp/Cd", "voluntary", 4},
    {"SecurityCode", "CorpActnNtfctn/CorpActnGnlInf/UndrlygScty/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "CorpActnNtfctn/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN", "isin", 12},
    {"PaymentAgent", "CorpActnNtfctn/PngAgt/NmAndAdr/Nm", "payment_agent", 350},
};
// The security is read from the CorpActnInstr block and not from CorpActnGnlInf, as kCA311 does.
// Properties without a row, such as Voluntary, stay protected and unmapped.
inline constexpr TPropertyRow kCA341[] = {
    {"Reference", "CorpActnInstrStsAdvc/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnInstrStsAdvc/CorpActnGnlInf/EvtTp/Cd", "action_type", 4},
    {"SecurityCode", "CorpActnInstrStsAdvc/CorpActnInstr/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "CorpActnInstrStsAdvc/CorpActnInstr/FinInstrmId/ISIN", "isin", 12},
};
// Maps no security, so Isin and SecurityCode are not filled from this message.
inline constexpr TPropertyRow kCA381[] = {
    {"Reference", "CorpActnNrrtv/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnNrrtv/CorpActnGnlInf/NrrtvTp/Cd", "action_type", 4},
};
// Maps the same seven properties to the same columns as kCA311, but FinInstrmId stands directly
// under CorpActnGnlInf, without UndrlygScty between them. Paths cannot be copied between the two
// by changing the root alone.
inline constexpr TPropertyRow kCA391[] = {
    {"NotifyID", "CorpActnCxlAdvc/CxlAdvcGnlInf/CxlRsnCd", "notify_id", 35},
    {"Reference", "CorpActnCxlAdvc/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnCxlAdvc/CorpActnGnlInf/EvtTp/Cd", "action_type", 4},
    {"Voluntary", "CorpActnCxlAdvc/CorpActnGnlInf/MndtryVlntryEvtTp/Cd", "voluntary", 4},
    {"SecurityCode", "CorpActnCxlAdvc/CorpActnGnlInf/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "CorpActnCxlAdvc/CorpActnGnlInf/FinInstrmId/ISIN", "isin", 12},
    {"PaymentAgent", "CorpActnCxlAdvc/PngAgt/NmAndAdr/Nm", "payment_agent", 350},
};
// Equals kCA341 except for the root element, with the security again under CorpActnInstr.
inline constexpr TPropertyRow kCA411[] = {
    {"Reference", "CorpActnInstrCxlReqStsAdvc/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnInstrCxlReqStsAdvc/CorpActnGnlInf/EvtTp/Cd", "action_type", 4},
    {"SecurityCode", "CorpActnInstrCxlReqStsAdvc/CorpActnInstr/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "CorpActnInstrCxlReqStsAdvc/CorpActnInstr/FinInstrmId/ISIN", "isin", 12},
};
// Identifies the security only; reference and action type have no row here.
inline constexpr TPropertyRow kSM014[] = {
    {"SecurityCode", "IntraPosMvmntStsAdvc/TxDtls/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "IntraPosMvmntStsAdvc/TxDtls/FinInstrmId/ISIN", "isin", 12},
};
// Paths below the root are those of kCA311, without the notification identifier and the paying
// agent. TND003Body inherits this table, so a change here alters that class as well.
inline constexpr TPropertyRow kND001[] = {
    {"Reference", "CorpActnMvmntRprt/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnMvmntRprt/CorpActnGnlInf/EvtTp/Cd", "action_type", 4},
    {"Voluntary", "CorpActnMvmntRprt/CorpActnGnlInf/MndtryVlntryEvtTp/Cd", "voluntary", 4},
    {"SecurityCode", "CorpActnMvmntRprt/CorpActnGnlInf/UndrlygScty/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "CorpActnMvmntRprt/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN", "isin", 12},
};
// Repeats kND001 under another root element; columns and lengths are the same.
inline constexpr TPropertyRow kND002[] = {
    {"Reference", "CorpActnMvmntRprtStsAdvc/CorpActnGnlInf/CorpActnEvtId", "reference", 35},
    {"ActionType", "CorpActnMvmntRprtStsAdvc/CorpActnGnlInf/EvtTp/Cd", "action_type", 4},
    {"Voluntary", "CorpActnMvmntRprtStsAdvc/CorpActnGnlInf/MndtryVlntryEvtTp/Cd", "voluntary", 4},
    {"SecurityCode", "CorpActnMvmntRprtStsAdvc/CorpActnGnlInf/UndrlygScty/FinInstrmId/OthrId/Id", "security_code", 12},
    {"Isin", "CorpActnMvmntRprtStsAdvc/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN", "isin", 12},
};
// TND003Body derives from TND001Body and adds nothing.
inline constexpr std::array<TPropertyRow, 0> kNothingMore{};

// --- corporate-action instruction bodies ---
// The writer makes the elements in the rows' order, so the account comes
// before the option (and before the security in a movement instruction), as
// the messages' definitions place them.

inline constexpr TPropertyRow kCA331[] = {
    {"Reference_1", "CorpActnInstr/CorpActnGnlInf/CorpActnEvtId", "corp_action_reference", 35},
    {"Reference_2", "CorpActnInstr/CorpActnGnlInf/OffclCorpActnEvtId", "-"},
    {"ActionType", "CorpActnInstr/CorpActnGnlInf/EvtTp/Cd", "corp_action_type_code", 4},
    {"AccountCode", "CorpActnInstr/AcctDtls/SfkpgAcct", "account_code", 35},
    {"ActionOptionCode_1", "CorpActnInstr/CorpActnInstr/OptnNb/Cd", "-"},
    {"ActionOptionCode_2", "CorpActnInstr/CorpActnInstr/OptnNb/Nb", "-"},
    {"ActionOptionCode", "-", "corp_action_option_code", 4},
    {"ActionOptionFlag", "CorpActnInstr/CorpActnInstr/OptnTp/Cd", "corp_action_option_flag", 4},
    {"Isin", "CorpActnInstr/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN", "isin", 12},
    {"SecurityCode", "CorpActnInstr/CorpActnGnlInf/UndrlygScty/FinInstrmId/OthrId/Id", "security_code", 35},
    {"SecurityCount_1", "CorpActnInstr/CorpActnInstr/SctiesQty/InstdOrQtyToRcv/InstdQty/Qty/Unit", "-"},
    {"SecurityCount_2", "CorpActnInstr/CorpActnInstr/SctiesQty/InstdOrQtyToRcv/InstdQty/Qty/FaceAmt", "-"},
    {"SecurityCount_3", "CorpActnInstr/CorpActnInstr/SctiesQty/InstdOrQtyToRcv/InstdQty/Qty/AmtsdVal", "-"},
    {"SecurityCount_4", "CorpActnInstr/CorpActnInstr/SctiesQty/InstdOrQtyToRcv/QtyToRcv/Qty/Unit", "-"},
    {"SecurityCount_5", "CorpActnInstr/CorpActnInstr/SctiesQty/InstdOrQtyToRcv/QtyToRcv/Qty/FaceAmt", "-"},
    {"SecurityCount_6", "CorpActnInstr/CorpActnInstr/SctiesQty/InstdOrQtyToRcv/QtyToRcv/Qty/AmtsdVal", "-"},
    {"SecurityCount", "-", "unit"},
    {"AcquirableSecurityIsin", "CorpActnInstr/CorpActnInstr/SctyId/ISIN", "-"},
    {"AcquirableSecurityCode", "CorpActnInstr/CorpActnInstr/SctyId/OthrId/Id", "-"},
    {"AcquirableSecurityDesc", "CorpActnInstr/CorpActnInstr/SctyId/Desc", "-"},
    {"AcquirableSecurity", "-", "acquirable_security"},
};
// Resembles kCA331 with shorter paths: quantities stand directly under CorpActnInstr without
// SctiesQty, and FinInstrmId without UndrlygScty. No acquirable security is mapped. As in kCA331,
// the candidates have the column "-" and the derived values the path "-", so each value is read
// once and stored once.
inline constexpr TPropertyRow kCA401[] = {
    {"Reference_1", "CorpActnInstrCxlReq/CorpActnGnlInf/CorpActnEvtId", "corp_action_reference", 35},
    {"Reference_2", "CorpActnInstrCxlReq/CorpActnGnlInf/OffclCorpActnEvtId", "-"},
    {"ActionType", "CorpActnInstrCxlReq/CorpActnGnlInf/EvtTp/Cd", "corp_action_type_code", 4},
    {"AccountCode", "CorpActnInstrCxlReq/AcctDtls/SfkpgAcct", "account_code", 35},
    {"ActionOptionCode_1", "CorpActnInstrCxlReq/CorpActnInstr/OptnNb/Cd", "-"},
    {"ActionOptionCode_2", "CorpActnInstrCxlReq/CorpActnInstr/OptnNb/Nb", "-"},
    {"ActionOptionCode", "-", "corp_action_option_code", 4},
    {"ActionOptionFlag", "CorpActnInstrCxlReq/CorpActnInstr/OptnTp/Cd", "corp_action_option_flag", 4},
    {"Isin", "CorpActnInstrCxlReq/CorpActnGnlInf/FinInstrmId/ISIN", "isin", 12},
    {"SecurityCode", "CorpActnInstrCxlReq/CorpActnGnlInf/FinInstrmId/OthrId/Id", "security_code", 35},
    {"SecurityCount_1", "CorpActnInstrCxlReq/CorpActnInstr/InstdOrQtyToRcv/InstdQty/Qty/Unit", "-"},
    {"SecurityCount_2", "CorpActnInstrCxlReq/CorpActnInstr/InstdOrQtyToRcv/InstdQty/Qty/FaceAmt", "-"},
    {"SecurityCount_3", "CorpActnInstrCxlReq/CorpActnInstr/InstdOrQtyToRcv/InstdQty/Qty/AmtsdVal", "-"},
    {"SecurityCount_4", "CorpActnInstrCxlReq/CorpActnInstr/InstdOrQtyToRcv/QtyToRcv/Qty/Unit", "-"},
    {"SecurityCount_5", "CorpActnInstrCxlReq/CorpActnInstr/InstdOrQtyToRcv/QtyToRcv/Qty/FaceAmt", "-"},
    {"SecurityCount_6", "CorpActnInstrCxlReq/CorpActnInstr/InstdOrQtyToRcv/QtyToRcv/Qty/AmtsdVal", "-"},
    {"SecurityCount", "-", "unit"},
};
// Fills the quantity candidates 1, 3 and 4; candidate 2 has no row and stays empty, so the
// precedence is unit, face amount, amortised value. With only FaceAmt "500" present, SecurityCount
// is "500". ActionOptionCode has no path and its candidates no rows, so the code is not read from
// XML, though a loaded one is kept in ActionOptionCode_1 and saved again.
inline constexpr TPropertyRow kSM131[] = {
    {"Reference_1", "IntraPosMvmntInstr/CorpActnEvtId/Id", "corp_action_reference", 35},
    {"ActionOptionCode", "-", "corp_action_option_code", 4},
    {"ActionOptionFlag", "-", "corp_action_option_flag", 4},
    {"AccountCode", "IntraPosMvmntInstr/SfkpgAcct/Id", "account_code", 35},
    {"Isin", "IntraPosMvmntInstr/FinInstrmId/ISIN", "isin", 12},
    {"SecurityCode", "IntraPosMvmntInstr/FinInstrmId/OthrId/Id", "security_code", 35},
    {"SecurityCount_1", "IntraPosMvmntInstr/IntraPosDtls/SttlmQty/Unit", "-"},
    {"SecurityCount_3", "IntraPosMvmntInstr/IntraPosDtls/SttlmQty/FaceAmt", "-"},
    {"SecurityCount_4", "IntraPosMvmntInstr/IntraPosDtls/SttlmQty/AmtsdVal", "-"},
    {"SecurityCount", "-", "unit"},
};
// The smallest instruction table: two plain texts and no derived value, so no accessor of the base
// is published.
inline constexpr TPropertyRow kCA382[] = {
    {"Reference_1", "CorpActnNrrtv/CorpActnGnlInf/CorpActnEvtId", "corp_action_reference", 35},
    {"PaymentReference", "CorpActnNrrtv/SplmtryData/Envlp/XtnsnDt/InstrId", "payment_reference", 35},
};

} // namespace isobodies

using TMeetingNotificationBody = TTableClass<"TMeetingNotificationBody", TMeetingBody, isobodies::kMeetingNotification>;
using TCA012Body = TTableClass<"TCA012Body", TMeetingBody, isobodies::kCA012>;
using TCA021Body = TTableClass<"TCA021Body", TMeetingBody, isobodies::kCA021>;
using TCA061Body = TTableClass<"TCA061Body", TMeetingBody, isobodies::kCA061>;
using TCA082Body = TTableClass<"TCA082Body", TMeetingBody, isobodies::kCA082>;
using TND005Body = TTableClass<"TND005Body", TMeetingBody, isobodies::kND005>;

using TMeetingInstructionCABody =
    TTableClass<"TMeetingInstructionCABody", TMeetingInstructionBody, isobodies::kMeetingInstructionCA>;
using TMeetingInstructionND004Body =
    TTableClass<"TMeetingInstructionND004Body", TMeetingInstructionBody, isobodies::kMeetingInstructionND004>;
using TMeetingInstructionCATranzitBody =
    TTableClass<"TMeetingInstructionCATranzitBody", TMeetingInstructionCABody, isobodies::kMeetingInstructionCATranzit>;
using TMeetingInstructionCAOrderBody =
    TTableClass<"TMeetingInstructionCAOrderBody", TMeetingInstructionCABody, isobodies::kMeetingInstructionCAOrder>;
using TMeetingInstructionND004TranzitBody = TTableClass<"TMeetingInstructionND004TranzitBody",
                                                        TMeetingInstructionND004Body, isobodies::kMeetingInstructionND004Tranzit>;
using TMeetingInstructionND004OrderBody = TTableClass<"TMeetingInstructionND004OrderBody", TMeetingInstructionND004Body,
                                                      isobodies::kMeetingInstructionND004Order>;

using TCA311Body = TTableClass<"TCA311Body", TCorpActionBody, isobodies::kCA311>;
using TCA341Body = TTableClass<"TCA341Body", TCorpActionBody, isobodies::kCA341>;
using TCA381Body = TTableClass<"TCA381Body", TCorpActionBody, isobodies::kCA381>;
using TCA391Body = TTableClass<"TCA391Body", TCorpActionBody, isobodies::kCA391>;
using TCA411Body = TTableClass<"TCA411Body", TCorpActionBody, isobodies::kCA411>;
using TSM014Body = TTableClass<"TSM014Body", TCorpActionBody, isobodies::kSM014>;
using TND001Body = TTableClass<"TND001Body", TCorpActionBody, isobodies::kND001>;
using TND002Body = TTableClass<"TND002Body", TCorpActionBody, isobodies::kND002>;
using TND003Body = TTableClass<"TND003Body", TND001Body, isobodies::kNothingMore>;

using TCA331Body = TTableClass<"TCA331Body", TCorpActionInstructionBody, isobodies::kCA331>;
using TCA401Body = TTableClass<"TCA401Body", TCorpActionInstructionBody, isobodies::kCA401>;
using TSM131Body = TTableClass<"TSM131Body", TCorpActionInstructionBody, isobodies::kSM131>;
using TCA382Body = TTableClass<"TCA382Body", TCorpActionInstructionBody, isobodies::kCA382>;
