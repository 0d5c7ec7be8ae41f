#pragma once

#include "editing/forms/BaseDialog.h"

#include <memory>

class QPushButton;
class TFiltereddxDBGrid;
class TFltPanel;
class TKVBQuery;

// "Результат запроса клиентов депонента с W8TX из КВБ": the deponent's
// clients of the last request that hold a W8TX form, with a filter panel and
// "Новый запрос в КВБ"; the current row is the client chosen, a double click
// chooses it and closes the dialog.
class TChooseDeponentClientDlg : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TChooseDeponentClientDlg(QWidget* parent = nullptr);
    ~TChooseDeponentClientDlg() override;

    QPushButton* btnGetDeponentClients = nullptr;
    TFltPanel* pnlFilter = nullptr;
    TFiltereddxDBGrid* grdDepoClients = nullptr;

    TKVBQuery& tblDeponentClients() const { return *FClients; }
    // The client of the current row; empty while the list is.
    const QString& ClientCode() const { return FClientCode; }

    // The rows read again, the columns fitted to their contents.
    void Refresh();
    // "Новый запрос в КВБ": the clients asked of the service again, then shown.
    void btnGetDeponentClientsClick();
    // A double click on a row chooses it.
    void grdDepoClientsDblClick();

protected:
    void InitializeForm() override;

private:
    void RowChanged();

    std::unique_ptr<TKVBQuery> FClients;
    QString FClientCode;
};

// Shows the dialog; the code of the client chosen with OK, empty otherwise.
QString ChooseDeponentClient(QWidget* parent = nullptr);
