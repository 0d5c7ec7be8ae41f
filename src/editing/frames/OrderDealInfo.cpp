/*
 * Shows the reference and date of a deal, reports changes to the owner and checks both values. Any
 * edit of the two texts reaches the owner through BlockDataChange, if it is set. SyntaxCheck
 * gathers errors in the shared checker and goes on after each one, so a single run can report both
 * fields.
 */
#include "editing/frames/OrderDealInfo.h"

#include "core/Clock.h"
#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/DealPackRules.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString kDealReference = QStringLiteral("deal_reference");
const QString kDateDeal = QStringLiteral("date_deal");

} // namespace

TFrameOrderDealInfo::TFrameOrderDealInfo(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("FrameOrderDealInfo"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(2, 1);
    edDealReference = new TkvbDBEdit(this);
    edDealReference->setObjectName(QStringLiteral("edDealReference"));
    // Only the column is named here; the edit has no data source until the frame is bound to a
    // dataset.
    edDealReference->SetDataSource(nullptr, kDealReference);
    edDealReference->setMaxLength(16);
    PageBuilder::GridPair(*grid, QStringLiteral("Референс"), edDealReference);
    edDateDeal = new TkvbDBDateEdit(this);
    edDateDeal->setObjectName(QStringLiteral("edDateDeal"));
    edDateDeal->SetDataSource(nullptr, kDateDeal);
    edDateDeal->CheckOnExit = true;
    PageBuilder::GridPair(*grid, QStringLiteral("Дата сделки"), edDateDeal);
    // rowCount is the index just past the last used row, so an empty row takes the spare height
    // and the edits stay at the top.
    grid->setRowStretch(grid->rowCount(), 1);

    connect(edDealReference, &QLineEdit::textChanged, this, &TFrameOrderDealInfo::DataChanged);
    connect(edDateDeal, &QLineEdit::textChanged, this, &TFrameOrderDealInfo::DataChanged);
}

TFrameOrderDealInfo::~TFrameOrderDealInfo() = default;

void TFrameOrderDealInfo::DataChanged()
{
    if (BlockDataChange)
        BlockDataChange(this);
}

// Looks at the edits and not at the row, so input not yet stored already makes the block count as
// filled.
bool TFrameOrderDealInfo::IsEmptyBlock() const
{
    return GetTextFromComponent(edDealReference).isEmpty() && edDateDeal->IsEmpty();
}

void TFrameOrderDealInfo::FixChanges()
{}

bool TFrameOrderDealInfo::SyntaxCheck()
{
    bool result = TFrameBaseTypeF::SyntaxCheck();
    const TDataSet* data = ds()->DataSet();
    // The date is read from the row, so this part needs an open dataset with a current record. The
    // reference below is read from its edit and is checked without one.
    if (CheckDateDeal && data && data->Active() && !data->IsEmpty()) {
        const TField* field = data->FindField(kDateDeal);
        // A dataset without the column gives a null date instead of failing.
        const QDate dealDate = field ? field->Value().toDate() : QDate();
        if (IsDealDateAfterToday(dealDate, Clock::now().date())) {
            OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Дата сделки не должна превышать текущую дату"),
                                                kNoPage, edDateDeal);
            result = false;
        }
    }
    if (!IsDigitsAndCapitals(GetTextFromComponent(edDealReference))) {
        OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Поле референс содержит недопустимые символы"),
                                            kNoPage, edDealReference);
        result = false;
    }
    return result;
}
