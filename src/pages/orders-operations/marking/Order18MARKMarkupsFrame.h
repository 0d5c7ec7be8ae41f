#pragma once

#include "directories/requisites/CustomList.h"
#include "pages/orders-operations/marking/Order18MarkRules.h"

#include <QHash>

#include <vector>

class QAction;

// The resource distributions of a marking order ("Распределение ресурсов:")
// in the layout of their format, each edited in the row editor of that
// format. The grid shows each row's deal groups, read from the page's
// deal-group dataset, and the security's short name (each code asked once).
// Deleting a row deletes its groups first. The check walks every row through
// one editor, then weighs the rows against each other (same priorities,
// duplicates, in format 3 duplicate exclusions).
class TOrder18MARKMarkupsFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder18MARKMarkupsFrame(QWidget* parent = nullptr);
    ~TOrder18MARKMarkupsFrame() override;

    TMarkFormat Format() const { return FFormat; }
    // The participant's code; the page's deal-group dataset (not owned).
    QString FInitiatorCode;
    TDataSet* FAgreementDataSet = nullptr;

    void SetDataSet(TDataSet* DataSet) override;
    bool IsEditDisabled() override { return false; }
    void AfterChange() override;
    void PrepareToSytaxCheck() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    // Formats 2 and 3: a new row marks all and includes.
    void FillOtherFields() override;
    bool SyntaxCheck() override;

    // Deletes the current row's deal groups (before the row itself).
    void DeleteMarkupAgreements();
    // The deal groups of the row, joined; the security's short name through the cache.
    QString AgreementsText(int markupId) const;
    QString SecurityName(const QString& code);
    // The rows as the list's checks see them, with their deal groups.
    std::vector<TMarkRow> MarkRows() const;

protected:
    TOrder18MARKMarkupsFrame(QWidget* parent, TMarkFormat format);

private:
    void HandOver(TfrmDirectoryItemBase* editor) const;

    TMarkFormat FFormat;
    QHash<QString, QString> FSecurityList;
};
