#pragma once

#include "core/data/DataSet.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TKVBQuery;

// Assembles a select from its parts: the select text, the conditions (each
// bracketed, joined by the word given) and the order; the values go as
// parameters ":p0", ":p1" ... in the order they are added.
class TSQLQueryBuilder
{
public:
    // Empty text, no parameters.
    TSQLQueryBuilder() = default;

    // Appends to the select part.
    void AddSql(const QString& text);
    // Adds a condition (ignored when blank): the first as " where (<condition>) ",
    // each later one as " <joinWord> (<condition>) " after the conditions so far.
    void AddWhereSql(const QString& condition, const QString& joinWord);
    // The same, then AddParam of the value.
    void AddWhereSql(const QString& condition, const QString& joinWord, TFieldType type, const QVariant& value);
    // Appends a parameter; its placeholder is ":p" + ParamsCount() before the call.
    void AddParam(const QVariant& value, TFieldType type);
    // Adds an order term (ignored when blank): "order by <text>", later ones ", <text>".
    void AddOrderBySql(const QString& text);

    // The three parts, without separators.
    QString SqlText() const { return FSqlText + FWhereText + FOrderByText; }
    int ParamsCount() const { return int(Params.size()); }
    // Opens SqlText with the parameters on the calling thread's connection; the caller owns it.
    std::unique_ptr<TKVBQuery> OpenQuery() const;

    QVariantList Params;
    QVector<TFieldType> ParamsTypes;

private:
    QString FSqlText;
    QString FWhereText;
    QString FOrderByText;
};
