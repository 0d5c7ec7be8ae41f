#pragma once

#include "editing/forms/BaseDialog.h"

#include <QString>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class TFiltereddxDBGrid;
class TReestrReport;

// A registrar's report on accrued securities: its archive unpacked into a
// folder of its own under the temporary folder (removed on closing), the
// accrued issues, the owners with one quantity column per accrued security,
// the base issues and the crediting order's registration. The owners go to a
// spreadsheet, the archive to a file of the user's choice.
class TReestrReportForm : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TReestrReportForm(int docId, QWidget* parent = nullptr);
    ~TReestrReportForm() override;

    // The view of the document, modal.
    static void ShowReestrReport(int docId);

    // "Выгрузить сведения о владельцах ЦБ" and "Выгрузить архив с dbf - файлами".
    void ExportOwners();
    void SaveArchive();

    const QString& TmpDir() const { return FTmpDir; }
    TReestrReport& Report() const { return *m_report; }

    QToolBar* tbMain = nullptr;
    QAction* acExportOwners = nullptr;
    QAction* acSaveArchive = nullptr;
    QLabel* lbIssuer = nullptr;
    QLabel* lbBaseIssuer = nullptr;
    TFiltereddxDBGrid* grdSecurities = nullptr;
    TFiltereddxDBGrid* grdOwners = nullptr;
    TFiltereddxDBGrid* grdBaseIssues = nullptr;
    QLineEdit* edRegNo = nullptr;
    QLineEdit* edRegDate = nullptr;

protected:
    void InitializeForm() override;

private:
    void Arrange();

    int FDocId = 0;
    QString FTmpDir;
    QString FArhFileName;
    std::unique_ptr<TReestrReport> m_report;
};
