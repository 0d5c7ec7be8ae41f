// The rests an owner list makes of its own balances or of a DBF file's
// securities, and the search of a security among the rests and among a
// shareholder's balances.
#include "ownerlists/model/DBOrder62.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/reference/SecurityLookups.h"
#include "ownerlists/model/SecurityNames.h"

#include <QMap>

#include <memory>

namespace {

QString RowValue(const TDataSet& row, const char* field)
{
    return row.FieldByName(QLatin1String(field)).AsString();
}

QString TrimmedValue(const TDataSet& row, const char* field)
{
    return RowValue(row, field).trimmed();
}

// One security of the balances, as the rests take it.
struct TBalanceSecurity
{
    QString code;
    QString regNum;
    QString secClass;
    bool coded; // the balance itself had the code
};

} // namespace

// Starts a new rest with its id and owning document set, and leaves it unposted: the caller fills
// the other columns and calls Post. A REESTR08 list hangs its rests on the transit document, any
// other list on its own document.
void TDBOrder62::AppendRest()
{
    TKVBADOClientDataSet& rests = tblOrderRest();
    rests.Append();
    if (FRegisterListType == rltRestr08)
        rests.FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(FTransitDocId);
    else
        rests.FieldByName(QStringLiteral("doc_id")).SetValue(FDocId);
    rests.FieldByName(QStringLiteral("ol_order62_rest_id")).SetValue(NewId(o62OrderRest));
}

// Rebuilds the rests from the balances: gathers the distinct securities, clears the old rests,
// writes one zeroed rest for each security, fills missing codes in the balances and recalculates
// the totals. The totals come last because they need both the new rests and the filled codes.
void TDBOrder62::RefreshRestFromOrder62()
{
    // A security known only by its registration number takes the
    // directory's code, in the rests and in the balances alike: the totals
    // match them by code when there is one.
    QHash<QString, QString> codesByRegNum;
    // Remembers empty answers too, so a number without a code is looked up once even though steps
    // 1 and 4 both ask for it.
    const auto codeByRegNum = [&codesByRegNum](const QString& regNum) {
        const QString key = regNum.trimmed();
        if (!codesByRegNum.contains(key))
            codesByRegNum.insert(key, GetSecurityCodeByStateReg(key).trimmed());
        return codesByRegNum.value(key);
    };

    // 1. The securities of the balances held here, saved or not yet, each
    // once (the first balance of it gives its number and class).
    QMap<QString, TBalanceSecurity> securities;
    TDataSetClone& balances = tblClone(o62SecBalances);
    for (balances.First(); !balances.Eof(); balances.Next()) {
        TBalanceSecurity security{TrimmedValue(balances, "proprietary_security_code"), RowValue(balances, "state_reg_num"),
                                  RowValue(balances, "security_classification"), true};
        if (security.code.isEmpty()) {
            security.coded = false;
            security.code = codeByRegNum(security.regNum);
        }
        // The "#" keeps a bare registration number apart from a code of the same text: code "ab1"
        // gives the key "AB1", number "1-01" without a code gives "#1-01". A balance with a code
        // and one whose number leads to that code share a key, and so one rest.
        const QString key = security.code.isEmpty() ? QLatin1Char('#') + security.regNum.trimmed().toUpper()
                                                    : security.code.toUpper();
        // The first balance also settles the coded flag, which chooses the name lookup in step 3.
        if (!securities.contains(key))
            securities.insert(key, security);
    }

    // 2.
    TKVBADOClientDataSet& rests = tblOrderRest();
    // Drops a half-entered rest before the rows are cleared.
    if (rests.State() != dsBrowse)
        rests.Cancel();
    ClearRestsFromCorpActions();

    // 3. A rest of every security, named by the advice or the directory.
    QHash<QString, QString> adviceNames;
    if (ThereIsCorpAction()) {
        const std::unique_ptr<TKVBQuery> advised =
            OpenParamQuery(QStringLiteral("select security_c, short_name from ol_advice_secur where doc_id = :P0"),
                           {GetCorpActionAdviceDocId(CorpActionDocId())}, {ftInteger});
        for (; !advised->Eof(); advised->Next())
            adviceNames.insert(advised->FBNS(QStringLiteral("security_c")).trimmed(),
                               advised->FBNS(QStringLiteral("short_name")));
    }
    // The map runs in key order, so the rests come out sorted by code, those without one first
    // when codes begin with a letter or digit.
    for (const TBalanceSecurity& security : std::as_const(securities)) {
        // With a corporate action the advice alone gives the name, and a security it does not list
        // gets an empty one. Otherwise the lookup goes by what the balance itself carried: its
        // code, or its registration number when the code was only derived.
        const QString shortName = ThereIsCorpAction() ? adviceNames.value(security.code)
                                  : security.coded    ? GetSecurityShortName(security.code)
                                                      : GetSecurityShortNameByStateReg(security.regNum.trimmed());
        AppendRest();
        rests.FieldByName(QStringLiteral("security_code")).SetValue(security.code);
        rests.FieldByName(QStringLiteral("short_name")).SetValue(shortName);
        rests.FieldByName(QStringLiteral("state_regi")).SetValue(security.regNum);
        rests.FieldByName(QStringLiteral("sec_class")).SetValue(security.secClass);
        for (const char* field : {"rest", "opened", "rested"})
            rests.FieldByName(QLatin1String(field)).SetValue(QStringLiteral("0"));
        rests.Post();
    }

    // 4. A balance known only by its registration number takes the code, in
    // every list.
    TKVBADOClientDataSet& lists = tblRegisterList();
    TKVBADOClientDataSet& holders = tblShareholders();
    TKVBADOClientDataSet& shown = tblSecBalances();
    // The walk below moves both datasets, so the user's place is noted first.
    const int listRecNo = lists.RecNo();
    const int holderRecNo = holders.RecNo();
    // The balances shown follow the current shareholder, and the shareholders the current list,
    // hence the three nested loops to reach each balance.
    for (lists.First(); !lists.Eof(); lists.Next())
        for (holders.First(); !holders.Eof(); holders.Next())
            for (shown.First(); !shown.Eof(); shown.Next()) {
                // A code already present is left alone, so such a balance is not marked as edited.
                if (!TrimmedValue(shown, "proprietary_security_code").isEmpty())
                    continue;
                const QString code = codeByRegNum(RowValue(shown, "state_reg_num"));
                if (code.isEmpty())
                    continue;
                shown.Edit();
                shown.FieldByName(QStringLiteral("proprietary_security_code")).SetValue(code);
                shown.Post();
            }
    // The list is restored before the shareholder, whose record number was taken within that list.
    // qMax raises a saved number below 1 to the first row.
    if (!lists.IsEmpty())
        lists.SetRecNo(qMax(1, listRecNo));
    if (!holders.IsEmpty())
        holders.SetRecNo(qMax(1, holderRecNo));

    // 5.
    int countAdd = 0, countDel = 0, countAddWithoutCHN = 0, countDelWithoutCHN = 0;
    // Called for its effect on the totals; the four counts are not used here.
    CalcTotal(countAdd, countDel, countAddWithoutCHN, countDelWithoutCHN);
}

