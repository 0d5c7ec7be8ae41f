/*
 * Decides, from plain values and without touching a widget, which controls a request kind leaves
 * open, which fields are required or disabled, how the report period follows the execution date
 * and which message a failed rule gives. The results come back as structs and lists that the
 * caller has to apply. SetupRequestKindControls and RequestFieldChecks branch on order type and
 * version, and their later steps work on what the earlier ones left, so the order of the steps
 * matters. Radio selections are item indexes, with -1 for none.
 */
#include "pages/orders-operations/requests/RequestRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Reads the string as a set of one-letter codes. A null kind belongs to no set, so a negated test
// such as !KindIn(k, "45") holds while no kind is chosen.
bool KindIn(QChar kind, const char* kinds)
{
    return !kind.isNull() && QByteArray(kinds).contains(kind.toLatin1());
}

// An index outside the list, -1 included, counts as not enabled.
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
    // A selection that is not among the items stays, even when it is -1, and the replacement is
    // taken without testing that it is enabled. DisableRadioItem differs on both points.
    if (std::find(items.begin(), items.end(), selected) != items.end())
        selected = replacement;
}

QDate LastOfMonth(const QDate& date)
{
    // The 10th of April gives the 30th of April.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

// The checks as declared one after another: a later one replaces a field's earlier one.
class TCheckList
{
public:
    void Set(const QString& field, TRequestCheck check, const QString& caption = {})
    {
        // Dropping first keeps at most one entry per field. Names are compared with case, so a
        // field has to be spelled the same way in each declaration.
        Drop(field);
        FChecks.push_back({field, check, caption});
    }
    void Drop(const QString& field)
    {
        std::erase_if(FChecks, [&](const TRequestFieldCheck& c) { return c.field == field; });
    }
    void DropRequired(const QString& field)
    {
        // A Disabled entry for the field survives, so a field closed earlier is not opened by
        // this.
        std::erase_if(FChecks, [&](const TRequestFieldCheck& c) {
            return c.field == field && c.check == TRequestCheck::Required;
        });
    }
    // Moves the list out, so this is the last call on the object.
    std::vector<TRequestFieldCheck> Take() { return std::move(FChecks); }

private:
    std::vector<TRequestFieldCheck> FChecks;
};

} // namespace

// --- the output form and the periodicity ---

int OutputFormItem(const QString& code)
{
    // A code missing from the list gives -1 too, and OutputFormCode turns -1 into an empty string.
    // An unknown stored code therefore cannot be rebuilt from the item.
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
    // The position in the list is the item index, and a shorter page gets the beginning of it: a
    // count of 3 leaves paper, e-mail and SWIFT. Inserting an item anywhere but at the end would
    // shift the meaning of the indexes after it.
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
    // Text that is not a number reads as a single request, while null or blank text above means no
    // choice. Numbers are clamped: -5 becomes -1, and a number above piMonthly becomes piMonthly.
    if (!ok)
        return piOnce;
    return std::clamp(item, -1, int(piMonthly));
}

QVariant PeriodValue(int item)
{
    // A negative item becomes a null value rather than the text "-1"; PeriodItem reads that null
    // back as -1.
    return item < 0 ? QVariant() : QVariant(QString::number(item));
}

// --- the request kinds ---

QChar RequestKindOf(const QString& text)
{
    return text.isEmpty() ? QChar() : text.at(0);
}

QString RequestKindsSql(bool byDescriptor)
{
    // The two texts take different numbers of parameters: the value that opens kinds M and D is p2
    // with the descriptor and p1 without it, so the caller must bind to match the flag. Rows with
    // no order_desc_id are returned for any descriptor.
    return byDescriptor ? QStringLiteral("select * from o_rep_forms where ORDER_TYPE = :p0 "
                                         "and (order_desc_id is null or order_desc_id = :p1) "
                                         "and (rep_form not in ('M', 'D') or :p2 = 'KVB000000000') order by REP_FORM")
                        : QStringLiteral("select * from o_rep_forms where ORDER_TYPE = :p0 "
                                         "and (rep_form not in ('M', 'D') or :p1 = 'KVB000000000') order by REP_FORM");
}

