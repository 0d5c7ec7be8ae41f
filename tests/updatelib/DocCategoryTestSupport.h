#pragma once

#include "ErrorOf.h"
#include "steps/ChainStepTest.h"

#include "core/Exceptions.h"
#include "updatelib/UpdateContext.h"

#include <QString>
#include <QVariantList>

// A database at version Version, made by the real chain of steps, with the
// update context open on it: at 1 (the initial database) and up to 108 the
// categories are linked by parent_category_id and named by their captions,
// from 36 doc_filters has its key and doc_list_columns its order; from 109 the
// categories have codes, parent_code, expandable and tuneable, with the tables
// of their rights and document type codes.
template <int Version>
class CategoryDatabaseAt : public ChainStepTest<Version>
{
protected:
    using ChainStepTest<Version>::Exec;
    using ChainStepTest<Version>::Scalar;
    using ChainStepTest<Version>::Column;

    // Inserts a caption-model category and returns its id.
    int AddNamed(const QString& caption, int parentId = 0, const QString& sql = QStringLiteral("select 1"))
    {
        return Scalar(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str) values (%1, %2, %3) "
                                     "returning doc_category_id")
                          .arg(parentId > 0 ? QString::number(parentId) : QStringLiteral("null"), Lit(caption), Lit(sql)))
            .toInt();
    }

    // Inserts a code-model category and returns its id.
    int AddCoded(const QString& code, const QString& caption, const QString& parentCode = QString())
    {
        return Scalar(QStringLiteral("insert into doc_categories (code, caption, parent_code) values (%1, %2, %3) "
                                     "returning doc_category_id")
                          .arg(Lit(code), Lit(caption), parentCode.isEmpty() ? QStringLiteral("null") : Lit(parentCode)))
            .toInt();
    }

    // Adds list columns named by the fields to the category (caption = field + "!").
    void AddColumns(int categoryId, const QStringList& fields)
    {
        int order = 0;
        for (const QString& field : fields)
            Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby) "
                                "values (%1, %2, %3, %4, %5)")
                     .arg(categoryId)
                     .arg(Lit(field), Lit(field + QLatin1Char('!')), Lit(QStringLiteral("d.") + field))
                     .arg(++order));
    }

    // The category's list columns as "field:caption:sort:order", by field.
    QString ColumnsOf(int categoryId)
    {
        return Column(QStringLiteral("select field_name || ':' || coalesce(column_name, 'NULL') || ':' || "
                                     "coalesce(sort_column, 'NULL') || ':' || orderby from doc_list_columns "
                                     "where doc_category_id = %1 order by field_name")
                          .arg(categoryId));
    }

    static QString Lit(const QString& text)
    {
        QString s = text;
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
};
