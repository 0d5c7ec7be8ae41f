#pragma once

#include "pages/orders-accounts/Order10Page.h"

// The page of the transfers between two sections of one depo account (orders
// 20, 20/1 and 20/2), every page made from its description (Order20Pages)
// over the transfer order page. What a table cannot say stays here: the
// receiving account and depositor are the sending ones, written on saving.
class TfrmOrder20Page : public TfrmOrder10Page
{
    Q_OBJECT

public:
    explicit TfrmOrder20Page(TPageDescription description, QWidget* parent = nullptr);

    // The pages with section identifiers (20_3, 202_2).
    bool HasIdentifiers() const { return SectionIdentCodeEdit != nullptr; }
    // 20/1 and 20/2 name no dictionary in the dialog's caption.
    bool CaptionsDictionary() const { return Description().id.startsWith(QLatin1String("20_")); }
    // Only 20_3 wants both identifiers of one account.
    bool WantsOneAccount() const { return Description().id == QLatin1String("20_3"); }

    // The depositor's sections on the source account offered on the target section too.
    void SetTargetSectionLookup();
    // The identifiers of both sides among the source depositor's sections.
    void SetIdentifierLookups();
    // The checks of each side, declared again.
    void SetSourceSectionChecks();
    void SetTargetSectionChecks();

    // --- overridden ---
    // The receiving account and depositor are the sending ones, then the body is written.
    void UpdateEdit() override;
};
