/*
 * Copies an order's detail rows from one order id to another, driven by small table descriptions.
 * CopyDetailRows does the common work: it asks the database for the column list, replaces the link
 * and key columns and takes the rest as they stand. The pairs of old and new keys it returns let a
 * routine copy nested rows under their new parents, so parents are copied before children. Order
 * 62 has its own column lists and row loop. CopyOrderDetails chooses the routines by order type.
 */
#include "documents/manager/OrderDetailCopies.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDataSet.h"
#include "core/locks/CounterList.h"
#include "documents/ports/OwnerLists.h"

#include <QStringList>

#include <memory>

namespace {

// The detail tables; a nested table names its parent's key.
const TDetailTable kOrderDocBases{"order_doc_bases", "doc_id", "", "order_doc_base_id", "", ""};
// The link is person_id, so the condition on person_type is needed to tell orders from other
// owners of the same number. person_type itself is copied like any other column.
const TDetailTable kPersonRegDocs{"person_reg_docs", "person_id", "person_type = 'O'", "person_reg_doc_id", "", ""};
// Has no key of its own, so its rows are copied by a single statement. The two skipped columns are
// not named in the insert and get their column defaults.
const TDetailTable kRequest3536{"order3536_request", "doc_id", "", "", "", "appl_n_tc,appl_d_tc"};
const TDetailTable kRequestOwner3536{"order3536_request_owner", "doc_id", "", "request_owner_id", "", ""};
const TDetailTable kAddInfo3536{"order35_36_add_info", "doc_id", "", "add_info_id", "", ""};
const TDetailTable kSec18G{"order18g_sec", "doc_id", "", "order18g_sec_id", "", ""};
const TDetailTable kMarkup18M{"order18m_markup", "doc_id", "", "order_markup_id", "", ""};
const TDetailTable kAgr18M{"order18m_agr", "doc_id", "", "order_agr_id", "order_markup_id", ""};
const TDetailTable kSec26{"order26_sec", "doc_id", "", "order26_sec_id", "", ""};
const TDetailTable kChangeRule97{"order97_change_rule", "doc_id", "", "order_change_rule_id", "", ""};
// The same table as kEmails below, but read per rule: only the emails of one order_change_rule_id
// are taken, and they are linked to the rule's copy.
const TDetailTable kRuleEmails97{"order_emails", "doc_id", "", "email_id", "order_change_rule_id", ""};
const TDetailTable kSwiftReport97{"order97_swift_report", "doc_id", "", "order_swift_report_id", "", ""};
const TDetailTable kEmails{"order_emails", "doc_id", "", "email_id", "", ""};
const TDetailTable kPaymentReq07{"o07_payment_req", "doc_id", "", "", "", ""};
const TDetailTable kPayReqSec07{"o07_pay_req_sec", "doc_id", "", "", "", ""};
const TDetailTable kEncumbrances{"encumbrances", "doc_id", "", "encum_id", "", ""};
const TDetailTable kEncumBases{"encumbrances_bases", "doc_id", "", "encum_base_id", "encum_id", ""};
const TDetailTable kEncumRegDocs{"encumbrances_reg_docs", "doc_id", "", "encum_reg_doc_id", "encum_id", ""};

// Skipping empty parts makes "" an empty list; a plain split would give one empty name.
QStringList List(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The table's columns in their order, as the server names them.
QStringList TableColumns(const QString& table)
{
    // Limited to the current schema, so that a table of the same name elsewhere does not mix in
    // its columns. An unknown table gives an empty list.
    const std::unique_ptr<TKVBQuery> columns = OpenParamQuery(
        QStringLiteral("select column_name from information_schema.columns "
                       "where table_schema = current_schema() and table_name = :P0 order by ordinal_position"),
        {table});
    QStringList names;
    for (columns->First(); !columns->Eof(); columns->Next())
        names << columns->FBNS(QStringLiteral("column_name"));
    return names;
}

// The table's columns that the copy takes over as they stand, quoted.
QStringList TakenColumns(const TDetailTable& table)
{
    // These are the columns the copy fills itself or leaves out. An empty Key excludes nothing, so
    // the key columns of such a table are copied as they are. A column added to the table later is
    // taken over without a change here.
    QStringList own = List(table.Skipped);
    for (const char* column : {table.Link, table.Key, table.Parent})
        if (column[0] != '\0')
            own << QString::fromLatin1(column);
    QStringList names;
    for (const QString& name : TableColumns(QString::fromLatin1(table.Table)))
        if (!own.contains(name, Qt::CaseInsensitive))
            names << TSqlDataSet::QuoteIdent(name);
    return names;
}

// "where <link> = :P0 [and <parent> = :P1] [and <condition>]" of the source rows.
QString Selection(const TDetailTable& table, bool nested)
{
    QString where = QStringLiteral(" where %1 = :P0").arg(QLatin1String(table.Link));
    if (nested)
        where += QStringLiteral(" and %1 = :P1").arg(QLatin1String(table.Parent));
    if (table.Condition[0] != '\0')
        where += QStringLiteral(" and ") + QLatin1String(table.Condition);
    return where;
}

// Leaves no trailing comma when a table has no columns beyond the fixed ones.
QString Joined(const QString& first, const QStringList& rest)
{
    return rest.isEmpty() ? first : first + QStringLiteral(", ") + rest.join(QStringLiteral(", "));
}

} // namespace

// Reads the source keys first, then inserts one row per key. If the source order has keys 11 and
// 12 and the counter gives 40 and 41, the answer is (11, 40), (12, 41). No source rows give an
// empty list, so a caller's loop over children does nothing.
QList<QPair<int, int>> CopyDetailRows(const TDetailTable& table, int source, int target, int parentSource,
                                      int parentTarget)
{
    const QStringList columns = TakenColumns(table);
    const QString name = QString::fromLatin1(table.Table);
    const bool nested = table.Parent[0] != '\0';
    QList<QPair<int, int>> keys;
    // One statement copies all rows, with :P0 as the source and :P1 as the target. No pairs are
    // returned, so such a table cannot serve as a parent.
    if (table.Key[0] == '\0') {
        ExecParamSQL(QStringLiteral("insert into %1 (%2) select %3 from %1%4")
                         .arg(name, Joined(QLatin1String(table.Link), columns), Joined(QStringLiteral(":P1"), columns),
                              Selection(table, false)),
                     {source, target}, {ftInteger, ftInteger});
        return keys;
    }

    const QString key = QString::fromLatin1(table.Key);
    QVariantList selection{source};
    if (nested)
        selection << parentSource;
    {
        // All keys are collected before anything is inserted into the same table, so the copies
        // are not read back as sources.
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select %1 from %2%3 order by %1").arg(key, name, Selection(table, nested)), selection,
            {ftInteger, ftInteger});
        for (rows->First(); !rows->Eof(); rows->Next())
            keys << qMakePair(rows->FieldByName(key).AsInteger(), 0);
    }
    // The fixed columns and their placeholders must stay in the same order. :P2 is taken by the
    // source key in the where clause, so the parent is :P3. For kAgr18M the statement inserts
    // order_agr_id, doc_id, order_markup_id and the rest, selecting :P0, :P1, :P3 and the rest
    // where order_agr_id = :P2.
    QStringList fixed{key, QString::fromLatin1(table.Link)};
    QString values = QStringLiteral(":P0, :P1");
    if (nested) {
        fixed << QString::fromLatin1(table.Parent);
        values += QStringLiteral(", :P3");
    }
    const QString insert = QStringLiteral("insert into %1 (%2) select %3 from %1 where %4 = :P2")
                               .arg(name, Joined(fixed.join(QStringLiteral(", ")), columns), Joined(values, columns),
                                    key);
    // Taken by reference, because the new key is stored in the pair that is returned.
    for (QPair<int, int>& pair : keys) {
        pair.second = GetCounterList()->GetNextID(key);
        QVariantList args{pair.second, target, pair.first};
        if (nested)
            args << parentTarget;
        ExecParamSQL(insert, args, {ftInteger, ftInteger, ftInteger, ftInteger});
    }
    return keys;
}

