/*
 * Turns the choice of a corporate action by reference into an id on the order's body row, and
 * holds the page back when that action's list type does not fit. The shared rules object passes
 * the code-chosen event of edReferenceKD to ReferenceChanged, which writes the id. ValidCheck
 * later asks the same edit what it found, so both depend on the lookup the constructor attaches.
 */
#include "pages/corporate-actions/ownerlists/AsAdvicePage.h"

#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderPages.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderRules.h"
#include "pages/corporate-actions/ownerlists/OwnerListPageSupport.h"

namespace {

class TAsAdvicePageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (control == QLatin1String("edReferenceKD") && event == TControlEvent::CodeChosen)
            static_cast<TfrmAsAdviceView&>(described).ReferenceChanged();
    }
};

} // namespace

const IPageRules& AsAdvicePageRules()
{
    // One instance can serve several pages because the rules hold no state and receive the page
    // with each event.
    static const TAsAdvicePageRules rules;
    return rules;
}

TfrmAsAdviceView::TfrmAsAdviceView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    edReferenceKD = Control<TDBCodeEdit>(QStringLiteral("edReferenceKD"));
    SetOwnerListLookup(*edReferenceKD, AsAdviceReferenceLookup());
}

TfrmAsAdviceView::~TfrmAsAdviceView()
{
    Unhook();
}

void TfrmAsAdviceView::ReferenceChanged()
{
    TDataSet& body = tblOrder();
    // A closed, empty or merely browsed body is left alone, so choosing a code does not start an
    // edit.
    if (!body.Active() || body.IsEmpty() || (body.State() != dsEdit && body.State() != dsInsert))
        return;
    const QVariant id = OwnerListFoundValue(*edReferenceKD, QStringLiteral("corp_action_id"));
    // An equal id is not written again.
    if (body.FieldByName(QStringLiteral("corp_action_id")).Value() != id)
        SetOwnerListBodyValue(*this, QStringLiteral("corp_action_id"), id);
}

bool TfrmAsAdviceView::ValidCheck(QString& ErrorText)
{
    // The list type is the name the reference edit found.
    const QString listType = edReferenceKD->Found() ? edReferenceKD->NameStr() : QString();
    if (const auto refusal = AsAdviceRefusal(listType)) {
        // The box says why; the window adds nothing of its own.
        LogMsgBox(*refusal, edReferenceKD, MB_OK | MB_ICONWARNING);
        ErrorText.clear();
        return false;
    }
    return true;
}
