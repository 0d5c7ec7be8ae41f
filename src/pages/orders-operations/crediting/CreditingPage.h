#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/orders-operations/crediting/CreditingRules.h"

// The page of the crediting and debiting orders' format versions 1 to 3 made
// from its description (CreditingPages): the order and version it shows are
// read from the description's identifier, the decisions taken by
// CreditingRules. What a table cannot say stays here: the pledge question
// stored as "Y" or "N", the values set right on opening, and 38_2's columns
// emptied before the body is written.
class TfrmCreditingPage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmCreditingPage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmCreditingPage() override;

    TCreditingVersion Version() const { return FVersion; }
    // The body's trimmed text of the column; empty without a body.
    QString BodyText(const QString& column) const;
    // The amount and currency painted required while either holds text (where the version pairs them).
    void PaintPriceAndCurrency();
    // 36_2: the identity document painted required while neither registrar nor BIC is given.
    void PaintIdentity();
    // The sender's name and single account taken from the directory of counterparties.
    void SenderCodeChanged();
    void SenderCodeLeft();
    // The page's own checks of versions 2 and 3.
    void CheckVersion();

    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;

private:
    TCreditingVersion FVersion;
};

// The rules object of the descriptions of versions 1 to 3.
const IPageRules& CreditingPageRules();

// --- the crediting orders' version-1 base and its members ---

class TfrmOrder35BaseView : public TfrmCreditingPage
{
    Q_OBJECT
public:
    using TfrmCreditingPage::TfrmCreditingPage;
};

class TfrmOrder35View : public TfrmOrder35BaseView
{
    Q_OBJECT
public:
    using TfrmOrder35BaseView::TfrmOrder35BaseView;
};

class TfrmOrder351View : public TfrmOrder35BaseView
{
    Q_OBJECT
public:
    using TfrmOrder35BaseView::TfrmOrder35BaseView;
};

class TfrmOrder37View : public TfrmOrder35BaseView
{
    Q_OBJECT
public:
    using TfrmOrder35BaseView::TfrmOrder35BaseView;
};

// --- versions 2 and 3 of the crediting orders ---

class TfrmOrder35BaseView2 : public TfrmOrder35BaseView
{
    Q_OBJECT
public:
    using TfrmOrder35BaseView::TfrmOrder35BaseView;
};

class TfrmOrder35View2 : public TfrmOrder35BaseView2
{
    Q_OBJECT
public:
    using TfrmOrder35BaseView2::TfrmOrder35BaseView2;
};

class TfrmOrder35View3 : public TfrmOrder35View2
{
    Q_OBJECT
public:
    using TfrmOrder35View2::TfrmOrder35View2;
};

class TfrmOrder351View3 : public TfrmOrder35View2
{
    Q_OBJECT
public:
    using TfrmOrder35View2::TfrmOrder35View2;
};

class TfrmOrder37View2 : public TfrmOrder35BaseView2
{
    Q_OBJECT
public:
    using TfrmOrder35BaseView2::TfrmOrder35BaseView2;
};

class TfrmOrder37View3 : public TfrmOrder37View2
{
    Q_OBJECT
public:
    using TfrmOrder37View2::TfrmOrder37View2;
};

// --- the debiting orders' version-1 base and its members ---

class TfrmOrder36BaseView : public TfrmCreditingPage
{
    Q_OBJECT
public:
    using TfrmCreditingPage::TfrmCreditingPage;
};

class TfrmOrder36View : public TfrmOrder36BaseView
{
    Q_OBJECT
public:
    using TfrmOrder36BaseView::TfrmOrder36BaseView;
};

class TfrmOrder38View : public TfrmOrder36BaseView
{
    Q_OBJECT
public:
    using TfrmOrder36BaseView::TfrmOrder36BaseView;
};

class TfrmOrder381View : public TfrmOrder36BaseView
{
    Q_OBJECT
public:
    using TfrmOrder36BaseView::TfrmOrder36BaseView;
};

// --- version 2 of the debiting orders ---

class TfrmOrder36BaseView2 : public TfrmOrder36BaseView
{
    Q_OBJECT
public:
    using TfrmOrder36BaseView::TfrmOrder36BaseView;
};

class TfrmOrder36View2 : public TfrmOrder36BaseView2
{
    Q_OBJECT
public:
    using TfrmOrder36BaseView2::TfrmOrder36BaseView2;
};

class TfrmOrder38View2 : public TfrmOrder36BaseView2
{
    Q_OBJECT
public:
    using TfrmOrder36BaseView2::TfrmOrder36BaseView2;
};
