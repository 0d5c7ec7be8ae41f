#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The one error list of the program that every check of a document reports
// into: errors and warnings with their text, the tab page they belong to and
// the controls at fault. A run begins with BeginChecking; at its end the edit
// window asks the user, with the list in front of him, whether to correct the
// errors or to go on; the list may then stay open in a window of its own from
// which a chosen line leads back to its page and control.

class TFrmErrorListCustom;

// The result of a check; a later value is worse.
enum TErrorType { etSuccess, etWarning, etError };

// The kind of list the next display shows: plain lines, or lines the user
// marks as processed (the marks kept in the database under a list code).
enum TErrorListWindowType { elwtNormal, elwtWithCheckBox };

// No particular page.
constexpr int kNoPage = -1;

// The form being checked: the error list switches it to the page of a chosen line.
class ICheckedForm
{
public:
    virtual ~ICheckedForm() = default;
    virtual void OpenPage(int PageIndex) = 0;
};

// One result of a check run.
class TErrorInfo
{
public:
    TErrorInfo(TErrorType AErrorType, const QString& ADescription);
    virtual ~TErrorInfo() = default;
    TErrorInfo(const TErrorInfo&) = delete;
    TErrorInfo& operator=(const TErrorInfo&) = delete;

    TErrorType ErrorType() const { return FErrorType; }
    // Shows the user where the result lies; nothing here.
    virtual void HighlightError(bool MoveFocus);

    QString Description;
    // The tab page the result belongs to, kNoPage for none.
    int PageIndex = kNoPage;
    // A field name that result classes of their own may fill.
    QString FieldName;
    // Where the result was added in its list.
    int SortNumber = 0;

private:
    TErrorType FErrorType;
};

// A result with the controls at fault and, for a row of a grid, the row's key.
class TDefaultErrorInfo : public TErrorInfo
{
public:
    using TErrorInfo::TErrorInfo;

    // Through the highlighter (SetErrorHighlighter).
    void HighlightError(bool MoveFocus) override;

    // The controls at fault; a control destroyed meanwhile reads as null.
    const QList<QPointer<QWidget>>& ResponsibleControls() const { return FResponsibleControls; }
    // Null controls are left out.
    void SetResponsibleControls(const QList<QWidget*>& controls);

    // The key field names of the grid row at fault, separated by ";".
    QString KeyFields;
    // Their values.
    QVariantList KeyValues;

private:
    QList<QPointer<QWidget>> FResponsibleControls;
};

// What choosing a line does to show the user where the result lies: by default
// the frames around its controls expand and each control blinks
// (HighlightErrorControls); an empty one does nothing.
using TErrorHighlighter = std::function<void(TDefaultErrorInfo& info, bool moveFocus)>;
// Sets the highlighter (an empty one: nothing) and returns the one it replaces.
TErrorHighlighter SetErrorHighlighter(TErrorHighlighter highlighter);

// The results of a run; the list owns them.
class TListError
{
public:
    // Appends the result; its SortNumber becomes its index, which is answered.
    int Add(std::unique_ptr<TErrorInfo> info);
    void Clear();
    // Drops the results from the index on.
    void Truncate(int count);
    TErrorInfo& GetItem(int index) const;
    int Count() const { return int(FList.size()); }
    // Worse results first; among equal types the lower page index first; then
    // in the order they were added.
    void Sort();

    // The results in list order.
    class const_iterator
    {
    public:
        using Base = std::vector<std::unique_ptr<TErrorInfo>>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        TErrorInfo& operator*() const { return **m_it; }
        TErrorInfo* operator->() const { return m_it->get(); }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        Base m_it;
    };
    const_iterator begin() const { return const_iterator(FList.begin()); }
    const_iterator end() const { return const_iterator(FList.end()); }

private:
    std::vector<std::unique_ptr<TErrorInfo>> FList;
};

// "[Ошибка] " before an error, "[Предупреждение] " before anything else.
QString ErrorLinePrefix(TErrorType type);

// The checker: one instance (OrderSyntaxChecker()), main thread only.
class TOrderSyntaxChecker
{
public:
    TOrderSyntaxChecker();
    ~TOrderSyntaxChecker();
    TOrderSyntaxChecker(const TOrderSyntaxChecker&) = delete;
    TOrderSyntaxChecker& operator=(const TOrderSyntaxChecker&) = delete;

    // Starts a run for the form (none allowed): the results are cleared,
    // CheckResult is etSuccess, the list frame on show is emptied and the
    // declared checks' texts are their defaults again. The stack of
    // remembered positions is left as it is.
    void BeginChecking(ICheckedForm* CheckedForm = nullptr);

