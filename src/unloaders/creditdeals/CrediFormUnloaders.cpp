/*
 * Turns the rows of a participant form into XML elements and back, and copies them to another
 * transit version. The base class drives it: an unload calls SaveBody, and a load inserts the
 * header row and then calls LoadBody, which fills that row and adds list rows. FTranzitDocId ties
 * all the rows written or read to one version. Five lists of the same shape go through shared
 * descriptors that the writer and the reader both use, so an element or column name changed there
 * changes both directions. FWithResources switches the resources list on or off in writing,
 * reading and copying alike.
 */
#include "unloaders/creditdeals/CrediFormUnloaders.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/EntityTables.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QStringList>

#include <memory>

namespace {

// The base's CopyCrediLists draws from the counter of this same name. Loaded and copied rows share
// the tables, so both must take their ids from one counter or the ids could collide.
const QString CrediDealCounter_CrediFormUnloaders = QStringLiteral("CREDIDEAL_ID");
const QString ResourceTable = QStringLiteral("rc_resource");

// A list of the form whose items carry one coded or numbered value beside
// their key: how it is written and how it is read.
struct TValueList
{
    // The reader follows the whole path from the root, but the writer creates only its last step,
    // so for a path of two steps SaveBody has to make the outer element itself.
    const char* container;   // path below the root
    const char* item;
    const char* table;
    const char* keyElement;
    const char* keyColumn;
    // Must be an empty string and not null where there is no display name, because SaveBody looks
    // at its first character.
    const char* displayField; // field_name of the key's display name; empty: none
    const char* valueElement;
    // Must cover the longest value as text, sign, decimal point and trailing zeros included, since
    // the cast happens before AmountText shortens it.
    int valueWidth;           // of the text the value is selected as
};

const TValueList Rates{"rates", "rate", "rc_rate", "rate_code", "rate_code", "rate_code", "rate_val", 10};
// The key is sec_category in the file and in the table, but its display names are filed under
// security_category, hence the separate display field.
const TValueList Discounts{"discounts", "discount", "rc_discount", "sec_category", "sec_category", "security_category",
                           "discount", 10};
const TValueList MaxSecParts{"credi_sec_limits/max_sec_parts", "max_sec_part", "rc_max_sec_part", "sec_category",
                             "sec_category", "security_category", "max_part", 10};
// Here the element and the column differ: the file's emitent_code is stored in person_code. There
// is no display name, so the element is written without a "name" attribute.
const TValueList MaxEmitParts{"credi_sec_limits/max_emit_parts", "max_emit_part", "rc_max_emit_part", "emitent_code",
                              "person_code", "", "max_part", 10};
const TValueList BuyerLimits{"buyer_limits", "buyer_limit", "rc_buyer_limit", "buyer_code", "person_code", "", "max_cost",
                             50};

// Meant for the ASCII names of the descriptors. Each byte becomes one character, so UTF-8 text
// beyond ASCII would come out garbled.
QString Latin(const char* text)
{
    return QLatin1String(text);
}

// The last step of a list's container path: the element a writer appends.
QString LastStep(const char* path)
{
    // "credi_sec_limits/max_sec_parts" gives "max_sec_parts"; a path without a slash, such as
    // "rates", comes back whole.
    return Latin(path).section(QLatin1Char('/'), -1);
}

// The left join that gives a code of the list field its display name as the column alias.
QString DisplayJoin(const QString& fieldName, const QString& codeColumn, const QString& alias)
{
    // The field name goes into the SQL as a quoted literal, so pass only constants. The left join
    // keeps a row whose code has no display name, with NULL as the name; two display rows for one
    // code would return the list row twice. The blanks at both ends let the text be joined to
    // other clauses.
    return QStringLiteral(" left join display_values %1 on %1.group_id = 'REPO' and %1.field_name = '%2' "
                          "and %1.field_value = %3")
        .arg(alias, fieldName, codeColumn);
}

// The rows of a list of the transit version, ordered by its key, with the
// value as text and, where the key has one, its display name as key_name.
std::unique_ptr<TKVBQuery> OpenValueList(const TValueList& list, int tranzitDocId)
{
    const QString display = Latin(list.displayField);
    // For Rates this gives "select l.rate_code as key_code, cast(l.value as varchar(10)) as
    // value_text". The fixed aliases let one loop in SaveBody read every descriptor's rows.
    QString select = QStringLiteral("select l.%1 as key_code, cast(l.value as varchar(%2)) as value_text")
                         .arg(Latin(list.keyColumn))
                         .arg(list.valueWidth);
    QString from = QStringLiteral(" from %1 l").arg(Latin(list.table));
    if (!display.isEmpty()) {
        // key_name is selected only for a list with a display field, so the caller tests the same
        // field before reading it.
        select += QStringLiteral(", dv.display_value as key_name");
        from += DisplayJoin(display, QStringLiteral("l.") + Latin(list.keyColumn), QStringLiteral("dv"));
    }
    // Table and column names cannot be bound and come from the constants above; the document id is
    // bound.
    return OpenParamQuery(select + from
                              + QStringLiteral(" where l.tranzit_doc_id = :P0 order by l.%1").arg(Latin(list.keyColumn)),
                          {tranzitDocId});
}

// The form's lists in the order their rows are copied.
QStringList CopiedLists(bool withResources)
{
    // A list table missing here is silently left out of every copy, even if it is written and
    // loaded. The header table is not listed, as CopyBody copies it separately.
    QStringList tables{QStringLiteral("rc_state_regime"), QStringLiteral("rc_rate"), QStringLiteral("rc_discount")};
    if (withResources)
        tables << ResourceTable;
    tables << QStringLiteral("rc_buyer_limit") << QStringLiteral("rc_credi_sec_code") << QStringLiteral("rc_max_sec_part")
           << QStringLiteral("rc_max_emit_part");
    return tables;
}

} // namespace

