/*
 * Decides over plain values what the page looks up, shows, paints and reports, without touching a
 * control or running a query. The lookup functions return SQL with placeholders :p0, :p1 and the
 * values in the same order; where a filter is optional, an empty one drops its condition instead
 * of being bound. Small predicates answer the page's yes-or-no questions, and
 * InstToDeliverFindings turns values gathered beforehand into an ordered list of messages. No
 * state is kept here between calls.
 */
#include "pages/transit/instruction/InstToDeliverRules.h"

#include "editing/checks/CheckMessages.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"

const QString kInstToDeliverTab = QStringLiteral("Передаточное распоряжение");
const QString kDeleteEncumbrancesQuestion = QStringLiteral("Удалить информацию об обременениях?");

namespace {

// The tab the registrar descriptors give the instruction: the second, after the transit header.
constexpr int kInstructionTab = 1;

// Fixed notation with three decimals and a point, whatever the user's locale: 1000 gives
// "1000.000" and 0.5 gives "0.500".
QString Nominal(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

TBoundSql InstToDeliverIssuersV1(const QString& receiver)
{
    if (receiver.isEmpty())
        return {QStringLiteral("select * from issuers "), {}};
    return {QStringLiteral("select * from issuers where person_code in (select issuer_code from v_securities where "
                           "registrator_code = :p0)"),
            {receiver}};
}

TBoundSql InstToDeliverIssuers(const QString& receiver)
{
    if (receiver.isEmpty())
        return {QStringLiteral("select fcsm_code, short_name, 'Нет' ta_doc, name from issuers "), {}};
    // A union matches columns by position and takes their names from the first select, so
    // issuer_full_name fills both short_name and name. An issuer found in both halves stays twice,
    // since 'Нет' and 'Да' make the rows differ. The receiver is bound twice because each half has
    // its own placeholder.
    return {QStringLiteral("select distinct i.fcsm_code, i.short_name, 'Нет' ta_doc, i.name from issuers i inner join "
                           "securities s on i.person_code=s.issuer_code where registrator_code = :p0 union select "
                           "fcsm_code, issuer_full_name, 'Да', issuer_full_name from ta_Issuers where person_code = :p1"),
            {receiver, receiver}};
}

TBoundSql InstToDeliverSecuritiesV1(const QString& issuerCode)
{
    if (issuerCode.isEmpty())
        return {QStringLiteral("select security_c, short_name from v_securities "), {}};
    return {QStringLiteral("select security_c, short_name from v_securities where issuer_code = :p0 "), {issuerCode}};
}

TBoundSql InstToDeliverSecurities(const QString& issuerFcsmCode)
{
    if (issuerFcsmCode.isEmpty())
        return {SecuritiesSQL(false, QString()), {}};
    // The condition starts with "and" because SecuritiesSQL receives it as an addition to its own
    // query. The subquery turns the FCSM code into the person_code that issuer_code holds.
    return {SecuritiesSQL(false, QStringLiteral("and issuer_code in (select person_code from issuers where fcsm_code = "
                                                ":p0)")),
            {issuerFcsmCode}};
}

TBoundSql InstToDeliverSecurityAttributesV1(const QString& securityCode)
{
    return {QStringLiteral("select security_type, state_regi as state_reg_num, face_value as nominal_value, "
                           "face_currency as nom_currency_code from v_securities where security_c = :p0"),
            {securityCode}};
}

// The aliases are what a reader of the result relies on. Here security_type is the column
// issue_type, whereas version 1 reads the column security_type itself; that column comes back as
// sec_type_name, which keeps the two apart.
TBoundSql InstToDeliverSecurityAttributes(const QString& securityCode)
{
    return {QStringLiteral("select state_regi as state_reg_num, face_value as nominal_value, face_currency as "
                           "nom_currency_code, issue_type as security_type, issue_category, state_reg_date, isin_code, "
                           "v.security_type as sec_type_name from v_securities v where security_c = :p0"),
            {securityCode}};
}

TBoundSql InstToDeliverCompanies(const QString& receiver)
{
    if (receiver.isEmpty())
        return {QStringLiteral("select fcsm_code, short_name, 'Нет' as ta_doc, name, person_code, ogrn\r\nfrom issuers"),
                {}};
    return {QStringLiteral("select * from v_issuer_union where person_code = :p0"), {receiver}};
}

// Both filters are optional and are added to the join condition, which for an inner join selects
// the same rows as the where clause would. With neither, the funds of all issuers are offered.
TBoundSql InstToDeliverFunds(const QString& fcsmCode, const QString& ogrn)
{
    TBoundSql lookup{QStringLiteral("select\r\n  s.*\r\nfrom\r\n  securities s\r\n  join issuers i on i.person_code = "
                                    "s.issuer_code"),
                     {}};
    if (!fcsmCode.isEmpty()) {
        // The placeholder number is the count of values bound so far, so it has to be taken before
        // push_back. With both codes given they become :p0 and :p1; with the OGRN alone, that one
        // is :p0.
        lookup.sql += QStringLiteral(" and fcsm_code = :p%1").arg(lookup.values.size());
        lookup.values.push_back(fcsmCode);
    }
    if (!ogrn.isEmpty()) {
        lookup.sql += QStringLiteral(" and ogrn = :p%1").arg(lookup.values.size());
        lookup.values.push_back(ogrn);
    }
    lookup.sql += QStringLiteral("\r\nwhere\r\n  s.issue_type = 'MFUN' \r\n  and isactive = 'Y'");
    return lookup;
}

QString InstToDeliverSecurityInfoV1(const QString& securityType, const QString& stateRegNum, double nominal)
{
    return QStringLiteral("Вид, категория ЦБ: %1\r\nРег. номер: %2\r\nНоминал: %3")
        .arg(securityType, stateRegNum, Nominal(nominal));
}

QString InstToDeliverSecurityInfo(const TInstToDeliverSecurity& s)
{
    // The category is written for shares only. It and the type name bring their own "; " and
    // caption, so an omitted part leaves no dangling separator.
    const QString category = s.securityType == QLatin1String("SHAR")
                                 ? QStringLiteral("; Категория ЦБ: ") + s.issueCategory
                                 : QString();
    const QString typeName = s.secTypeName.isEmpty() ? QString() : QStringLiteral("; Тип ЦБ: ") + s.secTypeName;
    // One arg call with all the strings replaces the markers in a single pass, so a value that
    // itself contains "%1" is not substituted again, as it could be in a chain of calls.
    return QStringLiteral("Вид ЦБ: %1%2%3\r\nРег. номер: %4; Дата регистрации: %5; Код ISIN: %6\r\nНоминал: %7 (%8)")
        .arg(s.securityType, category, typeName, s.stateRegNum, s.stateRegDate, s.isinCode, Nominal(s.nominal),
             s.nominalCurrency);
}

// Compares exact text: "1000" and "1000.000" differ, while a null and an empty string are equal.
// An empty list counts as no difference.
bool SecurityAttributesDiffer(const std::vector<std::pair<QString, QString>>& securityAndBody)
{
    for (const auto& [security, body] : securityAndBody)
        if (security != body)
            return true;
    return false;
}

bool ContractFreeTextEnabled(const QString& basedType)
{
    return basedType == QLatin1String("00");
}

// All four conditions have to hold. Kind "01" with a text present, found and in editing, clears
// it; kind "00" keeps it. An empty kind counts as other than "00".
bool ContractFreeTextCleared(const QString& basedType, const QString& freeText, bool fastFound, bool bodyEditing)
{
    return !ContractFreeTextEnabled(basedType) && !freeText.isEmpty() && fastFound && bodyEditing;
}

// Joining before trimming makes one test of two: blanks plus "RUB" is painted, blanks in both is
// not.
bool PairPainted(const QString& first, const QString& second)
{
    return !(first + second).trimmed().isEmpty();
}

// Unlike PairPainted, this stops painting once both are filled: number without name gives true,
// both or neither gives false.
bool FundPairPainted(const QString& rulesNumber, const QString& fundName)
{
    return rulesNumber.trimmed().isEmpty() != fundName.trimmed().isEmpty();
}

// The kind is compared exactly, so an empty kind for a filled security code is refused.
bool NomineeKindAccepted(TInstToDeliverVersion version, const QString& securityCode, const QString& kindToday)
{
    if (securityCode.trimmed().isEmpty())
        return true;
    const bool central = version == TInstToDeliverVersion::V02 || version == TInstToDeliverVersion::V02_2;
    return kindToday == (central ? QStringLiteral("КВБД") : QStringLiteral("НД"));
}

QString NomineeKindError(const QString& orderType, const QString& securityCode)
{
    return QStringLiteral("Тип документа %1 не соответствует типу лицевого счета номинального держателя в реестре на "
                          "текущую дату (поля «Тип НД» и «Дата вступления в силу типа НД» ценной бумаги с кодом %2 в "
                          "справочнике «Ценные бумаги»)")
        .arg(orderType, securityCode);
}

// The findings keep the order of the checks below. Version 1 gets an empty list; the others share
// the first checks, and the company and fund checks come last because they apply to fewer cases.
std::vector<TInstToDeliverFinding> InstToDeliverFindings(const TInstToDeliverValues& v)
{
    std::vector<TInstToDeliverFinding> found;
    if (v.version == TInstToDeliverVersion::V1)
        return found;
    const auto error = [&found](const QString& text, const char* control, int page) {
        found.push_back({etError, text, QString::fromLatin1(control), page});
    };
    if (!v.hasBasis)
        error(QStringLiteral("Должно быть заполнено хотя бы одно \"Основание\""), "frmBasedInfo", kInstructionTab);
    // A pair filled together: each empty one of it is required.
    const auto pair = [&](const QString& first, const char* firstControl, const char* firstCaption,
                          const QString& second, const char* secondControl, const char* secondCaption) {
        if (!PairPainted(first, second))
            return;
        // Captions hold Cyrillic and are read as UTF-8; control names are plain Latin and go
        // through fromLatin1 above.
        if (first.trimmed().isEmpty())
            error(RequiredFieldMessage(QString::fromUtf8(firstCaption)), firstControl, kNoPage);
        if (second.trimmed().isEmpty())
            error(RequiredFieldMessage(QString::fromUtf8(secondCaption)), secondControl, kNoPage);
    };
    // Amount "100" without a currency gives one finding, on edCurrency. Both blank gives none, so
    // either pair may be left out as a whole.
    pair(v.amount, "DBSum", "Сумма сделки", v.currency, "edCurrency", "Валюта");
    pair(v.numerator, "edNumerator", "Др.часть (числитель)", v.denominator, "edDenominator", "Др.часть (знаменатель)");
    // An encumbered instruction of the latest version lists its encumbrances
    // instead: their list requires one entry while the indicator is ticked.
    if (v.blockIndicator != QLatin1String("No") && v.version != TInstToDeliverVersion::V02_2)
        error(QStringLiteral("Оформление в электронном виде передаточного распоряжения допускается только для не "
                             "обремененных ценных бумаг"),
              "cbBlockIndicator", kInstructionTab);
    // This is the one finding added as a warning, so it bypasses the error helper.
    if (const QString warning = AddInfoXmlWarning(v.addInfo); !warning.isEmpty())
        found.push_back({etWarning, warning, QStringLiteral("mAddInfo"), kNoPage});
    if (v.transferAgent && !v.transferAgentError.isEmpty())
        error(v.transferAgentError, "ceIssuerCode", kNoPage);
    if (!v.securityCode.trimmed().isEmpty() && !v.nomineeKindAccepted)
        error(NomineeKindError(v.orderType, v.securityCode), "ceSecurity", kNoPage);
    // The second version has no company or fund controls, and later ones use them only for the
    // formats of UsesCompanyBlock. Past this point a finding may name those controls.
    if (v.version == TInstToDeliverVersion::V2 || !v.companyBlock)
        return found;
    const bool rules = !v.fundRulesNumber.trimmed().isEmpty();
    const bool name = !v.fundName.trimmed().isEmpty();
    if (rules && !name)
        error(QStringLiteral("Должно быть заполнено поле «Полное наименование»"), "edPifName", kInstructionTab);
    if (name && !rules)
        error(QStringLiteral("Должно быть заполнено поле «Рег.номер правил»"), "cePifRegNum", kInstructionTab);
    // Either identifier is enough. With a name and neither code the single error goes to the FCSM
    // code edit; without a name nothing is asked.
    if (!v.issuerName.trimmed().isEmpty() && v.ogrn.trimmed().isEmpty() && v.fcsmCode.trimmed().isEmpty())
        error(QStringLiteral("Должно быть заполнено поле «Код ФСФР» или «ОГРН»"), "ceIssCodeFCDR13", kInstructionTab);
    return found;
}

// An untick with two entries asks; with an empty list there is nothing to delete and no question.
bool AsksToDeleteEncumbrances(bool indicatorTicked, int encumbrances)
{
    return !indicatorTicked && encumbrances > 0;
}

// The whole version string has to match, though not its case: "fcdr_13_01" is accepted,
// "FCDR_13_01a" is not.
bool UsesCompanyBlock(const QString& docVersion)
{
    return docVersion.compare(QLatin1String("FCDR_13_01"), Qt::CaseInsensitive) == 0
           || docVersion.compare(QLatin1String("FCDR_17_02"), Qt::CaseInsensitive) == 0;
}
