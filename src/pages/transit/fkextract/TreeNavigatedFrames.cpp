/*
 * Stacks titled blocks in a scroll box beside a tree and runs them as one document page. The
 * container makes its blocks after its own body has opened, gives them the document ids, the
 * read-only state and a pointer back to itself, then opens them and fires their after-open
 * callbacks. Saving, cancelling, checking and the modified question go first to the described page
 * and then to the blocks in list order. A block answers from the queries and embedded lists it
 * gathered on first use, so queries must be registered before that.
 */
#include "pages/transit/fkextract/TreeNavigatedFrames.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/NavigatedFrames.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// --- the list ---

TTreeNavigatedListBaseFrame::TTreeNavigatedListBaseFrame(QWidget* parent) : TfrmCustomList(parent) {}

// Editing stays enabled whatever the list's state, so the item editor can still be opened on a
// locked list; what may be changed there is governed by SetReadOnly.
bool TTreeNavigatedListBaseFrame::IsEditDisabled()
{
    return false;
}

// --- the block ---

TTreeNavigatedBaseFrame::TTreeNavigatedBaseFrame(QWidget* parent) : TFrameBaseTypeF(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // BodyPanel and its layout are made here, before any content is known, because SetCaption and
    // SetContent use them without a test.
    BodyPanel = new QGroupBox(this);
    BodyPanel->setObjectName(QStringLiteral("BodyPanel"));
    outer->addWidget(BodyPanel);
    FBlockLayout = new QVBoxLayout(BodyPanel);
}

// Defaulted here and not in the header, where TKVBBatchQuery is only declared: destroying the
// owned queries needs the complete type.
TTreeNavigatedBaseFrame::~TTreeNavigatedBaseFrame() = default;

QString TTreeNavigatedBaseFrame::Caption() const
{
    return BodyPanel->title();
}

void TTreeNavigatedBaseFrame::SetCaption(const QString& caption)
{
    BodyPanel->setTitle(caption);
}

void TTreeNavigatedBaseFrame::SetContent(QWidget* content)
{
    // The content is recorded and placed before ContentPlaced runs, so a descendant can look up
    // its controls through Content() there. The show() is needed because Qt hides a widget that
    // changes its parent, and the container had hidden the panel as well.
    FContent = content;
    content->setParent(BodyPanel);
    FBlockLayout->addWidget(content, 1);
    content->show();
    ContentPlaced();
}

// The query lives on the heap under a unique_ptr, so the returned reference stays valid when later
// calls make the vector grow. A query added after CollectParts has run is not seen by opening,
// saving or cancelling.
TKVBBatchQuery& TTreeNavigatedBaseFrame::AddQuery()
{
    FOwnQueries.push_back(std::make_unique<TKVBBatchQuery>());
    return *FOwnQueries.back();
}

void TTreeNavigatedBaseFrame::CollectParts()
{
    if (FCollected)
        return;
    // The flag is set once and not reset, so queries and lists are gathered a single time. The
    // list search goes through the whole widget tree below the block, so the content must already
    // be in place when the first operation calls this.
    FCollected = true;
    for (const auto& query : FOwnQueries)
        FQueries.append(query.get());
    FListFrames = findChildren<TTreeNavigatedListBaseFrame*>();
}

bool TTreeNavigatedBaseFrame::IsModified()
{
    CollectParts();
    for (TKVBBatchQuery* query : FQueries) {
        if (!query->Active())
            continue;
        // Two kinds of change count: a row still being edited and not yet posted, and posted rows
        // waiting in the batch. Asking for the batch alone would miss the row the user is typing
        // in.
        const bool unposted = (query->State() == dsEdit || query->State() == dsInsert) && query->Modified();
        if (unposted || query->HasPendingChanges())
            return true;
    }
    return false;
}

void TTreeNavigatedBaseFrame::OpenBodyOrder()
{
    CollectParts();
    // An editable block leaves its queries and lists as they are. The locks are set before a
    // descendant opens its data, since it calls this method first.
    if (!FReadOnly)
        return;
    for (TKVBBatchQuery* query : FQueries)
        query->SetLockType(ltReadOnly);
    for (TTreeNavigatedListBaseFrame* list : FListFrames)
        list->SetReadOnly(true);
}

void TTreeNavigatedBaseFrame::UpdateEdit()
{
    CollectParts();
    for (TKVBBatchQuery* query : FQueries) {
        if (!query->Active() || query->LockType() == ltReadOnly)
            continue;
        // A row still in edit is posted first so that it joins the batch; UpdateBatch then sends
        // the batch. Closed and read-only queries were skipped above.
        if (query->State() == dsEdit || query->State() == dsInsert)
            query->Post();
        query->UpdateBatch();
    }
}

void TTreeNavigatedBaseFrame::CancelEdit()
{
    CollectParts();
    for (TKVBBatchQuery* query : FQueries) {
        if (!query->Active())
            continue;
        // Cancel drops the row being edited, CancelBatch the posted rows not yet applied; either
        // one alone would leave the other kind of change behind.
        query->Cancel();
        query->CancelBatch();
    }
}

