#pragma once

#include "directories/requisites/CustomList.h"

#include <QHash>
#include <QString>

// The securities of order 26 ("Ценные бумаги"): code, short name (looked up
// by code), ISIN and quantity of each line, edited in TOrder26SecurityForm.
// The page opens and saves the lines; the list shows them, adds lines with
// their keys and checks them.
class TOrder26SecuritiesFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder26SecuritiesFrame(QWidget* parent = nullptr);
    ~TOrder26SecuritiesFrame() override;

    // The base binding, then the line editor and the key field order26_sec_id.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }

    // The short name of the security of the code; the not-found text when the
    // directory has none.
    QString SecurityShortName(const QString& code);

private:
    QHash<QString, QString> FNames;
};
