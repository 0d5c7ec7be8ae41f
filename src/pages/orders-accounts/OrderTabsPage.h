#pragma once

#include "documents/codes/ZeltUtils.h"
#include "editing/window/DescribedPage.h"

#include <memory>

class TOrderTabLines;

// A described page whose order keeps code lists beside its body (rows of
// o84_tabs): the description places the buttons (known by their object names
// btAccTypes, btSecTypes, btDeponents, btAccCodes, btSecCodes and btDeposits),
// each of which opens its list in the list dialog; the lists are written with
// the page, before the body, and dropped with it.
class TfrmOrderTabsPage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrderTabsPage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrderTabsPage() override;

    TOrderTabLines& TabLines() const { return *FTabs; }
    // The document's id as the window gives it.
    int DocumentId() const;
    // Lets the user edit the list of the type; a changed list marks the page
    // modified.
    void EditTabs(TTabType tabType);

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

private:
    std::unique_ptr<TOrderTabLines> FTabs;
};
