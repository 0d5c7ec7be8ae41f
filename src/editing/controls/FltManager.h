#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

class TDataSet;
class TField;

// What the filter manager asks of a filter box.
class IFltBox
{
public:
    virtual ~IFltBox() = default;
    virtual TDataSet* FltDataSet() const = 0;
    virtual QString FltFieldName() const = 0;
    virtual QString FltText() const = 0;
    virtual bool FilterDisabled() const = 0;
};

// True for the field kinds a filter box cannot filter (bytes, BLOBs, memos,
// pictures and the other structured kinds).
bool IsUnfilterableFieldType(int type);

// Whether a box's text lets a value through. The special texts "<Пусто>" and
// "<Не пусто>" (any case) pass an empty or a filled value; otherwise the text
// is alternatives separated by "|" of which one must occur in the value
// (ignoring case), or, after a leading "!=", none may. A text of separators
// only lets nothing through.
bool FltTextPasses(const QString& filterText, const QString& value);

// The one filter manager of the process: it joins the filter boxes of a
// dataset into the dataset's per-row filter. Boxes of one dataset combine by
// AND; a NULL value of a field other than a text, date or time field fails
// every box that filters it. The filtering of a dataset can be suspended
// (counted) while boxes are rebuilt.
class TFltManager
{
public:
    static TFltManager& Instance();

    // A box registers when it gets a dataset (once) and leaves when it loses it.
    void Register(IFltBox* box);
    void Unregister(IFltBox* box);
    bool IsRegistered(const IFltBox* box) const;
    // Makes the manager the dataset's per-row filter (replacing any other).
    void InstallOn(TDataSet& dataSet);

    // Enable false suspends the dataset's filtering by its boxes, true resumes
    // it; the last resume with refilterData filters the dataset again once.
    void EnableFilter(TDataSet* dataSet, bool enable, bool refilterData = true);
    bool FilteringEnabled(const TDataSet* dataSet) const;

    // The per-row filter of a dataset (row values in field order).
    bool RecordPasses(const TDataSet& dataSet, const QVector<QVariant>& values) const;

    // Filters the dataset again by its boxes, keeping its current row where it can.
    static void Refilter(TDataSet& dataSet);
    // True when a registered box of the dataset holds text.
    bool AnyBoxHasText(const TDataSet* dataSet) const;

private:
    TFltManager() = default;

    struct TSuspension
    {
        const TDataSet* dataSet;
        int count;
    };
    std::vector<IFltBox*> m_boxes;
    std::vector<TSuspension> m_suspended;
};
