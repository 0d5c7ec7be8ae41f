/*
 * Remembers edited shareholders as text marks built from the current row, and later looks up the
 * ids in those marks to see whether any of them still exists.
 */
#include "ownerlists/model/ManualEdit.h"

#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/model/DBOrder62.h"

QString TManualEdit::CurrentMark() const
{
    const TKVBADOClientDataSet& holders = FDB62.tblShareholders();
    if (holders.IsEmpty())
        return QString();
    return holders.FBNS(QStringLiteral("ol_register_id")) + QLatin1Char(';')
           + holders.FBNS(QStringLiteral("ol_shareholder_id"));
}

void TManualEdit::MakeManualEdit()
{
    const QString mark = CurrentMark();
    if (!mark.isEmpty() && !FMarks.contains(mark))
        FMarks << mark;
}

void TManualEdit::UnMakeManualEdit()
{
    // With no shareholders the mark is empty, and since an empty mark is not stored, nothing is
    // removed.
    FMarks.removeAll(CurrentMark());
}

bool TManualEdit::IsManualEdit() const
{
    // The clone holds every shareholder, whatever list is current.
    TDataSetClone& holders = FDB62.tblClone(o62Shareholders);
    // Everything after the first semicolon is the shareholder id: "12;345" looks for 345. The list
    // id takes no part in the search.
    for (const QString& mark : FMarks)
        if (holders.Locate(QStringLiteral("ol_shareholder_id"), mark.section(QLatin1Char(';'), 1).toInt()))
            return true;
    return false;
}
