#pragma once

// "Информация о клиентах депонента": the deponent's clients fetched from the
// depository's web service, filtered and sorted among the fetched ones.

#include "mainwindow/online/OnlineInfoForm.h"

#include <memory>

class QComboBox;
class QGridLayout;
class QLineEdit;
class TCodeEdit;
class TDateRangeFrame;
class TKVBADOQuery;
struct TDepoClientsFilter;

class TfrmGetDepoClients : public TOnlineInfoForm
{
    Q_OBJECT

public:
    explicit TfrmGetDepoClients(QWidget* parent = nullptr);
    ~TfrmGetDepoClients() override;

    // The window's entry: made, shown modally, freed.
    static void Execute(QWidget* parent = nullptr);

    // "Обновить": every page of the clients fetched anew.
    void GetData();
    // "Фильтр": the fetched clients that meet the filter fields.
    void Filter();
    // "Очистить": the filter fields emptied, all fetched clients shown.
    void ClearFilter();
    // A click on a column's header: sorted by it, ascending then descending.
    void SortByColumn(int column);
    // What the filter fields ask.
    TDepoClientsFilter FilterOfFields() const;

    QLineEdit* edtKVBCode = nullptr;
    QComboBox* cbPrsnTp = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtOgrn = nullptr;
    QLineEdit* edtInn = nullptr;
    TCodeEdit* ceCntry = nullptr;
    // The seven date ranges, in the order of DateColumns().
    QList<TDateRangeFrame*> DateRanges;
    QPushButton* btnGetData = nullptr;
    QPushButton* btnFilter = nullptr;
    QPushButton* btnClearFilter = nullptr;
    std::unique_ptr<TKVBADOQuery> qrClients;

protected:
    // The seven date ranges of the filter (column, caption) in the window's order.
    static const QList<QPair<QString, QString>>& DateColumns();

private:
    void Reopen(const QString& sql);

    bool m_fetched = false;
    QString m_sortField;
    QString m_clickedField;
    bool m_descending = false;
};
