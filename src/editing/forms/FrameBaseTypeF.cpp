/*
 * Gives an embedded frame its own data source and check collection and keeps the marks on its
 * edits in step with them. SetDataSet binds the controls, declares the checks and marks the edits;
 * UpdateChecks later redoes this for some fields only. FReadOnly goes into each marking, so it has
 * to be set before the edits are marked. Marking through MarkEdits and running SyntaxCheck both
 * turn block-required checks into plain required ones, which is not undone until the checks are
 * declared again.
 */
#include "editing/forms/FrameBaseTypeF.h"

#include "core/data/RecordUtils.h"
#include "coreui/ControlUtils.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/DataSource.h"

#include <QPalette>
#include <QSet>

TFrameBaseTypeF::TFrameBaseTypeF(QWidget* parent)
    : TFrame(parent)
    , m_ds(std::make_unique<TDataSource>())
{
    // Tabbing reaches the frame's controls through the focus chain; the frame
    // itself takes no focus, which would stop the user on an empty box.
}

TFrameBaseTypeF::~TFrameBaseTypeF()
{
    FState = ovsClosing;
}

TCheckCollection& TFrameBaseTypeF::Checks()
{
    if (!FChecks)
        FChecks = std::make_unique<TCheckCollection>();
    return *FChecks;
}

void TFrameBaseTypeF::AssignOwnCheck(TCustomCheckItem*)
{
}

void TFrameBaseTypeF::SetFormBlockState(TFormBlockState state)
{
    FFormBlockState = state;
}

bool TFrameBaseTypeF::IsBlockEmpty()
{
    const TDataSet* dataSet = m_ds->DataSet();
    // The order matters: the dataset must exist, be open and hold a row before its fields are
    // read. A missing, closed or empty dataset counts as an empty block.
    return !dataSet || !dataSet->Active() || dataSet->IsEmpty() || AllFieldsNull(*dataSet);
}

void TFrameBaseTypeF::ResolveBlockChecks()
{
    TCheckCollection& checks = Checks();
    for (int i = 0; i < checks.Count(); ++i)
        if (auto* item = dynamic_cast<TCustomCheckItem*>(checks.GetCheck(i)); item && item->CheckType == ctRequiredInBlock)
            item->CheckType = ctRequired;
}

bool TFrameBaseTypeF::SyntaxCheck()
{
    // Must come before CheckAll, so that fields required in the block are checked as required.
    ResolveBlockChecks();
    return Checks().CheckAll(this) == etSuccess;
}

QString TFrameBaseTypeF::ValidCheck()
{
    return QString();
}

void TFrameBaseTypeF::SetDataSet(TDataSet* DataSet)
{
    m_ds->SetDataSet(DataSet);
    m_ds->BindControls(this);
    SetChecks(DataSet);
    MarkEdits();
    FState = ovsPresent;
}

void TFrameBaseTypeF::SetChecks(TDataSet*)
{
    Checks().Clear();
    // The empty list stands for all fields, as it does in DeleteChecksOfFields.
    FCalcChecksList.Execute(*this, QStringList());
}

void TFrameBaseTypeF::UpdateChecks(const QStringList& fieldNames)
{
    // The old checks go first, so that the hook and the calculated checks do not add to stale
    // ones. The marking leaves ctRequiredInBlock as declared, where MarkEdits would make it
    // ctRequired for good.
    DeleteChecksOfFields(fieldNames);
    SetChecksForFields(fieldNames);
    FCalcChecksList.Execute(*this, fieldNames);
    MarkEditsAsDeclared();
}

TCustomCheckItem* TFrameBaseTypeF::AddCheck(const QString& AFieldName, const QString& ACaption,
                                            TCustomCheckType ACheckType, const QString& AFieldName2,
                                            const QString& ACustomErrStr)
{
    return Checks().AddCheck(AFieldName, ACaption, ACheckType, AFieldName2, ACustomErrStr);
}

void TFrameBaseTypeF::SetChecksForFields(const QStringList&)
{
}

