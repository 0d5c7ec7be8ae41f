/*
 * Makes an order of type 16/2 or 16/3 from the current version of an agreement and links the two
 * documents. CreateOrderFromAgreement first gathers the agreement's fields, bank details and
 * quantity into a TAgrFields, and refuses an unusable agreement before anything is written. Then,
 * in one transaction, CreateOrder170FromFields writes the document with its order rows and change
 * log entry, the relation is added and the agreement's status changes. InstallAgreementOrders
 * makes this available through the documents' port.
 */
#include "import/AgreementOrders.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/ports/AgreementOrders.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"

#include <cmath>
#include <memory>

namespace {

const char kDepository[] = "KVB000000000";

QDateTime StartOf(const QDate& day)
{
    // An invalid day stays an invalid moment, so a missing date is passed on as missing.
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

// The one active descriptor of the type. An order written under none, or
// under one picked from several, would be shown and sent by the wrong page.
int SingleActiveDescriptor(const QString& orderType)
{
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select order_desc_id from order_descriptors "
                                      "where order_type_id = :P0 and isactive = 'Y'"),
                       {orderType});
    if (rows->RecordCount() != 1)
        throw Exception(
            QStringLiteral("Тип поручения \"%1\" в базе данных не зарегистрирован либо не активен.").arg(orderType));
    return rows->FieldByName(QStringLiteral("order_desc_id")).AsInteger();
}

// The next order number that no order of the day holds yet: N, N_1, N_1_2 ...
QString FreeOrderNumber(const QDate& today)
{
    // The counter is asked once; after that only suffixes are added, each to the number already
    // extended: 15, 15_1, 15_1_2, 15_1_2_3. The check covers the given day, so the same number may
    // exist on another one.
    QString number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
    for (int n = 1; !IsOrderNumberFree(number, 0, StartOf(today)); ++n)
        number += QLatin1Char('_') + QString::number(n);
    return number;
}

// The agreement's bank details: the account and BIC of one side (C, B or S),
// empty for a side without a row.
struct TBankSide
{
    QString account;
    QString bic;
};

TBankSide BankSide(const QString& table, int version, const char* side)
{
    // The table name is one of two fixed texts; only the values are bound.
    const bool roubles = table.compare(QLatin1String("TRZT_AGR_R_PROP"), Qt::CaseInsensitive) == 0;
    // Both statements name their columns acc and bic, so the reading below serves either table.
    // Any name other than the rouble table's selects the second statement, which is why the caller
    // must have checked the name.
    const QString sql = roubles ? QStringLiteral("select pay_accoun as acc, bank_bic as bic from trzt_agr_r_prop "
                                                 "where tranzit_doc_id = :P0 and seller_or_buyer = :P1")
                                : QStringLiteral("select ow_acc as acc, ow_b_swift as bic from trzt_agr_c_prop "
                                                 "where tranzit_doc_id = :P0 and seller_or_buyer = :P1");
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(sql, {version, QLatin1String(side)}, {ftInteger, ftString});
    if (row->Eof())
        return {};
    return {row->FieldByName(QStringLiteral("acc")).AsString(), row->FieldByName(QStringLiteral("bic")).AsString()};
}

// The pieces of a face-value amount; warns when they do not make the amount
// up exactly, and ends in silence for a security without a face value.
int PiecesOfAmount(double amount, const QString& securityCode)
{
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select face_value from securities where security_c = :P0"), {securityCode});
    const bool one = rows->RecordCount() == 1;
    const bool known = one && !rows->FieldByName(QStringLiteral("face_value")).IsNull();
    // -1 stands for a security that is not found, is found more than once or has no face value;
    // the test below rejects it together with zero, which could not be divided by.
    const double faceValue = known ? rows->FieldByName(QStringLiteral("face_value")).AsFloat() : -1;
    if (!(faceValue > 0)) {
        LogMsgWarning(QStringLiteral("Не смог найти указанный выпуск или не указан номинал!"));
        // The warning has already told the user the reason, so the exception carries no text. It
        // is thrown before the transaction, so nothing has been written.
        throw EAbort(QString());
    }
    // For an amount of 10500 and a face value of 1000 the quotient 10.5 rounds to 10; 10 pieces
    // make 10000, not 10500, so the warning follows and 10 is still returned.
    const int pieces = RoundHalfEven(amount / faceValue);
    // Both sides are rounded to whole units, so tiny floating-point differences raise no warning.
    if (RoundHalfEven(pieces * faceValue) != RoundHalfEven(amount))
        LogMsgWarning(QStringLiteral("Указанное в номинале количество переведено в штуки с округлением!"));
    return pieces;
}

