#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TXMLDocHelper;

// What the loader, the importers and the editor read of a trade-repository
// message of the FpML generation, and the header columns stored with its
// document. Paths are taken below the document element: the message id, the
// creation time and the version with names in any letter case, the others
// with names as written (unprefixed names in the message's default namespace).

// The depository's own participant code in repository messages.
inline constexpr const char* Rpz2DepositoryCode = "KVB000000000";

// header/ImplementationSpecification/version; "3.0" when absent.
QString GetRpz2FormatVersion(TXMLDocHelper& Doc);
// True when the message comes from the repository: header/sentBy is the
// depository's code (in any letter case), or it is not the partyId of the
// party (anywhere in the message) whose id is "Sender", compared in any
// letter case;
// a message without header/sentBy or without that party is incoming.
bool IsRpz2IncomingMessage(TXMLDocHelper& Doc);
// The XPath union "(code | code ...)" of every code of rpz2_events_model;
// empty when there is none.
QString GetRpz2EventsModelXPath();
// The name, as written, of the first direct child of the root that is the
// events-model code of a repository descriptor's order type; empty when none.
QString GetRpz2EventsModel(TXMLDocHelper& Doc);
// The name, as written, of the first element that is the output form of a
// repository order type: a report form anywhere, a product under a trade;
// empty when none.
QString GetRpz2OutForm(TXMLDocHelper& Doc);
// header/messageId and header/creationTimestamp (an XML Schema date-time, as
// local time); False when either is missing.
bool GetRpz2MessageIdAndDate(TXMLDocHelper& Doc, QString& MessageId, QDateTime& Created);
// Writes the message header into the document's rpz2_docs row (reply, sender,
// recipient, events model, product type, correlation ids, the operation day of
// an RM001 or RM002 answer, the non-standard terms, "N" unless the trade says
// "true") and its number and date into documents. A missing element leaves
// its column as it was; texts are cut to their columns; every value is bound.
void SaveRpz2Header(int DocId, TXMLDocHelper& Doc);

// The short name of the repository client; empty when there is none.
QString GetRepozitClientName(const QString& ClientCode);
// "LEI_" and the client's LEI code, else "SNILS_" and its SNILS code; empty
// when it has neither or there is no such client.
QString GetRepozitClientPartyId(const QString& ClientCode);

// True when the files form one trade-repository document of the schema-driven
// generation: exactly one ".xml" file whose root element's name, as written
// (with its prefix), is the XML template name of a repository order type, and
// at most one ".pdf" file (its scanned copy); files of other extensions are
// passed over. A file that cannot be read as XML answers False; nothing raises.
bool IsRpz2DocFiles(const QStringList& FileNames);
// The same test for one file.
bool IsRpz2DocFile(const QString& FileName);
