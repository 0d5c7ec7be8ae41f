#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Depository orders 16/2 and 16/3 (body order170) that settle a sale
// agreement: made from an accepted transit agreement of this workstation, or
// from an agreement of another trading system's database (ImportFromRTS.h).

// The values of one new order, each named after the column it fills. The
// moments are values, bound as such when the order is written.
struct TAgrFields
{
    QString contrag_c;    // orders: the participant code of the order
    QDate createdate;     // orders: the day of creation
    QDate execute_dt;     // orders: the day of execution
    QDateTime expirat_dt; // orders: the end of validity
    QString deal_num;     // order170: the deal (agreement) number
    QDate deal_date;      // order170: the deal's day
    QString con_code;     // order170: the counterparty
    QString sen_acc;      // order170: the payer's account
    QString rec_acc;      // order170: the receiver's account
    int pay_sum = 0;      // order170: the payment amount
    QString pay_curr;
    QString dep_acc_c;
    QString cor_acc_c;
    QString sec_c;
    QString cor_sec_c;
    QString add_info;
    QString base_on;
    QString deponent1;
    QString deponent2;
    QString sen_bic;
    QString rec_bic;
    QString sec_code;     // order_sec: the security
    int quantity = 0;     // order_sec: pieces
};

// Writes the order of the type ("16/2" or "16/3") from the fields inside the
// caller's transaction (it opens none): the next ORDER_NUM number, made free
// by appending "_1", "_2" ... while another order of today holds it; the
// documents row (EDIT), orders, order170 and order_sec rows and CREATEDOC.
// The type must have exactly one active descriptor, else "Тип поручения
// "<type>" в базе данных не зарегистрирован либо не активен." is raised
// before anything is written. Any failed statement fails the whole. Answers
// the new order's doc_id.
int CreateOrder170FromFields(const TAgrFields& fields, const QString& orderType);

// Makes the order that settles the agreement (a transit document whose current
// version has a sale agreement row): "16/2" when the seller's deponent code is
// the participant's own, else "16/3", with the bank details of sides C, B and
// S and the security's quantity in pieces. The order, its link AGR_ORD to the
// agreement and the agreement's move to TINPROGRESS are one transaction. A
// face-value quantity of a security without a face value warns and ends in
// silence (EAbort) with nothing written. Answers the order's doc_id.
int CreateOrderFromAgreement(int agreementDocId);

// A fraction rounded to the nearest whole number, a half to the even one.
int RoundHalfEven(double value);

// Installs the maker behind the document manager's port (AgreementOrders.h).
void InstallAgreementOrders();
