/*
 * Turns field definitions and rows held in memory into an open dataset: each constructor fills
 * defs and rows, then calls Open(), for which InternalOpen() reads both.
 */
#pragma once

// A dataset over rows the test gives, opened as it is made.

#include "core/data/DataSet.h"

#include <QStringList>

#include <utility>
#include <vector>

class MemDataSet : public TDataSet
{
public:
    MemDataSet(std::vector<TFieldDef> d, std::vector<QVector<QVariant>> r)
        : defs(std::move(d))
        , rows(std::move(r))
    {
        // Open() comes last, as it needs both members. During construction a virtual call reaches
        // this class's InternalOpen(), not an override further down.
        Open();
    }

    // Text fields of 20 characters under the names.
    MemDataSet(const QStringList& names, std::vector<QVector<QVariant>> r)
        : defs(textFields(names))
        , rows(std::move(r))
    {
        Open();
    }

    std::vector<TFieldDef> defs;
    std::vector<QVector<QVariant>> rows;

protected:
    void InternalOpen() override
    {
        // The fields are defined before rows are appended.
        DefineFields(defs);
        for (const auto& r : rows)
            AppendRow(r);
    }

private:
    static std::vector<TFieldDef> textFields(const QStringList& names)
    {
        std::vector<TFieldDef> fields;
        for (const QString& n : names) {
            TFieldDef d;
            d.name = n;
            d.type = ftString;
            d.size = 20;
            fields.push_back(d);
        }
        return fields;
    }
};
