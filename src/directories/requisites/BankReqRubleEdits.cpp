/*
 * Builds the edits of the rouble requisites, lays them out and checks them for the frames that
 * share them. BuildRubleRequisiteEdits fills the caller's TRubleRequisiteEdits and has to run
 * before CheckRuble810 and CheckInnLength, which read the edits from it.
 * DeclareRubleRequisiteChecks registers checks with the frame by field name. The two Check
 * functions apply the rules of BankRequisiteRules at once, put errors into the order syntax
 * checker's list against the edit concerned, and answer whether the values passed.
 */
#include "directories/requisites/BankReqRubleEdits.h"

#include "directories/requisites/BankRequisiteRules.h"
#include "directories/requisites/CustomBankRequisition.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Trimming makes an edit with only blanks count as empty and keeps outer blanks out of the length
// rules.
QString EditText(const QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

} // namespace

// The structure only points to the edits: placing them in the frame's grid makes them the frame's
// children, and Qt deletes them with it. Without the payment code edPaymentCode is not assigned,
// so it keeps its default null.
void BuildRubleRequisiteEdits(QWidget& frame, TRubleRequisiteEdits& e, bool withPaymentCode)
{
    e.edBankName = PageBuilder::TextEdit(&frame, QStringLiteral("edBankName"), QStringLiteral("bank_name"), 0);
    e.edBankCity = PageBuilder::TextEdit(&frame, QStringLiteral("edBankCity"), QStringLiteral("bank_city"), 35);
    e.edBankBIC = PageBuilder::TextEdit(&frame, QStringLiteral("edBankBIC"), QStringLiteral("bank_bic"), 0);
    e.edBankCorr = PageBuilder::TextEdit(&frame, QStringLiteral("edBankCorr"), QStringLiteral("bank_corr"), 20);
    e.edINN = PageBuilder::TextEdit(&frame, QStringLiteral("edINN"), QStringLiteral("INN"), 0);
    e.edPayName = PageBuilder::TextEdit(&frame, QStringLiteral("edPayName"), QStringLiteral("pay_name"), 0);
    e.edPayAccoun = PageBuilder::TextEdit(&frame, QStringLiteral("edPayAccoun"), QStringLiteral("pay_accoun"), 20);
    e.edKpp = PageBuilder::TextEdit(&frame, QStringLiteral("edKpp"), QStringLiteral("kpp"), 9);
    e.edAddition = PageBuilder::TextEdit(&frame, QStringLiteral("edAddition"), QStringLiteral("addition"), 70);
    if (withPaymentCode)
        e.edPaymentCode = PageBuilder::TextEdit(&frame, QStringLiteral("edPaymentCode"), QStringLiteral("payment_code"),
                                                kPaymentCodeLength);
    // Only the two accounts are filtered while typing. The digits of the INN are left to the
    // ctOnlyNumerals check.
    InstallNumericKeyFilter(e.edBankCorr);
    InstallNumericKeyFilter(e.edPayAccoun);

    // Becomes the frame's own layout, so the frame must not have one already.
    auto* grid = new QGridLayout(&frame);
    // The edits stand in columns 1 and 3 and share the spare width; the captions in columns 0 and
    // 2 get none of it.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
    const auto wide = [&](const QString& caption, TkvbDBEdit* edit) {
        grid->addWidget(PageBuilder::LinedCaption(&frame, caption, edit), row, 0);
        // The row advances only here, after the caption has used it, so that caption and edit
        // share a row. The edit spans columns 1 to 3.
        grid->addWidget(edit, row++, 1, 1, 3);
    };
    const auto pair = [&](const QString& caption1, TkvbDBEdit* edit1, const QString& caption2, TkvbDBEdit* edit2) {
        grid->addWidget(PageBuilder::LinedCaption(&frame, caption1, edit1), row, 0);
        grid->addWidget(edit1, row, 1);
        // A null second edit leaves the right half of the row empty. The correspondent account
        // uses this, and so does the recipient's account in a frame without the payment code.
        if (edit2) {
            grid->addWidget(PageBuilder::LinedCaption(&frame, caption2, edit2), row, 2);
            grid->addWidget(edit2, row, 3);
        }
        ++row;
    };
    // The account captions have a second line under the first.
    const auto account = [&](const QString& second, TkvbDBEdit* edit, const QString& caption2, TkvbDBEdit* edit2) {
        pair(QStringLiteral("Сч. №\r\n") + second, edit, caption2, edit2);
    };
    wide(QStringLiteral("Банк \r\nполучателя"), e.edBankName);
    pair(QStringLiteral("Город банка\r\nполучателя"), e.edBankCity, QStringLiteral("БИК"), e.edBankBIC);
    account(QStringLiteral("корреспондентский"), e.edBankCorr, QString(), nullptr);
    pair(QStringLiteral("ИНН\r\n(получателя)"), e.edINN, QStringLiteral("КПП\r\n(получателя)"), e.edKpp);
    wide(QStringLiteral("Получатель"), e.edPayName);
    account(QStringLiteral("получателя"), e.edPayAccoun, QStringLiteral("Код"), e.edPaymentCode);
    wide(QStringLiteral("Необходимое дополнение в назначение пла-\r\nтежа  (например, инф. о пластиковой карте)"),
         e.edAddition);
    // After seven rows, row is 7, an empty row that takes the spare height and keeps the edits
    // together at the top.
    grid->setRowStretch(row, 1);
}

