/*
 * Holds the decisions behind the new-order dialog, free of widgets. One table describes the kinds,
 * and the queries, the receiver lookup and the return of numbers all read from it. The type rules
 * give a receiver and an expiry for a chosen code. On OK, NewOrderCheck should come first, since
 * CreateNewOrderRows writes the values without checking them again.
 */
#include "mainwindow/neworder/NewOrderRules.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"

#include <QRegularExpression>

namespace {

// Conditions are appended to a where clause that already has terms, so each must begin with "and".
// This one serves both orders and templates; it leaves out 62 and 63, which the direction kind
// offers.
const char kOrderCondition[] =
    "  and oc.in_use = 'Y'\r\n  and not (oc.order_type_id in ('62', '63','05','06','07','90','90/ECS','91','93','94',"
    "'97','40','41','42','43','44','4C','10','20','20/2','26/1','16','16/1','16/2','16/3','19/0','19/1','19/9','530',"
    "'35','36','37'))";

// The order kind must stay first, as NewOrderSetup falls back to the first entry. Four kinds draw
// on ORDER_NUM, so their numbers come from one common sequence.
const TNewOrderSetup kSetups[] = {
    {dteOrder, "Новое поручение", kOrderCondition, "", "ORDER_NUM", "поручения", true, true, false, false},
    {dtePattern, "Новый шаблон", kOrderCondition, "", "PATT_NUM", "поручения", false, false, true, false},
    {dteDirection, "Новое распоряжение", "  and oc.in_use = 'Y'\r\n  and oc.order_type_id in ('62', '63')", "",
     "ORDER_NUM", "распоряжения", true, false, false, true},
    {dteAsAdvice, "Новое уведомление о согласии", "  and oc.order_type_id in ('ASADVICE')", "ASADVICE",
     "ASADVICE_NUM", "уведомления", true, false, false, false},
    {dteIsoOrderDocument, "Новое распоряжение", "  and oc.in_use = 'Y'\r\n  and oc.order_type_id in ('65/2', '65/3', '65/3N')",
     "", "ORDER_NUM", "распоряжения", true, false, false, false},
    {dteIdentVerifRequestDocument, "Новое заявление на верифкацию кода LEI", " and oc.order_type_id in ('AC023')",
     "AC023", "ORDER_NUM", "заявления", true, false, false, false},
};

const char kDepository_NewOrderRules[] = "KVB000000000";

} // namespace

const TNewOrderSetup& NewOrderSetup(TDocTypeExt subtype)
{
    for (const TNewOrderSetup& setup : kSetups)
        if (setup.Subtype == subtype)
            return setup;
    return kSetups[0];
}

QString OrderTypeListSql(TDocTypeExt subtype)
{
    // The joins can yield the same order type more than once, and distinct folds the repeats. For
    // a direction, the condition put in at the end narrows the list to 62 and 63.
    return QStringLiteral("select\r\n  distinct oc.order_type_id,\r\n  oc.order_name\r\nfrom\r\n  order_codes as oc\r\n"
                          "  inner join order_descriptors as od on oc.order_type_id = od.order_type_id\r\n"
                          "  join v_users_doc_rights doc_rights on doc_rights.order_type_id = od.order_type_id "
                          "and doc_rights.doc_type = oc.doc_type\r\nwhere\r\n  od.isactive = 'Y'\r\n"
                          "  and oc.doc_type = 'ORDER'\r\n  and oc.order_type_id not in ('CA041', 'CA042', 'CA043')\r\n"
                          "%1 \r\norder by oc.order_type_id")
        .arg(QString::fromUtf8(NewOrderSetup(subtype).Condition));
}

QString ReceiverSql(TDocTypeExt subtype)
{
    QString sql = QStringLiteral("select * from q_deposit");
    // With the restriction the lookup can find a single code, so any other receiver typed for a
    // direction is not found.
    if (NewOrderSetup(subtype).DepositoryOnly)
        sql += QStringLiteral(" where PERSON_CODE = '%1'").arg(QLatin1String(kDepository_NewOrderRules));
    return sql;
}

bool IsTypeWithoutExecutionPeriod(const QString& orderType, const QString& list)
{
    static const QRegularExpression separators(QStringLiteral("[ ,;]+"));
    // Whole words are compared: "62, 63;64" gives 62, 63 and 64, so type 62 matches but 6 does
    // not. Empty parts are dropped, otherwise a leading comma would make an empty type match.
    const QStringList words = list.split(separators, Qt::SkipEmptyParts);
    return words.contains(orderType.trimmed(), Qt::CaseInsensitive);
}

