#pragma once

#include "../editing/EditingTestSupport.h"

#include "core/data/KVBBatchQuery.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QStringList>

// Documents, orders, users and journal rows of the tests' own on the chain
// database copy, for the read-only pages of an order.
class InfoPagesTest : public EditingDatabaseTest
{
protected:
    // A documents row of the kind with its number and registration moment; its id.
    int AddDocument(const QString& kind, const QString& number = QStringLiteral("1"),
                    const QString& date = QStringLiteral("2026-12-01 10:00:00"))
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '%1', '%2', '%3', 'EDIT', 'WORK', "
                                     "'N', 'Y') returning doc_id")
                          .arg(date, kind, number))
            .toInt();
    }

    // A descriptor of the order type of its own; its id.
    int AddDescriptor(const QString& orderType)
    {
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                                     "select coalesce(max(order_desc_id), 0) + 1, '%1', 'Y' from order_descriptors "
                                     "returning order_desc_id")
                          .arg(orderType))
            .toInt();
    }

    // An order (or a template, kind "PATTERN") of the type with its body row; its id.
    int AddOrder(const QString& orderType, const QString& kind = QStringLiteral("ORDER"),
                 const QString& number = QStringLiteral("1"))
    {
        const int docId = AddDocument(kind, number);
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)")
                 .arg(docId)
                 .arg(AddDescriptor(orderType)));
        return docId;
    }

    // A user of the workstation; its id.
    int AddUser(const QString& name)
    {
        return Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) "
                                     "values ('%1', '%1', 'A') returning user_id")
                          .arg(name))
            .toInt();
    }

    // A journal row of the document.
    void AddEvent(int docId, int userId, const QString& event, const QString& time, const QString& p5 = QString())
    {
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_time, event_id, p5) "
                            "values (%1, %2, timestamp '%3', '%4', %5)")
                 .arg(docId)
                 .arg(userId)
                 .arg(time, event, p5.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + p5 + QLatin1Char('\'')));
    }

    // An order of the type under the id given, so that the id stands out
    // among the other numbers of a statement.
    int AddOrderNumbered(const QString& orderType, int docId)
    {
        Exec(QStringLiteral("insert into documents (doc_id, doc_date, doc_type, doc_num, doc_status, keep_status, "
                            "doc_read, user_created) values (%1, timestamp '2026-12-01 10:00:00', 'ORDER', '1', "
                            "'EDIT', 'WORK', 'N', 'Y')")
                 .arg(docId));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)")
                 .arg(docId)
                 .arg(AddDescriptor(orderType)));
        return docId;
    }

    // The captions of the grid's columns, in order.
    static QStringList Captions(const QAbstractItemView& grid)
    {
        QStringList captions;
        const QAbstractItemModel* model = grid.model();
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        return captions;
    }

    // The texts of the grid's column of that caption, row by row.
    static QStringList Column(const QAbstractItemView& grid, const QString& caption)
    {
        const int column = Captions(grid).indexOf(caption);
        QStringList texts;
        const QAbstractItemModel* model = grid.model();
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }

    // Whether the grid is painted as an empty list: button face and grey text.
    static bool PaintedEmpty(const QAbstractItemView& grid)
    {
        const QPalette palette = grid.palette();
        return palette.color(QPalette::Base) == QApplication::palette(&grid).color(QPalette::Button)
               && palette.color(QPalette::Text) == QColor(Qt::gray);
    }

    // The statements that carry the number as a literal of their own (a
    // placeholder "$<n>" is none).
    static QStringList WithLiteral(const QStringList& statements, int number)
    {
        const QRegularExpression literal(QStringLiteral("(?<![$\\w])%1\\b").arg(number));
        QStringList found;
        for (const QString& statement : statements)
            if (literal.match(statement).hasMatch())
                found << statement;
        return found;
    }
};
