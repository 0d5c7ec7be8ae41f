/*
 * Builds a small form with one labelled e-mail edit. The constructor makes the panel and finishes
 * with Prepare; SetDataSet later passes the rows to the base form and then marks the edits.
 */
#include "ownerlists/editor/EmailEdit.h"

#include "directories/editors/SimpleItemEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QVBoxLayout>

TfrmEmailEdit::TfrmEmailEdit(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmEmailEdit"));
    setWindowTitle(QStringLiteral("Электронная почта"));
    QWidget* panel = PageBuilder::GridPanel(pnBody, QStringLiteral("EmailPanel"));
    edEmail = PageBuilder::TextEdit(panel, QStringLiteral("edEmail"), QStringLiteral("email"), 80);
    // The cast relies on GridPanel giving its panel a grid layout; with another layout class it
    // would be undefined behaviour.
    PageBuilder::GridRow(*static_cast<QGridLayout*>(panel->layout()), QStringLiteral("Электронная почта"), edEmail);
    Body()->addWidget(panel);
    Body()->addStretch();
    resize(420, 110);
    Prepare();
}

void TfrmEmailEdit::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // No checks mark the edit: it follows the row's editability itself.
    MarkItemEdits(*this);
}
