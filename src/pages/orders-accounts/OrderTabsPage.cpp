/*
 * Joins an order's code lists to the life of a described page. Each button found on the page opens
 * the list of its type through FTabs, and a change marks the page modified. Saving, cancelling and
 * closing act on the lists first and then on the page itself, so both go the same way.
 */
#include "pages/orders-accounts/OrderTabsPage.h"

#include "core/settings/ParamStores.h"
#include "editing/window/OrderTabLines.h"

#include <QPushButton>

namespace {

struct TTabButton
{
    const char* name;
    TTabType tabType;
};

const TTabButton kOrderTabButtons[] = {
    {"btAccTypes", ttAccType},
    {"btSecTypes", ttSecType},
    {"btDeponents", ttDeponent},
    {"btAccCodes", ttAccCode},
    {"btSecCodes", ttSecCode},
    {"btDeposits", ttDeposit},
};

} // namespace

TfrmOrderTabsPage::TfrmOrderTabsPage(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FTabs(std::make_unique<TOrderTabLines>())
{
    for (const TTabButton& button : kOrderTabButtons) {
        auto* shown = Control<QPushButton>(QString::fromLatin1(button.name));
        // A page description may place only some of the six buttons; those absent are passed over.
        if (!shown)
            continue;
        // Copied so that the handler holds the type itself and not a reference to the loop's
        // variable.
        const TTabType tabType = button.tabType;
        connect(shown, &QPushButton::clicked, this, [this, tabType] { EditTabs(tabType); });
    }
}

TfrmOrderTabsPage::~TfrmOrderTabsPage()
{
    // An exception leaving a destructor would end the program, so a failed close stops here.
    try {
        FTabs->Close();
    } catch (const std::exception&) {
        // Lines that cannot be closed cleanly go with the page all the same.
    }
}

int TfrmOrderTabsPage::DocumentId() const
{
    return DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("DocID"), DocID) : DocID;
}

void TfrmOrderTabsPage::EditTabs(TTabType tabType)
{
    // Modified is only ever raised here; closing the dialog without a change leaves an earlier
    // mark standing.
    if (FTabs->Edit(DocumentId(), tabType, OrderReadOnly()))
        Modified = true;
}

void TfrmOrderTabsPage::UpdateEdit()
{
    // If saving the lists throws, the body is not written.
    FTabs->Save();
    TfrmDescribedPage::UpdateEdit();
}

void TfrmOrderTabsPage::CancelEdit()
{
    FTabs->Cancel();
    TfrmDescribedPage::CancelEdit();
}

void TfrmOrderTabsPage::CloseData()
{
    FTabs->Close();
    TfrmDescribedPage::CloseData();
}

bool TfrmOrderTabsPage::IsModified()
{
    return TfrmDescribedPage::IsModified() || FTabs->HasUnsaved();
}
