#pragma once

#include "documents/transit/TranzitUtils.h"

#include <QString>

// A new transit document as its creators describe it: the new-transit dialog
// and the documents made from others (a reply to a registrar, a currency
// control document).
struct TNewTranzitDoc
{
    QString RecipientCode;
    QString OriginatorCode;
    // The kind: the order type code whose active descriptor the version gets.
    QString OrderType;
    bool CurrencyControl = false;
    // etClosed or etOpen; etInDocument: the envelope the order type's entry
    // of tedics gives, else closed for a registrar working through the
    // transfer agent, else the recipient's own.
    int Envelope = etInDocument;
    // False: the recipient's own envelope is not asked (a voting document
    // goes open unless the order type or the transfer agent closes it).
    bool RecipientEnvelope = true;
    // With it the version gets the doc_version_id of FormatVersion.
    bool WithFormatVersion = false;
    // The document's date written "dd.MM.yyyy".
    QString DateText;
    // doc_code of the version; empty: none.
    QString DocCode;
    QString FormatVersion;
    // subject of the version; empty: none.
    QString Subject;
    // The outgoing number, taken by the caller from its counter.
    QString Number;
};

struct TCreatedTranzitDoc
{
    int DocId = -1;
    int TranzitDocId = -1;
};

// Writes the documents row (kind TRANZIT, status EDIT, unread, made by a
// user) and its current tranzit_docs version, both or neither, in the calling
// thread's transaction (one of its own when none is open). The caller makes
// the new document current and journals its creation. Raises "Неверная дата
// документа: <text>" for a date that is not "dd.MM.yyyy", the descriptor's or
// the version's lookup error, and any database error.
TCreatedTranzitDoc CreateTranzitDoc(const TNewTranzitDoc& doc);
