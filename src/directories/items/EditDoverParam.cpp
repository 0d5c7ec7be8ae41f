/*
 * Asks for the number and the two dates of a power of attorney in a modal dialog. EditDoverParams
 * fills the edits, runs the form and copies the values back only after it was accepted. OK goes
 * through btOkClick, which has DoverOkStep choose between warning, asking and closing; that choice
 * depends on its arguments alone and needs no window.
 */
#include "directories/items/EditDoverParam.h"

#include "core/MsgDialogs.h"
#include "editing/controls/DateEdits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString sDoverAllEmpty = QStringLiteral(
    "Хотя бы одно из полей «Номер доверенности», «Дата выдачи доверенности», \r«Дата окончания срока действия "
    "доверенности» должно быть заполнено!");
const QString sDoverNoEndDate = QStringLiteral(
    "Не введена «Дата окончания срока действия доверенности». \rКонтроль на окончание действия доверенности будет "
    "невозможен! Исправить?");

TDoverOkStep DoverOkStep(const QString& number, bool dateEmpty, bool endDateEmpty)
{
    // This test must come first, since the next one is also true when everything is empty. A
    // number of blanks with no dates gives WarnAllEmpty, "12" with no dates gives AskEndDate, and
    // an end date alone gives Close.
    if (number.trimmed().isEmpty() && dateEmpty && endDateEmpty)
        return TDoverOkStep::WarnAllEmpty;
    if (endDateEmpty)
        return TDoverOkStep::AskEndDate;
    return TDoverOkStep::Close;
}

TfrmEditDoverParam::TfrmEditDoverParam(QWidget* parent) : TAbstract_Form(parent)
{
    setObjectName(QStringLiteral("frmEditDoverParam"));
    setWindowTitle(QStringLiteral("Параметры доверенности"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edDoverNum = new QLineEdit(this);
    edDoverNum->setObjectName(QStringLiteral("edDoverNum"));
    edDoverDate = new TkvbDateEdit(this);
    edDoverDate->setObjectName(QStringLiteral("edDoverDate"));
    edDoverEndDate = new TkvbDateEdit(this);
    edDoverEndDate->setObjectName(QStringLiteral("edDoverEndDate"));
    // The counter moves on only after the edit is placed, so a label and its edit share a row.
    int row = 0;
    for (const auto& [caption, edit] :
         {std::pair<QString, QWidget*>{QStringLiteral("Номер доверенности"), edDoverNum},
          {QStringLiteral("Дата выдачи доверенности"), edDoverDate},
          {QStringLiteral("Дата окончания срока \r\nдействия доверенности"), edDoverEndDate}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // Connected to the check and not to accept(), so the button cannot close the dialog past it;
    // Cancel rejects without any check.
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEditDoverParam::~TfrmEditDoverParam() = default;

void TfrmEditDoverParam::btOkClick()
{
    switch (DoverOkStep(edDoverNum->text(), edDoverDate->IsEmpty(), edDoverEndDate->IsEmpty())) {
    case TDoverOkStep::WarnAllEmpty:
        MsgWarning(sDoverAllEmpty, edDoverNum);
        edDoverNum->setFocus();
        return;
    case TDoverOkStep::AskEndDate:
        // Agreeing to correct the date returns before accept(). Otherwise the break leads to
        // accept(), so a missing end date is permitted.
        if (MsgYesNo(sDoverNoEndDate, edDoverEndDate, MB_YESNO | MB_ICONQUESTION)) {
            edDoverEndDate->setFocus();
            return;
        }
        break;
    case TDoverOkStep::Close:
        break;
    }
    accept();
}

bool EditDoverParams(QString& number, QDate& date, QDate& endDate)
{
    TfrmEditDoverParam form;
    form.edDoverNum->setText(number);
    form.edDoverDate->SetDate(date);
    form.edDoverEndDate->SetDate(endDate);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The number is copied as typed: DoverOkStep trims only for its test, so blanks around the
    // number remain.
    number = form.edDoverNum->text();
    date = form.edDoverDate->Date();
    endDate = form.edDoverEndDate->Date();
    return true;
}
