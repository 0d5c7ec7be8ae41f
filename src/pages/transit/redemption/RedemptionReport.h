#pragma once

#include "core/text/Bcd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The dealer's report on unpaid bond payments, held in memory: the payments
// of the report, each with the owners who were not paid. Read from and
// written back wholesale to rd_payments and rd_owners of the document's
// current transit version. The owner classes here are the report's own and
// have nothing to do with the owner lists of corporate actions.
namespace RedemptionReport {

// One payment: an empty date is a null QDateTime, an empty type or reason an empty text.
struct TPaymentRec
{
    QDateTime cb_doc_date;   // "Фактическая дата выплаты"
    QString payment_type;    // "1", "2", "3" or empty
    QDateTime payment_date;  // "Плановая дата выплаты"
    QString state_reg_num;
    TBcd payment_per_bond;
    int coupon_number = 0;
    QString dealer_name;
    QString dealer_code;
    // The sum of the owners' amounts, set on every drawing and saving.
    TBcd pnonpayment_amount;
};

struct TOwnerRec
{
    QString owner_name;
    QString owner_code;
    QString inn;
    QString depo_account;
    qint64 sec_quantity = 0;
    TBcd payment_amount;
    QString remark; // "1" to "5" or empty
};

struct TOwnerItem
{
    TOwnerRec Owner;
};

using TOwnerCollection = std::vector<TOwnerItem>;

struct TPaymentItem
{
    TPaymentRec Payment;
    TOwnerCollection Owners;
};

// The payment types in their order ("1" is the first); the tree's and the dialog's wording.
QStringList PaymentTypeNames();
QStringList PaymentTypeChoices();
// The reasons of non-payment in their order ("1" is the first).
QStringList ReasonNames();

// The payment's line in the tree: "<reg.no> / <type name>", or the number
// alone when the type is not one of the types.
QString PaymentCaption(const TPaymentRec& payment);
// The sum of the owners' amounts, exact.
TBcd OwnersTotal(const TOwnerCollection& owners);

// The value of a combo index (0 is the first item): its number as text, empty for none.
QString CodeOfIndex(int index);
// The combo index of a stored code; -1 for none or an unknown one.
int IndexOfCode(const QString& code, int count);

// The texts of what is missing, each once, in the order first met.
QStringList CheckTexts(const std::vector<TPaymentItem>& payments);

// An amount typed in a dialog with "." or "," (or the locale's separator) and
// blanks; false on anything else.
bool ParseAmount(const QString& text, TBcd& value);

// The report of a transit version.
class TPaymentCollection
{
public:
    // Reads the payments and owners of the document's current transit version.
    void Initialize(int docId);
    // Reads those of the transit version.
    void Load(int tranzitDocId);
    // Writes the report in one transaction in place of what the version held,
    // payments and owners numbered from 1 in their order; a failure rolls
    // everything back, raises, and leaves the report as it is in memory.
    void SaveData();

    // A new payment at the end; its index.
    int AddPayment();
    // A new owner at the end of the payment; its index.
    int AddOwner(int parentIndex);
    // parentIndex -1: the payment at index (with its owners); else the owner
    // at index of the payment at parentIndex.
    void DelItem(int parentIndex, int index);
    // Every payment's total computed again from its owners.
    void Recalculate();

    int TranzitDocId() const { return FTranzitDocId; }
    std::vector<TPaymentItem>& Items() { return FItems; }
    const std::vector<TPaymentItem>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }

    bool Modified = false;
    bool ReadOnly = false;

private:
    int FTranzitDocId = 0;
    std::vector<TPaymentItem> FItems;
};

} // namespace RedemptionReport
