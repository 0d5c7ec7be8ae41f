#pragma once

#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/Order36Page.h"

#include <memory>

class TOrder3536AddInfoFrame;
class TPageRowList;
class TfrmDescribedPage;

// The additional parameters of a page that shows them in place of the free
// additional information: read with the body, written after it, dropped
// with it, counted as a change, and weighed after the page's own checks.
class TAddInfoRows
{
public:
    explicit TAddInfoRows(TfrmDescribedPage& page);
    ~TAddInfoRows();

    TOrder3536AddInfoFrame* Frame() const { return FFrame; }
    // The rows of the document, with the order type of the page that shows them.
    void Open(int docId, bool readOnly, const QString& orderType);
    void Save();
    void Cancel();
    void Close();
    bool Modified() const;
    void Check();

private:
    TOrder3536AddInfoFrame* FFrame = nullptr;
    std::unique_ptr<TPageRowList> FRows;
};

// 35_11: the newest order 35 with the additional parameters.
class TfrmOrder35View11 : public TfrmOrder35View10
{
    Q_OBJECT

public:
    explicit TfrmOrder35View11(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder35View11() override;

    TAddInfoRows& AddInfo() { return FAddInfo; }
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;
    void CheckFrames() override;

private:
    TAddInfoRows FAddInfo;
};

// 37_11: the newest order 37 with the additional parameters.
class TfrmOrder37View11 : public TfrmOrder37View10
{
    Q_OBJECT

public:
    explicit TfrmOrder37View11(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder37View11() override;

    TAddInfoRows& AddInfo() { return FAddInfo; }
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;
    void CheckFrames() override;

private:
    TAddInfoRows FAddInfo;
};

// 36_12: the services of higher-level depositories: the pool identifier and
// the priority of execution at the settlement place, for a section of a type
// of the group "CAAR".
class TfrmOrder36View12 : public TfrmOrder36View11
{
    Q_OBJECT

public:
    using TfrmOrder36View11::TfrmOrder36View11;
    ~TfrmOrder36View12() override;

    void CheckOrder() override;
    // The priority's lookup lists the place's priorities in use.
    void ControlEntered(const QString& control) override;
};

// 36_13: 36_12 with the additional parameters.
class TfrmOrder36View13 : public TfrmOrder36View12
{
    Q_OBJECT

public:
    explicit TfrmOrder36View13(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder36View13() override;

    TAddInfoRows& AddInfo() { return FAddInfo; }
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;
    void CheckFrames() override;

private:
    TAddInfoRows FAddInfo;
};
