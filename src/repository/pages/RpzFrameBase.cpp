/*
 * Builds the captioned block that component frames fill, and carries out their locking, saving and
 * change tracking over one list of queries, FQueries. The constructor puts the main query into
 * that list and AddQuery appends the further ones, so the loops below reach both kinds alike.
 * OpenBodyOrder has to run before a descendant opens its queries, because it sets the lock type
 * that UpdateEdit later reads to decide what is written. List frames are not registered anywhere;
 * they are searched for among the child widgets at each call.
 */
#include "repository/pages/RpzFrameBase.h"

#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DateEdits.h"
#include "repository/pages/QuestionnaireLookups.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TrpzFrameCustomList::TrpzFrameCustomList(QWidget* parent) : TfrmCustomList(parent) {}

TrpzFrameCustomList::~TrpzFrameCustomList() = default;

bool TrpzFrameCustomList::IsEditDisabled()
{
    return false;
}

TrpzFrameBase::TrpzFrameBase(QWidget* parent) : TFrameBaseTypeF(parent), m_query(std::make_unique<TKVBBatchQuery>())
{
    setMinimumWidth(520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    BodyPanel = new QGroupBox(this);
    BodyPanel->setObjectName(QStringLiteral("BodyPanel"));
    // A top line with a bold caption rather than a box around the block.
    BodyPanel->setFlat(true);
    outer->addWidget(BodyPanel);
    m_bodyLayout = new QVBoxLayout(BodyPanel);
    // The text is a placeholder that stands until SetCaption replaces it.
    m_caption = new QLabel(QStringLiteral("CaptionLabel"), BodyPanel);
    m_caption->setObjectName(QStringLiteral("CaptionLabel"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_bodyLayout->addWidget(m_caption);
    auto* line = new QFrame(BodyPanel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_bodyLayout->addWidget(line);
    m_query->SetName(QStringLiteral("query"));
    m_query->SetLockType(ltBatchOptimistic);
    FQueries.append(m_query.get());
}

TrpzFrameBase::~TrpzFrameBase() = default;

QString TrpzFrameBase::Caption() const
{
    return m_caption->text();
}

void TrpzFrameBase::SetCaption(const QString& caption)
{
    m_caption->setText(caption);
}

TKVBBatchQuery& TrpzFrameBase::AddQuery(const QString& name)
{
    // The vector owns the queries through pointers, so when a later call makes it grow, the
    // queries themselves do not move. The returned reference and the pointer in FQueries stay
    // valid.
    m_ownQueries.push_back(std::make_unique<TKVBBatchQuery>());
    TKVBBatchQuery& q = *m_ownQueries.back();
    q.SetName(name);
    q.SetLockType(ltBatchOptimistic);
    FQueries.append(&q);
    return q;
}

QList<TrpzFrameCustomList*> TrpzFrameBase::ListFrames() const
{
    QList<TrpzFrameCustomList*> own;
    for (TrpzFrameCustomList* list : findChildren<TrpzFrameCustomList*>()) {
        // A list inside another questionnaire frame belongs to that frame.
        QWidget* holder = list->parentWidget();
        // The search above goes down through nested frames too, so the nearest enclosing
        // questionnaire frame decides the owner. A list in a group box of this frame climbs from
        // the box to this frame and is kept.
        while (holder && !qobject_cast<TrpzFrameBase*>(holder))
            holder = holder->parentWidget();
        if (holder == this)
            own.append(list);
    }
    return own;
}

bool TrpzFrameBase::IsModified()
{
    for (TKVBBatchQuery* q : std::as_const(FQueries))
        if (IsADOQueryModified(*q))
            return true;
    return false;
}

void TrpzFrameBase::OpenBodyOrder()
{
    if (!ReadOnly())
        return;
    for (TKVBBatchQuery* q : std::as_const(FQueries))
        q->SetLockType(ltReadOnly);
    for (TrpzFrameCustomList* list : ListFrames())
        list->SetReadOnly(true);
}

void TrpzFrameBase::UpdateEdit()
{
    // After OpenBodyOrder of a read-only frame every query listed by then fails the lock test, so
    // nothing is written.
    for (TKVBBatchQuery* q : std::as_const(FQueries))
        if (q->Active() && q->LockType() != ltReadOnly)
            q->UpdateBatch(arAll);
}

void TrpzFrameBase::OpenQuery(TKVBBatchQuery& q)
{
    // The frame reads and writes on the thread's main connection.
    q.SetConnection(ThreadDU().prior());
    q.Open();
}

void TrpzFrameBase::SetDocIDParam(TKVBBatchQuery& q) const
{
    SetQueryParam(q, QStringLiteral("DocID"), FDocID, ftInteger);
}

void TrpzFrameBase::SetQueryParam(TKVBBatchQuery& q, const QString& name, const QVariant& value,
                                  TFieldType dataType) const
{
    TParam& param = q.ParamByName(name);
    param.DataType = dataType;
    param.Value = value;
}

void TrpzFrameBase::BeginMarkEdits()
{
    ++FMarkEditCount;
}

void TrpzFrameBase::EndMarkEdits()
{
    // A close without an open is ignored, which keeps the depth from going below zero. With two
    // nested brackets the depth goes 2, 1, 0 and MarkEdits runs only at 0.
    if (FMarkEditCount <= 0)
        return;
    if (--FMarkEditCount == 0)
        MarkEdits();
}

void TrpzFrameBase::ShowRegistryDate(const QString& number, TkvbDateEdit& edit)
{
    edit.SetDate(RegistryDate(number));
}

void TrpzFrameBase::FixChanges()
{
    // A list of query pointers does not convert to a list of base class pointers, so it is copied
    // one by one.
    QList<TDataSet*> dataSets;
    for (TKVBBatchQuery* q : std::as_const(FQueries))
        dataSets.append(q);
    PostPendingEdits(dataSets);
}
