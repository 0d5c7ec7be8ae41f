/*
 * Fills a hash of short names once, from the rows of an open rests dataset or else from one
 * database query, and answers later lookups from memory. Put and GetSecurityName trim and
 * upper-case the code in the same way; a change to one without the other would make stored names
 * unfindable.
 */
#include "ownerlists/model/SecurityNames.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

void TSecurityNamesCash::Put(const QString& code, const QString& name)
{
    const QString key = code.trimmed().toUpper();
    // Blank codes are dropped, and a repeated code keeps the name of its last row.
    if (!key.isEmpty())
        FNames.insert(key, name);
}

void TSecurityNamesCash::Initialize(int docId, const TDataSet& rests)
{
    FNames.clear();
    if (rests.Active() && rests.RecordCount() > 0) {
        const int code = rests.FieldByName(QStringLiteral("security_code")).Index();
        const int name = rests.FieldByName(QStringLiteral("short_name")).Index();
        for (int row = 0; row < rests.RecordCount(); ++row)
            Put(rests.ValueAt(row, code).toString(), rests.ValueAt(row, name).toString());
        // Any row at all in the rests rules out the query, even if every code was blank.
        return;
    }
    // The -1 test comes first, so GetDocType is not asked about it.
    if (docId == -1 || GetDocType(docId) != dtOLCorpActions)
        return;
    const std::unique_ptr<TKVBQuery> names = OpenParamQuery(
        QStringLiteral("select distinct car.security_c, car.short_name from ol_corp_actions ca "
                       "inner join ol_corp_action_rests car on ca.corp_action_id = car.corp_action_id "
                       "where ca.doc_id = :P0"),
        {docId}, {ftInteger});
    for (; !names->Eof(); names->Next())
        Put(names->FBNS(QStringLiteral("security_c")), names->FBNS(QStringLiteral("short_name")));
}

QString TSecurityNamesCash::GetSecurityName(const QString& securityCode) const
{
    return FNames.value(securityCode.trimmed().toUpper());
}
