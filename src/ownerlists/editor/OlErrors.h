#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <memory>

class TFiltereddxDBGrid;
class TKVBADOQuery;

// The errors the depository found in a shareholder while registering an owner
// list of a corporate action: those of the newest check list of each account,
// rows marked "R" being no errors. The frame shows them; GetErrors gives them
// as text.
class TfrmOlErrors : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmOlErrors(QWidget* parent = nullptr);
    ~TfrmOlErrors() override;

    void SetCorpActionId(int corpActionId) { FCorpAction = corpActionId; }
    // The errors of the shareholder, of the account too when one is given.
    void ShowErrorsForShareholder(const QString& shareholderCode, const QString& accountCode);
    // The same errors as lines "- text (description [field])" joined by "\r";
    // empty when there are none.
    static QString GetErrors(int corpActionId, const QString& shareholderCode, const QString& accountCode);

    void FixChanges() override {}

    TFiltereddxDBGrid* grdUnregisterList = nullptr;
    TKVBADOQuery& qErrors() const { return *FErrors; }

private:
    int FCorpAction = -1;
    std::unique_ptr<TKVBADOQuery> FErrors;
};