QString ReceiverForType(const QString& orderType)
{
    // The match is exact, with no trimming and with case: "18/PAR" gives KVBCLR000000, while
    // "18/par" gives the depository.
    static const QStringList kClearing{"18/MARK", "18/PAR", "18/CAR", "18/BASK", "18/GET"};
    return kClearing.contains(orderType) ? QStringLiteral("KVBCLR000000") : QLatin1String(kDepository_NewOrderRules);
}

QDateTime ExpiryForType(const QString& orderType, const QDateTime& execute, const QTime& expiryTime)
{
    if (orderType == QLatin1String("13/0"))
        return QDateTime::fromString(QStringLiteral("31.12.2004 23:59:59"), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Keeps the calculated date but takes the time from the caller: a result of 5 March with an
    // expiry time of 23:59:59 lasts to the end of that day.
    return QDateTime(CalcOrderExpireDate(orderType, execute).date(), expiryTime);
}

QString NewOrderCheck(const TNewOrderValues& values)
{
    // Errors are collected and not cut short at the first, so the user sees all of them at once.
    QString errors;
    auto add = [&errors](const char* line) { errors += QString::fromUtf8(line) + QStringLiteral("\r\n"); };
    if (values.Receiver.trimmed().isEmpty())
        add(" - Не указан получатель документа");
    if (values.Initiator.trimmed().isEmpty())
        add(" - Не указан инициатор документа");
    if (!values.OrderTypeFound)
        add(" - Неправильный код операции");
    // Numbers are checked for these four kinds. A template needs a name instead, and a consent
    // notice passes with the common checks above.
    switch (values.Subtype) {
    case dteOrder:
    case dteDirection:
    case dteIsoOrderDocument:
    case dteIdentVerifRequestDocument:
        if (values.Number.isEmpty())
            add(" - Не указан исходящий № документа");
        if (values.Number.size() > 18)
            add(" - Исходящий № документа не должен привышать 18 символов");
        if (!IsOrderNumberFree(values.Number, -1, values.CreateDate))
            add(" - Номер и дата формирования документа должны быть уникальны");
        // Equal start and end moments are accepted. A hidden period is not checked, because the
        // user could not correct it.
        if (values.ExecutionPeriodShown && values.ExecuteStart > values.ExecuteEnd)
            add(" - Неправильный период исполнения");
        break;
    case dtePattern:
        if (values.PatternName.trimmed().isEmpty())
            add(" - Не указано название шаблона");
        break;
    default:
        break;
    }
    return errors;
}

int CreateNewOrderRows(const TNewOrderValues& values)
{
    // Every kind but the template is an order.
    const bool isPattern = values.Subtype == dtePattern;
    int docId = -1;
    InThreadTransaction([&] {
        docId = CreateDocument(values.CreateDate, isPattern ? dtPattern : dtOrder, values.Number, TDocStatus::dsEdit,
                               false, true);
        // Looked up inside the transaction, so that a failure here also undoes the document row
        // just made.
        const int descId = GetActiveOrderDescId(values.OrderType);
        // The value list and the type list run in parallel, ten entries each in the order P0 to
        // P9; a new column has to be added to both. The description carries the template's name
        // and is empty for other kinds.
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                                    "execute_dt, expirat_dt, order_desc_id, description, created_by) "
                                    "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
                     {docId, values.Receiver, values.Initiator, values.Number,
                      QDateTime(values.CreateDate.date(), QTime(0, 0)), values.ExecuteStart, values.ExecuteEnd, descId,
                      isPattern ? values.PatternName : QString(), LoggedInUserId()},
                     {ftInteger, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger, ftString,
                      ftInteger});
    });
    return docId;
}

void RollBackNewOrderNumber(TDocTypeExt subtype, const QString& number)
{
    // Searches the table directly, because NewOrderSetup would answer an unlisted kind with the
    // order's set-up and the number would go to ORDER_NUM.
    for (const TNewOrderSetup& setup : kSetups)
        if (setup.Subtype == subtype) {
            GetCounterList()->RollbackCounter(QString::fromLatin1(setup.Counter), number);
            return;
        }
}
