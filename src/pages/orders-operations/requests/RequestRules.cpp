#include "pages/orders-operations/requests/RequestRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool KindIn(QChar kind, const char* kinds)
{
    return !kind.isNull() && QByteArray(kinds).contains(kind.toLatin1());
}

bool Has(const std::vector<bool>& enabled, int item)
{
    return item >= 0 && item < int(enabled.size()) && enabled[size_t(item)];
}

// The items disabled; a selection among them moves to the replacement.
void DisableSelected(std::vector<bool>& enabled, int& selected, std::initializer_list<int> items, int replacement)
{
    for (int item : items)
        if (item >= 0 && item < int(enabled.size()))
            enabled[size_t(item)] = false;
    if (std::find(items.begin(), items.end(), selected) != items.end())
        selected = replacement;
}

QDate LastOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

// The checks as declared one after another: a later one replaces a field's earlier one.
class TCheckList
{
public:
    void Set(const QString& field, TRequestCheck check, const QString& caption = {})
    {
        Drop(field);
        FChecks.push_back({field, check, caption});
    }
    void Drop(const QString& field)
    {
        std::erase_if(FChecks, [&](const TRequestFieldCheck& c) { return c.field == field; });
    }
    void DropRequired(const QString& field)
    {
        std::erase_if(FChecks, [&](const TRequestFieldCheck& c) {
            return c.field == field && c.check == TRequestCheck::Required;
        });
    }
    std::vector<TRequestFieldCheck> Take() { return std::move(FChecks); }

private:
    std::vector<TRequestFieldCheck> FChecks;
};

} // namespace

// --- the output form and the periodicity ---

int OutputFormItem(const QString& code)
{
    return code.isEmpty() ? -1 : int(kReportOutputCodes.indexOf(code));
}

QString OutputFormCode(int item)
{
    return item >= 0 && item < kReportOutputCodes.size() ? kReportOutputCodes[item] : QString();
}

QStringList OutputFormItems(int itemCount)
{
    const QStringList all = {QStringLiteral("Бумажная"),      QStringLiteral("Эл.почта"),
                             QStringLiteral("SWIFT"),         QStringLiteral("SWIFT_FileAct"),
                             QStringLiteral("По настройкам"), QStringLiteral("WEB-сервис ")};
    return all.mid(0, itemCount);
}

int PeriodItem(const QVariant& stored)
{
    if (stored.isNull())
        return -1;
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int item = text.toInt(&ok);
    if (!ok)
        return piOnce;
    return std::clamp(item, -1, int(piMonthly));
}

QVariant PeriodValue(int item)
{
    return item < 0 ? QVariant() : QVariant(QString::number(item));
}

// --- the request kinds ---

QChar RequestKindOf(const QString& text)
{
    return text.isEmpty() ? QChar() : text.at(0);
}

QString RequestKindsSql(bool byDescriptor)
{
    return byDescriptor ? QStringLiteral("select * from o_rep_forms where ORDER_TYPE = :p0 "
                                         "and (order_desc_id is null or order_desc_id = :p1) "
                                         "and (rep_form not in ('M', 'D') or :p2 = 'KVB000000000') order by REP_FORM")
                        : QStringLiteral("select * from o_rep_forms where ORDER_TYPE = :p0 "
                                         "and (rep_form not in ('M', 'D') or :p1 = 'KVB000000000') order by REP_FORM");
}

bool KindAllowedForReceiver(QChar kind, const QString& receiver)
{
    return receiver == kRequestDepositoryCode || !KindIn(kind, "MD");
}

QString KindNotAllowedMessage()
{
    return QStringLiteral("Не допускается указание данного вида запроса для ЦТОСД");
}

QString PeriodOrderMessage()
{
    return QStringLiteral("Дата начала отчетного периода не должна быть больше даты конца отчетного периода");
}

// --- the report period ---

bool ReportPeriodNeedsRegform(int periodItem)
{
    return periodItem > piOnce;
}

