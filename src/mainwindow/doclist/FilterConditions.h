#pragma once

#include <QString>
#include <QStringList>

// What a category's filter frame has chosen, resolved to codes; an empty
// value means "all" (the first item of its list).
struct TFilterChoices
{
    bool onlyMy = false;
    int userId = 0;
    QString statusCode;
    QString orderField; // doc_filters.filter_field of "Order"
    QString orderType;
    QString paymentPeriodSql; // the corporate-action periods' own conditions
    QString fixingPeriodSql;
    bool corpActionsShown = false;
    QString corpActionType;
    bool adviceShown = false;
    QString deadlinePeriodSql;
    QString provision;
    QString formCode;
    QString actionAlias; // of the category's row in the action-type sources
    QString actionColumn;
    QString actionType;
    QString categoryCode;
    QString isoMessage;
    int readState = 0; // 0 "все", 1 "прочитано", 2 "непрочитано"
};

// The frame's conditions in their fixed order, every value a quoted literal.
QString FilterConditions(const TFilterChoices& c);

// Where the action types of a category's notifications are kept.
struct TActionTypeSource
{
    const char* categoryCode;
    const char* table;
    const char* alias;
    const char* column;
};
// The row of the category; nullptr for a category that has none.
const TActionTypeSource* FindActionTypeSource(const QString& categoryCode);
// The statement listing the action types of the category; raises Exception
// "Фильтр не предназначен для работы с категорией %s" for a category without a row.
QString ActionTypeListSql(const QString& categoryCode);
// The ISO message names offered for the category, "Все" first.
QStringList IsoMessageChoices(const QString& categoryCode);
