#include "directories/requisites/RequisiteEditRows.h"

#include "editing/controls/CodeEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TDBCodeEdit* MakeDictionaryEdit(const TDictionaryEditSpec& spec, QWidget* parent, QLineEdit*& nameEdit)
{
    auto* edit = new TDBCodeEdit(parent);
    const QString field = QString::fromUtf8(spec.field);
    edit->setObjectName(QStringLiteral("ed_") + field);
    edit->SetDataSource(nullptr, field);
    edit->SetMaxLength(spec.maxLength);
    edit->setMinimumWidth(120);
    edit->SetSQL({QString::fromUtf8(spec.sql)});
    edit->CaptionDialog = QString::fromUtf8(spec.dialogCaption);
    edit->Columns.FillUp();
    edit->SetCaptionCode(QString::fromUtf8(spec.codeCaption));
    edit->SetCaptionName(QString::fromUtf8(spec.nameCaption));
    edit->Columns.GetColumn(0).SetWidth(-spec.codeWidth);
    edit->Columns.GetColumn(1).SetWidth(-spec.nameWidth);
    nameEdit = new QLineEdit(parent);
    // The names run long (the issuers' are whole sentences).
    nameEdit->setMinimumWidth(280);
    edit->SetNameEdit(nameEdit);
    return edit;
}

void AddEditRow(QGridLayout& grid, const QString& caption, QWidget* edit, QWidget* beside)
{
    AddLabelledRow(grid, caption + QLatin1Char(':'), edit, beside);
}

QLabel* AddLabelledRow(QGridLayout& grid, const QString& labelText, QWidget* edit, QWidget* beside)
{
    // What stands beside the edits takes the room the dialog has.
    grid.setColumnStretch(2, 1);
    const int row = grid.rowCount();
    auto* label = new QLabel(labelText, edit->parentWidget());
    label->setBuddy(edit);
    grid.addWidget(label, row, 0);
    if (beside) {
        grid.addWidget(edit, row, 1);
        grid.addWidget(beside, row, 2);
    } else {
        grid.addWidget(edit, row, 1, 1, 2);
    }
    return label;
}
