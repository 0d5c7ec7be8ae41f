// The corporate action of an owner list: the rests it gives the list, and the
// totals of the shareholders' balances against those rests.
#include "ownerlists/model/DBOrder62.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/text/Bcd.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/reference/CorpActionOrders.h"
#include "documents/reference/SecurityLookups.h"
#include "documents/rows/DocumentRows.h"
#include "ownerlists/services/CorpActionQueries.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <memory>

namespace {

QString RowText(const TDataSet& row, const char* field)
{
    return row.FieldByName(QLatin1String(field)).AsString();
}

// A blank field counts as zero, so sums can be made over rows that were never filled in.
TBcd RowQuantity(const TDataSet& row, const char* field)
{
    const QString text = RowText(row, field).trimmed();
    return text.isEmpty() ? TBcd() : TBcd::parse(text);
}

// A quantity as the rests keep it: 14 decimals and at most 18 integer digits.
// One that does not fit is refused: a stored -1 would pass for a quantity.
QString NormalizedQuantity(const TBcd& value, const QString& securityCode)
{
    // Rounding comes before the limit test, because it can carry into a 19th digit:
    // 999999999999999999.999999999999999 has 15 decimals, rounds to 1000000000000000000 and is
    // refused.
    const TBcd rounded = value.round(14);
    const TBcd limit = TBcd::parse(QStringLiteral("1000000000000000000"));
    if (rounded >= limit || rounded <= -limit)
        throw EConvertError(QStringLiteral("Количество ценных бумаг \"%1\" по бумаге \"%2\" не помещается в 18 знаков "
                                           "целой части и 14 знаков дробной")
                                .arg(value.toString(), securityCode));
    return rounded.toString();
}

// The key of a security in the totals: its depository code, else its state
// registration number.
QString SecurityKey(const QString& code, const QString& regNum)
{
    // Both parts are trimmed and put in upper case, so " ab1 " and "AB1" are one security.
    // kStoredBalanceKey builds the same key in SQL, and the two have to change together.
    return code.trimmed().isEmpty() ? regNum.trimmed().toUpper() : code.trimmed().toUpper();
}

// Quantities of one security: "added" sums the balances of shareholders in category "ADD",
// "deleted" those of the others. Both start at zero.
struct TSecTotal
{
    TBcd added;
    TBcd deleted;
};

// The stored balances of a document, through their shareholders and lists;
// the document is the parameter named.
QString StoredBalances(const char* docParam)
{
    // The text ends inside the where clause, so a caller can go on with "and ..." and use the
    // aliases sb, sh and rl. The parameter is named by the caller because the document is not the
    // first parameter in every statement.
    return QStringLiteral(" from ol_sec_balances sb "
                          "inner join ol_shareholders sh on (sb.ol_shareholder_id = sh.ol_shareholder_id) "
                          "inner join ol_register_list rl on (sh.ol_register_id = rl.ol_register_id) "
                          "where rl.doc_id = :%1 ")
        .arg(QLatin1String(docParam));
}

// A stored quantity as the list reads it: blanks around it ignored, nothing
// for zero.
QString StoredQuantity(const char* column)
{
    // The SQL twin of RowQuantity: " 12 " reads as 12, and null or blanks read as 0.
    return QStringLiteral("coalesce(cast(nullif(trim(cast(%1 as varchar)), '') as numeric), 0)")
        .arg(QLatin1String(column));
}

// The key of a stored balance's security in the totals (SecurityKey).
const char* const kStoredBalanceKey =
    "upper(case when trim(coalesce(sb.proprietary_security_code, '')) = '' then trim(coalesce(sb.state_reg_num, '')) "
    "else trim(sb.proprietary_security_code) end)";

// 1 for a balance of a removed shareholder: any category but "ADD".
const char* const kStoredDeleting =
    "case when trim(coalesce(sh.shareholder_category, '')) = 'ADD' then 0 else 1 end";

// An empty text is stored as nothing, as the owner list's row sets store it.
QVariant StoredText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// One security of the stored balances, as the rests take it.
struct TStoredSecurity
{
    // Stays empty when neither the balance nor the directory gives a code; the security is then
    // known by regNum.
    QString code;
    QString regNum;
    QString secClass;
    bool coded = true; // the balance itself had the code
    // The lowest balance id seen for the security; it decides which balance gives the number and
    // class when two groups merge.
    int firstBalance = 0;
};

} // namespace