bool KindAllowedForReceiver(QChar kind, const QString& receiver)
{
    // RequestKindsSql restricts the same two kinds in the query, so a change to the set belongs in
    // both places.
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

// Works out the period from the execution date and reports only what differs from the input, so
// that a caller can write just the changed fields. Without a valid execution date nothing is
// changed. A single request, or one with no periodicity, keeps its dates except for the cap at the
// end.
TReportPeriodChange AdjustReportPeriod(const TReportPeriodInput& in)
{
    TReportPeriodChange change;
    if (!in.executeDt.isValid())
        return change;
    const QDate exec = in.executeDt.date();
    QDate start = in.start;
    QDate end = in.end;
    // The local copy is updated together with the result, so that later steps compare against the
    // new date and not the input.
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
        // When the execution already stands at midnight of the last day, the expiry is left alone
        // as well.
        if (newExecute == in.executeDt)
            return;
        change.executeDt = newExecute;
        // The length is counted from midnight of the execution day, which keeps the expiry's time
        // of day. Execution on 10 April at 09:00 with expiry on 12 April at 18:00 gives 66 hours;
        // moved to 30 April, the expiry becomes 2 May at 18:00. An expiry that is missing or not
        // after that midnight stays as it is.
        const qint64 length = QDateTime(exec, QTime(0, 0)).msecsTo(in.expiratDt);
        if (in.expiratDt.isValid() && length > 0)
            change.expiratDt = newExecute.addMSecs(length);
    };
    // The other order types get only an end date here; their start is not touched.
    const bool spanBefore = in.orderType == QLatin1String("41") || in.orderType == QLatin1String("44");
    const bool monthMoves = in.kind != QLatin1Char('M') && in.regformOpen;
    switch (in.periodItem) {
    case piDaily:
        if (spanBefore)
            setStart(exec);
        setEnd(exec);
        break;
    case piWeekly:
        // Six days back makes seven days with both ends counted: execution on the 10th gives the
        // 4th to the 10th.
        if (spanBefore)
            setStart(exec.addDays(-6));
        setEnd(exec);
        break;
    case piMonthly:
        // With monthMoves, execution on 10 April reports 1 to 30 April and moves to 30 April.
        // Otherwise the execution stays and the month runs back from it, 11 March to 10 April.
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
    // The limit is reported even when the end already fits. An end after the execution day is
    // pulled back to that day; an earlier or empty one is kept.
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
    // The longer list starts at version 4 for order 42 and at version 5 for orders 40 and 41.
    // RecivBikEnabled relies on the count of 6 to recognise the latter two, so changing a count
    // here also changes when the BIC is open.
    if (page.orderType == QLatin1String("42"))
        return page.version >= 4 ? 6 : 3;
    const bool six = page.orderType == QLatin1String("40") || page.orderType == QLatin1String("41");
    return six && page.version >= 5 ? 6 : 3;
}

// Disables the items and then makes sure that the selection is an enabled one: the current item if
// still open, else the default, else the first open item, else -1. With four open items, 3
// selected and a default of 3, disabling 0 and 3 selects 1. An empty selection is filled in the
// same way, which DisableSelected does not do.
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

namespace {

// Order 41 from version 2: the kinds that take no service place, the report on
// movements, the balances, and the periodicities each kind allows.
void SetupOrder41Controls(int v, const TRequestControlsInput& in, TRequestControls& c)
{
    const QChar k = in.kind;
    if (v < 2)
        return;
    auto noServicePlace = [&c] {
        c.servicePlacePanel = false;
        c.clearServicePlace = true;
    };
    auto noRepWhenMove = [&c] {
        c.repWhenMovePanel = false;
        c.makeTrans = false;
    };
    if (KindIn(k, "123456DM"))
        noServicePlace();
    if (KindIn(k, "KV")) {
        noServicePlace();
        noRepWhenMove();
    }
    if (k == QLatin1Char('D'))
        DisableSelected(c.outputEnabled, c.outputItem, {oiPaper}, oiEmail);
    // An empty periodicity counts as a single request from here on. For kind D that item is
    // disabled just below, so the selection then moves to one that is still open.
    if (c.periodItem < 0)
        c.periodItem = piOnce;
    if (k == QLatin1Char('D'))
        DisableRadioItem(c.periodEnabled, c.periodItem, {piOnce, piMonthly});
    if (k == QLatin1Char('M'))
        DisableRadioItem(c.periodEnabled, c.periodItem, {piOnce, piDaily, piWeekly});
    if (k == QLatin1Char('V'))
        DisableRadioItem(c.periodEnabled, c.periodItem, {piDaily, piWeekly, piMonthly});
    // Set during editing only, so a page that is merely shown keeps the value it was read with.
    if (in.editable)
        c.secList = QStringLiteral("A");
    if (v >= 4) {
        if (k == QLatin1Char('B')) {
            noServicePlace();
            c.endOperDayPanel = false;
            c.onFinish = false;
            // This switches makeTrans off, and the editable branch below switches it on again for
            // kind B, so the two must stay in this order.
            noRepWhenMove();
            DisableSelected(c.outputEnabled, c.outputItem, {oiPaper}, oiEmail);
            DisableRadioItem(c.periodEnabled, c.periodItem, {piOnce, piWeekly, piMonthly}, piDaily);
            // Checked, though the user cannot change it: a daily statement by sections reports movements only.
            if (in.editable)
                c.makeTrans = true;
        }
        if (KindIn(k, "KV") && in.editable) {
            // The kind fixes the answer and the box is locked: K includes the balances, V does
            // not.
            c.inclBal = k == QLatin1Char('K');
            c.inclBalEnabled = false;
            c.makeTrans = false;
        }
        // Looks at the periodicity the steps above have settled on, not the one passed in. Kind B
        // has been moved to piDaily by now, so its makeTrans is not cleared here.
        if (in.editable && c.periodItem == piOnce)
            noRepWhenMove();
    }
    if (v >= 5 && k == QLatin1Char('V')) {
        // Kind V loses SWIFT without a substitute: a page that had it selected ends up with no
        // output form, where other kinds are moved to e-mail.
        const bool wasSwift = c.outputItem == oiSwift;
        if (oiSwift < int(c.outputEnabled.size()))
            c.outputEnabled[size_t(oiSwift)] = false;
        if (wasSwift)
            c.outputItem = -1;
    }
    if (v >= 6 && k == QLatin1Char('K'))
        DisableRadioItem(c.periodEnabled, c.periodItem, {piWeekly, piMonthly}, piOnce);
}

// Order 42: one-off requests whose kind names what they ask about.
void SetupOrder42Controls(int v, const TRequestControlsInput& in, TRequestControls& c)
{
    const QChar k = in.kind;
    // A control can be named in both lists, as pnlServicePlace is for kind 1, so controlsOff has
    // to take precedence over controlsOn when they are applied.
    c.controlsOn = {QStringLiteral("edSTART_DATE"), QStringLiteral("pnlServicePlace"), QStringLiteral("pnlOpenClose"),
                    QStringLiteral("pnlDeponent"),  QStringLiteral("pnlAccountNo"),    QStringLiteral("pnlRazdel"),
                    QStringLiteral("pnlSecCode")};
    QStringList& off = c.controlsOff;
    const QString place = QStringLiteral("pnlServicePlace");
    const QString openClose = QStringLiteral("pnlOpenClose");
    const QString deponent = QStringLiteral("pnlDeponent");
    const QString account = QStringLiteral("pnlAccountNo");
    const QString section = QStringLiteral("pnlRazdel");
    const QString security = QStringLiteral("pnlSecCode");
    // Kinds without a case, such as 2, close none of these panels here; the version steps below
    // may still add some.
    switch (k.unicode()) {
    case '1': off << place << openClose << account << section << security; break;
    case '3': off << deponent << place << openClose << section << security; break;
    case '4': off << deponent << place << openClose << security; break;
    case '5': off << deponent << place << openClose; break;
    case '6': off << place << openClose << section << security; break;
    default: break;
    }
    // No periodicity: a one-off request.
    c.periodItem = -1;
    std::fill(c.periodEnabled.begin(), c.periodEnabled.end(), false);
    // Kind 6 keeps its start date, in step with RequestFieldChecks, which drops the START_DATE
    // check for that kind.
    if (k != QLatin1Char('6'))
        off << QStringLiteral("edSTART_DATE");
    // A stored SWIFT form reads as e-mail from 42_3 on.
    if (v >= 3)
        DisableSelected(c.outputEnabled, c.outputItem, {oiSwift}, oiEmail);
    else
        DisableRadioItem(c.outputEnabled, c.outputItem, {oiSwift});
    if (v >= 2) {
        const QString reference = QStringLiteral("plnReferenceCode");
        c.controlsOn << reference;
        if (KindIn(k, "134568"))
            off << reference;
        if (k == QLatin1Char('S')) {
            off << QStringLiteral("pnlRepWhenMove") << QStringLiteral("pnlRegDate") << QStringLiteral("pnlPeriod")
                << deponent << place << openClose << section << security;
            c.endToday = in.editable;
        }
    }
    if (v >= 5) {
        if (k == QLatin1Char('8'))
            off << place << section << security;
        // Has to follow the additions to the off list above, because the default depends on
        // whether pnlOpenClose ended up closed. In an editable page with an empty value, kind 2
        // gets Y, while kind 1 closes the panel and stays empty.
        c.accWithSec = in.accWithSec;
        // The box stands beside the open/closed selector and opens with it.
        if (!off.contains(openClose) && c.accWithSec.isEmpty() && in.editable)
            c.accWithSec = QStringLiteral("Y");
    }
    off.removeDuplicates();
}

// Order 43: balances on the sections the initiator operates, by account or issue.
void SetupOrder43Controls(const TRequestControlsInput& in, TRequestControls& c)
{
    const QChar k = in.kind;
    const QString account = QStringLiteral("pnlAccountNo");
    const QString security = QStringLiteral("pnlSecCode");
    // Between the two lists, kind 1 ends with neither account nor security, kind 2 with the
    // account, kind 3 with the security and any other kind with both.
    if (k != QLatin1Char('1'))
        c.controlsOn << account << security;
    if (k == QLatin1Char('1'))
        c.controlsOff << account << security;
    else if (k == QLatin1Char('2'))
        c.controlsOff << security;
    else if (k == QLatin1Char('3'))
        c.controlsOff << account;
    c.controlsOff << QStringLiteral("pnlServicePlace") << QStringLiteral("pnlSecList")
                  << QStringLiteral("pnlRepWhenMove") << QStringLiteral("pnlRegDate") << QStringLiteral("edSTART_DATE");
    // Only a missing choice is filled, so a stored SWIFT form stays, whereas order 44 moves it to
    // e-mail.
    if (c.outputItem < 0)
        c.outputItem = oiEmail;
    if (c.periodItem < 0)
        c.periodItem = piOnce;
}

// Order 44: a report over a period, of no kind and no account.
void SetupOrder44Controls(TRequestControls& c)
{
    c.controlsOff << QStringLiteral("pnlSecList") << QStringLiteral("pnlDeponent") << QStringLiteral("pnlOpenClose")
                  << QStringLiteral("pnlAccountNo") << QStringLiteral("pnlSecCode")
                  << QStringLiteral("pnlServicePlace");
    DisableSelected(c.outputEnabled, c.outputItem, {oiSwift}, oiEmail);
    if (c.outputItem < 0)
        c.outputItem = oiEmail;
    if (c.periodItem < 0)
        c.periodItem = piOnce;
}

} // namespace

// Copies the current values with all items enabled, then lets the rules of one order type narrow
// them down. Orders 41 to 44 return from their own branch; the rest of the body is order 40.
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
    c.makeTrans = in.makeTrans;
    c.inclBal = in.inclBal;
    if (page.orderType == QLatin1String("41")) {
        SetupOrder41Controls(page.version, in, c);
        return c;
    }
    if (page.orderType == QLatin1String("42") && page.version >= 1) {
        SetupOrder42Controls(page.version, in, c);
        return c;
    }
    if (page.orderType == QLatin1String("43") && page.version >= 1) {
        SetupOrder43Controls(in, c);
        return c;
    }
    if (page.orderType == QLatin1String("44") && page.version >= 1) {
        SetupOrder44Controls(c);
        return c;
    }
    const QChar k = in.kind;
    // Version 0 switches off all the steps below, so an order type without rules of its own gets
    // the starting values back unchanged.
    const int v = page.orderType == QLatin1String("40") ? page.version : 0;
    // The base enables the SWIFT item only: every item starts enabled here.
    if (v >= 1) {
        // Kinds 1 to 5 lose the registration date panel when the receiver is not the depository,
        // and the flag behind it is cleared too, so that no hidden value stays set.
        if (KindIn(k, "12345") && in.receiver != kRequestDepositoryCode) {
            c.regDatePanel = false;
            c.dparam = false;
        }
        if (k == QLatin1Char('D'))
            DisableSelected(c.outputEnabled, c.outputItem, {oiPaper}, oiEmail);
        // Must come before the DisableSelected calls, which move a selection only when it is in
        // their list and would leave -1 alone. For kind D an empty periodicity becomes piOnce here
        // and piDaily in the next step.
        if (c.periodItem < 0)
            c.periodItem = piOnce;
        if (k == QLatin1Char('D'))
            DisableSelected(c.periodEnabled, c.periodItem, {piOnce, piMonthly}, piDaily);
        if (k == QLatin1Char('M')) {
            DisableSelected(c.periodEnabled, c.periodItem, {piOnce, piDaily, piWeekly}, piMonthly);
            c.periodItem = piMonthly;
        }
        // Kinds 3 and 5 always report on the whole list "A". Unlike order 41, this does not depend
        // on the page being editable.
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
        // Outside kinds 1, D and M the box is locked, and its value follows the kind: on for K,
        // off for the others, whatever was passed in.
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
    // From version 5 the page has six forms, and the step above closed only two of them. This
    // closes the other three, leaving paper, and also selects paper when nothing was chosen.
    if (v >= 5 && k == QLatin1Char('A'))
        DisableRadioItem(c.outputEnabled, c.outputItem, {oiEmail, oiSwift, oiFileAct, oiSettings, oiWeb}, oiPaper);
    if (v >= 6) {
        if (k == QLatin1Char('K'))
            DisableRadioItem(c.periodEnabled, c.periodItem, {piWeekly, piMonthly}, piOnce);
        if (k == QLatin1Char('L')) {
            // Leaves kind L the daily item alone, and the two flags below are set to fixed values
            // and locked.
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

namespace {

// Order 41 from version 2: the period dates only for a single request, the
// section by kind, and from 41_6 the account, section and identifier tied together.
void Order41Checks(int v, const TRequestCheckInput& in, TCheckList& checks)
{
    using enum TRequestCheck;
    const QChar k = in.kind;
    // With no periodicity chosen (-1) the start date is disabled here, although the general rules
    // in RequestFieldChecks leave it open for that value.
    if (in.periodItem == piOnce)
        checks.Set(QStringLiteral("START_DATE"), Required, QStringLiteral("Отчетный период c"));
    else
        checks.Set(QStringLiteral("START_DATE"), Disabled);
    const QString account = QStringLiteral("DEPO_ACC_C");
    const QString section = QStringLiteral("SECTION_C");
    const QString identifier = QStringLiteral("section_id");
    const QString security = QStringLiteral("SECURITY_C");
    // From version 6 the section depends on the account first: without an account, or with an
    // identifier given, it is closed for all kinds. Kind 5 with an account and no identifier gets
    // Required. Kinds 3 and K then have no section check and stay optional.
    if (v >= 6) {
        if (!in.accountFilled || in.sectionIdFilled)
            checks.Set(section, Disabled, QStringLiteral("Раздел счета депо"));
        else if (KindIn(k, "56"))
            checks.Set(section, Required, QStringLiteral("Раздел счета депо"));
        else if (KindIn(k, "124BDMV"))
            checks.Set(section, Disabled, QStringLiteral("Раздел счета депо"));
    } else if (KindIn(k, "124BDMV")) {
        checks.Set(section, Disabled);
    }
    checks.Set(QStringLiteral("PERSON_C"), Disabled);
    checks.Set(QStringLiteral("OPEN_CLOSE"), Disabled);
    if (v >= 5) {
        checks.Set(QStringLiteral("destination"), Disabled);
        if (!RecivBikEnabled({QStringLiteral("41"), v}, in.outputItem))
            checks.Set(QStringLiteral("reciv_bik"), Disabled);
    }
    if (v < 6)
        return;
    checks.Set(QStringLiteral("SEC_LIST"), Required, QStringLiteral("По ценным бумагам"));
    // Kinds 5, 6 and K may name the section either way, so their account has no check while the
    // identifier is empty and is disabled once it is filled.
    if (KindIn(k, "124BDM"))
        checks.Set(account, Required, QStringLiteral("Номер счета депо"));
    else if (!KindIn(k, "56K") || in.sectionIdFilled)
        checks.Set(account, Disabled, QStringLiteral("Номер счета депо"));
    // The counterpart of the rule above: an account or a section closes the identifier. Since
    // either side closes the other, the checks have to be worked out again whenever one of these
    // fields is filled or emptied.
    if (in.accountFilled || in.sectionFilled || !KindIn(k, "56K"))
        checks.Set(identifier, Disabled, QStringLiteral("Идентификатор раздела"));
    // Kinds 3 and K appear in neither set, so the security may be given but need not be.
    if (KindIn(k, "46"))
        checks.Set(security, Required, QStringLiteral("Код ценной бумаги"));
    else if (KindIn(k, "125BDMV"))
        checks.Set(security, Disabled, QStringLiteral("Код ценной бумаги"));
}

} // namespace

// Declares the common checks first and then those of the order type, where a later declaration
// replaces an earlier one for the same field. A field missing from the result has no check from
// these rules, which differs from Disabled. Orders 42, 43 and 44, and order 41 from version 2,
// return early, so the long tail is order 40 alone.
std::vector<TRequestFieldCheck> RequestFieldChecks(const TRequestPage& page, const TRequestCheckInput& in)
{
    using enum TRequestCheck;
    TCheckList checks;
    const QChar k = in.kind;
    const int v = page.orderType == QLatin1String("40") ? page.version : 0;
    // An empty periodicity counts as single here, but the END_DATE rule below compares with piOnce
    // exactly and disables the end for -1.
    const bool once = in.periodItem <= piOnce;
    checks.Set(QStringLiteral("REP_FORM"), Required, QStringLiteral("Вид запроса"));
    if (!(once && (page.orderType == QLatin1String("41") || page.orderType == QLatin1String("44"))))
        checks.Set(QStringLiteral("START_DATE"), Disabled);
    if (v >= 6) {
        // Kind M needs an end date even though its periodicity is monthly; for the other kinds a
        // repeating request has its end disabled.
        if (in.periodItem == piOnce || k == QLatin1Char('M'))
            checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период по"));
        else
            checks.Set(QStringLiteral("END_DATE"), Disabled);
    } else if (in.periodItem == piOnce) {
        checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период, по"));
    } else {
        checks.Set(QStringLiteral("END_DATE"), Disabled);
    }
    if (page.orderType == QLatin1String("48")) {
        // Order 48 asks for no periodicity: the request is a single one, and
        // its period is the user's own, so both dates stay open, the end given.
        checks.Drop(QStringLiteral("START_DATE"));
        checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период, по"));
    }
    // Orders 43 and 44 keep the section type where the others keep the service place.
    const bool sectionType = page.orderType == QLatin1String("43") || page.orderType == QLatin1String("44");
    if (!sectionType || page.version < 1)
        checks.Set(QStringLiteral("SECTION_T"), Disabled);
    if (page.orderType == QLatin1String("43") && page.version >= 1) {
        // Replaces the END_DATE check made above, so order 43 needs an end date under any
        // periodicity.
        checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период, по"));
        if (page.version >= 3) {
            checks.Set(QStringLiteral("PERSON_C"), Disabled);
            checks.Set(QStringLiteral("OPEN_CLOSE"), Disabled);
        }
        return checks.Take();
    }
    if (page.orderType == QLatin1String("44") && page.version >= 1) {
        // Order 44 has no request kind, so the Required check declared at the start has to be
        // replaced, or the page could never satisfy it.
        checks.Set(QStringLiteral("REP_FORM"), Disabled);
        checks.Set(QStringLiteral("START_DATE"), Required, QStringLiteral("Отчётный период с"));
        checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчётный период по"));
        return checks.Take();
    }
    if (page.orderType == QLatin1String("42") && page.version >= 1) {
        // The start date asks about bank requisites only, and there it may be given.
        if (k == QLatin1Char('6'))
            checks.Drop(QStringLiteral("START_DATE"));
        checks.Set(QStringLiteral("END_DATE"), Required, QStringLiteral("Отчетный период по"));
        if (page.version >= 4) {
            if (!RecivBikEnabled(page, in.outputItem))
                checks.Set(QStringLiteral("reciv_bik"), Disabled);
            if (k != QLatin1Char('6'))
                checks.Set(QStringLiteral("destination"), Disabled, QStringLiteral("Назначение б. реквизитов"));
        }
        return checks.Take();
    }
    if (page.orderType == QLatin1String("41") && page.version >= 2) {
        Order41Checks(page.version, in, checks);
        return checks.Take();
    }
    if (v < 1)
        return checks.Take();

    // SetSecurityChecks and SetSectionChecks, then the 40_1 declarations.
    if (KindIn(k, "124DM") || (v >= 6 && k == QLatin1Char('L')))
        checks.Set(QStringLiteral("SECURITY_C"), Disabled);
    else if (v >= 6 && KindIn(k, "358A"))
        checks.Set(QStringLiteral("SECURITY_C"), Required);
    // From version 6 this is a first answer that the account and identifier block further down may
    // replace: kind 4 is Required here but ends up Disabled once the identifier is filled. Kinds
    // 8, A and K get their section only after an account is given.
    if (KindIn(k, "123DM"))
        checks.Set(QStringLiteral("SECTION_C"), Disabled);
    else if (v >= 6 && KindIn(k, "8AK") && !in.accountFilled)
        checks.Set(QStringLiteral("SECTION_C"), Disabled, QStringLiteral("Раздел счета депо"));
    else if (v >= 6 && KindIn(k, "45"))
        checks.Set(QStringLiteral("SECTION_C"), Required);
    checks.Set(QStringLiteral("PERSON_C"), Disabled);
    checks.Set(QStringLiteral("OPEN_CLOSE"), Disabled);
    // Kinds 8 and A must state a quantity and the other listed kinds cannot. Kind L joins them at
    // version 6, and before that it gets no check.
    if (v >= 2) {
        if (KindIn(k, "12345DKM") || (v >= 6 && k == QLatin1Char('L')))
            checks.Set(QStringLiteral("Quantity"), Disabled);
        else if (KindIn(k, "8A"))
            checks.Set(QStringLiteral("Quantity"), Required, QStringLiteral("Количество"));
    }
    // Both conditions are needed to leave the client fields open: kind A and an account with
    // accountLacp set.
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
    // These kinds may point to a section by its identifier instead of by account and section; for
    // the rest the identifier is disabled below.
    const bool byIdentifier = KindIn(k, "458AKL");
    const bool l = k == QLatin1Char('L');
    // A filled identifier closes the account and the section. Kind L is in both sets, so it
    // reaches the second branch only while its identifier is empty.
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
    // Runs after the block above and overrides it. For kind L with both an account and an
    // identifier filled, the account side wins: the identifier becomes Disabled, and account and
    // section become Required again.
    if (in.accountFilled || in.sectionFilled || !byIdentifier) {
        checks.Set(identifier, Disabled, QStringLiteral("Идентификатор раздела"));
        if (l) {
            checks.Set(account, Required, QStringLiteral("Номер счета депо"));
            checks.Set(section, Required, QStringLiteral("Раздел счета депо"));
        }
    } else if (l && !in.sectionIdFilled) {
        checks.Set(account, Required, QStringLiteral("Номер счета депо"));
        checks.Set(section, Required, QStringLiteral("Раздел счета депо"));
        // With nothing filled yet, kind L asks for account and section but leaves the identifier
        // open, so that the user can still choose that way in.
        checks.DropRequired(identifier);
    }
    return checks.Take();
}

// --- the cross-field checks of order 40 ---

TReportPeriodChange Order44Period(const QDateTime& executeDt, const QDate& start, const QDate& end, bool editable)
{
    // Fills only the dates that are empty, each with the execution day, and does so in an editable
    // page only. AdjustReportPeriod, in contrast, replaces dates that are already there.
    TReportPeriodChange change;
    if (!executeDt.isValid() || !editable)
        return change;
    if (!end.isValid())
        change.end = executeDt.date();
    if (!start.isValid())
        change.start = executeDt.date();
    return change;
}

QStringList Order44PeriodErrors(int periodItem, const QDateTime& start, const QDateTime& end,
                                const QDateTime& executeDt)
{
    // Both errors can be reported at once. The comparisons include the time of day, so an end at
    // 10:00 is later than an execution at 09:00 on the same day, while equal moments pass. A
    // missing date skips its test here and is left to the Required checks.
    QStringList errors;
    if (periodItem == piOnce && end.isValid() && executeDt.isValid() && end > executeDt)
        errors << Order44SingleEndMessage();
    if (start.isValid() && end.isValid() && end < start)
        errors << Order44PeriodOrderMessage();
    return errors;
}

QString Order44SingleEndMessage()
{
    return QStringLiteral("При периодичности \"Единожды\" дата завершения отчётного периода не должна превышать "
                          "начальную дату исполнения поручения");
}

QString Order44PeriodOrderMessage()
{
    return QStringLiteral("Дата начала отчётного периода не должна превышать дату конца отчётного периода");
}

QString ListAccountGroupMessage()
{
    return QStringLiteral("\"Счет депо\" должен входить в функциональную группу 'LACP'");
}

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
    // An identifier settles the matter for any kind. Without it, 8, A and K need the account and 4
    // and 5 need account and section together, so kind 4 with an account alone gets the second
    // message. Kind L is absent because RequestFieldChecks makes its fields Required.
    if (sectionIdFilled)
        return {};
    if (KindIn(kind, "8AK") && !accountFilled)
        return QStringLiteral("Если не заполнен идентификатора раздела, то должен быть указан номер счета депо");
    if (KindIn(kind, "45") && (!accountFilled || !sectionFilled))
        return QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
    return {};
}

TAccountError Order41_6AccountError(QChar kind, bool accountFilled, bool sectionFilled, bool sectionIdFilled)
{
    // The same idea as for order 40 with other kinds: 5 and 6 need account and section together, K
    // the account alone, and a filled identifier satisfies all three.
    if (sectionIdFilled)
        return {};
    if (KindIn(kind, "56") && (!accountFilled || !sectionFilled))
        return {QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо"), true};
    if (kind == QLatin1Char('K') && !accountFilled)
        return {QStringLiteral("Если не заполнен идентификатора раздела, то должен быть указан номер счета депо"), false};
    return {};
}

bool EndAfterExecution(int periodItem, const QDate& end, const QDateTime& executeDt)
{
    // The end date is taken at midnight. With execution on the 10th at 09:00, an end on the 10th
    // passes and one on the 11th fails.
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
    // Both values go into one arg call, because chained calls would take a "%2" inside the section
    // type for the next placeholder.
    return QStringLiteral("По указанному в поручении типу раздела %1 подача запроса вида «%2» не допускается")
        .arg(sectionType, QString(kind));
}

QString SectionTypeSql()
{
    // The section code is bound first and the account code second; swapping them would simply find
    // no row or the wrong one.
    return QStringLiteral("select section_type from sections where section_code = :p0 and account_code = :p1");
}

QString SectionTypeByIdSql()
{
    return QStringLiteral("select section_type from sections where section_id = :p0");
}

QString CaarCountSql()
{
    // A count of zero means that the type is not in the group. Only the parameter is upper-cased,
    // so the match relies on type codes stored in capitals.
    return QStringLiteral("select count(*) from rmm_sec_type_group rmm where rmm.type_group_code = 'CAAR' "
                          "and rmm.type_code = upper(:p0)");
}

// --- the e-mail addresses ---

QString EmailPattern()
{
    // The lookarounds keep dots from opening or closing the part before the @ and from standing
    // side by side in it. The domain needs at least two characters before its last dot and two
    // letters after it: bc.de passes, b.de does not. The ranges list lower case only, so the
    // pattern depends on the case-insensitive option set in IsValidEmail.
    return QStringLiteral(
        R"re(^(?!\.)(""([^""\r\\]|\\[""\r\\])*""|([-a-z0-9а-я!#$%&''*+/=?^_`{|}~]|(?<!\.)\.)+)(?<!\.)@[a-z0-9а-я][\wа-я\.-]*[a-z0-9а-я]\.[a-zа-я][a-zа-я\.]*[a-zа-я]$)re");
}

bool IsValidEmail(const QString& address)
{
    // QRegularExpression is PCRE2 in UTF mode: the Cyrillic ranges fold case as the Latin ones.
    static const QRegularExpression pattern(EmailPattern(), QRegularExpression::CaseInsensitiveOption);
    // The pattern has its own anchors, so a match covers the address from its start, and a space
    // before or after it makes the check fail. The compiled pattern is static and shared by all
    // calls.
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
    // Order 42 never sends over SWIFT: its BIC serves FileAct only.
    if (page.orderType == QLatin1String("42"))
        return page.version >= 4 && outputItem == oiFileAct;
    // For orders 40 and 41 from version 5, either SWIFT form opens the BIC. Order 41 at version 5
    // with SWIFT gives true, at version 4 false.
    return OutputItemCount(page) == 6 && (outputItem == oiSwift || outputItem == oiFileAct);
}

// --- the copies request (order 4C) ---

QStringList CopiesFormCodes(int version)
{
    // These codes pair by position with the captions in CopiesFormItems, so the two lists must
    // change together. The same index can mean different forms: item 2 is "S" before version 3 and
    // "W" from then on, so an index must not be carried across versions.
    return version >= 3 ? QStringList{QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("W"), QStringLiteral("F"),
                                      QStringLiteral("G")}
                        : QStringList{QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("S")};
}

QStringList CopiesFormItems(int version)
{
    return version >= 3 ? QStringList{QStringLiteral("Бумажная"), QStringLiteral("Эл.почта"),
                                      QStringLiteral("WEB-сервис"), QStringLiteral("SWIFT_FileAct"),
                                      QStringLiteral("По настройкам")}
                        : QStringList{QStringLiteral("Бумажная"), QStringLiteral("Эл.почта"), QStringLiteral("SWIFT")};
}

QString CopiesKindPanel(QChar kind)
{
    // Kinds 4 and 5 share a panel. A null or unknown kind returns an empty name, which stands for
    // no panel.
    switch (kind.unicode()) {
    case '1': return QStringLiteral("pn1");
    case '2': return QStringLiteral("pn2");
    case '3': return QStringLiteral("pn3");
    case '4':
    case '5': return QStringLiteral("pn4");
    default: return {};
    }
}

QStringList CopiesHiddenColumns(QChar kind)
{
    // Collects the columns of the panels that the kind does not use, so the groups must agree with
    // CopiesKindPanel. Kind 4 yields six names, from the first three groups; a null kind yields
    // all twelve.
    QStringList columns;
    if (kind != QLatin1Char('1'))
        columns << QStringLiteral("REG_NO") << QStringLiteral("REG_DATE");
    if (kind != QLatin1Char('2'))
        columns << QStringLiteral("REPORT_NO") << QStringLiteral("REPORT_DAT");
    if (kind != QLatin1Char('3'))
        columns << QStringLiteral("DEPO_OPER_") << QStringLiteral("OPER_DATE");
    if (!KindIn(kind, "45"))
        columns << QStringLiteral("START_DATE") << QStringLiteral("END_DATE") << QStringLiteral("ORDERS_TYP")
                << QStringLiteral("RECIV_CODE") << QStringLiteral("OUT_FORM") << QStringLiteral("INF_REPS");
    return columns;
}

bool ThirdPersonAllowed(QChar kind)
{
    // Any kind but 5 passes, a null one included.
    return kind != QLatin1Char('5');
}

std::vector<TRequestFieldCheck> ThirdPersonChecks(QChar kind, bool thirdPerson)
{
    // For kind 5 the fields are disabled even if the box is still marked, so a mark left from
    // another kind cannot make them required.
    const bool required = ThirdPersonAllowed(kind) && thirdPerson;
    const QStringList captions = {QStringLiteral("Полное наименование юридического лица"),
                                  QStringLiteral("Адрес доставки"), QStringLiteral("Способ доставки"),
                                  QStringLiteral("Контактное лицо"), QStringLiteral("Телефон")};
    std::vector<TRequestFieldCheck> checks;
    // Captions and fields are paired by position. Adding a field to kThirdPersonFields without a
    // caption here would read past the end of the captions, and a different order would put the
    // wrong name in an error.
    for (qsizetype i = 0; i < kThirdPersonFields.size(); ++i)
        checks.push_back({kThirdPersonFields[i], required ? TRequestCheck::Required : TRequestCheck::Disabled,
                          captions[i]});
    return checks;
}

bool CopiesBicEnabled(const QString& local)
{
    // "F" is the SWIFT_FileAct code that CopiesFormCodes offers from version 3; the earlier list
    // does not contain it. The test is on the stored code, not on the item index.
    return local == QLatin1String("F");
}