class TAgreementOrdersPort final : public IAgreementOrders
{
public:
    // The leading :: reaches the free function; without it the method would call itself.
    int CreateOrderFromAgreement(int agreementDocId) override { return ::CreateOrderFromAgreement(agreementDocId); }
};

} // namespace

// Gives 2 for 2.5 and 4 for 3.5. The value must lie within the range of int, which holds for sums
// and quantities alike.
int RoundHalfEven(double value)
{
    // The default rounding mode of the floating-point unit is to the nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

// Opens no transaction of its own: the caller must hold one, or a failing insert would leave a
// document with only some of its rows.
int CreateOrder170FromFields(const TAgrFields& f, const QString& orderType)
{
    // Asked first, so that an unregistered type is refused before a number is drawn from the
    // counter and a document is created.
    const int descriptor = SingleActiveDescriptor(orderType);
    const QDate today = Today();
    const QString number = FreeOrderNumber(today);
    // The document comes before the other rows because they all carry its id. Its number is also
    // written to the order as contr_d_id.
    const int docId = CreateDocument(StartOf(today), dtOrder, number, TDocStatus::dsEdit, false, false);
    const int user = LoggedInUserId();
    // Columns, values and types match by position, so a change to one of the three lists must be
    // made in the others too.
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, contrag_c, deposit_c, contr_d_id, createdate, execute_dt, "
                                "expirat_dt, created_by, order_desc_id) "
                                "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
                 {docId, f.contrag_c, QLatin1String(kDepository), number, StartOf(f.createdate), StartOf(f.execute_dt),
                  f.expirat_dt, user, descriptor},
                 {ftInteger, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger, ftInteger});
    // Types are given for the first five values only, up to deal_date; a column inserted among
    // them needs its type at the same place.
    ExecParamSQL(QStringLiteral("insert into order170 (doc_id, con_code, pay_sum, deal_num, deal_date, pay_curr, "
                                "dep_acc_c, cor_acc_c, sec_c, cor_sec_c, deponent1, deponent2, add_info, base_on, "
                                "sen_acc, sen_bic, rec_acc, rec_bic) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, "
                                ":P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17)"),
                 {docId, f.con_code, f.pay_sum, f.deal_num, StartOf(f.deal_date), f.pay_curr, f.dep_acc_c, f.cor_acc_c,
                  f.sec_c, f.cor_sec_c, f.deponent1, f.deponent2, f.add_info, f.base_on, f.sen_acc, f.sen_bic,
                  f.rec_acc, f.rec_bic},
                 {ftInteger, ftString, ftInteger, ftString, ftDateTime});
    // An order without its security row would be sent without what it moves.
    ExecParamSQL(QStringLiteral("insert into order_sec (doc_id, sec_code, sec_dir, quantity) "
                                "values (:P0, :P1, 'N', :P2)"),
                 {docId, f.sec_code, f.quantity}, {ftInteger, ftString, ftInteger});
    AddChangeLog(docId, user, QLatin1String(ChangeLogEvent::CreateDoc));
    return docId;
}

