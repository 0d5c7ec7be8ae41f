#pragma once

#include "unloaders/CustomDocUnloader.h"

// The Federal Treasury's statement of deposit accounts (SPCEX_DOC, format
// 2.0), a transit document of one row of tranzit_4fkotch with one row per
// operation in the operations table. Its data lies in attributes: the root's
// date, the file's properties, the sender, the receiver and the statement with
// its operations. Every attribute is written, an empty column as an empty
// value, and an empty attribute is read as no value.
class T4FKOTCHUnloader : public TCustomDocUnloader
{
public:
    explicit T4FKOTCHUnloader(const TUnloaderRegistration& registration);

    // The root is SPCEX_DOC in any letter case and, when the file has a
    // doc_props element with attributes, its doc_ver is the format version
    // (a doc_props without doc_ver is not taken). A file that does not parse
    // is not the unloader's.
    bool IsMyFile(const QString& fileName) const override;
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // Inserts the body row and one operation row per acc_oper element; the
    // document's name is composed of the sender's name, the statement's date
    // and the file's date and time. A date that does not read stops the load.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override;
    // The body row and the operations of the source transit version, the
    // operations under new ids, for the destination; a version without a body
    // row (a ready file) gets none.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    QString FOperationsTable;
};