bool IsCrediFormDefaultType(const QString& code)
{
    // The match is exact: "cncl" and an empty text both give false, so LoadBody tests for empty
    // first.
    return code == QLatin1String("CNCL");
}

TCrediFormUnloader::TCrediFormUnloader(const TUnloaderRegistration& registration)
    : TCrediDealUnloader(registration, QStringLiteral("rc_credi_form"))
{
    FDocType = QStringLiteral("CREDI_FORM");
    FVersion = QStringLiteral("1.0");
    FOrderDescIds = {323};
}

TCrediFormUnloader_v2_0::TCrediFormUnloader_v2_0(const TUnloaderRegistration& registration)
    : TCrediFormUnloader(registration)
{
    // Runs after the 1.0 constructor and replaces its version; the root name, the table and
    // FOrderDescIds stay as set there.
    FVersion = QStringLiteral("2.0");
    FWithResources = false;
}

// --- writing ---

void TCrediFormUnloader::SaveBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    // Elements are appended one after another, so the order of the calls in this method is the
    // order of the elements in the file.
    SaveCrediHeader();
    SaveSenderReceiver();

    const std::unique_ptr<TKVBQuery> header = OpenParamQuery(
        QStringLiteral("select cf.*, dv.display_value as default_name from rc_credi_form cf "
                       "left join display_values dv on dv.group_id = 'REPO' and dv.field_name = 'default_type' "
                       "and dv.field_value = cf.default_type where cf.tranzit_doc_id = :P0"),
        {FTranzitDocId});
    AppendText(root, QStringLiteral("creditor"), ColumnText(*header, QStringLiteral("person_code")));
    // Read here together with the creditor but written as the last element. Trimming makes a value
    // of blanks count as no default type.
    const QString defaultType = ColumnText(*header, QStringLiteral("default_type")).trimmed();
    const QString defaultName = ColumnText(*header, QStringLiteral("default_name")).trimmed();

    {
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select s.state, s.auto, s.indv, dv.display_value as state_name from rc_state_regime s "
                           "left join display_values dv on dv.group_id = 'REPO' and dv.field_name = 'person_state' "
                           "and dv.field_value = s.state where s.tranzit_doc_id = :P0 order by s.state"),
            {FTranzitDocId});
        if (!rows->IsEmpty()) {
            const xmlNodePtr container = AppendText(root, QStringLiteral("state_regimes"), QString());
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const xmlNodePtr item = AppendText(container, QStringLiteral("state_regime"), QString());
                AppendCode(item, QStringLiteral("state"), ColumnText(*rows, QStringLiteral("state")),
                           ColumnText(*rows, QStringLiteral("state_name")));
                AppendText(item, QStringLiteral("auto"), YesNoText(ColumnText(*rows, QStringLiteral("auto"))));
                AppendText(item, QStringLiteral("indv"), YesNoText(ColumnText(*rows, QStringLiteral("indv"))));
            }
        }
    }

    // A value list appended below the parent, when it has rows.
    const auto saveValues = [&](xmlNodePtr parent, const TValueList& list) {
        // The caller passes the element that stands for the path before the last step: the root
        // for Rates, credi_sec_limits for MaxSecParts.
        const std::unique_ptr<TKVBQuery> rows = OpenValueList(list, FTranzitDocId);
        if (rows->IsEmpty())
            return;
        const xmlNodePtr container = AppendText(parent, LastStep(list.container), QString());
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const xmlNodePtr item = AppendText(container, Latin(list.item), QString());
            AppendCode(item, Latin(list.keyElement), ColumnText(*rows, QStringLiteral("key_code")),
                       *list.displayField ? ColumnText(*rows, QStringLiteral("key_name")) : QString());
            // The cast may bring trailing zeros, which AmountText drops: "12.500" is written as
            // "12.5".
            AppendText(item, Latin(list.valueElement), AmountText(ColumnText(*rows, QStringLiteral("value_text"))));
        }
    };
    saveValues(root, Rates);
    saveValues(root, Discounts);

    // The collateral limits only when one of their three lists has rows.
    const int limits =
        GetParamValue(QStringLiteral("select count(*) as rec_count from (select id from rc_credi_sec_code where "
                                     "tranzit_doc_id = :P0 union all select id from rc_max_sec_part where "
                                     "tranzit_doc_id = :P0 union all select id from rc_max_emit_part where "
                                     "tranzit_doc_id = :P0) l"),
                      {FTranzitDocId})
            .toInt();
    // The count adds up the rows of all three lists: 2 codes, no category shares and 1 issuer
    // share give 3. Any one of them opens the common parent, and each list below still tests its
    // own rows, so here no container for category shares appears.
    if (limits > 0) {
        const xmlNodePtr secLimits = AppendText(root, QStringLiteral("credi_sec_limits"), QString());
        const std::unique_ptr<TKVBQuery> codes = OpenParamQuery(
            QStringLiteral("select security_code from rc_credi_sec_code where tranzit_doc_id = :P0 order by security_code"),
            {FTranzitDocId});
        if (!codes->IsEmpty()) {
            const xmlNodePtr container = AppendText(secLimits, QStringLiteral("credi_sec_codes"), QString());
            for (codes->First(); !codes->Eof(); codes->Next())
                AppendText(container, QStringLiteral("sec_code"), ColumnText(*codes, QStringLiteral("security_code")));
        }
        saveValues(secLimits, MaxSecParts);
        saveValues(secLimits, MaxEmitParts);
    }

    saveValues(root, BuyerLimits);
    if (FWithResources)
        SaveResources();

    if (!defaultType.isEmpty())
        AppendCode(root, QStringLiteral("default_type"), defaultType, defaultName);
}

