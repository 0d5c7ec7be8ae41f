/*
 * Works out the filters and texts behind an owner list's shareholder table. RegisterListRows()
 * reads the register lists, RegisterListFilter() turns the matching ones into a condition on their
 * ids, and ShownShareholderFilter() can narrow that to added rows. Smaller functions turn stored
 * codes into display text, and ShareholderTexts() gathers one owner's balances from three dataset
 * clones, moving their cursors as it goes.
 */
#include "ownerlists/editor/ShareholderTableRules.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "ownerlists/model/DBOrder62.h"

#include <QStringList>

namespace {

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

QString RowText(const TDataSet& rows, const char* field)
{
    const TField* found = rows.FindField(QLatin1String(field));
    return found ? found->AsString().trimmed() : QString();
}

// Whether a row of the clone holds the balance id in its link column.
bool HoldsBalance(TDataSet& rows, int balanceId)
{
    // A closed clone counts as holding nothing; on an open one Locate() moves the cursor to the
    // row it finds.
    return rows.Active() && rows.Locate(QStringLiteral("ol_sec_balance_id"), balanceId);
}

} // namespace

QList<TRegisterListRow> RegisterListRows(TDataSet& registerLists)
{
    QList<TRegisterListRow> rows;
    // Leaves the dataset past its last row, so a caller that needs the old position must restore
    // it.
    for (registerLists.First(); !registerLists.Eof(); registerLists.Next())
        rows.append({registerLists.FieldByName(QStringLiteral("ol_register_id")).AsInteger(),
                     RowText(registerLists, "register_list_category"), RowText(registerLists, "depo_acc_c")});
    return rows;
}

QString RegisterListFilter(const QList<TRegisterListRow>& lists, const QString& category, const QString& account)
{
    if (category.isEmpty() && account.isEmpty())
        return QString();
    QStringList ids;
    for (const TRegisterListRow& list : lists) {
        // Only a search by category alone needs the category filled in each list it walks; once an
        // account is given, a blank one is tolerated.
        if (account.isEmpty() && list.category.isEmpty())
            throw Exception(QStringLiteral("У register_list не заполнено поле register_list_category"));
        const bool accountMatches = account.isEmpty() || list.account.compare(account, Qt::CaseInsensitive) == 0;
        const bool categoryMatches = category.isEmpty() || list.category.compare(category, Qt::CaseInsensitive) == 0;
        if (accountMatches && categoryMatches)
            ids << QString::number(list.id);
    }
    // With list 4 of category A and list 7 of category B, asking for "a" without an account gives
    // "OL_REGISTER_ID in (4) "; the "-99" keeps the condition well formed when nothing matches.
    return QStringLiteral("OL_REGISTER_ID in (%1) ").arg(ids.isEmpty() ? QStringLiteral("-99") : ids.join(u", "));
}

QString ShownShareholderFilter(const QString& registerListFilter, bool showReplaced)
{
    if (showReplaced)
        return registerListFilter;
    const QString added = QStringLiteral("shareholder_category = 'ADD' ");
    // The word "and" is added only after an existing condition, since a filter starting with it
    // would be malformed.
    return registerListFilter.isEmpty() ? added : registerListFilter + QStringLiteral(" and ") + added;
}

QString YesNoShownText(const QString& value)
{
    if (value.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return kNo;
    if (value.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        return kYes;
    return value;
}

QString OperationText(const QString& shareholderCategory)
{
    // Exact and case-sensitive, unlike YesNoShownText(): "add" comes back unchanged.
    if (shareholderCategory == QLatin1String("ADD"))
        return QStringLiteral("Регистрация");
    if (shareholderCategory == QLatin1String("DEL"))
        return QStringLiteral("Удаление");
    return shareholderCategory;
}

QString ShareholderNameText(const QString& shortName, const QString& name)
{
    return shortName.isEmpty() ? name : shortName;
}

bool IsGreyRow(bool greyDelCategory, const QString& shareholderCategory)
{
    // Trimmed first, so a padded "DEL " still counts.
    return greyDelCategory && shareholderCategory.trimmed() == QLatin1String("DEL");
}

TShareholderTexts ShareholderTexts(const TDBOrder62& doc, int shareholderId)
{
    TShareholderTexts texts;
    TDataSet& balances = doc.tblClone(o62SecBalances);
    TDataSet& blocked = doc.tblClone(o62Blocked);
    TDataSet& frozen = doc.tblClone(o62Frozen);
    QStringList parts;
    // Every balance of the shareholder counts, not only the first one found.
    for (balances.First(); !balances.Eof(); balances.Next()) {
        if (balances.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger() != shareholderId)
            continue;
        const int balanceId = balances.FieldByName(QStringLiteral("ol_sec_balance_id")).AsInteger();
        // Once the answer is yes it stands, and later balances skip the search.
        if (texts.frozen != kYes && HoldsBalance(frozen, balanceId))
            texts.frozen = kYes;
        if (texts.blocked != kYes && HoldsBalance(blocked, balanceId))
            texts.blocked = kYes;
        // Balances of 10 AB1 and 5 CD2 end up as "AB1  10 шт.; CD2  5 шт."; an owner without
        // balances keeps an empty text.
        parts << QStringLiteral("%1  %2 шт.")
                     .arg(RowText(balances, "proprietary_security_code"), RowText(balances, "total_quantity"));
    }
    texts.balance = parts.join(QStringLiteral("; "));
    return texts;
}
