#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The decisions of the owner-list notification pages and of the corporate
// action's pages over plain values: which detail panel a notification shows,
// the captions and texts its lists read, the rests' check marks, the account
// filter's choice, the rest correction's refusal and status, the
// unregistered data's error codes and shareholder codes. No window, no database.

// The detail panel of a notification beside the additional information.
enum class TAdviceDetailPanel { None, Coupon, Meeting, Dividends };

// The panel of a notification of corporate action code, whose first detail
// row names the linked corporate action's type (empty: no detail rows or
// none named), and whose body's corp_add_t is addType. Only a disclosure
// (DSCL) with a linked type goes by that type; any other by corp_add_t.
TAdviceDetailPanel AdviceDetailPanel(const QString& corpActionCode, const QString& linkedType,
                                     const QString& addType);

// The heading's reference line.
QString AdviceReferenceCaption(const QString& reference, const QString& outerReference);
// A supplement names the notification it adds to; the kind reads after it.
bool IsSupplementAdvice(const QString& addRepNo);
QString AdviceKindText(const QString& addRepNo);
QString AdviceSupplementCaption(const QString& addRepNo, const QString& addRepDate);

// The main rests list's caption: the date of the rests, then the time of day
// they stand at (the end of the operational day when none is given).
QString MainRestsCaption(const QString& restsDate, const QString& timeOfDay);
// The memo under the rests: set only for a trust manager's list ("Y").
QString TrustMemoText(const QString& trustFlag);

// The requisites frame of a row's currency.
enum class TRequisitesFrame { Rouble, Currency };
TRequisitesFrame RequisitesFrameFor(const QString& currencyCode);

// The owner-list format's code as the format page shows it (unknown: empty).
QString FormatCodeText(const QString& code);

// The texts of the rests lists' columns.
QString ProfitTypeText(const QString& format, const QString& docNum, const QString& docDate);
QString EncumbranceText(const QString& kind, const QString& orderNum, const QString& createDate,
                        const QString& regNo);
QString OrderNumDateText(const QString& orderNum, const QString& createDate);
QString RegistryOperationText(const QString& registryDate, const QString& operation);

// An account with its sub-account, as the corporate action's lists show it.
QString AccountText(const QString& account, const QString& section);
// The account filter's entry chosen among the sorted accounts: the last
// whose second character is "L", else the first; -1 for none.
int AccountFilterChoice(const QStringList& sortedAccounts);
// The accounts of the register lists, each once, sorted.
QStringList AccountFilterEntries(const QStringList& listAccounts);

// A click on a rest's check mark: "Y" becomes "N", anything else "Y".
QString ToggledCompared(const QString& compared);
// A checked rest changed by a later notification stands out.
bool RestChangedAfterCheck(const QString& restChange);
QString RestChangedTooltip();
// The label of the rests updated from a report (empty number: hidden).
QString RestsUpdatedCaption(const QString& reportNum, const QDate& reportDate);
QString RequisitesUpdatedCaption(const QString& adviceNum, const QDate& adviceDate);

// The rest correction: only a notification's row answered Yes goes on.
bool RestCorrectionGoesOn(bool rowIsNotification, bool answeredYes);
QString RestCorrectionQuestion();
QString RestCorrectionRefusal();
// The corporate action's status after the correction: a list not required
// becomes new when the registry's load says owners are to be given.
QString StatusAfterRestCorrection(const QString& status, const QString& loadProvision);

// The unregistered data: an entry's text, an error code shown with leading
// zeros to three characters (longer codes as they are), and the shareholder
// codes of the list, each once, joined by ";".
QString UnregisteredEntryText(const QString& num, const QString& date);
QString ErrorCodeText(const QString& code);
QString ShareholderCodesText(const QStringList& codes);
