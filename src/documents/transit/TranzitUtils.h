#pragma once

#include "core/Exceptions.h"
#include "documents/codes/PartadUtilBase.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

class TXMLDocHelper;

// Transit documents: a document of kind TRANZIT keeps its versions in
// tranzit_docs, one of them marked current, sent through the depository to
// another participant or to the depository's units. Here: their kinds and
// type codes, the parties of a transit agreement, the format versions of a
// document type, the depository's code dictionaries, the files of a version,
// the envelope rule and the checks of registrars that work through the
// depository as transfer agent. Codes, names and versions never enter a
// statement's text unquoted: they are bound, or quoted where a statement is
// handed to the caller.

// --- kinds of transit documents ---

enum TTranzitDocType : std::uint8_t {
    ttAgreement, ttReestrOrder, ttTranzitFile, ttNone, ttFMQ, ttCrediLetter, ttCrediForm, ttDealsInfo, ttCrediMark,
    ttRegMessage, ttExtractForFK, ttAnketaFATCA
};

// The kind's order type codes as an SQL list ("'2LISTRU','2SELL4RU','2SELL4CU'");
// for ttNone the output is left as it was.
void GetTranzitTypeCodes(TTranzitDocType kind, QString& codes);
// The kind a type code is recognised as; ttNone for every other code (4RESTR47,
// 4RESTR48, 2204, 2212 and 5RESTR.. among them, though their kinds list them).
TTranzitDocType GetTranzitDocType(const QString& typeCode);
// The kind's caption in the nominative or the genitive; left as it was for a
// kind without one.
void GetTranzitDocTypeCaption(TTranzitDocType kind, bool genitive, QString& caption);

// --- parties of a transit agreement ---

enum TRoleType : std::uint8_t {
    rtSeller, rtBuyer, rtClearing, rtSide1, rtSide2, rtSellerRepresent, rtBuyerRepresent, rtSellerRepr, rtBuyerRepr
};

// The one-letter code and the caption in the genitive ("S" / "Продавца" ...);
// rtSellerRepr and rtBuyerRepr have none and raise mException "OTHERWise для
// CaseIIF надо писать в последней паре с True в первом параметре".
QString RoleTypeToCode(TRoleType role);
QString RoleTypeCaption(TRoleType role);
// The stem of the party's XML tags ("with", "dep" ...; empty for rtClearing).
QString RoleTypeTag(TRoleType role);

// Records the counterparties of the current version's agreement in
// trzt_agr_contragents: each side without a representative whose deponent is
// not the participant itself. A pair recorded already is left as it is, and
// the caller's transaction stays usable.
void FillAgreementContragents(int docId);
// doc_id of the transit version; "Недействительный tranzit_doc_id=<id>" when none.
int GetTranzitDocDocId(int tranzitDocId);
// True for the agreements of type 2SELL_CU and 2SELL4CU, False for 2SELL_RU,
// 2SELL4RU and 2LISTRU; any other raises "Не транзитный тип документа
// \"<type>\" /GetCurType".
bool GetAgreementKind(int tranzitDocId);

// --- envelopes: 0 closed ("Закрытый конверт"), 1 open ("Открытый конверт"),
// 2 given in the document ("Указывается в документе") ---

constexpr int etClosed = 0;
constexpr int etOpen = 1;
constexpr int etInDocument = 2;

// The caption of the kind; left as it was for another number.
void EnvelopeTypeCaption(int envelopeType, QString& caption);
// "OPN" 1, "CLS" 0, any other text 2.
int EnvelopeTypeFromCode(const QString& code);
// The envelope of the ident code's row of tedics in use, else of the first row
// whose stored code, taken as a LIKE pattern, matches it; 2 when none does.
int GetTedicEnvelope(const QString& identCode);
// The envelope of the transit counterparty (encrypted_type); 2 when none.
int GetContragentEnvelope(const QString& personCode);
// GetTedicEnvelope, and when that is 2, GetContragentEnvelope of the person.
int GetEnvelopeType(const QString& identCode, const QString& personCode);

// --- format versions ---

// The format version of an incoming document could not be told: "Не найдена
// версия документа".
ZELT_DECLARE_EXCEPTION(EVersionNotFound, Exception);

