/*
 * Keeps a form's declared checks in order and runs two kinds of pass over them: one in which the
 * items report what fails, one in which the bound controls are reset and the items mark their own.
 * An item may run code that changes the list, so both passes hold a TPass, counted in FPasses.
 * Remove parks an item in FRemoved while a pass runs, so that a method of it still on the stack
 * can finish, and EndPass frees the parked items once the outermost pass is over. FMarkEditLevel
 * tells a marking that a newer one has begun.
 */
#include "editing/checks/CheckCollection.h"

#include "core/Exceptions.h"
#include "editing/checks/DataSetCheckItem.h"
#include "editing/checks/FormBlockCheckItem.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/Frame.h"

#include <QWidget>

namespace {

TCustomCheckItem* FieldCheck(const std::unique_ptr<TAbstractCheckItem>& item)
{
    // Null for an item that is not a field check, so callers must test the result before using it.
    return dynamic_cast<TCustomCheckItem*>(item.get());
}

bool IsOfField(const TCustomCheckItem* item, const QString& fieldName)
{
    return item && item->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0;
}

void UnmarkBoundControls(QWidget* parent, bool readOnly, bool innerFrames)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // children() also holds layouts and other objects that are not widgets; a child that is a
        // window of its own, such as a dialog, does not belong to the form's surface.
        if (!widget || widget->isWindow())
            continue;
        // A bound control is treated as a whole: the walk does not go down into the widgets it is
        // made of.
        if (IsDataAwareEdit(widget)) {
            SetControlEnabled(widget, true, false, readOnly);
            continue;
        }
        // Tested after the bound controls, so a frame that is itself a bound control is still
        // unmarked.
        if (!innerFrames && qobject_cast<TFrame*>(widget))
            continue;
        UnmarkBoundControls(widget, readOnly, innerFrames);
    }
}

} // namespace

TCheckCollection::TCheckCollection() = default;

TCheckCollection::~TCheckCollection() = default;

template <class Item>
Item* TCheckCollection::Append(std::unique_ptr<Item> item)
{
    // Taken before the move, which leaves item empty. The pointer survives growth of the vector
    // and stays good until the item is destroyed.
    Item* added = item.get();
    FItems.push_back(std::move(item));
    return added;
}

TCustomCheckItem* TCheckCollection::AddCheck(const QString& AFieldName, const QString& ACaption, int ALength,
                                             const QString& ACustomErrStr)
{
    // The empty fourth argument stands for the second field; without it the custom message would
    // be taken as that field's name.
    TCustomCheckItem* item = AddCheck(AFieldName, ACaption, ctLength, QString(), ACustomErrStr);
    item->Length = ALength;
    return item;
}

TCustomCheckItem* TCheckCollection::AddCheck(const QString& AFieldName, const QString& ACaption,
                                             TCustomCheckType ACheckType, const QString& AFieldName2,
                                             const QString& ACustomErrStr)
{
    auto item = std::make_unique<TCustomCheckItem>(AFieldName, ACaption, ACheckType);
    item->SetFieldName2(AFieldName2);
    item->CustomErrStr = ACustomErrStr;
    return Append(std::move(item));
}

TNODBCheckItem* TCheckCollection::AddCheck(QWidget* Edit, const QString& AFieldName, const QString& ACaption,
                                           TCustomCheckType ACheckType, const QString& ACustomErrStr)
{
    auto item = std::make_unique<TNODBCheckItem>(Edit, AFieldName, ACaption, ACheckType);
    item->CustomErrStr = ACustomErrStr;
    return Append(std::move(item));
}

TFormBlockCheckItem* TCheckCollection::AddCheck(IFormBlock* FormBlock, TFormBlockState FormBlockState,
                                                const QString& ACaption)
{
    return Append(std::make_unique<TFormBlockCheckItem>(FormBlock, FormBlockState, ACaption));
}

TCustomCheckItem* TCheckCollection::AddCECheck(QWidget* CodeEdit, const QString& ACaption)
{
    // Only the field name is kept, read at this moment, so the edit must be bound already; the
    // item looks for the control by that name later.
    return AddCheck(GetControlDataField(CodeEdit), ACaption, ctCodeEditFound);
}

TDataSetCheckItem* TCheckCollection::AddDataSetChek(TDataSet* ARuleDS, TDataSet* ADataDS, int APageIndex,
                                                    QWidget* AResponsibleControl)
{
    return Append(std::make_unique<TDataSetCheckItem>(ARuleDS, ADataDS, APageIndex, AResponsibleControl));
}

