#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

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
};
