/*
 * Supplies the contract kinds and the name column for a list of contract bases. Binding a dataset
 * reads the kinds for the open document's schema type and version and hooks the narrative field,
 * so that the grid asks this frame for the text to show. That request refreshes the kinds again
 * before the name is looked up, which costs a query only when the schema type or version has
 * changed since the last read.
 */
#include "editing/frames/BasedInfo.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "editing/frames/BasedInfoEdit.h"
#include "editing/ports/OpenDocParam.h"

#include <algorithm>

namespace {

const QString kKeyField_BasedInfo = QStringLiteral("based_info_id");
const QString kContractCode = QStringLiteral("contract_code");
const QString kNarrative = QStringLiteral("narrative");

// The schema type and version are bound: they come from the document.
const QString kKindsOfVersion = QStringLiteral(
    "SELECT partad_code, display_value FROM v_partad_dicts_version where schema_type = :P0 and version = :P1 "
    "and partad_dict_id = 'BASE' and base_kvb_code = 'N' order by display_order ");
const QString kKindsInUse = QStringLiteral(
    "SELECT partad_code, display_value FROM v_partad_dicts_join where partad_dict_id = 'BASE' "
    "and base_kvb_code = 'N' order by display_order ");

} // namespace

void TPartadDocType::InitPartadDocTypeList(const QString& schemaType, const QString& version)
{
    // The version counts even when the schema type is empty: a new version then reads the same
    // in-use query again.
    if (SchemaType.compare(schemaType, Qt::CaseInsensitive) == 0
        && Version.compare(version, Qt::CaseInsensitive) == 0)
        return;
    const std::unique_ptr<TKVBQuery> query =
        schemaType.isEmpty() ? OpenParamQuery(kKindsInUse, {}) : OpenParamQuery(kKindsOfVersion, {schemaType, version});
    // The old lines go only once the query is open, so a failed opening leaves the previous kinds
    // in place.
    clear();
    for (query->First(); !query->Eof(); query->Next())
        append(query->FieldByName(QStringLiteral("partad_code")).AsString() + QLatin1Char('=')
               + query->FieldByName(QStringLiteral("display_value")).AsString());
    sort();
    // The keys are stored last: if reading the rows throws, they still hold the old pair, and the
    // next call for the new one reads again.
    SchemaType = schemaType;
    Version = version;
}

QString TPartadDocType::NameOf(const QString& code) const
{
    // The "=" belongs to the prefix, so the code "AB" does not match a line "ABC=name".
    const QString prefix = code + QLatin1Char('=');
    const auto line = std::find_if(cbegin(), cend(), [&](const QString& l) { return l.startsWith(prefix); });
    return line == cend() ? QString() : line->mid(prefix.size());
}

TfrmBasedInfo::TfrmBasedInfo(QWidget* parent) : TfrmCustomList(parent), FPartadDocType(std::make_unique<TPartadDocType>())
{
    setObjectName(QStringLiteral("frmBasedInfo"));
    SetLabelCaption(QStringLiteral("Основание"));
    SetEditDialogClass(DirectoryItemClassOf<TfrmBasedInfoEdit>());
    SetIDFieldName(kKeyField_BasedInfo);
    // The name column shows the narrative field's place: its text is the
    // narrative when filled, else the kind's name (gcContractCodeGetText).
    AddColumn(kContractCode, QStringLiteral("Код вида договора"), ftString, 20);
    AddColumn(kNarrative, QStringLiteral("Наименование вида договора"), ftString, 40);
    AddColumn(QStringLiteral("doc_num"), QStringLiteral("Номер договора"), ftString, 20);
    AddColumn(QStringLiteral("doc_date"), QStringLiteral("Дата договора"), ftDate, 20);
}

TfrmBasedInfo::~TfrmBasedInfo() = default;

void TfrmBasedInfo::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    RefreshDocTypes();
    if (!DataSet)
        return;
    if (TField* narrative = DataSet->FindField(kNarrative))
        narrative->OnGetText = [this](const TField& field, bool displayText) {
            // Only the displayed text is replaced; a request for the text to edit gets the stored
            // narrative, so a dictionary name is not taken for one typed by hand.
            return displayText ? gcContractCodeGetText(field.DataSet()) : field.AsString();
        };
}

void TfrmBasedInfo::RefreshDocTypes()
{
    TOpenDocParam& params = GetOpenDocParam();
    FPartadDocType->InitPartadDocTypeList(params.GetPBNS(QStringLiteral("SchemaType")),
                                          params.GetPBNS(QStringLiteral("Version")));
}

QString TfrmBasedInfo::gcContractCodeGetText(const TDataSet& row)
{
    // A nested call skips the refresh and answers from the lines held at that moment.
    if (!m_inGetText) {
        m_inGetText = true;
        try {
            RefreshDocTypes();
        } catch (...) {
            // Without this reset, one failed refresh would leave the flag set and stop later
            // refreshes from this method.
            m_inGetText = false;
            throw;
        }
        m_inGetText = false;
    }
    const TField* narrative = row.FindField(kNarrative);
    if (narrative && !narrative->AsString().isEmpty())
        return narrative->AsString();
    const TField* code = row.FindField(kContractCode);
    return code ? FPartadDocType->NameOf(code->AsString()) : QString();
}
