/*
 * Builds the two-list box and keeps both lists, the buttons and the bound TMembershipLists in
 * step. A click on "<" or ">", or a double click on a row, passes the row's index to Include or
 * Exclude. The box then refills from the changed lists and emits moved(). Nothing can be moved
 * until Bind has supplied the lists.
 */
#include "mainwindow/admin/MembershipBox.h"

#include "mainwindow/admin/UserGroupRules.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TMembershipBox::TMembershipBox(const QString& title, const QString& membersLabel, const QString& othersLabel,
                               QWidget* parent)
    : QGroupBox(title, parent)
{
    lbMembers = new QListWidget(this);
    lbMembers->setObjectName(QStringLiteral("lbMembers"));
    lbOthers = new QListWidget(this);
    lbOthers->setObjectName(QStringLiteral("lbOthers"));
    btnInclude = new QPushButton(QStringLiteral("<"), this);
    btnInclude->setObjectName(QStringLiteral("btnInclude"));
    btnExclude = new QPushButton(QStringLiteral(">"), this);
    btnExclude->setObjectName(QStringLiteral("btnExclude"));
    for (QPushButton* button : {btnInclude, btnExclude})
        button->setFixedWidth(32);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnInclude);
    middle->addWidget(btnExclude);
    middle->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(membersLabel, this), 0, 0);
    layout->addWidget(new QLabel(othersLabel, this), 0, 2);
    layout->addWidget(lbMembers, 1, 0);
    layout->addLayout(middle, 1, 1);
    layout->addWidget(lbOthers, 1, 2);

    // Both handlers check m_lists because the box exists before Bind, and the row because it is -1
    // when no item is current. Refill comes before moved(), so a listener finds the box already
    // showing the new state.
    const auto include = [this] {
        if (m_lists && lbOthers->currentRow() >= 0) {
            m_lists->Include(lbOthers->currentRow());
            Refill();
            emit moved();
        }
    };
    const auto exclude = [this] {
        if (m_lists && lbMembers->currentRow() >= 0) {
            m_lists->Exclude(lbMembers->currentRow());
            Refill();
            emit moved();
        }
    };
    connect(btnInclude, &QPushButton::clicked, this, include);
    connect(btnExclude, &QPushButton::clicked, this, exclude);
    connect(lbOthers, &QListWidget::itemDoubleClicked, this, include);
    connect(lbMembers, &QListWidget::itemDoubleClicked, this, exclude);
    connect(lbMembers, &QListWidget::itemSelectionChanged, this, &TMembershipBox::UpdateButtons);
    connect(lbOthers, &QListWidget::itemSelectionChanged, this, &TMembershipBox::UpdateButtons);
    UpdateButtons();
}

// Only the pointer is kept and the box never deletes it, so the lists must outlive the box or be
// replaced by another Bind. Null is allowed and leaves both sides empty.
void TMembershipBox::Bind(TMembershipLists* lists)
{
    m_lists = lists;
    Refill();
}

// Adds the items in the order of members and others, unsorted: the handlers use a widget row
// directly as an index into those lists, so sorting or filtering here would move the wrong entry.
void TMembershipBox::Refill()
{
    lbMembers->clear();
    lbOthers->clear();
    if (m_lists) {
        for (const TListItem& item : m_lists->members)
            lbMembers->addItem(item.text);
        for (const TListItem& item : m_lists->others)
            lbOthers->addItem(item.text);
    }
    // Clearing the widgets dropped the selection, so both buttons are disabled until a row is
    // selected again.
    UpdateButtons();
}

void TMembershipBox::UpdateButtons()
{
    btnInclude->setEnabled(!lbOthers->selectedItems().isEmpty());
    btnExclude->setEnabled(!lbMembers->selectedItems().isEmpty());
}

QDialogButtonBox* MakeMembershipEditorButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
