#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QWidget;

// The kind of person a questionnaire describes: a legal entity, a natural
// person, and the same two as clients of a clearing participant.
enum TAnketType { atJuri, atPhys, atJuriClr, atPhysClr };

// The role of the person in the order that holds the questionnaire; it
// selects which fields are required.
enum TAnketPersonType { ptNormal, ptClient, ptSubDeposit, ptInitiator };

// The modal editor of one questionnaire row of the caller's dataset. It never
// posts nor commits: the caller creates it, binds it to the dataset on its
// current row (SetDataSet), gives it the role (SetPersonType), shows it
// (exec or EditItem), reads MustSave and releases it. A caller that wants
// Cancel to undo the edits keeps the row's values before showing and writes
// them back when MustSave is False.
class TfrmDirectoryItemAnketa : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketa(QWidget* parent = nullptr);
    ~TfrmDirectoryItemAnketa() override;

    // Recomputes the required fields after a change; nothing here.
    virtual void RefreshColors();
    // Stores the role and applies its field rules; the kind is accepted for
    // the callers' sake and used by no editor.
    virtual void SetPersonType(TAnketPersonType PersonType, TAnketType AnketType);
    // True when the person is a resident.
    virtual bool IsResident() = 0;

    TAnketPersonType PersonType() const { return FPersonType; }
    // Meaningful once the dialog has closed: True exactly when it closed with OK.
    bool MustSave() const { return FMustSave; }

protected:
    TAnketPersonType FPersonType = ptNormal;
    bool FMustSave = false;
};

// The editor of a questionnaire of the given kind and format version; raises
// Exception with the kind's text for a version it has no editor for, and
// "Не определен тип анкеты лица!" for an unknown kind. The caller owns the
// editor (no parent unless given).
TfrmDirectoryItemAnketa* CreateAnketaForm(TAnketType Kind, int Version, QWidget* parent = nullptr);
// The editor of the current format version of the kind.
TfrmDirectoryItemAnketa* CreateCurrentAnketaForm(TAnketType Kind, QWidget* parent = nullptr);
