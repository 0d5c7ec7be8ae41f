#pragma once

#include "editing/window/BaseOrderView.h"
#include "editing/window/OrderFiles.h"

class QLineEdit;
class QPushButton;

// The page "Файлы" (editor identifier "files"): the four files a document
// exchanged with the depository leaves behind (its own file, the package it
// was sent in, the notice that came back and the notice's package), each with
// a button that saves it to disk, unpacked when it is stored compressed. The
// page reads its files once and changes nothing in the document; it has no
// body of its own. Templates get no such page.
class TFileFrame : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TFileFrame(QWidget* parent = nullptr);
    ~TFileFrame() override;

    // False for a template, True for any other document.
    static bool VisibleForThisDoc(int DocID);

    // The file information, read once per page.
    void OpenBodyOrder(int ADocID) override;
    bool IsModified() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;

    // The files shown (ids -1 and "<нет данных>" for absent ones).
    const TOrderFiles& Files() const { return FFiles; }

private:
    // Asks for a name and saves the file of the row there.
    void SaveAs(int row);
    void ShowFiles();

    bool FInfoReady = false;
    TOrderFiles FFiles;
    QLineEdit* FEdits[4] = {};
    QPushButton* FButtons[4] = {};
};
