#pragma once

#include <QString>

class TDataSet;

// The history window of a transit sale agreement, which the counterparty
// transfer pages open from their "Договор" button. The transit pages install
// it at start; until then showing fails naming what is missing.
class ITranzitAgreementHistory
{
public:
    virtual ~ITranzitAgreementHistory() = default;
    // Shows read-only the agreement's current row (the open dataset: the
    // document's id, then the columns of tranzit_doc_agr_sell), of the order
    // type given, under the caption, with whether it was sent or received.
    virtual void ShowTranzitAgreementHistory(TDataSet& agreement, const QString& orderTypeId,
                                             const QString& caption) = 0;
};

// The installed window, or the stand-in that fails.
ITranzitAgreementHistory& TranzitAgreementHistory();
// Installs it (null: none) and returns the one installed before. The caller
// keeps it alive while it is installed.
ITranzitAgreementHistory* SetTranzitAgreementHistory(ITranzitAgreementHistory* history);