// The checks find their fields by name, so a field renamed in BuildRubleRequisiteEdits has to be
// renamed here. The INN can get two checks: required only with mustCheckINN, digits in either
// case.
void DeclareRubleRequisiteChecks(TFrameBaseTypeF& frame, bool mustCheckINN)
{
    frame.AddCheck(QStringLiteral("bank_name"), QStringLiteral("Банк получателя"), ctRequired);
    frame.AddCheck(QStringLiteral("bank_city"), QStringLiteral("Город банка получателя"), ctRequired);
    frame.AddCheck(QStringLiteral("bank_bic"), QStringLiteral("БИК"), ctRequired);
    frame.AddCheck(QStringLiteral("bank_corr"), QStringLiteral("Сч.№"), ctRequired);
    frame.AddCheck(QStringLiteral("pay_accoun"), QStringLiteral("Сч.№"), ctRequired);
    if (mustCheckINN)
        frame.AddCheck(QStringLiteral("inn"), QStringLiteral("ИНН"), ctRequired);
    frame.AddCheck(QStringLiteral("pay_name"), QStringLiteral("Получатель"), ctRequired);
    frame.AddCheck(QStringLiteral("inn"), QStringLiteral("ИНН"), ctOnlyNumerals);
    // The length 9 repeats the limit given to the KPP edit.
    frame.Checks().AddCheck(QStringLiteral("kpp"), QStringLiteral("КПП"), 9);
}

bool CheckRuble810(const TRubleRequisiteEdits& e)
{
    bool result = true;
    // The loop goes on after an error, so two wrong accounts give two entries in one pass.
    for (TkvbDBEdit* edit : {e.edBankCorr, e.edPayAccoun}) {
        // An account that is empty, not of 20 characters or all zeros brings no error here, as
        // Ruble810Error does not judge it.
        const QString error = Ruble810Error(EditText(edit));
        if (!error.isEmpty()) {
            OrderSyntaxChecker().AddErrorInList(etError, error, kNoPage, edit);
            result = false;
        }
    }
    return result;
}

bool CheckInnLength(const TRubleRequisiteEdits& e)
{
    // An empty INN passes; whether one is needed is declared in DeclareRubleRequisiteChecks.
    if (IsInnLengthValid(EditText(e.edINN)))
        return true;
    OrderSyntaxChecker().AddErrorInList(etError, InnLengthError(), kNoPage, e.edINN);
    return false;
}
