/*
 * Keeps the dealer's report in memory as a list of payments with their owners, and moves it
 * between that list and the tables rd_payments and rd_owners. Load() folds the rows of one joined
 * query into the two levels; the add and delete methods change the list without touching the
 * database; SaveData() replaces the document's stored rows in one transaction. The free functions
 * translate codes, captions and amounts for the page and its dialogs and check that required
 * fields are filled. Row ids are not kept in memory: the order in the list decides them at each
 * save.
 */
#include "pages/transit/redemption/RedemptionReport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "documents/transit/TranzitUtils.h"

#include <QLocale>

#include <memory>

namespace RedemptionReport {

namespace {

// The position is the code: payment_type "1" is the first entry. The choices below must keep the
// same order, and reordering would change the meaning of codes already stored.
const char* const kPaymentTypeNames_Redemption[] = {"Выплата купонного дохода", "Погашение",
                                                    "Погашение части номинальной стоимости"};
const char* const kPaymentTypeChoices_Redemption[] = {"выплата купонного дохода", "погашение",
                                                      "погашение части номинальной стоимости"};
// An owner's remark holds the position in this list plus one, so "2" is the second reason. A new
// reason belongs at the end.
const char* const kReasons_Redemption[] = {
    "не выплачивается, отсутствие счета Дилера в расчетном центре ОРЦБ",
    "не выплачивается, арестовано",
    "не выплачивается, инвестор не предоставил доверенность",
    "не выплачивается, с Дилером расторгнут договор на выполнение функций Дилера",
    "не выплачивается, с Дилером приостановлен договор на выполнение функций Дилера",
};

// The array size is deduced, so a list can grow without a count to maintain.
template <std::size_t N>
QStringList Texts_Redemption(const char* const (&texts)[N])
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// The stored double as the exact decimal it was written as (two decimals at most).
TBcd AmountOf_Redemption(const TField& field)
{
    // NULL becomes zero, which CheckTexts() treats as not filled in for the amounts it checks.
    return field.IsNull() ? TBcd() : TBcd::fromDouble(field.AsFloat());
}

QDateTime DateOf_Redemption(const TField& field)
{
    return field.IsNull() ? QDateTime() : field.AsDateTime();
}

// A date bound as it is, an empty one as NULL.
QVariant DateValue_Redemption(const QDateTime& date)
{
    // The NULL still carries the date-time type, to match the ftDateTime of its parameter.
    return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDateTime));
}

// Returns one row per owner with the payment's columns repeated: three owners give three rows. The
// left join keeps a payment without owners, with owner_id NULL. Load() relies on the order by
// payment_id to find where a payment begins.
const char kLoadSql_Redemption[] =
    "select p.payment_id as payment_id, o.owner_id as owner_id, p.cb_doc_date, p.payment_type, p.payment_date, "
    "p.state_reg_num, p.payment_per_bond, p.coupon_number, p.pnonpayment_amount, p.dealer_name, p.dealer_code, "
    "o.owner_name, o.owner_code, o.inn, o.depo_account, o.sec_quantity, o.payment_amount, o.remark "
    "from tranzit_docs td inner join (rd_payments p left join rd_owners o on p.payment_id = o.payment_id "
    "and p.tranzit_doc_id = o.tranzit_doc_id) on td.tranzit_doc_id = p.tranzit_doc_id "
    "where td.tranzit_doc_id = :P0 order by p.payment_id, o.owner_id";

// Amounts go in as decimal text, whatever the locale, and are stored as they were computed.
const char kInsertPayment_Redemption[] =
    "insert into rd_payments (tranzit_doc_id, payment_id, cb_doc_date, payment_type, payment_date, state_reg_num, "
    "payment_per_bond, coupon_number, pnonpayment_amount, dealer_name, dealer_code) values (:P0, :P1, :P2, :P3, :P4, "
    ":P5, cast(:P6 as numeric), :P7, cast(:P8 as numeric), :P9, :P10)";
