#pragma once

#include "pages/orders-operations/reports97/Order97PriorityList.h"

#include <QHash>

class TDataSet;

// The change rules of order 97 ("Изменение стандартного порядка формирования
// и отправки отчетов:"), each edited in TOrder97ChangeRuleForm. The grid shows
// the codes with their texts, the names of the report type, the order type and
// the new receiver (each code asked once), and each rule's addresses joined by
// ", ", read from the page's address dataset. Deleting a rule deletes its
// addresses; a copy takes copies of them under new keys.
class TOrder97ChangeRulesFrame : public TOrder97PriorityList
{
    Q_OBJECT

public:
    explicit TOrder97ChangeRulesFrame(QWidget* parent = nullptr);
    ~TOrder97ChangeRulesFrame() override;

    // The page's addresses of every rule (not owned).
    TDataSet* FEmailDataSet = nullptr;

    void SetDataSet(TDataSet* DataSet) override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

    // The addresses of the rule, in the dataset's order, joined by ", ".
    QString EmailsText(int ruleId, int docId) const;
    // Deletes the addresses of the current rule.
    void DeleteRuleEmails();

protected:
    void CopyDependents(int sourceKey, int copyKey) override;

private:
    void HandOver(TfrmDirectoryItemBase* editor) const;

    mutable QHash<QString, QString> FReportTypeNames;
    mutable QHash<QString, QString> FOrderTypeNames;
    mutable QHash<QString, QString> FReceiverNames;
};
