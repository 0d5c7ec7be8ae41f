/*
 * Reads the newest advice of a corporate action once, at construction, and keeps only the
 * resulting flag. Each later check looks at the shareholder row current at that moment, so the
 * referenced dataset must outlive the object.
 */
#include "ownerlists/model/INNComparator.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"

#include <memory>

TINNComparator::TINNComparator(int corpActionId, TDataSet& shareholders) : FCorpActionId(corpActionId), FShareholders(shareholders)
{
    // The highest report_id wins, then the highest doc_id; "nulls last" keeps an advice without
    // report_id from being taken ahead of one that has it.
    const std::unique_ptr<TKVBQuery> advice =
        OpenParamQuery(QStringLiteral("select corp_add_t, transf_pro from ol_advice where corp_action_id = :P0 "
                                      "order by report_id desc nulls last, doc_id desc limit 1"),
                       {corpActionId}, {ftInteger});
    if (advice->Eof())
        throw Exception(QStringLiteral("Не найдено уведомление о корпоративном действии."));
    const QString kind = advice->FieldByName(QStringLiteral("corp_add_t")).AsString().trimmed();
    const QString throughNominee = advice->FieldByName(QStringLiteral("transf_pro")).AsString().trimmed();
    FNeedToCompareInn = (kind == QLatin1String("2") || kind == QLatin1String("3")) && throughNominee == QLatin1String("N");
}

bool TINNComparator::InnIsEqual() const
{
    if (!FNeedToCompareInn || FShareholders.IsEmpty())
        return true;
    const QString payInn = FShareholders.FieldByName(QStringLiteral("pay_inn")).AsString().trimmed();
    // A filled pay_inn against an empty inn counts as a mismatch.
    return payInn.isEmpty() || FShareholders.FieldByName(QStringLiteral("inn")).AsString().trimmed() == payInn;
}