TAbstractCheckItem* TCheckCollection::Add(std::unique_ptr<TAbstractCheckItem> item)
{
    return Append(std::move(item));
}

void TCheckCollection::Remove(int index)
{
    // Moved out first, so that erase drops an empty pointer and the item lives at least to the end
    // of this method. The index is not checked here.
    std::unique_ptr<TAbstractCheckItem> item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    if (auto* fieldCheck = dynamic_cast<TCustomCheckItem*>(item.get()))
        fieldCheck->SetDeleted(true);
    // The item may be the one whose check or marking is running now.
    if (FPasses > 0)
        FRemoved.push_back(std::move(item));
}

void TCheckCollection::EndPass()
{
    // With a check run inside a marking FPasses is 2; the inner end brings it to 1 and frees
    // nothing, the outer end brings it to 0.
    if (--FPasses == 0)
        FRemoved.clear();
}

void TCheckCollection::DelChecks(const QString& AFieldName, QWidget* Edit)
{
    // Goes backwards because Remove shifts the later items down: after item 3 goes, the old item 4
    // sits at 3 and has been seen already.
    for (int i = Count() - 1; i >= 0; --i) {
        const TCustomCheckItem* item = FieldCheck(FItems[size_t(i)]);
        // EditComponent does not search, so an item that has been neither checked nor marked yet
        // has no control here and goes whatever Edit is.
        if (IsOfField(item, AFieldName) && (!Edit || !item->EditComponent() || item->EditComponent() == Edit))
            Remove(i);
    }
}

void TCheckCollection::DelChecks(const QString& AFieldName, TCustomCheckType ACheckType)
{
    const int index = GetCheckIndex(AFieldName, ACheckType);
    if (index >= 0)
        Remove(index);
}

void TCheckCollection::TypedClearCheck(const TSetOfCustomCheckType& ClearedTypes)
{
    for (int i = Count() - 1; i >= 0; --i) {
        const TCustomCheckItem* item = FieldCheck(FItems[size_t(i)]);
        if (item && ClearedTypes.Contains(item->CheckType))
            Remove(i);
    }
}

void TCheckCollection::Clear()
{
    // Goes through Remove rather than emptying the vector, so that field checks are flagged and a
    // running pass keeps its items alive.
    for (int i = Count() - 1; i >= 0; --i)
        Remove(i);
}

int TCheckCollection::GetCheckIndex(const QString& AFieldName, TCustomCheckType ACheckType) const
{
    for (int i = 0; i < Count(); ++i) {
        const TCustomCheckItem* item = FieldCheck(FItems[size_t(i)]);
        if (item && item->CheckIsDefine(AFieldName, ACheckType))
            return i;
    }
    return -1;
}

bool TCheckCollection::CheckIsDefine(const QString& FieldName, TCustomCheckType CheckType) const
{
    return GetCheckIndex(FieldName, CheckType) >= 0;
}

void TCheckCollection::ChangeCheckCaption(const QString& AFieldName, const QString& NewCaption)
{
    for (const auto& entry : FItems)
        if (TCustomCheckItem* item = FieldCheck(entry); IsOfField(item, AFieldName))
            item->Caption = NewCaption;
}

TAbstractCheckItem* TCheckCollection::GetCheck(int index) const
{
    // The range is tested on the signed value, since a negative index cast to size_t would become
    // a huge one.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    return FItems[size_t(index)].get();
}

TErrorType TCheckCollection::CheckAll(QWidget* Form)
{
    const TPass pass(*this);
    // Count() is read anew each turn, so removals during a check cannot lead past the end, and
    // items added by a check run in the same pass.
    for (int i = 0; i < Count(); ++i)
        FItems[size_t(i)]->DoCheck(Form);
    return OrderSyntaxChecker().CheckResult();
}

void TCheckCollection::MarkAllEditsUnrequared(QWidget* Form, bool aReadOnly)
{
    if (Form)
        UnmarkBoundControls(Form, aReadOnly, MarkInnerFrames);
}

void TCheckCollection::MarkEdits(QWidget* Form, bool aReadOnly)
{
    const TPass pass(*this);
    // Raised before the unmarking, so a marking started from there is noticed too. If this one is
    // level 4 and a handler starts level 5, the loop below sees 5 and stops.
    const int level = ++FMarkEditLevel;
    MarkAllEditsUnrequared(Form, aReadOnly);
    // Fixed before the loop, so items added during the marking wait for the next one; the test
    // against Count() covers items removed meanwhile.
    const int count = Count();
    for (int i = 0; i < count && i < Count() && FMarkEditLevel == level; ++i)
        FItems[size_t(i)]->MarkEdits(Form);
}
