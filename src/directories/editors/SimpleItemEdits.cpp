/*
 * Thin helpers that create bound edits and check boxes, lay them out in labelled rows and have the
 * form's checks mark them.
 */
#include "directories/editors/SimpleItemEdits.h"

#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/UpperCaseValidator.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QGridLayout>
#include <QLabel>

TkvbDBEdit* MakeItemEdit(QWidget* parent, const char* name, const QString& field, int maxLength, bool upperCase)
{
    TkvbDBEdit* edit = PageBuilder::TextEdit(parent, QString::fromLatin1(name), field, maxLength);
    // The edit is the validator's parent, so Qt deletes the validator along with it.
    if (upperCase)
        edit->setValidator(new TUpperCaseValidator(edit));
    return edit;
}

TDBCheckBox* MakeYesNoBox(QWidget* parent, const char* name, const QString& field, const QString& caption)
{
    return PageBuilder::CheckBox(parent, QString::fromLatin1(name), caption, field, QStringLiteral("Y"),
                                 QStringLiteral("N"));
}

QLabel* AddItemRow(QGridLayout& grid, const QString& caption, QWidget* edit)
{
    return AddLabelledRow(grid, caption, edit);
}

void MarkItemEdits(TfrmDirectoryItemBase& editor)
{
    // During a batch syntax check the edits are left unmarked.
    if (editor.InBatchSyntaxCheck())
        return;
    // The editor passes itself as the container of the edits, along with its present read-only
    // state; call this again if that state changes.
    editor.Checks().MarkEdits(&editor, editor.ReadOnly());
}
