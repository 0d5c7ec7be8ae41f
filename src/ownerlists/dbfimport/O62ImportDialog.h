#pragma once

#include "documents/codes/BankPropUtil.h"
#include "editing/forms/BaseDialog.h"
#include "ownerlists/dbfimport/ImportBinding.h"
#include "ownerlists/dbfimport/ImportOptions.h"
#include "ownerlists/dbfimport/ImportSteps.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TDBOrder62;
class TDbfTable;
class TFiltereddxDBGrid;
class TImportDbfToZelt;
class TKVBClientDataSet;
class TOwnerListDbfImport;

// The owner-list import wizard: the client file and its code page, the
// binding of its columns to the staging fields, then the converted rows with
// the import's options; OK loads them into the owner list and closes only
// when the list was loaded. The decisions live in TImportBinding,
// ImportButtons, TImportConversion and TOwnerListDbfImport.
class TfrmO62_ImportDialog : public TfrmBaseDialog
{
    Q_OBJECT

public:
    // The owner list is the one open in the editor unless given.
    TfrmO62_ImportDialog(QWidget* parent, const QString& currencyCode, TBankPropType bankPropType,
                         TDBOrder62* order = nullptr);
    ~TfrmO62_ImportDialog() override;

    const QString& FileName() const { return FFileName; }
    // Stores the name, shows it and opens the file with the chosen code page.
    void SetFileName(const QString& fileName);
    const QString& ContragC() const { return FContragC; }
    void SetContragC(const QString& code) { FContragC = code; }
    TDBOrder62* DB62() const { return FDB62; }
    bool DBFFromDPO() const { return FBinding.DbfFromDpo(); }
    TImportBinding& Binding() { return FBinding; }
    // The staging dataset of the converted rows.
    TKVBClientDataSet& EthalonTable() const { return *FEthalonTable; }
    TDbfTable* Source() const { return FdsDBF.get(); }
    TImportPage Page() const { return FPage; }

    // "Открыть": the file again with the chosen code page.
    void OpenFile();
    // "Вперед" and "Назад".
    void GoNext();
    void GoBack();
    // "Связать поля по названию" and "Файл КВБ".
    void BindFieldsByName();
    void OpenFileKVB();
    // A source column dropped on a target field (or the other way round).
    bool BindDropped(const QString& source, const QString& target);

    QStackedWidget* pcMain = nullptr;
    QLineEdit* edFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* cbCod = nullptr;
    QPushButton* btnOpen = nullptr;
    TFiltereddxDBGrid* gridSource = nullptr;
    QCheckBox* cbWarnOnTypeDowncast = nullptr;
    QPushButton* btnBindFieldByName = nullptr;
    QPushButton* btnOpenFileKVB = nullptr;
    QTreeWidget* lvLeft = nullptr;
    QTreeWidget* lvRight = nullptr;
    QTreeWidget* lvBottom = nullptr;
    QLabel* lbResult = nullptr;
    TFiltereddxDBGrid* gridResult = nullptr;
    QGroupBox* gbOptions = nullptr;
    QCheckBox* cbSubstitutePayName = nullptr;
    QGroupBox* rgListImportType = nullptr;
    QRadioButton* rbFullReplace = nullptr;
    QRadioButton* rbAddToExistList = nullptr;
    QGroupBox* rgShareholderImportType = nullptr;
    QRadioButton* rbReplace = nullptr;
    QRadioButton* rbAddNew = nullptr;
    QPushButton* btBack = nullptr;
    QPushButton* btNext = nullptr;

protected:
    bool FormCloseQuery(int& result) override;

private:
    void BuildSelectFilePage();
    void BuildVisibleFieldPage();
    void BuildViewResultPage();
    void ShowPage(TImportPage page);
    void UpdateButtons();
    void FillListViews();
    void Convert();
    TImportOptions OptionsShown() const;
    void ShowOptions(const TImportOptions& options);
    bool RunImport();

    QString FFileName;
    QString FContragC;
    QString FOrderCurrencyCode;
    TDBOrder62* FDB62 = nullptr;
    TImportPage FPage = ipSelectFile;
    bool FFlagConvert = false;
    bool FRunning = false;
    TImportBinding FBinding;
    std::unique_ptr<TDbfTable> FdsDBF;
    std::unique_ptr<TKVBClientDataSet> FEthalonTable;
    std::unique_ptr<TImportDbfToZelt> FImportDbf;
};
