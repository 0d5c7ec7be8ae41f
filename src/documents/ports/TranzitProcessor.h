#pragma once

// The transit subsystem's processing of one transit document, as the
// document model uses it when it signs a transit document or takes one back
// for editing. The transit subsystem installs it at start; until then every
// call fails naming what is missing.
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
};

// The installed processor, or the stand-in that fails.
ITranzitProcessor& TranzitProcessor();
// Installs the processor (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
ITranzitProcessor* SetTranzitProcessor(ITranzitProcessor* processor);
