#pragma once

class QString;

// The deponents' XML file: root CLIENTS_KVB, declared Windows-1251, one
// client_kvb per deponent that has an account, with its accounts, their
// sections and the sections' bank accounts for payment orders. Codes read
// from the database are bound into the statements, never written into them.

// True when at least one deponent has an account: the export has something to write.
bool DeponentsXmlExportAllowed();
// Writes the file (an existing one replaced), empty elements left out.
void WriteDeponentsXml(const QString& fileName);
