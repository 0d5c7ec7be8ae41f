#pragma once

#include <QString>

// The exchange XML file of an order as it leaves the workstation: exported to
// a file, signed, or packed for sending. Whichever way it is written, the file
// is checked against the XSD schema its descriptor names before it goes on,
// so that the depository never gets a file its own format refuses; the
// refusal names the document's number and the first fault (element, line).
// A descriptor without a schema is written unchecked.

// Writes the document's exchange file afresh from the database, then checks it.
void WriteExchangeXml(int docId, const QString& fileName);
// Writes the document's stored exchange file (relation ORDER_XML, type "XML")
// unpacked, with its signature beside it, then checks it.
void SaveStoredExchangeXml(int docId, const QString& fileName);
// Checks an exchange file written for the document; a file refused is removed
// with its signature file, so that nothing invalid stays to be picked up.
void CheckExchangeXml(int docId, const QString& fileName);
// The refusal the document's exchange file, written now from the database,
// would meet; empty when it passes. A file that cannot be written at all is
// refused where it is written, not here.
QString ExchangeXmlFault(int docId);
