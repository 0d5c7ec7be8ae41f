#pragma once

#include "unloaders/CustomDocUnloader.h"

#include <QString>

#include <libxml/tree.h>

class TXMLDocHelper;

// The base of the fixed-format (version 1.0) repository message converters.
// A message is XML without a namespace declaring Windows-1251: a root named
// by the message kind, a "header" from the document's documents and
// repozit_docs rows, then the kind's body sections (UnloadBody, LoadBody).
// The converter of a call is the caller's own (the registry's factories make
// one per call), so nothing of a call outlives it.
//
// Reading runs inside the thread's transaction: a file that does not parse
// is refused before anything is written, and a failing step leaves none of
// the call's rows behind.
class TrpzDocumentUnloader : public TCustomDocUnloader
{
public:
    explicit TrpzDocumentUnloader(const TUnloaderRegistration& registration);
    ~TrpzDocumentUnloader() override;

    // The header (its children in the message's order), the body, empty
    // elements removed, the file replaced.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // Reads the body of the file into the existing document, then the scanned
    // copy's name. A file that does not parse raises an error naming it.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override;
    // The same from a document the caller has parsed and keeps.
    void LoadFromXMLDoc(TXMLDocHelper& xmlDoc, int docId) override;
    // Copies the header row and the scanned copies of the source document;
    // the kinds add their own tables.
    void CopyBody(int sourceId, int destinationId) override;

    // Writes the header of a received message into repozit_docs (only the
    // repository's own ids of the parties), and with updateDocument its number
    // and date into documents. A message without "header" changes nothing; a
    // value whose element is missing or empty is not written.
    static void SaveRpzHeader(TXMLDocHelper& xmlDoc, int docId, bool updateDocument);
    // The rpz_persons rows of the source as new rows of the destination.
    static void CopyPersons(int sourceId, int destinationId);
    // The short name of the repository client; empty for an empty or unknown code.
    static QString GetClientName(const QString& code);
    // The element of the party's repository id ("id" of its "id_2" whose
    // "id_type" is RPZR); nullptr when it has none.
    static xmlNodePtr RpzrIdNode(xmlNodePtr partyNode);
    // The path below the root of the scanned copy's file name in a message.
    static QString ScanFileNamePath();

    // The name of the general section of a deal message; empty for the others.
    const QString& GeneralSection() const { return FGeneralSection; }

protected:
    // Appends below the root the body sections of the document FDocId.
    virtual void UnloadBody() = 0;
    // Reads the body sections below the root into the tables of FDocId.
    virtual void LoadBody() = 0;

    // Appends to the party element "id_2" with "id" (the code) and "id_type"
    // RPZR, then "name" with the client's short name.
    void AppendPartyId(xmlNodePtr partyNode, const QString& code);
    // Gives the document's scanned copies (files RPZT_SCN) the name the
    // message carries at ScanFileNamePath; nothing without one.
    void UpdateScanFileName();
    // The file name of the document's first scanned copy; empty when it has none.
    QString ScanFileName() const;
    // The condition of the document's rows: "where doc_id = <FDocId>".
    QString DocWhere() const;
    // An element with the text below the parent.
    xmlNodePtr AppendText(xmlNodePtr parent, const QString& name, const QString& text);
    // An element with the date as yyyy-mm-dd; none for a null date.
    void AppendDate(xmlNodePtr parent, const QString& name, const QVariant& date);

    QString FGeneralSection;

private:
    void ReadDocument();
};
