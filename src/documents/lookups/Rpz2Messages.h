#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TXMLDocHelper;

// What the loader of a trade-repository message reads of its header, and the
// header columns it stores with the document. Paths are taken below the
// document element, element names without regard to case.

// header/ImplementationSpecification/version; "3.0" when absent.
QString GetRpz2FormatVersion(TXMLDocHelper& Doc);
// True when header/sentBy is the depository's code "KVB000000000" or differs
// from the partyId of the party whose id is "Sender".
bool IsRpz2IncomingMessage(TXMLDocHelper& Doc);
// The name of the first element (in document order) that is the events-model
// code of an active repository descriptor; empty when none is.
QString GetRpz2EventsModel(TXMLDocHelper& Doc);
// The name of the first element that is the output form of a repository
// order type; empty when none is.
QString GetRpz2OutForm(TXMLDocHelper& Doc);
// header/messageId and header/creationTimestamp (an XML Schema date-time, as
// local time; invalid when absent); False when there is no message id.
bool GetRpz2MessageIdAndDate(TXMLDocHelper& Doc, QString& MessageId, QDateTime& Created);
// Writes the message header into the document's rpz2_docs row: inReplyTo,
// sentBy, sendTo, the events model, the chain's correlationId and the product
// type of the document's descriptor named by the output form (each NULL when
// absent), every value bound.
void SaveRpz2Header(int DocId, TXMLDocHelper& Doc);

// True when the files form one trade-repository document of the schema-driven
// generation: exactly one ".xml" file whose root element's name, as written
// (with its prefix), is the XML template name of a repository order type, and
// at most one ".pdf" file (its scanned copy); files of other extensions are
// passed over. A file that cannot be read as XML answers False; nothing raises.
bool IsRpz2DocFiles(const QStringList& FileNames);
// The same test for one file.
bool IsRpz2DocFile(const QString& FileName);
