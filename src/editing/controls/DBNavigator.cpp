/*
 * Drives a dataset from a row of ten tool buttons. A click goes to BtnClick, which performs the
 * operation, sets the buttons' states anew and then tells OnClick. The navigator also observes the
 * dataset, so changes made elsewhere reach UpdateButtons too. It does not own the dataset: it
 * registers in SetDataSet, unregisters in its destructor and forgets the pointer when the dataset
 * is destroyed first.
 */
#include "editing/controls/DBNavigator.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct TButtonLook
{
    const char* text;
    const char* hint;
};

// Indexed by TNavigateBtn, as m_buttons is: entry 4, "+", belongs to nbInsert. A change of order
// has to be made in the enum and here together.
const std::array<TButtonLook, 10> Looks{{
    {"|◀", "Первая запись"},
    {"◀", "Предыдущая запись"},
    {"▶", "Следующая запись"},
    {"▶|", "Последняя запись"},
    {"+", "Добавить запись"},
    {"−", "Удалить запись"},
    {"▲", "Редактировать"},
    {"✔", "Сохранить"},
    {"✖", "Отменить"},
    {"↻", "Обновить"},
}};

// Re-reading drops the changes a batch query still keeps: it is offered only
// for a query that holds none.
bool CanReread(const TDataSet& ds)
{
    // A dataset that is no TKVBADOQuery has no Requery to call here, and a row being edited or
    // inserted rules out re-reading as well.
    const auto* query = dynamic_cast<const TKVBADOQuery*>(&ds);
    if (!query || ds.State() != dsBrowse)
        return false;
    const auto* batch = dynamic_cast<const TKVBBatchQuery*>(&ds);
    return !batch || !batch->HasPendingChanges();
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(Looks[i].text));
        button->setToolTip(QString::fromUtf8(Looks[i].hint));
        button->setAutoRaise(false);
        // A click leaves the focus in the control where the user is working.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(25);
        layout->addWidget(button);
        m_buttons[i] = button;
        const auto which = TNavigateBtn(i);
        connect(button, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
    }
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    // The dataset would otherwise go on notifying a navigator that no longer exists.
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TDBNavigator::SetDataSet(TDataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons)
{
    // Everything is hidden first, so a second call replaces the earlier choice. The order of the
    // list given does not matter: the buttons keep their places in the layout.
    for (QToolButton* b : m_buttons)
        b->setVisible(false);
    for (const TNavigateBtn b : buttons)
        m_buttons[size_t(b)]->setVisible(true);
}

void TDBNavigator::DataSetDestroyed(TDataSet&)
{
    // The pointer goes first, so that UpdateButtons finds no dataset and disables every button.
    m_dataSet = nullptr;
    UpdateButtons();
}

void TDBNavigator::UpdateButtons()
{
    const TDataSet* ds = m_dataSet;
    const bool active = ds && ds->Active();
    const bool browsing = active && ds->State() == dsBrowse;
    // Any open state other than browsing counts as editing, an insert included; post and cancel
    // are offered just then.
    const bool editing = active && !browsing;
    const bool modifiable = active && ds->CanModify();
    const bool notFirst = active && ds->RecNo() > 1;
    // With 5 rows and RecNo 5, notFirst is true and notLast false, leaving first and previous
    // enabled.
    const bool notLast = active && ds->RecNo() < ds->RecordCount();
    m_buttons[nbFirst]->setEnabled(notFirst);
    m_buttons[nbPrior]->setEnabled(notFirst);
    m_buttons[nbNext]->setEnabled(notLast);
    m_buttons[nbLast]->setEnabled(notLast);
    m_buttons[nbInsert]->setEnabled(modifiable);
    m_buttons[nbDelete]->setEnabled(modifiable && !ds->IsEmpty());
    m_buttons[nbEdit]->setEnabled(modifiable && browsing);
    m_buttons[nbPost]->setEnabled(editing);
    m_buttons[nbCancel]->setEnabled(editing);
    m_buttons[nbRefresh]->setEnabled(active && CanReread(*ds));
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    if (!m_dataSet)
        return;
    TDataSet& ds = *m_dataSet;
    try {
        switch (button) {
        case nbFirst: ds.First(); break;
        case nbPrior: ds.Prior(); break;
        case nbNext: ds.Next(); break;
        case nbLast: ds.Last(); break;
        case nbInsert: ds.Insert(); break;
        case nbDelete: ds.Delete(); break;
        case nbEdit: ds.Edit(); break;
        case nbPost: ds.Post(); break;
        case nbCancel: ds.Cancel(); break;
        case nbRefresh:
            // Tested again because code may call BtnClick directly, whatever the button's enabled
            // state. When the test fails nothing is re-read, yet OnClick is still told.
            if (auto* query = dynamic_cast<TKVBADOQuery*>(&ds); query && CanReread(ds))
                query->Requery();
            break;
        }
    } catch (const EAbort&) {
        // EAbort ends the operation without a message. The buttons are set anew, since the
        // dataset's state may have changed before the abort, and OnClick is not told.
        UpdateButtons();
        return;
    } catch (const std::exception& e) {
        // The buttons show the dataset's present state before the warning comes up.
        UpdateButtons();
        MsgWarning(QString::fromUtf8(e.what()), this);
        return;
    }
    UpdateButtons();
    if (OnClick)
        OnClick(button);
}
