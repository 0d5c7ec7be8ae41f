/*
 * Loads the document kinds that offer a choice of print form, holds the active form of each
 * version in memory and writes changed choices back to rpt_rel_od. LoadData builds a tree of
 * kinds, versions and forms from two queries. Post, Cancel and SaveData pass down that tree to the
 * version items, which hold the state: the current index, the index to return to and the Modified
 * flag. SaveData relies on the ids that LoadData put into the items.
 */
#include "mainwindow/admin/PrintForms.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"

namespace {

// The subquery counts rows per version and descriptor together. Two rows for version 3 of a
// descriptor qualify it, while one row for version 3 and one for version 4 do not. Rows with a
// NULL version form one group and are counted as well.
const QString KindsSql = QStringLiteral(
    "select oc.order_type_id, oc.order_name, od.order_desc_id from order_descriptors od inner join order_codes oc "
    "on od.order_type_id=oc.order_type_id where od.isactive = 'Y' and oc.doc_type <> 'ORDER' and od.order_desc_id in "
    "(select distinct order_desc_id from rpt_rel_od rd group by doc_version_id, order_desc_id having count(*) > 1)");

// The rows without a version come first, as they are listed first; the forms
// of a version in the order of their ids, so that a list reads the same each time.
const QString FormsSql = QStringLiteral(
    "select print_form_id, rpt_rel_od.caption, rpt_rel_od.isactive, rpt_rel_od.doc_version_id, xml_schemas.version "
    "from (rpt_rel_od left join doc_versions on rpt_rel_od.doc_version_id=doc_versions.doc_version_id) "
    "left join xml_schemas on doc_versions.xml_schema_id=xml_schemas.xml_schema_id "
    "where rpt_rel_od.order_desc_id = :P0 order by rpt_rel_od.doc_version_id nulls first, print_form_id");

} // namespace

QString UndefinedVersionText()
{
    return QStringLiteral("Не определен");
}

// ---------------------------------------------------------------------------

void TDocPrintFormVersionItem::AddPrintForm(int printFormId, const QString& caption, bool active)
{
    // The form is appended first, so that Count() - 1 is its index if it is active.
    PrintFormList.Add(caption, printFormId);
    if (!active)
        return;
    // The last active form wins. With forms 11 (Y), 12 (N) and 13 (Y) the index goes from 0 to 2
    // and Modified is set, so that saving leaves only 13 active.
    if (FIndexActiveForm != -1)
        Modified = true;
    FIndexActiveForm = PrintFormList.Count() - 1;
    // The loaded choice is also the one Cancel returns to until the first Post.
    FOldIndexActiveForm = FIndexActiveForm;
}

void TDocPrintFormVersionItem::SetIndexActiveForm(int index)
{
    // A choice on a version that had no active form is a change too: were it
    // not marked, saving would drop it.
    Modified = true;
    FIndexActiveForm = index;
}

// The range check covers -1 as well as an index past the end, since SetIndexActiveForm stores what
// it is given unchecked.
int TDocPrintFormVersionItem::ActivePrintFormId() const
{
    return FIndexActiveForm >= 0 && FIndexActiveForm < PrintFormList.Count() ? PrintFormList.Ids.at(FIndexActiveForm)
                                                                            : 0;
}

QString TDocPrintFormVersionItem::ActivePrintFormCaption() const
{
    return FIndexActiveForm >= 0 && FIndexActiveForm < PrintFormList.Count()
               ? PrintFormList.Texts.at(FIndexActiveForm)
               : QString();
}

void TDocPrintFormVersionItem::SaveData(int orderDescId) const
{
    // Cancel does not reset Modified, so a cancelled version still writes its restored choice. If
    // that is -1 it stops here, before the first update could switch off all the forms.
    if (!Modified || FIndexActiveForm < 0 || FIndexActiveForm >= PrintFormList.Count())
        return;
    const QVector<TFieldType> ints{ftInteger, ftInteger, ftInteger};
    // Version 0 stands for NULL, which "=" never matches in SQL, so those rows need their own
    // statements with "is null". In both branches all forms are switched off before the chosen one
    // is switched on; the reverse order would leave none active.
    if (DocVersionId != 0) {
        ExecParamSQL(QStringLiteral("update rpt_rel_od set isactive='N' where order_desc_id = :P0 and doc_version_id = :P1"),
                     {orderDescId, DocVersionId}, ints);
        ExecParamSQL(QStringLiteral("update rpt_rel_od set isactive='Y' where order_desc_id = :P0 and print_form_id = :P1 "
                                    "and doc_version_id = :P2 "),
                     {orderDescId, ActivePrintFormId(), DocVersionId}, ints);
    } else {
        ExecParamSQL(QStringLiteral("update rpt_rel_od set isactive='N' where order_desc_id = :P0 and doc_version_id is null"),
                     {orderDescId}, ints);
        ExecParamSQL(QStringLiteral("update rpt_rel_od set isactive='Y' where order_desc_id = :P0 and print_form_id = :P1 "
                                    "and doc_version_id is null "),
                     {orderDescId, ActivePrintFormId()}, ints);
    }
}

