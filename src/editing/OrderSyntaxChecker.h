#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// The one error list of the program that every check of a document reports
// into: errors and warnings with their text, the tab page they belong to and
// the controls at fault. The edit window shows the list after a check run.

// The result of a check; a later value is worse.
enum TErrorType { etSuccess, etWarning, etError };

// No particular page.
constexpr int kNoPage = -1;

// One result of a check run.
struct TErrorInfo
{
    TErrorType ErrorType = etError;
    QString Description;
    // The tab page the result belongs to, kNoPage for none.
    int PageIndex = kNoPage;
    // The controls at fault (gone when a control was destroyed meanwhile).
    QList<QPointer<QWidget>> ResponsibleControls;
    // Where the result was added in its run.
    int SortNumber = 0;
};

class TOrderSyntaxChecker
{
public:
    // Starts a run: the results are cleared, CheckResult is etSuccess and the
    // checks' texts are their defaults again.
    void BeginChecking();
    // Adds one result (with the control when one is given), raises CheckResult
    // to its type when that is worse, and answers the type.
    TErrorType AddErrorInList(TErrorType type, const QString& description, int pageIndex,
                              QWidget* responsibleControl);

    // The results of the run in the order they were added.
    const std::vector<TErrorInfo>& ListError() const { return m_list; }
    // The worst type added since the run began.
    TErrorType CheckResult() const { return m_checkResult; }

private:
    std::vector<TErrorInfo> m_list;
    TErrorType m_checkResult = etSuccess;
};

// The program's one checker (main thread only).
TOrderSyntaxChecker& OrderSyntaxChecker();
