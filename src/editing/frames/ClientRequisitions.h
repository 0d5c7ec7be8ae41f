#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

class QGridLayout;
class QLabel;
class TDataSet;
class TDBCodeEdit;
class TDBRadioGroup;
class TfrmPersonRegDocs;
class TkvbDBEdit;

// One party of a transfer order (a sender, a receiver or the client of
// either): a code of the directory of counterparties in registers and
// depositories, a full name or a BIC/BEI, and an account. A page embeds
// several of them and binds each one's edits to its own columns; the frame
// reads the bound field names from its edits, so one class serves every party.
//
// An entered code fills the name and the BIC from the directory, asking first
// when the frame already holds requisites. Its errors carry no page: the page
// that embeds it gives them its own.
class TframeClientRequisitions : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TframeClientRequisitions(QWidget* parent = nullptr);
    ~TframeClientRequisitions() override;

    // With it set the check also wants the name or the BIC filled.
    void SetAdditionalCheck(bool on) { FAddChecks = on; }

    // The base check, then the name and the BIC: never both; with
    // AdditionalCheck, at least one of them.
    bool SyntaxCheck() override;
    // The base binding; the code as bound is the code before any edit.
    void SetDataSet(TDataSet* DataSet) override;
    // The edits write as they change.
    void FixChanges() override;
    // Copies the name and the BIC of a row of the directory into the fields
    // of the name and BIC edits.
    virtual void FillFromDictionaryRow(TDataSet& row);
    // Whether the frame holds requisites that a directory row would replace.
    virtual bool HasRequisites();

    // Looks the entered code up in the directory while the row is being
    // edited: an unknown code is told and kept, a known one fills the frame
    // (asking first when it has requisites; on No the previous code returns).
    void LookUpClientCode();

    QLabel* lbClientCode = nullptr;
    TDBCodeEdit* edClientCode = nullptr;
    TkvbDBEdit* edFullName = nullptr;
    TkvbDBEdit* edBic = nullptr;
    TkvbDBEdit* edAccount = nullptr;

protected:
    // The dataset the edits are bound to; null before SetDataSet.
    TDataSet* Body() const;
    // Writes text into the body's field of that name when it has one.
    void SetBodyField(const QString& field, const QString& text);
    // The text of the body's field of that name; empty when it has none.
    QString BodyField(const QString& field) const;

    // The code before the current edit.
    QString FOldPersonCode;
    bool FAddChecks = false;
    // The rows of labelled edits; the extended frame adds its own below.
    QGridLayout* FGrid = nullptr;

private:
    void edClientCodeEnter();
    void edClientCodeExit();
    void edClientCodeCodeChange(int circumstances);
};

// The party with its person type, its account type and the identity documents
// of the person, kept with the order (kind "O") and copied from the
// counterparty's when a code is chosen.
class TframeClientRequisitionsEx : public TframeClientRequisitions
{
    Q_OBJECT

public:
    explicit TframeClientRequisitionsEx(QWidget* parent = nullptr);
    ~TframeClientRequisitionsEx() override;

    // Binds the frame to the body and the documents list to the documents;
    // an empty person type becomes a legal entity where the row can be edited.
    void SetDataSetEx(TDataSet* DataSet, TDataSet* DocsDataSet);

    // The documents (no minimum), then the base check; both always run.
    bool SyntaxCheck() override;
    // The base copy, then the person type from the row's f_or_p and the
    // counterparty's identity documents in place of the listed ones.
    void FillFromDictionaryRow(TDataSet& row) override;
    // Also when the documents list has rows.
    bool HasRequisites() override;

    // "LEGL" for a legal entity, "INDV" for an individual, empty with no type.
    QString GetClientType() const;

    TDBRadioGroup* rgReceiverType = nullptr;
    TDBCodeEdit* edACC_TYPE = nullptr;
    TfrmPersonRegDocs* frmPersonRegDocs = nullptr;

private:
    // The documents' kind follows the person type while the body is open.
    void rgReceiverTypeChange();
    // The list may refuse the change of type: the choice goes back silently.
    void rgReceiverTypeClick(int id);
    // The documents dataset; null before SetDataSetEx.
    TDataSet* Docs() const;

    bool FSwitching = false;
};

// The texts of the party's name and BIC/BEI: never both, and, where the page
// asks, at least one of them.
QString RequisitesOnlyOneMessage();
QString RequisitesAtLeastOneMessage();
