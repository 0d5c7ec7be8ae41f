#pragma once

#include "pages/orders-accounts/Order530Page.h"

class TDBCodeEdit;
class TframeParam530List;

// The order change page of the second format ("530_2"), made from its
// description (a delta over "530_1"): the operation code chosen among the
// active order types, no new status, and the list of the changed parameters,
// opened, saved, cancelled and closed with the body and checked against the
// operation's parameters in the directory.
class TOrder530View2Frame : public TOrder530View1Frame
{
    Q_OBJECT

public:
    explicit TOrder530View2Frame(TPageDescription description, QWidget* parent = nullptr);
    ~TOrder530View2Frame() override;

    TDBCodeEdit* edOperationCode = nullptr;
    TframeParam530List* frmParams = nullptr;

    // The changed parameters of the document.
    TKVBBatchQuery& Params() const;

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;
    // The basis documents', then the operation code against the directory,
    // then the parameter rows against the operation.
    bool CheckFrames() override;

private:
    std::unique_ptr<TPageRowList> FParams;
};
