#pragma once

#include "editing/checks/CheckItem.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/FormBlock.h"
#include "editing/checks/SyntaxChecker.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TDataSet;
class TDataSetCheckItem;
class TFormBlockCheckItem;

// The declared checks of one form, frame or dialog, which owns the
// collection; the collection owns its items. It marks the controls by its
// items and runs their checks into the program's error list. The operations
// that add answer the new item.
class TCheckCollection
{
public:
    TCheckCollection();
    ~TCheckCollection();
    TCheckCollection(const TCheckCollection&) = delete;
    TCheckCollection& operator=(const TCheckCollection&) = delete;

    // Whether marking treats the controls of the frames inside the form too.
    bool MarkInnerFrames = true;

    // A ctLength check of that length.
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, int ALength,
                               const QString& ACustomErrStr = QString());
    // A check of any kind on the field's control; with a second field, on
    // the two texts joined.
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType,
                               const QString& AFieldName2 = QString(), const QString& ACustomErrStr = QString());
    // A check of a control that is bound to no field (the name may be empty).
    TNODBCheckItem* AddCheck(QWidget* Edit, const QString& AFieldName, const QString& ACaption,
                             TCustomCheckType ACheckType, const QString& ACustomErrStr = QString());
    // A check of a block as a whole.
    TFormBlockCheckItem* AddCheck(IFormBlock* FormBlock, TFormBlockState FormBlockState, const QString& ACaption);
    // A ctCodeEditFound check on the field of a bound code edit.
    TCustomCheckItem* AddCECheck(QWidget* CodeEdit, const QString& ACaption);
    // The checks of a dataset's rows by rule rows (both datasets stay the caller's).
    TDataSetCheckItem* AddDataSetChek(TDataSet* ARuleDS, TDataSet* ADataDS, int APageIndex,
                                      QWidget* AResponsibleControl);
    // An item of a kind of its own.
    TAbstractCheckItem* Add(std::unique_ptr<TAbstractCheckItem> item);

    // Removes the field's checks (any letter case) whose control is Edit;
    // with no Edit, or for an item that has found no control, all of them.
    void DelChecks(const QString& AFieldName, QWidget* Edit);
    // Removes the first check of the field and kind.
    void DelChecks(const QString& AFieldName, TCustomCheckType ACheckType);
    // Removes every field check of a kind in the set.
    void TypedClearCheck(const TSetOfCustomCheckType& ClearedTypes);
    // Removes every item.
    void Clear();

    // The index of the first check of the field (any letter case) and kind, or -1.
    int GetCheckIndex(const QString& AFieldName, TCustomCheckType ACheckType) const;
    bool CheckIsDefine(const QString& FieldName, TCustomCheckType CheckType) const;
    // Every check of the field gets the caption.
    void ChangeCheckCaption(const QString& AFieldName, const QString& NewCaption);
    TAbstractCheckItem* GetCheck(int index) const;
    int Count() const { return int(FItems.size()); }

    // Runs every item's check in order and answers the checker's result,
    // which covers the whole run so far.
    TErrorType CheckAll(QWidget* Form);

    // Every bound control of the form (of its inner frames too with
    // MarkInnerFrames) becomes editable, not required, and read-only
    // exactly when aReadOnly.
    void MarkAllEditsUnrequared(QWidget* Form, bool aReadOnly);
    // Unmarks all, then marks by each item in order. A marking started from
    // inside this one (a change handler run while a value was cleared) takes
    // over: this one stops where it is.
    void MarkEdits(QWidget* Form, bool aReadOnly);
    // The number of marking passes begun.
    int MarkEditLevel() const { return FMarkEditLevel; }

private:
    template <class Item>
    Item* Append(std::unique_ptr<Item> item);
    // Flags a field check deleted and takes the item out; while a pass runs
    // its items live on until the pass ends.
    void Remove(int index);
    // A check or marking pass over the items, for its scope.
    class TPass
    {
    public:
        explicit TPass(TCheckCollection& owner) : m_owner(owner) { ++m_owner.FPasses; }
        ~TPass() { m_owner.EndPass(); }
        TPass(const TPass&) = delete;
        TPass& operator=(const TPass&) = delete;

    private:
        TCheckCollection& m_owner;
    };
    void EndPass();

    std::vector<std::unique_ptr<TAbstractCheckItem>> FItems;
    std::vector<std::unique_ptr<TAbstractCheckItem>> FRemoved;
    int FMarkEditLevel = 0;
    int FPasses = 0;
};
