#pragma once

#include "core/data/DataSet.h"

#include <QWidget>

#include <array>
#include <functional>

class QToolButton;

// The buttons of the navigator, in the order shown.
enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

// A row of buttons that moves through a dataset and edits it: first, previous,
// next and last row, insert, delete (without a question of its own: the
// dataset's delete handler may ask), edit, post, cancel and re-read. Buttons
// are enabled by the dataset's state; a failure is shown as a warning.
class TDBNavigator : public QWidget, private IDataSetObserver
{
    Q_OBJECT

public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    // Shows only the buttons given.
    void SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons);
    QToolButton* Button(TNavigateBtn button) const { return m_buttons[size_t(button)]; }
    // Does what the button stands for, as a click does.
    void BtnClick(TNavigateBtn button);

    // Told after a button has done its part.
    std::function<void(TNavigateBtn button)> OnClick;

private:
    void UpdateButtons();
    void DataSetReset(TDataSet&) override { UpdateButtons(); }
    void RowInserted(TDataSet&, int) override { UpdateButtons(); }
    void RowRemoved(TDataSet&, int) override { UpdateButtons(); }
    void RowChanged(TDataSet&, int) override { UpdateButtons(); }
    void CurrentRowChanged(TDataSet&, int) override { UpdateButtons(); }
    void DataSetDestroyed(TDataSet&) override;

    TDataSet* m_dataSet = nullptr;
    std::array<QToolButton*, 10> m_buttons{};
};
