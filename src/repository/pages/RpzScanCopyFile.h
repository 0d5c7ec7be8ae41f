#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class TKVBBatchQuery;

// The one scanned copy (PDF) of a contract or agreement that travels with a
// questionnaire: the deal contents and master agreement frames embed it and
// drive it. A scan added is kept in memory until the questionnaire is saved;
// one removed is unlinked only then.
class TrpzFrameScanCopyFile : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TrpzFrameScanCopyFile(QWidget* parent = nullptr);
    ~TrpzFrameScanCopyFile() override;

    QToolButton* btnAdd = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnSaveToFile = nullptr;
    QLabel* lbScanCopy = nullptr;
    QLineEdit* edScanCopyFile = nullptr;

    // Reads the document's scan; the flags are set, nothing is pending.
    void OpenBodyOrder(int docId, bool readOnly);
    // Writes what is pending: a new scan is stored and linked by its own id,
    // a removed one is unlinked.
    void UpdateEdit();
    // The frame holds a scan (stored or added).
    bool HasScan() const;
    // The scan's file name, empty without one.
    QString ScanFileName() const;
    // The ids of stored scans removed since opening, joined by ", ".
    QString DeleteFileIds() const;

    // Refreshes the buttons: save with a scan, add without one, delete with
    // one, add and delete only in an editable frame.
    void UpdateButtons();
    void btnAddClick();
    void btnDeleteClick();
    void btnSaveToFileClick();
    // Writes the scan to the file (with its signature when asked and stored).
    void SaveScanToFile(const QString& fileName, bool withSign);

    void FixChanges() override {}

private:
    std::unique_ptr<TKVBBatchQuery> qrFile;
    int FDocId = 0;
    QList<int> FDeleteFileId;
    // The file chosen since opening, not yet stored.
    QString m_newFile;
};
