#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>
#include <QStringList>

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

    // The declared checks, then the editor's value checks. True when this
    // check reported no error of its own: errors already in the program's
    // list (another page's, another frame's) do not fail the editor.
    bool SyntaxCheck() override;

protected:
    // The checks of values beyond the declared ones, each reported with
    // ReportError; nothing here.
    virtual void ValueChecks() {}
    // Reports an error of the editor with the control as the one at fault.
    void ReportError(QWidget* Control, const QString& Text);

    // The control bound to the column (letter case ignored), or null.
    QWidget* FieldControl(const QString& Column) const;
    // The column's trimmed text in the row; without the column, what its control shows.
    QString FieldText(const QString& Column) const;
    // Writes the row's column: a browsing dataset is put into edit first; a
    // dataset that cannot be modified, or a missing column, is left alone.
    bool SetFieldText(const QString& Column, const QString& Text);
    // The caption of the column's field in checks: the hint of its control.
    QString FieldCaption(const QString& Column) const;
    // Of the managed columns, exactly those in Required get a required check
    // (captions from the hints); then the edits are marked.
    void SetRequiredFields(const QStringList& Managed, const QStringList& Required);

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
