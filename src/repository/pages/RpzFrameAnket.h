#pragma once

#include "editing/window/BaseOrderView.h"
#include "repository/pages/RpzFrameBase.h"

#include <QList>
#include <QString>

class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The base of the fixed-format questionnaire pages. The page holds no body
// row: it stacks its component frames one under another in a scroll box with
// a navigator tree beside it, hands the document to every frame, and joins
// their checks, saving and modified state into its own. The document
// parameters frame is always the first; a page is described by the frame
// classes that follow it (a concrete page only lists them and wires frames
// to one another after the base has opened them).
class TrpzFrameAnket : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    // The navigator's width until the settings say otherwise.
    static constexpr int kDefaultNavigatorWidth = 153;

    explicit TrpzFrameAnket(QList<TrpzFrameClass> frameClasses = {}, QWidget* parent = nullptr);
    ~TrpzFrameAnket() override;

    QTreeWidget* NavigatorTreeView = nullptr;
    QSplitter* Splitter = nullptr;
    QScrollArea* FrameScrollBox = nullptr;

    int DocumentFramesCount() const { return int(FDocumentFrames.size()); }
    TrpzFrameBase* GetDocumentFrame(int index) const { return FDocumentFrames.value(index); }
    // The first frame of the class, or null.
    template <class T>
    T* FindDocumentFrame() const
    {
        for (TrpzFrameBase* frame : FDocumentFrames)
            if (auto* found = qobject_cast<T*>(frame))
                return found;
        return nullptr;
    }
    // The navigator's width.
    int NavigatorWidth() const;

    // The open document's message registers a contract ("REGI", any case).
    static bool IsRegistrationAction();

    // --- overridden ---
    bool StoresFrameSettings() const override;
    // The inherited settings, then the navigator's width under "SplitterPosition".
    void DoSaveFrameSettings(TParamStore& store, const QString& keyPrefix) override;
    // The inherited settings, then the navigator's width when one is kept (a
    // kept value that is no integer is passed over).
    void DoReadFrameSettings(TParamStore& store, const QString& keyPrefix) override;
    // The tab's caption; the document (for a questionnaire change the
    // questionnaire it registers); the frames made and opened in order; then
    // DoAfterDocumentOpened. The body is not opened: the page has none.
    void OpenBodyOrder(int ADocID) override;
    // Every frame writes its queries, in order.
    void UpdateEdit() override;
    // Every frame checks itself, also after one failed; the errors belong to
    // this page. etSuccess when all passed, else etError.
    TErrorType SyntaxCheck(int ADocID) override;
    // The inherited answer, else the first frame that holds a change.
    bool IsModified() override;

    // The selected node's frame is scrolled into view.
    void NavigatorTreeViewChange(QTreeWidgetItem* node);

protected:
    // Adds the page's frames: the parameters frame, then the described ones.
    virtual void CreateFrames();
    // "Анкета".
    virtual QString GetTabCaption() const;
    // Fires OnAfterDocumentOpened of every frame that has one, in order.
    virtual void DoAfterDocumentOpened();
    // Makes the frame, names it "Frame%.3d", gives it the document and the
    // read-only flag, puts it under the frames added before and adds its node.
    void AddDocumentFrame(const TrpzFrameClass& frameClass);

private:
    // The frames are read-only in a read-only document and for a message that
    // ends a contract.
    bool FramesReadOnly() const;

    QList<TrpzFrameClass> FFrameClasses;
    QList<TrpzFrameBase*> FDocumentFrames;
    QWidget* FFramesHolder = nullptr;
    QVBoxLayout* FFramesLayout = nullptr;
};
