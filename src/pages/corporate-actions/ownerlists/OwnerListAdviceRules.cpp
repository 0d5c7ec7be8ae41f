/*
 * Turns plain field values into the texts, choices and codes that the notification and
 * corporate-action pages show. The functions share no state apart from two constant code sets, so
 * they can be called in any order and give the same answer for the same input. Codes are trimmed
 * and upper-cased before a comparison, which lets padded or lower-case database values match. An
 * input that is empty or unknown leads to a defined result, such as an empty text, the None panel
 * or an index of -1, and not to an error. The account filter is the one pair with an order:
 * AccountFilterEntries builds the sorted list from which AccountFilterChoice picks.
 */
#include "pages/corporate-actions/ownerlists/OwnerListAdviceRules.h"

#include <QSet>

#include <algorithm>

// The linked type, once it counts, has the last word: DSCL with " meet " gives Meeting even if
// addType is "1", and DSCL with an unlisted type gives None without falling back to addType. A
// code other than DSCL with addType "3" gives Dividends.
TAdviceDetailPanel AdviceDetailPanel(const QString& corpActionCode, const QString& linkedType, const QString& addType)
{
    const QString linked = linkedType.trimmed().toUpper();
    if (corpActionCode.trimmed().toUpper() != QLatin1String("DSCL") || linked.isEmpty()) {
        const QString kind = addType.trimmed();
        if (kind == QLatin1String("1"))
            return TAdviceDetailPanel::Coupon;
        if (kind == QLatin1String("2"))
            return TAdviceDetailPanel::Meeting;
        if (kind == QLatin1String("3"))
            return TAdviceDetailPanel::Dividends;
        return TAdviceDetailPanel::None;
    }
    // The sets hold upper-case codes, so the lookup works only because linked was upper-cased
    // above.
    static const QSet<QString> coupon{QStringLiteral("INTR"), QStringLiteral("PRED"), QStringLiteral("REDM"),
                                      QStringLiteral("MCAL"), QStringLiteral("DRAW")};
    static const QSet<QString> meeting{QStringLiteral("MEET"), QStringLiteral("OMET"), QStringLiteral("XMET")};
    if (coupon.contains(linked))
        return TAdviceDetailPanel::Coupon;
    if (meeting.contains(linked))
        return TAdviceDetailPanel::Meeting;
    if (linked == QLatin1String("DVCA"))
        return TAdviceDetailPanel::Dividends;
    return TAdviceDetailPanel::None;
}

QString AdviceReferenceCaption(const QString& reference, const QString& outerReference)
{
    // Both values go in through one arg call, so a "%2" that happens to stand inside the first
    // reference is not taken for a place to fill.
    return QStringLiteral("Референс корпоративного действия КВБ № %1 (внешний референс № %2)")
        .arg(reference.trimmed(), outerReference.trimmed());
}

bool IsSupplementAdvice(const QString& addRepNo)
{
    return !addRepNo.trimmed().isEmpty();
}

QString AdviceKindText(const QString& addRepNo)
{
    return IsSupplementAdvice(addRepNo) ? QStringLiteral("Дополнительное") : QStringLiteral("Основное");
}

QString AdviceSupplementCaption(const QString& addRepNo, const QString& addRepDate)
{
    return QStringLiteral("В дополнение к уведомлению КВБ № %1 от %2").arg(addRepNo.trimmed(), addRepDate.trimmed());
}

QString MainRestsCaption(const QString& restsDate, const QString& timeOfDay)
{
    const QString time = timeOfDay.trimmed();
    // A time of "0" counts as not given, the same as an empty one.
    const bool none = time.isEmpty() || time == QLatin1String("0");
    return QStringLiteral("Остатки по ценным бумагам по состоянию на %1").arg(restsDate.trimmed()) + QLatin1Char(' ') +
           (none ? QStringLiteral("(на конец операционного дня)") : time);
}

QString TrustMemoText(const QString& trustFlag)
{
    if (trustFlag.trimmed().toUpper() != QLatin1String("Y"))
        return {};
    return QStringLiteral("Раскрытие сведений об учредителях доверительного управления осуществляется только "
                          "управляющими, не уполномоченными согласно договору доверительного управления осуществлять "
                          "право голоса на общем собрании владельцев ценных бумаг");
}

TRequisitesFrame RequisitesFrameFor(const QString& currencyCode)
{
    const QString code = currencyCode.trimmed().toUpper();
    // A row without a currency is treated as a rouble row; "usd" or any other code selects the
    // currency frame.
    return code.isEmpty() || code == QLatin1String("RUB") ? TRequisitesFrame::Rouble : TRequisitesFrame::Currency;
}

QString FormatCodeText(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("M"))
        return QStringLiteral("Обязательно");
    if (c == QLatin1String("B"))
        return QStringLiteral("В блоке обязательно");
    if (c == QLatin1String("D"))
        return QStringLiteral("Желательно");
    if (c == QLatin1String("O"))
        return QStringLiteral("Необязат.");
    if (c == QLatin1String("N"))
        return QStringLiteral("Запрещено");
    return {};
}

QString ProfitTypeText(const QString& format, const QString& docNum, const QString& docDate)
{
    // The dictionary's text is a format naming the order and its date; a
    // text without places reads as it stands.
    QString text = format;
    const QString args[] = {docNum.trimmed(), docDate.trimmed()};
    int next = 0;
    // The search resumes behind the inserted text, so a "%s" inside a document number is never
    // filled itself. With "N %s, %s" and the number "12", the first place is at 2, the search goes
    // on from 4, and the second place takes the date. A third "%s" would stay as it is, since
    // there are only two values.
    for (int at = text.indexOf(QLatin1String("%s")); at >= 0 && next < 2; at = text.indexOf(QLatin1String("%s"), at)) {
        text.replace(at, 2, args[next]);
        at += args[next].size();
        ++next;
    }
    return text;
}

