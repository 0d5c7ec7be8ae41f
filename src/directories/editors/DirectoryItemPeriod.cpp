/*
 * Edits the default execution period of an order type and refuses one outside its range. The range
 * rule is a free function over two variants, apart from the form, which feeds it the row's values.
 * When changes are fixed, the base class runs first and the range is then checked on the dataset's
 * value, not on the text of the edit. A refusal leaves by an exception, so the steps after
 * FixChanges in the caller are not reached.
 */
#include "directories/editors/DirectoryItemPeriod.h"

#include "core/data/DataSet.h"
#include "coreui/MsgRoutines.h"
#include "directories/editors/SimpleItemEdits.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// A number of days; NULL or a text that is no number reads as 0.
double Days(const QVariant& value)
{
    // For NULL the conversion is not run and ok stays False, so NULL and unreadable text leave by
    // the same path as 0.
    bool ok = false;
    const double days = value.isNull() ? 0 : value.toString().trimmed().toDouble(&ok);
    return ok ? days : 0;
}

} // namespace

QString PeriodRangeError(const QVariant& period, const QVariant& maxPeriod)
{
    const double days = Days(period);
    const double highest = Days(maxPeriod);
    // A maximum of 0 switches this limit off: 6 days against a maximum of 5 is refused, 6 against
    // 0 or NULL goes on to the next test.
    if (highest > 0 && days > highest)
        return QStringLiteral("Установленный период исполнения превышает максимально допустимый");
    if (days <= 0)
        return QStringLiteral("Минимально допустимый период исполнения равен одному дню");
    return QString();
}

TfrmDirectoryItemPeriod::TfrmDirectoryItemPeriod(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemPeriod"));
    setWindowTitle(QStringLiteral("Период исполнения типа поручения"));
    auto* grid = new QGridLayout;
    edOrderTypeId = MakeItemEdit(pnBody, "edOrderTypeId", "order_type_id");
    edOrderName = MakeItemEdit(pnBody, "edOrderName", "order_name");
    edOrderName->setMinimumWidth(320);
    auto* orderType = new QHBoxLayout;
    orderType->addWidget(edOrderTypeId);
    orderType->addWidget(edOrderName, 1);
    // Built by hand, unlike its neighbours, because it needs numeric limits: three digits, none
    // after the point, and no negative values, so 999 is the highest entry.
    edUserPeriod = new TDBBCDStringEdit(pnBody);
    edUserPeriod->setObjectName(QStringLiteral("edUserPeriod"));
    edUserPeriod->SetDataSource(nullptr, QStringLiteral("period"));
    edUserPeriod->SetPrecision(3);
    edUserPeriod->SetScale(0);
    edUserPeriod->SetPositiveOnly(true);
    edUserPeriod->setMaxLength(3);
    edDefPeriod = MakeItemEdit(pnBody, "edDefPeriod", "hde_def_period");
    edMaxPeriod = MakeItemEdit(pnBody, "edMaxPeriod", "hde_max_period");
    cbCalcExecPeriod = MakeYesNoBox(pnBody, "cbCalcExecPeriod", "f_calc_exec_period",
                                    QStringLiteral("Вычисляемый период исполнения"));

    auto* typeLabel = new QLabel(QStringLiteral("Тип поручения"), pnBody);
    grid->addWidget(typeLabel, 0, 0);
    grid->addLayout(orderType, 0, 1, 1, 2);
    AddItemRow(*grid, QStringLiteral("Период исполнения по умолчанию (дней)"), edUserPeriod);
    AddItemRow(*grid, QStringLiteral("Рекомендованный период исполнения (дней)"), edDefPeriod);
    AddItemRow(*grid, QStringLiteral("Максимальный период исполнения (дней)"), edMaxPeriod);
    grid->addWidget(cbCalcExecPeriod, grid->rowCount(), 0, 1, 3);
    Body()->addLayout(grid);
    Prepare();
}

TfrmDirectoryItemPeriod::~TfrmDirectoryItemPeriod() = default;

void TfrmDirectoryItemPeriod::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The read-only state is applied after the base class and MarkItemEdits have run, and again
    // for each dataset, so the shown fields end up locked whatever those calls did to them.
    MarkItemEdits(*this);
    for (TkvbDBEdit* shown : {edOrderTypeId, edOrderName, edDefPeriod, edMaxPeriod})
        shown->SetReadOnly(true);
    cbCalcExecPeriod->setEnabled(false);
}

void TfrmDirectoryItemPeriod::FixChanges()
{
    TfrmDirectoryItemBase::FixChanges();
    TDataSet* row = DataSource()->DataSet();
    // With no row, or in a read-only dialog, there is nothing of the user's to judge, so a stored
    // period out of range does not keep the dialog from closing.
    if (!row || ReadOnly())
        return;
    // A typed text that the edit itself rejects stops here with an exception of empty text; the
    // range check below would otherwise judge the row's value instead of what was typed.
    if (edUserPeriod->isModified() && !edUserPeriod->CheckExit())
        throw EAbort(QString());
    // The maximum is optional in the dataset: when the field is absent, an empty QVariant counts
    // as 0 and sets no upper limit. The period is fetched with FieldByName because the check
    // cannot do without it.
    const TField* maxPeriod = row->FindField(QStringLiteral("hde_max_period"));
    const QString refusal =
        PeriodRangeError(row->FieldByName(QStringLiteral("period")).Value(), maxPeriod ? maxPeriod->Value() : QVariant());
    if (!refusal.isEmpty()) {
        // The focus moves before the message, since ShowErrorAndAbort is the last step here.
        FocusControl(edUserPeriod);
        ShowErrorAndAbort(refusal, edUserPeriod);
    }
}
