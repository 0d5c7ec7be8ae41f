#pragma once

#include "pages/orders-accounts/OrderTabsPage.h"

class QPushButton;
class TDBRadioGroup;

// The list of where sections are opened (order 90/1): "Открывать разделы"
// chooses the depository, sub-depositories or everywhere; the depositories'
// list is offered for sub-depositories alone, and an order saved with another
// choice keeps no depository lines, whether or not its lists were opened.
class TfrmOrder901Page : public TfrmOrderTabsPage
{
    Q_OBJECT

public:
    explicit TfrmOrder901Page(TPageDescription description, QWidget* parent = nullptr);

    TDBRadioGroup* rgOpenSections = nullptr;
    QPushButton* btDeposits = nullptr;

    // The depositories' button follows the choice.
    void rgOpenSectionsChange();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
};
