/*
 * Fills a collection with the directory's owners and checks the requisites of one being edited
 * against it. The check works on a local collection: it takes the open directory's data or loads
 * the stored rows, overwrites the edited owner's entry with what the questionnaire shows, and
 * passes the result to the validator. The local collection is dropped on return, so the check
 * itself saves nothing.
 */
#include "ownerlists/OwnerCollectionLoad.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "directories/items/OwnerListData.h"
#include "editing/checks/ControlText.h"
#include "editing/ports/OwnerDirectory.h"
#include "directories/items/OwnersCollection.h"

#include <memory>

namespace {

QString Trimmed(TKVBQuery& query, const char* field)
{
    return query.FBNS(QLatin1String(field)).trimmed();
}

// A questionnaire may lack an edit; its requisite then counts as blank.
QString EditText(QWidget* edit)
{
    return edit ? CheckedControlText(edit).trimmed() : QString();
}

struct TDocRequisites
{
    QString Type, Series, Number;
};

// The first row of the questionnaire's documents that names a type and a number.
TDocRequisites FirstDocument(TDataSet* docs)
{
    if (!docs || !docs->Active())
        return {};
    const TField* type = docs->FindField(QStringLiteral("doc_type"));
    const TField* series = docs->FindField(QStringLiteral("doc_ser"));
    const TField* number = docs->FindField(QStringLiteral("doc_num"));
    // The series is optional, but without a type or a number column no row could qualify.
    if (!type || !number)
        return {};
    // Incomplete rows are passed over: if row 0 has a type but no number and row 1 has both, row 1
    // is returned. With no complete row all three parts are empty.
    for (int row = 0; row < docs->RecordCount(); ++row) {
        TDocRequisites doc{docs->ValueAt(row, type->Index()).toString().trimmed(),
                           series ? docs->ValueAt(row, series->Index()).toString().trimmed() : QString(),
                           docs->ValueAt(row, number->Index()).toString().trimmed()};
        if (!doc.Type.isEmpty() && !doc.Number.isEmpty())
            return doc;
    }
    return {};
}

} // namespace

void LoadOwnerCollection(TOwnerCollection& owners)
{
    // Clearing first makes a repeated load replace the entries instead of adding to them.
    owners.Clear();
    // The left join keeps owners without documents, and the lateral limit 1 gives each owner a
    // single row, with the document of the lowest person_reg_doc_id. A name that is null or blank
    // is replaced by the short name.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select o.owner_list_id, o.person_code, coalesce(nullif(trim(o.name), ''), o.short_name) as "
                       "full_name, o.person_type, o.ogrn, o.inn, o.iin, d.doc_type, d.doc_ser, d.doc_num "
                       "from rd_owner_list o left join lateral (select doc_type, doc_ser, doc_num from person_reg_docs "
                       "where person_id = o.owner_list_id and person_type = :P0 order by person_reg_doc_id limit 1) d "
                       "on true order by o.owner_list_id"),
        {QStringLiteral("DO")}, {ftString});
    for (; !rows->Eof(); rows->Next()) {
        TOwnerItem& item = owners.Add(rows->FBNS(QStringLiteral("owner_list_id")).toInt());
        // SetValue takes a run of strings in the order OGRN, INN, IIN, then document type, series
        // and number. Swapped arguments would still compile.
        item.SetValue(StrToRegDocType(Trimmed(*rows, "person_type")), Trimmed(*rows, "person_code"),
                      Trimmed(*rows, "full_name"), Trimmed(*rows, "ogrn"), Trimmed(*rows, "inn"), Trimmed(*rows, "iin"),
                      Trimmed(*rows, "doc_type"), Trimmed(*rows, "doc_ser"), Trimmed(*rows, "doc_num"), QDateTime());
    }
}

bool EditedOwnerRequisitesAreUnique(int ownerListId, const QString& kind, QWidget* innEdit, TDataSet* personRegDocs,
                                    QWidget* regDocsGrid, QWidget* ogrnEdit, QWidget* iinEdit)
{
    // The open directory's clients as they are being edited, else as stored;
    // the edited client's item is a copy's, his editor may still be cancelled.
    TOwnerCollection owners;
    if (const TDBOwnerList* directory = CurrentDBOwnerList())
        owners = directory->OwnersCollection();
    else
        LoadOwnerCollection(owners);
    TOwnerItem& edited = owners.ItemOf(ownerListId);
    // Kept before SetValue overwrites the entry; they remain in use when the questionnaire's table
    // is not on this owner.
    QString code = edited.PersonCode;
    QString name = edited.FullName;
    // The questionnaire's own row may not be saved yet: its code and name come from there.
    const TOwnerListTables tables = OwnerDirectory().OwnerListTables();
    // Only the table's current row is consulted, and only if it belongs to the edited owner;
    // otherwise another owner's code and name would be put into his entry.
    if (tables.Owners && tables.Owners->Active() && tables.Owners->RecordCount() > 0 &&
        tables.Owners->FindField(QStringLiteral("owner_list_id")) &&
        tables.Owners->FieldByName(QStringLiteral("owner_list_id")).AsString().toInt() == ownerListId) {
        code = tables.Owners->FieldByName(QStringLiteral("person_code")).AsString().trimmed();
        // The code is taken even when blank, but a blank name leaves the collection's name in
        // place.
        if (const TField* full = tables.Owners->FindField(QStringLiteral("name")); full && !full->AsString().trimmed().isEmpty())
            name = full->AsString().trimmed();
    }
    const TDocRequisites doc = FirstDocument(personRegDocs);
    const TRegDocType personType = StrToRegDocType(kind);
    edited.SetValue(personType, code, name, EditText(ogrnEdit), EditText(innEdit), EditText(iinEdit), doc.Type,
                    doc.Series, doc.Number, QDateTime());
    // The validator wants the edits in the order INN, IIN, OGRN, unlike this function's own
    // parameters. All are QWidget pointers, so the compiler would not notice a swap.
    return TOwnerCollectionValidator(owners, ownerListId)
        .RequisitesAreUnique(personType, innEdit, iinEdit, ogrnEdit, regDocsGrid);
}
