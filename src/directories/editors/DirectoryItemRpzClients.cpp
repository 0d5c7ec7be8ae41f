/*
 * Builds an edit form for one row by tying its controls to columns by name, and leaves the checks
 * to its base class. The constructor creates the controls, lays them out and ends with Prepare();
 * no dataset is handed over at that point. The row arrives later through SetDataSet, where the
 * base binds it and the edits are then marked.
 */
#include "directories/editors/DirectoryItemRpzClients.h"

#include "directories/editors/SimpleItemEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

TfrmDirectoryItemRpzClients::TfrmDirectoryItemRpzClients(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemRpzClients"));
    setWindowTitle(QStringLiteral("Клиенты репозитария"));
    auto* grid = new QGridLayout;
    // The lengths are the columns' own.
    edRpztrCode = MakeItemEdit(pnBody, "edRpztrCode", "rpztr_code", 20);
    edKvbCode = MakeItemEdit(pnBody, "edKvbCode", "kvb_code", 12);
    edShortName = MakeItemEdit(pnBody, "edShortName", "short_name", 120);
    edFullName = MakeItemEdit(pnBody, "edFullName", "full_name", 302);
    edShortNameEng = MakeItemEdit(pnBody, "edShortNameEng", "short_name_eng", 120);
    edFullNameEng = MakeItemEdit(pnBody, "edFullNameEng", "full_name_eng", 302);
    edInn = MakeItemEdit(pnBody, "edInn", "inn", 24);
    edSwift = MakeItemEdit(pnBody, "edSwift", "swift", 22);
    edBic = MakeItemEdit(pnBody, "edBic", "bic", 22);
    edOgrn = MakeItemEdit(pnBody, "edOgrn", "ogrn", 26);
    edRpztrCodeAction = MakeItemEdit(pnBody, "edRpztrCodeAction", "rpztr_code_action", 254);
    edLeiCode = MakeItemEdit(pnBody, "edLeiCode", "lei_code", 35, true);
    edSnilsCode = MakeItemEdit(pnBody, "edSnilsCode", "snils_code", 14);
    // The boxes carry their own captions, so they get no labelled row from AddItemRow further
    // down.
    cbIsCcp = MakeYesNoBox(pnBody, "cbIsCcp", "is_ccp", QStringLiteral("Центральный контрагент"));
    cbIsClearingOrg = MakeYesNoBox(pnBody, "cbIsClearingOrg", "is_clearingorg", QStringLiteral("Клиринговая организация"));
    cbNotReporting = MakeYesNoBox(pnBody, "cbNotReporting", "not_reporting",
                                  QStringLiteral("Признак отказа от предоставления сведений"));
    edFullName->setMinimumWidth(420);

    AddItemRow(*grid, QStringLiteral("Репозитарный код"), edRpztrCode);
    AddItemRow(*grid, QStringLiteral("Депозитарный код"), edKvbCode);
    AddItemRow(*grid, QStringLiteral("Сокращенное наименование/Ф.И.О."), edShortName);
    AddItemRow(*grid, QStringLiteral("Полное наименование/Фамилия Имя Отчество"), edFullName);
    AddItemRow(*grid, QStringLiteral("Сокращенное наименование/Ф.И.О. на иностранном языке"), edShortNameEng);
    AddItemRow(*grid, QStringLiteral("Полное наименование/Фамилия Имя Отчество на иностранном языке"), edFullNameEng);
    AddItemRow(*grid, QStringLiteral("ИНН"), edInn);
    AddItemRow(*grid, QStringLiteral("SWIFT"), edSwift);
    AddItemRow(*grid, QStringLiteral("БИК"), edBic);
    AddItemRow(*grid, QStringLiteral("ОГРН"), edOgrn);
    AddItemRow(*grid, QStringLiteral("Назначение репозитарного кода"), edRpztrCodeAction);
    AddItemRow(*grid, QStringLiteral("LEI-код"), edLeiCode);
    AddItemRow(*grid, QStringLiteral("СНИЛС"), edSnilsCode);
    // rowCount() is read anew on each pass and grows with each box added, so the three boxes land
    // in three successive rows below the edits. Read once before the loop, it would put all three
    // in the same cell. Each box starts at column 0 and spans three columns.
    for (TDBCheckBox* box : {cbIsCcp, cbIsClearingOrg, cbNotReporting})
        grid->addWidget(box, grid->rowCount(), 0, 1, 3);
    Body()->addLayout(grid);
    // Stays last: by now the controls and their layout exist for the base to work on.
    Prepare();
}

TfrmDirectoryItemRpzClients::~TfrmDirectoryItemRpzClients() = default;

void TfrmDirectoryItemRpzClients::SetDataSet(TDataSet* DataSet)
{
    // The base goes first, so that MarkItemEdits runs on a form already bound to the new dataset.
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    MarkItemEdits(*this);
}
