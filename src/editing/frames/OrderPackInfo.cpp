/*
 * Builds the three package edits and keeps their checks in step with what is filled in. A change
 * of any text reaches DataChanged, which asks for the checks anew and then tells the owner.
 * SetChecksForFields turns the answer of PackRequirements into required or disabled checks, and
 * SyntaxCheck hands the values, with the required checks then declared, to PackInfoErrors and
 * lists what it returns. The enabled flag governs both: a disabled block gets disabled checks and
 * skips the package rules.
 */
#include "editing/frames/OrderPackInfo.h"

#include "core/data/DataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/DealPackRules.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString kPackNum = QStringLiteral("pack_num");
const QString kOrderCountPack = QStringLiteral("order_count_pack");
const QString kOrderNumPack = QStringLiteral("order_num_pack");
// The counts keep the decimal edits' own limits.
const TBcdEditLimits kCountLimits;

// An empty list stands for all fields, so a call with QStringList() covers the whole block; names
// match whatever their case.
bool Names(const QStringList& fieldNames, const QString& field)
{
    return fieldNames.isEmpty() || fieldNames.contains(field, Qt::CaseInsensitive);
}

// Blanks alone count as empty for the requirements and the syntax check, while
// IsEmptyOrderPackInfo looks at the text untrimmed.
QString Trimmed(const QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

} // namespace

TFrameOrderPackInfo::TFrameOrderPackInfo(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("FrameOrderPackInfo"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(2, 1);
    edPackNum = new TkvbDBEdit(this);
    edPackNum->setObjectName(QStringLiteral("edPackNum"));
    edPackNum->SetDataSource(nullptr, kPackNum);
    edPackNum->setMaxLength(16);
    PageBuilder::GridPair(*grid, kPackNumCaption, edPackNum);
    edOrderCountPack = PageBuilder::DecimalEdit(this, QStringLiteral("edOrderCountPack"), kOrderCountPack,
                                                kCountLimits.precision, kCountLimits.scale);
    PageBuilder::GridPair(*grid, kOrderCountPackCaption, edOrderCountPack);
    edOrderNumPack = PageBuilder::DecimalEdit(this, QStringLiteral("edOrderNumPack"), kOrderNumPack,
                                              kCountLimits.precision, kCountLimits.scale);
    PageBuilder::GridPair(*grid, kOrderNumPackCaption, edOrderNumPack);
    // The empty row below takes the spare height, so the edits stay together at the top.
    grid->setRowStretch(grid->rowCount(), 1);

    // The casts give the list one pointer type. textChanged also fires when a program sets the
    // text, not just on typing, hence the state test in DataChanged.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edPackNum), static_cast<QLineEdit*>(edOrderCountPack),
                            static_cast<QLineEdit*>(edOrderNumPack)})
        connect(edit, &QLineEdit::textChanged, this, &TFrameOrderPackInfo::DataChanged);
}

TFrameOrderPackInfo::~TFrameOrderPackInfo() = default;

void TFrameOrderPackInfo::DataChanged()
{
    // Checks are declared again just in the present state, but the owner is told in any state, and
    // after the checks, so it finds them up to date.
    if (State() == ovsPresent)
        UpdateChecks(QStringList());
    if (OrderPackInfoChange)
        OrderPackInfoChange(this);
}

void TFrameOrderPackInfo::SetIsEnabledOrderPackInfo(bool enabled)
{
    // Stored first, because SetChecksForFields reads the flag when the checks are declared.
    FIsEnabledOrderPackInfo = enabled;
    UpdateChecks(QStringList());
}

bool TFrameOrderPackInfo::IsEmptyOrderPackInfo() const
{
    return GetTextFromComponent(edPackNum).isEmpty() && GetTextFromComponent(edOrderCountPack).isEmpty() &&
           GetTextFromComponent(edOrderNumPack).isEmpty();
}

void TFrameOrderPackInfo::FixChanges()
{}

void TFrameOrderPackInfo::SetChecks(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetChecks(DataSet);
    SetChecksForFields(QStringList());
}

void TFrameOrderPackInfo::SetChecksForFields(const QStringList& fieldNames)
{
    TFrameBaseTypeF::SetChecksForFields(fieldNames);
    // Returning here keeps a field of a disabled block from being declared both disabled and
    // required.
    if (!FIsEnabledOrderPackInfo) {
        if (Names(fieldNames, kPackNum))
            AddCheck(kPackNum, kPackNumCaption, ctDisabled);
        if (Names(fieldNames, kOrderCountPack))
            AddCheck(kOrderCountPack, kOrderCountPackCaption, ctDisabled);
        if (Names(fieldNames, kOrderNumPack))
            AddCheck(kOrderNumPack, kOrderNumPackCaption, ctDisabled);
        return;
    }
    // The number and the count decide the requirements; the order number's own text has no say in
    // them.
    const TPackRequirements r = PackRequirements(Trimmed(edPackNum), Trimmed(edOrderCountPack));
    if (r.packNumRequired && Names(fieldNames, kPackNum))
        AddCheck(kPackNum, kPackNumCaption, ctRequired);
    if (r.countRequired && Names(fieldNames, kOrderCountPack))
        AddCheck(kOrderCountPack, kOrderCountPackCaption, ctRequired);
    // The order number may be required, disabled or neither; required wins if both are set.
    if (Names(fieldNames, kOrderNumPack)) {
        if (r.numberRequired)
            AddCheck(kOrderNumPack, kOrderNumPackCaption, ctRequired);
        else if (r.numberDisabled)
            AddCheck(kOrderNumPack, kOrderNumPackCaption, ctDisabled);
    }
}

bool TFrameOrderPackInfo::SyntaxCheck()
{
    bool result = TFrameBaseTypeF::SyntaxCheck();
    const TDataSet* data = ds()->DataSet();
    // With no current row or a disabled block the base result stands alone.
    if (!FIsEnabledOrderPackInfo || !data || !data->Active() || data->IsEmpty())
        return result;
    TPackValues v;
    v.packNum = Trimmed(edPackNum);
    v.count = Trimmed(edOrderCountPack);
    v.number = Trimmed(edOrderNumPack);
    // Taken from the declared checks instead of being worked out again, so a required check
    // declared by other code counts as well.
    v.packNumRequiredDeclared = Checks().CheckIsDefine(kPackNum, ctRequired);
    v.countRequiredDeclared = Checks().CheckIsDefine(kOrderCountPack, ctRequired);
    v.numberRequiredDeclared = Checks().CheckIsDefine(kOrderNumPack, ctRequired);
    for (const TPackError& error : PackInfoErrors(v)) {
        // A field other than PackNum and Count leads to the order number's edit; a new TPackField
        // value would need a branch of its own.
        QWidget* control = error.field == TPackField::PackNum ? static_cast<QWidget*>(edPackNum)
                           : error.field == TPackField::Count ? static_cast<QWidget*>(edOrderCountPack)
                                                              : static_cast<QWidget*>(edOrderNumPack);
        OrderSyntaxChecker().AddErrorInList(etError, error.text, kNoPage, control);
        result = false;
    }
    return result;
}
