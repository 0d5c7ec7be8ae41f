#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The decisions of the resource marking order 18/MARK over plain values, for
// its three formats of the distribution list: which fields a distribution
// row requires or locks, the texts of a row's and of the list's checks, the
// deal groups of a row, and the workbook layout with the import's checks.

// The format of the distribution list: 1 (18mark_1), 2 (18mark_2), 3 (18mark_3).
enum class TMarkFormat { V1 = 1, V2 = 2, V3 = 3 };

// What the participant's code may hold: the digits, the Latin letters of
// both cases, the blank, . , - ( ) / ' + : ? and line breaks.
inline const QString kOrder18MarkDeponentChars = QStringLiteral(
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
// What an account or a section of a distribution may hold.
inline const QString kOrder18MarkAccountChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// The rule of a distribution that excludes it from the selection.
inline const QString kOrder18MarkExcludeRule = QStringLiteral("N");
// What a new distribution row starts with (formats 2 and 3).
inline const QString kOrder18MarkDefaultType = QStringLiteral("ALL");
inline const QString kOrder18MarkDefaultRule = QStringLiteral("Y");

// The marking types: the text the list offers and the stored value.
struct TMarkChoice
{
    const char* text;
    const char* value;
};
inline constexpr TMarkChoice kOrder18MarkTypes[] = {
    {"ALL - все", "ALL"}, {"CRED - актив кредитора", "CRED"}, {"DEBT - актив заемщика", "DEBT"}};
inline constexpr TMarkChoice kOrder18MarkRulesChoice[] = {
    {"Включить в подбор", "Y"}, {"Исключить из подбора", "N"}};
// The rule's text in the list: "Включить в подбор" / "Исключить из подбора", else as stored.
QString Order18MarkRuleText(const QString& rule);

// --- the row editor's declared checks ---

// The account, section, identifier and security of a distribution: which are required, which locked.
struct TMarkAccountChecks
{
    bool accountRequired = false;
    bool sectionRequired = false;
    bool securityRequired = false;
    bool identifierDisabled = false;
    bool accountDisabled = false;
    bool sectionDisabled = false;
};
TMarkAccountChecks Order18MarkAccountChecks(TMarkFormat format, bool quantityFilled, bool accountFilled,
                                            bool identifierFilled);

// The delivery account, section and identifier and the quantity: which are locked.
struct TMarkDeliveryChecks
{
    bool accountDisabled = false;
    bool sectionDisabled = false;
    bool identifierDisabled = false;
    bool quantityDisabled = false;
};
TMarkDeliveryChecks Order18MarkDeliveryChecks(TMarkFormat format, const QString& rule, bool accountFilled,
                                              bool identifierFilled);

// --- the row editor's syntax check ---

// A priority that reads as zero.
std::optional<QString> Order18MarkPriorityError(const QString& priority);
// No rule chosen (formats 2 and 3).
std::optional<QString> Order18MarkRuleMissingError(const QString& rule);

// The fields of a distribution an excluding rule must leave empty, with
// their captions: the quantity (format 2) or the delivery identifier
// (format 3), the delivery account and the delivery section.
struct TMarkExcludeFields
{
    QString quantity;
    QString deliveryAccount;
    QString deliverySection;
    QString deliveryIdentifier;
};
// The text and the fields at fault (by column) when the rule is "N" and any of them is filled.
struct TMarkFieldError
{
    QString text;
    QStringList columns;
};
std::optional<TMarkFieldError> Order18MarkExcludeRuleError(TMarkFormat format, const QString& rule,
                                                           const TMarkExcludeFields& fields);
// A delivery section without a delivery account.
std::optional<TMarkFieldError> Order18MarkDeliverySectionError(const QString& deliveryAccount,
                                                               const QString& deliverySection);
// Format 3: neither the account nor the section identifier.
std::optional<TMarkFieldError> Order18MarkSourceError(const QString& account, const QString& identifier);

// --- the deal groups of a row ---

// The row's codes joined with ", ", the empty ones left out.
QString Order18MarkGroupsText(const QStringList& codes);
// A row without deal groups.
QString Order18MarkNoGroupsMessage();
// The same group twice in one row.
QString Order18MarkSameGroupMessage();

// --- the list's checks ---

// One distribution row as the list's checks see it.
struct TMarkRow
{
    QString priority;
    QString markType;
    QString rule;
    QString account;
    QString section;
    QString identifier;
    QString security;
    QString quantity;
    QStringList groups;
};
// The rows sharing a priority (formats 2 and 3: a priority and a marking
// type), one text each, in the order the priorities first occur.
QStringList Order18MarkSamePriorityErrors(TMarkFormat format, const std::vector<TMarkRow>& rows);
// Two rows with the same fields and a shared deal group (a row without groups counts once, with none).
std::optional<QString> Order18MarkDuplicateError(TMarkFormat format, const std::vector<TMarkRow>& rows);
// Format 3: one text for each set of equal excluding rows.
QStringList Order18MarkExcludeDuplicateErrors(const std::vector<TMarkRow>& rows);

// --- the workbook ---

// The field of a distribution a workbook column carries.
enum class TMarkColumn { Priority, MarkType, Rule, Groups, Account, Section, Security, SecurityName,
                         DeliveryAccount, DeliverySection, Quantity };
struct TMarkExcelColumn
{
    TMarkColumn column;
    const char* header;
    double width;
};
// The eleven columns in the order they are written; all but the security's name are read.
extern const std::vector<TMarkExcelColumn> kOrder18MarkExcelColumns;
QString Order18MarkExcelHeader(TMarkColumn column);

// The deal-group cell's codes: blanks removed, split at ",", empty parts left out.
QStringList Order18MarkSplitGroups(const QString& cell);
// A deal-group code read from the workbook against the active groups (any
// letter case); without any active group only its length (at most 4) is
// checked. The error names the workbook row.
std::optional<QString> Order18MarkAgreementCodeError(const QString& code, int row, const QStringList& activeCodes);
// A security code the directory does not hold.
QString Order18MarkUnknownSecurityMessage(const QString& code, int row);
// The failed import's text: the loader's own format errors as they are, any other with "Подробнее".
QString Order18MarkImportFailure(const QString& message, bool formatError);
// The information after an import that dropped the delivery and quantity of excluding rows.
QString Order18MarkDroppedFieldsMessage();
QString Order18MarkNoFileMessage();
QString Order18MarkFileMissingMessage(const QString& file);
QString Order18MarkDropQuestion(const QString& file);
