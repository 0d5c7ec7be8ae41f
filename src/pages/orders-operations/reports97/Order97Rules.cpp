/*
 * Decides, over plain strings and numbers, what order 97's rules and SWIFT settings start with,
 * which fields are required or locked, and which errors they carry. Nothing here touches a control
 * or a dataset: callers pass values in and get back field states, texts or errors that name a
 * column. TO97Config answers whether report, order and SWIFT types go together, and the two check
 * functions ask it after testing characters and priority. No state is kept between calls.
 */
#include "pages/orders-operations/reports97/Order97Rules.h"

#include "editing/checks/FieldChecks.h"

#include <QMap>

#include <algorithm>

// Code n stands at index n - 1, which Order97ReportGroupGridText relies on, so inserting or
// reordering rows would show the wrong text for stored groups.
const TO97ReportGroup kO97ReportGroups[11] = {
    {"1", "все", "1 - все"},
    {"2", "указанные типы отчетов", "2 - указанные типы отчётов"},
    {"3", "инвентарные операции", "3 - инвентарные операции"},
    {"4", "административные операции", "4 - административные операции"},
    {"5", "информационные операции", "5 - информационные операции"},
    {"6", "клиринговые операции", "6 - клиринговые операции"},
    {"7", "отчеты о статусе", "7 - отчёты о статусе"},
    {"8", "сбор списка", "8 - сбор списка"},
    {"9", "отчеты по КД", "9 - отчёты по КД"},
    {"10", "отчеты о неисполнении", "10 - отчёты о неисполнении"},
    {"11", "счета за услуги и др.", "11 - счета за услуги и др."},
};

