/*
 * Works out what the securities summary of an owner list may hold and what it reports, apart from
 * any window. TSecurity62 looks a security up in the directory and keeps its whole security and
 * denominator; the functions after it turn fractional quantities into whole ones by that
 * denominator. SummaryIssues checks finished rows with the help of FamilySum, and the two totals
 * functions add up the other orders. Beyond the directory query and its log line, results depend
 * on the arguments alone.
 */
#include "ownerlists/editor/SummaryRules.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"

#include <QVariant>

#include <memory>

namespace {

// The one row of the security in the directory; null when it is not there
// exactly once, which the log then tells.
QVariant SecurityDirectoryRow(const QString& code)
{
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select integer_part_fi_kvb_code, denominator from securities "
                                      "where security_c = :P0 limit 2"),
                       {code}, {ftString});
    int count = 0;
    QVariantList row;
    for (; !rows->Eof(); rows->Next()) {
        if (++count == 1)
            row = {rows->Fields(0).Value(), rows->Fields(1).Value()};
    }
    if (count == 1)
        return row;
    // Zero rows or two end here. The null result becomes an empty list at the callers, so the
    // whole security's code reads as empty and the denominator as 0.
    LogMsg(QStringLiteral("Ценная бумага с кодом \"%1\" %2 в справочнике ценных бумаг: она считается целой.")
               .arg(code, count == 0 ? QStringLiteral("не найдена") : QStringLiteral("найдена не один раз")));
    return {};
}

// A decimal of a text; zero for an empty text or no number.
TBcd SummaryDecimal(const QString& text)
{
    bool ok = false;
    const TBcd value = TBcd::fromString(text, &ok);
    return ok ? value : TBcd();
}

// Whole units, rounded up: 25 in tens is 3.
TBcd CeilingWhole(const TBcd& value)
{
    // 2.5 has the whole part 2, differs from it and gives 3; 3 equals its whole part and stays 3.
    // Zero and negative values get no extra unit.
    const TBcd whole = value.integerPart();
    return value.sign() > 0 && !(value == whole) ? whole + 1 : whole;
}

} // namespace

const QString kWholeTotalNegativeText = QStringLiteral(
    "При указании дробных ценных бумаг, количество дробных ценных бумаг не должно превышать значения не раскрытых "
    "целых ценных бумаг умноженных на знаменатель дробной части ценной бумаги");
const QString kDeleteWithOwnersText =
    QStringLiteral("В поручении присутствуют владельцы удаляемого выпуска. Удаление невозможно");

void TSecurity62::SetCode(const QString& code)
{
    if (code.isEmpty()) {
        *this = TSecurity62();
        return;
    }
    if (code == FCode)
        return;
    // Only the code, the whole security and the denominator change here; the rest and the short
    // name keep their values until their own setters run.
    FCode = code;
    const QVariantList row = SecurityDirectoryRow(code).toList();
    FIntCode = row.value(0).toString().trimmed();
    FDenominator = row.value(1).isNull() ? TBcd() : TBcd(row.value(1).toLongLong());
}

bool TSecurity62::IsComplete() const
{
    // FHasRest tells a rest that was set to 0 from one never set, so a rest of 0 still counts as
    // complete.
    return !FCode.isEmpty() && !FIntCode.isEmpty() && !FDenominator.isZero() && FHasRest;
}

TBcd TSecurity62::GetSecurityDenominator(const QString& code)
{
    const QVariantList row = SecurityDirectoryRow(code).toList();
    return row.value(1).isNull() ? TBcd() : TBcd(row.value(1).toLongLong());
}

QString TSecurity62::GetSecurityIntCode(const QString& code)
{
    return SecurityDirectoryRow(code).toList().value(0).toString().trimmed();
}

bool TSecurity62::IsSecurityFractional(const QString& code)
{
    return !GetSecurityIntCode(code).isEmpty();
}

TBcd WholeQuantity(const TBcd& quantity, const TBcd& denominator)
{
    // The denominator is not checked here, so callers must bring one that is not zero, as a
    // TSecurity62 has once IsComplete is true. 25 with denominator 10 gives 2.5.
    return quantity.divide(denominator, 14);
}

