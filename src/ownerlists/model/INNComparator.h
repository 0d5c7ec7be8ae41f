#pragma once

class TDataSet;

// Whether a shareholder's payee must carry his own INN: so when the
// corporate action's latest advice pays income to the owners themselves
// (CORP_ADD_T "2" or "3") and not through the nominee (TRANSF_PRO "N").
class TINNComparator
{
public:
    // Reads the advice; a corporate action without one raises "Не найдено
    // уведомление о корпоративном действии.".
    TINNComparator(int corpActionId, TDataSet& shareholders);

    int CorpActionId() const { return FCorpActionId; }
    bool NeedToCompareInn() const { return FNeedToCompareInn; }
    // True when no comparison is needed, the payee's INN is empty, or it is
    // the shareholder's.
    bool InnIsEqual() const;

private:
    int FCorpActionId;
    TDataSet& FShareholders;
    bool FNeedToCompareInn = false;
};
