#pragma once

#include "directories/requisites/CustomList.h"

#include <QHash>
#include <QString>

// The requirements of a creditor's basket ("Требования к ц/б корзины"): each
// criterion's priority, the security, its kind, issuer, country, ISIN,
// nominal currency, whether it is included or excluded and its discount,
// edited one at a time in TOrder18BASKCriterionForm. The page opens and saves
// the rows; the list shows them (the issuer's and the security's names looked
// up once per code), adds rows including by default and checks them.
class TOrder18BASKCriteriaFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder18BASKCriteriaFrame(QWidget* parent = nullptr);
    ~TOrder18BASKCriteriaFrame() override;

    // The base binding, then the criterion editor, the key field and the columns' texts.
    void SetDataSet(TDataSet* DataSet) override;
    // A new criterion includes.
    void FillOtherFields() override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }

    // The names shown, each code asked once; a code without a name shows blank.
    QString IssuerName(const QString& code);
    QString SecurityName(const QString& code);

private:
    QHash<QString, QString> FIssuerList;
    QHash<QString, QString> FSecurityList;
};
