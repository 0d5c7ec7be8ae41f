#pragma once

#include "crypto/SignCheck.h"
#include "documents/checks/RegistrarDocErrorList.h"

#include <QString>
#include <QStringList>

#include <functional>

class TXMLDocHelper;
struct _xmlNode;

// The checks a recipient makes of a received transit document, on behalf of
// the participant it is addressed to. Each reads the covering letter
// ("winf.xml", root COVERING_LETTER) and adds its findings to the import's
// result list; a finding never stops the import, only technical failures
// raise (a required letter element missing: EXMLMustGetValue, a file that
// cannot be loaded, database errors). The switches are the SYS settings of
// table control, each on with "YES"; a check whose switch is off adds nothing
// and raises nothing. They run on the receive run's thread and connection.

// The sender's signatures of one file (CHECK_SENDER_SIGN; powers of attorney
// with CHECK_DOVER_DATE) against the certificates the directory of transit
// participants registers for ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE.
void CheckSenderSign(TXMLDocHelper& Letter, const TSignCheckArray& SignChecks, TRegistrarDocErrors& Errors);
// The same check made strictly, whatever the switches say: true only when a
// signature by a certificate registered for the participant is valid and none
// of its registered certificates signed wrongly; otherwise Reason says why.
// VerifiedKeys, when given, receives the key ids of the valid registered ones.
bool SenderSignVerified(const QString& SenderCode, const TSignCheckArray& SignChecks, QString& Reason,
                        QStringList* VerifiedKeys = nullptr);
// Adds an error for every failed signature whose certificate the workstation
// does not have (no key id); true when there was none.
bool AllSignKeysKnown(const TSignCheckArray& SignChecks, TRegistrarDocErrors& Errors);
// A registrar document (the parameters file at the path) against the
// sender's account data (CHECK_REQV) or the own organisation (CHECK_OWN_DOC),
// for the roots listed in tranzit_check_reqv.
void CheckRegistrarDoc(TXMLDocHelper& Letter, const QString& ParamsFile, TRegistrarDocErrors& Errors);
// For a document whose first DOC has TRANSFER_AGENT_CONTRACT "YES": that the
// registrar works through the depository as transfer agent and may send this
// operation and issuer. ParamsFile answers the path of the letter's parameters
// file; it is asked only for a typed letter of such a document.
void CheckTransferAgent(TXMLDocHelper& Letter, const std::function<QString()>& ParamsFile,
                        TRegistrarDocErrors& Errors);
// A current credit letter (order type 2201) of the document without a file of
// identification code 1200 lacks its general agreement.
void CheckGeneralAgreement(int DocId, TRegistrarDocErrors& Errors);
// Carries the results written into the letter below the element (its
// KVB_CHECKING and RECIPIENT_CHECKING texts) into tranzit_doc_checkings of
// the transit version ("KVB", "RCP") and into the list, as errors.
void SaveCheckings(TXMLDocHelper& Letter, _xmlNode* Element, int TranzitDocId, TRegistrarDocErrors& Errors);
// Writes the recipient's results into the letter as RECIPIENT_CHECKING right
// after the first KVB_CHECKING ("Элемент KVB_CHECKING не найден" when there is
// none) and every result as a line through Log.
void WriteChecksToLetter(TXMLDocHelper& Letter, const TRegistrarDocErrors& Errors, const TWriteToLogProc& Log);
