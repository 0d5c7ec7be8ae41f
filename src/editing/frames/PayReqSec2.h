#pragma once

#include "directories/requisites/PaymentReqSec.h"
#include "editing/forms/FrameBaseTypeF.h"
#include "editing/frames/PaymentReqSecRules.h"

#include <QMetaObject>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TCheckerToDest;
class TDataSet;
class TDBCodeEdit;
class TFiltereddxDBGrid;

// The securities lines of one payment requisite of order 07: each line a
// depo account with its section, a security, an income-payment group and an
// issuer, edited one at a time in TPaymentReqSec2. The owning dialog hands
// over the lines' dataset (OpenFrameDataSet), then sets ReadOnly and, when
// known, the requisite's destination; later it runs the checks and reads
// Modified. The dataset is the owner's: the frame never saves it.
class TfrmPayReqSec2 : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmPayReqSec2(QWidget* parent = nullptr);
    ~TfrmPayReqSec2() override;

    TFiltereddxDBGrid* grdPaymentReq = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* bt_Add = nullptr;
    QToolButton* bt_Edit = nullptr;
    QToolButton* bt_Del = nullptr;

    // Binds the lines of the requisite payReqId of the document docId; Modified cleared.
    void OpenFrameDataSet(TDataSet* DataSet, int DocId, int PayReqId);
    // The highest line number used so far; a new line takes the next one.
    int PayReqSecId() const { return FPayReqSecID; }
    void SetPayReqSecId(int id) { FPayReqSecID = id; }
    // True disables the buttons and the grid's double click for good; False does nothing.
    void SetReadOnly(bool value);
    bool RubleRequisitions() const { return FRubleRequisitions; }
    void SetRubleRequisitions(bool value) { FRubleRequisitions = value; }
    // The requisite's destination; "08" takes a single line.
    const QString& Order07Destination() const { return FDestination; }
    void SetOrder07Destination(const QString& destination);
    // Hides the buttons and shows the grid disabled, without selection.
    void SetViewOnly(bool value);
    // 0: no limit; Add is disabled once the lines reach the limit.
    int MaxEntries() const { return FMaxEntries; }
    void SetMaxEntries(int N);

    // The first line with a section and no depo account is an error against the grid.
    bool SyntaxCheck() override;
    // For "08", more than one line cannot be saved.
    QString ValidCheck() override;
    // The lines are edited in the dialog only.
    void FixChanges() override {}

    // The user's commands.
    void bt_AddClick();
    void bt_EditClick();
    void bt_DelClick();
    void grdPaymentReqDblClick();
    // Edits the current line; a confirmed dialog sets Modified.
    void EditCurrentLine();

    // What the grid shows for a line's value: the group and the issuer with
    // their names after a blank, other fields as they are.
    static QString CellText(const QString& fieldName, const QString& value);

private:
    int LineCount() const;
    void UpdateAddButton();
    // Gives the grid its columns, in their order, once the fields exist.
    void ApplyColumns();
    void RunCommand(void (TfrmPayReqSec2::*command)());

    TDataSet* FDataSet = nullptr;
    int FDocID = 0;
    int FPayReqID = 0;
    int FPayReqSecID = 0;
    bool FRubleRequisitions = false;
    QString FDestination;
    int FMaxEntries = 0;
    QMetaObject::Connection m_dblClick;
};

// The line editor: the depo account and its section, the security, the
// income-payment group of the destination's kinds and the issuer. What is
// required, allowed or forbidden follows the destination checker; the section
// is required where the account's type provides for payments by sections.
class TPaymentReqSec2 : public TPaymentReqSec
{
    Q_OBJECT

public:
    explicit TPaymentReqSec2(QWidget* parent = nullptr);
    ~TPaymentReqSec2() override;

    QLabel* Label4 = nullptr;
    TDBCodeEdit* edSecType07 = nullptr; // sec_type_07
    QLineEdit* Edit4 = nullptr;
    QLabel* Label5 = nullptr;
    TDBCodeEdit* edIssuer = nullptr; // issuer_code
    QLineEdit* Edit5 = nullptr;

    // The inherited binding, then the group and account lookups, the group
    // of a destination with one securities kind, and UpdateChecks.
    void SetDataSet(TDataSet* DataSet, bool RubleRequisitions, bool ReadOnly, const QString& Destination) override;
    // The section edit by the destination and the depo account's type.
    virtual void UpdateSectionState();
    // UpdateSectionState, then MarkEdits.
    void UpdateChecks();
    // The edits marked by the destination checker's states of their fields.
    void MarkEdits();
    // The line's checks into the program's checker; a wrong section length
    // asked about and answered Yes stops the check silently (EAbort).
    bool SyntaxCheck() override;

    // The lookups of the security, the issuer and the section as the line stands.
    void PrepareSecurityLookups();
    void PrepareSectionLookup() override;
    TSectionEditState SectionState() const { return m_sectionState; }

protected:
    // Opens with the depo account focused.
    void FormShow() override;

private:
    // Runs a handler of the edits, reporting what it raises.
    static void Reporting(const std::function<void()>& handler);
    TCheckerToDest& Checker() const;
    QString RowText(const QString& fieldName) const;
    // Writes the row's field, the row put into edit first.
    void SetRowField(const QString& fieldName, const QVariant& value);
    // Writes what the edit shows into its field before the row changes
    // otherwise: a changed row shows every bound edit's field again.
    void KeepTyped(TDBCodeEdit& edit);
    // The code edits' line edits painted as their marks say.
    void ShowMarks();
    void SecurityChanged();
    void SecurityExit();
    void SecType07Exit();
    void SectionChanged();

    TSectionEditState m_sectionState = sesFree;
};

// Edits the dataset's current line in TPaymentReqSec2 (EditPaymentReqSec);
// True when the dialog was confirmed.
bool EditPaymentReqSec2(TDataSet& DataSet, bool ReadOnly, bool RubleRequisitions, const QString& Destination,
                        QWidget* parent = nullptr);
