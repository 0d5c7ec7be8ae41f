#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// The rules of the report requests (orders 40 to 44 and their versions) over
// plain values: the output forms and periodicities as the radio groups show
// them, the request kinds offered to a receiver, the report period derived
// from the execution period, which controls each request kind leaves open,
// the declared checks of the fields, and the e-mail address rule. The pages
// gather the values, apply what these answer and report it on their controls.

// The depository's own participant code: the receiver to whom the standard
// statements ("M", "D") may be requested.
inline const QString kRequestDepositoryCode = QStringLiteral("KVB000000000");

// --- the output form and the periodicity ---

// The output forms' codes in item order: paper, e-mail, SWIFT, SWIFT
// FileAct, by the participant's settings, web service.
inline const QStringList kReportOutputCodes = {QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("S"),
                                               QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("W")};
enum TOutputItem { oiPaper = 0, oiEmail = 1, oiSwift = 2, oiFileAct = 3, oiSettings = 4, oiWeb = 5 };
// The item of a stored code; -1 (none) for any other value.
int OutputFormItem(const QString& code);
// The code of an item; empty for none.
QString OutputFormCode(int item);
// The items the page shows: three up to order 40's version 4, six from version 5.
QStringList OutputFormItems(int itemCount);

enum TPeriodItem { piOnce = 0, piDaily = 1, piWeekly = 2, piMonthly = 3 };
inline const QStringList kPeriodItems = {QStringLiteral("Единожды"), QStringLiteral("Ежедневно"),
                                         QStringLiteral("Еженедельно"), QStringLiteral("Ежемесячно")};
// The item of the stored PERIOD: none (-1) for NULL or empty, "Единожды" for
// a text that is not a number, a number past the items the last item.
int PeriodItem(const QVariant& stored);
// The value PERIOD stores: the item index as text; NULL for none.
QVariant PeriodValue(int item);

// --- the request kinds ---

// The first character of the kind's text; the null character when empty.
QChar RequestKindOf(const QString& text);
// The kinds of the order type offered to the receiver, ordered by code; the
// order-40 versions also restrict them to the kinds of the descriptor (or of
// none). Bound: order type, [descriptor id,] receiver.
QString RequestKindsSql(bool byDescriptor);
// "M" and "D" are the depository's own statements, requested from it only.
bool KindAllowedForReceiver(QChar kind, const QString& receiver);
QString KindNotAllowedMessage();
QString PeriodOrderMessage();

// --- the report period ---

// What AdjustReportPeriod reads.
struct TReportPeriodInput
{
    QString orderType;
    QChar kind;
    int periodItem = -1;
    // The execution period as the registration page publishes it; empty: not known.
    QDateTime executeDt;
    QDateTime expiratDt;
    // The registration page's body is open (it can move the execution period).
    bool regformOpen = true;
    QDate start;
    QDate end;
    // Order 40 from version 1: a single request ends at most on the execution date.
    bool capEndBySingleExecution = false;
};
// What it changes; a value only where it differs.
struct TReportPeriodChange
{
    std::optional<QDate> start;
    std::optional<QDate> end;
    std::optional<QDateTime> executeDt;
    std::optional<QDateTime> expiratDt;
    // The end date's upper limit (a single request of order 40): the execution date.
    std::optional<QDate> endLimit;
};
// The registration page must be found for it: a periodicity other than "Единожды".
bool ReportPeriodNeedsRegform(int periodItem);
TReportPeriodChange AdjustReportPeriod(const TReportPeriodInput& in);

// --- the controls each request kind leaves open ---

// The request page: its order type and format version (0 the base page; order 40's 1 to 6, order 41's 1 to 6).
struct TRequestPage
{
    QString orderType = QStringLiteral("40");
    int version = 0;
};

// The state of the kind-dependent controls before SetupRequestKindControls.
struct TRequestControlsInput
{
    QChar kind;
    QString receiver;
    int outputItem = -1;
    int periodItem = -1;
    bool dparam = false;
    bool zeroSec = false;
    bool onFinish = false;
    QString secList;
    // The body can be edited and is being edited: the rules may write it.
    bool editable = false;
    bool makeTrans = false;
    bool inclBal = false;
    // Order 42 from version 5: the accounts-with-sections value stored ("Y", "N"; empty for NULL).
    QString accWithSec;
};
// And after it.
struct TRequestControls
{
    std::vector<bool> outputEnabled;
    int outputItem = -1;
    std::vector<bool> periodEnabled;
    int periodItem = -1;
    bool accountPanel = true;
    bool regDatePanel = true;
    bool secListPanel = true;
    bool dparamEnabled = true;
    bool dparam = false;
    bool zeroSecEnabled = true;
    bool zeroSec = false;
    bool onFinishEnabled = true;
    bool onFinish = false;
    QString secList;
    // Order 41's own: the service place, the report only on movements, the
    // end of the operating day and the opening and closing balances. A
    // panel disabled is emptied.
    bool servicePlacePanel = true;
    bool clearServicePlace = false;
    bool repWhenMovePanel = true;
    bool makeTrans = false;
    bool endOperDayPanel = true;
    bool inclBalEnabled = true;
    bool inclBal = false;
    // Orders 42 to 44: the panels and edits the kind opens, and those it
    // closes (their fields emptied, their boxes unchecked), in that order.
    QStringList controlsOn;
    QStringList controlsOff;
    // Order 42's list "S" ends today on a request being edited.
    bool endToday = false;
    // Order 42 from version 5.
    QString accWithSec;
};
// The number of output-form items of the page.
int OutputItemCount(const TRequestPage& page);
TRequestControls SetupRequestKindControls(const TRequestPage& page, const TRequestControlsInput& in);