// Zero and negative ids are all kept as -1. Setting the id already held returns early and keeps
// the cached corporate action document.
void TDBOrder62::SetCorpActionId(int corpActionId)
{
    if (corpActionId <= 0)
        corpActionId = -1;
    if (corpActionId == FCorpActionId)
        return;
    // The cached document belongs to the former id and must not outlive it. Pointers handed out by
    // CorpActionDB end here.
    FCorpActionDB.reset();
    FCorpActionId = corpActionId;
    FCorpActionDocId = corpActionId > 0 ? GetCorpActionDocId(corpActionId) : -1;
}

int TDBOrder62::CorpActionDocId()
{
    if (!ThereIsCorpAction())
        return -1;
    // -2 marks a document id not yet looked up; the result replaces it, so the lookup is not
    // repeated on later calls.
    if (FCorpActionDocId == -2)
        FCorpActionDocId = GetCorpActionDocId(FCorpActionId);
    return FCorpActionDocId;
}

// Switching off forgets the corporate action. Switching on does not choose one: it only works out
// FPaymentFromNominee again for the action already set.
void TDBOrder62::SetThereIsCorpAction(bool on)
{
    if (!on) {
        FCorpActionId = -1;
        FCorpActionDocId = -1;
        FCorpActionDB.reset();
    }
    // Reset first, so that each early return below leaves the flag false.
    FPaymentFromNominee = false;
    if (!on || !ThereIsCorpAction())
        return;
    TKVBADOClientDataSet& holders = tblShareholders();
    const TField* payment = holders.FindField(QStringLiteral("payment_from_nominee"));
    // The action is queried only if the current shareholder has "Y" himself, since both flags are
    // needed for the result.
    if (!payment || holders.IsEmpty() || payment->AsString().trimmed() != QLatin1String("Y"))
        return;
    const std::unique_ptr<TKVBQuery> action = OpenParamQuery(
        QStringLiteral("select transf_pro from ol_corp_actions where corp_action_id = :P0"), {FCorpActionId},
        {ftInteger});
    FPaymentFromNominee = !action->Eof() && action->FBNS(QStringLiteral("transf_pro")).trimmed() == QLatin1String("Y");
}

// The document is built at the first call and kept. This object owns it; the caller gets a plain
// pointer, null without a corporate action, and must not delete it or hold it past a change of
// action.
TDBOrder62* TDBOrder62::CorpActionDB()
{
    if (!ThereIsCorpAction())
        return nullptr;
    if (!FCorpActionDB)
        FCorpActionDB = std::make_unique<TDBOrder62>(CorpActionDocId());
    return FCorpActionDB.get();
}

// Looks only at rests of type "1", and compares the code exactly as given, without trimming or
// changing case.
bool TDBOrder62::SecurityPresentsInCA(const QString& securityCode) const
{
    if (FCorpActionId < 1)
        return false;
    const std::unique_ptr<TKVBQuery> count = OpenParamQuery(
        QStringLiteral("select count(*) as cnt from ol_corp_action_rests where (corp_action_id = :P0) "
                       "and (security_c = :P1) and (rest_type = '1')"),
        {FCorpActionId, securityCode}, {ftInteger, ftString});
    return count->FBNS(QStringLiteral("cnt")).toInt() > 0;
}

// The answer is a quantity as text, "0" where there is no corporate action, no matching row or a
// blank rest. An empty account or section code matches rows where that column is null or empty.
QString TDBOrder62::GetSecurity61Rest(const QString& securityCode, const QString& accountCode,
                                      const QString& sectionCode) const
{
    if (FCorpActionId <= 0)
        return QStringLiteral("0");
    const std::unique_ptr<TKVBQuery> rest = OpenParamQuery(
        QStringLiteral("select rest from ol_corp_action_rests where (corp_action_id = :P0) "
                       "and (coalesce(depo_acc_c, '') = :P1) and (security_c = :P2) "
                       "and (coalesce(section_code, '') = :P3) and (rest_type = '1')"),
        {FCorpActionId, accountCode, securityCode, sectionCode}, {ftInteger, ftString, ftString, ftString});
    if (rest->Eof() || rest->FBNS(QStringLiteral("rest")).trimmed().isEmpty())
        return QStringLiteral("0");
    // Parsed and written again, so the caller gets the number in the usual form of TBcd and not
    // the stored text.
    return TBcd::parse(rest->FBNS(QStringLiteral("rest"))).toString();
}

