#pragma once

#include "editing/window/BaseOrderView.h"

class QLineEdit;
class QPushButton;

// The read-only page "Файлы" ("filefiles") of file documents and FATCA
// documents: the stored file that carries the document and the package that
// brought it, each saved to disk unpacked with its signature. A file without
// a package relation leaves the package's button disabled; of several linked
// files the first is shown.
class TFileFilesFrame : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TFileFilesFrame(QWidget* parent = nullptr);
    ~TFileFilesFrame() override;

    QLineEdit* edFileName = nullptr;
    QPushButton* btnSaveAsFile = nullptr;
    QLineEdit* edPacketName = nullptr;
    QPushButton* btnSaveAsPacket = nullptr;

    int FileId() const { return FFileId; }
    int PacketId() const { return FPacketID; }

    // The file (false) or the package (true) saved where the user says.
    void SaveAs(bool packet);

    void OpenBodyOrder(int ADocID) override;

private:
    int FFileId = -1;
    int FPacketID = -1;
};