QString WholeAdjustmentQuestion(TWholeDirection direction, const QString& wholeCode, const QString& wholeName,
                                const TSecurity62& fractional, const TBcd& quantity)
{
    const bool decrease = direction == TWholeDirection::Decrease;
    return QStringLiteral("%1 количество целых ценных бумаг \"%2 - %3\" на \"%4\" шт., согласно %5 дробным бумагам "
                          "\"%6 - %7\" в количестве \"%8\" шт.?")
        .arg(decrease ? QStringLiteral("Уменьшить") : QStringLiteral("Увеличить"), wholeCode, wholeName,
             WholeQuantity(quantity, fractional.Denominator()).toString(),
             decrease ? QStringLiteral("введённым") : QStringLiteral("удалённым"), fractional.Code(),
             fractional.ShortName(), quantity.toString());
}

TBcd AdjustedWholeRest(TWholeDirection direction, const TBcd& wholeRest, const TSecurity62& fractional,
                       const TBcd& quantity)
{
    const TBcd whole = WholeQuantity(quantity, fractional.Denominator());
    return direction == TWholeDirection::Decrease ? wholeRest - whole : wholeRest + whole;
}

bool EditedRestChange(const TBcd& before, const TBcd& after, TWholeDirection& direction, TBcd& quantity)
{
    if (after == before)
        return false;
    // A grown fractional rest takes from the whole one: 30 to 45 gives Decrease and 15, 45 to 30
    // gives Increase and 15. The quantity is thus positive, and both outputs stay untouched when
    // false is returned.
    direction = after > before ? TWholeDirection::Decrease : TWholeDirection::Increase;
    quantity = after > before ? after - before : before - after;
    return true;
}

bool CanChangeModernRow(bool listAllows, const QString& securityCode, const TBcd& reportedRest)
{
    return listAllows && !securityCode.isEmpty() && reportedRest.isZero();
}

TBcd FamilySum(const QList<TSummaryRow>& rows, const QString& code, const std::function<TBcd(const TSummaryRow&)>& field)
{
    TBcd sum;
    for (const TSummaryRow& row : rows) {
        // Own rows are matched first. With 7 of the whole security and 30 of a fractional one in
        // tens the sum is 7 + 3 = 10. A fractional row with a reported rest of its own is left
        // out, since it is checked as a family itself, and a zero denominator is never divided by.
        if (row.code == code)
            sum += field(row);
        else if (!row.intCode.isEmpty() && row.intCode == code && row.reportedRest.isZero() && !row.denominator.isZero())
            sum += field(row).divide(row.denominator, 14);
    }
    return sum;
}

QList<TSummaryIssue> SummaryIssues(const QList<TSummaryRow>& rows, const TSummaryKind& kind)
{
    QList<TSummaryIssue> issues;
    if (rows.isEmpty()) {
        issues.append({QStringLiteral("В блоке \"Раскрытие остатка\" необходимо указать ценные бумаги, по которым "
                                      "формируется список"),
                       QString(), true, 1});
        return issues;
    }
    for (const TSummaryRow& row : rows) {
        const auto add = [&](const QString& text) { issues.append({text, row.code, false, -1}); };
        // A reestr08 list gets this one check; the continue skips the order 62 checks below.
        if (kind.reestr08) {
            if (!row.total.isZero()) {
                const QString code = row.code.trimmed().isEmpty() ? row.stateRegi : row.code;
                add(QStringLiteral("Нераскрытый остаток по ценной бумаге %1 не равен 0").arg(code));
            }
            continue;
        }
        if (row.total.sign() < 0)
            add(QStringLiteral("Превышен остаток ценных бумаг %1 %2 на междепозитарном счете депо %3 по состоянию на "
                               "%4. Данные не будут переданы реестродержателю / эмитенту / платежному агенту ")
                    .arg(row.code, row.shortName, kind.accountCode, kind.recordDate.toString(QStringLiteral("dd.MM.yyyy"))));
        if (!kind.modern)
            continue;
        if (!row.total.isZero())
            add(QStringLiteral("Количество ценных бумаг %1 на междепозитарном счете не соответствует раскрытым.")
                    .arg(row.code));
        // The family sums start from rows with a reported rest; a fractional row without one
        // enters through its whole security. Reported 10 against 7 whole and 30 in tens passes, as
        // 7 + 3 = 10.
        if (!row.reportedRest.isZero()) {
            if (!(FamilySum(rows, row.code, [](const TSummaryRow& r) { return r.rest; }) == row.reportedRest))
                add(QStringLiteral("Общее количество бумаг не соответствует количеству бумаг указанных в отчете"));
            if (!FamilySum(rows, row.code, [](const TSummaryRow& r) { return r.total; }).isZero())
                add(QStringLiteral("Общее количество раскрытых бумаг (с учетом дробных) не соответствует количеству "
                                   "бумаг указанных в отчете"));
        }
    }
    return issues;
}