void TFrameBaseTypeF::DeleteChecksOfFields(const QStringList& fieldNames)
{
    CheckNamesGiven(fieldNames);
    // An empty list clears the whole collection, not nothing.
    if (fieldNames.isEmpty()) {
        Checks().Clear();
        return;
    }
    for (const QString& name : fieldNames)
        Checks().DelChecks(name, nullptr);
}

void TFrameBaseTypeF::RegisterCheckProc(const TCalcChecksProc& proc)
{
    FCalcChecksList.Add(proc);
}

void TFrameBaseTypeF::MarkEditsAsDeclared()
{
    Checks().MarkEdits(this, FReadOnly);
}

void TFrameBaseTypeF::MarkEdits()
{
    ResolveBlockChecks();
    MarkEditsAsDeclared();
}

void TFrameBaseTypeF::ClearChecks(bool MustMarkEdit)
{
    Checks().Clear();
    if (MustMarkEdit)
        MarkEdits();
}

namespace {

// The lower-cased fields of the data-aware edits of the frame's own, not those of a frame inside it.
QSet<QString> OwnDataFields(const QWidget* frame)
{
    QSet<QString> fields;
    for (const QWidget* w : frame->findChildren<const QWidget*>()) {
        const auto* data = dynamic_cast<const IDataControl*>(w);
        if (!data || data->DataField().isEmpty())
            continue;
        // Climbs to the nearest enclosing frame: an edit in a group box of this frame is its own,
        // while one in a nested TFrame stops the climb there and is left out.
        const QWidget* holder = w->parentWidget();
        while (holder && holder != frame && !qobject_cast<const TFrame*>(holder))
            holder = holder->parentWidget();
        if (holder == frame)
            fields.insert(data->DataField().toLower());
    }
    return fields;
}

} // namespace

void TFrameBaseTypeF::AssignOwnChecks(TCheckCollection& Value, bool MustMarkEdit)
{
    // Checks of other kinds survive. Value must not be the frame's own collection, which is
    // cleared here and grows during the loop.
    Checks().TypedClearCheck({ctRequired, ctDisabled, ctEnabled, ctDesired});
    const QSet<QString> fields = OwnDataFields(this);
    for (int i = 0; i < Value.Count(); ++i) {
        auto* item = dynamic_cast<TCustomCheckItem*>(Value.GetCheck(i));
        if (!item)
            continue;
        // Both sides are lower-cased, so letter case does not matter. Only the field, caption and
        // kind are taken over, not a second field or custom error text.
        if (fields.contains(item->FieldName().toLower()))
            AddCheck(item->FieldName(), item->Caption, item->CheckType);
        else
            AssignOwnCheck(item);
    }
    if (MustMarkEdit)
        MarkEdits();
}

void TFrameBaseTypeF::DisableAllControls(bool Disable)
{
    DisableControls({this}, Disable, true);
    SetControlListReadOnly(findChildren<QWidget*>(Qt::FindDirectChildrenOnly), Disable, true, true,
                           palette().color(QPalette::Base));
    // Enabling has made every control editable, so the marks are applied again to bring back what
    // the checks and FReadOnly restrict.
    if (!Disable)
        MarkEdits();
}

void TFrameBaseTypeF::FullExpand()
{
}

void TFrameBaseTypeF::SetFrameReadOnly(bool readOnly)
{
    // Stored first because MarkEdits reads it; SetReadOnly alone changes no control until the next
    // marking.
    FReadOnly = readOnly;
    MarkEdits();
}

bool FindFormBlockFrame(QObject* Owner, const QString& FrameName, IFormBlock*& Block)
{
    Block = nullptr;
    if (!Owner)
        return false;
    for (QObject* child : Owner->children()) {
        // A child of another class is passed over even when its name matches, and the search goes
        // on.
        auto* frame = qobject_cast<TFrameBaseTypeF*>(child);
        if (frame && frame->objectName().compare(FrameName, Qt::CaseInsensitive) == 0) {
            Block = frame;
            return true;
        }
    }
    return false;
}
