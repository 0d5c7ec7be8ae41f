#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "pages/orders-operations/marking/Order18MarkRules.h"

#include <QHash>

#include <memory>
#include <utility>
#include <vector>

class TDataSet;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBComboBox;
class TDBRadioGroup;
class TIndexList;
class TOrder18MARKAgreementsFrame;

// The editor of one resource distribution ("Распределение ресурсов") of the
// marking order: the account, section and security marked, the quantity and
// priority, and the row's deal groups in a list of their own. Format 2 adds
// the marking type, the rule and the delivery account and section, format 3
// the section identifiers; what each field requires or locks comes from
// Order18MarkRules. The deal groups live in the page's one dataset, shown
// filtered to this row; a cancelled editor puts back the groups it found.
class TOrder18MARKMarkupForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder18MARKMarkupForm(QWidget* parent = nullptr);
    ~TOrder18MARKMarkupForm() override;

    TDBCodeEdit* AccountCodeEd = nullptr;
    TDBCodeEdit* SectionCodeEd = nullptr;
    TDBCodeEdit* SecurityCodeEd = nullptr;
    TDBBCDStringEdit* QuantityEd = nullptr;
    TDBBCDStringEdit* PriorityEd = nullptr;
    TDBComboBox* MarkTypeCombo = nullptr;
    TDBRadioGroup* RuleRadioGroup = nullptr;
    TDBCodeEdit* AccDeliveryEd = nullptr;
    TDBCodeEdit* SecDeliveryEd = nullptr;
    TDBCodeEdit* MarkSectionIdEd = nullptr;
    TDBCodeEdit* MarkCorrSecIdEd = nullptr;
    TOrder18MARKAgreementsFrame* AgreementsFrame = nullptr;

    TMarkFormat Format() const { return FFormat; }
    // The participant's code (the lookups' person) and the page's deal-group dataset; set by the list.
    void SetInitiator(const QString& initiatorCode, TDataSet* agreements);

    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, then the row's own rules and its deal groups; True when nothing was listed.
    bool SyntaxCheck() override;
    // The base, then the deal groups the row had when it was bound.
    void CancelEdit() override;

    // The declared checks of the account, section and identifier; of the security; of the delivery.
    void SetMarkupAccountChecks();
    void SetMarkupSecurityCheck();
    void SetDeliveryChecks();
    void RememberAgreements();
    void RestoreAgreements();
    void AccountCodeEdChange();
    void QuantityEdChange();

protected:
    TOrder18MARKMarkupForm(QWidget* parent, TMarkFormat format);
    bool IsDataChanged() override;

private:
    void Build();
    // The field's value as the editor shows it (the row's value during a list's check).
    QString Shown(const QString& field) const;
    bool Filled(const QString& field) const { return !Shown(field).trimmed().isEmpty(); }
    void PersonLookups();
    void DeliverySectionLookup();
    void ValueChanged(bool account, bool delivery);
    void Report(const QString& text, const QList<QWidget*>& controls);

    TMarkFormat FFormat;
    QString FInitiatorCode;
    TDataSet* FAgreementDataSet = nullptr;
    std::unique_ptr<TIndexList> FIndexList;
    std::vector<std::pair<int, QString>> FAgreementList;
    QHash<QString, QWidget*> FEdits;
};

// Format 2: the marking type, the rule and the delivery.
class TOrder18MARKMarkupV2Form : public TOrder18MARKMarkupForm
{
    Q_OBJECT

public:
    explicit TOrder18MARKMarkupV2Form(QWidget* parent = nullptr) : TOrder18MARKMarkupForm(parent, TMarkFormat::V2) {}
};

// Format 3: the section identifiers beside the accounts.
class TOrder18MARKMarkupV3Form : public TOrder18MARKMarkupForm
{
    Q_OBJECT

public:
    explicit TOrder18MARKMarkupV3Form(QWidget* parent = nullptr) : TOrder18MARKMarkupForm(parent, TMarkFormat::V3) {}
};
