/*
 * Provides the two dialogs that edit one payment or one owner of the report. Both work alike: the
 * constructor builds the controls, Load() fills them from a record and locks or colours them, and
 * Store() writes them back. Neither dialog keeps a reference to the record, so the caller must
 * call Store() after OK for edits to take effect. Blank fields and zero or empty values stand for
 * each other in both directions, which lets the report's check find what was not filled in.
 */
#include "pages/transit/redemption/RedemptionDialogs.h"

#include "editing/controls/DateEdits.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/PageBuilder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using namespace RedemptionReport;

namespace {

// A length of 0 sets no limit of its own; it is used for amounts, whose validator bounds the text.
QLineEdit* LineEdit_RedemptionDialogs(QWidget* parent, const char* name, int length)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (length > 0)
        edit->setMaxLength(length);
    return edit;
}

// Digits only.
void DigitsOnly_RedemptionDialogs(QLineEdit* edit)
{
    // The validator is parented to the edit, which deletes it; setValidator() itself takes no
    // ownership.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
}

// At most 13 digits before the separator and 2 after it; "." and "," are both taken.
void AmountOnly_RedemptionDialogs(QLineEdit* edit)
{
    // Each part of the pattern is optional, so an empty text and an unfinished "12," can be typed.
    // Whether the text is an amount is decided by ParseAmount() in Store().
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,13}([.,]\\d{0,2})?")), edit));
}