// A radio group's items disabled: when the selection was among them, the
// default item when enabled, else the first enabled item (none when none is).
void DisableRadioItem(std::vector<bool>& enabled, int& selected, std::initializer_list<int> items,
                      int defaultItem = -1);

// Order 44's period: the execution's start fills each date left empty (a
// document that can be edited only).
TReportPeriodChange Order44Period(const QDateTime& executeDt, const QDate& start, const QDate& end, bool editable);
// Order 44's own errors of the period, in their order: the single request's
// end past the execution's start (on the periodicity and the end date), the
// end before the start (on the start date).
QStringList Order44PeriodErrors(int periodItem, const QDateTime& start, const QDateTime& end,
                                const QDateTime& executeDt);
QString Order44SingleEndMessage();
QString Order44PeriodOrderMessage();

// Order 42's requirement of kind "S": an account of the group below.
inline const QString kListAccountGroup = QStringLiteral("LACP");
QString ListAccountGroupMessage();

// --- the declared checks ---

enum class TRequestCheck { Required, Disabled };
struct TRequestFieldCheck
{
    QString field;
    TRequestCheck check;
    // The caption the check names; empty: the field's own.
    QString caption;
};
// The values the checks depend on.
struct TRequestCheckInput
{
    QChar kind;
    int periodItem = -1;
    int outputItem = -1;
    bool accountFilled = false;
    bool sectionFilled = false;
    bool sectionIdFilled = false;
    // The account's type group is "LACP" (the 40_4 client block).
    bool accountLacp = false;
};
// The checks in declaration order, each field's last one standing. A field
// with none takes none (one that had a check loses it).
std::vector<TRequestFieldCheck> RequestFieldChecks(const TRequestPage& page, const TRequestCheckInput& in);
// The client block's fields (order 40 from version 4).
inline const QStringList kClientFields = {QStringLiteral("client_name"), QStringLiteral("reg_document"),
                                          QStringLiteral("jury_addr"), QStringLiteral("post_addr")};

// --- the cross-field checks of order 40 ---

// 40_3 onwards: the securities list of a balance request is "A".
QString SecListMessage();
// 40_4: the client name's 254 characters.
inline constexpr int kClientNameMaxLength = 254;
QString ClientNameLengthMessage();
// 40_6's errors of the account, section and identifier (empty: none).
QString Order40_6AccountError(QChar kind, bool accountFilled, bool sectionFilled, bool sectionIdFilled);
// 41_6's error of the account, section and identifier (empty: none); it
// names the section too when the request needs one.
struct TAccountError
{
    QString text;
    bool onSection = false;
};
TAccountError Order41_6AccountError(QChar kind, bool accountFilled, bool sectionFilled, bool sectionIdFilled);
// The order-41 kind "K" asks for an account of the group below.
inline const QString kKindKAccountGroup = QStringLiteral("HHHH");
// The single request's end date past the execution's start.
bool EndAfterExecution(int periodItem, const QDate& end, const QDateTime& executeDt);
QString EndAfterExecutionMessage();
QString KindKAccountTypeMessage();
QString SectionTypeNotAllowedMessage(const QString& sectionType, QChar kind);
// The section type of a section (bound: section, account), and of an identifier.
QString SectionTypeSql();
QString SectionTypeByIdSql();
QString CaarCountSql();

// --- the e-mail addresses ---

// The address the depository accepts: the pattern below, case-insensitive, over the whole text.
bool IsValidEmail(const QString& address);
QString EmailPattern();
QString InvalidEmailMessage(const QString& address);
QString ClearEmailsQuestion();
QString OutputFormMissingMessage();
// The receiver's BIC is taken for the output forms of the SWIFT items (orders 40 and 41 from version 5).
bool RecivBikEnabled(const TRequestPage& page, int outputItem);

// --- the copies request (order 4C) ---

// The report forms of rgLocal, stored in LOCAL: three items up to version 2, five from version 3.
QStringList CopiesFormCodes(int version);
QStringList CopiesFormItems(int version);
// The panel of each kind: pn1 the order, pn2 the report, pn3 the operation, pn4 the period (4 and 5).
QString CopiesKindPanel(QChar kind);
inline const QStringList kCopiesPanels = {QStringLiteral("pn1"), QStringLiteral("pn2"), QStringLiteral("pn3"),
                                          QStringLiteral("pn4")};
// The columns the kind does not show: saved NULL.
QStringList CopiesHiddenColumns(QChar kind);
// The third person's fields, kept aside while the box is off.
inline const QStringList kThirdPersonFields = {QStringLiteral("full_name"), QStringLiteral("address"),
                                               QStringLiteral("delivery"), QStringLiteral("contact"),
                                               QStringLiteral("telephone")};
inline const QString kThirdPersonDelivery = QStringLiteral("LETR");
// Kind "5" goes to the participant alone: no third person.
bool ThirdPersonAllowed(QChar kind);
// The checks of the five fields: required with the box checked (and allowed), else disabled.
std::vector<TRequestFieldCheck> ThirdPersonChecks(QChar kind, bool thirdPerson);
// The receiver's BIC is taken for SWIFT FileAct alone.
bool CopiesBicEnabled(const QString& local);