const char kInsertOwner_Redemption[] =
    "insert into rd_owners (tranzit_doc_id, payment_id, owner_id, owner_name, owner_code, inn, depo_account, "
    "sec_quantity, payment_amount, remark) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, cast(:P8 as numeric), :P9)";

} // namespace

QStringList PaymentTypeNames()
{
    return Texts_Redemption(kPaymentTypeNames_Redemption);
}

QStringList PaymentTypeChoices()
{
    return Texts_Redemption(kPaymentTypeChoices_Redemption);
}

QStringList ReasonNames()
{
    return Texts_Redemption(kReasons_Redemption);
}

// Type "2" with number "4-01" gives "4-01 / Погашение". An empty, non-numeric or out-of-range type
// leaves just the registration number.
QString PaymentCaption(const TPaymentRec& payment)
{
    bool ok = false;
    const int type = payment.payment_type.trimmed().toInt(&ok);
    const QStringList names = PaymentTypeNames();
    if (!ok || type < 1 || type > names.size())
        return payment.state_reg_num;
    return payment.state_reg_num + QStringLiteral(" / ") + names.at(type - 1);
}

// A payment without owners totals zero.
TBcd OwnersTotal(const TOwnerCollection& owners)
{
    TBcd total;
    for (const TOwnerItem& owner : owners)
        total += owner.Owner.payment_amount;
    return total;
}

// Codes start at 1 and rows at 0: row 0 gives "1". No selection, -1, gives an empty code.
// IndexOfCode() is the reverse.
QString CodeOfIndex(int index)
{
    return index < 0 ? QString() : QString::number(index + 1);
}

// With three rows, " 2 " gives 1, while "4", "0" and an empty code give -1, the combo's value for
// no selection.
int IndexOfCode(const QString& code, int count)
{
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    return ok && value >= 1 && value <= count ? value - 1 : -1;
}

// Collects the messages for empty required fields in the order they are first met. A payment
// without owners raises no message about owners.
QStringList CheckTexts(const std::vector<TPaymentItem>& payments)
{
    QStringList texts;
    const auto report = [&texts](bool missing, const char* text) {
        const QString message = QString::fromUtf8(text);
        // A message is listed once for the whole report: two payments without a dealer code give a
        // single line.
        if (missing && !texts.contains(message))
            texts << message;
    };
    for (const TPaymentItem& item : payments) {
        const TPaymentRec& p = item.Payment;
        report(p.payment_type.trimmed().isEmpty(), "Поле Тип выплаты обязательно для заполнения");
        report(!p.payment_date.isValid(), "Поле Плановая дата выплаты обязательно для заполнения");
        report(!p.cb_doc_date.isValid(), "Поле Фактическая дата выплаты обязательно для заполнения");
        report(p.state_reg_num.trimmed().isEmpty(), "Поле Рег. номер обязательно для заполнения");
        report(p.payment_per_bond.isZero(), "Поле Сумма выплаты на одну облигацию обязательно для заполнения");
        report(p.dealer_name.trimmed().isEmpty(), "Поле Наименование дилера обязательно для заполнения");
        report(p.dealer_code.trimmed().isEmpty(), "Поле Код дилера обязательно для заполнения");
        for (const TOwnerItem& owner : item.Owners) {
            const TOwnerRec& o = owner.Owner;
            report(o.owner_name.trimmed().isEmpty(), "Поле Наименование владельца облигаций обязательно для заполнения");
            report(o.owner_code.trimmed().isEmpty(), "Поле Код владельца облигаций обязательно для заполнения");
            report(o.depo_account.trimmed().isEmpty(), "Поле Счет депо владельца облигаций обязательно для заполнения");
            report(o.sec_quantity == 0, "Поле Количество облигаций обязательно для заполнения");
            report(o.payment_amount.isZero(), "Поле Сумма к выплате обязательно для заполнения");
            report(o.remark.trimmed().isEmpty(), "Поле Код выплаты обязательно для заполнения");
        }
    }
    return texts;
}

