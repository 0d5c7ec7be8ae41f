/*
 * Collects the results of a check run, keeps the worst type among them and turns the list into a
 * question or a window from which a chosen line leads back to its page and control. BeginChecking
 * empties the list, the AddErrorInList overloads end in one private Add, and
 * ShowErrorListAndContinue builds a list frame from the sorted results. A frame reports a choice
 * as a bare index, so FListError must keep the order it had when the frame was filled. Frame and
 * window are held through QPointer, which reads null once Qt has destroyed them.
 */
#include "editing/checks/SyntaxChecker.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/ExtDialog.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/ErrorHighlight.h"
#include "editing/checks/ErrorListFrames.h"
#include "editing/checks/ErrorListWindow.h"

#include <algorithm>

namespace {

TErrorHighlighter& Highlighter()
{
    // A local static is built at the first call, so the default is in place however early
    // SetErrorHighlighter or HighlightError is used.
    static TErrorHighlighter highlighter = HighlightErrorControls;
    return highlighter;
}

// Flags of the question after a run: the warning icon with "Исправить" (Yes)
// and "Продолжить" (No).
constexpr int kCorrectOrContinue = 54;

} // namespace

TErrorInfo::TErrorInfo(TErrorType AErrorType, const QString& ADescription)
    : Description(ADescription), FErrorType(AErrorType)
{
}

void TErrorInfo::HighlightError(bool)
{
}

void TDefaultErrorInfo::HighlightError(bool MoveFocus)
{
    // Calling an empty std::function would throw, and an empty highlighter is a permitted setting.
    if (Highlighter())
        Highlighter()(*this, MoveFocus);
}

void TDefaultErrorInfo::SetResponsibleControls(const QList<QWidget*>& controls)
{
    // The new controls replace the old ones. A list holding just a null pointer therefore leaves
    // the result with no controls at all.
    FResponsibleControls.clear();
    for (QWidget* control : controls)
        if (control)
            FResponsibleControls << control;
}

TErrorHighlighter SetErrorHighlighter(TErrorHighlighter highlighter)
{
    // After the swap the parameter holds the former highlighter, so a caller can keep the answer
    // and put it back later.
    std::swap(Highlighter(), highlighter);
    return highlighter;
}

int TListError::Add(std::unique_ptr<TErrorInfo> info)
{
    // The number is taken before the append, so it equals the index the result is about to get: 0
    // for the first, 1 for the second. The pointer must not be null here.
    info->SortNumber = int(FList.size());
    FList.push_back(std::move(info));
    return int(FList.size()) - 1;
}

void TListError::Clear()
{
    FList.clear();
}

void TListError::Truncate(int count)
{
    // A negative count, or one not below the size, changes nothing. With 5 results a count of 2
    // keeps indexes 0 and 1 and destroys the other three.
    if (count >= 0 && count < int(FList.size()))
        FList.resize(std::size_t(count));
}

TErrorInfo& TListError::GetItem(int index) const
{
    if (index < 0 || index >= int(FList.size()))
        throw EListError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    return *FList[size_t(index)];
}

void TListError::Sort()
{
    // The order of the enum values puts etError first, and kNoPage (-1) comes before page 0. A
    // warning on page 0, an error on page 2 and an error without a page, added in that order, end
    // up as 2, 1, 0 by SortNumber. Sorting moves results to other indexes, so remembered positions
    // are meaningful only until the next sort.
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        if (a->ErrorType() != b->ErrorType())
            return a->ErrorType() > b->ErrorType();
        if (a->PageIndex != b->PageIndex)
            return a->PageIndex < b->PageIndex;
        return a->SortNumber < b->SortNumber;
    });
}

QString ErrorLinePrefix(TErrorType type)
{
    return type == etError ? QStringLiteral("[Ошибка] ") : QStringLiteral("[Предупреждение] ");
}

TOrderSyntaxChecker::TOrderSyntaxChecker() = default;

TOrderSyntaxChecker::~TOrderSyntaxChecker()
{
    // The windows belong to the application, which may be gone by now; what
    // they hold was written when they closed.
    FErrorForm.clear();
    FErrorListForm.clear();
}

