/*
 * Works out the checks, page states and lookups of the owner-list pages without touching a widget
 * or the database. A check answers with an issue or with nothing; a lookup answers with SQL text
 * and its values apart, ready for binding. The functions share no state, so a page may call them
 * in any order.
 */
#include "ownerlists/pages/RegisterOfShareholdersRules.h"

#include "documents/transit/TranzitUtils.h"

const QString kNeedDestinationText = QStringLiteral("Необходимо указать назначение");
const QString kMessageFunctionSql = QStringLiteral("select kvb_code as code, display_value\r\nfrom v_partad_dicts\r\n"
                                                   "where partad_dict_id='MESF' and kvb_code in ('AMND', 'NEWM', 'REPL')");
const QString kAccountHolderRole = QStringLiteral("D");
const QString kAccountHolderDocsText =
    QStringLiteral("Для лица передающего ценные бумаги необходимо указать как минимум 1 регистрационный документ");
const QString kRulesNumberMismatchText =
    QStringLiteral("Рег. номер правил ценной бумаги блока \"Раскрытие остатка\" не совпадает с Рег.номером правил ПИФ "
                   "формы распоряжения.");

bool ManualEntryStandsAside(bool hasTransitFilePage, bool transitPageHoldsFiles)
{
    return !hasTransitFilePage || transitPageHoldsFiles;
}

std::optional<bool> PageEnabledOnEnter(bool readOnly, bool hasTransitFilePage, bool transitPageHoldsFiles)
{
    // Differs from ManualEntryStandsAside when there is no transit page: that one answers true,
    // this one nullopt, so the page keeps the state it had.
    if (readOnly || !hasTransitFilePage)
        return std::nullopt;
    return !transitPageHoldsFiles;
}

std::optional<TRegisterPageIssue> LinkedMessageIssue(const QString& linkedOutDocNum, const QString& linkedInDocNum)
{
    // Both empty or both filled compare equal and pass, so below exactly one is empty and a single
    // test tells which.
    if (linkedOutDocNum.isEmpty() == linkedInDocNum.isEmpty())
        return std::nullopt;
    if (linkedOutDocNum.isEmpty())
        return TRegisterPageIssue{QStringLiteral("Не задан исходящий номер связанного документа."),
                                  QStringLiteral("edLinkedOutDocNum")};
    return TRegisterPageIssue{QStringLiteral("Не задан входящий номер полученного документа."),
                              QStringLiteral("edLinkedInDocNum")};
}

bool NeedsDestination(bool readOnly, const QString& messageFunction)
{
    return !readOnly && messageFunction.isEmpty();
}

TBoundSql IssuerLookupSql(const QString& receiver)
{
    // The receiver is bound, never formatted into the text.
    if (!receiver.isEmpty())
        return {QStringLiteral("select * from v_issuer_union where person_code = :p0"), {receiver}};
    return {QStringLiteral("select fcsm_code, short_name, 'Нет' as ta_doc, name, person_code, ogrn\r\nfrom issuers"), {}};
}

QString TransferAgentIssuerText(const QString& issuerCode, const QString& issuerName, const QString& registrarCode)
{
    // The three values go in by one arg call, so a marker such as %2 inside an issuer's name is
    // not replaced in turn.
    return QStringLiteral("Эмитент %1 (код ФСФР %2) не входит в список допустимых для Регистратора %3 при ЭДО через "
                          "КВБ как трансфер-агента.")
        .arg(FormatTAIssuerError(issuerCode, issuerName, registrarCode), issuerCode, registrarCode);
}

TBoundSql FundLookupSql(const QString& fcsmCode, const QString& ogrn)
{
    // The conditions extend the ON part of an inner join, which filters as a WHERE would; with
    // both codes empty every active MFUN security with an issuer is selected.
    TBoundSql lookup{QStringLiteral("select s.* from securities s join Issuers i on i.person_code = s.issuer_code "), {}};
    if (!fcsmCode.isEmpty()) {
        // The marker takes the number of values before its own is added, so it matches its
        // position: with both codes they are :p0 and :p1, with the OGRN alone it is :p0.
        lookup.sql += QStringLiteral(" and fcsm_code = :p%1").arg(lookup.values.size());
        lookup.values.push_back(fcsmCode);
    }
    if (!ogrn.isEmpty()) {
        lookup.sql += QStringLiteral(" and ogrn = :p%1").arg(lookup.values.size());
        lookup.values.push_back(ogrn);
    }
    lookup.sql += QStringLiteral(" where s.issue_type = 'MFUN' and isactive = 'Y'");
    return lookup;
}

int FirstRestWithOtherRules(const QStringList& restRulesNumbers, const QString& fundRulesNumber)
{
    // Rests "12" and "15" against a fund's "12" give 1; a rest with an empty number differs too.
    if (fundRulesNumber.isEmpty())
        return -1;
    for (int i = 0; i < restRulesNumbers.size(); ++i)
        if (restRulesNumbers.at(i) != fundRulesNumber)
            return i;
    return -1;
}

std::optional<TRegisterPageIssue> IssuerIdentityIssue(const QString& fcsmCode, const QString& ogrn)
{
    if (!fcsmCode.isEmpty() || !ogrn.isEmpty())
        return std::nullopt;
    return TRegisterPageIssue{QStringLiteral("Должны быть заполнены либо поле «Код ФСФР», либо поле «ОГРН»"),
                              QStringLiteral("edIssuerCode")};
}
