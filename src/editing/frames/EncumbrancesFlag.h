#pragma once

class TDBCheckBox;
class TEncumbrancesListFrame;
class TfrmBaseOrderView;

// The mark "Ценные бумаги обременены обязательствами" (promise_ch) of an order
// page and the encumbrances list it governs: the list is editable only for an
// editable document with the mark set; clearing the mark over encumbrances
// asks first and drops them on Yes; a set mark wants one encumbrance at least.
// The page keeps the list's account and section up to date itself.
class TEncumbrancesFlag
{
public:
    TEncumbrancesFlag(TfrmBaseOrderView& page, TDBCheckBox& box, TEncumbrancesListFrame& list);

    // The body holds the mark set.
    bool Set() const;
    // The list opened on the document; an order whose mark was never set takes
    // it from whether it has encumbrances.
    void Open(int docId);
    // The user clicked the mark.
    void Clicked();
    // The list's checks and the set mark's, reported as the page's.
    void Check();

private:
    TfrmBaseOrderView& FPage;
    TDBCheckBox& FBox;
    TEncumbrancesListFrame& FList;
};