// Where the locale uses a comma, "1 234,50" loses its space and becomes "1234.50" before
// conversion. On failure value is left untouched and false is returned.
bool ParseAmount(const QString& text, TBcd& value)
{
    QString plain = text;
    // The no-break space is removed as well, since some locales group digits with it.
    plain.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        plain.replace(separator, QStringLiteral("."));
    // A comma is taken as the separator even where the locale uses a dot, as the dialogs'
    // validator lets both be typed.
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const TBcd parsed = TBcd::fromString(plain, &ok);
    // An empty text is refused explicitly, so a blank field counts as no amount, whatever the
    // conversion says of it.
    if (!ok || plain.isEmpty())
        return false;
    value = parsed;
    return true;
}

// The rows are stored under the transit document's id, not the id passed in, so it is translated
// first.
void TPaymentCollection::Initialize(int docId)
{
    Load(GetCurrentTranzitDocId(docId));
}

// Replaces the whole content of the collection. The id is remembered because SaveData() writes
// back under it.
void TPaymentCollection::Load(int tranzitDocId)
{
    FTranzitDocId = tranzitDocId;
    Modified = false;
    // Emptied before the query, so reloading does not append to the earlier document's payments.
    FItems.clear();
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QString::fromLatin1(kLoadSql_Redemption), {tranzitDocId}, {ftInteger});
    bool first = true;
    int paymentId = 0;
    for (; !rows->Eof(); rows->Next()) {
        const int id = rows->FieldByName(QStringLiteral("payment_id")).AsInteger();
        // A change of payment_id opens a new payment; the flag makes the first row do so even if
        // its id is 0. Rows (1, 1), (1, 2), (2, NULL) give a payment with two owners and one with
        // none.
        if (first || id != paymentId) {
            first = false;
            paymentId = id;
            TPaymentItem item;
            TPaymentRec& p = item.Payment;
            p.cb_doc_date = DateOf_Redemption(rows->FieldByName(QStringLiteral("cb_doc_date")));
            p.payment_type = rows->FieldByName(QStringLiteral("payment_type")).AsString().trimmed();
            p.payment_date = DateOf_Redemption(rows->FieldByName(QStringLiteral("payment_date")));
            p.state_reg_num = rows->FieldByName(QStringLiteral("state_reg_num")).AsString();
            p.payment_per_bond = AmountOf_Redemption(rows->FieldByName(QStringLiteral("payment_per_bond")));
            p.coupon_number = rows->FieldByName(QStringLiteral("coupon_number")).AsInteger();
            p.pnonpayment_amount = AmountOf_Redemption(rows->FieldByName(QStringLiteral("pnonpayment_amount")));
            p.dealer_name = rows->FieldByName(QStringLiteral("dealer_name")).AsString();
            p.dealer_code = rows->FieldByName(QStringLiteral("dealer_code")).AsString();
            FItems.push_back(std::move(item));
        }
        // A payment stored without owners comes as one row without an owner: it has none.
        if (rows->FieldByName(QStringLiteral("owner_id")).IsNull())
            continue;
        TOwnerItem owner;
        TOwnerRec& o = owner.Owner;
        o.owner_name = rows->FieldByName(QStringLiteral("owner_name")).AsString();
        o.owner_code = rows->FieldByName(QStringLiteral("owner_code")).AsString();
        o.inn = rows->FieldByName(QStringLiteral("inn")).AsString();
        o.depo_account = rows->FieldByName(QStringLiteral("depo_account")).AsString();
        o.sec_quantity = rows->FieldByName(QStringLiteral("sec_quantity")).AsLargeInt();
        o.payment_amount = AmountOf_Redemption(rows->FieldByName(QStringLiteral("payment_amount")));
        o.remark = rows->FieldByName(QStringLiteral("remark")).AsString().trimmed();
        // The rows are ordered by payment, so the last payment in the list is the one this owner
        // belongs to.
        FItems.back().Owners.push_back(std::move(owner));
    }
}

