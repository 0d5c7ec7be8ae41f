#pragma once

#include "editing/forms/BaseDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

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
    // The bands over the owners' columns: "Сведения о владельцах",
    // "Базовые бумаги", "Начисленные бумаги".
    QWidget* pnOwnerBands = nullptr;
    QList<QLabel*> OwnerBands;
    TFiltereddxDBGrid* grdBaseIssues = nullptr;
    QLineEdit* edRegNo = nullptr;
    QLineEdit* edRegDate = nullptr;

protected:
    void InitializeForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    // Lays the bands over their columns as the columns are sized and scrolled.
    void PlaceBands();

    int FDocId = 0;
    QString FTmpDir;
    QString FArhFileName;
    std::unique_ptr<TReestrReport> m_report;
    // The fields of each band.
    std::vector<QStringList> m_bandFields;
};
