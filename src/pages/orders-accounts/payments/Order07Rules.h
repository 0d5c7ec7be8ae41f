#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include <vector>

// The rules of the payment requisites order (order 07) over plain values:
// the numbering of its sets and securities lines, the kind each add button
// gives a set, the list's captions and questions, which buttons the action
// and the sets allow, and what the page's own check finds.

// The kinds of a set as prop_curr stores them.
inline const QString kOrder07Ruble = QStringLiteral("R");
inline const QString kOrder07Currency = QStringLiteral("C");
inline const QString kOrder07Clearing = QStringLiteral("CL");
inline const QString kOrder07Deregistration = QStringLiteral("D");
// The actions of the order: entering requisites and changing them.
inline const QString kOrder07Enter = QStringLiteral("I");
inline const QString kOrder07Change = QStringLiteral("C");

// The last numbers in use when the order opens: the highest set number, and
// the highest line number over every set of the document (a new line never
// takes a number another set's line holds); 1 when there is none, so the
// first set of a new order is numbered 2.
struct TOrder07Numbers
{
    int reqId = 1;
    int reqSecId = 1;
};
TOrder07Numbers Order07Numbers(const std::vector<int>& setIds, const std::vector<int>& lineIds);

// The filter of the lines to one set.
QString Order07LinesFilter(int payReqId);

// The list's caption of a kind; the stored code for another.
QString Order07KindCaption(const QString& propCurr);
// The question before a set is deleted.
QString Order07DeleteQuestion(const QString& propCurr);

// The buttons of the list as the action and the sets' kinds allow them.
struct TOrder07Buttons
{
    bool add = true, edit = true, addCurrency = true, deregister = true;
};
TOrder07Buttons Order07Buttons(const QString& action, const QStringList& kinds);

// The warning shown when the action becomes "Ввод" with a deregistration set.
QString Order07DeregistrationActionWarning();

// Where a finding of the page's check is shown.
enum class TOrder07Target { AnketCode, List, Action };
struct TOrder07Finding
{
    QString text;
    TOrder07Target target;
};
// The page's own findings: the questionnaire code against the initiator
// (the depository itself may use any), no set, a deregistration set outside
// "Внесение изменений", and deregistration mixed with registration.
std::vector<TOrder07Finding> Order07Findings(const QString& initiator, const QString& anketCode,
                                             const QStringList& kinds, const QString& action);

// --- the later versions (07_2 on), driven by the payment destination ---

// Destinations the pages treat themselves.
inline const QString kOrder07OneSet = QStringLiteral("08");
inline const QString kOrder07OneAccountPerCurrency = QStringLiteral("10");
inline const QString kOrder07DeregistrationDest = QStringLiteral("13");
inline const QString kOrder07ClearingDest = QStringLiteral("14");
inline const QString kOrder07DepositoryClearingDest = QStringLiteral("17");
inline const QString kOrder07NoRubleDest = QStringLiteral("15");

// The version of a page identifier "07_N" (1 for any other).
int Order07Version(const QString& pageId);

// The kind of a set as a version knows it: ruble or currency from 07_2,
// clearing from 07_3, deregistration from 07_5 (the first version: always ruble).
enum class TOrder07Kind { Ruble, Currency, Clearing, Deregistration };
TOrder07Kind Order07KindOf(int version, const QString& propCurr);

// What the list shows: the grid of the first version, the tree of sets and
// their lines, the flat clearing grid ("14", "17" from 07_3) or the
// deregistration grid ("13" from 07_5).
enum class TOrder07ListView { Grid, Tree, Clearing, Deregistration };
TOrder07ListView Order07ListView(int version, const QString& destination);

// The buttons a later version allows for the destination, over those the
// action allows (Order07Buttons); hasCurrent: a set is under the cursor.
struct TOrder07DestButtons
{
    bool add = true, addCurrency = true, clearing = false, deregister = false, copy = false, edit = true,
         del = true, help = false;
    bool clearingShown = false, deregisterShown = false, copyShown = false, helpShown = false;
};
TOrder07DestButtons Order07DestinationButtons(int version, const QString& destination, const QString& action,
                                              const QStringList& kinds, bool hasCurrent);

// Whether pointing at a tree cell shows its text in a hint (07_2 on, with the
// setting "ShowGridHints"): always on a set's line, on a securities line when
// the trimmed text does not fit its column (its width plus 5 not below it).
bool Order07TreeHintShown(bool setLine, int textWidth, int columnWidth);

// The hint's text broken at spaces into lines no wider than maxWidth, as
// measured by width; a word wider than that stands on a line of its own.
QString Order07HintLines(const QString& text, int maxWidth, const std::function<int(const QString&)>& width);

// The questions asked, in turn, when the destination leaves prev for next
// while sets exist: the deregistration reset ("13" entered or left, 07_5 on),
// then the clearing reset ("14" entered or left, 07_3 on; a move between
// "14" and "17" keeps the sets, both being clearing destinations).
QStringList Order07ResetQuestions(int version, const QString& prev, const QString& next, bool hasSets);

// The tree's line of a set: "Валюта:%s  Счет №: %s  Банк: %s  %s".
struct TOrder07SetTexts
{
    QString propCurr, currency, payAccount, owAccount, bankAccount, bankBic, owSwift, bicBik, bankName, owBank1,
        owBank2;
};
QString Order07SetCaption(int version, const TOrder07SetTexts& set);

// A corporate-action reference as the page keeps it: its first 16 characters.
QString Order07CorporateCode(const QString& typed);

// The later versions' own findings after the dialogs' and the base's: no
// set outside "13", registration mixed with deregistration, more than one
// set for "08", "13" without the destination of the removed requisites
// (07_5 on).
enum class TOrder07DestTarget { List, Grid, DestinationDel };
struct TOrder07DestFinding
{
    QString text;
    TOrder07DestTarget target;
};
std::vector<TOrder07DestFinding> Order07DestinationFindings(int version, const QString& destination,
                                                            const QStringList& kinds, const QString& destinationDel);

// The question before fields the destination forbids are cleared.
QString Order07ClearForbiddenQuestion();
