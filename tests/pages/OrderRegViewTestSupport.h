/*
 * Puts orders straight into the database with SQL, opens registration pages on them without an
 * edit window and reads back the texts of their syntax check. A test sets the period limits of a
 * type with SetOrderCode where it needs them, gets a document id from AddOrder, passes it to Open
 * and hands the page to Check. Between these calls the fixture keeps the descriptor id made for
 * each order type and the parameter stores that the opened pages point to.
 */
#pragma once

#include "../editing/EditingTestSupport.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <list>
#include <memory>

// Registration pages opened offscreen on orders of the test's own, in the
// rolled-back transaction of a copy of the current database.
class RegFormTest : public EditingDatabaseTest
{
protected:
    // An order as the new-document dialog leaves it.
    struct Order
    {
        QString Type = QStringLiteral("T10");
        QString Kind = QStringLiteral("ORDER");
        QString Status = QStringLiteral("EDIT");
        // Goes into orders.contr_d_id; doc_num of the documents row stays '1' whatever is set
        // here.
        QVariant Number = QStringLiteral("N1");
        QVariant Created = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        QVariant Receiver = QStringLiteral("KVB000000000");
        QVariant Initiator = QStringLiteral("TST000000001");
        QVariant Start = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        QVariant End = QDateTime(QDate(2026, 12, 5), QTime(18, 0, 59));
        // Null by default, so the column is written as NULL.
        QVariant Description;
        // Further columns of the row.
        QMap<QString, QVariant> Columns;
    };

    // A moment in December 2026, the month of the default dates: At(1, 9) equals the default Start
    // and At(5, 18, 0, 59) the default End.
    static QDateTime At(int day, int hour = 0, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
    }

    // The order_codes row of the type (maxPeriod: a QVariant() for NULL).
    void SetOrderCode(const QString& type, const QVariant& maxPeriod, const QString& calculated = QStringLiteral("N"),
                      int defPeriod = 0)
    {
        // A second call for the same type overwrites the three period columns and leaves
        // order_name as it was. An invalid maxPeriod is bound as a null of type Int.
        Run(QStringLiteral("insert into order_codes (order_type_id, order_name, hde_max_period, f_calc_exec_period, "
                           "hde_def_period) values (:t, :n, :m, :c, :d) on conflict (order_type_id) do update set "
                           "hde_max_period = excluded.hde_max_period, f_calc_exec_period = excluded.f_calc_exec_period, "
                           "hde_def_period = excluded.hde_def_period"),
            {type, QStringLiteral("Поручение ") + type, maxPeriod.isValid() ? maxPeriod : QVariant(QMetaType(QMetaType::Int)),
             calculated, defPeriod});
    }

    // A new order (or template) with its body row; its id.
    int AddOrder(const Order& order)
    {
        const int descId = Descriptor(order.Type);
        // The documents row goes first because the orders row needs its generated doc_id. Its date
        // is fixed and does not follow order.Created.
        const int docId = Run(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                             "doc_read, user_created) values (timestamp '2026-12-01 10:00:00', :k, '1', "
                                             ":s, 'WORK', 'N', 'Y') returning doc_id"),
                              {order.Kind, order.Status})
                              .toInt();
        QStringList columns{QStringLiteral("doc_id"),     QStringLiteral("order_desc_id"), QStringLiteral("contr_d_id"),
                            QStringLiteral("createdate"), QStringLiteral("deposit_c"),     QStringLiteral("contrag_c"),
                            QStringLiteral("execute_dt"), QStringLiteral("expirat_dt"),    QStringLiteral("description")};
        QVariantList values{docId,         descId,      order.Number, order.Created,    order.Receiver,
                            order.Initiator, order.Start, order.End,   order.Description};
        // Keys are pasted into the statement as column names, so each must be a column of orders
        // other than the nine above, since an insert can't name a column twice. Name and value are
        // appended together to keep both lists in step.
        for (auto it = order.Columns.cbegin(); it != order.Columns.cend(); ++it) {
            columns << it.key();
            values << it.value();
        }
        QStringList marks;
        // The nine fixed columns and one extra give :v0 to :v9, the positions Run binds by.
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral(":v%1").arg(i);
        Run(QStringLiteral("insert into orders (%1) values (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
        return docId;
    }

    // The page opened on the document as the edit window opens it.
    template <class Page>
    std::unique_ptr<Page> Open(int docId)
    {
        // The page gets a pointer to this store, so the fixture owns it and the page must be gone
        // before the fixture is.
        TParamStore& params = m_params.emplace_back();
        const QVariantList doc =
            GetParamRecord(QStringLiteral("select doc_type, doc_status from documents where doc_id = :P0"), {docId},
                           {ftInteger})
                .toList();
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNS(QStringLiteral("DocType"), doc.value(0).toString());
        params.SetPBNS(QStringLiteral("DocStatus"), doc.value(1).toString());
        // Any status but EDIT, such as ACCEPT, sets ReadOnly.
        params.SetPBNB(QStringLiteral("ReadOnly"), doc.value(1).toString() != QLatin1String("EDIT"));
        params.SetPBNB(QStringLiteral("SetDefaultValue"), false);
        params.SetPBNI(QStringLiteral("OrderDescID"),
                       Run(QStringLiteral("select order_desc_id from orders where doc_id = :d"), {docId}).toInt());
        auto page = std::make_unique<Page>();
        page->DocParamStore = &params;
        page->PageIndex = 0;
        page->OpenBodyOrder(docId);
        return page;
    }

    // The results of a syntax check run of the page.
    template <class Page>
    QStringList Check(Page& page)
    {
        // The checker is reached through a global call, not through the page: the run is begun
        // first, the page checks, and Results then reads the same checker.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(page.DocID);
        return Results();
    }

    // The texts reported, warnings marked "warning: ".
    static QStringList Results()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << (info.ErrorType() == etWarning ? QStringLiteral("warning: ") : QString()) + info.Description;
        return texts;
    }

    // Runs a statement with values bound in order; the first column of its first row.
    QVariant Run(const QString& sql, const QVariantList& values)
    {
        // A failed prepare or exec marks the test failed without stopping it; the caller then gets
        // an invalid variant, which toInt turns into 0.
        QSqlQuery query(db());
        EXPECT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
        // Named placeholders are filled by position here, so values must follow the order in which
        // the names appear in the SQL.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        return query.next() ? query.value(0) : QVariant();
    }

private:
    int Descriptor(const QString& type)
    {
        // The first request for a type inserts a row and later ones reuse its id, so orders of one
        // type share a descriptor. The new id is the highest plus one, 42 after 41, or 1 in an
        // empty table, where coalesce replaces the null maximum.
        if (!m_descriptors.contains(type))
            m_descriptors[type] =
                Run(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                                   "select coalesce(max(order_desc_id), 0) + 1, :t, 'Y' from order_descriptors "
                                   "returning order_desc_id"),
                    {type})
                    .toInt();
        return m_descriptors[type];
    }

    QMap<QString, int> m_descriptors;
    // A list, because adding a store leaves the earlier ones in place and the pointers held by
    // open pages stay valid; a vector could move them.
    std::list<TParamStore> m_params;
};
