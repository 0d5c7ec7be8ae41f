#pragma once

#include "documents/ports/StoredFileList.h"

#include <QString>

// The transit subsystem's processing of one transit document, as the
// document model uses it when it signs a transit document or takes one back
// for editing, and the exchange when it packs one for sending.
// The transit subsystem installs it at start; until then every call fails
// naming what is missing.
class ITranzitProcessor
{
public:
    virtual ~ITranzitProcessor() = default;
    // Signs the files of the document's current version; with leaveSignature a
    // signature the document already carries is kept. Raises on failure.
    virtual void SignTranzitDoc(int docId, bool leaveSignature) = 0;
    // Deletes what signing produced (rows of tranzit_files_dtl, doc_file,
    // files_arh, files) and clears the signatures of the stored files that remain.
    virtual void Retrieve(int docId) = 0;
    // Writes the document's transit files into the folder (with a trailing
    // separator), unpacked with their signatures, and answers them with their
    // file ids; a closed envelope is answered as the envelope.
    virtual TStoredFileList RestoreTranzitFiles(int docId, const QString& folder) = 0;
    // Writes the document's covering letter ("winf.xml" format) to the path;
    // testMode marks it as a test message.
    virtual void CreateCoveringLetter(int docId, bool testMode, const QString& path) = 0;
};

// The installed processor, or the stand-in that fails.
ITranzitProcessor& TranzitProcessor();
// Installs the processor (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
ITranzitProcessor* SetTranzitProcessor(ITranzitProcessor* processor);
