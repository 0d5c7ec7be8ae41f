#pragma once

#include <QString>

// Signing a document for sending, by its kind: the exchange XML of an order
// (with its attachment), the files of a transit or repository document through
// their processors, the one file of a FILES document. Each moves the document
// to SEND and journals SIGN with the signer's certificate subject, all in one
// transaction; a failure rolls every row back and is raised. The working
// files on disk are registered under a key of the signing's own and deleted
// afterwards, whatever happened; other temporary files stay.
class TDocSigner
{
public:
    // The key under which the signing of the document registers its working files.
    static QString TemporaryFilesKey(int docId);

    static void SignOrder(int docId);
    static void SignTranzit(int docId, bool leaveSignature);
    static void SignFilesDoc(int docId);
    static void SignRepozit(int docId);
};
