/*
 * Adds missing source XML to stored orders: it lists the orders, has each one's XML built through
 * a row-reading callback, then stores the bytes and links them to the order. Selects are copied
 * into memory and closed first, so the callback can run its own selects while the order list is
 * being walked. File and link are written one order at a time.
 */
#include "updatelib/Update_TZ3869.h"

#include "documents/iso/MeetingInstructionSource.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <memory>

namespace {

using Row = QSqlRecord;

// Every row of the select, read before anything else runs on the update query.
QList<Row> ReadRows(const QString& sql)
{
    QList<Row> rows;
    QSqlQuery& q = OpenQuery(sql);
    while (q.next())
        rows.append(q.record());
    CloseQuery();
    return rows;
}

void SaveSourceFile(qlonglong docId, const QByteArray& bytes)
{
    // Hex digits keep quotes and non-ASCII bytes out of the SQL text: "<" is sent as 3c, and
    // decode turns it back into the byte.
    QSqlQuery& q = OpenQuery(QStringLiteral("insert into files (file_type, compressed, archived, file_body) values "
                                            "('XML', 'N', 'N', decode('%1', 'hex')) returning file_id")
                                 .arg(QString::fromLatin1(bytes.toHex())));
    const qlonglong fileId = q.next() ? q.value(0).toLongLong() : 0;
    CloseQuery();
    ExecuteStatement(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'SRC_XML')")
                         .arg(docId)
                         .arg(fileId));
}

} // namespace

void ConvertMeetingInstructionsToSourceXml()
{
    // The left join with the null test drops orders already linked to an SRC_XML file, so a
    // repeated run doesn't add a second one.
    const QList<Row> orders = ReadRows(
        QStringLiteral("select o.doc_id from orders o join order_descriptors od on od.order_desc_id = o.order_desc_id "
                       "join iso_voting_instructions vi on vi.doc_id = o.doc_id left join doc_file df on df.doc_id = "
                       "o.doc_id and df.relation_type = 'SRC_XML' where od.order_type_id in ('CA041', 'CA042', "
                       "'CA043') and df.doc_id is null order by o.doc_id"));
    // Values are keyed by column name, so the builder's lookups depend on the names its selects
    // return.
    const TSourceRowReader read = [](const QString& sql) {
        QList<TSourceRow> rows;
        for (const Row& row : ReadRows(sql)) {
            TSourceRow values;
            for (int i = 0; i < row.count(); ++i)
                values.insert(row.fieldName(i), row.value(i));
            rows << values;
        }
        return rows;
    };
    for (const Row& row : orders) {
        const qlonglong docId = row.value(0).toLongLong();
        const QByteArray xml = MeetingInstructionSourceXml(docId, read);
        // An empty result writes neither row, leaving the order eligible for a later run.
        if (!xml.isEmpty())
            SaveSourceFile(docId, xml);
    }
}
