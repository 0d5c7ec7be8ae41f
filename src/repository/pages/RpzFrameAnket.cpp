/*
 * Runs a questionnaire page as a stack of frames in a scroll box, with a navigator tree that jumps
 * to them. FDocumentFrames holds the frames in display order, and opening, checking and saving
 * walk it in that order, with TrpzFrameDocParameters first because later frames read the purpose
 * it publishes. Opening takes two passes: the frames read their data, then the
 * OnAfterDocumentOpened handlers run, when one frame can look at another. Saving goes frame by
 * frame and restores the pending changes of all of them if one fails.
 */
#include "repository/pages/RpzFrameAnket.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/NavigatedFrames.h"
#include "editing/ports/OpenDocParam.h"
#include "repository/pages/QuestionnaireLookups.h"
#include "repository/pages/QuestionnaireRules.h"
#include "repository/pages/RpzDocParameters.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TrpzFrameAnket::TrpzFrameAnket(QList<TrpzFrameClass> frameClasses, QWidget* parent)
    : TfrmBaseOrderView(parent), FFrameClasses(std::move(frameClasses))
{
    auto* layout = new QHBoxLayout(RzPanel1());
    layout->setContentsMargins(0, 0, 0, 0);
    const TNavigatedFrames frames = BuildNavigatedFrames(RzPanel1(), layout, kDefaultNavigatorWidth);
    Splitter = frames.Splitter;
    NavigatorTreeView = frames.NavigatorTreeView;
    NavigatorTreeView->setIndentation(19);
    FrameScrollBox = frames.FrameScrollBox;
    FFramesHolder = frames.FramesHolder;
    FFramesLayout = frames.FramesLayout;
    connect(NavigatorTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { NavigatorTreeViewChange(current); });
}

TrpzFrameAnket::~TrpzFrameAnket() = default;

// Gives 0 when the splitter has no panes.
int TrpzFrameAnket::NavigatorWidth() const
{
    return Splitter->sizes().value(0);
}

// The leading colons reach the free function; without them the name would mean this method, which
// takes no argument.
bool TrpzFrameAnket::IsRegistrationAction()
{
    return ::IsRegistrationAction(GetOpenDocParam().GetPBNS(QStringLiteral("msgAction")));
}

bool TrpzFrameAnket::StoresFrameSettings() const
{
    return true;
}

void TrpzFrameAnket::DoSaveFrameSettings(TParamStore& store, const QString& keyPrefix)
{
    TfrmBaseOrderView::DoSaveFrameSettings(store, keyPrefix);
    store.SetPBNI(keyPrefix + QStringLiteral("SplitterPosition"), NavigatorWidth());
}

void TrpzFrameAnket::DoReadFrameSettings(TParamStore& store, const QString& keyPrefix)
{
    TfrmBaseOrderView::DoReadFrameSettings(store, keyPrefix);
    const QString key = keyPrefix + QStringLiteral("SplitterPosition");
    if (store.IndexOfName(key) < 0)
        return;
    // A damaged setting must not keep the page from opening: the default width stays.
    const std::optional<int> width = StoredSplitterPosition(store.GetPBNS(key));
    // A stored 0 would leave the navigator without any width, so it is treated like an unreadable
    // value.
    if (!width || *width == 0)
        return;
    const QList<int> sizes = Splitter->sizes();
    // The total is at least one more than the stored width, so the frames' pane gets a positive
    // size. Panes of 200 and 600 with a stored 300 become 300 and 500; a stored 900 gives 900 and
    // 1, which the splitter then scales to its real width.
    const int total = std::max(sizes.value(0) + sizes.value(1), *width + 1);
    Splitter->setSizes({*width, total - *width});
}

// Asks for the purpose by DocID and not through the msgAction parameter, because on the first
// opening the frames are created before any of them has published it.
bool TrpzFrameAnket::FramesReadOnly() const
{
    if (OrderReadOnly())
        return true;
    return IsTerminationAction(RepozitMsgAction(DocID));
}

