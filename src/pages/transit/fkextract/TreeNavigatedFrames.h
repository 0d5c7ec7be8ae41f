#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/FrameBaseTypeF.h"
#include "editing/window/DescribedPage.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TKVBBatchQuery;
class TTreeNavigateContainerFrame;

// A list inside a block of a tree-navigated page: read-only it still opens
// its item editor, read-only, so that a row can be looked at.
class TTreeNavigatedListBaseFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TTreeNavigatedListBaseFrame(QWidget* parent = nullptr);

    bool IsEditDisabled() override;
};

// One block of a tree-navigated page: a titled group (BodyPanel, captioned as
// the block) holding one top-level panel of the page's description, with,
// where it has one, its own query. The block collects its queries and
// embedded lists so that opening a read-only document locks them all, saving
// applies them and IsModified asks them. A block of fields alone is this
// class; a subclass is made only for a block with data of its own.
class TTreeNavigatedBaseFrame : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TTreeNavigatedBaseFrame(QWidget* parent = nullptr);
    ~TTreeNavigatedBaseFrame() override;

    QGroupBox* BodyPanel = nullptr;

    QString Caption() const;
    void SetCaption(const QString& caption);
    int DocID() const { return FDocID; }
    void SetDocID(int id) { FDocID = id; }
    int TranzitDocID() const { return FTranzitDocID; }
    void SetTranzitDocID(int id) { FTranzitDocID = id; }
    // The container page the block belongs to (set when it is added).
    TTreeNavigateContainerFrame* Container() const { return FContainer; }
    void SetContainer(TTreeNavigateContainerFrame* container) { FContainer = container; }
    // Where descendants place their fields, inside BodyPanel.
    QVBoxLayout* BlockLayout() const { return FBlockLayout; }
    // The described panel the block shows, put into BodyPanel; then ContentPlaced.
    void SetContent(QWidget* content);
    QWidget* Content() const { return FContent; }

    // Fired by the container once every block is open.
    TNotifyEvent OnAfterDocumentOpened;

    // The block's queries and lists.
    const QList<TKVBBatchQuery*>& Queries() const { return FQueries; }
    const QList<TTreeNavigatedListBaseFrame*>& ListFrames() const { return FListFrames; }

    // A query of unsaved changes.
    virtual bool IsModified();
    // Read-only: every query gets the read-only lock and every list is made
    // read-only. Descendants open their data after it, between BeginMarkEdits
    // and EndMarkEdits.
    virtual void OpenBodyOrder();
    // Applies each open, editable query's pending changes.
    virtual void UpdateEdit();
    // Drops each query's pending changes.
    virtual void CancelEdit();
    // The block's check run.
    bool SyntaxCheck() override;
    void FixChanges() override;

    // The edits are marked from the checks when the outermost bracket closes.
    void BeginMarkEdits();
    void EndMarkEdits();

    // The query's parameter TranzitDocId as this block's transit document.
    void SetTranzitDocIdParam(TKVBBatchQuery& query) const;
    // An error for the control of this block, reported under the container's page.
    void AddError(const QString& text, QWidget* control) const;

protected:
    // The content is in place: a descendant finds its controls there.
    virtual void ContentPlaced() {}
    // A query the block owns; descendants register theirs in the constructor.
    TKVBBatchQuery& AddQuery();
    // The queries and lists are collected once, before the first opening.
    void CollectParts();

    int FDocID = 0;
    int FTranzitDocID = 0;
    int FMarkEditCount = 0;

private:
    std::vector<std::unique_ptr<TKVBBatchQuery>> FOwnQueries;
    QList<TKVBBatchQuery*> FQueries;
    QList<TTreeNavigatedListBaseFrame*> FListFrames;
    bool FCollected = false;
    TTreeNavigateContainerFrame* FContainer = nullptr;
    QVBoxLayout* FBlockLayout = nullptr;
    QWidget* FContent = nullptr;
};

// A document page made of blocks stacked in a scroll box, with a tree on
// the left naming them; choosing a node brings its block into view. The page
// is described by data: each top-level panel of its description is a block,
// captioned as the panel; a descendant names the block class of each panel
// (CreateDocumentFrames). The page opens, checks, saves and cancels the
// blocks as one, and keeps the tree's width.
class TTreeNavigateContainerFrame : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TTreeNavigateContainerFrame(TPageDescription description, QWidget* parent = nullptr);
    ~TTreeNavigateContainerFrame() override;

    QTreeWidget* NavigatorTreeView = nullptr;
    QSplitter* Splitter = nullptr;
    QScrollArea* FrameScrollBox = nullptr;

    // The tree's width as designed, kept when no setting says otherwise.
    static constexpr int kDesignedTreeWidth = 220;

    int DocumentFramesCount() const { return int(FDocumentFrames.size()); }
    TTreeNavigatedBaseFrame* DocumentFrame(int index) const { return FDocumentFrames.value(index); }
    int TranzitDocId() const { return FTranzitDocId; }
    // The tree's current width.
    int TreeWidth() const;

    // Adds a block of the class showing the description's top-level panel,
    // named Frame000, Frame001 … below those there.
    template <class Frame>
    Frame* AddDocumentFrame(const QString& panel)
    {
        auto* frame = new Frame(nullptr);
        PlaceDocumentFrame(frame, panel);
        return frame;
    }
    // Selecting a node brings its block into view.
    void NavigatorTreeViewChange(QTreeWidgetItem* node);

    // --- overridden ---
    bool StoresFrameSettings() const override;
    void DoSaveFrameSettings(TParamStore& store, const QString& keyPrefix) override;
    void DoReadFrameSettings(TParamStore& store, const QString& keyPrefix) override;
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool IsModified() override;

protected:
    // A descendant adds its blocks here, in order; here each top-level panel
    // of the description is a block of fields.
    virtual void CreateDocumentFrames();
    virtual QString GetTabCaption() const;
    // Every block with OnAfterDocumentOpened gets it, the page as sender.
    virtual void FireDocumentsOpened();
    // Opens the page's body; here the described page's opening.
    virtual void OpenContainerBody(int ADocID);
    // The blocks' checks, every one run.
    bool CheckDocumentFrames();

    void PlaceDocumentFrame(TTreeNavigatedBaseFrame* frame, const QString& panel);

    int FTranzitDocId = 0;

private:
    QList<TTreeNavigatedBaseFrame*> FDocumentFrames;
    QWidget* FFramesHolder = nullptr;
    QVBoxLayout* FFramesLayout = nullptr;
};
