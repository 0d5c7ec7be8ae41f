/*
 * Edits one contract basis and keeps the kind's two name edits in step with the chosen code. The
 * constructor puts a read-only dictionary name and an editable own name into the same grid cell,
 * and the code's change handler shows one of them. SetDataSet binds the row first, then sets up
 * the code edit for the open document's schema type and version, and finally runs that handler
 * itself. The handler may also change the row, clearing an own name that no longer fits the kind.
 */
#include "editing/frames/BasedInfoEdit.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kKindCaption = QStringLiteral("Вид договора");
const QString kNumberCaption_BasedInfoEdit = QStringLiteral("Номер договора");
const QString kDateCaption = QStringLiteral("Дата договора");
const QString kNarrative_BasedInfoEdit = QStringLiteral("narrative");

} // namespace

TfrmBasedInfoEdit::TfrmBasedInfoEdit(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmBasedInfoEdit"));
    setWindowTitle(QStringLiteral("Основание"));

    ceBaseType = new TDBCodeEdit(pnBody);
    ceBaseType->setObjectName(QStringLiteral("ceBaseType"));
    ceBaseType->SetDataSource(nullptr, QStringLiteral("contract_code"));
    ceBaseType->SetMaxLength(12);
    lbBasedTypeStr = new QLineEdit(pnBody);
    lbBasedTypeStr->setObjectName(QStringLiteral("lbBasedTypeStr"));
    lbBasedTypeStr->setReadOnly(true);
    lbBasedTypeStr->setMinimumWidth(300);
    ceBaseType->SetNameEdit(lbBasedTypeStr);
    edBasedTypeStr = new TkvbDBEdit(pnBody);
    edBasedTypeStr->setObjectName(QStringLiteral("edBasedTypeStr"));
    edBasedTypeStr->SetDataSource(nullptr, kNarrative_BasedInfoEdit);
    edBasedTypeStr->setMinimumWidth(300);
    // Hidden from the start because it shares a grid cell with lbBasedTypeStr;
    // ceBaseTypeCodeChange shows exactly one of the two.
    edBasedTypeStr->hide();
    edDocNum = new TkvbDBEdit(pnBody);
    edDocNum->setObjectName(QStringLiteral("edDocNum"));
    edDocNum->SetDataSource(nullptr, QStringLiteral("doc_num"));
    edDocDate = new TkvbDBDateEdit(pnBody);
    edDocDate->setObjectName(QStringLiteral("edDocDate"));
    edDocDate->SetDataSource(nullptr, QStringLiteral("doc_date"));
    edDocDate->SetRequired(true);
    edDocDate->setMaximumWidth(160);

    auto* grid = new QGridLayout();
    lbBaseType = new QLabel(kKindCaption, pnBody);
    lbBaseType->setBuddy(ceBaseType);
    lbDocNum = new QLabel(kNumberCaption_BasedInfoEdit, pnBody);
    lbDocNum->setBuddy(edDocNum);
    lbDocDate = new QLabel(kDateCaption, pnBody);
    lbDocDate->setBuddy(edDocDate);
    grid->addWidget(lbBaseType, 0, 0);
    grid->addWidget(ceBaseType, 0, 1);
    // The own name takes the place of the dictionary's name.
    grid->addWidget(lbBasedTypeStr, 0, 2);
    grid->addWidget(edBasedTypeStr, 0, 2);
    grid->addWidget(lbDocNum, 1, 0);
    grid->addWidget(edDocNum, 1, 1, 1, 2);
    grid->addWidget(lbDocDate, 2, 0);
    grid->addWidget(edDocDate, 2, 1);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    ceBaseType->OnCodeChange = [this](QObject*, TChangeCircumstances) { ceBaseTypeCodeChange(); };
    Prepare();
}

TfrmBasedInfoEdit::~TfrmBasedInfoEdit()
{
    // The child controls outlive this destructor's body and are deleted by the base classes;
    // without the reset, a code change raised at that stage would call into a frame already
    // destroyed.
    ceBaseType->OnCodeChange = nullptr;
}

void TfrmBasedInfoEdit::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    TOpenDocParam& params = GetOpenDocParam();
    SetupPartadCodeEdit(*ceBaseType, lbBasedTypeStr, kKindCaption, QStringLiteral("BASE"), 3,
                        params.GetPBNS(QStringLiteral("SchemaType")), params.GetPBNS(QStringLiteral("Version")),
                        QStringLiteral("and base_kvb_code = 'N' "), pctPartadCode, false, 12);
    // Called directly so that the visible name edit suits the row just bound, whether or not the
    // set-up above raised a code change.
    ceBaseTypeCodeChange();
}

void TfrmBasedInfoEdit::ceBaseTypeCodeChange()
{
    // Judged by the text in the edit, not by the row's field, which may still hold the previous
    // code.
    const bool freeName = IsFreeContractKind(ceBaseType->Text());
    edBasedTypeStr->setVisible(freeName);
    lbBasedTypeStr->setVisible(!freeName);
    // With no dataset the visibility is still switched, but nothing is written. The test for a
    // null dataset must stay ahead of the FieldByName call in the condition below.
    TDataSet* d = DataSource()->DataSet();
    // A list's check reads its rows through the editor and changes none.
    if (freeName || !d || ReadOnly() || InBatchSyntaxCheck() || d->FieldByName(kNarrative_BasedInfoEdit).AsString().isEmpty())
        return;
    WriteShownCode(*ceBaseType);
    // The own name is cleared only if the row could be put into editing; otherwise it stays as it
    // was.
    if (TryEdit(*d))
        d->FieldByName(kNarrative_BasedInfoEdit).Clear();
}

bool TfrmBasedInfoEdit::SyntaxCheck()
{
    bool result = CheckRequiredControl(ceBaseType, kKindCaption);
    // The check stands to the left of "&& result" so that it runs even after an earlier failure.
    // With the kind and the date both empty, both are checked in one pass; the reverse order would
    // stop at the kind.
    result = CheckRequiredControl(edDocNum, kNumberCaption_BasedInfoEdit) && result;
    result = CheckRequiredControl(edDocDate, kDateCaption) && result;
    return result;
}
