#pragma once

#include "directories/requisites/CustomList.h"

#include <QHash>
#include <QString>

// The grounds for tax exemptions of an owner-list shareholder, each edited in
// the tax-exemption item editor bound to the owner list's columns. A row
// without a clarifying name shows the name of its document type ("TAXD").
class TfrmOlTaxExempt : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmOlTaxExempt(QWidget* parent = nullptr);
    ~TfrmOlTaxExempt() override;

    // The list's binding; the names of the document types are read once.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor works on the owner list's columns.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    // The list's check with the item editor in its owner-list mode, which is
    // left again however the check ends.
    bool SyntaxCheck() override;
    // The narrative, or the name of the row's document type when it is empty.
    QString NarrativeText(const QString& narrative, const QString& documentType) const;

private:
    QHash<QString, QString> FTaxDocNames;
    TDataSet* FBound = nullptr;
};
