/*
 * Sorts registration document types into two groups, using a dictionary query whose result is kept
 * for the object's lifetime, so later changes in the database are not seen.
 */
#include "documents/codes/RegDocGroups.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

#include <memory>

QString TRegDocGroups::GroupOf(const QString& docType)
{
    if (!m_read) {
        // min() leaves one row per type; "INDV" sorts before "LEGL", so it wins for a type in
        // both.
        const std::unique_ptr<TKVBQuery> groups = OpenParamQuery(
            QStringLiteral("select kvb_code, min(partad_dict_id) from v_partad_dicts_all_version "
                           "where (partad_dict_id = 'INDV' or partad_dict_id = 'LEGL') group by kvb_code"),
            {});
        for (; !groups->Eof(); groups->Next())
            m_groups.insert(groups->Fields(0).AsString().trimmed(), groups->Fields(1).AsString().trimmed());
        // Set last, so a read that raises is repeated on the next call.
        m_read = true;
    }
    return m_groups.value(docType.trimmed());
}

QString TRegDocGroups::Text(const QString& group)
{
    if (group == QLatin1String("INDV"))
        return QStringLiteral("Удостоверяющие документы");
    if (group == QLatin1String("LEGL"))
        return QStringLiteral("Свидетельства о регистрации и лицензии");
    return QString();
}