void TOrderSyntaxChecker::BeginChecking(ICheckedForm* CheckedForm)
{
    ++FRunNumber;
    FCheckedForm = CheckedForm;
    FListError.Clear();
    FCheckResult = etSuccess;
    // A frame still on show would otherwise offer lines whose results have just been destroyed.
    if (TFrmErrorListCustom* frame = ErrorListForm()) {
        try {
            frame->Clear();
        } catch (const std::exception&) {
            // The old list only loses its lines; the new run goes on.
        }
    }
    // A text a page set for the last run does not outlive it.
    ErrorMessage().SetDefaultMessages();
}

TErrorType TOrderSyntaxChecker::Add(std::unique_ptr<TErrorInfo> info)
{
    // The type is read before the move, which leaves info null.
    const TErrorType type = info->ErrorType();
    FListError.Add(std::move(info));
    if (type > FCheckResult)
        FCheckResult = type;
    return type;
}

std::unique_ptr<TDefaultErrorInfo> TOrderSyntaxChecker::MakeInfo(TErrorType type, const QString& description,
                                                                 int pageIndex, const QList<QWidget*>& controls) const
{
    auto info = std::make_unique<TDefaultErrorInfo>(type, description);
    info->PageIndex = pageIndex;
    info->SetResponsibleControls(controls);
    return info;
}

TErrorType TOrderSyntaxChecker::AddErrorInList(TErrorType Ert, const QString& Descr, int PageIndex,
                                               QWidget* ResponsibleControl)
{
    // A null control needs no test here, as SetResponsibleControls drops it.
    return Add(MakeInfo(Ert, Descr, PageIndex, {ResponsibleControl}));
}

TErrorType TOrderSyntaxChecker::AddErrorInList(TErrorType Ert, const QString& Descr, int PageIndex,
                                               const QList<QWidget*>& Controls)
{
    return Add(MakeInfo(Ert, Descr, PageIndex, Controls));
}

TErrorType TOrderSyntaxChecker::AddErrorInList(std::unique_ptr<TErrorInfo> Info)
{
    if (!Info)
        throw EAssertionFailed(QStringLiteral("TOrderSyntaxChecker.AddErrorInList: пустой результат проверки"));
    return Add(std::move(Info));
}

TErrorType TOrderSyntaxChecker::AddErrorInList(TErrorType Ert, const QString& Descr, const QVariantList& KeyValues,
                                               const QString& KeyFields, int PageIndex, QWidget* ResponsibleControl)
{
    // The list type has to be spelled out: a bare {ResponsibleControl} would match the QWidget*
    // parameter better, and this overload would call itself without end.
    return AddErrorInList(Ert, Descr, KeyValues, KeyFields, PageIndex, QList<QWidget*>{ResponsibleControl});
}

TErrorType TOrderSyntaxChecker::AddErrorInList(TErrorType Ert, const QString& Descr, const QVariantList& KeyValues,
                                               const QString& KeyFields, int PageIndex,
                                               const QList<QWidget*>& Controls)
{
    // The key is filled in while the result is still held here by its concrete type; the list
    // knows it only as a TErrorInfo.
    auto info = MakeInfo(Ert, Descr, PageIndex, Controls);
    info->KeyValues = KeyValues;
    info->KeyFields = KeyFields;
    return Add(std::move(info));
}

void TOrderSyntaxChecker::DiscardErrorsFrom(int index)
{
    FListError.Truncate(index);
    // Add can only raise the result, so after a removal it is worked out afresh from what is left.
    // With a warning at 0 and an error at 1, discarding from 1 brings etError down to etWarning.
    FCheckResult = etSuccess;
    for (const TErrorInfo& info : FListError)
        if (info.ErrorType() > FCheckResult)
            FCheckResult = info.ErrorType();
}

void TOrderSyntaxChecker::RememberErrorIndex()
{
    // The count is the index the next result will get: with 3 results present, 3 is pushed and
    // everything added afterwards lies at 3 or above. Being a stack, it lets an embedded frame
    // remember its own position inside that of its page, provided each call is paired with
    // ForgetErrorIndex.
    FRememberedErorrIndexes << FListError.Count();
}

