/*
 * Ties the depositories of the order to the choice of open sections: the button that leads to them
 * is shown only for choices that list depositories, and saving any other choice deletes the stored
 * deposit lines.
 */
#include "pages/orders-accounts/Order901Page.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DBControls.h"
#include "editing/window/OrderTabLines.h"
#include "pages/orders-accounts/AccountOrderRules.h"

#include <QAbstractButton>
#include <QPushButton>

TfrmOrder901Page::TfrmOrder901Page(TPageDescription description, QWidget* parent)
    : TfrmOrderTabsPage(std::move(description), parent)
{
    rgOpenSections = Control<TDBRadioGroup>(QStringLiteral("rgOpenSections"));
    btDeposits = Control<QPushButton>(QStringLiteral("btDeposits"));
    for (QAbstractButton* button : rgOpenSections->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &TfrmOrder901Page::rgOpenSectionsChange);
}

void TfrmOrder901Page::rgOpenSectionsChange()
{
    btDeposits->setVisible(ListsDepositories(rgOpenSections->Value()));
}

void TfrmOrder901Page::OpenBodyOrder(int ADocID)
{
    TfrmOrderTabsPage::OpenBodyOrder(ADocID);
    // The handler hangs on clicked, which Qt does not emit when a value is set from code, so the
    // button's visibility is brought up to date here after loading.
    rgOpenSectionsChange();
}

// A read-only order keeps its lines, and the choice is read from the body's field, not from the
// radio group.
void TfrmOrder901Page::UpdateEdit()
{
    // The stored lines go too when the lists were never opened in this window:
    // an order for another choice never carries depositories.
    if (!OrderReadOnly() && !ListsDepositories(tblOrder().FieldByName(QStringLiteral("open_sections")).AsString()))
        TabLines().DeleteAll(DocumentId(), ttDeposit);
    TfrmOrderTabsPage::UpdateEdit();
}