void TCrediFormUnloader::SaveResources()
{
    // The sort covers all six columns that are written and leaves out the id, so a copied version,
    // whose rows have new ids, lists its resources in the same order.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from rc_resource where tranzit_doc_id = :P0 order by account_code, section_type, "
                       "section_code, security_code, maintenance, credit"),
        {FTranzitDocId});
    if (rows->IsEmpty())
        return;
    const xmlNodePtr container = AppendText(FXMLDoc->Root(), QStringLiteral("resources"), QString());
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const xmlNodePtr item = AppendText(container, QStringLiteral("resource"), QString());
        AppendText(item, QStringLiteral("account"), ColumnText(*rows, QStringLiteral("account_code")));
        AppendText(item, QStringLiteral("section_type"), ColumnText(*rows, QStringLiteral("section_type")));
        AppendText(item, QStringLiteral("section"), ColumnText(*rows, QStringLiteral("section_code")));
        AppendText(item, QStringLiteral("sec_code"), ColumnText(*rows, QStringLiteral("security_code")));
        const xmlNodePtr type = AppendText(item, QStringLiteral("resource_type"), QString());
        AppendText(type, QStringLiteral("maintenance"), YesNoText(ColumnText(*rows, QStringLiteral("maintenance"))));
        AppendText(type, QStringLiteral("credit"), YesNoText(ColumnText(*rows, QStringLiteral("credit"))));
    }
}

// --- reading ---

