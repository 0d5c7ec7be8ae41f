#pragma once

#include "core/orm/CoreDB.h"

#include <QStringList>

// A condition on one column of a select: enabled from the start.
class TDBCommandFilter : public IDBCommandFilter
{
public:
    TDBCommandFilter(const QString& fieldName, const QVariant& value, TFilterConditionType condition);

    QString FieldName() const override { return FFieldName; }
    void SetFieldName(const QString& value) override { FFieldName = value; }
    bool Enabled() const override { return FEnabled; }
    void SetEnabled(bool value) override { FEnabled = value; }
    TFilterConditionType Condition() const override { return FCondition; }
    void SetCondition(TFilterConditionType value) override { FCondition = value; }
    QVariant Value() const override { return FValue; }
    void SetValue(const QVariant& value) override { FValue = value; }

    // One fcEquals filter.
    static TDBCommandFilters MakeEqualityFilters(const QString& fieldName, const QVariant& value);
    // One fcEquals filter per (name, value) pair, in order; EAssertionFailed when the
    // lists differ in length.
    static TDBCommandFilters MakeEqualityFilters(const QStringList& fieldNames, const QVariantList& values);

private:
    QString FFieldName;
    bool FEnabled = true;
    TFilterConditionType FCondition;
    QVariant FValue;
};
