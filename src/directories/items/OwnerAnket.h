#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QGroupBox;
class QLineEdit;
class TDBCodeEdit;
class TFrameBaseTypeF;
class TfrmPersonRegDocs;
class TfrmPhones;
class TfrmShareholderDtls;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The questionnaire of one owner of securities in the directory of owners:
// the owner's row of the open owner list's owners table with its
// registration documents, phones, identification codes and the issuer's
// additional information. The owner's editor of the directory opens the
// legal-entity or the natural-person questionnaire, bound to the owners table.
class TfrmCustomOwnerAnketItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmCustomOwnerAnketItem(QWidget* parent = nullptr);
    ~TfrmCustomOwnerAnketItem() override;

    TkvbDBEdit* edPersonCode = nullptr;
    TDBCodeEdit* edHolderCode = nullptr;
    QLineEdit* edHolderName = nullptr;
    TkvbDBEdit* edName = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TDBCodeEdit* edTaxCategory = nullptr;
    QLineEdit* edTaxCategoryName = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edIin = nullptr;
    QGroupBox* gbRegAddress = nullptr;
    TDBCodeEdit* edRegCountry = nullptr;
    QLineEdit* edRegCountryName = nullptr;
    TkvbDBEdit* edRegIndex = nullptr;
    TkvbDBEdit* edRegAddress = nullptr;
    QGroupBox* gbReceiver = nullptr;
    TkvbDBEdit* edReceiver = nullptr;
    TDBCodeEdit* edPostCountry = nullptr;
    QLineEdit* edPostCountryName = nullptr;
    TkvbDBEdit* edPostIndex = nullptr;
    TkvbDBEdit* edPostAddress = nullptr;
    TkvbDBEdit* edEMail = nullptr;
    TkvbDBEdit* edAddInfo = nullptr;
    TfrmPersonRegDocs* frmPersonRegDocs = nullptr;
    TfrmPhones* frmPhones = nullptr;
    TfrmShareholderDtls* frmShareholderDtls = nullptr;
    // The issuer's additional information; none while the owner lists give no frame.
    TFrameBaseTypeF* FrameDornel = nullptr;

    // Whether leaving the full name replaces the short name by the one it gives.
    bool AutoChangeShortName = false;

    // The binding, the documents' kind by the owner kind, the tax type for it.
    void SetDataSet(TDataSet* DataSet) override;
    // The base's, the required address, the correspondence rule and the two
    // countries found.
    void SetChecks(TDataSet* DataSet) override;
    // Every part runs: the residency, the lists' and frames' checks, the
    // dialog's, the uniqueness among the other owners (and the kind's own).
    bool SyntaxCheck() override;

    // Declares or removes the correspondence checks for the receiver's texts;
    // True when something changed.
    bool ApplyCorrespondenceRule();

protected:
    // Binds the embedded lists and the frame to the open owner list.
    void InitializeForm() override;
    // The base's, then the owner's item of the list refreshed.
    void FixChanges() override;
    bool IsDataChanged() override;

    // Whether the questionnaire is a legal entity's; not here.
    virtual bool LegalEntity() const { return false; }
    // The kind's checks of the taxpayer status, after removing the earlier ones; none here.
    virtual void ApplyTaxStatusRule() {}
    // The control the residency error points at: the registration country here.
    virtual QWidget* CountryEdit() const;
    // The kind's uniqueness among the other owners; True here.
    virtual bool RequisitesAreUnique() { return true; }
    // The kind's own part of the check; True here.
    virtual bool KindSyntaxCheck() { return true; }

    // The edited row's text of the field, empty without one.
    QString FieldText(const QString& field) const;
    // Whether the taxpayer status shown is a non-resident's.
    bool NonResident() const;
    // Writes zq_tax_type when the rule of the kind (a legal entity or not) gives another value.
    void ApplyTaxType(bool legalEntity);
    // A row of label and edit (and what stands beside it) in a grid of the body.
    void AddRow(QWidget* grid, const QString& caption, QWidget* edit, QWidget* beside = nullptr);
    // The grid of the owner's own fields, which the kinds fill in their order.
    QWidget* pnMain = nullptr;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TaxCategoryChanged();
    void CorrespondenceChanged();

    // Set while a typed taxpayer status goes into its field.
    bool m_writingStatus = false;
};

// The questionnaire of a legal entity.
class TfrmOwnerAnketJItem : public TfrmCustomOwnerAnketItem
{
    Q_OBJECT

public:
    explicit TfrmOwnerAnketJItem(QWidget* parent = nullptr);

    TkvbDBEdit* edOgrn = nullptr;
    TkvbDBEdit* edOkpo = nullptr;
    TkvbDBEdit* edOkved = nullptr;
    TkvbDBEdit* edKpp = nullptr;
    TDBCodeEdit* edNonresidentType = nullptr;
    QLineEdit* edNonresidentTypeName = nullptr;
    TkvbDBEdit* edDirectorName = nullptr;

    void SetChecks(TDataSet* DataSet) override;

protected:
    bool LegalEntity() const override { return true; }
    void ApplyTaxStatusRule() override;
    QWidget* CountryEdit() const override;
    bool RequisitesAreUnique() override;
};

// The questionnaire of a natural person or an individual entrepreneur.
class TfrmOwnerAnketIItem : public TfrmCustomOwnerAnketItem
{
    Q_OBJECT

public:
    explicit TfrmOwnerAnketIItem(QWidget* parent = nullptr);

    TDBCodeEdit* edNationality = nullptr;
    QLineEdit* edNationalityName = nullptr;
    TkvbDBDateEdit* edBirthday = nullptr;
    TkvbDBEdit* edGps = nullptr;

    void SetChecks(TDataSet* DataSet) override;

protected:
    bool LegalEntity() const override { return false; }
    void ApplyTaxStatusRule() override;
    QWidget* CountryEdit() const override;
    bool RequisitesAreUnique() override;
    // The date of birth against the clock's today.
    bool KindSyntaxCheck() override;
};
