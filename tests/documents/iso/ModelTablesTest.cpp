// Every class of the ISO model that the mapper stores agrees with its table on the
// database the chain makes: each column that its row (its complex parts in
// place) names is a column of that table. Most registered classes are stored by
// no other test, so a misspelt column would first show on a received message.
#include "IsoTestSupport.h"

#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/ISONotificationsReports.h"

#include <QSet>

namespace {

class ModelTablesTest : public IsoDocumentsTest
{
protected:
    // The columns of the table; empty when there is no such table.
    QSet<QString> TableColumns(const QString& table)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("select column_name from information_schema.columns where table_name = ? and "
                                 "table_schema = any (current_schemas(false))"));
        q.addBindValue(table);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        QSet<QString> columns;
        while (q.next())
            columns.insert(q.value(0).toString());
        return columns;
    }

    // The columns that the class's row names and its table does not have.
    QStringList Disagreements(const TRttiClass& type)
    {
        const QString table = GetTableName(type);
        const QSet<QString> columns = TableColumns(table);
        if (columns.isEmpty())
            return {QStringLiteral("%1: no table %2").arg(type.Name, table)};
        QStringList missing;
        for (const TRttiProperty* p : GetColumnProperties(type))
            if (!columns.contains(GetColumnName(*p)))
                missing << QStringLiteral("%1: %2.%3").arg(type.Name, table, GetColumnName(*p));
        return missing;
    }
};

} // namespace

TEST_F(ModelTablesTest, EveryStoredClassAgreesWithItsTableColumnForColumn)
{
    QList<const TRttiClass*> classes = {
        &TKVBDocument::StaticClass(), &TKVBDocumentVersion::StaticClass(), &TKVBOrderDescriptor::StaticClass(),
        &TKVBOrderCodes::StaticClass(), &TKVBOrderDocument::StaticClass(), &TKVBTranzitDocument::StaticClass(),
        &TKVBReportDocument::StaticClass(), &TDocumentRelation::StaticClass(), &TAttachedFile::StaticClass(),
        &TOrderAttachedFileDescriptor::StaticClass(), &TTranzitAttachedFileDescriptor::StaticClass(),
        &TXSDSchema::StaticClass(), &TReportTemplate::StaticClass(), &TMeetingNotificationReport::StaticClass(),
        &TISOBulletinDocument::StaticClass(), &TISOBulletinDocument::TRelation::StaticClass(),
    };
    for (const IISONotificationType* t : TISONotificationManager::GetInstance().GetTypes())
        for (int schema : {19, 20, 22, 23, 24})
            if (const IISOMessageVersion* v = t->GetVersionBySchemaID(schema); v && !classes.contains(&v->GetMessageClass()))
                classes << &v->GetMessageClass();
    ASSERT_EQ(classes.size(), 16 + 28);

    QStringList disagreements;
    for (const TRttiClass* type : classes)
        disagreements << Disagreements(*type);
    EXPECT_EQ(disagreements, QStringList());
}
