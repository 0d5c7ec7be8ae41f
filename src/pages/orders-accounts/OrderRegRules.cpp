/*
 * Decides what the registration pages show, allow and report, using values the pages collect from
 * their controls. The functions keep no state and read no database; the one outside question,
 * whether a number is free, arrives as a callback. Saving and the syntax check are separate paths:
 * RegValidCheckText returns a single blocking text, while RegSyntaxFindings gathers a list in
 * which each entry names its control. The rest are small decisions by status, order type or
 * document kind, along with the extra rules of tax orders.
 */
#include "pages/orders-accounts/OrderRegRules.h"

#include "core/text/StrUtils.h"
#include "editing/checks/CheckMessages.h"

namespace {

// The characters of a participant code.
const char kCodeChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?";
// The characters of the outgoing number of an order 65/3N (CR and LF besides).
const char kOrder653NNumberChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n";

// Letter case does not matter, so "kvb000000000" matches the depository's code.
bool SameCode(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The three rules of a participant code under its caption.
void AddCodeFindings(QList<TRegFinding>& findings, const QString& code, const QString& caption, TRegControl control)
{
    // An empty code gets this one finding; returning here keeps the length warning from being
    // added to it.
    if (code.isEmpty()) {
        findings.append({etError, RequiredFieldMessage(caption), control});
        return;
    }
    // A wrong length is a warning, a foreign character an error, and one code can earn both:
    // "ABC/1" has 5 characters instead of 12 and contains a slash, which kCodeChars lacks.
    if (code.size() != 12)
        findings.append({etWarning, FieldLengthMessage(caption, 12), control});
    if (!StrCharsIn(code, QLatin1String(kCodeChars)))
        findings.append({etError,
                         QStringLiteral("В поле \"%1\" могут содержаться только следующие символы:%2")
                             .arg(caption, QLatin1String(kCodeChars)),
                         control});
}

} // namespace

QString RegFormNoun(TDocTypeExt kind)
{
    // Any kind not named here, including one added to the enum later, takes the noun for orders.
    switch (kind) {
    case dteDirection:
        return QStringLiteral("распоряжения");
    case dteAsAdvice:
        return QStringLiteral("уведомления");
    default:
        return QStringLiteral("поручения");
    }
}

bool OrderTypeInList(const QString& orderType, const QString& list)
{
    // An empty type is refused before the list is searched, so blanks or doubled separators in the
    // list cannot count as a match for it.
    return !orderType.isEmpty() && WordInList(orderType, list, QStringLiteral(" ,;"));
}

TRegStatusPanels RegStatusPanels(TDocStatus status, bool hasRegN, bool hasRejected, bool hasAbortCause)
{
    TRegStatusPanels panels;
    switch (status) {
    case TDocStatus::dsAccept:
    case TDocStatus::dsExecute:
    case TDocStatus::dsAccToProc:
        panels.RegNums = true;
        break;
    case TDocStatus::dsNAccept:
        panels.Rejected = true;
        break;
    case TDocStatus::dsNExecute:
        panels.RegNums = true;
        panels.AbortCause = true;
        break;
    default:
        break;
    }
    // The row's values can add a panel but not remove one. A document in dsNAccept that holds a
    // registration number shows both Rejected and RegNums.
    panels.RegNums = panels.RegNums || hasRegN;
    panels.Rejected = panels.Rejected || hasRejected;
    panels.AbortCause = panels.AbortCause || hasAbortCause;
    return panels;
}

bool ShowsRegisterOperDate(const QString& orderType)
{
    // Types are compared whole, so a variant needs its own entry: "35/1" is listed, while "36/1"
    // would not be covered by "36".
    static const QStringList types{QStringLiteral("35"), QStringLiteral("35/1"), QStringLiteral("36"),
                                   QStringLiteral("37"), QStringLiteral("38"),   QStringLiteral("38/1")};
    return types.contains(orderType);
}

bool ShowsOrderStatus(const QString& orderType)
{
    static const QStringList types{QStringLiteral("16"),   QStringLiteral("16/1"), QStringLiteral("19/0"),
                                   QStringLiteral("19/1"), QStringLiteral("19/4"), QStringLiteral("19/5")};
    return types.contains(orderType);
}

bool MayChangeOrderStatus(TDocStatus status)
{
    // Wider than ReadsExecutionInfo by the two statuses dsQuitted and dsNQuitted.
    return status == TDocStatus::dsAccept || status == TDocStatus::dsAccToProc || status == TDocStatus::dsQuitted
           || status == TDocStatus::dsNQuitted;
}

bool ReadsExecutionInfo(TDocStatus status)
{
    return status == TDocStatus::dsAccept || status == TDocStatus::dsAccToProc;
}

QString ExecutionInfoLine(const QDateTime& infoDate, const QString& infoText)
{
    return QStringLiteral("%1 %2").arg(infoDate.toString(QStringLiteral("dd.MM.yyyy hh:mm")), infoText);
}

QString RegValidCheckText(const TRegValidValues& values, const std::function<bool()>& numberFree)
{
    // Documents that are not orders skip every test, the callback included.
    if (!values.IsOrder)
        return {};
    QString text;
    if (values.Number.trimmed().isEmpty())
        text = QStringLiteral("Исходящий номер документа не может быть пустым");
    // Runs after the test for emptiness and overwrites its text, so when both fail the message
    // about characters is the one returned.
    if (!IsSwiftCharset(values.Number))
        text = QStringLiteral("Исходящий номер документа может содержать только следующие символы: "
                              "\r0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n");
    if (!text.isEmpty())
        return text;
    // Reached only with an acceptable number, which spares the caller a needless lookup. An empty
    // callback is skipped and the number taken as free.
    if (numberFree && !numberFree())
        return QStringLiteral("Номер и дата формирования документа должны быть уникальны");
    // A missing start or end does not stop saving; RegSyntaxFindings reports it. Equal moments
    // pass, as only a start later than the end is refused.
    if (values.PeriodShown && values.Start.isValid() && values.End.isValid() && values.Start > values.End)
        return QStringLiteral("Неправильный период исполнения");
    return {};
}

QList<TRegFinding> RegSyntaxFindings(const TRegSyntaxValues& v)
{
    QList<TRegFinding> findings;
    // The number, date, period and subdepository rules are for orders alone; the pattern name,
    // both codes and the order status are checked for every document.
    if (v.IsOrder) {
        if (v.Number.trimmed().isEmpty())
            findings.append({etError, RequiredFieldMessage(QStringLiteral("Исходящий №")), TRegControl::Number});
        if (!v.CreateDate.isValid())
            findings.append(
                {etError, RequiredFieldMessage(QStringLiteral("Дата формирования")), TRegControl::CreateDate});
        // The longest period counts the first day and ignores the time of day. With MaxPeriod 30
        // and a start on 1 March the limit is 31 March: an end on 30 March passes, one on 31 March
        // is reported. An end before the start is not caught here but in RegValidCheckText.
        if (v.PeriodShown) {
            // A type without a longest period (NULL or 0) takes any period.
            if (v.MaxPeriod > 0 && v.Start.isValid() && v.End.isValid()
                && v.End.date() >= v.Start.date().addDays(v.MaxPeriod))
                findings.append({etError, QStringLiteral("Установленный период исполнения превышает максимально допустимый"),
                                 TRegControl::EndDate});
            if (!v.Start.isValid())
                findings.append({etError, QStringLiteral("Не указано начало периода исполнения"), TRegControl::StartDate});
            if (!v.End.isValid())
                findings.append({etError, QStringLiteral("Не указан конец периода исполнения"), TRegControl::EndDate});
        }
        // An unknown own code is not compared; otherwise an empty receiver would equal it and get
        // this finding on top of the one for a required field.
        if (!v.OwnCode.isEmpty() && v.Receiver.compare(v.OwnCode, Qt::CaseInsensitive) == 0)
            findings.append({etError,
                             QStringLiteral("Запрещено подавать поручения в субдепозитарий. Получатель поручения не "
                                            "может совпадать с собственным кодом депонента"),
                             TRegControl::Receiver});
    }
    if (v.IsPattern && v.PatternName.trimmed().isEmpty())
        findings.append({etError, RequiredFieldMessage(QStringLiteral("Название шаблона")), TRegControl::PatternName});
    AddCodeFindings(findings, v.Receiver, v.ReceiverCaption, TRegControl::Receiver);
    // An empty receiver has already been reported by AddCodeFindings, so this rule waits for a
    // filled one. It adds to the general findings and does not replace them.
    if (v.OrderType == QLatin1String("18/GET") && !v.Receiver.isEmpty() && !SameCode(v.Receiver, kClearingDepositoryCode))
        findings.append({etError,
                         QStringLiteral("Получатель поручения должен быть \"%1\"").arg(QLatin1String(kClearingDepositoryCode)),
                         TRegControl::Receiver});
    AddCodeFindings(findings, v.Initiator, v.InitiatorCaption, TRegControl::Initiator);
    // An empty status is accepted. A filled one must equal an item exactly, letter case included.
    if (!v.OrderStatusText.isEmpty() && !v.OrderStatusItems.contains(v.OrderStatusText))
        findings.append({etError,
                         QStringLiteral("Указано недопустимое значение \"%1\" в поле \"%2\"")
                             .arg(v.OrderStatusText, QStringLiteral("Статус поручения")),
                         TRegControl::OrderStatus});
    return findings;
}

bool IsIsoRegKind(TDocTypeExt kind)
{
    return kind == dteIsoOrderDocument || kind == dteIdentVerifRequestDocument || kind == dteIsoUneditableOrderDocument
           || kind == dteIsoUneditableOrderDocumentWithAdd;
}

bool MayReplaceIsoInstruction(TDocStatus status, const QDate& today, const QDateTime& actionDate)
{
    // The comparison is by day and strict: with an action date of 10 May at any hour, replacement
    // is possible on 9 May and no longer on 10 May.
    return (status == TDocStatus::dsExecute || status == TDocStatus::dsAccToProc) && actionDate.isValid()
           && today < actionDate.date();
}

std::optional<TTaxMessageTypes> TaxMessageTypes(const QString& orderType)
{
    // 65/3 and 65/3N share one ISO type and differ in the depository's type, so the order type
    // cannot be recovered from Iso alone.
    if (orderType == QLatin1String("65/2"))
        return TTaxMessageTypes{QStringLiteral("65/2"), QStringLiteral("65/2")};
    if (orderType == QLatin1String("65/3"))
        return TTaxMessageTypes{QStringLiteral("CA332"), QStringLiteral("seev.033.001.04")};
    if (orderType == QLatin1String("65/3N"))
        return TTaxMessageTypes{QStringLiteral("CA334"), QStringLiteral("seev.033.001.04")};
    return std::nullopt;
}

bool MayReplaceTaxOrder(TDocStatus status)
{
    // Unlike an ISO instruction, a tax order also qualifies in dsAccept, and no date takes part.
    return status == TDocStatus::dsExecute || status == TDocStatus::dsAccept || status == TDocStatus::dsAccToProc;
}

const QStringList& RelatedColumns()
{
    // The order matters: MissingRelatedColumns returns positions, which make sense only for values
    // passed in this same order.
    static const QStringList columns{QStringLiteral("deposit_c"),       QStringLiteral("contrag_c"),
                                     QStringLiteral("contr_d_id"),      QStringLiteral("iso_notify_type"),
                                     QStringLiteral("createdate"),      QStringLiteral("order_type_id")};
    return columns;
}

QList<int> MissingRelatedColumns(const QStringList& values)
{
    QList<int> missing;
    // Blanks alone count as empty. If just the third of six values is blank the result is {2}, the
    // index of contr_d_id.
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).trimmed().isEmpty())
            missing.append(i);
    // A message with nothing filled is treated as not given, hence no complaints. An empty value
    // list ends here too, since both sizes are 0.
    if (missing.size() == values.size())
        return {};
    return missing;
}

QList<TRegFinding> Order653NFindings(const QString& number, const QString& numberCaption, const QString& receiver)
{
    QList<TRegFinding> findings;
    // The opening quotation mark is left unclosed on purpose of the joining: each text appended
    // below begins with the closing one.
    const QString start = QStringLiteral("Некорректное заполнение поля \"") + numberCaption;
    // These four characters are allowed further on in the number, just not in first place, so
    // "/12" is reported here and "1/2" is not. The test for emptiness must come first because
    // at(0) needs a character.
    if (!number.isEmpty() && QStringLiteral("-,/+").contains(number.at(0)))
        findings.append({etError, start + QStringLiteral("\". Нужно указать другой первый символ."), TRegControl::Number});
    if (!StrCharsIn(number, QLatin1String(kOrder653NNumberChars)))
        findings.append({etError, start + QStringLiteral("\". Присутствуют некорректные символы."), TRegControl::Number});
    // An empty receiver fails this comparison as well. The message spells the code out, so it has
    // to be changed together with kDepositoryCode.
    if (!SameCode(receiver, kDepositoryCode))
        findings.append({etError, QStringLiteral("Код получателя поручения должен быть KVB000000000"),
                         TRegControl::Receiver});
    return findings;
}
