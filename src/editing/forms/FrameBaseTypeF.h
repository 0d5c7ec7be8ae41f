#pragma once

#include "editing/checks/CalcChecks.h"
#include "editing/checks/FormBlock.h"
#include "editing/controls/Frame.h"
#include "editing/forms/OrderViewState.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class TCheckCollection;
class TDataSet;
class TDataSource;

// The base of the frames that pages embed (blocks of fields, list frames):
// its own checks, the calculated checks registered with it, and the state the
// page gives it as a block. The owner creates it, registers calculated checks,
// calls SetDataSet with an open dataset, sets ReadOnly and calls MarkEdits
// for a read-only document, and calls SyntaxCheck inside its own check run.
class TFrameBaseTypeF : public TFrame, public ISetChecksInterface, public IFormBlock
{
    Q_OBJECT

public:
    explicit TFrameBaseTypeF(QWidget* parent = nullptr);
    ~TFrameBaseTypeF() override;

    // The frame's link to its dataset; its controls are bound to it at the first SetDataSet.
    TDataSource* ds() const { return m_ds.get(); }
    // Made on first use.
    TCheckCollection& Checks();
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    TFormBlockState FormBlockState() const { return FFormBlockState; }
    TOrderViewState State() const { return FState; }
    const TCalcChecksList& CalcChecksList() const { return FCalcChecksList; }

    // Takes over a foreign check for a control of its own that is not bound
    // to the dataset; nothing here.
    virtual void AssignOwnCheck(TCustomCheckItem* Item);
    // Stores the state; frames showing a block collapse or grey it.
    void SetFormBlockState(TFormBlockState state) override;
    // True when every field of ds's current row is NULL.
    bool IsBlockEmpty() override;
    // Every ctRequiredInBlock check of the frame becomes ctRequired, for good.
    virtual void ResolveBlockChecks();
    // ResolveBlockChecks, the frame's checks; True when the run so far
    // (earlier frames and the page included) is a success.
    virtual bool SyntaxCheck();
    virtual QString ValidCheck();
    // Binds ds, declares the checks (SetChecks), marks the edits; state ovsPresent.
    virtual void SetDataSet(TDataSet* DataSet);
    // Posts the input pending in the frame's controls.
    virtual void FixChanges() = 0;
    // Clears the checks and runs the calculated checks for all fields;
    // descendants add theirs after calling it.
    virtual void SetChecks(TDataSet* DataSet);

    // ISetChecksInterface.
    void UpdateChecks(const QStringList& fieldNames) override;
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType,
                               const QString& AFieldName2, const QString& ACustomErrStr) override;
    // The hook of UpdateChecks; nothing here.
    void SetChecksForFields(const QStringList& fieldNames) override;
    void DeleteChecksOfFields(const QStringList& fieldNames) override;
    void RegisterCheckProc(const TCalcChecksProc& proc) override;

    // A check with the usual defaults.
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType)
    {
        return AddCheck(AFieldName, ACaption, ACheckType, QString(), QString());
    }
    // Marks the edits by the checks as declared (no ResolveBlockChecks).
    void MarkEditsAsDeclared();
    // ResolveBlockChecks, then marks the edits, read-only with ReadOnly.
    void MarkEdits() override;
    // Clears the checks; marks the edits when asked.
    void ClearChecks(bool MustMarkEdit);
    // Takes over the checks of another component: the frame's own required,
    // disabled, enabled and desired checks go; a check of a field that one of
    // the frame's own data-aware edits shows is declared here alike, any other
    // is offered to AssignOwnCheck. Marks the edits when asked.
    void AssignOwnChecks(TCheckCollection& Value, bool MustMarkEdit);
    // The frame and all its controls disabled and read-only, or enabled and
    // editable again (the check marks then return).
    void DisableAllControls(bool Disable);

    // Nothing here.
    void FullExpand() override;
    // ReadOnly, and the edits marked by it.
    void SetFrameReadOnly(bool readOnly) override;

protected:
    bool FReadOnly = false;
    bool FModified = false;
    TFormBlockState FFormBlockState = fbsEnabled;
    TOrderViewState FState = ovsOpening;

private:
    std::unique_ptr<TCheckCollection> FChecks;
    TCalcChecksList FCalcChecksList;
    std::unique_ptr<TDataSource> m_ds;
    bool m_controlsBound = false;
};

// The frame of that name (case ignored) among the direct children of Owner,
// in order; its block in Block. False, and Block null, when there is none.
bool FindFormBlockFrame(QObject* Owner, const QString& FrameName, IFormBlock*& Block);
