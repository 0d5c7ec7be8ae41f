#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class TActionRightTreeFrame;
class TDictionaryRightTreeFrame;
class TDocRightTreeFrame;
class TPermissionsModel;

// The permissions window: groups and active users on the left, the action,
// category and directory rights of the selected one on the right. Changes
// stay in memory until "OK" writes and journals them.
class TfrmPermissions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPermissions(QWidget* parent = nullptr);
    ~TfrmPermissions() override;

    void SetReadOnly(bool readOnly);
    TPermissionsModel& Model() { return *m_model; }
    // Shows the rights of the grid's row.
    void SelectRow(int row);

    QTableWidget* grdSubjects = nullptr;
    QLabel* lbRights = nullptr;
    QWidget* pnRights = nullptr;
    TActionRightTreeFrame* ActionFrame = nullptr;
    TDocRightTreeFrame* DocFrame = nullptr;
    TDictionaryRightTreeFrame* DictionaryFrame = nullptr;
    QPushButton* btnMore = nullptr; // "Дополнительно"
    QPushButton* btnOK = nullptr;
    QAction* acOK = nullptr;
    QSplitter* VerticalSplitter = nullptr;
    QSplitter* HorizontalSplitter = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void FillGrid();
    void ResizeColumns();
    void RestorePositions();
    void RestoreSplitters();
    void StorePositions();
    void Ok();

    std::unique_ptr<TPermissionsModel> m_model;
    bool m_attached = false;
};

// Opens the window modally; read-only: "OK" disabled.
void ShowPermissions(bool readOnly, QWidget* parent = nullptr);