void CopyOrderDocBases(int Source, int New)
{
    CopyDetailRows(kOrderDocBases, Source, New);
}

void CopyOrder3536Details(int Source, int New)
{
    CopyOrderDocBases(Source, New);
    for (const TDetailTable* table : {&kPersonRegDocs, &kRequest3536, &kRequestOwner3536, &kAddInfo3536})
        CopyDetailRows(*table, Source, New);
}

void CopyOrder18GDetails(int Source, int New)
{
    CopyDetailRows(kSec18G, Source, New);
}

// Each markup's agreement rows are read by its old key and written under its new one; one pass
// over the whole order would leave them linked to the source's markups.
void CopyOrder18MDetails(int Source, int New)
{
    for (const QPair<int, int>& markup : CopyDetailRows(kMarkup18M, Source, New))
        CopyDetailRows(kAgr18M, Source, New, markup.first, markup.second);
}

void CopyOrder26Details(int Source, int New)
{
    CopyDetailRows(kSec26, Source, New);
}

// Emails are copied rule by rule to follow the new rule keys; the reports depend only on the order
// and are copied in one call.
void CopyOrder97Details(int Source, int New)
{
    for (const QPair<int, int>& rule : CopyDetailRows(kChangeRule97, Source, New))
        CopyDetailRows(kRuleEmails97, Source, New, rule.first, rule.second);
    CopyDetailRows(kSwiftReport97, Source, New);
}

void CopyOrderEmails(int Source, int New)
{
    CopyDetailRows(kEmails, Source, New);
}

void CopyOrder07Details(int Source, int New)
{
    CopyDetailRows(kPaymentReq07, Source, New);
    CopyDetailRows(kPayReqSec07, Source, New);
}

