#pragma once

#include "directories/requisites/PersonKinds.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLineEdit;
class TCodeEditUtilBase;
class TDBCodeEdit;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one identity or registration document of a person. It shows
// the panel of the row's kind (RegDocTypeStr, set before SetDataSet): a
// natural person's identity document (pIndv) or a legal entity's
// registration document (pLegl); the type comes from the depository's
// dictionary of that kind, and a type marked so wants a clarifying name.
// Type, number, date and issuing body are required; a natural person's date
// of issue cannot lie after today.
class TfrmPersonRegDoc : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmPersonRegDoc(QWidget* parent = nullptr);

    QWidget* pIndv = nullptr;
    TDBCodeEdit* edIndvDocType = nullptr;
    QLineEdit* lbIndvDocType = nullptr;
    TkvbDBEdit* edDocTypeNameIndv = nullptr;
    TkvbDBEdit* edDocSerIndv = nullptr;
    TkvbDBEdit* edDocNumberIndv = nullptr;
    TkvbDBDateEdit* edDocDateIndv = nullptr;
    TkvbDBEdit* edOrgIndv = nullptr;
    TkvbDBEdit* edPlace = nullptr;

    QWidget* pLegl = nullptr;
    TDBCodeEdit* edLeglDocType = nullptr;
    QLineEdit* edLeglDocTypeStr = nullptr;
    TkvbDBEdit* edLeglDocTypeName = nullptr;
    TkvbDBEdit* edDocSerLegl = nullptr;
    TkvbDBEdit* edDocNumberLegl = nullptr;
    TkvbDBDateEdit* edDocDateLegl = nullptr;
    TkvbDBEdit* edOrgLegl = nullptr;

    TRegDocType RegDocType() const { return FRegDocType; }
    // "INDV" or "LEGL": the kind SetDataSet shows.
    const QString& RegDocTypeStr() const { return FRegDocTypeStr; }
    void SetRegDocTypeStr(const QString& kind) { FRegDocTypeStr = kind; }
    TPersonEditMode Mode() const { return FMode; }
    // The lengths the edits take in the mode.
    void SetMode(TPersonEditMode mode);
    // The row of a read-only list: every edit stays read-only; set before SetDataSet.
    bool ViewOnly() const { return FViewOnly; }
    void SetViewOnly(bool viewOnly) { FViewOnly = viewOnly; }

    // The base binding, then the panel of RegDocTypeStr and the rule of the
    // clarifying name.
    void SetDataSet(TDataSet* DataSet) override;
    // The base check, then the visible panel's required values and the date of issue.
    bool SyntaxCheck() override;
    // The list's check reads the rows' fields, not the controls.
    bool CanDisableControlInSyntaxCheck() override { return true; }

protected:
    // The panels' type, number, date and body edits enabled with their required colour.
    void FormShow() override;
    // The dictionaries the document types come from: the depository's here.
    virtual const TCodeEditUtilBase& CodeEditUtil() const;

private:
    // The controls of one panel, as the set-up and the checks use them.
    struct TPanel
    {
        QWidget* panel;
        TDBCodeEdit* type;
        QLineEdit* typeShown;
        TkvbDBEdit* typeName;
        TkvbDBEdit* number;
        TkvbDBDateEdit* date;
        TkvbDBEdit* org;
        const QString& dateCaption;
        const QString& orgCaption;
    };
    TPanel Panel(TRegDocType kind) const;
    // The dictionary of the kind's types in the current mode.
    QString TypeDictionary() const;
    // Shows the kind's panel and sets its type edit up over its dictionary.
    void SetupPanel();
    // The clarifying name required or disabled by the type now in the visible type edit.
    void ApplyNameRule();
    // The visible type edit was changed by the user.
    void TypeChanged();
    // A clarifying name the row's type wants; for the list's check, which
    // leaves the rows as they are.
    bool CheckClarifyingName();
    // The field of the edit has a value; else the error text with the caption.
    bool CheckValue(QWidget* edit, const QString& caption, const QString& errorFormat);
    // A natural person's date of issue is not after today.
    bool CheckIssueDate();

    TRegDocType FRegDocType = rdtUnknow;
    TPersonEditMode FMode = pemOrdinary;
    QString FRegDocTypeStr;
    bool FViewOnly = false;
    // The kind and mode the type edit was last set up for.
    TRegDocType m_setupKind = rdtUnknow;
    TPersonEditMode m_setupMode = pemOrdinary;
};