namespace {

// Two blank codes count as equal, so the checks test for blank before they ask the configuration.
bool Same_Order97Rules(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

const QString kNotInDirectory_Order97Rules = QStringLiteral("Значение \"%1\" поля \"%2\" отсутствует в справочнике");
const QString kPriorityError_Order97Rules = QStringLiteral("Поле «Приоритет» должно быть не менее 1");

// Tests the text after trimming: blank and " 0 " fail, "1" passes.
bool PriorityBelowOne_Order97Rules(const QString& priority)
{
    const QString text = priority.trimmed();
    return text.isEmpty() || text == QLatin1String("0");
}

} // namespace

// Turns the code into a table index after a range check: " 7 " gives 7 and reads index 6. Text
// that is no number, or a number such as 0 or 12, comes back as passed, so an unexpected stored
// value stays visible.
QString Order97ReportGroupGridText(const QString& group)
{
    bool number = false;
    const int value = group.trimmed().toInt(&number);
    if (!number || value < 1 || value > 11)
        return group;
    return QString::fromUtf8(kO97ReportGroups[value - 1].gridText);
}

QString Order97ReportGroupsSql()
{
    QStringList rows;
    // The code is used twice, as text for the lookup column and as a number for sorting: ('10',
    // 'отчеты о неисполнении', 10). Sorting by the text would put 10 and 11 before 2. The names go
    // in unescaped, so the table must not hold an apostrophe.
    for (const TO97ReportGroup& group : kO97ReportGroups)
        rows << QStringLiteral("('%1', '%2', %1)").arg(QString::fromUtf8(group.code), QString::fromUtf8(group.name));
    return QStringLiteral("select report_group_code, report_group_name from (values %1) as g (report_group_code, "
                          "report_group_name, n) order by n")
        .arg(rows.join(QStringLiteral(", ")));
}

// An empty configuration answers false, here and in the other lookups of this class.
bool TO97Config::HasReportType(const QString& reportType) const
{
    return std::any_of(FRows.begin(), FRows.end(),
                       [&](const TO97ConfigRow& row) { return Same_Order97Rules(row.reportType, reportType); });
}

bool TO97Config::HasOrderType(const QString& orderType) const
{
    return std::any_of(FRows.begin(), FRows.end(),
                       [&](const TO97ConfigRow& row) { return Same_Order97Rules(row.orderType, orderType); });
}

// Both codes must match on the same row. With rows (A, X) and (B, Y), A and Y are each known, yet
// the pair A and Y is not.
bool TO97Config::HasPair(const QString& reportType, const QString& orderType) const
{
    return std::any_of(FRows.begin(), FRows.end(), [&](const TO97ConfigRow& row) {
        return Same_Order97Rules(row.reportType, reportType) && Same_Order97Rules(row.orderType, orderType);
    });
}

bool TO97Config::HasReportSwift(const QString& reportType, const QString& swiftType) const
{
    return std::any_of(FRows.begin(), FRows.end(), [&](const TO97ConfigRow& row) {
        return Same_Order97Rules(row.reportType, reportType) && Same_Order97Rules(row.swiftType, swiftType);
    });
}

bool TO97Config::MayReplaceSwift(const QString& reportType, const QString& orderType) const
{
    return std::any_of(FRows.begin(), FRows.end(), [&](const TO97ConfigRow& row) {
        return row.replaceSwift && Same_Order97Rules(row.reportType, reportType) &&
               Same_Order97Rules(row.orderType, orderType);
    });
}

// The row count becomes the priority without adding one, so it must already include the new row
// for that row to come last: a count of 4 gives priority 4.
TO97NewRule Order97NewRule(int rowCount)
{
    return {rowCount, QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("1"), kO97Mail};
}

TO97NewSwiftReport Order97NewSwiftReport(int rowCount)
{
    return {rowCount, QStringLiteral("N"), QStringLiteral("1")};
}

// Priority 0 marks a row that has not had its starting values. Once a priority from 1 up is
// written the row no longer matches, so the defaults do not overwrite the user's entries.
bool Order97IsNewRow(bool editing, int priority)
{
    return editing && priority == 0;
}

// Group "2" requires a report type and group "1" locks it, while both leave the order type
// optional. Other values, blank included, lock both fields.
TO97GroupDeps Order97GroupDeps(const QString& reportGroup)
{
    const QString group = reportGroup.trimmed();
    TO97GroupDeps deps;
    deps.reportType = group == QLatin1String("2") ? TO97FieldState::Required : TO97FieldState::Disabled;
    deps.orderType = group == QLatin1String("1") || group == QLatin1String("2") ? TO97FieldState::Optional
                                                                                 : TO97FieldState::Disabled;
    return deps;
}

// Starts from all fields unchanged and overrides what the action decides. The BIC is touched by
// "Не направлять" alone; for the sending actions it follows the send mode through the two BIC
// functions below.
TO97ActionDeps Order97ActionDeps(const QString& operType)
{
    const QString action = operType.trimmed();
    TO97ActionDeps deps;
    if (action.isEmpty())
        return deps;
    if (action == kO97DoNotSend) {
        deps.receiver = deps.sendMode = deps.bic = deps.noEncrypt = TO97FieldState::Disabled;
        return deps;
    }
    deps.receiver = action == QLatin1String("3") ? TO97FieldState::Required : TO97FieldState::Optional;
    if (action == QLatin1String("1") || action == QLatin1String("3") || action == QLatin1String("4")) {
        deps.sendMode = TO97FieldState::Required;
        deps.noEncrypt = TO97FieldState::Optional;
    }
    return deps;
}

// Differs from Order97BicOnChecks for a blank or unknown mode: this one requires the BIC, the
// other locks it. For the four known modes both agree.
TO97FieldState Order97BicOnSendModeChange(const QString& sendMode)
{
    const QString mode = sendMode.trimmed();
    return mode == kO97Mail || mode == kO97WebService ? TO97FieldState::Disabled : TO97FieldState::Required;
}

TO97FieldState Order97BicOnChecks(const QString& sendMode)
{
    const QString mode = sendMode.trimmed();
    return mode == kO97Swift || mode == kO97SwiftFileAct ? TO97FieldState::Required : TO97FieldState::Disabled;
}

bool Order97AddressesEditable(const QString& sendMode)
{
    return sendMode.trimmed() == kO97Mail;
}

bool Order97LeavingActionDeletesAddresses(const QString& operType)
{
    return operType.trimmed() == kO97DoNotSend;
}

bool Order97LeavingSendModeDeletesAddresses(const QString& sendMode)
{
    return sendMode.trimmed() != kO97Mail;
}

// Empty text passes, as it has no character to refuse. Case counts and nothing is trimmed, so with
// kO97AccountChars "12AB" passes while "12ab" and "12 AB" fail.
bool Order97TextAllowed(const QString& text, const QString& allowed)
{
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return allowed.contains(c); });
}

