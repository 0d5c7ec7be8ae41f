#pragma once

#include "documents/codes/CodeTable.h"

#include <QString>
#include <QVector>

#include <cstdint>

// The kinds, statuses and keep statuses of stored documents with the codes
// that table documents keeps for them (doc_type, doc_status, keep_status), the
// smaller code tables of the same family, and the descriptor table of each
// kind. The codes are shared with every workstation of the participant and
// with the update library: they are written exactly as listed here.

// --- document kinds ---

enum TDocType : std::uint8_t {
    dtUnknown, dtOrder, dtReport, dtPattern, dtImport, dtTranzit, dtInfoLetter, dtOwnerListRequest, dtNotice,
    dtNPTI, dtOwnerNotice, dtOLAdvice, dtOLCorpActions, dtReestrReport, dtFiles, dtCrdDead, dtSpvbRepo,
    dtInfoLetterRepo, dtInfoLetterBesp, dtInfoLetterMark, dtRepozit, dtRepozitAnketa, dtRepozit2,
    dtRepozit2Anketa, dtRepozit2Pattern, dtBulletinInfo, dtTaxDisclosureNotification
};
constexpr std::size_t DocTypeCount = dtTaxDisclosureNotification + 1;

// --- processing statuses ---
// Scoped (TDocStatus::dsEdit): the dataset states of the data layer take the
// same short names.

enum class TDocStatus : std::uint8_t {
    dsUnknown, dsEdit, dsCheck, dsSign, dsLSend, dsSend, dsWConf, dsDeliver, dsAccept, dsNAccept, dsExecute,
    dsNExecute, dsRCVD, dsPRCSD, dsReceived, dsAgreed, dsImport, dsTWCONF, dsTNACCEPT, dsTACCEPT,
    dsTINPROGRESS, dsTFINISHED, dsDELIVERERR, dsRECEIVEDERR, dsExport, dsOLNew, dsOLProgress, dsOLFinish,
    dsOLDelay, dsOLExpire, dsOLNotRequired, dsCanceled, dsWebDeliveredKVB, dsSent, dsAcceptanced, dsListMatch,
    dsListMismatch, dsOnREGISTER, dsAgrREGISTER, dsREJECTREGISTER, dsREGISTERED, dsOnREGISTERCHN,
    dsAgrREGISTERCHN, dsREJECTREGISTERCHN, dsInCONTRAGENT, dsPMError, dsPMSent, dsReceivedSimple,
    dsNeedCurrCtrl, dsDEREGISTERED, dsRJCTREPLACE, dsIncomingDoc, dsQuitted, dsNQuitted, dsAccToProc,
    dsCancellation
};
constexpr std::size_t DocStatusCount = std::size_t(TDocStatus::dsCancellation) + 1;

// --- keep statuses: in work, archived, deleted ---

enum TDocKeepStatus : std::uint8_t { dksUnknown, dksArchive, dksWork, dksDel };
constexpr std::size_t DocKeepStatusCount = dksDel + 1;

// --- kinds of exported and imported files ---

enum TIEDocType : std::uint8_t {
    ietUnknown, ietTrzt, ietTrztPrm, ietTrztWrd, ietFile, ietOrder, ietRepozit, ietRepozit2
};
constexpr std::size_t IEDocTypeCount = ietRepozit2 + 1;

// --- whether owner data must be given for a corporate action (ol_advice_rests.provision) ---

enum TCAProvision : std::uint8_t { pRequired, pAnyway, pNotRequired, pOnlyForSomeCat };
constexpr std::size_t CAProvisionCount = pOnlyForSomeCat + 1;

// --- tabs of the tabular parts of order pages ---

enum TTabType : std::uint8_t { ttAccType, ttSecType, ttDeponent, ttAccCode, ttSecCode, ttDeposit };
constexpr std::size_t TabTypeCount = ttDeposit + 1;

// The tables themselves, for the units that read them directly.
extern const TCodeTable<TDocType, DocTypeCount> DocTypeCodes;             // fallback dtUnknown
extern const TCodeTable<TDocStatus, DocStatusCount> DocStatusCodes;       // fallback TDocStatus::dsUnknown
extern const TCodeTable<TDocKeepStatus, DocKeepStatusCount> DocKeepStatusCodes; // fallback dksUnknown
extern const TCodeTable<TIEDocType, IEDocTypeCount> IEDocTypeCodes;       // fallback ietUnknown
extern const TCodeTable<TCAProvision, CAProvisionCount> CAProvisionCodes; // fallback pNotRequired
extern const TCodeTable<TTabType, TabTypeCount> TabTypeCodes;             // the pages read these codes as they stand

// The stored code of a value.
QString DocTypeToCode(TDocType value);
QString DocStatusToCode(TDocStatus value);
QString DocKeepStatusToCode(TDocKeepStatus value);
QString IEDocTypeToCode(TIEDocType value);

// The first value whose code equals the text exactly, else the table's fallback.
TDocType DocTypeFromCode(const QString& code);
TDocStatus DocStatusFromCode(const QString& code);
TDocKeepStatus DocKeepStatusFromCode(const QString& code);
TIEDocType IEDocTypeFromCode(const QString& code);
TCAProvision CAProvisionFromCode(const QString& code);

// --- a document's state in one record ---

struct TDocState
{
    TDocType doc_type = dtUnknown;
    TDocStatus doc_status = TDocStatus::dsUnknown;
    TDocKeepStatus doc_keep_status = dksUnknown;
    bool operator==(const TDocState&) const = default;
};

// How a document's format is identified (the key of the schema cache): by its
// document version when UseDocVersion is set, else by its order descriptor.
// The two ids share one number.
struct TDocumentDescId
{
    TDocType DocType = dtUnknown;
    bool UseDocVersion = false;
    int Id = 0;

    int DocVersionId() const { return Id; }
    int OrderDescId() const { return Id; }
    bool operator==(const TDocumentDescId&) const = default;
};

// Document ids in the order of the list selection.
using TIntArray = QVector<int>;

// --- descriptor tables ---

// The table that holds the kind's own columns, one row per document keyed by
// doc_id with the format in order_desc_id. A kind without one raises "Для
// \"<code>\" не определено таблицы-дескриптора".
QString GetDescriptorTableName(TDocType kind);
// The descriptor table of the document's stored kind; the same error.
QString GetDocDescriptorTable(int docId);

// --- owner-list order types ---

// True for the owner-list order types "62" and "63", in any letter case.
bool IsOwnerListOrderType(const QString& typeCode);
// "62".
QString GetOrder62TypeId();