int TOrderSyntaxChecker::GetRememberedErorrIndex() const
{
    if (FRememberedErorrIndexes.isEmpty())
        throw EAssertionFailed(
            QStringLiteral("TOrderSyntaxChecker.GetRememberedErorrIndex: before must execute RememberErrorIndex"));
    return FRememberedErorrIndexes.last();
}

void TOrderSyntaxChecker::ForgetErrorIndex()
{
    if (FRememberedErorrIndexes.isEmpty())
        throw EAssertionFailed(
            QStringLiteral("TOrderSyntaxChecker.ForgetErrorIndex: before must execute RememberErrorIndex"));
    FRememberedErorrIndexes.removeLast();
}

void TOrderSyntaxChecker::ChangePageIndex(int PageIndex)
{
    // With nothing added since the remembered position the loop does not run; with an empty stack
    // the call raises before any result is touched.
    for (int i = GetRememberedErorrIndex(); i < FListError.Count(); ++i)
        FListError.GetItem(i).PageIndex = PageIndex;
}

void TOrderSyntaxChecker::ChangeResponsibleControl(QWidget* Control)
{
    // Results of other classes have no controls and are passed over. Unlike the overload with an
    // index, this one also gives the control to a result that had none, and a null Control empties
    // the list.
    for (int i = GetRememberedErorrIndex(); i < FListError.Count(); ++i)
        if (auto* info = dynamic_cast<TDefaultErrorInfo*>(&FListError.GetItem(i)))
            info->SetResponsibleControls({Control});
}

void TOrderSyntaxChecker::ChangeResponsibleControl(int StartReplaceErrIdx, QWidget* Control, int PageIndex)
{
    for (int i = std::max(StartReplaceErrIdx, 0); i < FListError.Count(); ++i) {
        auto* info = dynamic_cast<TDefaultErrorInfo*>(&FListError.GetItem(i));
        // A result with no controls, or whose first control has since been destroyed, keeps its
        // page as well as its controls.
        if (!info || info->ResponsibleControls().isEmpty() || !info->ResponsibleControls().first())
            continue;
        if (Control)
            info->SetResponsibleControls({Control});
        if (PageIndex != kNoPage)
            info->PageIndex = PageIndex;
    }
}

void TOrderSyntaxChecker::SetErrorListWindowType(TErrorListWindowType ErrorListWindowType,
                                                 const QString& ErrorListCode)
{
    FErrorListWindowType = ErrorListWindowType;
    FErrorListCode = ErrorListCode;
}

void TOrderSyntaxChecker::AddImportantMessage(const QString& ImportantMessage)
{
    FImportantMessage = ImportantMessage;
}

QStringList TOrderSyntaxChecker::ErrorLines()
{
    // This sorts the member list itself and not a copy, so that line i of the display and result i
    // of FListError are the same when ErrorSelected receives the index.
    FListError.Sort();
    QStringList lines;
    for (const TErrorInfo& info : FListError)
        lines << ErrorLinePrefix(info.ErrorType()) + info.Description;
    return lines;
}

bool TOrderSyntaxChecker::ShowErrorListAndContinue()
{
    // The destructor runs on every way out, exceptions included, so a list with check boxes lasts
    // for one call. It runs after ShowErrorListWindow has returned, so the dialog and the window
    // that follows it show the same kind of list.
    struct TResetType
    {
        TOrderSyntaxChecker* checker;
        ~TResetType() { checker->FErrorListWindowType = elwtNormal; }
    } resetType{this};

    // Taken out of the member before it is asked, so the question is put once. Yes leads straight
    // to the error window; any other answer goes on to the list below.
    const QString important = FImportantMessage;
    FImportantMessage.clear();
    if (!important.isEmpty() && ShowExtMessageNoDetails(important, kCorrectOrContinue) == IDYES) {
        // The error window of an earlier display is replaced.
        ShowErrorListWindow();
        return false;
    }

    if (FListError.Count() == 0) {
        MsgInfo(QStringLiteral("Ошибок не обнаружено"));
        return true;
    }

    // The dialog shows the current list: an error window of an earlier
    // display goes, and the dialog frees the frame it was given.
    DiscardErrorForm();
    const int answer = ShowExtMessageFrame(
        QStringLiteral("При проверке обнаружены ошибки, без устранения которых документ может быть не принят к "
                       "исполнению."),
        GetErrorListWindow(), kCorrectOrContinue, true);
    ClearErrorListWindowReference();
    // Any answer but Yes counts as going on, not just No.
    if (answer != IDYES)
        return true;
    // The window reads back what was marked in the dialog.
    ShowErrorListWindow();
    return false;
}

