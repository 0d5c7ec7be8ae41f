/*
 * Provides the dialog for one reason and the list that uses it. On receiving its data the list
 * names the dialog class and the key column; the dialog binds to a row, takes its dictionary from
 * the open document's parameters, and weighs code against extended text whenever one of them is
 * left. A changed code also rewrites the row's ReasonName, so the row carries the new text without
 * the reasons query being run again.
 */
#include "pages/transit/StatusReason.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/ControlText.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"
#include "pages/transit/StatusAdviceRules.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const QString kReasonCode_StatusReason = QStringLiteral("reason_code");
const QString kExtReason_StatusReason = QStringLiteral("xtnded_reason_code");
const QString kReasonNameField = QStringLiteral("ReasonName");
const QString kReasonCaption_StatusReason = QStringLiteral("Код причины");

} // namespace

TfrmStatusReason::TfrmStatusReason(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmStatusReason"));
    setWindowTitle(QStringLiteral("Причина присвоения статуса"));
    edReason = PageBuilder::BareCodeEdit(pnBody, QStringLiteral("edReason"), kReasonCode_StatusReason, 12);
    // Created after edReason, as it is tied to that edit and shows the name for its code.
    edReasonName = PageBuilder::NameEdit(pnBody, QStringLiteral("edReasonName"), edReason, 300);
    edExtReason = PageBuilder::TextEdit(pnBody, QStringLiteral("edExtReason"), kExtReason_StatusReason, 254);
    edExtReason->setMinimumWidth(360);
    auto* grid = new QGridLayout();
    AddLabelledRow(*grid, kReasonCaption_StatusReason, edReason, edReasonName);
    AddLabelledRow(*grid, QStringLiteral("Расширенный код причины"), edExtReason);
    Body()->addLayout(grid);
    connect(edReason, &TCodeEdit::CodeExit, this, [this] { edReasonExit(); });
    connect(edExtReason, &QLineEdit::editingFinished, this, [this] { edExtReasonExit(); });
    // A plain callback and not a Qt connection, so Qt does not drop it with the dialog; the
    // destructor has to.
    edReason->OnCodeChange = [this](QObject*, TChangeCircumstances) { ShowReasonName(); };
    Prepare();
}

TfrmStatusReason::~TfrmStatusReason()
{
    // The edit is a child widget and outlives this destructor's body. A code change during the
    // remaining teardown would otherwise call into a dialog already half destroyed.
    edReason->OnCodeChange = nullptr;
}

void TfrmStatusReason::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    TOpenDocParam& doc = GetOpenDocParam();
    // Done for each data set and not once in the constructor, so the dictionary follows the
    // version and schema type of the document open at that time.
    SetupPartadCodeEdit(*edReason, edReasonName, kReasonCaption_StatusReason, QStringLiteral("RECO"), 0,
                        doc.GetPBNS(QStringLiteral("SchemaType")), doc.GetPBNS(QStringLiteral("Version")), QString(),
                        pctKvbCode, true, 12);
}

void TfrmStatusReason::SetChecks(TDataSet* DataSet)
{
    // Every edit open again first: marking leaves alone an edit no check names.
    Checks().MarkAllEditsUnrequared(this, ReadOnly());
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // Taken from the controls and not from the row, so text typed but not yet stored in the row
    // counts.
    const TReasonPairChecks pair =
        ReasonPairChecks(CheckedControlText(edReason), CheckedControlText(edExtReason));
    if (pair.codeDisabled)
        AddDisabledCheck(kReasonCode_StatusReason);
    if (pair.extendedDisabled)
        AddDisabledCheck(kExtReason_StatusReason);
    // Marks the edits once the pair's checks exist; they are added after the base has done its
    // part.
    MarkEdits();
}

void TfrmStatusReason::edReasonExit()
{
    RefreshChecks();
}

void TfrmStatusReason::edExtReasonExit()
{
    RefreshChecks();
}

void TfrmStatusReason::ShowReasonName()
{
    TDataSet* row = DataSource()->DataSet();
    TField* name = row ? row->FindField(kReasonNameField) : nullptr;
    // A field can be set only while its row is in edit or insert state. In browsing, the name
    // delivered by the reasons query stands.
    if (!name || ReadOnly() || (row->State() != dsEdit && row->State() != dsInsert))
        return;
    TOpenDocParam& doc = GetOpenDocParam();
    // The version comes before the schema type here, the reverse of the order in
    // SetupPartadCodeEdit; both are strings, so a swap would compile.
    const TBoundSql sql = ReasonNameSql(edReason->Text(), doc.GetPBNS(QStringLiteral("Version")),
                                        doc.GetPBNS(QStringLiteral("SchemaType")));
    const QVariant text = GetParamValue(sql.sql, QVariantList(sql.values.begin(), sql.values.end()));
    // A code the dictionary lacks yields null and so clears the name, which would otherwise still
    // describe the previous code.
    name->SetAsString(text.isNull() ? QString() : text.toString());
}

TStatusReasonList::TStatusReasonList(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmReasons"));
    SetLabelCaption(QStringLiteral("Причины присвоения статуса"));
    // The column names must exist in the result of StatusReasonsSql: ReasonName is computed there,
    // the two codes come from the reason's own row.
    AddColumn(kReasonCode_StatusReason, kReasonCaption_StatusReason, ftString, 20);
    AddColumn(kReasonNameField, QStringLiteral("Текстовое описание"), ftString, 50);
    AddColumn(kExtReason_StatusReason, kReasonCaption_StatusReason, ftString, 30);
}

TStatusReasonList::~TStatusReasonList() = default;

void TStatusReasonList::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    // Passes a class, not an instance, so no dialog has to exist before a row is edited.
    SetEditDialogClass(DirectoryItemClassOf<TfrmStatusReason>());
    SetIDFieldName(QStringLiteral("spa_reason_id"));
}
