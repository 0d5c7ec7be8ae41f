/*
 * Collects the results of a check run in one list shared by the whole program and keeps the worst
 * type seen. Adding only appends, so BeginChecking has to come first or the last run's results
 * remain.
 */
#include "editing/OrderSyntaxChecker.h"

#include "editing/checks/CheckTypes.h"

void TOrderSyntaxChecker::BeginChecking()
{
    m_list.clear();
    m_checkResult = etSuccess;
    // A text a page set for the last run does not outlive it.
    ErrorMessage().SetDefaultMessages();
}

TErrorType TOrderSyntaxChecker::AddErrorInList(TErrorType type, const QString& description, int pageIndex,
                                               QWidget* responsibleControl)
{
    TErrorInfo info;
    info.ErrorType = type;
    info.Description = description;
    info.PageIndex = pageIndex;
    if (responsibleControl)
        info.ResponsibleControls << responsibleControl;
    info.SortNumber = int(m_list.size());
    m_list.push_back(std::move(info));
    // The type only rises: a warning added after an error leaves etError.
    if (type > m_checkResult)
        m_checkResult = type;
    return type;
}

TOrderSyntaxChecker& OrderSyntaxChecker()
{
    static TOrderSyntaxChecker checker;
    return checker;
}