TReportPeriodChange AdjustReportPeriod(const TReportPeriodInput& in)
{
    TReportPeriodChange change;
    if (!in.executeDt.isValid())
        return change;
    const QDate exec = in.executeDt.date();
    QDate start = in.start;
    QDate end = in.end;
    auto setStart = [&](const QDate& d) {
        if (d != start)
            change.start = start = d;
    };
    auto setEnd = [&](const QDate& d) {
        if (d != end)
            change.end = end = d;
    };
    // The execution moved to the month's end, the execution period keeping its length.
    auto moveExecution = [&](const QDate& lastDay) {
        const QDateTime newExecute(lastDay, QTime(0, 0));
        if (newExecute == in.executeDt)
            return;
        change.executeDt = newExecute;
        const qint64 length = QDateTime(exec, QTime(0, 0)).msecsTo(in.expiratDt);
        if (in.expiratDt.isValid() && length > 0)
            change.expiratDt = newExecute.addMSecs(length);
    };
    const bool spanBefore = in.orderType == QLatin1String("41") || in.orderType == QLatin1String("44");
    const bool monthMoves = in.kind != QLatin1Char('M') && in.regformOpen;
    switch (in.periodItem) {
    case piDaily:
        if (spanBefore)
            setStart(exec);
        setEnd(exec);
        break;
    case piWeekly:
        if (spanBefore)
            setStart(exec.addDays(-6));
        setEnd(exec);
        break;
    case piMonthly:
        if (monthMoves) {
            if (spanBefore)
                setStart(QDate(exec.year(), exec.month(), 1));
            setEnd(LastOfMonth(exec));
            moveExecution(LastOfMonth(exec));
        } else {
            if (spanBefore)
                setStart(exec.addMonths(-1).addDays(1));
            setEnd(exec);
        }
        break;
    default:
        break;
    }
    if (in.capEndBySingleExecution && in.periodItem == piOnce) {
        change.endLimit = exec;
        if (end.isValid() && end > exec)
            setEnd(exec);
    }
    return change;
}

// --- the controls each request kind leaves open ---

int OutputItemCount(const TRequestPage& page)
{
    return page.orderType == QLatin1String("40") && page.version >= 5 ? 6 : 3;
}

void DisableRadioItem(std::vector<bool>& enabled, int& selected, std::initializer_list<int> items, int defaultItem)
{
    for (int item : items)
        if (item >= 0 && item < int(enabled.size()))
            enabled[size_t(item)] = false;
    if (Has(enabled, selected))
        return;
    if (Has(enabled, defaultItem)) {
        selected = defaultItem;
        return;
    }
    const auto first = std::find(enabled.begin(), enabled.end(), true);
    selected = first == enabled.end() ? -1 : int(first - enabled.begin());
}

TRequestControls SetupRequestKindControls(const TRequestPage& page, const TRequestControlsInput& in)
{
    TRequestControls c;
    c.outputEnabled.assign(size_t(OutputItemCount(page)), true);
    c.outputItem = in.outputItem;
    c.periodEnabled.assign(kPeriodItems.size(), true);
    c.periodItem = in.periodItem;
    c.dparam = in.dparam;
    c.zeroSec = in.zeroSec;
    c.onFinish = in.onFinish;
    c.secList = in.secList;
    const QChar k = in.kind;
    const int v = page.orderType == QLatin1String("40") ? page.version : 0;
    // The base enables the SWIFT item only: every item starts enabled here.
    if (v >= 1) {
        if (KindIn(k, "12345") && in.receiver != kRequestDepositoryCode) {
            c.regDatePanel = false;
            c.dparam = false;
        }
        if (k == QLatin1Char('D'))
            DisableSelected(c.outputEnabled, c.outputItem, {oiPaper}, oiEmail);
        if (c.periodItem < 0)
            c.periodItem = piOnce;
        if (k == QLatin1Char('D'))
            DisableSelected(c.periodEnabled, c.periodItem, {piOnce, piMonthly}, piDaily);
        if (k == QLatin1Char('M')) {
            DisableSelected(c.periodEnabled, c.periodItem, {piOnce, piDaily, piWeekly}, piMonthly);
            c.periodItem = piMonthly;
        }
        c.secListPanel = !KindIn(k, "35");
        if (!c.secListPanel)
            c.secList = QStringLiteral("A");
    }
    if (v >= 2 && k == QLatin1Char('8')) {
        c.regDatePanel = false;
        c.dparam = false;
        DisableSelected(c.outputEnabled, c.outputItem, {oiSwift}, oiPaper);
        DisableSelected(c.periodEnabled, c.periodItem, {piDaily, piWeekly, piMonthly}, piOnce);
    }
    if (v >= 3) {
        if (!KindIn(k, "1DM")) {
            c.zeroSecEnabled = false;
            c.zeroSec = k == QLatin1Char('K');
        }
        if (k == QLatin1Char('K'))
            DisableRadioItem(c.periodEnabled, c.periodItem, {piWeekly, piMonthly});
    }
    if (v >= 4 && k == QLatin1Char('A')) {
        DisableSelected(c.outputEnabled, c.outputItem, {oiEmail, oiSwift}, oiPaper);
        c.dparamEnabled = false;
        c.dparam = true;
        DisableSelected(c.periodEnabled, c.periodItem, {piDaily, piWeekly, piMonthly}, piOnce);
    }
    if (v >= 5 && k == QLatin1Char('A'))
        DisableRadioItem(c.outputEnabled, c.outputItem, {oiEmail, oiSwift, oiFileAct, oiSettings, oiWeb}, oiPaper);
    if (v >= 6) {
        if (k == QLatin1Char('K'))
            DisableRadioItem(c.periodEnabled, c.periodItem, {piWeekly, piMonthly}, piOnce);
        if (k == QLatin1Char('L')) {
            DisableRadioItem(c.periodEnabled, c.periodItem, {piOnce, piWeekly, piMonthly}, piDaily);
            c.dparam = true;
            c.dparamEnabled = false;
            c.onFinish = false;
            c.onFinishEnabled = false;
        }
    }
    return c;
}

