#pragma once

// The administrator's list of received directory updates: which were applied,
// by whom and when; applies all new ones oldest first, or the selected one
// again, and shows the progress in its log area.

#include "editing/forms/AbstractForm.h"

#include <memory>

class QAbstractTableModel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QTableView;
class QWidget;
class TKVBADOQuery;
struct TUpdateLogLines;

// The text shown for a value of s_update_log.applied.
QString AppliedStateText(const QString& applied);

// The login user may apply directory updates: the right that shows the menu
// item "Обновление справочников" (the directory right "rootUpdateDictionaries").
// The window, its status-bar item, the question after a receive run and the
// window's apply buttons all ask it.
bool MayApplyDictionaryUpdates();
// The same, telling the user when not.
bool RequireDictionaryUpdateRight();

class TApplyUpdateForm : public TAbstract_Form
{
    Q_OBJECT

public:
    explicit TApplyUpdateForm(QWidget* parent = nullptr);
    ~TApplyUpdateForm() override;

    // The window's entry: made, the list read, shown modally, freed; for a
    // user without the right only the refusal.
    static void Execute(QWidget* parent = nullptr);

    // Reads the list again, newest release first.
    void OpenUpdates();
    bool ShowTable() const { return m_showTable; }
    void SetShowTable(bool show);

    // "Выполнить": every new update, oldest release first.
    void ApplyNew();
    // "Повторить": the selected update, whatever its state.
    void RepeatSelected();
    // "Список": back from the log to the list.
    void BackToList();

    QTableView* grdUpdates = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    QWidget* pnGrid = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnRepeat = nullptr;
    QPushButton* btnList = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The apply step for all new updates (selectedId 0) or the one given.
    void ApplyStep(int selectedId);
    int SelectedUpdateId() const;

    std::unique_ptr<TKVBADOQuery> qrUpdates;
    std::unique_ptr<TUpdateLogLines> m_log;
    QAbstractTableModel* m_model = nullptr;
    QStackedLayout* m_stack = nullptr;
    int FOldHeight = -1;
    bool m_showTable = false;
};
