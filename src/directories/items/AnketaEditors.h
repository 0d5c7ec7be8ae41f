#pragma once

#include "directories/items/AnketaForms.h"
#include "directories/items/AnketaRules.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TCodeEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TDBMemo;
class TfrmRubleRequisitions2;
class TkvbDBEdit;

// The questionnaire editors by person kind and format version. Callers reach
// them through CreateAnketaForm and CreateCurrentAnketaForm; the classes are
// declared here for the tests and for the factory.
//
// Every label carries the Tag of the edit it names, and the edit carries the
// label's caption as its hint (tool tip): the caption of the field in checks.

// The natural-person editors' base (caption "Анкета физического лица").
// Required fields are declared checks, chosen by the role and the row.
class TfrmDirectoryItemAnketaI : public TfrmDirectoryItemAnketa
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaI(QWidget* parent = nullptr);
    ~TfrmDirectoryItemAnketaI() override;

    void SetPersonType(TAnketPersonType PersonType, TAnketType AnketType) override;
    // The country edit holds "RU" or nothing.
    bool IsResident() override;
    void SetChecks(TDataSet* DataSet) override;

    // The role's required fields again.
    virtual void UpdateRoleChecks();
    // The INN rule: only the first formats have one.
    virtual void UpdateInnChecks();
    // The region rule: a non-resident gets "9999" and a disabled region.
    void ApplyRegionRule();

    QTabWidget* pcMain = nullptr;
    QWidget* tsPayments = nullptr;
    QWidget* pnServPlace = nullptr;
    QWidget* pnClearing = nullptr;
    TkvbDBEdit* edPersonCode = nullptr;
    TDBCodeEdit* edServPlace = nullptr;
    TkvbDBEdit* edName = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TDBCodeEdit* edCountry = nullptr;
    TDBCodeEdit* edRegion = nullptr;
    TDBCodeEdit* edDocumType = nullptr;
    TkvbDBEdit* edDocumSer = nullptr;
    TkvbDBEdit* edNumReg = nullptr;
    TkvbDBEdit* edWhoROut = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edIin = nullptr;
    TkvbDBEdit* edCorRur = nullptr;
    TkvbDBEdit* edCorrBank = nullptr;
    TDBCheckBox* cbClrClientMember = nullptr;
    TDBMemo* mmClientLaw = nullptr;

protected:
    // The format the editor checks by: 2 for formats 1 to 3, then 4 and 5.
    virtual int FormatVersion() const { return 2; }
    virtual bool Clearing() const { return false; }
    void FormShow() override;
    // The series as stored: Latin look-alikes, no blanks.
    void NormalizeSeries();
    // A region other than "9999" chosen or found moves the person to Russia.
    void RegionChanged();
    virtual void CountryChanged();
    // The rouble and correspondent accounts of exactly 20 characters.
    virtual bool ChecksAccountLengths() const { return true; }
    // The single-line edits longer than they may be.
    void CheckTextLengths();
};

class TfrmDirectoryItemAnketaIV2 : public TfrmDirectoryItemAnketaI
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIV2(QWidget* parent = nullptr);

protected:
    // INN and IIN not both, the document type for the role, two different accounts.
    void ValueChecks() override;
};

class TfrmDirectoryItemAnketaIV3 : public TfrmDirectoryItemAnketaIV2
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIV3(QWidget* parent = nullptr);

protected:
    int FormatVersion() const override { return 4; }
    bool ChecksAccountLengths() const override { return false; }
};

class TfrmDirectoryItemAnketaIV4 : public TfrmDirectoryItemAnketaIV3
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIV4(QWidget* parent = nullptr);

protected:
    int FormatVersion() const override { return 5; }
    void ValueChecks() override;
};

class TfrmDirectoryItemAnketaIClr1 : public TfrmDirectoryItemAnketaIV3
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIClr1(QWidget* parent = nullptr);
    // The clearing client's flag and code are shown, not edited.
    virtual void DisableControlsForClearing();
    void SetChecks(TDataSet* DataSet) override;
};

class TfrmDirectoryItemAnketaIClr2 : public TfrmDirectoryItemAnketaIClr1
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIClr2(QWidget* parent = nullptr);
    void DisableControlsForClearing() override;

protected:
    int FormatVersion() const override { return 5; }
    bool Clearing() const override { return true; }
    void ValueChecks() override;
};

// The legal entity of the first format (caption "Анкета юридического лица"):
// required fields are coloured, and OK with empty ones asks whether to go back.
class TfrmDirectoryItemAnketaJ : public TfrmDirectoryItemAnketa
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ(QWidget* parent = nullptr);
    ~TfrmDirectoryItemAnketaJ() override;

    void RefreshColors() override;
    void SetPersonType(TAnketPersonType PersonType, TAnketType AnketType) override;
    // The country edit holds "RU" or nothing.
    bool IsResident() override;
    void SetDataSet(TDataSet* DataSet) override;
    // The required-field scan: True with an empty text when nothing required is empty.
    bool ScanRequired(QString& Text) const;
    const QStringList& ColouredRequired() const { return m_required; }

    QTabWidget* pcMain = nullptr;
    TDBMemo* mmName = nullptr;
    TDBCodeEdit* edCountry = nullptr;
    TDBCodeEdit* edRegion = nullptr;
    TkvbDBEdit* edSwift = nullptr;
    TkvbDBEdit* edNumReg = nullptr;
    TkvbDBEdit* edSectorC = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edIin = nullptr;
    TkvbDBEdit* edOwnBic = nullptr;

