#pragma once

#include <QString>

// What the edit window reads of a schema-driven trade-repository document:
// its send data, whether its format is checked at all, and the type of a
// client questionnaire.

// The send data of a repository document (the rest of the document's
// description is read by the repository subsystem).
struct TRpz2DocInfo
{
    int DocId = 0;
    QString DocNum;
    QString SendTo;
    QString SendBy;
    // rpz2_docs.non_standard_terms is "Y": the document is not syntax-checked.
    bool NonStandardTerms = false;
};

// Fills DocId, DocNum, SendTo, SendBy and NonStandardTerms when exactly one
// row of documents joins rpz2_docs for the document; otherwise leaves the
// record as it was.
void GetRpz2DocSendInfo(int docId, TRpz2DocInfo& info);
// True for the descriptors of the repository formats that are never
// syntax-checked (221, 238 and 239).
bool IsCheckExemptDescriptor(int orderDescId);
// anketa_type of the questionnaire document's rpz2_ankets row; empty when none.
QString GetRpz2AnketaType(int docId);
