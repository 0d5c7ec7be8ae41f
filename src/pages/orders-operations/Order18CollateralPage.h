#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class IPageRules;
class TfrmCustomList;
class TPageRowList;

// The creditors' pages of family 18 (Order18CollateralPages), each made from
// its description. What a table cannot say stays here: a page with a list of
// rows beside its body (the basket's criteria, the selection's securities)
// opens them on the document, writes them after the body, cancels and closes
// them with it and counts their changes. The creditor's questionnaire has no
// list.
class TfrmOrder18RowsPage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    // The list frame of the name holds the rows of the statement (":doc_id"), keyed by the field.
    TfrmOrder18RowsPage(TPageDescription description, const QString& frame, const QString& rowsName,
                        const QString& keyField, const QString& statement);
    ~TfrmOrder18RowsPage() override;

    // The list; null on a page without one.
    TfrmCustomList* List() const { return FList; }
    // The rows of the document.
    TKVBBatchQuery& Rows() const;

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    TfrmCustomList* FList = nullptr;
    std::unique_ptr<TPageRowList> FRows;
};

// 18bask_1: the basket's owner, code and name, and its criteria.
class TfrmOrder18BASKView1 : public TfrmOrder18RowsPage
{
    Q_OBJECT

public:
    explicit TfrmOrder18BASKView1(TPageDescription description);
    ~TfrmOrder18BASKView1() override;
};

// 18bask_2: "Не публичная" disabled as well as hidden.
class TfrmOrder18BASKView2 : public TfrmOrder18BASKView1
{
    Q_OBJECT

public:
    using TfrmOrder18BASKView1::TfrmOrder18BASKView1;
    ~TfrmOrder18BASKView2() override;
};

// 18bask_3: the criteria show their price-type priority.
class TfrmOrder18BASKView3 : public TfrmOrder18BASKView2
{
    Q_OBJECT

public:
    explicit TfrmOrder18BASKView3(TPageDescription description);
    ~TfrmOrder18BASKView3() override;
};

// 18car_1: the creditor's questionnaire.
class TfrmOrder18CARView1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    using TfrmDescribedPage::TfrmDescribedPage;
    ~TfrmOrder18CARView1() override;
};

// 18car_2: the switch of the excluded securities hidden.
class TfrmOrder18CARView2 : public TfrmOrder18CARView1
{
    Q_OBJECT

public:
    using TfrmOrder18CARView1::TfrmOrder18CARView1;
    ~TfrmOrder18CARView2() override;
};

// 18get_1: the section the securities are selected from, the sum to cover and the securities.
class TfrmOrder18GETView1 : public TfrmOrder18RowsPage
{
    Q_OBJECT

public:
    explicit TfrmOrder18GETView1(TPageDescription description);
    ~TfrmOrder18GETView1() override;
};

// The rules of the pages: the basket (with "Не публичная" locked from 18bask_2),
// the creditor's questionnaire, the selection.
const IPageRules& Order18BasketRules(bool publicLocked);
const IPageRules& Order18CreditorRules();
const IPageRules& Order18SelectionRules();