protected:
    void FormShow() override;
    bool FormCloseQuery(int& result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyRegionRule();
    QStringList m_required;
    QList<QWidget*> m_fields;
};

// The later legal-entity editors' base: one page instead of tabs.
class TfrmDirectoryItemAnketaV2 : public TfrmDirectoryItemAnketa
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaV2(QWidget* parent = nullptr);
    ~TfrmDirectoryItemAnketaV2() override;

    // The row's country is "RU".
    bool IsResident() override;
    // The filling errors as text, one per line; empty for none.
    virtual void CheckUpFilling(QString& Text) = 0;
    void SetPersonType(TAnketPersonType PersonType, TAnketType AnketType) override;

    QGridLayout* glMain = nullptr;
    TDBMemo* mmName = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TkvbDBEdit* edLatinName = nullptr;
    TkvbDBEdit* edFullLatinName = nullptr;
    TDBCodeEdit* edClientTyp = nullptr;
    TDBCodeEdit* edCountry = nullptr;
    TDBCodeEdit* edRegion = nullptr;
    TkvbDBEdit* edNumReg = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edKpp = nullptr;
    TkvbDBEdit* edKio = nullptr;
    TkvbDBEdit* edOwnBic = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    TkvbDBEdit* edRegistOgrn = nullptr;
    TkvbDBEdit* edLicenseN = nullptr;
    TkvbDBEdit* edIin = nullptr;
    QWidget* pnRuble = nullptr;
    QWidget* pnClearing = nullptr;
    // The legal forms the depository names; a pick copies it into the row.
    QComboBox* cbOrgForm = nullptr;

    // The base binding; the legal forms' pick list filled once and enabled
    // only while the row is edited.
    void SetDataSet(TDataSet* DataSet) override;

    // Fills the rouble requisites from the settlement participants' directory:
    // the requisites of the row's participant chosen in the lookup dialog are
    // copied into the row, column by column. True when a row was chosen.
    bool FillRubleRequisites();

protected:
    // Builds the page; which fields it has follows the format.
    struct TLayout
    {
        bool kpp = false;
        bool kio = false;
        bool ruble2 = false; // the rouble requisites frame
        bool clearing = false;
    };
    void Build(const TLayout& layout);
    // The required-field scan over the coloured fields, by creation order.
    QString ScanText() const;
    void Colour(const QStringList& required);
    // A field edit was left: the rules that follow it.
    virtual void FieldLeft(const QString& Column);
    QList<QWidget*> m_fields;
    QStringList m_coloured;
    TfrmRubleRequisitions2* frRuble = nullptr;
    QPushButton* btFillRuble = nullptr;
    TCodeEdit* ceRubleRequisites = nullptr;
};

class TfrmDirectoryItemAnketaJV2 : public TfrmDirectoryItemAnketaV2
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJV2(QWidget* parent = nullptr);

    void RefreshColors() override;
    void CheckUpFilling(QString& Text) override;
    QString ValidCheck() override;

protected:
    // The editor made for a later format builds its own page.
    struct TDeferBuild
    {
    };
    TfrmDirectoryItemAnketaJV2(QWidget* parent, TDeferBuild);
    bool FormCloseQuery(int& result) override;
    void FieldLeft(const QString& Column) override;
};

class TfrmDirectoryItemAnketaJ3 : public TfrmDirectoryItemAnketaJV2
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ3(QWidget* parent = nullptr);

    void RefreshColors() override;
    void SetChecks(TDataSet* DataSet) override;
    QString ValidCheck() override { return {}; }

protected:
    TfrmDirectoryItemAnketaJ3(QWidget* parent, TDeferBuild);
    bool FormCloseQuery(int& result) override;
    void FieldLeft(const QString& Column) override;
    // The columns whose required checks the role rules set.
    virtual QStringList ManagedFields() const;
};

class TfrmDirectoryItemAnketaJ4 : public TfrmDirectoryItemAnketaJ3
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ4(QWidget* parent = nullptr);
    void RefreshColors() override;

protected:
    TfrmDirectoryItemAnketaJ4(QWidget* parent, TDeferBuild);
    // The foreign-language names hold no Russian characters.
    void ValueChecks() override;
};

class TfrmDirectoryItemAnketaJ5 : public TfrmDirectoryItemAnketaJ4
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ5(QWidget* parent = nullptr);

    void RefreshColors() override {}
    // The base's, then the checks of the role declared again.
    void SetPersonType(TAnketPersonType PersonType, TAnketType AnketType) override;
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The client role's required fields.
    virtual void SetChecksPtClient();
    TfrmRubleRequisitions2* RubleFrame() const { return frRuble; }

protected:
    TfrmDirectoryItemAnketaJ5(QWidget* parent, TDeferBuild);
    void ValueChecks() override;
    void FieldLeft(const QString& Column) override;
    QStringList ManagedFields() const override;
    // The row's values that the role rules read.
    TAnketJRoleInput RoleInput() const;
    // The dependent rules of the INN and OGRN, for the initiator.
    void ApplyDependentRules();
};

class TfrmDirectoryItemAnketaJClr1 : public TfrmDirectoryItemAnketaJ5
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJClr1(QWidget* parent = nullptr);
    void SetChecks(TDataSet* DataSet) override;
    void SetChecksPtClient() override;
};
