#pragma once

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
