#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "pages/orders-operations/reports97/Order97Rules.h"

#include <QHash>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDataSet;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBComboBox;
class TIndexList;
class TkvbDBEdit;
class TOrderEmailFrame;

// The editor of one change rule of order 97 ("Изменение стандартного порядка
// формирования и отправки отчетов"): the processing order, the conditions
// (account, section, direction, report group, report and order type), the
// action with the new receiver, the send mode, the rule's addresses, the BIC
// and "Без шифрования". What the action, the send mode and the group require
// or lock comes from Order97Rules, as do the checks. The addresses live in the
// page's one dataset, shown filtered to this rule; a cancelled editor puts
// back the addresses it found.
class TOrder97ChangeRuleForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder97ChangeRuleForm(QWidget* parent = nullptr);
    ~TOrder97ChangeRuleForm() override;

    TDBBCDStringEdit* PriorityEdit = nullptr;
    TDBComboBox* ProlongComboBox = nullptr;
    TDBCodeEdit* AccountCodeEdit = nullptr;
    TDBCodeEdit* SectionCodeEdit = nullptr;
    TDBComboBox* DirectionComboBox = nullptr;
    TDBCodeEdit* ReportGroupCodeEdit = nullptr;
    TDBCodeEdit* ReportTypeCodeEdit = nullptr;
    TDBCodeEdit* OrderTypeCodeEdit = nullptr;
    TDBComboBox* OperTypeComboBox = nullptr;
    TDBCodeEdit* RecivNewCodeEdit = nullptr;
    TDBComboBox* SendModeComboBox = nullptr;
    TOrderEmailFrame* OrderEmailFrame = nullptr;
    TkvbDBEdit* RecivBICEdit = nullptr;
    TDBComboBox* NoEncryptComboBox = nullptr;

    // The initiator (whose accounts are offered) and the page's addresses; set by the list.
    void SetInitiator(const QString& initiatorCode, TDataSet* emails);
    // The configuration in use (read from the database on first need).
    void SetConfig(TO97Config config) { FConfig = std::move(config); }

    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The checks in their order; True when nothing was listed.
    bool SyntaxCheck() override;
    // The base, then the addresses the rule had when the editor opened.
    void CancelEdit() override;

    // The user changed the account, the report group, the report or order
    // type, the action or the send mode.
    void AccountChanged();
    void ReportGroupChanged();
    void ReportTypeChanged();
    void OrderTypeChanged();
    void OperTypeChanged();
    void SendModeChanged();
    // The user left the action or the send-mode combo.
    void OperTypeExit();
    void SendModeExit();

protected:
    bool IsDataChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    QString Shown(const QString& field) const;
    QWidget* ControlOf(const QString& field) const;
    const TO97Config& Config();
    // Rules 1 to 4 declared anew (fromChecks: the BIC as the checks see it).
    void DeclareDependentChecks(bool fromChecks);
    void Declare(const QString& field, const QString& caption, TO97FieldState state);
    void AddressesFollowSendMode();
    void ReportTypeLookup();
    void OrderTypeLookup();
    void SectionLookup();
    void DeleteEmails();
    void RememberEmails();
    void RestoreEmails();
    int RuleId() const;

    QString FInitiatorCode;
    TDataSet* FEmailDataSet = nullptr;
    std::unique_ptr<TIndexList> FIndexList;
    std::vector<std::pair<int, QString>> FEmailList;
    std::optional<TO97Config> FConfig;
    QHash<QString, QWidget*> FEdits;
};
