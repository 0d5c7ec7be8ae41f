/*
 * Builds the rows of the requisite item editors. MakeDictionaryEdit turns a lookup specification
 * into a code edit and hands back the name edit through nameEdit; AddEditRow then places such a
 * pair, or a single edit, in the caller's grid by way of AddLabelledRow.
 */
#include "directories/requisites/RequisiteEditRows.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/PageBuilder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TDBCodeEdit* MakeDictionaryEdit(const TDictionaryEditSpec& spec, QWidget* parent, QLineEdit*& nameEdit)
{
    const QString field = QString::fromUtf8(spec.field);
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, QStringLiteral("ed_") + field, field, spec.maxLength);
    edit->setMinimumWidth(120);
    edit->SetSQL({QString::fromUtf8(spec.sql)});
    edit->CaptionDialog = QString::fromUtf8(spec.dialogCaption);
    edit->Columns.FillUp();
    edit->SetCaptionCode(QString::fromUtf8(spec.codeCaption));
    edit->SetCaptionName(QString::fromUtf8(spec.nameCaption));
    // The minus sign marks a width as per cent: the default 20 and 80 are passed as -20 and -80.
    // Column 0 is the statement's code, column 1 its name.
    edit->Columns.GetColumn(0).SetWidth(-spec.codeWidth);
    edit->Columns.GetColumn(1).SetWidth(-spec.nameWidth);
    // The names run long (the issuers' are whole sentences).
    nameEdit = PageBuilder::NameEdit(parent, QString(), edit, 280);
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
    return PageBuilder::GridRow(grid, labelText, edit, beside);
}