TFrmErrorListCustom* TOrderSyntaxChecker::ErrorListForm() const
{
    // The cast holds because GetErrorListWindow is the one place that sets FErrorListForm, and it
    // stores a list frame.
    return static_cast<TFrmErrorListCustom*>(FErrorListForm.data());
}

void TOrderSyntaxChecker::DiscardErrorListForm()
{
    if (TFrmErrorListCustom* frame = ErrorListForm()) {
        frame->CloseList();
        delete frame;
    }
    FErrorListForm.clear();
}

void TOrderSyntaxChecker::DiscardErrorForm()
{
    if (FErrorForm) {
        // The reference is cleared before the close, so that OnClosed, if the close calls it, no
        // longer finds its own window in FErrorForm. ShowErrorListWindow has already stored the
        // new frame by then, and OnClosed would make the checker forget it.
        QWidget* window = FErrorForm;
        FErrorForm.clear();
        window->close();
        delete window;
    }
}

TFrmErrorListCustom* TOrderSyntaxChecker::GetErrorListWindow()
{
    // The old list is closed (its marks written) before the new one reads them.
    DiscardErrorListForm();
    TFrmErrorListCustom* frame = nullptr;
    if (FErrorListWindowType == elwtWithCheckBox)
        frame = new TfrmErrorListGrid;
    else
        frame = new TfrmErrorList;
    frame->BeginAddErrors(FErrorListCode);
    for (const QString& line : ErrorLines())
        frame->AddError(line);
    frame->EndAddErrors();
    // The index passes unchanged to ErrorSelected, as the lines were added in the order of the
    // sorted list.
    frame->OnErrorSelect = [this](QObject*, int index) { ErrorSelected(index); };
    FErrorListForm = frame;
    return frame;
}

void TOrderSyntaxChecker::ShowErrorListWindow()
{
    // The new frame comes first, because building it closes the old one, which may still sit in
    // the old window; freeing a window also frees its child widgets, before CloseList could run.
    TFrmErrorListCustom* frame = GetErrorListWindow();
    DiscardErrorForm();
    auto* window = new TErrorListWindow(frame);
    window->OnClosed = [this, window] {
        if (FErrorForm == window)
            ClearErrorListWindowReference();
    };
    FErrorForm = window;
    window->show();
}

void TOrderSyntaxChecker::FreeErrorListWindow()
{
    // The frame first: it may be on show in the window or nowhere yet.
    DiscardErrorListForm();
    DiscardErrorForm();
    // This is a plain pointer that does not notice the form's end, and ErrorSelected would call
    // through it.
    FCheckedForm = nullptr;
    FListError.Clear();
}

void TOrderSyntaxChecker::ClearErrorListWindowReference()
{
    FErrorListForm.clear();
    FErrorForm.clear();
    FImportantMessage.clear();
}

void TOrderSyntaxChecker::ErrorSelected(int index)
{
    // A line can outlive its result, for instance after the list was cleared, and is then ignored.
    if (index < 0 || index >= FListError.Count())
        return;
    TErrorInfo& info = FListError.GetItem(index);
    // The page is opened before the highlight, since a control on a hidden page could not be seen.
    if (info.PageIndex >= 0 && FCheckedForm)
        FCheckedForm->OpenPage(info.PageIndex);
    info.HighlightError(true);
}

TOrderSyntaxChecker& OrderSyntaxChecker()
{
    static TOrderSyntaxChecker checker;
    return checker;
}
