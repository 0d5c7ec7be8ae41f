/*
 * Pure functions that decide what an extract holds: they take texts, dates and counts and return
 * values, touching no window or data set. Amounts come in as stored texts, become exact decimals
 * in AmountOf and leave through StoredAmount or ShownAmount; Totals and NegativeBalance rely on
 * the same parser. A type found by OperationTypeOf goes into FillForType, which returns the field
 * values for the caller to write. The only state kept between calls is a constant pattern and a
 * constant table, each built on first use.
 */
#include "pages/transit/fkextract/FkExtractRules.h"

#include "core/text/MiscUtil.h"
#include "documents/reference/TextUtils.h"

#include <QRegularExpression>

namespace FkExtractRules {

namespace {

const QRegularExpression& ForbiddenInName()
{
    // One pattern serves both FileName, which strips these characters, and HasForbiddenChars,
    // which reports them, so the two cannot disagree.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    return forbidden;
}

} // namespace

std::optional<TBcd> AmountOf(const QString& text)
{
    // Normalised before parsing, so that "1 400,00" and "1400.00" give the same decimal.
    const QString plain = NormalizeNumberText(text, QLatin1Char('.'));
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const TBcd value = TBcd::fromString(plain, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString StoredAmount(const TBcd& value)
{
    return value.toString(2);
}

QString ShownAmount(const QString& stored)
{
    const std::optional<TBcd> value = AmountOf(stored);
    return value ? FormatThousands(value->toString(2)) : QString();
}

TTotals Totals(const QString& inBalance, const QVector<TOperation>& operations)
{
    TTotals totals;
    for (const TOperation& operation : operations) {
        // Counted before the sum is parsed: an operation with an unreadable sum still raises the
        // record count.
        ++totals.records;
        const std::optional<TBcd> sum = AmountOf(operation.operSum);
        if (!sum)
            continue;
        if (operation.lineCode == QLatin1String("DR"))
            totals.debit += *sum;
        else if (operation.lineCode == QLatin1String("KA"))
            totals.credit += *sum;
    }
    // For example, 100.00 incoming with a KA of 50.00 and a DR of 30.00 gives 120.00.
    totals.outBalance = AmountOf(inBalance).value_or(TBcd()) + totals.credit - totals.debit;
    return totals;
}

bool NegativeBalance(const QString& outBalance)
{
    const std::optional<TBcd> value = AmountOf(outBalance);
    return value && value->sign() < 0;
}

const QVector<TOperationType>& OperationTypes()
{
    // The table has to stay static and unchanged, because OperationTypeOf returns pointers into
    // it.
    static const QVector<TOperationType> types = {
        {"KA - Размещение (зачисление)", "Размещение (зачисление)", "KA", "10001061001010001510",
         "Перечисление средств федерального бюджета на банковские депозиты согласно договору от %1 № %2 и "
         "Постановлению Правительства РФ от 24.12.2011г. № 1121"},
        {"DR - Возврат", "Возврат", "DR", "10001061001010001610",
         "Возврат средств федерального бюджета на банковские депозиты согласно договору от %1 № %2 и "
         "Постановлению Правительства РФ от 24.12.2011г. № 1121"},
    };
    return types;
}

const TOperationType* OperationTypeOf(const QString& lineTypeOrItem)
{
    const QString wanted = lineTypeOrItem.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    // The match is exact after trimming: "Возврат" and "DR - Возврат" both find the DR type, a
    // partial text finds none.
    for (const TOperationType& type : OperationTypes())
        if (wanted == QString::fromUtf8(type.lineType) || wanted == QString::fromUtf8(type.item))
            return &type;
    return nullptr;
}

QString Purpose(const TOperationType* type, const QString& depDocDateShown, const QString& depDocNum)
{
    if (!type)
        return QString();
    // Both markers are replaced in one call, so a "%2" inside the date text is not taken for a
    // marker.
    return QString::fromUtf8(type->purpose).arg(depDocDateShown, depDocNum);
}

TOperationFill FillForType(const TOperationType* type, const TOperationState& state)
{
    // Starts from the operation's own values, so whatever is not decided below goes back
    // unchanged; an unset purpose tells the caller not to write one.
    TOperationFill fill{state.lineCode, state.kbk, std::nullopt};
    if (!type)
        return fill;
    fill.lineCode = QString::fromLatin1(type->code);
    const QString kbk = state.kbk.trimmed();
    // An empty code counts as standard, and so does the code of either type. Switching from KA to
    // DR thus turns 10001061001010001510 into 10001061001010001610, while a code outside the table
    // is kept.
    bool standard = kbk.isEmpty();
    for (const TOperationType& other : OperationTypes())
        standard = standard || kbk == QLatin1String(other.kbk);
    if (standard)
        fill.kbk = QString::fromLatin1(type->kbk);
    if (!state.purposeEdited)
        fill.purpose = Purpose(type, state.depDocDateShown, state.depDocNum);
    return fill;
}

QString FileName(const QString& senderName, const QDate& selectDate, const QDateTime& docDate)
{
    QString name = senderName + QLatin1Char('_') + selectDate.toString(QStringLiteral("yyyy_MM_dd")) + QLatin1Char('_')
                   + docDate.toString(QStringLiteral("yyyy_MM_dd_HH_mm"));
    // Sender "Bank: A", select date 15.01.2024 and document time 09:30 of that day give
    // "Bank_A_2024_01_15_2024_01_15_09_30.xml".
    name.remove(ForbiddenInName());
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The cut comes before the extension is added, so a long sender name never costs the ".xml";
    // the whole name is at most 96 characters.
    return name.left(92) + QStringLiteral(".xml");
}

QString NameOnSave(const QString& docName)
{
    return docName.endsWith(QLatin1String(".xml")) ? docName : docName + QStringLiteral(".xml");
}

bool HasForbiddenChars(const QString& name)
{
    return name.contains(ForbiddenInName());
}

bool WrongLength(const QString& value, int length)
{
    // Emptiness is not a length error here; a caller that needs a value has to require it
    // separately.
    return !value.isEmpty() && value.size() != length;
}

QList<QPair<QString, QVariant>> NewExtractRow(int tranzitDocId, const QDateTime& now, const QString& ownCode,
                                              const QString& ownName, const TCarried& carried)
{
    const QString zero = StoredAmount(TBcd());
    // The day comes from the same moment as doc_date, so the select date, the document date and
    // the file name agree even around midnight.
    const QDate today = now.date();
    return {
        {QStringLiteral("tranzit_doc_id"), tranzitDocId},
        {QStringLiteral("doc_ver"), QStringLiteral("2.0")},
        {QStringLiteral("doc_date"), now},
        {QStringLiteral("delivery_mode"), QStringLiteral("P")},
        {QStringLiteral("delivery_confirmation"), QStringLiteral("N")},
        {QStringLiteral("doc_type"), QStringLiteral("doc_statement")},
        {QStringLiteral("sender_id"), ownCode},
        {QStringLiteral("sender_name"), ownName},
        {QStringLiteral("part_code"), ownCode},
        {QStringLiteral("acc_owner"), ownName},
        {QStringLiteral("receiver_id"), QString::fromLatin1(kReceiverId)},
        {QStringLiteral("receiver_name"), QString::fromUtf8(kReceiverName)},
        {QStringLiteral("records"), 0},
        {QStringLiteral("in_balance"), zero},
        {QStringLiteral("out_balance"), zero},
        {QStringLiteral("total_sum_credit"), zero},
        {QStringLiteral("total_sum_debet"), zero},
        {QStringLiteral("select_date"), QDateTime(today, QTime(0, 0))},
        {QStringLiteral("doc_name"), FileName(ownName, today, now)},
        {QStringLiteral("account"), carried.account},
        {QStringLiteral("acc_name"), carried.accName},
        {QStringLiteral("executor_name"), carried.executorName},
        {QStringLiteral("executor_phone"), carried.executorPhone},
    };
}

bool FileCountValid(bool fileTableInUse, int fileCount)
{
    return !fileTableInUse || fileCount == 1;
}

} // namespace FkExtractRules
