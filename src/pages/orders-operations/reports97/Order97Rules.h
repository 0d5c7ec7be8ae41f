#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The decisions of order 97 (how the depository forms and sends reports to
// the participant) over plain values: the texts of the stored codes, what a
// new change rule or SWIFT setting starts with, which fields a rule's action,
// send mode and report group require or lock, the checks of one rule and of
// one SWIFT setting in their order with their texts, and the priorities of a
// list. The configuration of the reports a user may combine is handed in as
// the rows in use; the editors read it from the database.

// --- stored codes and their texts ---

// A code, the text the editor's combo shows and the text of the list's grid.
struct TO97Code
{
    const char* value;
    const char* text;
    const char* gridText;
};
inline constexpr TO97Code kO97Directions[] = {{"", "", ""}, {"1", "Списание", "1 - списание"}, {"2", "Зачисление", "2 - зачисление"}};
inline constexpr TO97Code kO97OperTypes[] = {{"1", "Направлять", "1 - направлять"},
                                             {"2", "Не направлять", "2 - не направлять"},
                                             {"3", "Направлять копию", "3 - направлять копию"},
                                             {"4", "Резервная отправка", "4 - резервная отправка"}};
// In the combo's order: MAIL, web service, SWIFT, SWIFT FileAct.
inline constexpr TO97Code kO97SendModes[] = {{"1", "MAIL", "1 - MAIL"},
                                             {"4", "WEB-сервис", "4 - WEB-сервис"},
                                             {"2", "SWIFT", "2 - SWIFT"},
                                             {"3", "SWIFT FileAct", "3 - SWIFT FileAct"}};
inline constexpr TO97Code kO97Prolong[] = {{"Y", "Да", "Да"}, {"N", "Нет", "Нет"}};
inline constexpr TO97Code kO97NoEncrypt[] = {{"", "", ""}, {"Y", "Да", "Да"}};
inline constexpr TO97Code kO97SwiftOperTypes[] = {{"1", "Направлять", "1 - направлять"},
                                                  {"2", "Не направлять", "2 - не направлять"}};

inline const QString kO97Mail = QStringLiteral("1");
inline const QString kO97Swift = QStringLiteral("2");
inline const QString kO97SwiftFileAct = QStringLiteral("3");
inline const QString kO97WebService = QStringLiteral("4");
inline const QString kO97DoNotSend = QStringLiteral("2");

// The grid's text of a code among the codes; an unknown code as stored.
template <std::size_t N>
QString O97GridText(const TO97Code (&codes)[N], const QString& value)
{
    for (const TO97Code& code : codes)
        if (value == QString::fromUtf8(code.value))
            return QString::fromUtf8(code.gridText);
    return value;
}
// The combo's texts and the values stored, in the combo's order.
template <std::size_t N>
QStringList O97ComboTexts(const TO97Code (&codes)[N])
{
    QStringList texts;
    for (const TO97Code& code : codes)
        texts << QString::fromUtf8(code.text);
    return texts;
}
template <std::size_t N>
QStringList O97ComboValues(const TO97Code (&codes)[N])
{
    QStringList values;
    for (const TO97Code& code : codes)
        values << QString::fromUtf8(code.value);
    return values;
}

// The report groups of the editor's lookup ("1" "все" .. "11" "счета за услуги и др.").
struct TO97ReportGroup
{
    const char* code;
    const char* name;
    const char* gridText;
};
extern const TO97ReportGroup kO97ReportGroups[11];
// The grid's text of a report group: "1 - все" .. "11 - счета за услуги и др.";
// anything but a whole number from 1 to 11 as stored.
QString Order97ReportGroupGridText(const QString& group);
// The lookup statement of the report groups: the eleven rows built in the statement itself.
QString Order97ReportGroupsSql();

// --- the configuration of reports a user may combine ---

// One row of o97_report_config that is in use.
struct TO97ConfigRow
{
    QString reportGroup;
    QString orderType;
    QString reportType;
    QString swiftType;
    bool replaceSwift = false;
};

// The rows in use; codes compare trimmed and without regard to case.
class TO97Config
{
public:
    TO97Config() = default;
    explicit TO97Config(std::vector<TO97ConfigRow> rows) : FRows(std::move(rows)) {}
    const std::vector<TO97ConfigRow>& Rows() const { return FRows; }

    bool HasReportType(const QString& reportType) const;
    bool HasOrderType(const QString& orderType) const;
    bool HasPair(const QString& reportType, const QString& orderType) const;
    bool HasReportSwift(const QString& reportType, const QString& swiftType) const;
    // A row of the report and order type that lets its SWIFT message be replaced.
    bool MayReplaceSwift(const QString& reportType, const QString& orderType) const;

private:
    std::vector<TO97ConfigRow> FRows;
};