// Overwrites the totals, including those read from the database: owners with 100.50 and 20.25 give
// 120.75. Called before drawing and before saving.
void TPaymentCollection::Recalculate()
{
    for (TPaymentItem& item : FItems)
        item.Payment.pnonpayment_amount = OwnersTotal(item.Owners);
}

// Deletes the document's rows and inserts the list anew, so added, changed and removed entries
// need no separate tracking. An id of 0 or less is refused before anything is deleted.
void TPaymentCollection::SaveData()
{
    if (FTranzitDocId <= 0)
        throw Exception(QStringLiteral("Не определена текущая версия транзитного документа"));
    Recalculate();
    InThreadTransaction([this] {
        // Owners go before their payments, so no owner row is left without its payment between the
        // two statements.
        ExecParamSQL(QStringLiteral("delete from rd_owners where tranzit_doc_id = :P0"), {FTranzitDocId}, {ftInteger});
        ExecParamSQL(QStringLiteral("delete from rd_payments where tranzit_doc_id = :P0"), {FTranzitDocId}, {ftInteger});
        int paymentId = 0;
        for (const TPaymentItem& item : FItems) {
            // Ids are given afresh from 1 in list order: once the second of three payments is
            // deleted, the former third is saved as 2. Its owners get the same new payment_id.
            ++paymentId;
            const TPaymentRec& p = item.Payment;
            // Values and types are matched by position with :P0 to :P10 of the statement, so a new
            // column has to be added in all three places.
            ExecParamSQL(QString::fromLatin1(kInsertPayment_Redemption),
                         {FTranzitDocId, paymentId, DateValue_Redemption(p.cb_doc_date), p.payment_type,
                          DateValue_Redemption(p.payment_date), p.state_reg_num, p.payment_per_bond.toString(2),
                          p.coupon_number, p.pnonpayment_amount.toString(2), p.dealer_name, p.dealer_code},
                         {ftInteger, ftInteger, ftDateTime, ftString, ftDateTime, ftString, ftString, ftInteger, ftString,
                          ftString, ftString});
            // Owner numbers restart at 1 within each payment, so an owner is identified together
            // with its payment_id.
            int ownerId = 0;
            for (const TOwnerItem& owner : item.Owners) {
                ++ownerId;
                const TOwnerRec& o = owner.Owner;
                ExecParamSQL(QString::fromLatin1(kInsertOwner_Redemption),
                             {FTranzitDocId, paymentId, ownerId, o.owner_name, o.owner_code, o.inn, o.depo_account,
                              o.sec_quantity, o.payment_amount.toString(2), o.remark},
                             {ftInteger, ftInteger, ftInteger, ftString, ftString, ftString, ftString, ftLargeint,
                              ftString, ftString});
            }
        }
    });
    // Reached after the transaction has returned; an exception from it skips this line and the
    // report still counts as modified.
    Modified = false;
}

// Appends a blank payment and returns its index. Modified is left to the caller, which sets it
// once the dialog is accepted.
int TPaymentCollection::AddPayment()
{
    FItems.emplace_back();
    return Count() - 1;
}

// Adds to the end of the payment's owners. at() throws for a payment that does not exist.
int TPaymentCollection::AddOwner(int parentIndex)
{
    TOwnerCollection& owners = FItems.at(std::size_t(parentIndex)).Owners;
    owners.emplace_back();
    return int(owners.size()) - 1;
}

// A negative parentIndex means index names a payment, which goes together with its owners;
// otherwise index names an owner of that payment. The index must be that of an existing entry, as
// erase() does not check it.
void TPaymentCollection::DelItem(int parentIndex, int index)
{
    if (parentIndex < 0) {
        FItems.erase(FItems.begin() + index);
        return;
    }
    TOwnerCollection& owners = FItems.at(std::size_t(parentIndex)).Owners;
    owners.erase(owners.begin() + index);
}

} // namespace RedemptionReport
