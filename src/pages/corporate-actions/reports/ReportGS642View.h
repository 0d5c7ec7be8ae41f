#pragma once

#include "editing/forms/BaseDialog.h"
#include "pages/corporate-actions/tax/TaxDisclosureRules.h"

#include <QString>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class TFiltereddxDBGrid;
class TKVBADOQuery;

// The depository's tax disclosure notice (GS642) with the balances it names,
// the disclosures the newest status report (GS652) of the same corporate
// action registered, and all documents of that action. "Создать
// распоряжение" makes the order that answers the notice and opens it for
// editing; cancelling that editor leaves nothing behind.
class TfrmReportGS642View : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmReportGS642View(int docId, QWidget* parent = nullptr);
    ~TfrmReportGS642View() override;

    // The view of the notice document, modal.
    static void OpenReport(int docId);

    // "Создать распоряжение": the answering order made and opened for editing;
    // the new document's id, 0 when the user cancelled its editor.
    int CreateTaxOrder();
    // The account's registered disclosures in the list.
    void ShowAccountDisclosures(int index);

    const TTaxNotice& Notice() const { return FNotice; }
    const QList<TTaxDisclosureAccount>& Accounts() const { return FAccountList; }

    QToolBar* tbMain = nullptr;
    QAction* acCreateTaxOrder = nullptr;
    QLineEdit* InternalReference = nullptr;
    QLineEdit* ExternalReference = nullptr;
    QLineEdit* ActionType = nullptr;
    QLineEdit* ActionDesc = nullptr;
    QLineEdit* FixationDate = nullptr;
    QTabWidget* PageControl = nullptr;
    // --- "Уведомление" ---
    QLineEdit* ClosingDate = nullptr;
    QLineEdit* DisclosureFormat = nullptr;
    QLineEdit* DisclosureFormatDesc = nullptr;
    QLineEdit* PlaningDate = nullptr;
    QTreeWidget* LinkedActions = nullptr;
    // --- "Информация о ценной бумаге" ---
    QLineEdit* SecurityCode = nullptr;
    QLineEdit* SecurityName = nullptr;
    QLineEdit* ISIN = nullptr;
    QLabel* BalanceHeading = nullptr;
    QTreeWidget* Balances = nullptr;
    QLineEdit* ProfitKind = nullptr;
    QLineEdit* CurrencyCode = nullptr;
    QLineEdit* CurrencyName = nullptr;
    // --- "Зарегистрированное раскрытие" ---
    QComboBox* AccountBox = nullptr;
    QLabel* UndisclosedCount = nullptr;
    QLabel* ProcessingStatus = nullptr;
    QTreeWidget* Disclosures = nullptr;
    // --- "Документы" ---
    TFiltereddxDBGrid* grdDocuments = nullptr;

private:
    void LoadNotification();
    void ShowNotification();
    void LoadDisclosureReport();
    void OpenDocuments();

    int FDocId = 0;
    QString FDocNum;
    TTaxNotice FNotice;
    QList<TTaxDisclosureAccount> FAccountList;
    std::unique_ptr<TKVBADOQuery> FDocuments;
};
