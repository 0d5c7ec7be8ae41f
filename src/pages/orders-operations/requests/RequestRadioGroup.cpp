/*
 * Shows a set of radio buttons whose ids are their positions in the item list, so the index a
 * caller passes is the button's id. Whether an item is enabled is kept apart from the read-only
 * state, and a button is open only when both allow it. Choosing an item from code and a click by
 * the user are kept distinct.
 */
#include "pages/orders-operations/requests/RequestRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRequestRadioGroup::TRequestRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), FButtons(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        FButtons->addButton(button, i);
        // Items fill the rows from left to right: with 3 columns, item 4 lands in row 1, column 1.
        // The column count must not be zero.
        grid->addWidget(button, i / columns, i % columns);
    }
    FEnabled.assign(size_t(items.size()), true);
    // idClicked comes from clicks and not from setChecked, so SetItemIndex does not raise Clicked.
    connect(FButtons, &QButtonGroup::idClicked, this, &TRequestRadioGroup::Clicked);
}

TRequestRadioGroup::~TRequestRadioGroup() = default;

int TRequestRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

void TRequestRadioGroup::SetItemIndex(int item)
{
    if (QAbstractButton* button = FButtons->button(item)) {
        button->setChecked(true);
        return;
    }
    // No item checked: the group lets go of its one checked button for a moment.
    FButtons->setExclusive(false);
    for (QAbstractButton* other : FButtons->buttons())
        other->setChecked(false);
    FButtons->setExclusive(true);
}

QAbstractButton* TRequestRadioGroup::Button(int item) const
{
    return FButtons->button(item);
}

int TRequestRadioGroup::Count() const
{
    return int(FEnabled.size());
}

void TRequestRadioGroup::SetItemEnabled(int item, bool enabled)
{
    if (item < 0 || item >= Count())
        return;
    // Remembered even while the group is read-only, so that SetReadOnly(false) reopens just the
    // items that were enabled.
    FEnabled[size_t(item)] = enabled;
    FButtons->button(item)->setEnabled(enabled && !FReadOnly);
}

bool TRequestRadioGroup::ItemEnabled(int item) const
{
    return item >= 0 && item < Count() && FEnabled[size_t(item)];
}

void TRequestRadioGroup::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    for (int i = 0; i < Count(); ++i)
        FButtons->button(i)->setEnabled(FEnabled[size_t(i)] && !readOnly);
}
