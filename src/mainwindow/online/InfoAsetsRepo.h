#pragma once

// "РКЦБ: Расчет цен по доступным остаткам расчетного актива": the securities
// usable as settlement assets of repo deals with their prices, fetched into
// the connection's temporary table.

#include "mainwindow/online/OnlineInfoForm.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class TBCDStringEdit;
class TCodeEdit;
class TKVBADOQuery;

// The temporary table of the fetched assets on the calling thread's
// connection, made when missing and emptied otherwise.
void PrepareCreditorAssetsTable();

class TFInfoAsetsRepo : public TOnlineInfoForm
{
    Q_OBJECT

public:
    explicit TFInfoAsetsRepo(QWidget* parent = nullptr);
    ~TFInfoAsetsRepo() override;

    // The window's entry: made, shown modally, freed.
    static void Execute(QWidget* parent = nullptr);

    // "Обновить": the assets of the security fetched anew.
    void RateAssets();
    // Whether the money columns show thousands separators (off while exporting).
    bool ThousandsShown() const { return m_thousands; }

    TCodeEdit* edCreditorFiCode = nullptr;
    TCodeEdit* edCreditorCrediCode = nullptr;
    TBCDStringEdit* edRateNoMore = nullptr;
    QPushButton* btnRateAssets = nullptr;
    QGroupBox* gbAssets = nullptr;
    std::unique_ptr<TKVBADOQuery> tblAssets;

protected:
    void WriteExport(const QString& fileName) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_thousands = true;
};
