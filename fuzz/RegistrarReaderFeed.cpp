/*
 * Feeds one input to one reader inside a transaction that is then undone. The parent rows in
 * documents and tranzit_docs are inserted first, and their new ids are handed to the reader with
 * the file. All SQL here runs on DU's connection, so DU must be set before the first feed.
 */
#include "RegistrarReaderFeed.h"

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/PgConnection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/registrar/CustomReestrDocUnloader.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <vector>

namespace fuzz {

namespace {

// The registry rows whose unloader is a registrar document reader.
const std::vector<int>& ReaderRows()
{
    // Registry indexes are collected once, so the registry must keep its order afterwards.
    static const std::vector<int> rows = [] {
        std::vector<int> found;
        const TUnloaderCollection& registry = UnloaderCollection();
        for (int i = 0; i < registry.Count(); ++i) {
            const TUnloaderRegistration& row = registry.Items(i);
            if (!row.Factory)
                continue;
            // Built only to learn its dynamic type, then destroyed.
            const std::unique_ptr<TCustomDocUnloader> made = row.Factory(row);
            if (dynamic_cast<TCustomReestrDocUnloader*>(made.get()))
                found.push_back(i);
        }
        // An empty list would make the modulo in FeedRegistrarReader divide by zero.
        if (found.empty())
            Fail(QStringLiteral("the registry builds no registrar reader"));
        return found;
    }();
    return rows;
}

// Failed SQL ends the process instead of raising Exception, so RolledBack cannot mistake it for a
// reader's refusal. The query is returned on its first row, if there is one, ready for value(0).
QSqlQuery Run(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(DU->prior());
    bool done = false;
    if (values.isEmpty()) {
        // Transaction control cannot be prepared.
        done = query.exec(sql);
    } else {
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (!done)
        Fail(sql + QStringLiteral(": ") + query.lastError().text());
    query.next();
    return query;
}

// Runs the work inside a savepoint of the caller's transaction, or a
// transaction of its own when none is open, and undoes everything it wrote.
template <class Work>
QString RolledBack(const Work& work)
{
    // Decided before any work: with a transaction already open, only the work after the savepoint
    // is undone and the caller's earlier rows stay.
    const bool own = !PgInTransaction(DU->prior());
    Run(own ? QStringLiteral("begin") : QStringLiteral("savepoint registrar_reader"));
    QString refusal;
    try {
        work();
    } catch (const Exception& e) {
        refusal = e.message().isEmpty() ? QStringLiteral("(refused without a message)") : e.message();
    }
    Run(own ? QStringLiteral("rollback") : QStringLiteral("rollback to savepoint registrar_reader"));
    return refusal;
}

} // namespace

QStringList RegistrarReaders()
{
    QStringList names;
    for (int row : ReaderRows())
        names << UnloaderCollection().Items(row).ClassName;
    return names;
}

QString FeedRegistrarReader(const QByteArray& input, const QString& file)
{
    if (input.isEmpty())
        return {};
    const std::vector<int>& rows = ReaderRows();
    // The cast keeps bytes above 127 from going negative where char is signed: with 4 readers,
    // 0x85 is 133 and picks index 1.
    const TUnloaderRegistration& row = UnloaderCollection().Items(rows.at(size_t(quint8(input.at(0))) % rows.size()));
    WriteFile(file, input.mid(1));
    return RolledBack([&] {
        const int doc = Run(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                           "doc_read, user_created) values (timestamp '2024-05-17 10:00:00', 'TRANZIT', "
                                           "'R-1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                            .value(0)
                            .toInt();
        // A reader without descriptors gets a null order_desc_id.
        const QVariant descriptor = row.OrderDescIds.isEmpty() ? QVariant() : QVariant(row.OrderDescIds.first());
        const int version = Run(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                               "delivery_timed_out, order_desc_id) values (?, 'Y', 'N', 'N', 'N', ?) "
                                               "returning tranzit_doc_id"),
                                {doc, descriptor})
                                .value(0)
                                .toInt();
        // A fresh reader for each input carries no state over, and it is destroyed before the
        // rollback runs.
        const std::unique_ptr<TCustomDocUnloader> reader = row.Factory(row);
        reader->LoadFromFile(file, doc, version);
    });
}

} // namespace fuzz
