#pragma once

#include "core/data/DataSet.h"
#include "directories/requisites/CustomList.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QVBoxLayout;
class TKVBBatchQuery;
class TkvbDateEdit;

// The list frame of the questionnaire frames: a read-only list still opens
// its item editor, read-only, on Edit and on double click.
class TrpzFrameCustomList : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TrpzFrameCustomList(QWidget* parent = nullptr);
    ~TrpzFrameCustomList() override;

    // False: the editor always opens.
    bool IsEditDisabled() override;
};

// The base of the component frames that a questionnaire page stacks one under
// another: a captioned group, the document whose block the frame edits, its
// own queries (the first is `query`) and its list frames, and the common
// opening, read-only, modified and saving behaviour.
//
// The page creates a frame, names it, sets DocID and the read-only flag, calls
// OpenBodyOrder of every frame in order and then OnAfterDocumentOpened of
// those that have one; later IsModified, SyntaxCheck and UpdateEdit.
class TrpzFrameBase : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TrpzFrameBase(QWidget* parent = nullptr);
    ~TrpzFrameBase() override;

    // The group that fills the frame; its title is the frame's caption.
    QGroupBox* BodyPanel = nullptr;
    // The layout inside BodyPanel that descendants fill.
    QVBoxLayout* BodyLayout() const { return m_bodyLayout; }

    // The frame's main query (batch-optimistic, the thread's connection).
    TKVBBatchQuery& query() const { return *m_query; }

    int DocID() const { return FDocID; }
    void SetDocID(int docId) { FDocID = docId; }
    // The caption the page's navigator shows.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // Fired by the page, with the page as sender, once every frame is open.
    TNotifyEvent OnAfterDocumentOpened;

    // Every query of the frame, `query` first.
    const QList<TKVBBatchQuery*>& Queries() const { return FQueries; }
    // The list frames of the frame (not those of frames inside it).
    QList<TrpzFrameCustomList*> ListFrames() const;

    // True when a query of the frame holds an unsaved change.
    virtual bool IsModified();
    // A read-only frame switches every query to read-only locking and every
    // list to read-only; one that is not read-only changes nothing.
    // Descendants call it first, then bind and open their queries.
    virtual void OpenBodyOrder();
    // Every open query that is not read-only writes its pending changes.
    virtual void UpdateEdit();

    // Opens the query on the thread's main connection.
    static void OpenQuery(TKVBBatchQuery& q);
    // The query's parameter "DocID" takes the frame's document as an integer.
    void SetDocIDParam(TKVBBatchQuery& q) const;
    void SetQueryParam(TKVBBatchQuery& q, const QString& name, const QVariant& value, TFieldType dataType) const;

    // Brackets a series of changes to checks or values: the edits are marked
    // once, when the outermost bracket closes.
    void BeginMarkEdits();
    void EndMarkEdits();
    int MarkEditDepth() const { return FMarkEditCount; }

    // The edit shows the registration date of the questionnaire of the number
    // (empty for "NONREF", an empty or an unregistered number).
    static void ShowRegistryDate(const QString& number, TkvbDateEdit& edit);

    // Posts the input pending in the frame's queries.
    void FixChanges() override;

protected:
    // A further query of the frame, owned and listed by it.
    TKVBBatchQuery& AddQuery(const QString& name);

    int FDocID = 0;
    int FMarkEditCount = 0;
    QList<TKVBBatchQuery*> FQueries;

private:
    std::unique_ptr<TKVBBatchQuery> m_query;
    std::vector<std::unique_ptr<TKVBBatchQuery>> m_ownQueries;
    QVBoxLayout* m_bodyLayout = nullptr;
    QLabel* m_caption = nullptr;
};

// Makes a frame of a class for a page (the page is the parent).
using TrpzFrameClass = std::function<TrpzFrameBase*(QWidget* parent)>;
template <class T>
TrpzFrameClass RpzFrameClassOf()
{
    return [](QWidget* parent) -> TrpzFrameBase* { return new T(parent); };
}