// Both child tables hang on the same encumbrance, so each pair of keys serves two nested copies.
void CopyEncumbrances(int Source, int New)
{
    for (const QPair<int, int>& encumbrance : CopyDetailRows(kEncumbrances, Source, New)) {
        CopyDetailRows(kEncumBases, Source, New, encumbrance.first, encumbrance.second);
        CopyDetailRows(kEncumRegDocs, Source, New, encumbrance.first, encumbrance.second);
    }
}

void CopyOrder62Details(int Source, int New)
{
    static const char* const kHeaderColumns[] = {
        "corp_action_id", "out_doc_num", "in_doc_num", "out_doc_date", "in_reg_date", "issuer_code", "issuer_issuer",
        "issuer_scheme_name", "issuer_name", "account_code", "section_code", "account_issuer", "account_scheme_name",
        "account_type", "owner_code", "owner_issuer", "owner_scheme_name", "owner_name", "owner_ogrn", "country",
        "index", "address", "plain", "individual_or_entity", "corporate_action_code", "corporate_action_reference",
        "record_date", "message_function", "information_indicator", "before_out_doc_num", "before_in_doc_num",
        "before_out_doc_date", "before_in_reg_date", "total_rest", "code_rest", "add_info",
        "corporate_action_reference_KVB", "currency_code"};
    // The columns later versions added are copied where the schema has them.
    const QStringList present = TableColumns(QStringLiteral("ol_order62"));
    QStringList header;
    for (const char* column : kHeaderColumns) {
        // Lower case is needed because the lookup in present is case-sensitive and the quoted name
        // has to match the column exactly, as with corporate_action_reference_KVB.
        const QString name = QString::fromLatin1(column).toLower();
        if (present.contains(name))
            header << TSqlDataSet::QuoteIdent(name);
    }
    const QString columns = header.join(QStringLiteral(", "));
    ExecParamSQL(QStringLiteral("insert into ol_order62 (doc_id, %1) select :P0, %1 from ol_order62 where doc_id = :P1")
                     .arg(columns),
                 {New, Source}, {ftInteger, ftInteger});

    // The rests go in bound: their names and codes are the depository's texts.
    static const char* const kRestColumns[] = {"security_code", "state_regi", "short_name", "isin_code", "rest",
                                               "opened",        "rested",     "added",      "deleted",   "total"};
    QStringList rest;
    QStringList params;
    for (const char* column : kRestColumns) {
        rest << QString::fromLatin1(column);
        // Numbering starts at :P2, since :P0 is the new key and :P1 the order; the ten columns end
        // at :P11. Both lists grow together, so names and placeholders stay paired.
        params << QStringLiteral(":P%1").arg(params.size() + 2);
    }
    QList<QVariantList> rows;
    {
        // The rows are held in memory and the query is closed before the inserts into the same
        // table begin.
        const std::unique_ptr<TKVBQuery> source = OpenParamQuery(
            QStringLiteral("select %1 from ol_order62_rest where doc_id = :P0 order by ol_order62_rest_id")
                .arg(rest.join(QStringLiteral(", "))),
            {Source}, {ftInteger});
        for (source->First(); !source->Eof(); source->Next()) {
            QVariantList row;
            for (const QString& column : rest)
                row << source->FieldByName(column).Value();
            rows << row;
        }
    }
    const QString insert =
        QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, %1) values (:P0, :P1, %2)")
            .arg(rest.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    for (const QVariantList& row : rows) {
        // Every rest row draws its own key from the counter; its values follow in the order of
        // kRestColumns.
        QVariantList args{GetCounterList()->GetNextID(QStringLiteral("ol_order62_rest_id")), New};
        args << row;
        ExecParamSQL(insert, args, {ftInteger, ftInteger});
    }

    OwnerLists().MoveRegisterList(Source, New, QString(), QString(), {});
}

void CopyOrderDetails(const QString& orderType, int Source, int New)
{
    struct TTypesRoutine
    {
        QStringList Types;
        void (*Routine)(int, int);
    };
    static const TTypesRoutine kRoutines[] = {
        {{"07"}, CopyOrder07Details},
        {{"35", "35/1", "35/2", "37", "36", "36/2", "36/35", "38", "38/1"}, CopyOrder3536Details},
        {{"530", "19/0", "19/1", "19/4", "19/5"}, CopyOrderDocBases},
        {{"62"}, CopyOrder62Details},
        {{"18/MARK", "18/BASK"}, CopyOrder18MDetails},
        {{"97"}, CopyOrder97Details},
        {{"40", "41", "42", "4C"}, CopyOrderEmails},
        {{"26", "26/1"}, CopyOrder26Details},
        {{"18/GET"}, CopyOrder18GDetails},
        {{"10", "16", "16/1", "35", "36", "37"}, CopyEncumbrances},
    };
    // The search does not stop at the first match: "35" runs CopyOrder3536Details and then
    // CopyEncumbrances, while "35/1" runs only the former. Types are compared whole, so "18"
    // matches nothing.
    for (const TTypesRoutine& routine : kRoutines)
        if (routine.Types.contains(orderType))
            routine.Routine(Source, New);
}
