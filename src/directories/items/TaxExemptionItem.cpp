/*
 * Builds the editor of a tax exemption document and binds its three edits to fields. The
 * constructor gives the edits field names without a data set. SetChecks registers the dictionary
 * check of the code, first moving the edits to the owner-list document's row when the process-wide
 * flag is on, so the flag has to be set before SetChecks runs. Later code changes go through
 * ApplyNameRule, which adjusts the clarifying name.
 */
#include "directories/items/TaxExemptionItem.h"

#include "core/data/DataSet.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

// One plain flag for the whole program, not a counter: whoever clears it clears it for all users,
// so its runs must not be nested.
bool gTaxExemptCheckRunning = false;

const QString kDictionary = QStringLiteral("TAXD");

} // namespace

bool OwnerListTaxExemptCheckRunning()
{
    return gTaxExemptCheckRunning;
}

void SetOwnerListTaxExemptCheckRunning(bool running)
{
    gTaxExemptCheckRunning = running;
}

TfrmTaxExemptionItem::TfrmTaxExemptionItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmTaxExemptionItem"));
    setWindowTitle(QStringLiteral("Основание для налоговых льгот"));
    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edTaxExemption = new TDBCodeEdit(pnBody);
    edTaxExemption->setObjectName(QStringLiteral("edTaxExemption"));
    edTaxExemption->SetDataSource(nullptr, QStringLiteral("tax_exemption"));
    edTaxExemption->SetMaxLength(12);
    lbTaxExemption = new QLineEdit(pnBody);
    lbTaxExemption->setObjectName(QStringLiteral("lbTaxExemption"));
    lbTaxExemption->setReadOnly(true);
    // The description is shown only; without focus it is also passed over when tabbing.
    lbTaxExemption->setFocusPolicy(Qt::NoFocus);
    edTaxExemptionName = new TkvbDBEdit(pnBody);
    edTaxExemptionName->setObjectName(QStringLiteral("edTaxExemptionName"));
    edTaxExemptionName->SetDataSource(nullptr, QStringLiteral("tax_exemption_name"));
    edTaxExemptionName->setMaxLength(60);
    edComment = new TkvbDBEdit(pnBody);
    edComment->setObjectName(QStringLiteral("edComment"));
    edComment->SetDataSource(nullptr, QStringLiteral("comment"));
    edComment->setMaxLength(120);
    AddEditRow(*rows, QStringLiteral("Документ о полном / частичном \r\nосвобождении от налогов"), edTaxExemption,
               lbTaxExemption);
    AddEditRow(*rows, QStringLiteral("Уточненное наименование"), edTaxExemptionName);
    AddEditRow(*rows, QStringLiteral("Комментарий"), edComment);
    // Each code change re-evaluates the name edit, whose state depends on the code.
    edTaxExemption->OnCodeChange = [this](QObject*, TChangeCircumstances) { ApplyNameRule(); };
    Prepare();
}

TfrmTaxExemptionItem::~TfrmTaxExemptionItem() = default;

void TfrmTaxExemptionItem::InitializeForOrder62()
{
    // Takes the row from the form's data source, which must exist by now.
    TDataSet* row = DataSource()->DataSet();
    edTaxExemption->SetDataSource(row, QStringLiteral("tax_document_type_code"));
    edTaxExemptionName->SetDataSource(row, QStringLiteral("narrative"));
    edTaxExemptionName->setMaxLength(60);
    edComment->SetDataSource(row, QStringLiteral("comment"));
    edComment->setMaxLength(120);
}

void TfrmTaxExemptionItem::SetChecks(TDataSet* DataSet)
{
    // The rebinding comes before the base call, so that the checks set up from here on meet the
    // edits already on the document's fields.
    if (OwnerListTaxExemptCheckRunning())
        InitializeForOrder62();
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // Without a data set the base class is still told, but no dictionary check is registered.
    if (!DataSet)
        return;
    GetCodeEditUtil().InitializePartadCodeEdit(
        Checks(), *edTaxExemption, QStringLiteral("Документ о полном / частичном освобождении от налогов"), kDictionary,
        QStringLiteral("Типы документов о полном/ частичном освобождении от налогов"), lbTaxExemption,
        edTaxExemptionName, QString());
}

void TfrmTaxExemptionItem::ApplyNameRule()
{
    // In any state but ovsPresent, and during a batch syntax check, a code change leaves the name
    // edit as it is.
    if (State() != ovsPresent || InBatchSyntaxCheck())
        return;
    // Uses the same check collection, dictionary and name edit as SetChecks; the two calls have to
    // be changed together.
    GetCodeEditUtil().OnChangePartadNameEnable(Checks(), *edTaxExemption, kDictionary, edTaxExemptionName, QString(),
                                               pctKvbCode);
}
