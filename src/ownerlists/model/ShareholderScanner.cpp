/*
 * Filters a dataset row by row, with the dataset's own cursor as the scan position. Prescan finds
 * the first match, and each Scan reports a match or moves on to the next. Moving the cursor
 * between calls therefore changes where the scan goes on.
 */
#include "ownerlists/model/ShareholderScanner.h"

#include "core/data/DataSet.h"

void TShareholderScanner::Prescan(TDataSet& ds, const QString& shDtlCode, const QString& accountCode,
                                  const QString& shareholderCategory)
{
    FDS = &ds;
    FShDtlCode = shDtlCode;
    FAccountCode = accountCode;
    FShareholderCategory = shareholderCategory;
    FExecPrescan = true;
    // The rows are in no particular order: the matches are sought rather than
    // read off a sorted run.
    FDS->First();
    SeekMatch();
}

bool TShareholderScanner::Scan()
{
    if (!FDS)
        return false;
    // Prescan already stands on the first match; a step here would skip it.
    if (FExecPrescan)
        FExecPrescan = false;
    else if (!FDS->Eof()) {
        FDS->Next();
        SeekMatch();
    }
    // SeekMatch stops at a match or at the end, and an ended scan keeps returning false.
    return !FDS->Eof() && Matches();
}

bool TShareholderScanner::Matches() const
{
    // An empty category matches every category; an empty code or account matches only empty
    // fields.
    return FDS->FieldByName(QStringLiteral("sh_dtl_code")).AsString() == FShDtlCode &&
           FDS->FieldByName(QStringLiteral("account_code")).AsString() == FAccountCode &&
           (FShareholderCategory.isEmpty() ||
            FDS->FieldByName(QStringLiteral("shareholder_category")).AsString() == FShareholderCategory);
}

void TShareholderScanner::SeekMatch()
{
    while (!FDS->Eof() && !Matches())
        FDS->Next();
}