QString EncumbranceText(const QString& kind, const QString& orderNum, const QString& createDate, const QString& regNo)
{
    // Without an order number the date and the registration number are dropped too, and only the
    // kind is shown.
    if (orderNum.trimmed().isEmpty())
        return kind.trimmed();
    return QStringLiteral("%1 , исх. № %2 от %3, рег. № %4")
        .arg(kind.trimmed(), orderNum.trimmed(), createDate.trimmed(), regNo.trimmed());
}

QString OrderNumDateText(const QString& orderNum, const QString& createDate)
{
    if (orderNum.trimmed().isEmpty())
        return {};
    return QStringLiteral("№ %1 от %2").arg(orderNum.trimmed(), createDate.trimmed());
}

QString RegistryOperationText(const QString& registryDate, const QString& operation)
{
    return QStringLiteral("%1  %2").arg(registryDate.trimmed(), operation.trimmed());
}

QString AccountText(const QString& account, const QString& section)
{
    const QString sub = section.trimmed();
    // Account "A1" with section "05" reads "A1/05"; with a blank section it reads "A1" and gets no
    // trailing slash.
    return sub.isEmpty() ? account.trimmed() : account.trimmed() + QLatin1Char('/') + sub;
}

int AccountFilterChoice(const QStringList& sortedAccounts)
{
    if (sortedAccounts.isEmpty())
        return -1;
    // Scanning from the end finds the last match first: for "AL1", "BL2", "CX3" the result is 1.
    // The size test has to come before account[1], because an entry may be a single character
    // long.
    for (int i = int(sortedAccounts.size()) - 1; i >= 0; --i) {
        const QString& account = sortedAccounts[i];
        if (account.size() > 1 && account[1].toUpper() == QLatin1Char('L'))
            return i;
    }
    return 0;
}

QStringList AccountFilterEntries(const QStringList& listAccounts)
{
    QStringList entries;
    for (const QString& account : listAccounts) {
        const QString a = account.trimmed();
        if (!a.isEmpty() && !entries.contains(a))
            entries << a;
    }
    // The order is by character code, not by language rules, and AccountFilterChoice depends on it
    // for what counts as last.
    std::sort(entries.begin(), entries.end());
    return entries;
}

QString ToggledCompared(const QString& compared)
{
    return compared.trimmed().toUpper() == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
}

bool RestChangedAfterCheck(const QString& restChange)
{
    return restChange.trimmed().toUpper() == QLatin1String("Y");
}

QString RestChangedTooltip()
{
    return QStringLiteral("Уже сверенный остаток изменился в соответствии с принятым уведомлением");
}

QString RestsUpdatedCaption(const QString& reportNum, const QDate& reportDate)
{
    if (reportNum.trimmed().isEmpty())
        return {};
    // An invalid date formats to an empty text, so the caption would then end after the word "от".
    return QStringLiteral("(обновлено на основе уведомления (отчета) № %1 от %2)")
        .arg(reportNum.trimmed(), reportDate.toString(QStringLiteral("dd.MM.yyyy")));
}

QString RequisitesUpdatedCaption(const QString& adviceNum, const QDate& adviceDate)
{
    if (adviceNum.trimmed().isEmpty())
        return {};
    return QStringLiteral("(обновлено на основе уведомления № %1 от %2)")
        .arg(adviceNum.trimmed(), adviceDate.toString(QStringLiteral("dd.MM.yyyy")));
}

bool RestCorrectionGoesOn(bool rowIsNotification, bool answeredYes)
{
    return rowIsNotification && answeredYes;
}

QString RestCorrectionQuestion()
{
    return QStringLiteral("Произойдет обновление остатков по ц.б. в текущем КД на основании выбранного Уведомления о "
                          "КД. Такое обновление предназначено для разрешения нештатной ситуации, возникшей при "
                          "неправильном автоматическом обновлении остатков при приеме Уведомления о КД. \nОбновить "
                          "остатки?");
}

QString RestCorrectionRefusal()
{
    return QStringLiteral("Для исправления остатков необходимо выбрать соответствующее уведомление");
}

QString StatusAfterRestCorrection(const QString& status, const QString& loadProvision)
{
    // Only an explicit "N" holds the status back: OLNREQUIRED with an empty loadProvision still
    // becomes OLNEW. Any other status comes back trimmed but with its letter case kept.
    if (status.trimmed().toUpper() == QLatin1String("OLNREQUIRED") &&
        loadProvision.trimmed().toUpper() != QLatin1String("N"))
        return QStringLiteral("OLNEW");
    return status.trimmed();
}

QString UnregisteredEntryText(const QString& num, const QString& date)
{
    return QStringLiteral("№ %1 от %2").arg(num.trimmed(), date.trimmed());
}

QString ErrorCodeText(const QString& code)
{
    const QString c = code.trimmed();
    // "7" becomes "007" and "1234" stays whole. An empty code would become "000", so a caller that
    // wants nothing shown for a missing code must test for that first.
    return c.size() >= 3 ? c : c.rightJustified(3, QLatin1Char('0'));
}

QString ShareholderCodesText(const QStringList& codes)
{
    // Each code once by exact membership: a code that is part of another
    // ("12" within "123") is an owner of its own and stays.
    QStringList kept;
    // The set answers whether a code was met, while the list keeps the order of first appearance:
    // "12", " 123", "12" give "12;123".
    QSet<QString> seen;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        if (c.isEmpty() || seen.contains(c))
            continue;
        seen.insert(c);
        kept << c;
    }
    return kept.join(QLatin1Char(';'));
}