// Gives a piece of a where clause as text, so the account code is quoted here: A'1 becomes A''1.
// The code is put in last, and a percent sign in it is therefore not taken for a placeholder.
QString TDBOrder62::FrozenRestsCondition(int corpActionId, const QString& accountCode)
{
    return QStringLiteral("      REST_TYPE = '2'     and not (reg_no is null or reg_no = '')     and corp_action_id =  "
                          "%1    and depo_acc_c = '%2'  ")
        .arg(corpActionId)
        .arg(QString(accountCode).replace(QLatin1Char('\''), QStringLiteral("''")));
}

void TDBOrder62::ClearRestsFromCorpActions()
{
    TKVBADOClientDataSet& rests = tblOrderRest();
    while (!rests.IsEmpty()) {
        rests.First();
        rests.Delete();
    }
}

// Rebuilds the rests for one account and then brings the balances in line with them. A non-empty
// securityReference narrows the rests to the securities the advice lists under it. Without a
// corporate action, or when the rests cannot be changed, nothing is touched.
void TDBOrder62::RefreshRestsFromCorpActions(const QString& accountCode, const QString& securityReference,
                                             bool clearFrozBlock, bool removeAbsentRest)
{
    if (!ThereIsCorpAction())
        return;
    TKVBADOClientDataSet& rests = tblOrderRest();
    if (!rests.CanModify())
        return;
    // A rest still being edited is posted before the set is emptied and filled again.
    if (rests.State() != dsBrowse)
        rests.Post();
    ClearRestsFromCorpActions();
    const bool byReference = !securityReference.isEmpty();
    const std::unique_ptr<TKVBQuery> found =
        byReference
            ? OpenParamQuery(QStringLiteral("select r.* from ol_corp_action_rests r "
                                            "join ol_advice_secur s on r.security_c = s.security_c "
                                            "join ol_advice a on s.doc_id = a.doc_id and a.corp_action_id = r.corp_action_id "
                                            "where r.depo_acc_c = :P0 and r.corp_action_id = :P1 and r.rest_type = '1' "
                                            "and s.ref_sec = :P2"),
                             {accountCode, FCorpActionId, securityReference}, {ftString, ftInteger, ftString})
            : OpenParamQuery(QStringLiteral("select * from ol_corp_action_rests where depo_acc_c = :P0 "
                                            "and corp_action_id = :P1 and rest_type = '1'"),
                             {accountCode, FCorpActionId}, {ftString, ftInteger});
    // Leaves the new row open: the caller sets the three quantities and posts it. Both sources,
    // the action's rests and the advice's securities, have the columns read here.
    const auto appendRest = [this, &rests](const TDataSet& source) {
        AppendRest();
        rests.FieldByName(QStringLiteral("security_code")).SetValue(RowText(source, "security_c"));
        rests.FieldByName(QStringLiteral("short_name")).SetValue(RowText(source, "short_name"));
        rests.FieldByName(QStringLiteral("state_regi")).SetValue(RowText(source, "state_regi"));
    };
    // Rests found for the account are taken with their quantities. If there are none, the
    // securities of the advice are listed instead, with zeros.
    if (!found->Eof()) {
        for (; !found->Eof(); found->Next()) {
            const QString code = RowText(*found, "security_c");
            const TBcd rest = RowQuantity(*found, "rest");
            const std::unique_ptr<TKVBQuery> open = OpenParamQuery(
                QStringLiteral("select open_rest from ol_corp_action_rests where rest_type = '5' and depo_acc_c = :P0 "
                               "and corp_action_id = :P1 and security_c = :P2"),
                {accountCode, FCorpActionId, code}, {ftString, ftInteger, ftString});
            // The opened quantity counts only when exactly one type "5" row is found; none or
            // several give zero.
            const TBcd opened = open->RecordCount() == 1 ? RowQuantity(*open, "open_rest") : TBcd();
            appendRest(*found);
            rests.FieldByName(QStringLiteral("rest")).SetValue(rest.toString());
            rests.FieldByName(QStringLiteral("opened")).SetValue(opened.toString());
            // With a rest of 100 and 30 opened, 70 is stored. A result too large for the field
            // throws here, before the row is posted.
            rests.FieldByName(QStringLiteral("rested")).SetValue(NormalizedQuantity(rest - opened, code));
            rests.Post();
        }
    } else {
        const int adviceDocId = GetCorpActionAdviceDocId(CorpActionDocId());
        const std::unique_ptr<TKVBQuery> securities =
            byReference ? OpenParamQuery(QStringLiteral("select * from ol_advice_secur where doc_id = :P0 and ref_sec = :P1"),
                                         {adviceDocId, securityReference}, {ftInteger, ftString})
                        : OpenParamQuery(QStringLiteral("select * from ol_advice_secur where doc_id = :P0"),
                                         {adviceDocId}, {ftInteger});
        for (; !securities->Eof(); securities->Next()) {
            appendRest(*securities);
            for (const char* field : {"rest", "opened", "rested"})
                rests.FieldByName(QLatin1String(field)).SetValue(QStringLiteral("0"));
            rests.Post();
        }
    }
    // The two flags go in the opposite order to this method's own parameters. Both are bool, so
    // the compiler would not notice a swap.
    RefreshSecurityAfterChandeCorpAction(removeAbsentRest, clearFrozBlock);
}