    // Each adds one result, raises CheckResult to its type when that is worse
    // and answers the type. With controls (null ones left out), with the key
    // of a grid row, or a result of a class of its own.
    TErrorType AddErrorInList(TErrorType Ert, const QString& Descr, int PageIndex, QWidget* ResponsibleControl);
    TErrorType AddErrorInList(TErrorType Ert, const QString& Descr, int PageIndex, const QList<QWidget*>& Controls);
    TErrorType AddErrorInList(std::unique_ptr<TErrorInfo> Info);
    TErrorType AddErrorInList(TErrorType Ert, const QString& Descr, const QVariantList& KeyValues,
                              const QString& KeyFields, int PageIndex, QWidget* ResponsibleControl);
    TErrorType AddErrorInList(TErrorType Ert, const QString& Descr, const QVariantList& KeyValues,
                              const QString& KeyFields, int PageIndex, const QList<QWidget*>& Controls);

    // A frame or dialog that reports with kNoPage is re-targeted by the page
    // that embeds it: remember the position, let it check itself, change the
    // page (and for a dialog the control), forget the position.
    void RememberErrorIndex();
    // Drops the results added from the index on (a check that reports its
    // findings in one line of its own); the run's result is the worst of
    // those left and of what the run reported before them.
    void DiscardErrorsFrom(int index);
    // The top of the stack; an empty stack raises.
    int GetRememberedErorrIndex() const;
    // Pops the stack; an empty stack raises.
    void ForgetErrorIndex();
    // Every result added since the remembered position gets the page.
    void ChangePageIndex(int PageIndex);
    // Every result with controls added since the remembered position gets
    // this control as its only one.
    void ChangeResponsibleControl(QWidget* Control);
    // From the index to the end, every result whose first control is set:
    // the control replaces its controls when given, and the page becomes
    // PageIndex when that is not kNoPage.
    void ChangeResponsibleControl(int StartReplaceErrIdx, QWidget* Control, int PageIndex);

    // The kind of the next display and its list code (the first 20 characters count).
    void SetErrorListWindowType(TErrorListWindowType ErrorListWindowType, const QString& ErrorListCode);
    TErrorListWindowType ErrorListWindowType() const { return FErrorListWindowType; }
    // A question asked before the list at the next display.
    void AddImportantMessage(const QString& ImportantMessage);

    // Asks the user, with the list in front of him, whether to go on (True)
    // or to correct the errors (False, and the error window is shown).
    bool ShowErrorListAndContinue();
    // A new list frame filled with the sorted results (the last one freed);
    // the caller gives it a parent.
    TFrmErrorListCustom* GetErrorListWindow();
    // The non-modal error window with a new list frame (the last window freed).
    void ShowErrorListWindow();
    // Closes and frees the list frame and the error window, forgets the form
    // and clears the results (the edit window calls it when it goes).
    void FreeErrorListWindow();
    // Forgets the frame and the window without freeing them, and the question.
    void ClearErrorListWindowReference();

    // The line at the index was chosen: its page is opened when it has one
    // and a form is known, then the result is highlighted.
    void ErrorSelected(int index);

    TListError& ListError() { return FListError; }
    TErrorType CheckResult() const { return FCheckResult; }
    // The number of runs begun: what is remembered for one run is known stale by it.
    quint64 RunNumber() const { return FRunNumber; }
    ICheckedForm* CheckedForm() const { return FCheckedForm; }
    // The error window on show, or null.
    QWidget* ErrorForm() const { return FErrorForm; }
    // The list frame of the last display, or null.
    TFrmErrorListCustom* ErrorListForm() const;
    // The lines of the list as shown, in sorted order (the list is sorted).
    QStringList ErrorLines();

private:
    TErrorType Add(std::unique_ptr<TErrorInfo> info);
    std::unique_ptr<TDefaultErrorInfo> MakeInfo(TErrorType type, const QString& description, int pageIndex,
                                                const QList<QWidget*>& controls) const;
    void DiscardErrorListForm();
    // Closes and frees the error window on show, if any.
    void DiscardErrorForm();

    ICheckedForm* FCheckedForm = nullptr;
    QPointer<QWidget> FErrorForm;
    QList<int> FRememberedErorrIndexes;
    TErrorListWindowType FErrorListWindowType = elwtNormal;
    QString FErrorListCode;
    QPointer<QWidget> FErrorListForm;
    TListError FListError;
    TErrorType FCheckResult = etSuccess;
    QString FImportantMessage;
    quint64 FRunNumber = 0;
};

// The program's one checker.
TOrderSyntaxChecker& OrderSyntaxChecker();
