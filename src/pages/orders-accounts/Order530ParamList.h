#pragma once

#include "directories/requisites/CustomList.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The changed parameters of an order change ("Изменяемые параметры"): each
// row's parameter code, its name (looked up by code) and its new value,
// edited in TfrmOrder530Param. The page opens and saves the rows; the list
// adds rows with their keys and checks them, each row against the changed
// order's operation (OrderType), and reports once each parameter name that
// more than one row holds.
class TframeParam530List : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TframeParam530List(QWidget* parent = nullptr);
    ~TframeParam530List() override;

    // The changed order's operation code the rows are checked against.
    QString OrderType;
    // How many rows of the last check held each parameter name.
    QHash<QString, int> ParamCounts;

    // The base binding, then the row editor, the key field param_num and its counter.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // The rows through the editor given OrderType, counting their names;
    // every name held twice or more reported once on the grid. The base
    // list check's answer.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck() override;
    bool SyntaxCheckOneRecord() override;
    // A new row's number from the counter passes over the numbers the
    // document's stored rows hold: the change made from a registered order
    // numbers its status row 1 outside the counter, and two rows of one
    // number would be written, grouped and loaded as one.
    void FillOtherFields() override;

    // The parameter's name for the code, or the not-found text.
    QString ParameterName(const QString& code);

private:
    QHash<QString, QString> FNames;
    QStringList FCheckedNames;
};