// ---------------------------------------------------------------------------

TDocPrintFormVersionCollection::TDocPrintFormVersionCollection() = default;
TDocPrintFormVersionCollection::~TDocPrintFormVersionCollection() = default;

// Each item has its own heap allocation, so the returned reference stays valid when later calls
// make the vector grow.
TDocPrintFormVersionItem& TDocPrintFormVersionCollection::Add()
{
    m_items.push_back(std::make_unique<TDocPrintFormVersionItem>());
    return *m_items.back();
}

void TDocPrintFormVersionCollection::Post()
{
    for (const auto& item : m_items)
        item->Post();
}

void TDocPrintFormVersionCollection::Cancel()
{
    for (const auto& item : m_items)
        item->Cancel();
}

// ---------------------------------------------------------------------------

bool TDocPrintFormItem::Modified() const
{
    for (int i = 0; i < DocVersions.Count(); ++i)
        if (DocVersions.Items(i).Modified)
            return true;
    return false;
}

// Goes through all versions, as each one decides for itself whether it has anything to write.
void TDocPrintFormItem::SaveData() const
{
    for (int i = 0; i < DocVersions.Count(); ++i)
        DocVersions.Items(i).SaveData(OrderDescId);
}

// ---------------------------------------------------------------------------

TDocWithSomePRCollection::TDocWithSomePRCollection() = default;
TDocWithSomePRCollection::~TDocWithSomePRCollection() = default;

// Reads all the kinds first, then runs one query per kind for its forms. Everything is collected
// in a local vector.
void TDocWithSomePRCollection::LoadData()
{
    std::vector<std::unique_ptr<TDocPrintFormItem>> items;
    const std::unique_ptr<TKVBQuery> kinds = OpenParamQuery(KindsSql, {});
    for (kinds->First(); !kinds->Eof(); kinds->Next()) {
        auto item = std::make_unique<TDocPrintFormItem>();
        item->DocType = kinds->FieldByName(QStringLiteral("order_type_id")).AsString();
        item->DocTypeCaption = kinds->FieldByName(QStringLiteral("order_name")).AsString();
        item->OrderDescId = kinds->FieldByName(QStringLiteral("order_desc_id")).AsInteger();
        item->DocVersions.OrderDescId = item->OrderDescId;
        items.push_back(std::move(item));
    }
    for (const auto& item : items) {
        const std::unique_ptr<TKVBQuery> forms = OpenParamQuery(FormsSql, {item->OrderDescId}, {ftInteger});
        TDocPrintFormVersionItem* version = nullptr;
        for (forms->First(); !forms->Eof(); forms->Next()) {
            const TField& versionField = forms->FieldByName(QStringLiteral("doc_version_id"));
            const int versionId = versionField.IsNull() ? 0 : versionField.AsInteger();
            // A new version starts whenever the id differs from the previous row's, which works
            // only because FormsSql sorts by version. Rows with NULL, NULL, 3, 3 give two
            // versions, 0 and 3; unsorted rows could list a version twice. VersionList grows
            // together with DocVersions, so that an index means the same version in both.
            if (!version || version->DocVersionId != versionId) {
                version = &item->DocVersions.Add();
                version->DocVersionId = versionId;
                item->VersionList.Add(versionField.IsNull() ? UndefinedVersionText()
                                                            : forms->FieldByName(QStringLiteral("version")).AsString(),
                                      versionId);
            }
            version->AddPrintForm(forms->FieldByName(QStringLiteral("print_form_id")).AsInteger(),
                                  forms->FieldByName(QStringLiteral("caption")).AsString(),
                                  forms->FieldByName(QStringLiteral("isactive")).AsString().trimmed()
                                      == QLatin1String("Y"));
        }
    }
    // Replaced only once everything has been read, so an exception on the way leaves the old data
    // in place. References and pointers to earlier items are invalid from here on.
    m_items = std::move(items);
}

void TDocWithSomePRCollection::Post()
{
    for (const auto& item : m_items)
        item->Post();
}

void TDocWithSomePRCollection::Cancel()
{
    for (const auto& item : m_items)
        item->Cancel();
}

// Writes the current choices, whether or not Post was called. Modified stays set afterwards, so a
// further save repeats the same updates.
void TDocWithSomePRCollection::SaveData() const
{
    InThreadTransaction([this] {
        for (const auto& item : m_items)
            item->SaveData();
    });
}