QString Order97InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption);
}

// Collects errors without stopping at the first. Blank report and order types skip the
// configuration checks. The BIC is not looked at here; Order97BicError does that.
std::vector<TO97Error> Order97RuleErrors(const TO97RuleValues& rule, const TO97Config& config)
{
    std::vector<TO97Error> errors;
    if (!Order97TextAllowed(rule.account, kO97AccountChars))
        errors.push_back({Order97InvalidCharsMessage(QStringLiteral("Номер счёта депо")), QStringLiteral("depo_acc_c")});
    if (!Order97TextAllowed(rule.section, kO97AccountChars))
        errors.push_back(
            {Order97InvalidCharsMessage(QStringLiteral("Номер раздела / субсчета депо")), QStringLiteral("sec_c")});
    if (PriorityBelowOne_Order97Rules(rule.priority))
        errors.push_back({kPriorityError_Order97Rules, QStringLiteral("priority")});
    const QString mode = rule.sendMode.trimmed();
    if (rule.reportGroup.trimmed() == QLatin1String("11") && mode == kO97Swift)
        errors.push_back({QStringLiteral("Счета за услуги могут быть направлены только способом MAIL, WEB-сервис или "
                                         "SWIFT FileAct"),
                          QStringLiteral("send_mode")});
    const QString reportType = rule.reportType.trimmed();
    const QString orderType = rule.orderType.trimmed();
    // Runs before the checks of the single types, so an unknown report type beside a filled order
    // type yields two errors, the pair first.
    if (!reportType.isEmpty() && !orderType.isEmpty() && !config.HasPair(reportType, orderType))
        errors.push_back({QStringLiteral("Тип отчета <%1> не соответствует типу поручения <%2>").arg(reportType, orderType),
                          QStringLiteral("instr_type")});
    if (!reportType.isEmpty() && !config.HasReportType(reportType))
        errors.push_back({kNotInDirectory_Order97Rules.arg(reportType, QStringLiteral("Тип отчета/документа")),
                          QStringLiteral("report_type")});
    if (!orderType.isEmpty() && !config.HasOrderType(orderType))
        errors.push_back({kNotInDirectory_Order97Rules.arg(orderType, QStringLiteral("Тип поручения")),
                          QStringLiteral("instr_type")});
    // A blank mode counts as not MAIL: it refuses addresses but does not ask for them.
    if (mode != kO97Mail && rule.addressCount > 0)
        errors.push_back({QStringLiteral("Блок «Адреса отправки» должен быть пуст, если способ отправки не равен MAIL"),
                          kO97AddressList});
    else if (mode == kO97Mail && rule.addressCount == 0)
        errors.push_back({QStringLiteral("Для способа отправки MAIL блок «Адреса отправки» должен быть заполнен"),
                          kO97AddressList});
    return errors;
}

// CheckBicOrBik supplies the message on failure, and its %s is filled with the field's caption
// here.
std::optional<TO97Error> Order97BicError(const QString& bic)
{
    QString error;
    if (CheckBicOrBik(bic.trimmed(), error))
        return std::nullopt;
    return TO97Error{error.replace(QStringLiteral("%s"), QStringLiteral("BIC получателя")), QStringLiteral("reciv_bic")};
}