// --- the declared checks ---

std::vector<TRequestFieldCheck> RequestFieldChecks(const TRequestPage& page, const TRequestCheckInput& in)
{
    using enum TRequestCheck;
    TCheckList checks;
    const QChar k = in.kind;
    const int v = page.orderType == QLatin1String("40") ? page.version : 0;
    const bool once = in.periodItem <= piOnce;
    checks.Set(QStringLiteral("REP_FORM"), Required, QStringLiteral("Вид запроса"));
    if (!(once && (page.orderType == QLatin1String("41") || page.orderType == QLatin1String("44"))))
        checks.Set(QStringLiteral("START_DATE"), Disabled);
    if (v >= 6) {
        if (in.periodItem == piOnce || k == QLatin1Char('M'))
            checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период по"));
        else
            checks.Set(QStringLiteral("END_DATE"), Disabled);
    } else if (in.periodItem == piOnce) {
        checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период, по"));
    } else {
        checks.Set(QStringLiteral("END_DATE"), Disabled);
    }
    checks.Set(QStringLiteral("SECTION_T"), Disabled);
    if (v < 1)
        return checks.Take();

    // SetSecurityChecks and SetSectionChecks, then the 40_1 declarations.
    if (KindIn(k, "124DM") || (v >= 6 && k == QLatin1Char('L')))
        checks.Set(QStringLiteral("SECURITY_C"), Disabled);
    else if (v >= 6 && KindIn(k, "358A"))
        checks.Set(QStringLiteral("SECURITY_C"), Required);
    if (KindIn(k, "123DM"))
        checks.Set(QStringLiteral("SECTION_C"), Disabled);
    else if (v >= 6 && KindIn(k, "8AK") && !in.accountFilled)
        checks.Set(QStringLiteral("SECTION_C"), Disabled, QStringLiteral("Раздел счета депо"));
    else if (v >= 6 && KindIn(k, "45"))
        checks.Set(QStringLiteral("SECTION_C"), Required);
    checks.Set(QStringLiteral("PERSON_C"), Disabled);
    checks.Set(QStringLiteral("OPEN_CLOSE"), Disabled);
    if (v >= 2) {
        if (KindIn(k, "12345DKM") || (v >= 6 && k == QLatin1Char('L')))
            checks.Set(QStringLiteral("Quantity"), Disabled);
        else if (KindIn(k, "8A"))
            checks.Set(QStringLiteral("Quantity"), Required, QStringLiteral("Количество"));
    }
    if (v >= 4 && !(k == QLatin1Char('A') && in.accountLacp))
        for (const QString& field : kClientFields)
            checks.Set(field, Disabled);
    if (v >= 5) {
        if (!RecivBikEnabled(page, in.outputItem))
            checks.Set(QStringLiteral("reciv_bik"), Disabled);
        checks.Set(QStringLiteral("destination"), Disabled);
    }
    if (v < 6)
        return checks.Take();

    if (k == QLatin1Char('8')) {
        checks.Set(QStringLiteral("FULL"), Required, QStringLiteral("Способ выдачи отчета"));
        checks.Set(QStringLiteral("ON_FINISH"), Required, QStringLiteral("На конец операционного дня"));
        checks.Set(QStringLiteral("PERIOD"), Required, QStringLiteral("Периодичность"));
    }
    checks.Set(QStringLiteral("SEC_LIST"), Required, QStringLiteral("По ценным бумагам"));
    const QString account = QStringLiteral("DEPO_ACC_C");
    const QString section = QStringLiteral("SECTION_C");
    const QString identifier = QStringLiteral("section_id");
    const bool byIdentifier = KindIn(k, "458AKL");
    const bool l = k == QLatin1Char('L');
    if (in.sectionIdFilled && byIdentifier) {
        checks.Set(account, Disabled, QStringLiteral("Номер счета депо"));
        checks.Set(section, Disabled, QStringLiteral("Раздел счета депо"));
        if (l)
            checks.Set(identifier, Required, QStringLiteral("Идентификатор раздела"));
    } else if (KindIn(k, "123DLM")) {
        checks.Set(account, Required, QStringLiteral("Номер счета депо"));
        if (l) {
            checks.Set(section, Required, QStringLiteral("Раздел счета депо"));
            checks.DropRequired(identifier);
        }
    }
    if (in.accountFilled || in.sectionFilled || !byIdentifier) {
        checks.Set(identifier, Disabled, QStringLiteral("Идентификатор раздела"));
        if (l) {
            checks.Set(account, Required, QStringLiteral("Номер счета депо"));
            checks.Set(section, Required, QStringLiteral("Раздел счета депо"));
        }
    } else if (l && !in.sectionIdFilled) {
        checks.Set(account, Required, QStringLiteral("Номер счета депо"));
        checks.Set(section, Required, QStringLiteral("Раздел счета депо"));
        checks.DropRequired(identifier);
    }
    return checks.Take();
}