TkvbDateEdit* DateEdit_RedemptionDialogs(QWidget* parent, const char* name)
{
    auto* edit = new TkvbDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Zero becomes an empty field instead of "0.00". Store() turns the empty field back into zero, so
// the value survives the round trip.
QString AmountText_RedemptionDialogs(const TBcd& value)
{
    if (value.isZero())
        return QString();
    QString text = value.toString(2);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A chosen day gets the time 00:00. An empty edit gives an invalid QDateTime, which CheckTexts()
// reports as missing and SaveData() stores as NULL.
QDateTime DateTimeOf_RedemptionDialogs(const TkvbDateEdit& edit)
{
    const QDate date = edit.Date();
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// Read-only: nothing typed, the combo disabled; otherwise the required edits painted.
void Lock_RedemptionDialogs(const QList<QLineEdit*>& edits, const QList<QLineEdit*>& required, QComboBox* combo,
                            bool readOnly)
{
    for (QLineEdit* edit : edits) {
        // Date edits come in the same list but manage their state through their own setters, so
        // they skip the plain colouring below.
        if (auto* date = qobject_cast<TkvbDateEdit*>(edit)) {
            date->SetReadOnly(readOnly);
            date->SetRequired(!readOnly && required.contains(edit));
            continue;
        }
        edit->setReadOnly(readOnly);
        // Read-only takes precedence over required: a locked field never gets the required colour.
        SetFieldBackground(*edit, readOnly              ? ReadOnlyFieldColour(*edit)
                                  : required.contains(edit) ? RequiredFieldColour()
                                                            : EditableFieldColour(*edit));
    }
    // QComboBox has no read-only mode, so it is disabled instead.
    combo->setEnabled(!readOnly);
}

} // namespace

// Builds empty controls; the values, locks and colours come with Load(), which must run before the
// dialog is shown.
Trd_PaymentsF::Trd_PaymentsF(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Trd_PaymentsF"));
    setWindowTitle(QStringLiteral("Информация о выплате"));
    edCbDocDate = DateEdit_RedemptionDialogs(pnBody, "edCbDocDate");
    cbPaymentType = new QComboBox(pnBody);
    cbPaymentType->setObjectName(QStringLiteral("cbPaymentType"));
    // The row order defines the stored code: the first row is code 1. Load() also needs the rows
    // in place, because it checks the code against their count.
    cbPaymentType->addItems(PaymentTypeChoices());
    edPaymentDate = DateEdit_RedemptionDialogs(pnBody, "edPaymentDate");
    edStateRegNum = LineEdit_RedemptionDialogs(pnBody, "edStateRegNum", 18);
    edPaymentPerBond = LineEdit_RedemptionDialogs(pnBody, "edPaymentPerBond", 0);
    AmountOnly_RedemptionDialogs(edPaymentPerBond);
    // Nine digits at most reach 999999999, which fits an int, so toInt() in Store() cannot
    // overflow.
    edCouponNumber = LineEdit_RedemptionDialogs(pnBody, "edCouponNumber", 9);
    DigitsOnly_RedemptionDialogs(edCouponNumber);
    edDealerName = LineEdit_RedemptionDialogs(pnBody, "edDealerName", 255);
    edDealerCode = LineEdit_RedemptionDialogs(pnBody, "edDealerCode", 16);
    auto* grid = new QGridLayout();
    PageBuilder::GridRow(*grid, QStringLiteral("Фактическая дата выплаты"), edCbDocDate);
    PageBuilder::GridRow(*grid, QStringLiteral("Тип выплаты"), cbPaymentType);
    PageBuilder::GridRow(*grid, QStringLiteral("Плановая дата выплаты"), edPaymentDate);
    PageBuilder::GridRow(*grid, QStringLiteral("Рег. номер выпуска"), edStateRegNum);
    PageBuilder::GridRow(*grid, QStringLiteral("Сумма выплаты"), edPaymentPerBond);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер купона или погашение \r\nчасти номинальной стоимости"),
                         edCouponNumber);
    PageBuilder::GridRow(*grid, QStringLiteral("Имя дилера"), edDealerName);
    PageBuilder::GridRow(*grid, QStringLiteral("Код дилера"), edDealerCode);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

Trd_PaymentsF::~Trd_PaymentsF() = default;

// The payment's pnonpayment_amount has no control here, because it is computed from the owners.
void Trd_PaymentsF::Load(const TPaymentRec& payment, bool readOnly)
{
    FReadOnly = readOnly;
    edCbDocDate->SetDate(payment.cb_doc_date.date());
    // An empty or unknown code gives index -1, which leaves the combo without a choice.
    cbPaymentType->setCurrentIndex(IndexOfCode(payment.payment_type, cbPaymentType->count()));
    edPaymentDate->SetDate(payment.payment_date.date());
    edStateRegNum->setText(payment.state_reg_num);
    edPaymentPerBond->setText(AmountText_RedemptionDialogs(payment.payment_per_bond));
    edCouponNumber->setText(payment.coupon_number ? QString::number(payment.coupon_number) : QString());
    edDealerName->setText(payment.dealer_name);
    edDealerCode->setText(payment.dealer_code);
    const QList<QLineEdit*> edits{edCbDocDate,    edPaymentDate,  edStateRegNum, edPaymentPerBond,
                                  edCouponNumber, edDealerName,   edDealerCode};
    // The coupon number is the one edit left out of the required list, in line with CheckTexts(),
    // which does not ask for it.
    Lock_RedemptionDialogs(edits, {edCbDocDate, edPaymentDate, edStateRegNum, edPaymentPerBond, edDealerName, edDealerCode},
                           cbPaymentType, readOnly);
}

// Fields without a control, such as pnonpayment_amount, keep their values in the record.
void Trd_PaymentsF::Store(TPaymentRec& payment) const
{
    payment.cb_doc_date = DateTimeOf_RedemptionDialogs(*edCbDocDate);
    // No choice is stored as an empty code, which the report's check then reports.
    payment.payment_type = CodeOfIndex(cbPaymentType->currentIndex());
    payment.payment_date = DateTimeOf_RedemptionDialogs(*edPaymentDate);
    payment.state_reg_num = edStateRegNum->text();
    payment.dealer_name = edDealerName->text();
    payment.dealer_code = edDealerCode->text();
    // The amount and the coupon are read together: a bad amount leaves both 0.
    payment.payment_per_bond = TBcd();
    payment.coupon_number = 0;
    TBcd amount;
    if (!ParseAmount(edPaymentPerBond->text(), amount))
        return;
    payment.payment_per_bond = amount;
    // An empty coupon field converts to 0, the value that Load() shows as blank.
    payment.coupon_number = edCouponNumber->text().toInt();
}

// Built like the payment dialog, with the reasons for non-payment as the combo's rows; their order
// gives the codes stored in remark.
Trd_OwnersF::Trd_OwnersF(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Trd_OwnersF"));
    setWindowTitle(QStringLiteral("Информация по владельцу ценных бумаг"));
    edOwnerName = LineEdit_RedemptionDialogs(pnBody, "edOwnerName", 255);
    edOwnerCode = LineEdit_RedemptionDialogs(pnBody, "edOwnerCode", 12);
    edInn = LineEdit_RedemptionDialogs(pnBody, "edInn", 12);
    DigitsOnly_RedemptionDialogs(edInn);
    edDepoAccount = LineEdit_RedemptionDialogs(pnBody, "edDepoAccount", 12);
    // Eighteen digits at most stay below the qint64 limit of 9223372036854775807, so the
    // conversion in Store() cannot overflow.
    edSecQuantity = LineEdit_RedemptionDialogs(pnBody, "edSecQuantity", 18);
    DigitsOnly_RedemptionDialogs(edSecQuantity);
    edPaymentAmount = LineEdit_RedemptionDialogs(pnBody, "edPaymentAmount", 0);
    AmountOnly_RedemptionDialogs(edPaymentAmount);
    cbRemark = new QComboBox(pnBody);
    cbRemark->setObjectName(QStringLiteral("cbRemark"));
    cbRemark->addItems(ReasonNames());
    auto* grid = new QGridLayout();
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование"), edOwnerName);
    PageBuilder::GridRow(*grid, QStringLiteral("Регистрационный код"), edOwnerCode);
    PageBuilder::GridRow(*grid, QStringLiteral("ИНН"), edInn);
    PageBuilder::GridRow(*grid, QStringLiteral("Счет депо"), edDepoAccount);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество ЦБ"), edSecQuantity);
    PageBuilder::GridRow(*grid, QStringLiteral("Сумма к выплате"), edPaymentAmount);
    PageBuilder::GridRow(*grid, QStringLiteral("Код выплаты"), cbRemark);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

Trd_OwnersF::~Trd_OwnersF() = default;

// A zero quantity or amount is shown as a blank field, and a remark outside the known codes
// selects nothing.
void Trd_OwnersF::Load(const TOwnerRec& owner, bool readOnly)
{
    FReadOnly = readOnly;
    edOwnerName->setText(owner.owner_name);
    edOwnerCode->setText(owner.owner_code);
    edInn->setText(owner.inn);
    edDepoAccount->setText(owner.depo_account);
    edSecQuantity->setText(owner.sec_quantity ? QString::number(owner.sec_quantity) : QString());
    edPaymentAmount->setText(AmountText_RedemptionDialogs(owner.payment_amount));
    cbRemark->setCurrentIndex(IndexOfCode(owner.remark, cbRemark->count()));
    // The INN is editable but not marked as required, and CheckTexts() does not demand it either.
    Lock_RedemptionDialogs({edOwnerName, edOwnerCode, edInn, edDepoAccount, edSecQuantity, edPaymentAmount},
                           {edOwnerName, edOwnerCode, edDepoAccount, edSecQuantity, edPaymentAmount}, cbRemark, readOnly);
}

// Writes all the owner's fields. Quantity and amount are converted separately, so a bad value in
// one does not clear the other.
void Trd_OwnersF::Store(TOwnerRec& owner) const
{
    owner.owner_name = edOwnerName->text();
    owner.owner_code = edOwnerCode->text();
    owner.inn = edInn->text();
    owner.depo_account = edDepoAccount->text();
    owner.remark = CodeOfIndex(cbRemark->currentIndex());
    bool ok = false;
    const qint64 quantity = edSecQuantity->text().toLongLong(&ok);
    // An empty field fails the conversion and gives 0, which CheckTexts() treats as not filled in.
    owner.sec_quantity = ok ? quantity : 0;
    TBcd amount;
    owner.payment_amount = ParseAmount(edPaymentAmount->text(), amount) ? amount : TBcd();
}
