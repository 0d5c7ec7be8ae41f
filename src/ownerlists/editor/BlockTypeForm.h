#pragma once

#include "documents/codes/PartadUtilBase.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"
#include "ownerlists/editor/BlockTypeRules.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class TCollapsePanel;
class TDataSet;
class TDBCodeEdit;
class TIndexList;
class TkvbDBEdit;

// The editor of one encumbrance of a blocked position: its kind from the
// dictionary "BLOK" with the clarifying name, and for the kinds that carry
// one the pledgee or pledgor: name, identity documents, address and
// account. The row's identity documents, phones and e-mails are datasets the
// caller opened and hands in; the dialog never opens nor saves them. The
// versions of the registrars' format fill the identity-document area and
// answer which kinds carry a pledgee.
//
// Pledgee data are cleared only when the user changes the kind to one
// without pledgee and confirms: opening a kept row never loses what it holds.
class TBlockTypeForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TBlockTypeForm(QWidget* parent = nullptr);
    ~TBlockTypeForm() override;

    QLabel* BlockTypeCodeLabel = nullptr;
    TDBCodeEdit* BlockTypeCodeEdit = nullptr;
    QLineEdit* BlockTypeNameEdit = nullptr;
    QLabel* BlockTypeNarrativeLabel = nullptr;
    TkvbDBEdit* BlockTypeNarrativeEdit = nullptr;
    QWidget* BlockTypePanel = nullptr;
    TCollapsePanel* PledgeePanel = nullptr;
    QLabel* PersonNameLabel = nullptr;
    TkvbDBEdit* PersonNameEdit = nullptr;
    // Filled by the versions.
    QWidget* IdentDocsArea = nullptr;
    QLabel* CountryLabel = nullptr;
    TDBCodeEdit* CountryCodeEdit = nullptr;
    QLineEdit* CountryNameEdit = nullptr;
    QLabel* PostalIndexLabel = nullptr;
    TkvbDBEdit* PostalIndexEdit = nullptr;
    QLabel* AddressLabel = nullptr;
    TkvbDBEdit* AddressEdit = nullptr;
    // Between address and account; filled by the versions that list contacts.
    QWidget* ContactsArea = nullptr;
    QLabel* AccountCodeLabel = nullptr;
    TkvbDBEdit* AccountCodeEdit = nullptr;
    QLabel* AccountTypeLabel = nullptr;
    TDBCodeEdit* AccountTypeCodeEdit = nullptr;
    QLineEdit* AccountTypeNameEdit = nullptr;
    TkvbDBEdit* AccountNarrativeEdit = nullptr;
    QLabel* OrganizationLabel = nullptr;
    TkvbDBEdit* OrganizationEdit = nullptr;

    // True: the kind is chosen from the dictionary of the document's format
    // with the clarifying-name rule; False: from every "BLOK" entry, no rule.
    bool UsePartadBlockDictionaries() const { return FUsePartadBlockDictionaries; }
    void SetUsePartadBlockDictionaries(bool value) { FUsePartadBlockDictionaries = value; }
    // The format of the open document, taken when the dialog is made; a
    // caller that knows better may set it before SetDataSet.
    const QString& DocVersion() const { return FDocVersion; }
    void SetDocVersion(const QString& version);
    TPARTADVersion DocPartadVersion() const { return FDocPartadVersion; }
    // The row's key, for the rows the inner lists add.
    TIndexList& IndexList() const { return *FIndexList; }

    // The detail datasets of the row (any may stay null).
    TDataSet* IdentDocsDataSet() const { return FIdentDocs; }
    void SetIdentDocsDataSet(TDataSet* dataSet) { FIdentDocs = dataSet; }
    TDataSet* PhonesDataSet() const { return FPhones; }
    void SetPhonesDataSet(TDataSet* dataSet) { FPhones = dataSet; }
    TDataSet* EmailsDataSet() const { return FEmails; }
    void SetEmailsDataSet(TDataSet* dataSet) { FEmails = dataSet; }

    // The client height that shows every panel.
    virtual int GetFormHeight();
    // The checks of the person fields; none here.
    virtual void SetPersonChecks();
    // Whether the row's kind carries a pledgee.
    virtual bool IsPledgeeRequired();
    // The dialog of the format these answers follow.
    virtual TBlockTypeDialogKind DialogKind() const = 0;

    // The row bound, its key kept for the inner lists, its kind remembered.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;

    // Pledgee data present in the row or its details.
    bool PledgeeDataPresent() const;
    // The kind as it stood when its choice began (the selection button pressed).
    void RememberKindCode();
    // The kind changed by a choice or on leaving its edit: expanded, or
    // collapsed (asking first when that clears pledgee data), or put back.
    void BlockTypeCodeEditCodeChange(TChangeCircumstances circumstances);
    // The address and account areas' rules again.
    void ApplyAddressRule();
    void ApplyAccountRule();

protected:
    // Every rule change in one bracket re-marks the edits once, at the end.
    class TMarkBracket
    {
    public:
        explicit TMarkBracket(TBlockTypeForm& form);
        ~TMarkBracket();
        TMarkBracket(const TMarkBracket&) = delete;
        TMarkBracket& operator=(const TMarkBracket&) = delete;

    private:
        TBlockTypeForm& m_form;
    };

    bool IsDataChanged() override { return true; }
    // The row's text of the column; empty without a row.
    QString RowText(const QString& column) const;
    TDataSet* Row() const;
    // The panel expanded or collapsed by the kind; with clear, collapsing a
    // row that holds pledgee data empties it.
    void UpdatePledgeePanel(bool clear);
    static QString CaptionOf(const QLabel* label);

private:
    void ApplyKindNameRule();

    bool FUsePartadBlockDictionaries = true;
    QString FDocVersion;
    TPARTADVersion FDocPartadVersion = pvUnknown;
    std::unique_ptr<TIndexList> FIndexList;
    QString FBlockTypeCode;
    int FMarkEditCount = 0;
    TDataSet* FIdentDocs = nullptr;
    TDataSet* FPhones = nullptr;
    TDataSet* FEmails = nullptr;
};
