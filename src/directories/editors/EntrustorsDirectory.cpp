/*
 * Edits the list of entrustors as a flag and a scheme on rows of persons, held in one batch query.
 * The query loads all persons, and a filter on is_entrustor narrows them to the entrustors.
 * Adding, editing and deleting post into the current row and set FModified; the database is
 * reached when UpdateChange sends the batch, while CancelChange discards it. Work that concerns
 * hidden rows must lift the filter first and put it back on every way out, exceptions included.
 */
#include "directories/editors/EntrustorsDirectory.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemSubDeponentForm.h"
#include "directories/window/LookupDatasetCollection.h"

const QString sEntrustorsDirName = QStringLiteral("Филиалы и доверители");
const QString sEntrustorNotFound = QStringLiteral("Не удалось найти депонента с кодом %1");

namespace {

const QString kPersonCode = QStringLiteral("person_code");
const QString kIsEntrustor = QStringLiteral("is_entrustor");
const QString kScheme = QStringLiteral("entrustor_scheme");
const QString kSchemeText = QStringLiteral("entrustor_scheme_lkp");
// Matches the "Y" that MarkEntrustor writes; DeleteItem writes "N", which takes the row out of the
// filter.
const QString kEntrustorsFilter = QStringLiteral("is_entrustor = 'Y' ");

// The rows are written to persons by its key, person_id, which the list does
// not show; the scheme's text is a column of its own that the database never
// receives.
const QString kEntrustorsSql =
    QStringLiteral("select person_id, person_code, short_name, is_entrustor, entrustor_scheme, "
                   "cast(null as varchar(100)) as entrustor_scheme_lkp from persons");

const QString kSchemesSql =
    QStringLiteral("select field_value, display_value from display_values dv where dv.group_id = 'persons' and "
                   "dv.field_name = 'entrustor_scheme' ");

} // namespace

QList<TEntrustorScheme> EntrustorSchemes()
{
    // Shared with every directory window of the process.
    TDataSet& lookup = *TLookupDatasetCollection::Instance().GetDataset(QStringLiteral("persons.entrustor_scheme"),
                                                                        kSchemesSql);
    QList<TEntrustorScheme> schemes;
    // Rows are addressed by number, with no First or Next called on the dataset that other windows
    // share.
    for (int row = 0; row < lookup.RecordCount(); ++row)
        schemes.append({lookup.ValueAt(row, lookup.FieldByName(QStringLiteral("field_value")).Index()).toString(),
                        lookup.ValueAt(row, lookup.FieldByName(QStringLiteral("display_value")).Index()).toString()});
    return schemes;
}

QString EntrustorSchemeText(const QList<TEntrustorScheme>& schemes, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Spaces around the stored value and its letter case do not matter: " a1 " finds the scheme
    // "A1". The lookup's own values are not trimmed.
    const QString stored = value.toString().trimmed();
    for (const TEntrustorScheme& scheme : schemes)
        if (scheme.value.compare(stored, Qt::CaseInsensitive) == 0)
            return scheme.display;
    return QString();
}

QVariant EntrustorSchemeToStore(const QString& chosenValue)
{
    return chosenValue.isEmpty() ? QVariant() : QVariant(chosenValue);
}

// The schemes are read once here, so the directory keeps the list it started with. The default
// editor is set in the body and captures this; DirectoryForm is therefore read when the dialog
// opens, not at construction.
TEntrustorsDirectory::TEntrustorsDirectory(const QSqlDatabase& connection, TEditor editor)
    : TDirectory(connection), FEntrustorsDataSet(std::make_unique<TKVBBatchQuery>(connection)),
      m_schemes(EntrustorSchemes()), FEditor(std::move(editor))
{
    if (!FEditor)
        FEditor = [this](TDataSet* dataSet, QString& code, QVariant& scheme) {
            TfrmDirectoryItemSubDeponent form(DirectoryForm);
            form.SetDataSet(dataSet);
            // A cancelled dialog leaves code and scheme untouched, and the callers stop before
            // they change the dataset.
            if (!form.EditItem())
                return false;
            code = form.PersonCode();
            scheme = form.EntrustorScheme();
            return true;
        };
    TKVBBatchQuery& entrustors = *FEntrustorsDataSet;
    // Must be set before Open: with batch locking, Post keeps a change in memory until
    // UpdateBatch.
    entrustors.SetLockType(ltBatchOptimistic);
    entrustors.SetSQLText(kEntrustorsSql);
    entrustors.Open();
    // The column is always NULL in the query; its text is worked out from the scheme code of the
    // same row each time it is asked for, so a changed scheme needs no second write.
    entrustors.FieldByName(kSchemeText).OnGetText = [this](const TField& field, bool) {
        return EntrustorSchemeText(m_schemes, field.DataSet().FieldByName(kScheme).Value());
    };
    // The restriction is a filter and not part of the SQL, because AddItem has to find persons who
    // are not entrustors yet.
    entrustors.SetFilter(kEntrustorsFilter);
    entrustors.SetFiltered(true);
}