// Works in two passes. The first goes through every list and shareholder to remove frozen and
// blocked rows or balances without a rest, as the flags ask. The second adds missing balances, and
// only for the list left current.
void TDBOrder62::RefreshSecurityAfterChandeCorpAction(bool removeAbsentRest, bool clearFrozBlock)
{
    // Codes are compared in upper case throughout this method.
    QSet<QString> restCodes;
    TDataSetClone& restRows = tblClone(o62OrderRest);
    for (restRows.First(); !restRows.Eof(); restRows.Next())
        restCodes.insert(RowText(restRows, "security_code").toUpper());
    TKVBADOClientDataSet& lists = tblRegisterList();
    TKVBADOClientDataSet& holders = tblShareholders();
    TKVBADOClientDataSet& balances = tblSecBalances();
    if (removeAbsentRest || clearFrozBlock) {
        // The loops move the cursors of both sets, so the places are noted to be restored
        // afterwards.
        const int listRecNo = lists.RecNo();
        const int holderRecNo = holders.RecNo();
        for (lists.First(); !lists.Eof(); lists.Next())
            for (holders.First(); !holders.Eof(); holders.Next())
                for (balances.First(); !balances.Eof();) {
                    // Empties the sets under the current balance only; the loops around it bring
                    // every balance here in turn.
                    if (clearFrozBlock)
                        for (const int set : {int(o62Blocked), int(o62Frozen)})
                            DeleteRows(set);
                    if (removeAbsentRest &&
                        !restCodes.contains(RowText(balances, "proprietary_security_code").toUpper())) {
                        // The rows under the balance go first, or they would keep it from being
                        // deleted.
                        DeleteChildren(o62SecBalances);
                        // Deleting brings the following row under the cursor, so there is no Next
                        // in this branch; with one, a balance would be skipped.
                        balances.Delete();
                    } else {
                        balances.Next();
                    }
                }
        // The list is restored before the shareholder, because the shareholder's row number is
        // counted within that list. At least 1 is used, as a set that was empty gives no usable
        // number.
        if (!lists.IsEmpty())
            lists.SetRecNo(qMax(1, listRecNo));
        if (!holders.IsEmpty())
            holders.SetRecNo(qMax(1, holderRecNo));
    }
    // Every shareholder of the list shown gets a balance of every rest he has none of.
    for (holders.First(); !holders.Eof(); holders.Next()) {
        // Collected anew for each shareholder, whose row must be current when
        // AppendOneSecurityToSecBalance reads his id.
        QSet<QString> held;
        for (balances.First(); !balances.Eof(); balances.Next())
            held.insert(RowText(balances, "proprietary_security_code").toUpper());
        TDataSetClone& rests = tblClone(o62OrderRest);
        for (rests.First(); !rests.Eof(); rests.Next())
            if (!held.contains(RowText(rests, "security_code").toUpper()))
                AppendOneSecurityToSecBalance(rests, true);
    }
}