bool TTreeNavigatedBaseFrame::SyntaxCheck()
{
    return TFrameBaseTypeF::SyntaxCheck();
}

void TTreeNavigatedBaseFrame::FixChanges() {}

void TTreeNavigatedBaseFrame::BeginMarkEdits()
{
    ++FMarkEditCount;
}

void TTreeNavigatedBaseFrame::EndMarkEdits()
{
    // Nested brackets mark once: two Begin calls take the count to 2, the first End to 1 without
    // marking, the second to 0 with MarkEdits. An End without a Begin finds 0 and does nothing, so
    // the count cannot go negative.
    if (FMarkEditCount > 0 && --FMarkEditCount == 0)
        MarkEdits();
}

void TTreeNavigatedBaseFrame::SetTranzitDocIdParam(TKVBBatchQuery& query) const
{
    query.ParamByName(QStringLiteral("TranzitDocId")).Value = FTranzitDocID;
}

void TTreeNavigatedBaseFrame::AddError(const QString& text, QWidget* control) const
{
    // A block not yet added to a container reports under kNoPage.
    OrderSyntaxChecker().AddErrorInList(etError, text, FContainer ? FContainer->PageIndex : kNoPage, control);
}

// --- the container ---

TTreeNavigateContainerFrame::TTreeNavigateContainerFrame(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The described page laid its top-level panels one under another; they
    // wait out of sight until their blocks take them, in the scroll box.
    QLayout* layout = RzPanel1()->layout();
    // takeAt hands over the layout item, which is deleted here; the panel widget it referred to is
    // not, and stays reachable through Control() for PlaceDocumentFrame. The layout has to be
    // emptied before the splitter is built into it.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* panel = item->widget())
            panel->hide();
        delete item;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    const TNavigatedFrames frames = BuildNavigatedFrames(RzPanel1(), layout, kDesignedTreeWidth);
    Splitter = frames.Splitter;
    NavigatorTreeView = frames.NavigatorTreeView;
    NavigatorTreeView->setRootIsDecorated(false);
    FrameScrollBox = frames.FrameScrollBox;
    FFramesHolder = frames.FramesHolder;
    FFramesLayout = frames.FramesLayout;
    // The tree drives the scroll box through the current item, so keyboard moves work as well as
    // clicks. The current item may be null, which the handler tests.
    connect(NavigatorTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { NavigatorTreeViewChange(current); });
}

TTreeNavigateContainerFrame::~TTreeNavigateContainerFrame() = default;

int TTreeNavigateContainerFrame::TreeWidth() const
{
    return Splitter->sizes().value(0);
}

void TTreeNavigateContainerFrame::PlaceDocumentFrame(TTreeNavigatedBaseFrame* frame, const QString& panel)
{
    // Both the description and the built control must exist. The test comes before the frame is
    // given anything or enters the layout, the tree or the list, so a wrong panel name leaves no
    // half-added block on the page.
    const TPanelDesc* described = Description().Panel(panel);
    QWidget* content = Control(panel);
    if (!described || !content)
        throw EPageDescriptionError(QStringLiteral("Страница %1 не описывает блок %2").arg(Description().id, panel));
    // The caption is set before the panel's first label is examined, because that label is hidden
    // only if its text equals the frame's caption. A first label with other text stays visible.
    frame->SetCaption(QString::fromUtf8(described->caption));
    // The block's frame shows the caption; the caption line of the column goes.
    if (QLayoutItem* first = content->layout() ? content->layout()->itemAt(0) : nullptr)
        if (auto* caption = qobject_cast<QLabel*>(first->widget()); caption && caption->text() == frame->Caption())
            caption->hide();
    frame->SetContent(content);
    // The number is the count of blocks before this one is appended, padded to three digits: the
    // first is Frame000, the eleventh Frame010.
    frame->setObjectName(QStringLiteral("Frame%1").arg(FDocumentFrames.size(), 3, 10, QLatin1Char('0')));
    frame->SetDocID(DocID);
    frame->SetTranzitDocID(FTranzitDocId);
    frame->SetReadOnly(OrderReadOnly());
    frame->SetContainer(this);
    // Below the blocks already there, above the closing stretch.
    FFramesLayout->insertWidget(FFramesLayout->count() - 1, frame);
    FDocumentFrames.append(frame);
    auto* node = new QTreeWidgetItem(NavigatorTreeView, QStringList(frame->Caption()));
    // The node carries its frame as a QObject pointer, which NavigatorTreeViewChange reads back;
    // the two must agree on the role and on the stored type.
    node->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(frame));
}

