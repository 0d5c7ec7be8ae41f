#pragma once

#include "core/text/Bcd.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// What the rest-disclosure summary of an owner list decides, apart from its
// grid and dialogs: the whole and fractional securities kept consistent, the
// checks of its rows, the item dialog's proposals and checks, and the totals
// of the other orders of the corporate action.

// A security of the summary as the fractional rules see it: a fractional
// security names its whole one (the integer part's code) and how many of its
// units make one whole.
class TSecurity62
{
public:
    const QString& Code() const { return FCode; }
    // An empty code clears everything; another code than the current one is
    // kept and its whole security and denominator are looked up.
    void SetCode(const QString& code);
    const QString& IntCode() const { return FIntCode; }
    // Zero when the security has none.
    const TBcd& Denominator() const { return FDenominator; }
    const TBcd& Rest() const { return FRest; }
    void SetRest(const TBcd& rest) { FRest = rest; FHasRest = true; }
    const QString& ShortName() const { return FShortName; }
    void SetShortName(const QString& name) { FShortName = name; }
    // Code, whole security, denominator and rest all set: the whole security
    // can follow this one.
    bool IsComplete() const;

    // The denominator of the security; 0 when it has none. A code not exactly
    // once in the securities directory gives 0 as well, written to the log:
    // such a security is taken as whole, so that the change that asked for it
    // is neither half done nor refused after the fact.
    static TBcd GetSecurityDenominator(const QString& code);
    // The whole security's code of a fractional one; empty for a whole one and
    // for a code not exactly once in the directory (logged).
    static QString GetSecurityIntCode(const QString& code);
    static bool IsSecurityFractional(const QString& code);

private:
    QString FCode;
    QString FIntCode;
    TBcd FDenominator;
    TBcd FRest;
    bool FHasRest = false;
    QString FShortName;
};

// Which way the whole security goes when a fractional one is disclosed
// (decrease) or given back (increase).
enum class TWholeDirection { Decrease, Increase };

// The whole securities a fractional quantity makes: quantity / denominator.
TBcd WholeQuantity(const TBcd& quantity, const TBcd& denominator);

// The question asked before the whole security's rest follows a fractional
// one: "<Уменьшить|Увеличить> количество целых ценных бумаг "<whole code> -
// <whole name>" на "<q / denominator>" шт., согласно <введённым|удалённым>
// дробным бумагам "<code> - <name>" в количестве "<q>" шт.?".
QString WholeAdjustmentQuestion(TWholeDirection direction, const QString& wholeCode, const QString& wholeName,
                                const TSecurity62& fractional, const TBcd& quantity);
// The whole security's rest after the answer Yes.
TBcd AdjustedWholeRest(TWholeDirection direction, const TBcd& wholeRest, const TSecurity62& fractional,
                       const TBcd& quantity);
// The change of an edited fractional row: the difference and its direction;
// false when the rest stayed as it was.
bool EditedRestChange(const TBcd& before, const TBcd& after, TWholeDirection& direction, TBcd& quantity);

extern const QString kWholeTotalNegativeText;
extern const QString kDeleteWithOwnersText;

// A row of a modern document may be edited or deleted only when the list
// allows it and the row is one the user added: it has a code and the account
// has no reported rest of it.
bool CanChangeModernRow(bool listAllows, const QString& securityCode, const TBcd& reportedRest);

// One row of the summary as its check reads it.
struct TSummaryRow
{
    QString code;
    QString stateRegi;
    QString shortName;
    TBcd rest;
    TBcd total;
    QString intCode;    // the whole security of a fractional one
    TBcd denominator;   // zero for a whole one
    TBcd reportedRest;  // the account's rest of the security in the corporate action
};

// The sum of a field over the family of the security: its own rows as they
// are, and the rows of its fractional securities without a reported rest of
// their own divided by their denominators.
TBcd FamilySum(const QList<TSummaryRow>& rows, const QString& code, const std::function<TBcd(const TSummaryRow&)>& field);

struct TSummaryIssue
{
    QString text;
    QString securityCode; // the row's code, the key the error is tied to
    bool warning = false;
    int pageIndex = -1;
};

// The kind of list the summary belongs to.
struct TSummaryKind
{
    bool reestr08 = false;
    bool modern = false; // a modern order 62
    QString accountCode;
    QDate recordDate;
};

// The issues of the rows, in row order; an empty list gets its warning only.
QList<TSummaryIssue> SummaryIssues(const QList<TSummaryRow>& rows, const TSummaryKind& kind);

// The rest the item dialog proposes for a fractional security: the open rest
// rounded up to whole securities, in fractional units.
TBcd RecommendedRest(const TBcd& openRest, const TBcd& denominator);

// The item dialog's extra check: the code already in the document (more rows
// of it than the allowed 0 for a new row, 1 for an edited one), and a
// fractional rest that is no whole multiple of its denominator. Empty when
// all is well.
QString SummaryItemIssues(const QString& code, int rowsWithCode, bool editedRow, const QString& restText,
                          const QString& denominatorText);

// What another order of the corporate action adds to and removes from a
// security.
struct TOtherOrderRow
{
    QString securityCode;
    int docId = 0;
    QString docInfo; // "№ <number> от <dd.MM.yyyy>"
    QString messageFunction;
    TBcd added;
    TBcd deleted;
    TBcd denominator;
};

// "№ <number> от <date as dd.MM.yyyy>".
QString OtherOrderInfo(const QString& docNum, const QDate& docDate);

// The per-security totals of the other orders.
struct TOtherSecurityTotal
{
    QString securityCode;
    TBcd rest;
    TBcd opened;
    TBcd totalAdd;
    TBcd totalDel;
    TBcd total;
};

// A modern document counts the executed orders, given in order of security
// and document: a later "NEWM" order starts the security's sums anew. The
// rest is the account's reported rest; for a security the corporate action
// does not have and that has a denominator, the net addition rounded up to
// whole securities. A zero rest gives zeros throughout.
QList<TOtherSecurityTotal> ModernOtherOrderTotals(const QList<TOtherOrderRow>& orders,
                                                  const std::function<TBcd(const QString&)>& reportedRest,
                                                  const std::function<bool(const QString&)>& inCorpAction);

// An older document counts, per security of its own (rest: its undisclosed
// rest), the orders amending the list ("AMND"), its own among them.
QList<TOtherSecurityTotal> OlderOtherOrderTotals(const QList<TOtherSecurityTotal>& securities,
                                                 const QList<TOtherOrderRow>& orders);