// Counts the shareholders to add and to delete, with and without the "CHN" lists, then sums the
// balances per security and writes the sums into the rests. The counts are returned even when the
// rests are empty or cannot be changed.
void TDBOrder62::CalcTotal(int& countAdd, int& countDel, int& countAddWithoutCHN, int& countDelWithoutCHN)
{
    countAdd = countDel = countAddWithoutCHN = countDelWithoutCHN = 0;

    // The balances' securities, for the frozen rows below them.
    QHash<int, QString> balanceKey;
    // Leads from a balance to its shareholder, so that step 4 can tell added from deleted
    // quantities.
    QHash<int, int> balanceHolder;
    TDataSetClone& balances = tblClone(o62SecBalances);
    for (balances.First(); !balances.Eof(); balances.Next()) {
        const int id = RowText(balances, "ol_sec_balance_id").toInt();
        balanceKey.insert(id, SecurityKey(RowText(balances, "proprietary_security_code"), RowText(balances, "state_reg_num")));
        balanceHolder.insert(id, RowText(balances, "ol_shareholder_id").toInt());
    }

    // 1. Frozen quantities registered as type "4" rests of their own security.
    QHash<int, TBcd> registered;
    TDataSetClone& frozen = tblClone(o62Frozen);
    for (frozen.First(); !frozen.Eof(); frozen.Next()) {
        const int balance = RowText(frozen, "ol_sec_balance_id").toInt();
        // The security and the registration number must both match. The code is trimmed and put in
        // upper case in the query because balanceKey already holds it so.
        const std::unique_ptr<TKVBQuery> found = OpenParamQuery(
            QStringLiteral("select 1 as found from ol_corp_action_rests ocar where ocar.rest_type = '4' "
                           "and ocar.corp_action_id = :P0 and upper(trim(ocar.security_c)) = :P1 and ocar.reg_no = :P2"),
            {FCorpActionId, balanceKey.value(balance), RowText(frozen, "order_reg_num")},
            {ftInteger, ftString, ftString});
        // Summed, since a balance can have several frozen rows.
        if (!found->Eof() && found->FBNS(QStringLiteral("found")).toInt() == 1)
            registered[balance] += RowQuantity(frozen, "blocked_quantity");
    }

    // 2. The "CHN" lists.
    QSet<int> chnLists;
    TDataSetClone& lists = tblClone(o62RegisterList);
    for (lists.First(); !lists.Eof(); lists.Next())
        if (RowText(lists, "register_list_category").trimmed() == QLatin1String("CHN"))
            chnLists.insert(RowText(lists, "ol_register_id").toInt());

    // 3. The shareholders.
    QSet<int> deleting;
    TDataSetClone& holders = tblClone(o62Shareholders);
    for (holders.First(); !holders.Eof(); holders.Next()) {
        // With 5 shareholders to add, 2 of them in "CHN" lists, countAdd becomes 5 and
        // countAddWithoutCHN 3.
        const bool chn = chnLists.contains(RowText(holders, "ol_register_id").toInt());
        if (RowText(holders, "shareholder_category").trimmed() == QLatin1String("ADD")) {
            ++countAdd;
            if (!chn)
                ++countAddWithoutCHN;
        } else {
            // Any category other than "ADD" counts as a deletion, a blank one included;
            // kStoredDeleting follows the same rule.
            ++countDel;
            if (!chn)
                ++countDelWithoutCHN;
            deleting.insert(RowText(holders, "ol_shareholder_id").toInt());
        }
    }

    // 4. The balances' sums per security.
    QMap<QString, TSecTotal> totals;
    TDataSetClone& sums = tblClone(o62SecBalances);
    for (sums.First(); !sums.Eof(); sums.Next()) {
        const int id = RowText(sums, "ol_sec_balance_id").toInt();
        // A balance of 100 with 30 frozen and registered goes into the totals as 70.
        const TBcd quantity = RowQuantity(sums, "total_quantity") - registered.value(id);
        TSecTotal& total = totals[balanceKey.value(id)];
        if (deleting.contains(balanceHolder.value(id)))
            total.deleted += quantity;
        else
            total.added += quantity;
    }

    // 5. The rests.
    TKVBADOClientDataSet& rests = tblOrderRest();
    // A pending edit is posted before the loop moves the cursor.
    if (rests.State() != dsBrowse)
        rests.Post();
    if (rests.CanModify() && !rests.IsEmpty()) {
        const int recNo = rests.RecNo();
        for (rests.First(); !rests.Eof(); rests.Next()) {
            // A rest without balances gets zero totals, so figures from balances since removed do
            // not stay behind.
            const QString code = RowText(rests, "security_code");
            const TSecTotal total = totals.value(SecurityKey(code, RowText(rests, "state_regi")));
            TBcd left = RowQuantity(rests, "rest");
            // The opened quantity is taken off only for a change. With a rest of 100, 30 opened,
            // 20 added and 5 deleted, 55 remains; for other destinations it is 85.
            if (FDestination == o62dChange)
                left -= RowQuantity(rests, "opened");
            left = left - total.added + total.deleted;
            // All three quantities are checked before Edit, so one that does not fit throws while
            // this row is not yet being edited.
            const QString added = NormalizedQuantity(total.added, code);
            const QString deleted = NormalizedQuantity(total.deleted, code);
            const QString remaining = NormalizedQuantity(left, code);
            const auto differs = [&rests](const char* field, const QString& value) {
                // Compares numbers, not text, so 5 and 5.0 are equal. A null field always differs,
                // which gets a zero written into a row not counted before.
                return rests.FieldByName(QLatin1String(field)).IsNull() || RowQuantity(rests, field) != TBcd::parse(value);
            };
            // A row whose sums stand is left as it is: counting changes nothing.
            const bool changeAdded = differs("added", added);
            const bool changeDeleted = differs("deleted", deleted);
            const bool changeTotal = differs("total", remaining);
            if (!changeAdded && !changeDeleted && !changeTotal)
                continue;
            rests.Edit();
            if (changeAdded)
                rests.FieldByName(QStringLiteral("added")).SetValue(added);
            if (changeDeleted)
                rests.FieldByName(QStringLiteral("deleted")).SetValue(deleted);
            if (changeTotal)
                rests.FieldByName(QStringLiteral("total")).SetValue(remaining);
            rests.Post();
        }
        // Puts the cursor back on the row that was current before counting.
        rests.SetRecNo(recNo);
    }

    // 6.
    RefreshTotalRest();
}

