#pragma once

#include "import/ImportFromRTS.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class TkvbDateEdit;

// "Импорт поручения из ЦЭД РТС": the connection file of the other trading
// system's database and the day whose agreements become orders. What it
// decides is TImportRTSRun's; the dialog binds the controls to it.
class TImportRTSF : public QDialog
{
    Q_OBJECT

public:
    explicit TImportRTSF(QWidget* parent = nullptr);
    ~TImportRTSF() override;

    // The connection file chosen in the browse dialog ("UDL файлы|*.udl").
    void BrowsePath();
    // The edit was left: a file name is remembered.
    void edPathExit();
    // Closes and opens the connection anew from the file.
    bool OpenConnection();
    // The import of the day; the dialog closes when it ran. An error of the
    // import is reported and the dialog stays open.
    void BitBtn1Click();

    QLabel* Label1 = nullptr;
    QLineEdit* edPath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLabel* Label2 = nullptr;
    TkvbDateEdit* edDate = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Today's date and the remembered connection file.
    void FormShow();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TImportRTSRun m_run;
};

// Shows the dialog modally; it is freed when it closes.
void ShowImportFromRTSDialog();

// Installs the dialog behind the document manager's port.
void InstallImportFromRTS();
