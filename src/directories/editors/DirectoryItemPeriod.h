#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>
#include <QVariant>

class TDBBCDStringEdit;
class TDBCheckBox;
class TkvbDBEdit;

// Why a default execution period cannot be kept, empty when it can: above
// the order type's maximum (when one is set: not NULL and above 0), or not
// above 0 (no period counts as 0).
QString PeriodRangeError(const QVariant& period, const QVariant& maxPeriod);

// The editor of the default execution period of one order type; the type,
// the recommended and the maximum periods and the computed-period mark are
// shown, not edited. The period has no key: the order types are fixed.
class TfrmDirectoryItemPeriod : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemPeriod(QWidget* parent = nullptr);
    ~TfrmDirectoryItemPeriod() override;

    void SetDataSet(TDataSet* DataSet) override;

    TkvbDBEdit* edOrderTypeId = nullptr;
    TkvbDBEdit* edOrderName = nullptr;
    TDBBCDStringEdit* edUserPeriod = nullptr;
    TkvbDBEdit* edDefPeriod = nullptr;
    TkvbDBEdit* edMaxPeriod = nullptr;
    TDBCheckBox* cbCalcExecPeriod = nullptr;

protected:
    // The period typed is written, then its range is checked: a period out of
    // range is refused with a warning on the period edit and the dialog stays.
    void FixChanges() override;
};