// The version of the document version's XML schema; pvUnknown without one.
TPARTADVersion GetPartadVersionOfDocVersion(int docVersionId);
// The format version of a loaded document: "1" for TRANZIT_DOC_AGR_SELL, else
// the root's attribute "version", its child "version", "header/Version", the
// attribute "doc_ver" of its child "doc_props", and for
// REGISTER_OF_SHAREHOLDERS the newest template's version, in that order.
// EVersionNotFound when none gives one.
void DetectXmlDocVersion(TXMLDocHelper& document, QString& version);
// Appends (without clearing) the schema versions of the order type, of the
// schema type unless it is blank, of active descriptors and schemas only when
// asked, in order of version.
void GetSchemaVersions(const QString& orderType, QStringList& versions, const QString& schemaType, bool activeOnly);
void GetActiveSchemaVersions(const QString& orderType, QStringList& versions, const QString& schemaType = QString());
// The active versions joined by ", ".
QString GetSchemaVersionsText(const QString& orderType);
// The doc_version_id of the descriptor's version; "GetDocVersionId: не
// найдена версия [<version>] документа [<descriptor>]" unless exactly one.
int GetDocVersionIdByPartadVersion(int orderDescId, TPARTADVersion version);
int GetDocVersionIdByVersion(int orderDescId, const QString& version);

// --- the depository's code dictionaries ---

// "v_partad_dicts_rci" for PARTAD_RCI, "v_partad_dicts_all_version" for PARTAD
// (trimmed, any letter case), empty for anything else.
QString GetPartadDictView(const QString& schemaType);
// The statement that reads the entries of the dictionaries: the fields named,
// distinct when asked, of the schema type and version when both are given,
// else of the schema type's view, else of the view kind (0 all versions, 1
// RCI, 2 the union with dict_desc, 3 the join); the extra clause appended and
// the rows ordered by display_order (unless distinct) and the fields. Empty
// when no view applies. Ids, schema type and version go in quoted.
QString GetPartadDictsSQL(const QStringList& dictIds, const QStringList& fieldNames, bool distinct,
                          const QString& extraClause, const QString& version, const QString& schemaType,
                          int viewKind);

// --- files of a transit version ---

// Registers the file of the transit version in tranzit_files_dtl with the next
// send file name (file type "TRZT", first character "W", order code "00") and
// the ident code (NULL when empty); a file registered already gets the new
// name and code.
void AddTranzitFileDetail(int tranzitDocId, int fileId, const QString& identCode);
// tranzit_doc_id of the document's current version; -1 when the document has
// no single current version.
int GetCurrentTranzitDocId(int docId);
// Writes into the folder, unpacked, every file of the import package in which
// the current version arrived (SavePackageFiles) or every file of the current
// version (SaveTranzitFiles), each under its stored name. A stored name that
// would lead outside the folder is refused (StoredFileTarget) before any file
// is written.
void SavePackageFiles(int docId, const QString& folder);
void SaveTranzitFiles(int docId, const QString& folder);

// --- registrars working through the depository as transfer agent ---

class TTAUtils
{
public:
    // The issuer of that FCSM code is listed for the registrar on the date.
    static bool CheckValidTaIssuer(const QString& issuerCode, const QString& registrarCode, const QDate& date);
    // The order type is allowed for the registrar on the date.
    static bool CheckValidTaOperation(const QString& registrarCode, const QString& orderType, const QDate& date);
    // The registrar works through the depository as transfer agent under a signed agreement.
    static bool CheckRegistratorInTA(const QString& registrarCode);
    static bool IsRegistrator(const QString& personCode);
    // An active descriptor of the order type has the XML template of that root.
    static bool CheckCorrespondTedicToRoot(const QString& orderType, const QString& rootName);
    // The first character of the ident code.
    static QString GetIdentCodeCategory(const QString& identCode);
    // True when one of the document's issuers is listed for the registrar on
    // the date (the first one listed decides); otherwise False with the names
    // of all its issuers joined by ", ". Raises "Не определен тип схемы
    // документа" for a document of no PARTAD or PARTAD_RCI format and
    // "Неизвествная схема данных <type>" for another schema type.
    static bool CheckValidTAIssuer(const QString& registrarCode, TXMLDocHelper& document, QString& issuerNames,
                                   const QDate& date);
};

// The issuer name to put into "Эмитент %s (код ФСФР %s) не входит в список
// допустимых для Регистратора %s при ЭДО через КВБ как трансфер-агента.":
// whole while the text stays under 256 characters, else cut to 247 less the
// length of the text with an empty name.
QString FormatTAIssuerError(const QString& issuerCode, const QString& issuerName, const QString& registrarCode);
