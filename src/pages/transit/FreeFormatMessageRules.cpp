/*
 * Decides from plain strings which fields of the message must be filled or closed, and supplies
 * the texts and the lookup query that go with those decisions. Nothing here touches a control or
 * runs a query: values come in as arguments, and flags, a text or a statement with its bound
 * values go out. The filled-or-empty decisions rest on one blank test.
 */
#include "pages/transit/FreeFormatMessageRules.h"

#include "editing/frames/FfmListRules.h"

namespace {

// Spaces alone count as empty, so a field holding "  " does not make its neighbours required.
bool Filled(const QString& text)
{
    return !text.trimmed().isEmpty();
}

} // namespace

bool ReferencedDocFilled(const QString& number, const QString& date, const QString& time, const QString& name)
{
    return Filled(number) || Filled(date) || Filled(time) || Filled(name);
}

bool RegistrarFilled(const QString& name, const QString& code, bool listHasRows)
{
    return Filled(name) || Filled(code) || listHasRows;
}

TAccountChecks AccountChecks(const QString& number, const QString& issuer, const QString& scheme,
                             const QString& typeCode, const QString& narrative)
{
    TAccountChecks checks;
    if (Filled(number) || Filled(issuer) || Filled(scheme) || Filled(typeCode) || Filled(narrative)) {
        checks.numberRequired = true;
        checks.typeRequired = true;
        // Compared after trimming: "13 " still asks for the narrative, "1" does not.
        checks.narrativeRequired = typeCode.trimmed() == QLatin1String("13");
    }
    // Both filled (a stored or received row): neither is closed, since closing
    // an edit empties it and the user would lose a value unseen.
    const TIssuerCodingRule coding = IssuerCodingRule(issuer.trimmed(), scheme.trimmed());
    // A flag survives only when the coding rule does not raise the other one too: true and true
    // become false and false, while true and false pass unchanged.
    checks.schemeDisabled = coding.schemeDisabled && !coding.issuerDisabled;
    checks.issuerDisabled = coding.issuerDisabled && !coding.schemeDisabled;
    return checks;
}

bool AccountHolderFilled(const QString& identifier, const QString& type, const QString& date)
{
    return Filled(identifier) || Filled(type) || Filled(date);
}

QString EmptyTableMessage(const QString& caption)
{
    return QStringLiteral("Таблица \"%1\" должна содержать хотя бы одну запись.").arg(caption);
}

QString IndividualRegistrarMessage()
{
    return QStringLiteral("Регистратор не может являться физическим лицом.");
}

TBoundSql FreeFormatDictionarySql(const QString& dictionary, const QString& version)
{
    // The values follow the placeholders: dictionary to :p0, version to :p1. display_order is
    // selected because a distinct query may sort only by what it selects.
    return {QStringLiteral("select distinct\r\n  partad_code as code,\r\n  partad_name as name,\r\n  display_order\r\n"
                           "from\r\n  partad_dicts\r\nwhere\r\n  partad_dict_id = :p0\r\n  and version = :p1\r\n"
                           "order by\r\n  display_order, code"),
            {dictionary, version}};
}
