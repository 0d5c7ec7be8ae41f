#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "pages/orders-operations/reports97/Order97Rules.h"

#include <QHash>

#include <optional>
#include <utility>

class TDataSet;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBComboBox;

// The editor of one SWIFT report setting of order 97 ("Особенности отправки
// SWIFT отчетов"): the processing order, the conditions (account, section,
// direction, report and order type, SWIFT message type) and the action with
// the substitute SWIFT message type. The checks come from Order97Rules.
class TOrder97SwiftReportForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder97SwiftReportForm(QWidget* parent = nullptr);
    ~TOrder97SwiftReportForm() override;

    TDBBCDStringEdit* PriorityEdit = nullptr;
    TDBComboBox* ProlongComboBox = nullptr;
    TDBCodeEdit* AccountCodeEdit = nullptr;
    TDBCodeEdit* SectionCodeEdit = nullptr;
    TDBComboBox* DirectionComboBox = nullptr;
    TDBCodeEdit* ReportTypeCodeEdit = nullptr;
    TDBCodeEdit* OrderTypeCodeEdit = nullptr;
    TDBCodeEdit* SwiftTypeCodeEdit = nullptr;
    TDBComboBox* OperTypeComboBox = nullptr;
    TDBCodeEdit* SabstSwiftTypeCodeEdit = nullptr;

    void SetInitiator(const QString& initiatorCode) { FInitiatorCode = initiatorCode; }
    void SetConfig(TO97Config config) { FConfig = std::move(config); }

    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The checks in their order; True when nothing was listed.
    bool SyntaxCheck() override;

    void AccountChanged();

private:
    void Build();
    QString Shown(const QString& field) const;
    const TO97Config& Config();
    void SectionCheck();
    void SectionLookup();
    void TypeLookups();

    QString FInitiatorCode;
    std::optional<TO97Config> FConfig;
    QHash<QString, QWidget*> FEdits;
};
