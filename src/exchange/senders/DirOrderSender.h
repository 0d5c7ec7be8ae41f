#pragma once

#include "exchange/senders/DocSenders.h"

// Puts the packages' ".CRY" files into the exchange folder the depository
// reads, replacing files of the same names.
class TDirOrderSender : public TOrderSender
{
public:
    TDirOrderSender();

    // The export folder ("COMMFOLDERS_EXPORTDIR"), kept with a trailing "/".
    const QString& ExportDir() const { return FExportDir; }
    void SetExportDir(const QString& value);

    void LoadParams() override;
    // "Не указана папка для исходящих документов" and a silent abort without a
    // folder; otherwise makes the folder with its parents.
    void Initialize() override;
    void PermanentSaveParams() override;
    // Copies each ".CRY" file into the folder under a temporary name the
    // depository does not take (TemporaryName) and records the hand-over in
    // the run's transaction; the file gets its own name once the run commits.
    // A copy that fails raises, so that the run rolls back and no document
    // counts as sent; a file that cannot take its name after the commit is a
    // delivery failure of the run (DeliveryFailed), its row kept for the next.
    void Sending(const QStringList& Files) override;
    // Settles the folder's temporary files of runs that are over: one whose
    // hand-over was committed gets its own name (it was sent), one without is
    // deleted (its documents are still in SEND and go again). One that still
    // cannot take its name is a delivery failure of this run.
    void Reconcile() override;
    // Deletes the temporary files of the run.
    void RunRolledBack() override;

    // ".<name>.<session>.part": hidden, and not ending in ".CRY"/".cry", the
    // only files the depository takes from the folder; the session of the
    // run tells a run that is still going on.
    static QString TemporaryName(const QString& fileName, int sessionPid);

private:
    QString FExportDir;
    QStringList FTemporaryFiles;
};