// Tests the single types before the pair, unlike Order97RuleErrors. The columns carry the s_
// prefix, by which TOrder97SwiftReportForm finds the control.
std::vector<TO97Error> Order97SwiftErrors(const TO97SwiftValues& setting, const TO97Config& config)
{
    std::vector<TO97Error> errors;
    if (!Order97TextAllowed(setting.account, kO97AccountChars))
        errors.push_back(
            {Order97InvalidCharsMessage(QStringLiteral("Номер счёта депо")), QStringLiteral("s_depo_acc_c")});
    if (!Order97TextAllowed(setting.section, kO97AccountChars))
        errors.push_back({Order97InvalidCharsMessage(QStringLiteral("Раздел счета депо")), QStringLiteral("s_sec_c")});
    if (PriorityBelowOne_Order97Rules(setting.priority))
        errors.push_back({kPriorityError_Order97Rules, QStringLiteral("s_priority")});
    const QString reportType = setting.reportType.trimmed();
    const QString orderType = setting.orderType.trimmed();
    const QString swiftType = setting.swiftType.trimmed();
    const QString substitute = setting.substituteSwiftType.trimmed();
    if (!reportType.isEmpty() && !config.HasReportType(reportType))
        errors.push_back({kNotInDirectory_Order97Rules.arg(reportType, QStringLiteral("Тип отчета/документа")),
                          QStringLiteral("s_report_type")});
    if (!orderType.isEmpty() && !config.HasOrderType(orderType))
        errors.push_back({kNotInDirectory_Order97Rules.arg(orderType, QStringLiteral("Тип поручения")),
                          QStringLiteral("s_instr_type")});
    if (!reportType.isEmpty() && !orderType.isEmpty() && !config.HasPair(reportType, orderType))
        errors.push_back({QStringLiteral("Тип отчета <%1> не соответствует типу поручения <%2>").arg(reportType, orderType),
                          QStringLiteral("s_instr_type")});
    if (!reportType.isEmpty() && !swiftType.isEmpty() && !config.HasReportSwift(reportType, swiftType))
        errors.push_back({QStringLiteral("Тип SWIFT сообщения <%1> не соответствует указанному типу отчета <%2>")
                              .arg(swiftType, reportType),
                          QStringLiteral("s_swift_type")});
    // The next check needs both types, so a substitute with either one missing gets this error
    // instead; at most one of the two is raised.
    if (!substitute.isEmpty() && (reportType.isEmpty() || orderType.isEmpty()))
        errors.push_back({QStringLiteral("При заполнении поля «Тип замещающего SWIFT сообщения» должны быть заполнены "
                                         "поля «Тип поручения» и «Тип отчета»"),
                          QStringLiteral("s_sabst_swift_type")});
    if (!substitute.isEmpty() && !reportType.isEmpty() && !orderType.isEmpty() &&
        !config.MayReplaceSwift(reportType, orderType))
        errors.push_back({QStringLiteral("Поле «Тип замещающего SWIFT сообщения» должно быть пустым для указанного типа "
                                         "поручения <%1> и типа отчета <%2>")
                              .arg(orderType, reportType),
                          QStringLiteral("s_sabst_swift_type")});
    return errors;
}

// Counts in one pass and reports in a second, so a value is reported once however often it
// repeats. The priorities "2", "1", "2 ", "1" give a message for 2 and then one for 1; two blank
// priorities count as duplicates too.
QStringList Order97DuplicatePriorityErrors(const QStringList& priorities)
{
    QStringList order;
    QMap<QString, int> counts;
    for (const QString& priority : priorities) {
        const QString value = priority.trimmed();
        // Must come before the increment, which inserts the key and would make the value look
        // already met.
        if (!counts.contains(value))
            order << value;
        ++counts[value];
    }
    QStringList errors;
    // Walks the values as first met, not the map, whose text keys would put 10 before 2.
    for (const QString& value : order)
        if (counts.value(value) > 1)
            errors << QStringLiteral("Указано несколько записей с одинаковым приоритетом (%1)").arg(value);
    return errors;
}
