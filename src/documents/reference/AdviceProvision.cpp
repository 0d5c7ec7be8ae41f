/*
 * Reduces many provision codes to the one that binds the whole advice. Both entry points gather
 * the distinct trimmed codes of their rows, one from the database and one from a dataset in
 * memory, and let Combine pick the strongest.
 */
#include "documents/reference/AdviceProvision.h"

#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ReferenceQuery.h"

#include <QSet>

namespace {

// The codes by precedence, and what is left when none is there.
TCAProvision Combine(const QSet<QString>& codes, TCAProvision otherwise)
{
    // The order of this list is the precedence: codes "O" and "C" together give pOnlyForSomeCat,
    // because "C" is tried before "O".
    for (const TCAProvision provision : {pRequired, pOnlyForSomeCat, pAnyway})
        if (codes.contains(CAProvisionCodes.Code(provision)))
            return provision;
    return otherwise;
}

} // namespace

TCAProvision GetOLAdviceProvision(int docId)
{
    if (!HasRow(QStringLiteral("select 1 from ol_advice where doc_id = :P0"), {docId}))
        return pNotRequired;
    TKVBQuery& rests = OpenHelperQuery(
        QStringLiteral("select distinct provision from ol_advice_rests where doc_id = :P0 and rest_type = '1'"), {docId});
    // No matching rests gives pAnyway, whereas rests with none of the three codes give
    // pNotRequired below.
    if (rests.IsEmpty())
        return pAnyway;
    QSet<QString> codes;
    for (rests.First(); !rests.Eof(); rests.Next())
        codes << rests.FBNS(QStringLiteral("provision")).trimmed();
    return Combine(codes, pNotRequired);
}

TCAProvision GetDataSetProvision(TDataSet* dataSet)
{
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return pNotRequired;
    const TField* field = dataSet->FindField(QStringLiteral("provision"));
    if (!field)
        return pNotRequired;
    QSet<QString> codes;
    // Reading by row index leaves the dataset's cursor where the caller had it.
    for (int row = 0; row < dataSet->RecordCount(); ++row)
        codes << dataSet->ValueAt(row, field->Index()).toString().trimmed();
    return Combine(codes, pNotRequired);
}
