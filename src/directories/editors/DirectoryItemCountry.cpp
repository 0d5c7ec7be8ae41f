/*
 * Builds the editor dialog of a single country row from four bound line edits in a grid, on top of
 * the base directory editor. The constructor names a column for each edit and declares the key,
 * with no dataset yet; SetDataSet later hands the row to the base and marks the edits. SyntaxCheck
 * then looks at the two-letter code alone.
 */
#include "directories/editors/DirectoryItemCountry.h"

#include "directories/editors/SimpleItemEdits.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

namespace {

const QString kCodeCaption_DirectoryItemCountry = QStringLiteral("Код страны (альфа 2)");

} // namespace

TfrmDirectoryItemCountry::TfrmDirectoryItemCountry(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemCountry"));
    setWindowTitle(QStringLiteral("Страна"));
    FKeyFields = QStringLiteral("country_code");
    auto* grid = new QGridLayout;
    edCountryCode = MakeItemEdit(pnBody, "edCountryCode", "country_code", 0, true);
    edShortName = MakeItemEdit(pnBody, "edShortName", "short_name", 60);
    edCountryCodeA3 = MakeItemEdit(pnBody, "edCountryCodeA3", "country_code_a3", 0, true);
    edCountryCodeNum = MakeItemEdit(pnBody, "edCountryCodeNum", "country_code_num", 3, true);
    AddItemRow(*grid, kCodeCaption_DirectoryItemCountry, edCountryCode);
    AddItemRow(*grid, QStringLiteral("Краткое наименование"), edShortName);
    AddItemRow(*grid, QStringLiteral("Код страны (альфа 3)"), edCountryCodeA3);
    AddItemRow(*grid, QStringLiteral("Цифровой код"), edCountryCodeNum);
    Body()->addLayout(grid);
    Prepare();
}

TfrmDirectoryItemCountry::~TfrmDirectoryItemCountry() = default;

void TfrmDirectoryItemCountry::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    MarkItemEdits(*this);
}

bool TfrmDirectoryItemCountry::SyntaxCheck()
{
    // The caption shared with the label keeps the message naming the field just as the form shows
    // it.
    return CheckRequiredControl(edCountryCode, kCodeCaption_DirectoryItemCountry);
}
