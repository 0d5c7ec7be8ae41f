/*
 * Decides who can receive a transit document: one function finds the participant by account, the
 * other two give the rules for untyped documents sent to the depository's units. Only the account
 * search runs a query here.
 */
#include "documents/transit/TranzitRecipients.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"

bool FindTranzitRecipientByAccount(const QString& accountCode, bool hasReestrCode, const QString& reestrCode,
                                   QString& errorText, QString& personCode)
{
    errorText.clear();
    personCode.clear();
    QString sql = QStringLiteral("select tc.person_code from tranzit_contragents tc inner join "
                                 "tranzit_contragent_accounts tca on tc.tranzit_contragent_id=tca.tranzit_contragent_id "
                                 "where tca.account_code = :P0 and ");
    // The second value is added only together with the :P1 condition, so placeholders and values
    // stay equal in number.
    QVariantList values{accountCode};
    if (hasReestrCode) {
        sql += QStringLiteral("tca.reestr_code = :P1");
        values << reestrCode;
    } else {
        // An absent register code may be stored as '' or as null, and a plain comparison would
        // miss the null.
        sql += QStringLiteral("((tca.reestr_code = '') or (tca.reestr_code is null))");
    }
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    if (query->RecordCount() == 1) {
        personCode = query->FBNS(QStringLiteral("person_code")).trimmed();
        return true;
    }
    errorText = query->RecordCount() == 0
                    ? QStringLiteral("Невозможно определить получателя, не найден участник транзита")
                    : QStringLiteral("Невозможно определить получателя, найдено несколько участников транзита");
    errorText += QStringLiteral(" с указанным лицевым счетом [%1] %2")
                     .arg(accountCode, hasReestrCode ? QStringLiteral("и кодом реестра [") + reestrCode + QLatin1Char(']')
                                                     : QString());
    return false;
}

bool UntypedToDepositoryAllowed()
{
    // Without a parameter store the answer is false, the same as for a missing "YES".
    return ParamStore() && ParamStore()->GetPBNS(QStringLiteral("KVB0STND")).toUpper() == QLatin1String("YES");
}

bool IsDepositoryUnitCode(const QString& recipientCode, bool serviceCodes)
{
    const QString code = recipientCode.trimmed().toUpper();
    // The search starts at index 1: "MR0000000000" matches there, while a bare "R0000000000" does
    // not.
    if (code.startsWith(QLatin1String("KVB")) || code.indexOf(QLatin1String("R0000000000"), 1) >= 1)
        return true;
    return serviceCodes && (code == QLatin1String("MR0000000CLI") || code == QLatin1String("MC0152100000"));
}
