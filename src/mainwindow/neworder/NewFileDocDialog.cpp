/*
 * Shows the number, date and types that TNewFileDoc offers and passes the chosen type back to it.
 * The constructor builds the widgets, InitializeForm fills them, and leaving the type field
 * refreshes the name below it. UpdateEdit then creates the document, while CancelEdit has just the
 * number to return, as no rows exist yet.
 */
#include "mainwindow/neworder/NewFileDocDialog.h"

#include "editing/controls/CodeEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmNewFileDoc::TfrmNewFileDoc(QWidget* owner) : TfrmBaseDialog(owner)
{
    setWindowTitle(QStringLiteral("Подготовка прочего документа"));
    auto* form = new QFormLayout;
    ed_ORDER_T_ID = new TCodeEdit(this);
    ed_ORDER_T_ID->SetMaxLength(12);
    ed_ORDER_T_ID->DialogCaption = QStringLiteral("Файл");
    ed_ORDER_T_ID->Columns = {QStringLiteral("Тип"), QStringLiteral("Наименование")};
    ed_ORDER_T_ID->NotFoundText = QStringLiteral("Код не найден");
    form->addRow(QStringLiteral("Тип  документа"), ed_ORDER_T_ID);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    form->addRow(QString(), Memo1);
    ed_contr_d_id = new QLineEdit(this);
    ed_contr_d_id->setMaxLength(25);
    ed_contr_d_id->setReadOnly(true);
    form->addRow(QStringLiteral("Исходящий №"), ed_contr_d_id);
    ed_createdate = new QDateEdit(this);
    ed_createdate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ed_createdate->setReadOnly(true);
    ed_createdate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    form->addRow(QStringLiteral("Дата формирования"), ed_createdate);
    Body()->addLayout(form);
    // The window takes its size from its contents, so the user can't resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ed_ORDER_T_ID, &TCodeEdit::CodeExit, this, [this] { ShowTypeName(); });
    Prepare();
}

void TfrmNewFileDoc::InitializeForm()
{
    // Start comes first, because the number and date shown below are not set until it has run.
    FDoc.Start();
    ed_contr_d_id->setText(FDoc.Number());
    ed_createdate->setDate(FDoc.Date());
    ed_ORDER_T_ID->SetSQLText(TNewFileDoc::TypeListSql());
    ed_ORDER_T_ID->SetText(TNewFileDoc::FirstType());
    ShowTypeName();
}

void TfrmNewFileDoc::ShowTypeName()
{
    // An unknown code shows the not-found text, but an empty field leaves the memo blank, so a
    // user who has typed nothing sees no error.
    QString name;
    if (ed_ORDER_T_ID->Find(&name))
        Memo1->setPlainText(name);
    else
        Memo1->setPlainText(ed_ORDER_T_ID->Text().isEmpty() ? QString() : ed_ORDER_T_ID->NotFoundText);
}

void TfrmNewFileDoc::UpdateEdit()
{
    FDoc.Create(ed_ORDER_T_ID->Text());
}

void TfrmNewFileDoc::CancelEdit()
{
    FDoc.RollBackCount();
}