// --- new rows ---

// What a new change rule starts with: last in the list, "Нет", group "1",
// action "1", MAIL (the BIC stays empty and locked).
struct TO97NewRule
{
    int priority = 0;
    QString prolong;
    QString reportGroup;
    QString operType;
    QString sendMode;
};
TO97NewRule Order97NewRule(int rowCount);
// What a new SWIFT setting starts with: last in the list, "Нет", action "1".
struct TO97NewSwiftReport
{
    int priority = 0;
    QString prolong;
    QString operType;
};
TO97NewSwiftReport Order97NewSwiftReport(int rowCount);
// A row the list has just appended for the editor: being edited with priority 0.
bool Order97IsNewRow(bool editing, int priority);

// --- what a rule's values require or lock ---

// What a control becomes: left as it is, enabled and optional, required, or locked and cleared.
enum class TO97FieldState { Unchanged, Optional, Required, Disabled };

// The report group decides the report type and the order type.
struct TO97GroupDeps
{
    TO97FieldState reportType = TO97FieldState::Disabled;
    TO97FieldState orderType = TO97FieldState::Disabled;
};
TO97GroupDeps Order97GroupDeps(const QString& reportGroup);

// The action decides the new receiver, the send mode, the BIC and "Без шифрования";
// an empty action leaves all as they are.
struct TO97ActionDeps
{
    TO97FieldState receiver = TO97FieldState::Unchanged;
    TO97FieldState sendMode = TO97FieldState::Unchanged;
    TO97FieldState bic = TO97FieldState::Unchanged;
    TO97FieldState noEncrypt = TO97FieldState::Unchanged;
};
TO97ActionDeps Order97ActionDeps(const QString& operType);

// The BIC when the user changes the send mode: locked for MAIL and the web service, else required.
TO97FieldState Order97BicOnSendModeChange(const QString& sendMode);
// The BIC when the checks are declared: required for the SWIFT modes, else locked (an empty mode too).
TO97FieldState Order97BicOnChecks(const QString& sendMode);
// The address list is edited only for MAIL.
bool Order97AddressesEditable(const QString& sendMode);
// Leaving the action combo with "Не направлять" deletes the rule's addresses.
bool Order97LeavingActionDeletesAddresses(const QString& operType);
// Leaving the send-mode combo with anything but MAIL deletes the rule's addresses.
bool Order97LeavingSendModeDeletesAddresses(const QString& sendMode);

// --- checks ---

// Where an error stands: the column of its control, or the rule's address list.
inline const QString kO97AddressList = QStringLiteral("order_emails");

struct TO97Error
{
    QString text;
    QString field;
    bool operator==(const TO97Error&) const = default;
};

// The values of a change rule as its editor shows them.
struct TO97RuleValues
{
    QString priority;
    QString account;
    QString section;
    QString reportGroup;
    QString reportType;
    QString orderType;
    QString sendMode;
    QString bic;
    int addressCount = 0;
};
// The rule's own checks after the declared ones, in their order: the
// characters of account and section, the priority, services bills by SWIFT,
// the report and order type against the configuration, the addresses
// against the send mode. The address list's own check and the BIC follow.
std::vector<TO97Error> Order97RuleErrors(const TO97RuleValues& rule, const TO97Config& config);
// The BIC: empty, a SWIFT BIC of 8 or 11 characters, or a BIK of 9 digits.
std::optional<TO97Error> Order97BicError(const QString& bic);

// The values of a SWIFT setting as its editor shows them.
struct TO97SwiftValues
{
    QString priority;
    QString account;
    QString section;
    QString reportType;
    QString orderType;
    QString swiftType;
    QString substituteSwiftType;
};
// The setting's checks after the declared ones, in their order: characters,
// priority, report type, order type, both together, the SWIFT type against
// the report type, the substitute's requirements.
std::vector<TO97Error> Order97SwiftErrors(const TO97SwiftValues& setting, const TO97Config& config);

// The characters an account or a section may hold.
inline const QString kO97AccountChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// The characters the receiver's code may hold.
inline const QString kO97ReceiverChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
bool Order97TextAllowed(const QString& text, const QString& allowed);
QString Order97InvalidCharsMessage(const QString& caption);

// --- priorities ---

// For every priority more than one row holds, in the order first met:
// "Указано несколько записей с одинаковым приоритетом (%s)".
QStringList Order97DuplicatePriorityErrors(const QStringList& priorities);
