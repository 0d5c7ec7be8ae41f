#pragma once

#include "editing/frames/SecListTypes.h"
#include "editing/window/DescribedPage.h"
#include "pages/orders-operations/Order18Rules.h"

class IPageRules;
class TfrmSecList;

// The pages of family 18's obligations (Order18Pages), each made from its
// description. What a table cannot say stays here: a page with securities
// lines opens them on the document with its list kind, quantity rule and
// direction "N", writes them before the body, cancels and closes them with
// it, and checks them with the page. A page without lines has none of this.
class TfrmOrder18Page : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder18Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder18Page() override;

    // The securities lines; null on a page without them.
    TfrmSecList* SecList() const { return FSecList; }
    virtual TSecListType ListType() const { return SlOr18; }
    virtual TQuantityRestriction Restriction() const { return qrOnlyZero; }

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    TfrmSecList* FSecList = nullptr;
};

// The obligation, 18_1: party, counterparty, the obligation and its termination.
class TfrmOrder18View1 : public TfrmOrder18Page
{
    Q_OBJECT

public:
    using TfrmOrder18Page::TfrmOrder18Page;
    ~TfrmOrder18View1() override;
};

// 18_2: the parameters of the collateral management.
class TfrmOrder18View2 : public TfrmOrder18View1
{
    Q_OBJECT

public:
    using TfrmOrder18View1::TfrmOrder18View1;
    ~TfrmOrder18View2() override;
};

// 18_3: the securities obligations.
class TfrmOrder18View3 : public TfrmOrder18View2
{
    Q_OBJECT

public:
    using TfrmOrder18View2::TfrmOrder18View2;
    ~TfrmOrder18View3() override;
};

// 18_4: the floating rate.
class TfrmOrder18View4 : public TfrmOrder18View3
{
    Q_OBJECT

public:
    using TfrmOrder18View3::TfrmOrder18View3;
    ~TfrmOrder18View4() override;
};

// 18_5: the deal's registration number and the deal group of the collateral service.
class TfrmOrder18View5 : public TfrmOrder18View4
{
    Q_OBJECT

public:
    using TfrmOrder18View4::TfrmOrder18View4;
    ~TfrmOrder18View5() override;
};

// 18_6: the securities lines show their price-type priority.
class TfrmOrder18View6 : public TfrmOrder18View5
{
    Q_OBJECT

public:
    using TfrmOrder18View5::TfrmOrder18View5;
    ~TfrmOrder18View6() override;

protected:
    void OpenFrames(int ADocID) override;
};

// 1854_2: the obligation by the creditor's order.
class TfrmOrder1854View2 : public TfrmOrder18View2
{
    Q_OBJECT

public:
    using TfrmOrder18View2::TfrmOrder18View2;
    ~TfrmOrder1854View2() override;
};

// 1854_3: the registration number and the deal group; RMBC stands for an obligation not named.
class TfrmOrder1854View3 : public TfrmOrder1854View2
{
    Q_OBJECT

public:
    using TfrmOrder1854View2::TfrmOrder1854View2;
    ~TfrmOrder1854View3() override;
};

// 18par_1: the marking parameters of a depositor.
class TfrmOrder18PARView1 : public TfrmOrder18Page
{
    Q_OBJECT

public:
    using TfrmOrder18Page::TfrmOrder18Page;
    ~TfrmOrder18PARView1() override;
};

// 18par_2: the withdrawal section given by its identifier.
class TfrmOrder18PARView2 : public TfrmOrder18PARView1
{
    Q_OBJECT

public:
    using TfrmOrder18PARView1::TfrmOrder18PARView1;
    ~TfrmOrder18PARView2() override;
};

// 18y_1: the obligation 18/Y, lines above zero.
class TfrmOrder18YView1 : public TfrmOrder18Page
{
    Q_OBJECT

public:
    using TfrmOrder18Page::TfrmOrder18Page;
    ~TfrmOrder18YView1() override;
    TSecListType ListType() const override { return SlOr18Y; }
    TQuantityRestriction Restriction() const override { return qrPositive; }
};

// 18y_2: the deal group given on each securities line, not in the header.
class TfrmOrder18YView2 : public TfrmOrder18YView1
{
    Q_OBJECT

public:
    using TfrmOrder18YView1::TfrmOrder18YView1;
    ~TfrmOrder18YView2() override;
};

// 18Z_1: the obligation 18/Z with both sides' accounts and sections.
class TfrmOrder18ZView : public TfrmOrder18Page
{
    Q_OBJECT

public:
    using TfrmOrder18Page::TfrmOrder18Page;
    ~TfrmOrder18ZView() override;
    TSecListType ListType() const override { return SlOr18Z; }
    TQuantityRestriction Restriction() const override { return qrNotNegativeWarn; }
};

// 18z_2: the sides' section identifiers.
class TfrmOrder18ZView2 : public TfrmOrder18ZView
{
    Q_OBJECT

public:
    using TfrmOrder18ZView::TfrmOrder18ZView;
    ~TfrmOrder18ZView2() override;
};

// 18z_3: the registration number and the deal group; the counterparty's
// account, section and identifier no longer shown.
class TfrmOrder18ZView3 : public TfrmOrder18ZView2
{
    Q_OBJECT

public:
    using TfrmOrder18ZView2::TfrmOrder18ZView2;
    ~TfrmOrder18ZView3() override;
};

// A rule's "must stay empty" for one field: declared as a disabled check
// while the field is empty; a field that holds a value (a stored or loaded
// order) is left as it is, since disabling would empty it unseen, and the
// check reports it. Declaring and reporting are the same rule run twice.
class TOrder18Disabler
{
public:
    TOrder18Disabler(TfrmDescribedPage& page, bool report) : m_page(page), m_report(report) {}
    bool Reporting() const { return m_report; }
    void operator()(const QString& control, const QString& column, const QString& caption) const;

private:
    TfrmDescribedPage& m_page;
    bool m_report;
};

// The rules of the pages: the obligation by its version; the marking
// parameters with or without the identifier; 18/Y; 18/Z with or without the
// identifiers.
const IPageRules& Order18ObligationRules(TOrder18Version version);
const IPageRules& Order18MarkingRules(bool identifier);
const IPageRules& Order18YRules();
const IPageRules& Order18ZRules(bool identifiers);

// The later versions that name the obligation by the deal's registration
// number or give a deal group per line: each runs its predecessor's rules
// first, then its own.
enum class TOrder18Later { V5, V1854_3, Y2, Z3 };
const IPageRules& Order18LaterRules(TOrder18Later version);
