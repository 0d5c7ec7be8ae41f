#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableView;
class TDataSetModel;
class TSystemMessageList;

// The list of system messages ("Системные сообщения"): the period and the
// errors-only switch above, the messages below; refreshed when it opens, by
// "Обновить" and by the switch. "Просмотр" or a double click opens the viewer.
class TfrmSystemMessages : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSystemMessages(QWidget* parent = nullptr);
    ~TfrmSystemMessages() override;

    TSystemMessageList& List() { return *m_list; }
    // Reads the list anew for the period and the switch.
    void RefreshList();
    // Opens the viewer on the current message when the list has one.
    void OpenMessage();

    QDateEdit* edBeginDate = nullptr;
    QDateEdit* edEndDate = nullptr;
    QCheckBox* chbOnlyError = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnOpen = nullptr;
    QTableView* grdSystemMessages = nullptr;

private:
    void SetQueryControlsEnabled(bool enabled);

    std::unique_ptr<TSystemMessageList> m_list;
    TDataSetModel* m_model = nullptr;
};