// Writes all rests into one header text, such as "A 10, B 5". A header that is absent, or has no
// such field, is left alone.
void TDBOrder62::RefreshTotalRest()
{
    TDataSet* header = FOrder62;
    if (!header || !header->FindField(QStringLiteral("total_rest")))
        return;
    // In the order of the rows' keys, as the rests are read back once saved:
    // the text of a saved document opened again is the one it was saved with.
    QMap<qint64, QStringList> byKey;
    TDataSetClone& rests = tblClone(o62OrderRest);
    for (rests.First(); !rests.Eof(); rests.Next()) {
        const QString total = RowText(rests, "total").trimmed();
        // A list under each key, so rows that share a key are all kept, in the order they are met.
        // A rest without a total still gives its code.
        byKey[RowText(rests, "ol_order62_rest_id").toLongLong()]
            << RowText(rests, "security_code") + QLatin1Char(' ') +
                   (total.isEmpty() ? QString() : TBcd::parse(total).toString());
    }
    QStringList items;
    for (const QStringList& item : std::as_const(byKey))
        items << item;
    const QString text = items.join(QStringLiteral(", "));
    // An unchanged text does not open the header for editing, so counting alone does not mark it
    // as changed.
    if (!header->CanModify() || header->IsEmpty() ||
        header->FieldByName(QStringLiteral("total_rest")).AsString() == text)
        return;
    // If the header is already being edited, the text is only set and the post is left to whoever
    // began the edit.
    const bool ownEdit = header->State() == dsBrowse;
    if (ownEdit)
        header->Edit();
    header->FieldByName(QStringLiteral("total_rest")).SetValue(text);
    if (!ownEdit)
        return;
    try {
        header->Post();
    } catch (...) {
        // Only an edit begun here is cancelled; the error still reaches the caller.
        header->Cancel();
        throw;
    }
}

