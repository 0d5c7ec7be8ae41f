#pragma once

#include "pages/orders-operations/reports97/Order97PriorityList.h"

#include <QHash>

// The SWIFT report settings of order 97 ("Особенности отправки SWIFT
// отчетов"), each edited in TOrder97SwiftReportForm, ordered by s_priority
// like the change rules. The grid shows the codes with their texts and the
// names of the report type, the order type and both SWIFT message types.
class TOrder97SwiftReportsFrame : public TOrder97PriorityList
{
    Q_OBJECT

public:
    explicit TOrder97SwiftReportsFrame(QWidget* parent = nullptr);
    ~TOrder97SwiftReportsFrame() override;

    void SetDataSet(TDataSet* DataSet) override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

private:
    void HandOver(TfrmDirectoryItemBase* editor) const;

    QHash<QString, QString> FReportTypeNames;
    QHash<QString, QString> FOrderTypeNames;
    QHash<QString, QString> FSwiftTypeNames;
};
