/*
 * Runs one edit window through its life, with FEditOrder as the only state: a window is created
 * and loaded, shown modally or kept unseen for a check, then freed. ViewOrderForm covers the whole
 * cycle for editing. SyntaxCheck borrows the window already open, or makes one and frees it
 * itself. The remaining calls act on whatever window is open and do nothing harmful when there is
 * none.
 */
#include "editing/window/EditOrderRuler.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/log/ZeltLogFile.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/reference/RepozitCheckInfo.h"
#include "documents/rows/DocumentRows.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/WaitCursor.h"
#include "editing/window/EditOrder.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/PageNotFoundView.h"

TEditOrderRuler::~TEditOrderRuler()
{
    FreeEditOrder();
}

bool TEditOrderRuler::CreateEditOrder(int DocID, bool SetDefaultValue)
{
    FEditOrder = new TfrmEditOrder();
    FEditOrder->SetSetDefaultValue(SetDefaultValue);
    try {
        FEditOrder->EditOrder(DocID);
    } catch (const EAbort&) {
        FreeEditOrder();
        return false;
    } catch (...) {
        FreeEditOrder();
        // Rethrows the same exception object, so callers still see its real type.
        throw;
    }
    return true;
}

void TEditOrderRuler::FreeEditOrder()
{
    // The pointer is cleared before the delete, so code that runs while the window is being
    // destroyed already finds no open window here. With no window the call has no effect and may
    // be repeated.
    TfrmEditOrder* window = FEditOrder;
    FEditOrder = nullptr;
    delete window;
}

bool TEditOrderRuler::ViewOrderForm(int DocID, bool DefaultModified)
{
    if (!CreateEditOrder(DocID, true))
        return false;
    // Releases the window on every way out, an exception from exec included. The return expression
    // is evaluated before this destructor runs, so DocSaved is still read from a living window.
    struct TFree
    {
        TEditOrderRuler* ruler;
        int docId;
        ~TFree()
        {
            ruler->FreeEditOrder();
            SetCurrentDocID(docId);
        }
    } release{this, DocID};
    FEditOrder->SetModified(DefaultModified);
    const int result = FEditOrder->exec();
    // A document saved during the session counts as a success even if the window is then dismissed
    // with Rejected.
    return FEditOrder->DocSaved() || result != QDialog::Rejected;
}

bool TEditOrderRuler::SaveAndCloseEditForm(bool MustClose)
{
    // No window means nothing to save, hence success. A failed save answers false and leaves the
    // window open.
    if (!FEditOrder)
        return true;
    if (!FEditOrder->Save(true))
        return false;
    // A window that SyntaxCheck made and never showed is saved but not ended.
    if (MustClose && FEditOrder->isVisible())
        FEditOrder->done(mrYes);
    return true;
}

void TEditOrderRuler::CloseEditOrder()
{
    if (FEditOrder)
        FEditOrder->close();
}

void TEditOrderRuler::SetEditOrderResult(int modalResult)
{
    if (FEditOrder)
        FEditOrder->done(modalResult);
}

TParamStore* TEditOrderRuler::GetOpenDocParamStore()
{
    return FEditOrder ? &FEditOrder->GetDocParamStore() : nullptr;
}

bool TEditOrderRuler::CheckExempt(int DocId)
{
    const TDocType kind = GetDocType(DocId);
    if (kind == dtRepozit || kind == dtRepozit2) {
        TRpz2DocInfo info;
        GetRpz2DocSendInfo(DocId, info);
        // Non-standard terms settle the matter at once; otherwise the descriptor decides, as it
        // does for documents of other kinds.
        if (info.NonStandardTerms)
            return true;
    }
    return IsRpz2NoCheckDescriptor(GetOrderDescId(DocId));
}

QStringList TEditOrderRuler::MissingPages(int DocId)
{
    QStringList texts;
    for (const QString& identifier : OrderEditorFactoryRegistry().MissingEditors(DocId))
        texts << MissingPageText(identifier);
    return texts;
}

bool TEditOrderRuler::SyntaxCheck(int DocId, bool MessageView)
{
    // A page the program lacks was never checked: an exempt document is
    // spared the field checks, not that.
    const QStringList missing = MissingPages(DocId);
    bool result = true;
    bool found = false;
    if (!CheckExempt(DocId)) {
        const TWaitCursor wait;
        OrderSyntaxChecker().BeginChecking(nullptr);
        // Only a window made here is freed below; one the user has open stays open.
        const bool createdHere = !FEditOrder;
        if (createdHere && !CreateEditOrder(DocId, false))
            return false;
        bool mistakes = false;
        bool correct = false;
        FEditOrder->GetCheckErrorList(mistakes, correct);
        // Fails only when there are mistakes and the user wants to correct them. With mistakes
        // true and correct false the result is true, yet found still holds back the "no errors"
        // message.
        result = !(mistakes && correct);
        found = mistakes;
        // Going on past the stand-in's error would pass the document for
        // checked, so the check refuses it.
        const bool wentOnPastMissing = result && !missing.isEmpty();
        if (wentOnPastMissing) {
            result = false;
            LogMsgWarning(missing.join(QLatin1Char('\r')));
        }
        if (createdHere) {
            if (!result && !wentOnPastMissing) {
                // The user chose to correct: the window shows with its error list.
                FEditOrder->hide();
                FEditOrder->SetShowListError(true);
                struct TFree
                {
                    TEditOrderRuler* ruler;
                    ~TFree() { ruler->FreeEditOrder(); }
                } release{this};
                // The result stays false whatever is corrected in this window, so the document
                // passes only in a new check.
                FEditOrder->exec();
            } else {
                FreeEditOrder();
            }
        }
    } else if (!missing.isEmpty()) {
        LogMsgWarning(missing.join(QLatin1Char('\r')));
        return false;
    }
    if (MessageView && !found)
        LogMsgInfo(QStringLiteral("Ошибок не обнаружено."));
    return result;
}

TEditOrderRuler& EditOrderRulerInstance()
{
    static TEditOrderRuler ruler;
    return ruler;
}
