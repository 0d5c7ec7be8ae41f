#pragma once

#include "core/Exceptions.h"

#include <QList>
#include <QString>

// The processor's own failures: a missing current version, agreement row or
// accepted offer.
ZELT_DECLARE_EXCEPTION(ETranzitProcessorError, Exception);

// One file of a transit version as the processor handles it.
struct TTransFileRec {
    int FileId = 0;
    QString FileType;     // files.file_type: TRZT, TRZT_PRM, TRZT_WRD ...
    QString SendFileName; // tranzit_files_dtl.sendfilename
    QString RestoredPath; // where RestoreTranzitFiles wrote it
    QString FileName;     // files.file_name, the stored name
    QString IdentCode;
};

// A written file of the version: its full path (or its send name while the
// list is loaded) and its file id.
struct TTranzitFileLine {
    QString Path;
    int FileId = 0;
};
using TTranzitFileLines = QList<TTranzitFileLine>;

// The one object through which a transit document's files are signed,
// unsigned and prepared for sending, for one document id. It works on the
// calling thread's connection inside the caller's transaction and opens none
// of its own. Each operation reloads the file list, so one processor serves
// RestoreTranzitFiles followed by CreateCoveringLetter.
class TTranzitProcessor
{
public:
    // Loads the document's current version; none raises ETranzitProcessorError
    // "Не найдены данные в таблице tranzit_docs по Doc_ID = <id>".
    explicit TTranzitProcessor(int docId);

    // Signs the version's files as the document's kind asks (detached
    // signatures stored with the files); an empty file raises "Попытка
    // подписать файл нулевой длины". Failures are raised; the caller rolls back.
    void SignTranzitDoc();
    // Undoes what signing made: the files made at signing lose their version
    // link, generated ones are deleted, the others stay without signatures.
    void Retrieve();
    // Writes the version's files into the folder (made with its parents) under
    // their send names, unpacked with their signatures beside them, and answers
    // the full paths with their file ids. A closed envelope is sealed in place.
    TTranzitFileLines RestoreTranzitFiles(const QString& folder);
    // Writes the covering letter of the version (root COVERING_LETTER, state
    // ORIG_TO_KVB, Windows-1251) into the file, replacing it, and stamps the
    // version's send time and, on first sending, its letter id.
    void CreateCoveringLetter(bool testMode, const QString& fileName);

    bool LeaveSignature() const { return FLeaveSignature; }
    void SetLeaveSignature(bool value) { FLeaveSignature = value; }
    bool ClosedEnvelope() const { return FClosedEnvelope; }
    const QString& RecipientCode() const { return FRecipientCode; }

private:
    // The file list of the version by the document's kind; with lines, the
    // send names with their file ids are appended to it.
    void LoadFileList(TTranzitFileLines* lines);
    void LoadGeneralFileList(TTranzitFileLines* lines);
    void LoadUntypedFileList(TTranzitFileLines* lines);
    int CurrentTranzitDocId(const QString& sql);

    void SignDocumentFiles();
    void SignAgreement();
    void SignAgreementSteps();
    void SignRegistrarDocument();
    // Writes the document as XML into a file of the name in a work folder of
    // its own, signs it, stores it as a new TRZT_PRM file linked to the
    // version; the file is registered under the garbage key when one is given.
    void SignGeneratedXml(const QString& name, const QString& garbageKey);
    // The recipient's certificate names (CR LF separated); none raises EInfoException.
    QString RecipientKeys() const;
    // Each file with its signature attached, encrypted for the keys and signed again beside it.
    void Seal(const TTranzitFileLines& lines, const QString& keys);

    int FTranzitDocID = 0;
    int FDocID = 0;
    QString FOrderTypeID;
    bool FClosedEnvelope = false;
    QString FRecipientCode;
    QList<TTransFileRec> FTransFiles;
    bool FLeaveSignature = false;
};

// The size of the file in bytes; -1 when it does not exist.
qint64 TranzitFileSize(const QString& fileName);
// The size of the folder with all its sub-folders; 0 when it does not exist.
qint64 TranzitFolderSize(const QString& folder);
