/*
 * Links a section chosen from a list to the record being edited. The constructor sets up the code
 * edit and its connection, FormCloseQuery lets OK through only with a section that was found, and
 * UpdateEdit hands the choice to LinkKRVHSection after the base update.
 */
#include "directories/editors/DirectoryItemSubSection.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PartadCodeEdits.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfrmDirectoryItemSubSection::TfrmDirectoryItemSubSection(QWidget* parent, QSqlDatabase db)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db))
{
    setObjectName(QStringLiteral("frmDirectoryItemSubSection"));
    setWindowTitle(QStringLiteral("Раздел"));
    // Must come before SetConnection below, or the code edit would be given the invalid
    // connection.
    if (!FDb.isValid() && DU)
        FDb = DU->prior();

    auto* grid = new QGridLayout;
    CodeEdit1 = new TCodeEdit(pnBody);
    CodeEdit1->setObjectName(QStringLiteral("CodeEdit1"));
    CodeEdit1->CaptionDialog = QStringLiteral("Разделы КРВХ");
    CodeEdit1->SetConnection(FDb);
    CodeEdit1->SetSQLText(QStringLiteral("select * from q_krvh_sections"));
    CodeEdit1->Columns.Clear();
    AddCodeEditColumn(*CodeEdit1, QStringLiteral("SECTION_CODE"), QStringLiteral("Раздел КРВХ"), -50);
    AddCodeEditColumn(*CodeEdit1, QStringLiteral("ACCOUNT_CODE"), QStringLiteral("Счет"), -50);
    CodeEdit1->SetMaxLength(12);
    edAccount = new QLineEdit(pnBody);
    edAccount->setObjectName(QStringLiteral("edAccount"));
    CodeEdit1->SetNameEdit(edAccount);
    auto* section = new QLabel(QStringLiteral("Раздел"), pnBody);
    section->setBuddy(CodeEdit1);
    auto* account = new QLabel(QStringLiteral("Счет"), pnBody);
    account->setBuddy(edAccount);
    grid->addWidget(section, 0, 0);
    grid->addWidget(CodeEdit1, 0, 1);
    grid->addWidget(account, 1, 0);
    grid->addWidget(edAccount, 1, 1);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Body()->addStretch();
    Prepare();
}

TfrmDirectoryItemSubSection::~TfrmDirectoryItemSubSection() = default;

bool TfrmDirectoryItemSubSection::FormCloseQuery(int& result)
{
    // Typed text alone is not enough: Found() must confirm it. Cancel skips the test, so the
    // dialog can be left with a wrong code.
    if (result == QDialog::Accepted && !CodeEdit1->Found()) {
        MsgWarning(sSubSectionOnlyFromList, CodeEdit1);
        return false;
    }
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}

void TfrmDirectoryItemSubSection::UpdateEdit()
{
    TfrmDirectoryItemBase::UpdateEdit();
    // Section and account are both taken from CodeEdit1, so they belong to the same choice; the
    // Found() test in FormCloseQuery is what vouches for them. The base update runs first, before
    // the link is made.
    LinkKRVHSection(FDb, personId, GetOwnCode(), CodeEdit1->NameStr(), CodeEdit1->Text());
}