void TCrediFormUnloader::LoadBody()
{
    // This updates the header row, so the row must exist already. LoadFromFile inserts it first
    // because this class keeps the default of InsertsHeaderFirst.
    LoadText(nullptr, QStringLiteral("creditor"), QStringLiteral("person_code"), 12);
    // The column's check takes one default type only. The database would
    // refuse any other and end the caller's transaction with an error of its
    // own; the load names the element instead.
    if (const xmlNodePtr node = FXMLDoc->NodeByName(nullptr, QStringLiteral("default_type"))) {
        const QString code = NodeText(node);
        // Only a wrong code of at most 4 characters is refused here. "ABCD" gets this message;
        // "CNCLX" passes on to LoadText below, which refuses it for its length; an empty text
        // passes too, and LoadText writes nothing for it.
        if (!code.isEmpty() && code.size() <= 4 && !IsCrediFormDefaultType(code))
            throw Exception(QStringLiteral("Значение «%1» элемента default_type не допускается: способ урегулирования "
                                           "технического дефолта может быть только CNCL")
                                .arg(code));
    }
    LoadText(nullptr, QStringLiteral("default_type"), QStringLiteral("default_type"), 4);

    const auto loadStates = [&] {
        for (const xmlNodePtr item : ListItems(QStringLiteral("state_regimes"), QStringLiteral("state_regime"))) {
            const QString table = QStringLiteral("rc_state_regime");
            // The row is inserted with its key first and the flags are then set by its id. A flag
            // that is absent, or is neither "Yes" nor "No", leaves its column as the insert made
            // it.
            const QString where = ListRowWhere(InsertListRow(table, CrediDealCounter_CrediFormUnloaders, item, QStringLiteral("state"),
                                                             QStringLiteral("state")));
            LoadFlag(item, QStringLiteral("auto"), QStringLiteral("auto"), where, table);
            LoadFlag(item, QStringLiteral("indv"), QStringLiteral("indv"), where, table);
        }
    };
    const auto loadValues = [&](const TValueList& list) {
        const QString table = Latin(list.table);
        for (const xmlNodePtr item : ListItems(Latin(list.container), Latin(list.item))) {
            // Only the key's text is taken from the file, not its "name" attribute; the display
            // name is looked up anew at each unload. An item without the value element still gets
            // its row, with the value unset.
            const int id = InsertListRow(table, CrediDealCounter_CrediFormUnloaders, item, Latin(list.keyElement), Latin(list.keyColumn));
            LoadAmount(item, Latin(list.valueElement), QStringLiteral("value"), ListRowWhere(id), table);
        }
    };
    // All lists draw from one counter, so this order is also the order of the ids across the
    // tables. A list that SaveBody writes needs its call here, or it is lost on loading.
    loadStates();
    loadValues(Rates);
    loadValues(Discounts);
    LoadSecurityCodes();
    loadValues(MaxSecParts);
    loadValues(MaxEmitParts);
    loadValues(BuyerLimits);
    // In format 2.0 a resources element in the file is passed over without an error.
    if (FWithResources)
        LoadResources();
}

void TCrediFormUnloader::LoadSecurityCodes()
{
    const QString table = QStringLiteral("rc_credi_sec_code");
    for (const xmlNodePtr item : ListItems(QStringLiteral("credi_sec_limits/credi_sec_codes"), QStringLiteral("sec_code"))) {
        // The item's own text is its key.
        const QString code = NodeText(item);
        // The insert below does not go through LoadText, which checks the width for other texts,
        // so the check is made here, before an id is drawn.
        RefuseTooLongForColumn(table, QStringLiteral("security_code"), code);
        ExecParamSQL(QStringLiteral("insert into rc_credi_sec_code (id, tranzit_doc_id, security_code) values (:P0, :P1, :P2)"),
                     {GetCounterList()->GetNextID(CrediDealCounter_CrediFormUnloaders), FTranzitDocId, code});
    }
}

void TCrediFormUnloader::LoadResources()
{
    for (const xmlNodePtr item : ListItems(QStringLiteral("resources"), QStringLiteral("resource"))) {
        // A resource has no key element, so the row starts with just its id and tranzit_doc_id,
        // and the calls below fill it column by column. An element the item lacks leaves its
        // column unset.
        const QString where = ListRowWhere(InsertListRow(ResourceTable, CrediDealCounter_CrediFormUnloaders));
        LoadText(item, QStringLiteral("account"), QStringLiteral("account_code"), 12, where, ResourceTable);
        LoadText(item, QStringLiteral("section_type"), QStringLiteral("section_type"), 2, where, ResourceTable);
        LoadText(item, QStringLiteral("section"), QStringLiteral("section_code"), 17, where, ResourceTable);
        LoadText(item, QStringLiteral("sec_code"), QStringLiteral("security_code"), 12, where, ResourceTable);
        // Both flags sit in resource_type; the element search looks one level deeper.
        LoadFlag(item, QStringLiteral("maintenance"), QStringLiteral("maintenance"), where, ResourceTable);
        LoadFlag(item, QStringLiteral("credit"), QStringLiteral("credit"), where, ResourceTable);
    }
}

// --- copying ---

void TCrediFormUnloader::CopyBody(int sourceId, int destinationId)
{
    // With true, a source without a header row still gives the destination one, filled with NULLs,
    // so a later change to the form has a row to update.
    CopyHeaderRow(sourceId, destinationId, true);
    // Values go from row to row without passing through the XML conversions. In format 2.0 any
    // resource rows of the source stay behind.
    CopyCrediLists(sourceId, destinationId, CopiedLists(FWithResources));
}
