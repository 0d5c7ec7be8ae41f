#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class QTableView;
class TDataSetModel;
class TSendDocsRun;

// The send window ("Отправка документов в КВБ" and the channel): the queued
// documents, the switches to send them and to send a test message, and the
// run that hands them to the sender of the configured channel. What it
// decides lives in TSendDocsRun.
class TSendDocsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSendDocsForm(QWidget* parent = nullptr);
    ~TSendDocsForm() override;

    TSendDocsRun& Run() { return *m_run; }
    // "Отправить": the send run; the buttons are enabled again whatever happens.
    void btnSendClick();

    QTableView* grdOrders = nullptr;
    QCheckBox* cbxSendOrders = nullptr;
    QCheckBox* cbxSendTestMessage = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cbxSendOrdersClick();

    std::unique_ptr<TSendDocsRun> m_run;
    TDataSetModel* m_model = nullptr;
};