// Does the work of CalcTotal on the rests directly in the database, for a document that need not
// be loaded. The steps depend on their order: the securities are found, missing codes are stored,
// the balances are summed by those codes, and only then are the rests replaced.
void TDBOrder62::RefreshStoredRestsFromOrder62(int docId)
{
    // The document may be the corporate action itself or an owner list that refers to one, and the
    // action is found differently for each.
    const int corpActionId =
        GetDocType(docId) == dtOLCorpActions ? GetCorpActionIdByDocId(docId) : GetOrder62CorpActionId(docId);
    const bool corpAction = corpActionId > 0;
    // All or nothing: a quantity refused half-way leaves the rows as they were.
    TBatchTransaction transaction(ThreadDU().prior());

    // Filled in step 1 and read again in step 2. An empty answer is kept too, so the directory is
    // asked once for each number.
    QHash<QString, QString> codesByRegNum;
    const auto codeByRegNum = [&codesByRegNum](const QString& regNum) {
        const QString key = regNum.trimmed();
        if (!codesByRegNum.contains(key))
            codesByRegNum.insert(key, GetSecurityCodeByStateReg(key).trimmed());
        return codesByRegNum.value(key);
    };

    // 1. The securities of the balances, each once, the first balance of it
    // giving its number and class: the first balance of each code and of each
    // number without a code is read, and those sharing a security after the
    // directory's codes are merged here.
    QMap<QString, TStoredSecurity> securities;
    {
        // The marks "#" and "=" keep a number and a code of the same text in separate groups.
        // Within a group, the order by balance id makes "distinct on" return the lowest one.
        const std::unique_ptr<TKVBQuery> firsts = OpenParamQuery(
            QStringLiteral("select distinct on (b.grp) b.* from (select sb.ol_sec_balance_id, "
                           "sb.proprietary_security_code, sb.state_reg_num, sb.security_classification, "
                           "case when trim(coalesce(sb.proprietary_security_code, '')) = '' "
                           "then '#' || trim(coalesce(sb.state_reg_num, '')) "
                           "else '=' || upper(trim(sb.proprietary_security_code)) end as grp") +
                StoredBalances("P0") + QStringLiteral(") b order by b.grp, b.ol_sec_balance_id"),
            {docId}, {ftInteger});
        for (; !firsts->Eof(); firsts->Next()) {
            TStoredSecurity security{firsts->FBNS(QStringLiteral("proprietary_security_code")).trimmed(),
                                     firsts->FBNS(QStringLiteral("state_reg_num")),
                                     firsts->FBNS(QStringLiteral("security_classification")), true,
                                     firsts->FBNS(QStringLiteral("ol_sec_balance_id")).toInt()};
            // The code now comes from the directory, and coded is cleared so that step 4 can look
            // the name up by registration number.
            if (security.code.isEmpty()) {
                security.coded = false;
                security.code = codeByRegNum(security.regNum);
            }
            // The same marking is used in memory: a number without a code gets "#" before it and
            // cannot meet a code of the same text.
            const QString key = security.code.isEmpty() ? QLatin1Char('#') + security.regNum.trimmed().toUpper()
                                                        : security.code.toUpper();
            // If balance 7 has code X and balance 3 has only a number that resolves to X, balance
            // 3 wins and gives the number and class.
            const auto found = securities.constFind(key);
            if (found == securities.cend() || found->firstBalance > security.firstBalance)
                securities.insert(key, security);
        }
    }

    // 2. A balance known only by its registration number takes the code.
    for (auto it = codesByRegNum.cbegin(); it != codesByRegNum.cend(); ++it) {
        // Without a code in the directory the balance keeps only its number, and is summed under
        // it.
        if (it.value().isEmpty())
            continue;
        // Must run before step 3. The sums are keyed by the stored code, while step 4 looks them
        // up by the code found; balances still without it would be summed under their number and
        // missed.
        ExecParamSQL(QStringLiteral("update ol_sec_balances set proprietary_security_code = :P0 "
                                    "where ol_sec_balance_id in (select sb.ol_sec_balance_id") +
                         StoredBalances("P1") +
                         QStringLiteral("and trim(coalesce(sb.proprietary_security_code, '')) = '' "
                                        "and trim(coalesce(sb.state_reg_num, '')) = :P2)"),
                     {it.value(), docId, it.key()}, {ftString, ftInteger, ftString});
    }

    // 3. The balances' sums per security, less the frozen quantities the
    // corporate action registers as type "4" rests of their own security.
    QHash<QString, TSecTotal> totals;
    {
        // The frozen quantities are summed as rows of their own, joined and
        // not looked up per balance: a list may hold a million balances.
        const std::unique_ptr<TKVBQuery> sums = OpenParamQuery(
            QStringLiteral("select t.sec_key, t.deleting, cast(sum(t.quantity) as varchar) as quantity from ("
                           "select %1 as sec_key, %2 as deleting, %3 as quantity")
                    .arg(QLatin1String(kStoredBalanceKey), QLatin1String(kStoredDeleting),
                         StoredQuantity("sb.total_quantity")) +
                StoredBalances("P0") +
                QStringLiteral("union all select %1, %2, -%3 from ol_blocked f "
                               "inner join ol_sec_balances sb on (f.ol_sec_balance_id = sb.ol_sec_balance_id) "
                               "inner join ol_shareholders sh on (sb.ol_shareholder_id = sh.ol_shareholder_id) "
                               "inner join ol_register_list rl on (sh.ol_register_id = rl.ol_register_id) "
                               "where rl.doc_id = :P1 and f.blocked_category = 'FRZ' "
                               "and exists (select 1 from ol_corp_action_rests ocar where ocar.rest_type = '4' "
                               "and ocar.corp_action_id = :P2 and upper(trim(ocar.security_c)) = %1 "
                               "and ocar.reg_no = coalesce(f.order_reg_num, ''))"
                               ") t group by t.sec_key, t.deleting")
                    .arg(QLatin1String(kStoredBalanceKey), QLatin1String(kStoredDeleting),
                         StoredQuantity("f.blocked_quantity")),
            {docId, docId, corpActionId}, {ftInteger, ftInteger, ftInteger});
        for (; !sums->Eof(); sums->Next()) {
            // A security gives up to two rows, one for added and one for deleted quantities, and
            // both meet in the same total.
            TSecTotal& total = totals[sums->FBNS(QStringLiteral("sec_key"))];
            const TBcd quantity = TBcd::parse(sums->FBNS(QStringLiteral("quantity")));
            if (sums->FBNS(QStringLiteral("deleting")).toInt() == 1)
                total.deleted += quantity;
            else
                total.added += quantity;
        }
    }

    // 4. The rests anew, named by the advice or the directory, with their
    // totals: nothing opened, so what remains is what was deleted less what
    // was added.
    QHash<QString, QString> adviceNames;
    // With a corporate action the names come from its advice; otherwise the map stays empty and
    // the directory is asked below.
    if (corpAction) {
        const std::unique_ptr<TKVBQuery> advised =
            OpenParamQuery(QStringLiteral("select security_c, short_name from ol_advice_secur where doc_id = :P0"),
                           {GetCorpActionAdviceDocId(GetCorpActionDocId(corpActionId))}, {ftInteger});
        for (; !advised->Eof(); advised->Next())
            adviceNames.insert(advised->FBNS(QStringLiteral("security_c")).trimmed(),
                               advised->FBNS(QStringLiteral("short_name")));
    }
    // The former rests of the document go entirely, and the new ones get new ids.
    ExecParamSQL(QStringLiteral("delete from ol_order62_rest where doc_id = :P0"), {docId}, {ftInteger});
    // The map is ordered by key, so coded securities and those marked "#" are inserted in a fixed
    // order.
    for (const TStoredSecurity& security : std::as_const(securities)) {
        // A code the advice does not list gives an empty name, which is stored as null. Without a
        // corporate action the directory is asked by code, or by number where the balance had no
        // code of its own.
        const QString shortName = corpAction        ? adviceNames.value(security.code)
                                  : security.coded ? GetSecurityShortName(security.code)
                                                   : GetSecurityShortNameByStateReg(security.regNum.trimmed());
        const TSecTotal total = totals.value(SecurityKey(security.code, security.regNum));
        // The total starts from zero: 20 added and 50 deleted give 30, and it is negative when
        // more is added than deleted. A quantity that does not fit throws before the commit.
        ExecParamSQL(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, "
                                    "short_name, state_regi, sec_class, rest, opened, rested, added, deleted, total) "
                                    "values (:P0, :P1, :P2, :P3, :P4, :P5, '0', '0', '0', :P6, :P7, :P8)"),
                     {NewId(o62OrderRest), docId, StoredText(security.code), StoredText(shortName),
                      StoredText(security.regNum), StoredText(security.secClass),
                      NormalizedQuantity(total.added, security.code), NormalizedQuantity(total.deleted, security.code),
                      NormalizedQuantity(TBcd() - total.added + total.deleted, security.code)},
                     {ftInteger, ftInteger, ftString, ftString, ftString, ftString, ftString, ftString, ftString});
    }
    transaction.Commit();
}