TEntrustorsDirectory::~TEntrustorsDirectory() = default;

bool TEntrustorsDirectory::IsEmpty() const { return FEntrustorsDataSet->IsEmpty(); }

// Works on the current row, so the caller must have located the person first. AddItem calls it
// with the filter off, since the row may not match the filter before the flag is written.
void TEntrustorsDirectory::MarkEntrustor(const QVariant& scheme)
{
    TKVBBatchQuery& entrustors = *FEntrustorsDataSet;
    entrustors.Edit();
    entrustors.FieldByName(kIsEntrustor).SetAsString(QStringLiteral("Y"));
    entrustors.FieldByName(kScheme).SetValue(scheme);
    entrustors.Post();
    FModified = true;
}

bool TEntrustorsDirectory::AddItem()
{
    QString code;
    QVariant scheme;
    // The dialog comes first, while the filter is still on, so a cancel has nothing to restore.
    if (!FEditor(nullptr, code, scheme))
        return false;
    TKVBBatchQuery& entrustors = *FEntrustorsDataSet;
    // The person is looked for among all persons, not only the entrustors shown.
    entrustors.DisableControls();
    // Controls are disabled before this, so that bound views do not show all persons meanwhile;
    // both ways out restore the filter before enabling them.
    entrustors.SetFiltered(false);
    try {
        // The code is compared trimmed and without regard to case, but the message quotes it as
        // entered. A person who is already an entrustor is found too and simply gets the new
        // scheme.
        if (!entrustors.Locate(kPersonCode, code.trimmed(), loCaseInsensitive))
            throw Exception(sEntrustorNotFound.arg(code));
        MarkEntrustor(scheme);
    } catch (...) {
        // The same restoring as on the normal way out; without it an unknown code would leave
        // every person listed and the controls disabled.
        entrustors.SetFiltered(true);
        entrustors.EnableControls();
        throw;
    }
    entrustors.SetFiltered(true);
    entrustors.EnableControls();
    return true;
}

// The key is ignored: the current row is meant. The scheme stays stored, and just the flag
// changes.
bool TEntrustorsDirectory::DeleteItem(const QVariant&)
{
    TKVBBatchQuery& entrustors = *FEntrustorsDataSet;
    if (entrustors.IsEmpty())
        return false;
    entrustors.Edit();
    entrustors.FieldByName(kIsEntrustor).SetAsString(QStringLiteral("N"));
    entrustors.Post();
    FModified = true;
    // A posted row keeps its place until the filter is applied again.
    entrustors.SetFiltered(false);
    // Switching the filter off and on makes it run again, which removes the row just flagged "N"
    // from view.
    entrustors.SetFiltered(true);
    return true;
}

bool TEntrustorsDirectory::EditItem(const QVariant&)
{
    TKVBBatchQuery& entrustors = *FEntrustorsDataSet;
    if (entrustors.IsEmpty())
        return false;
    QString code;
    QVariant scheme;
    // The code the editor may return is not used here: an edit changes the scheme, never the
    // person.
    if (!FEditor(&entrustors, code, scheme))
        return false;
    entrustors.Edit();
    entrustors.FieldByName(kScheme).SetValue(scheme);
    entrustors.Post();
    FModified = true;
    return true;
}

bool TEntrustorsDirectory::UpdateChange()
{
    TKVBBatchQuery& entrustors = *FEntrustorsDataSet;
    // A person no longer an entrustor is hidden by the filter, yet its change
    // is written with the others.
    entrustors.SetFiltered(false);
    try {
        entrustors.UpdateBatch(arAll);
    } catch (...) {
        // FModified stays set when the write fails, so the directory still counts as changed and
        // the save can be tried again.
        entrustors.SetFiltered(true);
        throw;
    }
    entrustors.SetFiltered(true);
    FModified = false;
    return true;
}

bool TEntrustorsDirectory::CancelChange()
{
    FEntrustorsDataSet->CancelBatch();
    FModified = false;
    return true;
}

TDataSet* TEntrustorsDirectory::GetDataSet() { return FEntrustorsDataSet.get(); }

void TEntrustorsDirectory::AddColumnToGrid(TFiltereddxDBGrid* grid)
{
    AddColumn(grid, kPersonCode, QStringLiteral("Код депонента"), 30);
    AddColumn(grid, QStringLiteral("short_name"), QStringLiteral("Наименование"), 70);
    // Shows the text column, whose content comes from the OnGetText handler set in the
    // constructor, not the stored scheme code.
    AddColumn(grid, kSchemeText, QStringLiteral("Схема взаимодействия"), 40);
}