// Adds one posted rest with zero quantities. It does not look for an existing one, so a caller
// that wants a security only once asks FindSecurityFromOrderRest first.
void TDBOrder62::AddRestFromDBF(const QString& securityCode, const QString& regNum, const QDate& regDate,
                                const QString& secClass, const QString& secCat)
{
    TKVBADOClientDataSet& rests = tblOrderRest();
    AppendRest();
    rests.FieldByName(QStringLiteral("state_regi")).SetValue(regNum);
    // An invalid date leaves reg_date unset.
    if (regDate.isValid())
        rests.FieldByName(QStringLiteral("reg_date")).SetValue(regDate);
    rests.FieldByName(QStringLiteral("sec_class")).SetValue(secClass);
    rests.FieldByName(QStringLiteral("sec_cat")).SetValue(secCat);
    rests.FieldByName(QStringLiteral("security_code")).SetValue(securityCode);
    for (const char* field : {"rest", "opened", "rested"})
        rests.FieldByName(QLatin1String(field)).SetValue(QStringLiteral("0"));
    rests.Post();
}

// Searches by moving through the rests: on True the matching rest is current and can be edited, on
// False the dataset stands at its end.
bool TDBOrder62::FindSecurityFromOrderRest(const QString& securityCode, const QString& stateRegNum,
                                           const QString& secClass, const QString& secCat)
{
    TKVBADOClientDataSet& rests = tblOrderRest();
    const QString code = securityCode.trimmed();
    for (rests.First(); !rests.Eof(); rests.Next()) {
        const QString restCode = TrimmedValue(rests, "security_code");
        // When both sides have a code, the codes alone decide, and different codes rule the rest
        // out even if the registration number agrees. If either side lacks one, number, class and
        // category must all match: code "A1" finds a rest without a code that has the same three
        // values.
        if (!code.isEmpty() && !restCode.isEmpty()) {
            if (restCode == code)
                return true;
        } else if (TrimmedValue(rests, "state_regi") == stateRegNum.trimmed() &&
                   TrimmedValue(rests, "sec_class") == secClass.trimmed() && TrimmedValue(rests, "sec_cat") == secCat.trimmed()) {
            return true;
        }
    }
    return false;
}

// Looks only through the balances shown for the current shareholder and, like the search among the
// rests, leaves the match current.
bool TDBOrder62::FindSecurityFromSecBalances(const QString& securityCode, const QString& stateRegNum,
                                             const QString& secClass, const QString& secCat)
{
    TKVBADOClientDataSet& balances = tblSecBalances();
    const QString code = securityCode.trimmed();
    for (balances.First(); !balances.Eof(); balances.Next()) {
        // Here the code sought alone picks the comparison: once it is given, a balance without a
        // code does not match, even with an equal registration number. FindSecurityFromOrderRest
        // would compare the other columns in that case.
        if (!code.isEmpty()) {
            if (TrimmedValue(balances, "proprietary_security_code") == code)
                return true;
        } else if (TrimmedValue(balances, "state_reg_num") == stateRegNum.trimmed() &&
                   TrimmedValue(balances, "security_category") == secCat.trimmed() &&
                   TrimmedValue(balances, "security_classification") == secClass.trimmed()) {
            return true;
        }
    }
    return false;
}

// Gives an empty name while FSecurityNames is not set.
QString TDBOrder62::GetSecurityName(const QString& securityCode) const
{
    return FSecurityNames ? FSecurityNames->GetSecurityName(securityCode) : QString();
}