TBcd RecommendedRest(const TBcd& openRest, const TBcd& denominator)
{
    if (denominator.isZero())
        return openRest;
    // An open rest of 25 in tens is 2.5 whole, rounded up to 3, so 30 is proposed.
    return CeilingWhole(openRest.divide(denominator, 14)) * denominator;
}

QString SummaryItemIssues(const QString& code, int rowsWithCode, bool editedRow, const QString& restText,
                          const QString& denominatorText)
{
    QString text;
    if (!code.isEmpty() && rowsWithCode > (editedRow ? 1 : 0))
        text += QStringLiteral("Ценная бумага с кодом \"%1\" уже есть в документе\r").arg(code);
    if (restText.trimmed().isEmpty() || denominatorText.trimmed().isEmpty())
        return text;
    const TBcd rest = SummaryDecimal(restText);
    const TBcd denominator = SummaryDecimal(denominatorText);
    if (rest.sign() <= 0)
        return text;
    const bool whole = rest == rest.integerPart();
    // 25 in tens gives 2.5 and fails, 30 gives 3 and passes. The division runs only for a positive
    // denominator and a whole rest; with a denominator of 0 or less just the wholeness of the rest
    // matters.
    const bool multiple =
        denominator.sign() <= 0 || (whole && rest.divide(denominator, 14) == rest.divide(denominator, 14).integerPart());
    if (!whole || rest < denominator || !multiple)
        text += QStringLiteral("Остаток на междепозитарном счете депо КВБ для дробной бумаги должен быть кратен "
                               "знаменателю \"%1\"!\r")
                    .arg(denominatorText.trimmed());
    return text;
}

QString OtherOrderInfo(const QString& docNum, const QDate& docDate)
{
    return QStringLiteral("№ %1 от %2").arg(docNum, docDate.toString(QStringLiteral("dd.MM.yyyy")));
}

QList<TOtherSecurityTotal> ModernOtherOrderTotals(const QList<TOtherOrderRow>& orders,
                                                  const std::function<TBcd(const QString&)>& reportedRest,
                                                  const std::function<bool(const QString&)>& inCorpAction)
{
    QList<TOtherSecurityTotal> totals;
    TBcd added, deleted, denominator;
    const auto close = [&] {
        if (totals.isEmpty())
            return;
        TOtherSecurityTotal& t = totals.last();
        TBcd rest = reportedRest(t.securityCode);
        // Added 25 in tens outside the corporate action gives 3 * 10 = 30, and the total below is
        // 30 - 25 + 0 = 5.
        if (!inCorpAction(t.securityCode) && !denominator.isZero())
            rest = CeilingWhole((added - deleted).divide(denominator, 14)) * denominator;
        if (rest.isZero())
            return;
        t.totalAdd = added;
        t.totalDel = deleted;
        t.rest = rest;
        t.total = rest - added + deleted;
    };
    for (const TOtherOrderRow& order : orders) {
        // Only the last entry is compared, so the orders of one security must stand together.
        // close has to run before the append, because it writes to the last entry. The first order
        // sets the sums and the denominator whatever its function is.
        if (totals.isEmpty() || totals.last().securityCode != order.securityCode) {
            close();
            totals.append({order.securityCode, {}, {}, {}, {}, {}});
            added = order.added;
            deleted = order.deleted;
            denominator = order.denominator;
            continue;
        }
        // Sums of 10 followed by a NEWM order of 4 end as 4.
        if (order.messageFunction == QLatin1String("NEWM")) {
            added = TBcd();
            deleted = TBcd();
        }
        added += order.added;
        deleted += order.deleted;
    }
    close();
    return totals;
}

QList<TOtherSecurityTotal> OlderOtherOrderTotals(const QList<TOtherSecurityTotal>& securities,
                                                 const QList<TOtherOrderRow>& orders)
{
    QList<TOtherSecurityTotal> totals = securities;
    for (TOtherSecurityTotal& t : totals) {
        t.totalAdd = TBcd();
        t.totalDel = TBcd();
        for (const TOtherOrderRow& order : orders) {
            // Codes match here regardless of case, and the orders may come in any sequence, as the
            // whole list is read for each security.
            if (order.securityCode.compare(t.securityCode, Qt::CaseInsensitive) != 0 ||
                order.messageFunction != QLatin1String("AMND"))
                continue;
            t.totalAdd += order.added;
            t.totalDel += order.deleted;
        }
        // A rest of 100 with 20 opened, 30 added and 5 deleted leaves 55.
        t.total = t.rest - t.opened - t.totalAdd + t.totalDel;
    }
    return totals;
}
