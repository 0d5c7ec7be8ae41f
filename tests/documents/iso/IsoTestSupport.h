#pragma once

#include "../DocumentsTestSupport.h"

#include "core/orm/CoreDB.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

// A row of a table as the server gives it: each column's JSON text (numbers and
// texts as written, timestamps as "2024-06-10T12:00:00", NULL as "NULL").
inline QMap<QString, QString> TableRow(const QSqlDatabase& db, const QString& table, const QString& key, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select row_to_json(t)::text from %1 t where %2 = ?").arg(table, key));
    q.addBindValue(id);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    QMap<QString, QString> row;
    if (!q.next())
        return row;
    const QJsonObject json = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
    for (auto it = json.begin(); it != json.end(); ++it)
        row.insert(it.key(), it.value().isNull() ? QStringLiteral("NULL") : it.value().toVariant().toString());
    return row;
}

// The column values of a mapped object (its complex parts in place), by column
// name, as the mapper reads them.
inline void ColumnValues(const TOrmObject& object, QMap<QString, QVariant>& values)
{
    auto& mutableObject = const_cast<TOrmObject&>(object);
    for (const TRttiProperty* p : GetMappedProperties(object.ClassType())) {
        if (p->Kind == tkClass) {
            if (IsComplexType(p->GetPropertyClass()) && p->ObjectGetter)
                if (const TOrmObject* nested = p->ObjectGetter(mutableObject))
                    ColumnValues(*nested, values);
        } else if ((IsSimpleKind(*p) || p->IsByteArray) && p->Getter && p->IsWritable()) {
            values.insert(GetColumnName(*p), p->Getter(object));
        }
    }
}

inline QMap<QString, QVariant> ColumnValues(const TOrmObject& object)
{
    QMap<QString, QVariant> values;
    ColumnValues(object, values);
    return values;
}

// A new object of class T with its after-construction step run.
template <class T>
std::unique_ptr<T> MakeObject()
{
    return std::unique_ptr<T>(static_cast<T*>(T::StaticClass().CreateInstance().release()));
}

// A fresh copy of the current database with the rows of transit documents.
class IsoDocumentsTest : public DocumentsTest
{
protected:
    // A version row of the transit document (descriptor and document version of
    // 2SEEV012 unless given); its tranzit_doc_id.
    qint64 AddTransitVersion(int docId, const char* current = "Y", const char* conversation = "c-1",
                             int descriptor = 167, int version = 173)
    {
        return Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, conversation_id, originator_code, "
                                     "store_in_kvb, encrypted, delivery_timed_out, order_desc_id, doc_version_id) values "
                                     "(%1, '%2', '%3', 'MC0001200000', 'N', 'Y', 'N', %4, %5) returning tranzit_doc_id")
                          .arg(docId)
                          .arg(QLatin1String(current), QLatin1String(conversation))
                          .arg(descriptor)
                          .arg(version))
            .toLongLong();
    }
};