// Needs DocID to be set already. The frame is named from the count before it joins the list, so
// the number has to be taken before the append. The layout ends in a stretch: with two frames it
// has three items, and the new frame goes in at index 2.
void TrpzFrameAnket::AddDocumentFrame(const TrpzFrameClass& frameClass)
{
    TrpzFrameBase* frame = frameClass(FFramesHolder);
    frame->setObjectName(DocumentFrameName(DocumentFramesCount()));
    frame->SetDocID(DocID);
    frame->SetReadOnly(FramesReadOnly());
    // Under the frames already there, above the closing stretch.
    FFramesLayout->insertWidget(FFramesLayout->count() - 1, frame);
    FDocumentFrames.append(frame);
    auto* node = new QTreeWidgetItem(NavigatorTreeView, QStringList(frame->Caption()));
    // Stored as a QObject pointer because NavigatorTreeViewChange reads it back as exactly that
    // type.
    node->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(frame));
}

void TrpzFrameAnket::CreateFrames()
{
    AddDocumentFrame(RpzFrameClassOf<TrpzFrameDocParameters>());
    for (const TrpzFrameClass& frameClass : std::as_const(FFrameClasses))
        AddDocumentFrame(frameClass);
}

QString TrpzFrameAnket::GetTabCaption() const
{
    return QStringLiteral("Анкета");
}

void TrpzFrameAnket::DoAfterDocumentOpened()
{
    for (TrpzFrameBase* frame : std::as_const(FDocumentFrames))
        if (frame->OnAfterDocumentOpened)
            frame->OnAfterDocumentOpened(this);
}

void TrpzFrameAnket::OpenBodyOrder(int ADocID)
{
    TabName = GetTabCaption();
    // A questionnaire change works on the rows of the questionnaire it registers.
    DocID = GetDocType(ADocID) == dtRepozitAnketa ? RegisterDocId(ADocID) : ADocID;
    // The frames are made once per page.
    if (FDocumentFrames.isEmpty())
        CreateFrames();
    // All frames have to finish opening before the second pass, since the parameters frame opens
    // first but needs the agreement number of a frame that opens after it.
    for (TrpzFrameBase* frame : std::as_const(FDocumentFrames))
        frame->OpenBodyOrder();
    DoAfterDocumentOpened();
}

void TrpzFrameAnket::UpdateEdit()
{
    // The frames write in the edit window's one transaction: when a later
    // frame fails and everything is rolled back, the frames written before
    // it get their pending changes back, so that nothing is lost for the
    // next attempt.
    std::vector<TKVBBatchQuery*> queries;
    for (TrpzFrameBase* frame : std::as_const(FDocumentFrames))
        for (TKVBBatchQuery* q : frame->Queries())
            if (q->Active())
                queries.push_back(q);
    // Has to be taken before the first frame writes, while the changes are still pending.
    TBatchState pending(queries);
    try {
        for (TrpzFrameBase* frame : std::as_const(FDocumentFrames))
            frame->UpdateEdit();
    } catch (...) {
        pending.Restore();
        throw;
    }
}

TErrorType TrpzFrameAnket::SyntaxCheck(int)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    bool passed = true;
    // The call stands left of the operator so that it runs for each frame; the other way round,
    // the first failure would keep the errors of later frames from being listed.
    for (TrpzFrameBase* frame : std::as_const(FDocumentFrames))
        passed = frame->SyntaxCheck() && passed;
    // The frames report some errors with kNoPage, as they do not know their page; the remembered
    // index marks where this page's errors begin.
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return passed ? etSuccess : etError;
}

bool TrpzFrameAnket::IsModified()
{
    if (TfrmBaseOrderView::IsModified())
        return true;
    for (TrpzFrameBase* frame : std::as_const(FDocumentFrames))
        if (frame->IsModified())
            return true;
    return false;
}

void TrpzFrameAnket::NavigatorTreeViewChange(QTreeWidgetItem* node)
{
    if (!node)
        return;
    auto* frame = qobject_cast<QWidget*>(node->data(0, Qt::UserRole).value<QObject*>());
    if (!frame)
        return;
    // Brings pending geometry up to date, so that the frame's position is right even just after
    // another frame changed its height.
    FFramesHolder->layout()->activate();
    FrameScrollBox->ensureWidgetVisible(frame, 0, 0);
    // The call above scrolls only as far as needed, so the bar is then set to the frame's top. The
    // bar stops at its maximum, so a short last frame may stay lower in the view.
    FrameScrollBox->verticalScrollBar()->setValue(frame->y());
}
