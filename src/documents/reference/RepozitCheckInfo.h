#pragma once

#include <QDateTime>
#include <QString>

// What the edit window reads of a schema-driven trade-repository document:
// its send data, whether its format is checked at all, and the type of a
// client questionnaire.

// The description of a schema-driven repository document: its format, its
// product and events model (read by the repository subsystem) and its send
// data (GetRpz2DocSendInfo).
struct TRpz2DocInfo
{
    int DocId = 0;
    // The order descriptor of the document's format; -1 when unknown.
    int OrderDescId = -1;
    // The message type of the format ("CM001", "CM010" ...).
    QString OrderType;
    // The product or event element, with its prefix when it has one ("fxSwap",
    // "kvbext:transfersAndExecution"); ProductNodeName without the prefix, in
    // the namespace ProductNodeNameNS; ProductNodeType its XSD type (the name
    // with its first letter in upper case), in ProductNodeTypeNS.
    QString ProductName;
    QString ProductNodeName;
    QString ProductNodeNameNS;
    QString ProductNodeType;
    QString ProductNodeTypeNS;
    // The root element of the format (its XML template name).
    QString RootName;
    // The code of the document's product type; may be empty.
    QString ProductType;
    // rpz2_docs.events_model ("kvbext:reportAmendment").
    QString EventModel;
    // rpz2_docs.non_standard_terms is "Y": the document is not syntax-checked.
    bool NonStandardTerms = false;
    QString DocNum;
    QDateTime DocDate;
    QString SendBy;
    QString SendTo;
    // The format version.
    QString Version;
};

// Fills DocId, DocNum, SendTo, SendBy and NonStandardTerms when exactly one
// row of documents joins rpz2_docs for the document; otherwise leaves the
// record as it was.
void GetRpz2DocSendInfo(int docId, TRpz2DocInfo& info);
// True for the descriptors of the repository formats that are never
// syntax-checked (221, 238 and 239).
bool IsRpz2NoCheckDescriptor(int orderDescId);

// The repository's client questionnaires.
class TRpz2AnketaDoc
{
public:
    // anketa_type of the questionnaire document's rpz2_ankets row; empty when none.
    static QString GetAnketaType(int docId);
};
