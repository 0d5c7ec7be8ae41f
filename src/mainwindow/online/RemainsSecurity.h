#pragma once

// "Остатки ценных бумаг": the securities balances of a deponent's depo account
// as the depository's web service gives them now.

#include "mainwindow/online/OnlineInfoForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class TCodeEdit;
class TKVBClientDataSet;

class TfRemainsSecurity : public TOnlineInfoForm
{
    Q_OBJECT

public:
    explicit TfRemainsSecurity(QWidget* parent = nullptr);
    ~TfRemainsSecurity() override;

    // The window's entry: made, shown modally, freed.
    static void Execute(QWidget* parent = nullptr);

    // The choices of the deponent field for the chosen depository: the
    // entrustors for the depository, the clients for the participant's own code.
    void PrepareDeponentChoices();
    // The accounts of the deponent; the sections of the deponent's account.
    void PrepareAccountChoices();
    void PrepareSectionChoices();
    // "Обновить": the balances of the account fetched anew.
    void Find();
    // "Очистить поля": the search fields and the result emptied.
    void ClearFields();
    // "Только ненулевые остатки" followed.
    void ApplyNonZeroFilter();
    TKVBClientDataSet* Result() const { return memds.get(); }

    TCodeEdit* edREESTR_COD = nullptr;
    TCodeEdit* edDeponentC = nullptr;
    TCodeEdit* edDepoAccC = nullptr;
    TCodeEdit* EDSECTION = nullptr;
    TCodeEdit* edSECURITY_C = nullptr;
    QCheckBox* chbNotNull = nullptr;
    QPushButton* btFind = nullptr;
    QPushButton* btClear = nullptr;
    QLabel* lbTotal = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTotal();

    std::unique_ptr<TKVBClientDataSet> memds;
};
