/*
 * Edits one issuer row and opens the list of the issues kept for it. The required checks depend on
 * the data: the issuer code is always asked for, the regulator's code only once an issuer code
 * exists. SetChecks declares them and remembers the choice in m_fcsmRequired; the change handler
 * of the code edit compares that flag with CodeFilled to see when they must be refreshed, and
 * SyntaxCheck declares them again for the current row.
 */
#include "directories/editors/DirectoryItemIssuers.h"

#include "core/data/DataSet.h"
#include "coreui/ZeltStartup.h"
#include "directories/editors/SimpleItemEdits.h"
#include "directories/window/ShowDirectory.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/UpperCaseValidator.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include <exception>

namespace {

const QString kCodeField = QStringLiteral("person_code");
const QString kFcsmField = QStringLiteral("fcsm_code");


} // namespace

TfrmDirectoryItemIssuers::TfrmDirectoryItemIssuers(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemIssuers"));
    setWindowTitle(QStringLiteral("Эмитент"));
    auto* grid = new QGridLayout;
    Body()->addLayout(grid);
    edPersonCode = MakeItemEdit(pnBody, "edPersonCode", kCodeField, 12, true);
    edShortName = MakeItemEdit(pnBody, "edShortName", QStringLiteral("short_name"));
    mmName = new TDBMemo(pnBody);
    mmName->setObjectName(QStringLiteral("mmName"));
    mmName->SetDataSource(nullptr, QStringLiteral("name"));
    mmName->setMaximumHeight(mmName->fontMetrics().height() * 4);
    edLocation = MakeItemEdit(pnBody, "edLocation", QStringLiteral("location"));
    edStateRegInfo = MakeItemEdit(pnBody, "edStateRegInfo", QStringLiteral("state_reg_info"));
    edFCSMCode = MakeItemEdit(pnBody, "edFCSMCode", kFcsmField, 30, true);
    edOgrn = MakeItemEdit(pnBody, "edOgrn", QStringLiteral("ogrn"), 35, true);
    btIssues = new QPushButton(QStringLiteral("Учитываемые выпуски ..."), pnBody);
    btIssues->setObjectName(QStringLiteral("btIssues"));

    PageBuilder::GridRow(*grid, QStringLiteral("Код эмитента"), edPersonCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Краткое наименование"), edShortName);
    PageBuilder::GridRow(*grid, QStringLiteral("Полное наименование"), mmName);
    PageBuilder::GridRow(*grid, QStringLiteral("Местонахождение"), edLocation);
    PageBuilder::GridRow(*grid, QStringLiteral("Данные о гос. регистрации"), edStateRegInfo);
    PageBuilder::GridRow(*grid, QStringLiteral("Код ФСФР"), edFCSMCode);
    PageBuilder::GridRow(*grid, QStringLiteral("ОГРН"), edOgrn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btIssues);
    // rowCount() gives the row below the fields only after they have been added, so this has to
    // follow the GridRow calls.
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 3);
    grid->setColumnStretch(1, 1);
    edPersonCode->setMinimumWidth(160);

    // The regulator's code becomes required as soon as there is a code.
    edPersonCode->SetOnChange([this] {
        // Refreshes only when the answer flips: the first letter typed into a new row turns it
        // from false to true, the second changes nothing.
        if (DataSource()->DataSet() && !InBatchSyntaxCheck() && CodeFilled() != m_fcsmRequired)
            RefreshChecks();
    });
    connect(btIssues, &QPushButton::clicked, this, [this] {
        // An exception must not escape into Qt's event loop, so it is reported here.
        try {
            btIssuesClick();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });
    Prepare();
}

TfrmDirectoryItemIssuers::~TfrmDirectoryItemIssuers() = default;

void TfrmDirectoryItemIssuers::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(kCodeField, QStringLiteral("Код эмитента"));
    // Without a code the missing code is the one fault worth naming.
    m_fcsmRequired = CodeFilled();
    if (m_fcsmRequired)
        AddRequiredCheck(kFcsmField, QStringLiteral("Код ФСФР"));
}

bool TfrmDirectoryItemIssuers::CodeFilled() const
{
    const TDataSet* row = DataSource()->DataSet();
    const TField* code = row && row->Active() && !row->IsEmpty() ? row->FindField(kCodeField) : nullptr;
    // The row's value is asked first; a code of blanks alone counts as none.
    if (code && !code->AsString().trimmed().isEmpty())
        return true;
    // A code being typed counts while the editor follows the row.
    return !InBatchSyntaxCheck() && !edPersonCode->text().trimmed().isEmpty();
}

bool TfrmDirectoryItemIssuers::SyntaxCheck()
{
    // The row may have changed since the checks were declared (in a list's
    // check, every row is another one).
    SetChecks(DataSource()->DataSet());
    return TfrmDirectoryItemBase::SyntaxCheck();
}

void TfrmDirectoryItemIssuers::btIssuesClick()
{
    // Takes the code from the edit and not from the row, so one just typed already serves as the
    // filter.
    ShowDirectory(dtSecurityRegistrator, QStringLiteral("ISSUER_CODE"), edPersonCode->text().trimmed());
}
