/*
 * Works out what the basis, contract-basis and pledgee-account editors may show, offer or refuse.
 * LoadDocBaseLines reads the dictionary into text lines and DocBaseDisplayName answers from them
 * without a query, so the format written by DocBaseLine and the one LineName looks for must match.
 * The error functions return an empty text for no error. The lookup functions run nothing: they
 * return a statement whose values stand in the order of its parameter numbers.
 */
#include "editing/frames/OrderDocBaseRules.h"

#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"

namespace {

const QString kFreeNameMark = QStringLiteral("~");
const QString kPairError = QStringLiteral("Некорректно заполнены поля \"Код вида договора/иного основания\", "
                                          "\"Наименование вида договора/иного основания\"");
const QString kLengthError = QStringLiteral(
    "Длина значения \"Наименование вида договора/иного основания\" не должна превышать 128 символов.");

// The name of a kind's line, its mark kept; a null text when there is no line of the code.
QString LineName(const QStringList& lines, const QString& kvbCode)
{
    // With the equals sign in the prefix, code "1" does not match the line "10=..."; the first
    // matching line wins.
    const QString prefix = kvbCode + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    // Null, not just empty: a known kind with an empty name gives a text that is empty but not
    // null, and DocBaseDisplayName tells the two apart by isNull.
    return QString();
}

} // namespace

QString DocBaseLine(const QString& kvbCode, const QString& fixedName, const QString& displayValue)
{
    // The name is shown, never put into a statement: its apostrophes stay as they are.
    QString name = displayValue;
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Code 07, "N" and Name give "07=~Name"; with any other fixedName, an empty one included, the
    // result is "07=Name".
    return kvbCode + QLatin1Char('=') + (fixedName == QLatin1String("N") ? kFreeNameMark : QString()) + name;
}

QStringList LoadDocBaseLines()
{
    TPooledQuery pooled;
    TKVBQuery& kinds = pooled.Open(
        QStringLiteral("select kvb_code, fixed_name, display_value from v_partad_dicts where partad_dict_id = 'BASE'"),
        {});
    QStringList lines;
    for (kinds.First(); !kinds.Eof(); kinds.Next())
        lines << DocBaseLine(kinds.FieldByName(QStringLiteral("kvb_code")).AsString().trimmed(),
                             kinds.FieldByName(QStringLiteral("fixed_name")).AsString().trimmed(),
                             kinds.FieldByName(QStringLiteral("display_value")).AsString());
    return lines;
}

QString DocBaseDisplayName(const QStringList& lines, const QString& kvbCode, const QString& docName)
{
    const QString name = LineName(lines, kvbCode.trimmed());
    if (name.isNull())
        return docName;
    // For the line "07=~Other" an empty docName gives "Other" and "Lease" gives "Lease"; for
    // "07=Sale" the result is "Sale" whatever docName holds.
    if (name.startsWith(kFreeNameMark))
        return docName.isEmpty() ? name.mid(kFreeNameMark.size()) : docName;
    return name;
}

bool IsDocBasePairKnown(const QString& partadCode, const QString& kvbCode)
{
    TPooledQuery pooled;
    TKVBQuery& pair = pooled.Open(
        QStringLiteral("select partad_code from v_partad_dicts where partad_code = :P0 and kvb_code = :P1"),
        {partadCode, kvbCode});
    return !pair.IsEmpty();
}

QString DocBasePairError(const QString& partadCode, const QString& kvbCode)
{
    // The empty tests stand first so that an unfilled code costs no query.
    if (partadCode.isEmpty() || kvbCode.isEmpty() || IsDocBasePairKnown(partadCode, kvbCode))
        return QString();
    return kPairError;
}

QString DocBaseNameLengthError(const QString& docName)
{
    return docName.size() > kDocBaseNameMaxLength ? kLengthError : QString();
}

TBoundSql KvbCodeLookup(const QString& partadCode)
{
    TBoundSql lookup{QStringLiteral("select * from v_partad_dicts where partad_dict_id = 'BASE' "), {}};
    if (!partadCode.isEmpty()) {
        lookup.sql += QStringLiteral("and partad_code = :p0 ");
        lookup.values.push_back(partadCode);
    }
    lookup.sql += QStringLiteral("order by display_order");
    return lookup;
}

bool IsFreeContractKind(const QString& contractCode)
{
    return contractCode == QLatin1String("OTHR");
}

TBoundSql PledgeeAccountsLookup(const QString& personCode, const QString& accountType, const QString& schemaType)
{
    if (personCode.isEmpty())
        return {};
    TBoundSql lookup{QStringLiteral("select a.* \r\nfrom contragentaccounts a \r\n"
                                    "inner join contragents c on c.contragent_id = a.contragent_id \r\n"
                                    "where c.person_code = :p0 \r\n"),
                     {personCode}};
    if (schemaType.isEmpty()) {
        lookup.sql += QStringLiteral("and (schema_type = 'FORALL' )\r\n");
    } else {
        lookup.sql += QStringLiteral("and (schema_type = 'FORALL' or schema_type = :p1)\r\n");
        lookup.values.push_back(schemaType);
    }
    if (!accountType.isEmpty()) {
        // Numbered by the values already held: with a schema type there are two, so this one
        // becomes :p2; without it there is one, and it becomes :p1. The number must be taken
        // before the push.
        lookup.sql += QStringLiteral("and a.account_type = :p%1 ").arg(lookup.values.size());
        lookup.values.push_back(accountType);
    }
    return lookup;
}

void FillFromPledgeeAccount(const TDataSet& account, TDataSet& row)
{
    // Source field first, target second; the names differ for the identifier type. The row is
    // neither put into an editing state nor posted here.
    const std::pair<const char*, const char*> fills[] = {{"account_type", "account_type"},
                                                         {"id_type", "code_type"},
                                                         {"organization", "organization"},
                                                         {"scheme_name", "scheme_name"}};
    for (const auto& [from, to] : fills)
        row.FieldByName(QString::fromLatin1(to)).SetAsString(account.FieldByName(QString::fromLatin1(from)).AsString());
}
