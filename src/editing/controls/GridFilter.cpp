/*
 * Keeps one condition line per dataset field and turns the lines, or a directly typed text, into
 * the dataset's filter. SetFieldFilter and ClearFilter edit the lines; ApplyFilter is the step
 * that hands the result to the dataset. Binding another dataset rebuilds the lines but applies
 * nothing.
 */
#include "editing/controls/GridFilter.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "editing/controls/UserExpressions.h"

const char* const TGridFilter::BadFilterText =
    "Не удается осуществить фильтрацию.\n\rВозможно, ее условие задано неверно.";

void TGridFilter::SetDataSet(TDataSet* dataSet)
{
    m_dataSet = dataSet;
    ResetExpressions();
}

void TGridFilter::ResetExpressions()
{
    m_userExpressions.clear();
    if (!m_dataSet || !m_dataSet->Active())
        return;
    for (const QString& name : m_dataSet->FieldNames())
        m_userExpressions << name + QLatin1Char('=');
}

bool TGridFilter::SetFieldFilter(const QString& fieldName, const QString& condition)
{
    for (QString& line : m_userExpressions)
        if (ExpressionFieldName(line).compare(fieldName, Qt::CaseInsensitive) == 0) {
            // The line keeps its own spelling of the field name, whatever case the caller used.
            line = ExpressionFieldName(line) + QLatin1Char('=') + condition;
            return true;
        }
    return false;
}

QString TGridFilter::FieldFilter(const QString& fieldName) const
{
    for (const QString& line : m_userExpressions)
        if (ExpressionFieldName(line).compare(fieldName, Qt::CaseInsensitive) == 0)
            return ExpressionCondition(line);
    return {};
}

bool TGridFilter::ApplyFilter(bool directMode, const QString& directFilter)
{
    // Kept so that a refused text does not stay recorded as the current expression. The direct
    // text is not rolled back and still holds what was typed.
    const QString previous = m_filterExpression;
    try {
        if (directMode) {
            m_filterExpression = directFilter;
            m_directFilterText = directFilter;
        } else {
            m_filterExpression = ParseUserExpressions(m_userExpressions, m_dataSet);
        }
        // Without a dataset the expression is still stored and the call succeeds.
        if (m_dataSet) {
            m_dataSet->SetFilter(m_filterExpression);
            m_dataSet->SetFiltered(!m_filterExpression.isEmpty());
        }
        return true;
    } catch (const std::exception&) {
        m_filterExpression = previous;
        MsgBox(QString::fromUtf8(BadFilterText), nullptr, MB_OK | MB_ICONWARNING);
        return false;
    }
}

void TGridFilter::ClearFilter()
{
    for (QString& line : m_userExpressions)
        line = ExpressionFieldName(line) + QLatin1Char('=');
    // Emptied before applying, so that even the failure path of ApplyFilter restores an empty
    // expression.
    m_filterExpression.clear();
    ApplyFilter(false);
}
