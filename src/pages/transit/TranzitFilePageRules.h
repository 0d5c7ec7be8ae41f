#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// The variant of the transit file page, told by the order type.
enum TranzitFilePageDocType { tdtSTND, tdtRegister, tdtTranzit, tdtFKExtract, tdtFATCA };

// What the transit file page ("trz_stnd") decides apart from its widgets:
// its variant, which files it lists and takes, under which names and types,
// the versions it offers and the subject of a voting document.
class TTranzitFilePageRules
{
public:
    static TranzitFilePageDocType DocTypeOf(const QString& orderType);
    // The file table is shown.
    static bool ShowsFiles(TranzitFilePageDocType variant, const QString& orderType);
    // The files are only the document's own (not those of its current
    // version): 5RESTR20, FATCA, or a register not received.
    static bool OwnFilesOnly(TranzitFilePageDocType variant, const QString& orderType, bool received);
    // files.file_type of an added file: TRZT for untyped documents, TRZT_PRM otherwise.
    static QString FileType(TranzitFilePageDocType variant);
    // "Добавить файл" is enabled (the list open and the document editable).
    static bool CanAddFile(TranzitFilePageDocType variant, const QString& orderType, bool votingDoc, bool listEmpty);

    // A signature file is stored under ".~SGN" (the program keeps signatures
    // in files of ".SGN"); any other name as it is.
    static QString StoredFileName(const QString& fileName);
    // The name under which a file joins a list already holding names (compared
    // without case): the name itself when free, else the running count of
    // clashes put before the extension of the candidate (at its end when it
    // has none) until it is free.
    static QString FreeFileName(const QString& fileName, const QStringList& listed);

    // The order types with format versions on this page.
    static bool UsesVersions(const QString& orderType);
    // The version selected when the row names none.
    static QString DefaultVersion(const QString& schemaType);
    // The root a register of the order type holds; empty for others.
    static QString RegisterRoot(const QString& orderType);

    // A voting document's subject: "CA_Instr_" + ISIN + "_" + list date.
    static bool IsVotingSubject(const QString& subject);
    static QString VotingSubject(const QString& isin, const QDate& listDate);
    // The ISIN and the list date of the subject; the date stays invalid when it does not parse.
    static bool ParseVotingSubject(const QString& subject, QString& isin, QDate& listDate);

    // "Действителен до" is past (shown red): set and earlier than today.
    static bool DeliveryTimePast(const QDate& maxDeliveryTime, const QDate& today);

    // --- files ---

    // The saved files are registered with the current version as well.
    static bool FilesJoinVersion(TranzitFilePageDocType variant);
    // "Документ должен содержать хотя бы один файл." applies: an untyped
    // document or a register without files and without the register page.
    static bool NeedsAFile(TranzitFilePageDocType variant, bool listEmpty, bool hasRegisterPage);
    // The file table of an editable document with no files is closed while
    // the register page's list has rows (the register travels as rows then).
    static bool FileTableEnabled(bool editable, bool listEmpty, bool hasRegisterPage, bool registerHasRows);
    // The filters of the open dialog and the one it starts on (from 1): the
    // stored index, or the first filter for a voting document and for an
    // index the filters do not have.
    static QString AddFilter();
    static int AddFilterIndex(int storedIndex, bool votingDoc);

    // --- recipients and envelope ---

    // The recipients offered: the registrars in the exchange with the
    // participant itself for the registrar categories (POG, RDC) and voting
    // documents, else the depositors; the depository's units left out of an
    // untyped document while those are refused.
    static QString RecipientLookupSql(TranzitFilePageDocType variant, const QString& identCategory, bool votingDoc,
                                      bool untypedToDepositoryAllowed);
    // ENCRYPTED for an envelope kind (0 closed, 1 open); empty: the row's own.
    static QString EncryptedOf(int envelope);

    // What toggling "Закрытый конверт" to closedNow answers. The order type's
    // envelope (0 closed, 1 open, 2 given in the document) is told and kept;
    // the recipient's directory envelope is asked about; with neither fixed
    // nothing is said.
    enum class TEnvelopeToggleKind { None, Told, Asked };
    struct TEnvelopeToggle
    {
        TEnvelopeToggleKind kind = TEnvelopeToggleKind::None;
        QString text;
        // Closed after the info, or after No to the question.
        bool closedIfRefused = false;
    };
    static TEnvelopeToggle EnvelopeToggle(int typeEnvelope, int directoryEnvelope, bool viaTransferAgent, bool closedNow);

    // --- checks ---

    // One finding of the page's check: its text and the control it marks.
    struct TFinding
    {
        QString control;
        QString text;
    };
    // The registrar a transfer-agent document goes to: the participant itself
    // when it is a registrar, else the recipient.
    static QString TransferAgentRegistrar(const QString& ownCode, bool ownIsRegistrar, const QString& recipient);
    // What is known of a document going through the transfer agent.
    struct TTransferAgentFacts
    {
        QString registrar;
        QString recipient;
        QString orderType;
        bool registrarInTA = false;      // the registrar's directory entry has the three flags
        bool operationAllowed = false;   // the order type is allowed on the document date
        bool storeInKvb = false;
        bool closedEnvelope = false;
        bool recipientEnvelopeOpen = false; // the transit directory sends the recipient open envelopes
    };
    static std::vector<TFinding> TransferAgentFindings(const TTransferAgentFacts& facts);
    // A register's issuers not allowed for the registrar.
    static TFinding IssuerRefused(const QString& issuerNames, const QString& registrar);
    // The registration number of currency control holds digits only.
    static bool RegNumValid(const QString& regNum);
    // "Действителен до" empty or earlier than today.
    static bool MaxDeliveryTimeRefused(const QDate& maxDeliveryTime, const QDate& today);
};
