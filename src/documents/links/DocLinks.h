#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// Typed links between two documents (table doc_doc) and dated information
// rows about a document (table docs_info), of which the latest of each type is
// flagged. None of these routines opens a transaction: they take part in the
// caller's, and a database error reaches the caller unchanged.

// The relation of a link, first document to second.
enum TDocRelationType : std::uint8_t {
    drtAgreementOrder,     // "AGR_ORD": agreement → order made under it
    drtCreditDealDocument, // "CRDL_DOC": settlement REPO credit deal → a document of the deal
    drtBasketOrder,        // "BSKT_ORD": basket calculation → an order made from it
    drtAcceptTranzit,      // "ACPT_TRZ": untyped transit offer → its acceptance
    drtRepozitAnketaDoc,   // "RPZA_DOC": repository questionnaire → a document sent under it
    drtOrderTranzit,       // "ORD_TRZT": order and the untyped transit document that carries it
    drtOrderCurrency,      // "ORD_CURR": order → its currency-control document
    drtDocReport,          // "DOC_REP": document → a report about it
    drtRepozitPrinted      // "RPZA_PRN": repository document → a related document
};

// The stored code of the relation.
QString DocRelationTypeToCode(TDocRelationType relation);

// Links the documents unless the same link exists.
void AddDocLink(int doc1Id, int doc2Id, TDocRelationType relation);
// True when the documents are linked by the relation.
bool DocLinkExists(int doc1Id, int doc2Id, TDocRelationType relation);
// The greatest second document linked from the first by the relation; -1 when none.
int GetLinkedDoc(int doc1Id, TDocRelationType relation);

// Marks the document's earlier rows of the type as not latest and adds the
// text as the latest one, dated.
void AddDocsInfo(int docId, const QString& infoText, const QString& infoType, const QDateTime& infoDate);
// Adds the information through the database's p_docs_info_add (the insert
// flag passed on as it is); nothing for a document id below 1. An empty
// type or text goes as NULL.
void AddDocsInfoProc(int docId, const QString& infoType, const QString& infoText, int insertFlag);
// The same, dated.
void AddDocsInfoProcDated(int docId, const QString& infoType, const QString& infoText, int insertFlag,
                          const QDateTime& infoDate);
// Removes the document's rows of the type and text through p_docs_info_delete;
// nothing for a document id below 1.
void DeleteDocsInfoProc(int docId, const QString& infoType, const QString& infoText);
