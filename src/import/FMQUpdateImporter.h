#pragma once

#include "crypto/SignCheck.h"
#include "import/DocumentImporters.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

class TXMLDocHelper;

// A directory update that the bank's depository, acting as a data
// distribution centre, sends in the bank edition: a transit package of exactly
// two files, the covering letter "WINF.XML" and the update it lists as
// "UPDATE.XML", possibly in a closed envelope. The update is logged in
// s_update_log as not yet applied, with the centre it came from, once the
// update's own signature is found to be the centre participant's (by the
// certificates registered for it among the transit participants). A letter
// naming the depository is never taken for the depository's update. It must
// be asked before the transit importer, which takes every covering letter.
class TFMQUpdateImporter : public TDocImporter
{
public:
    // Recognises the package by opening and reading its update; what it reads
    // stays for ImportDoc. A letter or update lacking a required part, or an
    // envelope that cannot be opened, raises.
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString GetDocTypeName() override;

    // The first "WINF.XML" (any case) whose root is COVERING_LETTER; sets
    // FCoveringLetterIndex (-1 when none).
    bool FindCoveringLetter(const TFileList& Files);
    // The participant is a distribution centre: sets FDistributionCenters,
    // "UNK" when not.
    bool IsDistributionCenter(const QString& PersonCode);

    int UpdateNo() const { return FUpdateNo; }
    const QDateTime& ReleaseDate() const { return FReleaseDate; }
    const QString& DistributionCenter() const { return FDistributionCenters; }

    // Why the recognised update is not taken; empty when it is.
    // verifiedKeys, when given, receives the sender's verified key ids.
    QString Refusal(QStringList* verifiedKeys = nullptr) const;

private:
    bool ReadUpdate(TFileList& Files, TXMLDocHelper& letter);
    bool NamesTheDepository() const;
    void ReadSignChecks(const QString& path);

    int FUpdateNo = 1;
    QDateTime FReleaseDate;
    int FUpdateFileID = 0;
    int FCoveringLetterIndex = -1;
    QString FDistributionCenters = QStringLiteral("UNK");
    QString FSender;
    int FUpdateBodyID = 0;
    TSignCheckArray FSignChecks;
    QString FSignError;
};

// Gives the registration table's row of the bank-edition update importer its
// factory; the row is the table's first, so the transit importer comes after.
void RegisterFMQImporters(std::vector<TImporterRow>& rows);
