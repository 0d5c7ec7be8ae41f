/*
 * Holds the decisions behind the encumbrance dialogs as free functions without widgets. The format
 * picks the dialog kind, and the dialog kind together with the kind code tells whether a pledgee
 * is carried. Detecting and clearing pledgee data both walk the list from PledgeeColumns, so a
 * column added there takes part in both. The format itself is read from the parameters of the open
 * document.
 */
#include "ownerlists/editor/BlockTypeRules.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "editing/ports/OpenDocParams.h"

namespace {

bool HasText(const TDataSet* row, const QString& column)
{
    // A null row, a column the dataset lacks and a value of spaces alone all count as no text.
    const TField* field = row ? row->FindField(column) : nullptr;
    return field && !field->AsString().trimmed().isEmpty();
}

bool HasRows(const TDataSet* details)
{
    return details && details->Active() && !details->IsEmpty();
}

} // namespace

TBlockTypeDialogKind BlockTypeDialogKindOf(TPARTADVersion version)
{
    return version == pvFCDR_12_02 ? btdVer12_02 : btdVer13_01;
}

bool BlockKindEditedInPlace(TPARTADVersion version)
{
    // Relies on the enum listing the formats from oldest to newest.
    return version < pvFCDR_12_02;
}

bool BlockKindCarriesPledgee(TBlockTypeDialogKind dialog, const QString& kindCode)
{
    const QString code = kindCode.trimmed();
    if (code == QLatin1String("COLO"))
        return true;
    return dialog == btdVer12_02 && code == QLatin1String("COLI");
}

const QStringList& PledgeeColumns()
{
    static const QStringList columns = {
        QStringLiteral("code"),         QStringLiteral("narrative"),   QStringLiteral("account_type"),
        QStringLiteral("address"),      QStringLiteral("country"),     QStringLiteral("organization"),
        QStringLiteral("person_code"),  QStringLiteral("person_name"), QStringLiteral("person_ogrn"),
        QStringLiteral("person_short_name"), QStringLiteral("individual_or_entity"), QStringLiteral("postal_index")};
    return columns;
}

bool PledgeeDataPresent(const TDataSet* row, std::initializer_list<const TDataSet*> details)
{
    // Details are looked at before the row, so a single phone is enough even when the row is null
    // or closed.
    for (const TDataSet* detail : details)
        if (HasRows(detail))
            return true;
    // A dataset whose first row is still being inserted may report itself empty, yet that row can
    // already hold values; hence the exception for dsInsert.
    if (!row || !row->Active() || (row->IsEmpty() && row->State() != dsInsert))
        return false;
    for (const QString& column : PledgeeColumns())
        if (HasText(row, column))
            return true;
    return false;
}

void ClearPledgeeData(TDataSet& row, std::initializer_list<TDataSet*> details)
{
    // A row already in edit or insert keeps its state. The row is not posted here, so that is left
    // to the caller.
    if (row.State() != dsEdit && row.State() != dsInsert)
        row.Edit();
    for (const QString& column : PledgeeColumns())
        if (TField* field = row.FindField(column))
            field->Clear();
    for (TDataSet* detail : details) {
        if (!detail || !detail->Active())
            continue;
        DeleteAllRecords(*detail);
    }
}

bool PledgeePanelExpanded(bool pledgeeRequired, bool readOnly)
{
    return pledgeeRequired || readOnly;
}

QStringList AddressRequiredFields(const QString& country, const QString& postalIndex, const QString& address)
{
    // An index alone, such as "101000", already makes country and address required; spaces count
    // as nothing given.
    if (country.trimmed().isEmpty() && postalIndex.trimmed().isEmpty() && address.trimmed().isEmpty())
        return {};
    return {QStringLiteral("country"), QStringLiteral("address")};
}

QStringList AccountRequiredFields(const QString& code, const QString& accountType, const QString& narrative,
                                  const QString& organization)
{
    QStringList required;
    if (!code.trimmed().isEmpty() || !accountType.trimmed().isEmpty() || !narrative.trimmed().isEmpty()
        || !organization.trimmed().isEmpty())
        required << QStringLiteral("code") << QStringLiteral("account_type");
    // Type "13" with the other three empty gives code, account_type and narrative; type "10" gives
    // only the first two.
    if (accountType.trimmed() == QLatin1String("13"))
        required << QStringLiteral("narrative");
    return required;
}

QString OpenDocumentBlockFormat()
{
    TParamStore* params = GetOpenDocParamStore();
    if (!params)
        return {};
    const int docId = params->GetPBNID(QStringLiteral("DocID"), 0);
    if (docId <= 0) {
        // A document not yet stored: the version its window was opened with.
        const QString version = params->GetPBNS(QStringLiteral("Version"));
        // An order's version that does not begin with "F" is converted to a format name; one like
        // "FCDR_12_02" is returned unchanged.
        if (OpenDocumentIsOrder() && !version.isEmpty() && !version.startsWith(QLatin1Char('F')))
            return PartadVersionToFormat(version);
        return version;
    }
    if (params->GetPBNS(QStringLiteral("DocType")) == QLatin1String("ORDER"))
        return GetDocPartadFormat(docId);
    return GetDocXmlVersion(docId);
}

bool OpenDocumentIsOrder()
{
    TParamStore* params = GetOpenDocParamStore();
    return params && params->GetPBNS(QStringLiteral("DocType")) == QLatin1String("ORDER");
}
