/*
 * Holds the code tables for document kinds, statuses and related enumerations, and finds the
 * database table with a kind's own columns. Conversions index a table by the enumeration value one
 * way and search it for the first equal code the other way. The descriptor lookup also goes by the
 * kind's number, and for a document id the kind is fetched first. Reading an unknown code yields a
 * fallback, whereas asking for a descriptor table that a kind lacks raises.
 */
#include "documents/codes/ZeltUtils.h"

#include "core/Exceptions.h"
#include "documents/rows/DocumentRows.h"

// Codes stand in the order of TDocType: dtCrdDead is 15 and takes "CRDDEAL". A missing or extra
// code fails to compile because the table's size would differ, but two swapped codes compile and
// would be stored wrongly.
const TCodeTable<TDocType, DocTypeCount> DocTypeCodes = MakeCodeTable(
    dtUnknown, "UNKNOWN", "ORDER", "REPORT", "PATTERN", "IMPORT", "TRANZIT", "INFOLET", "OWNREQ", "UVED", "NPTI",
    "OWNERNOT", "OLADVICE", "CORPACT", "RESTREP", "FILES", "CRDDEAL", "SPVBREPO", "INFOREPO", "INFOBESP", "INFOMARK",
    "REPOZIT", "RPZTANKT", "REPOZIT2", "RPZTANK2", "RPZ2PTRN", "BULLETIN", "TAX_DISC");

// Several codes differ by little yet are separate statuses, such as "RCVD", "RECEIVED" and
// "RCVDSMPL", or "CANCELED" and "CANCELLATION"; matching is on the whole text, so none stands in
// for another.
const TCodeTable<TDocStatus, DocStatusCount> DocStatusCodes = MakeCodeTable(
    TDocStatus::dsUnknown, "UNKNOWN", "EDIT", "CHECK", "SIGN", "LSEND", "SEND", "WCONF", "DELIVER", "ACCEPT", "NACCEPT",
    "EXECUTE", "NEXECUTE", "RCVD", "PRCSD", "RECEIVED", "AGREED", "IMPORT", "TWCONF", "TNACCEPT", "TACCEPT",
    "TINPROGRESS", "TFINISHED", "DELIVERERR", "RECEIVEDERR", "EXPORT", "OLNEW", "OLPROGRESS", "OLFINISH", "OLDELAY",
    "OLEXPIRE", "OLNREQUIRED", "CANCELED", "DELIVEREDKVB", "SENT", "ACCEPTANCED", "LISTMATCH", "LISTMISMATCH",
    "ONREGR", "AGRREGR", "RJCTREGR", "REGISTERED", "ONREGRCHN", "AGRREGRCHN", "RJCTREGRCHN", "INCONTRAGENT",
    "PMERROR", "PMSENT", "RCVDSMPL", "NEEDCURRCTRL", "DEREGISTERED", "RJCTREPLACE", "INCOMING_DOC", "QUITTED",
    "NQUITTED", "ACCTOPROC", "CANCELLATION");

const TCodeTable<TDocKeepStatus, DocKeepStatusCount> DocKeepStatusCodes =
    MakeCodeTable(dksUnknown, "UNKNOWN", "ARCHIVE", "WORK", "DEL");

// Both repository kinds share "RPZT"; it reads back as the first of them.
const TCodeTable<TIEDocType, IEDocTypeCount> IEDocTypeCodes =
    MakeCodeTable(ietUnknown, "UNKNOWN", "TRZT", "TRZT_PRM", "TRZT_WRD", "FILE", "ORDER", "RPZT", "RPZT");

// An unrecognised code reads as pNotRequired, which cannot be told from a stored "N"; a caller
// that must know the difference has to use Find on the table.
const TCodeTable<TCAProvision, CAProvisionCount> CAProvisionCodes =
    MakeCodeTable(pNotRequired, "M", "O", "N", "C");

const TCodeTable<TTabType, TabTypeCount> TabTypeCodes = MakeCodeTable(ttAccType, "AT", "ST", "DC", "AC", "SC", "DP");

QString DocTypeToCode(TDocType value) { return DocTypeCodes.Code(value); }
QString DocStatusToCode(TDocStatus value) { return DocStatusCodes.Code(value); }
QString DocKeepStatusToCode(TDocKeepStatus value) { return DocKeepStatusCodes.Code(value); }
QString IEDocTypeToCode(TIEDocType value) { return IEDocTypeCodes.Code(value); }

// An unrecognised code and a stored "UNKNOWN" give the same value, so writing back what was read
// replaces the unrecognised code with "UNKNOWN".
TDocType DocTypeFromCode(const QString& code) { return DocTypeCodes.Value(code); }
TDocStatus DocStatusFromCode(const QString& code) { return DocStatusCodes.Value(code); }
TDocKeepStatus DocKeepStatusFromCode(const QString& code) { return DocKeepStatusCodes.Value(code); }
TIEDocType IEDocTypeFromCode(const QString& code) { return IEDocTypeCodes.Value(code); }
TCAProvision CAProvisionFromCode(const QString& code) { return CAProvisionCodes.Value(code); }

namespace {

// The descriptor table of each kind, in the order of TDocType; none for kinds
// that keep no columns of their own.
const std::array<const char*, DocTypeCount> kDescriptorTables = {
    nullptr,           // UNKNOWN
    "orders",          // ORDER
    nullptr,           // REPORT
    "orders",          // PATTERN
    nullptr,           // IMPORT
    "tranzit_docs",    // TRANZIT
    nullptr,           // INFOLET
    nullptr,           // OWNREQ
    nullptr,           // UVED
    nullptr,           // NPTI
    nullptr,           // OWNERNOT
    "ol_advice",       // OLADVICE
    "ol_corp_actions", // CORPACT
    nullptr,           // RESTREP
    "document_file",   // FILES
    "rc_credi_deal",   // CRDDEAL
    "clc_basket_calc", // SPVBREPO
    nullptr,           // INFOREPO
    nullptr,           // INFOBESP
    nullptr,           // INFOMARK
    "repozit_docs",    // REPOZIT
    "repozit_ankets",  // RPZTANKT
    "rpz2_docs",       // REPOZIT2
    "rpz2_ankets",     // RPZTANK2
    "rpz2_docs",       // RPZ2PTRN
    nullptr,           // BULLETIN
    nullptr,           // TAX_DISC
};

} // namespace

QString GetDescriptorTableName(TDocType kind)
{
    // The index is not checked, so the kind must be a declared TDocType value. Several kinds may
    // share a table: dtOrder and dtPattern both give "orders". A kind added at the end of the
    // enumeration without an entry still compiles, since the array fills up with null pointers,
    // and then raises below.
    if (const char* table = kDescriptorTables[kind])
        return QString::fromLatin1(table);
    // The message names the kind by its stored code, so dtReport appears as "REPORT".
    throw Exception(QStringLiteral("Для \"%1\" не определено таблицы-дескриптора").arg(DocTypeToCode(kind)));
}

QString GetDocDescriptorTable(int docId)
{
    // The kind is looked up by id on each call; a caller that already knows it can use
    // GetDescriptorTableName directly.
    return GetDescriptorTableName(GetDocType(docId));
}

// OrderExt asks this before its other tests, so a type added here turns such orders into
// dteDirection as well.
bool IsOwnerListOrderType(const QString& typeCode)
{
    return typeCode.compare(GetOrder62TypeId(), Qt::CaseInsensitive) == 0
           || typeCode.compare(QLatin1String("63"), Qt::CaseInsensitive) == 0;
}

QString GetOrder62TypeId()
{
    return QStringLiteral("62");
}
