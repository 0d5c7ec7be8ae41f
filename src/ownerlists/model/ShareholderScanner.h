#pragma once

#include <QString>

class TDataSet;

// Walks the shareholders of one client's account (and category, when one is
// given) in a shareholders dataset: Prescan sets the client, then each Scan
// stands on the next such shareholder. Comparisons are exact.
class TShareholderScanner
{
public:
    // Remembers the dataset (not owned) and the values, and stands on the
    // first matching shareholder (at the end when there is none).
    void Prescan(TDataSet& ds, const QString& shDtlCode, const QString& accountCode,
                 const QString& shareholderCategory);
    // The first call after Prescan stays where Prescan stood, later calls move
    // on to the next match; False at the end of the dataset.
    bool Scan();

private:
    bool Matches() const;
    void SeekMatch();

    TDataSet* FDS = nullptr;
    QString FShDtlCode;
    QString FAccountCode;
    QString FShareholderCategory;
    bool FExecPrescan = false;
};
