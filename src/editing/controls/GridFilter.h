#pragma once

#include <QString>
#include <QStringList>

class TDataSet;

// The expression filter of a grid over its dataset: one line "field=condition"
// per field of the dataset (UserExpressions), the filter text last handed to
// the dataset (FilterExpression; empty when unfiltered) and the text last typed
// directly (DirectFilterText). Kept apart from the grid's window.
class TGridFilter
{
public:
    static const char* const BadFilterText;

    TDataSet* DataSet() const { return m_dataSet; }
    // Binds the dataset: the lines become one empty condition per field of an
    // open dataset (none for a closed one or none at all). The filter texts stay.
    void SetDataSet(TDataSet* dataSet);
    void ResetExpressions();

    const QStringList& UserExpressions() const { return m_userExpressions; }
    void SetUserExpressions(const QStringList& lines) { m_userExpressions = lines; }
    const QString& FilterExpression() const { return m_filterExpression; }
    const QString& DirectFilterText() const { return m_directFilterText; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on) { m_caseSensitive = on; }

    // Replaces the condition of the field's line (name compared ignoring case);
    // false when there is no such line. Does not apply it.
    bool SetFieldFilter(const QString& fieldName, const QString& condition);
    // The condition of the field's line; empty when none.
    QString FieldFilter(const QString& fieldName) const;
    bool HasFieldFilter(const QString& fieldName) const { return !FieldFilter(fieldName).isEmpty(); }

    // Hands the dataset its filter: in direct mode the given text (kept as
    // DirectFilterText), otherwise the text of the lines; the dataset is
    // filtered exactly when the text is not empty. A text the dataset refuses
    // keeps the previous FilterExpression and shows BadFilterText as a warning;
    // false then.
    bool ApplyFilter(bool directMode = false, const QString& directFilter = QString());
    // Every condition emptied and the dataset unfiltered; DirectFilterText stays.
    void ClearFilter();

private:
    TDataSet* m_dataSet = nullptr;
    QStringList m_userExpressions;
    QString m_filterExpression;
    QString m_directFilterText;
    bool m_caseSensitive = false;
};
