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
    // Copies each ".CRY" file; a copy that fails raises, so that the run rolls
    // back and no document counts as sent.
    void Sending(const QStringList& Files) override;

private:
    QString FExportDir;
};
