#include "directories/editors/SimpleItemEdits.h"

#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/UpperCaseValidator.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QGridLayout>
#include <QLabel>

TkvbDBEdit* MakeItemEdit(QWidget* parent, const char* name, const QString& field, int maxLength, bool upperCase)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (upperCase)
        edit->setValidator(new TUpperCaseValidator(edit));
    return edit;
}

TDBCheckBox* MakeYesNoBox(QWidget* parent, const char* name, const char* field, const QString& caption)
{
    auto* box = new TDBCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setText(caption);
    box->SetDataSource(nullptr, QString::fromLatin1(field));
    box->ValueChecked = QStringLiteral("Y");
    box->ValueUnchecked = QStringLiteral("N");
    return box;
}

QLabel* AddItemRow(QGridLayout& grid, const QString& caption, QWidget* edit)
{
    return AddLabelledRow(grid, caption, edit);
}

void MarkItemEdits(TfrmDirectoryItemBase& editor)
{
    if (editor.InBatchSyntaxCheck())
        return;
    editor.Checks().MarkEdits(&editor, editor.ReadOnly());
}