int CreateOrderFromAgreement(int agreementDocId)
{
    const std::unique_ptr<TKVBQuery> versions = OpenParamQuery(
        QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = :P0 and is_current = 'Y'"),
        {agreementDocId}, {ftInteger});
    // Without exactly one current version, -1 is passed on as an id no version should have, so
    // that the agreement query below finds nothing and the error is raised there.
    const int version =
        versions->RecordCount() == 1 ? versions->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger() : -1;

    const QString ownCode = GetOwnCode();
    // A row exists only when our own code stands as with_deponent_code in this version; that makes
    // the order 16/2, and all other cases 16/3. A missing agreement also gives 16/3 here but is
    // refused before the type is used.
    const bool ownSale = !GetParamValue(QStringLiteral("select tdas.tranzit_doc_id from tranzit_doc_agr_sell tdas "
                                                       "where tdas.with_deponent_code = :P0 and tdas.tranzit_doc_id = :P1"),
                                        {ownCode, version}, {ftString, ftInteger})
                              .isNull();
    const QString orderType = ownSale ? QStringLiteral("16/2") : QStringLiteral("16/3");

    const std::unique_ptr<TKVBQuery> agreement = OpenParamQuery(
        QStringLiteral("select d.doc_date, d.doc_num, td.contragent_code, tdas.* from documents d, tranzit_docs td, tranzit_doc_agr_sell tdas "
                       "where td.tranzit_doc_id = tdas.tranzit_doc_id and tdas.tranzit_doc_id = :P0 "
                       "and d.doc_id = td.doc_id"),
        {version}, {ftInteger});
    auto field = [&](const char* name) -> TField& { return agreement->FieldByName(QLatin1String(name)); };
    // The field helper reads the current row, so it must not be used before this check.
    if (agreement->Eof())
        throw Exception(QStringLiteral("Не найден договор (DocID=%1)").arg(agreementDocId));

    const QString propCurr = field("prop_curr").AsString();
    // prop_curr supplies the letter in the table name: R or C passes in either case, anything else
    // is refused here. BankSide relies on this, since it would take any other name for the second
    // table.
    const QString bankTable = QStringLiteral("trzt_agr_%1_prop").arg(propCurr);
    if (bankTable.compare(QLatin1String("TRZT_AGR_R_PROP"), Qt::CaseInsensitive) != 0 &&
        bankTable.compare(QLatin1String("TRZT_AGR_C_PROP"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Таблица реквизитов \"%1\" в базе данных не существует").arg(bankTable));
    // Of side C only the BIC is used, in add_info; the buyer and the seller give both account and
    // BIC.
    const TBankSide clearing = BankSide(bankTable, version, "C");
    const TBankSide buyer = BankSide(bankTable, version, "B");
    const TBankSide seller = BankSide(bankTable, version, "S");

    const double amount = field("quantity").AsFloat();
    const QString securityCode = field("security_code").AsString();
    // With the type FAMT the quantity is a face-value amount and is converted to pieces, which may
    // end the run; otherwise it is already a count and is only rounded.
    const int quantity = field("qty_type").AsString() == QLatin1String("FAMT") ? PiecesOfAmount(amount, securityCode)
                                                                               : RoundHalfEven(amount);

    TAgrFields f;
    f.contrag_c = ownCode;
    f.createdate = Today();
    const QDate valueDate = field("value_date").AsDateTime().date();
    f.execute_dt = valueDate;
    // The order runs to the last second of the value date: for 5 March it is to be executed on 5
    // March and expires on 5 March at 23:59:59.
    f.expirat_dt = valueDate.isValid() ? QDateTime(valueDate, QTime(23, 59, 59)) : QDateTime();
    f.con_code = field("contragent_code").AsString();
    // The order holds a whole sum, so a deal price of 1001.50 is written as 1002 and 1000.50 as
    // 1000.
    f.pay_sum = RoundHalfEven(field("deal_price").AsFloat());
    f.deal_num = field("doc_num").AsString();
    f.deal_date = field("doc_date").AsDateTime().date();
    f.pay_curr = field("currency_settle").AsString();
    // The prefixes do not correspond: the agreement's with_ fields fill dep_acc_c, sec_c and
    // deponent1, while its dep_ fields fill the cor_ fields and deponent2.
    f.dep_acc_c = field("with_depo_acc_code").AsString();
    f.cor_acc_c = field("dep_depo_acc_code").AsString();
    f.sec_c = field("with_section_code").AsString();
    f.cor_sec_c = field("dep_section_code").AsString();
    f.deponent1 = field("with_acc_ow_code").AsString();
    f.deponent2 = field("dep_acc_ow_code").AsString();
    f.add_info = QStringLiteral("/BIC/") + clearing.bic;
    f.sen_acc = buyer.account;
    f.sen_bic = buyer.bic;
    f.rec_acc = seller.account;
    f.rec_bic = seller.bic;
    f.sec_code = securityCode;
    f.quantity = quantity;

    int orderId = -1;
    // Order, relation and status belong together: an order without its relation could not be
    // traced to the agreement. In doc_doc the agreement is doc1 and the order doc2.
    InThreadTransaction([&] {
        orderId = CreateOrder170FromFields(f, orderType);
        ExecParamSQL(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (:P0, :P1, 'AGR_ORD')"),
                     {agreementDocId, orderId}, {ftInteger, ftInteger});
        SetDocStatus(agreementDocId, TDocStatus::dsTINPROGRESS);
    });
    return orderId;
}

void InstallAgreementOrders()
{
    // Static, so the address handed over stays valid after this function returns.
    static TAgreementOrdersPort port;
    SetAgreementOrders(&port);
}