// --- the cross-field checks of order 40 ---

QString SecListMessage()
{
    return QStringLiteral("Неверное значение поля \"По ценным бумагам\"");
}

QString ClientNameLengthMessage()
{
    return QStringLiteral("В поле \"Полное наименование / ФИО клиента депонента\" должно быть значение длиной не "
                          "более 254 символов");
}

QString Order40_6AccountError(QChar kind, bool accountFilled, bool sectionFilled, bool sectionIdFilled)
{
    if (sectionIdFilled)
        return {};
    if (KindIn(kind, "8AK") && !accountFilled)
        return QStringLiteral("Если не заполнен идентификатора раздела, то должен быть указан номер счета депо");
    if (KindIn(kind, "45") && (!accountFilled || !sectionFilled))
        return QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
    return {};
}

bool EndAfterExecution(int periodItem, const QDate& end, const QDateTime& executeDt)
{
    return periodItem == piOnce && end.isValid() && executeDt.isValid() && QDateTime(end, QTime(0, 0)) > executeDt;
}

QString EndAfterExecutionMessage()
{
    return QStringLiteral("Значение даты в поле \"Отчетный период по\" не должно быть позднее начальной даты "
                          "исполнения поручения");
}

QString KindKAccountTypeMessage()
{
    return QStringLiteral("Указан недопустимый для запроса «К» тип счета депо");
}

QString SectionTypeNotAllowedMessage(const QString& sectionType, QChar kind)
{
    return QStringLiteral("По указанному в поручении типу раздела %1 подача запроса вида «%2» не допускается")
        .arg(sectionType, QString(kind));
}

QString SectionTypeSql()
{
    return QStringLiteral("select section_type from sections where section_code = :p0 and account_code = :p1");
}

QString SectionTypeByIdSql()
{
    return QStringLiteral("select section_type from sections where section_id = :p0");
}

QString CaarCountSql()
{
    return QStringLiteral("select count(*) from rmm_sec_type_group rmm where rmm.type_group_code = 'CAAR' "
                          "and rmm.type_code = upper(:p0)");
}

// --- the e-mail addresses ---

QString EmailPattern()
{
    return QStringLiteral(
        R"re(^(?!\.)(""([^""\r\\]|\\[""\r\\])*""|([-a-z0-9а-я!#$%&''*+/=?^_`{|}~]|(?<!\.)\.)+)(?<!\.)@[a-z0-9а-я][\wа-я\.-]*[a-z0-9а-я]\.[a-zа-я][a-zа-я\.]*[a-zа-я]$)re");
}

bool IsValidEmail(const QString& address)
{
    // QRegularExpression is PCRE2 in UTF mode: the Cyrillic ranges fold case as the Latin ones.
    static const QRegularExpression pattern(EmailPattern(), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(address).hasMatch();
}

QString InvalidEmailMessage(const QString& address)
{
    return QStringLiteral("Не корректный адрес: %1").arg(address);
}

QString ClearEmailsQuestion()
{
    return QStringLiteral("Блок «Адреса отправки» будет обнулен, продолжить?");
}

QString OutputFormMissingMessage()
{
    return QStringLiteral("Обязательное поле \"Форма выдачи отчёта\" не заполнено");
}

bool RecivBikEnabled(const TRequestPage& page, int outputItem)
{
    return page.orderType == QLatin1String("40") && page.version >= 5 &&
           (outputItem == oiSwift || outputItem == oiFileAct);
}