void TTreeNavigateContainerFrame::NavigatorTreeViewChange(QTreeWidgetItem* node)
{
    if (!node)
        return;
    auto* frame = qobject_cast<QWidget*>(node->data(0, Qt::UserRole).value<QObject*>());
    if (!frame)
        return;
    // A pending layout is carried out first, otherwise y() could still be the position from before
    // blocks were added or resized. The scroll bar clamps the value, so a block near the end may
    // stop below the top of the box.
    FFramesHolder->layout()->activate();
    // The block's top at the top of the box, as far as the box scrolls.
    FrameScrollBox->verticalScrollBar()->setValue(frame->y());
}

bool TTreeNavigateContainerFrame::StoresFrameSettings() const
{
    return true;
}

void TTreeNavigateContainerFrame::DoSaveFrameSettings(TParamStore& store, const QString& keyPrefix)
{
    TfrmDescribedPage::DoSaveFrameSettings(store, keyPrefix);
    store.SetPBNI(keyPrefix + QStringLiteral("SplitterPosition"), TreeWidth());
}

void TTreeNavigateContainerFrame::DoReadFrameSettings(TParamStore& store, const QString& keyPrefix)
{
    TfrmDescribedPage::DoReadFrameSettings(store, keyPrefix);
    const QString key = keyPrefix + QStringLiteral("SplitterPosition");
    // Without a stored width, or with one of zero or less, the splitter keeps its present sizes.
    if (store.IndexOfName(key) < 0)
        return;
    const int width = store.GetPBNID(key, kDesignedTreeWidth);
    if (width <= 0)
        return;
    // The splitter's total is kept and the rest goes to the blocks: with sizes 220 and 780, a
    // stored 300 gives 300 and 700. A stored width above the total leaves the right side 1, so the
    // size passed is not negative.
    QList<int> sizes = Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    Splitter->setSizes({width, qMax(total - width, 1)});
}

void TTreeNavigateContainerFrame::CreateDocumentFrames()
{
    // An empty parent name marks a top-level panel. Blocks come in the description's order, which
    // is also the order of the tree and of opening, checking and saving.
    for (const TPanelDesc& panel : Description().panels)
        if (!*panel.parent)
            AddDocumentFrame<TTreeNavigatedBaseFrame>(QString::fromUtf8(panel.name));
}

QString TTreeNavigateContainerFrame::GetTabCaption() const
{
    return Description().tabCaption.isEmpty() ? QStringLiteral("Выписка по депозитным счетам") : Description().tabCaption;
}

void TTreeNavigateContainerFrame::FireDocumentsOpened()
{
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames)
        if (frame->OnAfterDocumentOpened)
            frame->OnAfterDocumentOpened(this);
}

void TTreeNavigateContainerFrame::OpenContainerBody(int ADocID)
{
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TTreeNavigateContainerFrame::OpenBodyOrder(int ADocID)
{
    DocID = ADocID;
    // The transit id is read before the body opens, so an overriding OpenContainerBody can already
    // use it; it is 0 without a parameter store.
    FTranzitDocId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocId"), 0) : 0;
    OpenContainerBody(ADocID);
    TabName = GetTabCaption();
    // The blocks are made once per page.
    if (FDocumentFrames.isEmpty())
        CreateDocumentFrames();
    // Ids and the read-only state are renewed at each opening, as the blocks outlive the document
    // they were made for. This is a separate pass from the opening below, so a block that looks at
    // another one while opening finds it already on the new document.
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames) {
        frame->SetDocID(DocID);
        frame->SetTranzitDocID(FTranzitDocId);
        frame->SetReadOnly(OrderReadOnly());
    }
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames)
        frame->OpenBodyOrder();
    FireDocumentsOpened();
}

void TTreeNavigateContainerFrame::UpdateEdit()
{
    TfrmDescribedPage::UpdateEdit();
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames)
        frame->UpdateEdit();
}

void TTreeNavigateContainerFrame::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames)
        frame->CancelEdit();
}

bool TTreeNavigateContainerFrame::CheckDocumentFrames()
{
    bool passed = true;
    // The block's check stands to the left of && so that it runs even after an earlier block has
    // failed; turned round, the first failure would silence the later blocks.
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames)
        passed = frame->SyntaxCheck() && passed;
    return passed;
}

TErrorType TTreeNavigateContainerFrame::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Errors added between RememberErrorIndex and ChangePageIndex are put under this page's index,
    // so the described fields and the blocks must both be checked inside this bracket.
    checker.RememberErrorIndex();
    // The described fields, then every block; all that is reported belongs to this page.
    const TErrorType result = TfrmDescribedPage::SyntaxCheck(ADocID);
    const bool passed = CheckDocumentFrames();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    // A block can fail through its return value without having listed an error; the result is then
    // raised to at least etError. When the blocks pass, the worse of the described page's result
    // and the checker's own counts.
    return passed ? std::max(result, checker.CheckResult()) : std::max(checker.CheckResult(), etError);
}

bool TTreeNavigateContainerFrame::IsModified()
{
    if (TfrmDescribedPage::IsModified())
        return true;
    for (TTreeNavigatedBaseFrame* frame : FDocumentFrames)
        if (frame->IsModified())
            return true;
    return false;
}
