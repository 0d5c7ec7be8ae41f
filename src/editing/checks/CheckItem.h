#pragma once

#include "editing/checks/CheckTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// The declared checks of a form or frame: an item names a dataset field
// (the control bound to it is found on the form when it is first needed) or
// is given an unbound control, says what must hold of its value, and marks
// the control accordingly. A failing check adds one line to the program's
// error list (SyntaxChecker.h); an item never raises.

// One declared check, of whatever kind.
class TAbstractCheckItem
{
public:
    TAbstractCheckItem() = default;
    virtual ~TAbstractCheckItem() = default;
    TAbstractCheckItem(const TAbstractCheckItem&) = delete;
    TAbstractCheckItem& operator=(const TAbstractCheckItem&) = delete;

    // Checks the form or frame; what fails goes to the error list.
    virtual void DoCheck(QWidget* Form) = 0;
    // Marks the item's controls on the form or frame; nothing here.
    virtual void MarkEdits(QWidget* Form);
};

// A check of the control bound to a field (with a second field, of the two
// texts joined).
class TCustomCheckItem : public TAbstractCheckItem
{
public:
    TCustomCheckItem(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType);
    ~TCustomCheckItem() override;

    TCustomCheckType CheckType;
    // The caption of the field in the messages.
    QString Caption;
    // The length a ctLength check asks for.
    int Length = 0;
    // Kept for the pages; the checks do not read it.
    QString FieldValue;
    // The message in place of the kind's text, when not empty (not for ctCodeEditFound).
    QString CustomErrStr;

    // The names by which the controls are found (any letter case); changing
    // one finds the controls again.
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);
    const QString& FieldName2() const { return FFieldName2; }
    void SetFieldName2(const QString& name);
    // When set, the first control is looked for only inside the frame of this name.
    const QString& FrameName() const { return FFrameName; }
    void SetFrameName(const QString& name);

    // Set as the item leaves its collection; a deleted item marks nothing.
    bool Deleted() const { return FDeleted; }
    void SetDeleted(bool deleted) { FDeleted = deleted; }

    // The item's message: "???" by default; CustomErrStr when set; else the
    // kind's text with the caption (and the length for ctLength).
    QString ErrorStr() const;
    // True when the item checks that field (any letter case) for that kind.
    bool CheckIsDefine(const QString& AFieldName, TCustomCheckType ACheckType) const;

    // The control of the field on the form of the last check or marking,
    // looked for until it is found; null while there is none.
    QWidget* GetEditComponent();
    // The control of the second field (none without one).
    QWidget* GetEditComponent2();
    // The control found so far (or given), without looking for it.
    QWidget* EditComponent() const { return FEditComponent; }
    // The form or frame of the last check or marking.
    QWidget* Form() const { return FForm; }

    // By kind: ctRequired an empty value, ctLength a value of another
    // length, ctDisabled any value, ctOnlyNumerals a non-digit, ctCodeEditFound
    // a code its directory lacks is an error; ctDesired an empty value a
    // warning. Without a control nothing is reported.
    void DoCheck(QWidget* Form) override;
    // Marks the control (then the second one) by kind, keeping a read-only
    // control read-only: ctRequired required, ctEnabled and ctDesired
    // editable, ctDisabled read-only and emptied, ctReadOnly read-only,
    // ctOnlyNumerals typing digits only.
    void MarkEdits(QWidget* Form) override;

protected:
    // The control given to the item, never looked for.
    void SetGivenControl(QWidget* control);

private:
    void Find();
    void MarkControl(QWidget* control);

    QString FFieldName;
    QString FFieldName2;
    QString FFrameName;
    bool FDeleted = false;
    bool FControlGiven = false;
    QPointer<QWidget> FForm;
    QPointer<QWidget> FEditComponent;
    QPointer<QWidget> FEditComponent2;
    std::unique_ptr<QObject> FOnlyNumerals;
};

// A check of a control that is not bound to a dataset field: the control is
// given, and there is no second one.
class TNODBCheckItem : public TCustomCheckItem
{
public:
    TNODBCheckItem(QWidget* Edit, const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType);
};
