/*
 * Adds the transit documents, the order 16/4 and new format versions of the orders kept in
 * order40, order170, order35 and order36. An order step first creates or widens its table, then
 * announces template and print form, registers descriptors, and stores statement texts with their
 * links. Rows mostly go through insertRow, which skips a row whose key columns match, so stored
 * values are kept when a step runs again. A new format copies the settings of the descriptor it
 * follows; the repoint helpers then move the copied links to the new statements.
 */
#include "updatelib/steps/TransitDocumentsAndOrderFormats.h"

#include "core/data/SqlDialect.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/StepSupport.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

// ---------------------------------------------------------------- helpers --

QString num(int value)
{
    return QString::number(value);
}

// Inserts one row unless a row with the same values in the first keyCount
// columns is there, so that a repeated run leaves one row whether or not the
// table has a key that would refuse the duplicate. values are SQL literals.
void insertRow(const QString& table, const QStringList& columns, const QStringList& values, int keyCount)
{
    // The key columns have to stand first, and columns and values need the same order and length.
    // A key value must not be the literal NULL: comparing with = NULL is never true, so each run
    // would add the row again.
    QStringList match;
    for (int i = 0; i < keyCount; ++i)
        match << QStringLiteral("%1 = %2").arg(columns.at(i), values.at(i));
    // The select gives one row or none. For order_views with the values 57, 'history', 1 and
    // keyCount 2 the test reads order_desc_id = 57 and editor_uid = 'history'; page_number is not
    // compared. All four texts go into one arg call, which does not search inserted text for place
    // markers, so a statement text holding %d or %1 arrives unchanged.
    ExecuteInsertOrUpdate(QStringLiteral("insert into %1 (%2) select %3 where not exists (select 1 from %1 where %4)")
                              .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                   match.join(QStringLiteral(" and "))),
                          QString());
}

// The names of the table's first columns, in their order: the statements of
// the old steps gave some rows by position.
QStringList leadingColumns(const QString& table, int count)
{
    // mid gives fewer names when the table is not there or has fewer columns than values; the step
    // then stops before an insert is built. The names depend on the column order in the database,
    // so rows given by position rely on how the table was created.
    const QStringList names = ColumnNamesOf(table).mid(0, count);
    if (names.size() < count)
        throw Exception(QStringLiteral("Не найдена таблица %1").arg(table));
    return names;
}

// insertRow for a row given by position.
void insertRowByPosition(const QString& table, const QStringList& values, int keyCount)
{
    // The number of values decides how many leading columns are named; the columns after them get
    // their defaults.
    insertRow(table, leadingColumns(table, int(values.size())), values, keyCount);
}

// A create statement of a table or view kept as a resource of the library,
// without its comment lines.
QString createText(const QString& name)
{
    // Only whole comment lines go. The test looks at the trimmed line, so an indented one counts
    // too, while a comment behind SQL on the same line stays.
    QStringList lines = LoadScriptResource(QStringLiteral("steps/v17/%1.sql").arg(name)).split(QLatin1Char('\n'));
    // remove_if only moves the kept lines forward and returns the new end; erase cuts off what is
    // left behind it.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.trimmed().startsWith(QLatin1String("--")); }),
                lines.end());
    return lines.join(QLatin1Char('\n')).trimmed();
}

void createTable(const QString& table)
{
    // A create text does not alter a table that is there, so a new column needs an alter statement
    // of its own, as InstallTransitDocuments has for status.
    ExecuteIfNotExists(createText(table));
}

// The Boolean of a flag column: TRUE/FALSE where the column is Boolean, else
// the one-letter Y/N the workstation reads.
QString flag(const QString& table, const QString& column, bool value)
{
    // The database is asked on each call, because the literal has to suit the real column type:
    // TRUE does not fit into a one-letter column.
    if (IsBooleanColumn(table, column))
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? StepLiteral(QStringLiteral("Y")) : StepLiteral(QStringLiteral("N"));
}

void addSql(const QString& sqlId, const QString& text)
{
    // The key is SQL_ID alone. A text stored under this id is kept, so changing it in the code
    // does not reach a database that has the row.
    insertRow(QStringLiteral("SQLs"), {QStringLiteral("SQL_ID"), QStringLiteral("SQL_str")}, {StepLiteral(sqlId), StepLiteral(text)}, 1);
}

// The form with the empty DESCRIPTION and SEC_ID.
void addSqlWithEmptyNotes(const QString& sqlId, const QString& text, const QString& description = QString())
{
    // Same key as addSql. Only o35_reestr and o36_reestr pass a description.
    insertRow(QStringLiteral("SQLs"),
              {QStringLiteral("SQL_ID"), QStringLiteral("SQL_str"), QStringLiteral("Description"), QStringLiteral("SEC_ID")},
              {StepLiteral(sqlId), StepLiteral(text), StepLiteral(description), StepLiteral(QString())}, 1);
}

// A link unless the descriptor has it; where the key is purpose and number
// only, a link the descriptor has for them already stays.
void addSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int position)
{
    // keyCount 4 takes in all four columns, so only an identical link is skipped. One statement
    // can serve several descriptors, as TRZ_CHK does for 57, 58 and 59.
    insertRow(QStringLiteral("SQL_descriptors"),
              {QStringLiteral("order_desc_id"), QStringLiteral("SQL_TYPE"), QStringLiteral("NUM"), QStringLiteral("SQL_ID")},
              {num(orderDescId), StepLiteral(sqlType), num(position), StepLiteral(sqlId)}, 4);
}

// A link copied again from the old format sits next to the one pointed at the
// new statement (where the key holds the statement too): it goes, so the
// update below leaves one link per purpose and number.
void dropRecopiedLinks(const QString& newSqlId, const QString& oldSqlId, const QString& descCondition)
{
    // descCondition goes in unchanged and has to use the alias d, because x has an order_desc_id
    // too. On a first run the new statement has no link and nothing is deleted. On a later run,
    // when 67 has transpawn_3 and again transpawn_2 under the same SQL_TYPE and NUM, the
    // transpawn_2 link goes.
    ExecuteStatement(QStringLiteral("delete from SQL_descriptors d where d.SQL_ID = %1 and %2 and exists (select 1 from "
                                    "SQL_descriptors x where x.order_desc_id = d.order_desc_id and x.SQL_TYPE = d.SQL_TYPE "
                                    "and x.NUM = d.NUM and x.SQL_ID = %3)")
                         .arg(StepLiteral(oldSqlId), descCondition, StepLiteral(newSqlId)));
}

void repointSqlLink(const QString& newSqlId, const QString& oldSqlId, int firstDesc, int lastDesc)
{
    // The delete has to come before the update: otherwise the update could make a second row equal
    // to the link already moved, which a key over these columns would refuse. Both ends of the
    // range are included.
    dropRecopiedLinks(newSqlId, oldSqlId, QStringLiteral("d.order_desc_id between %1 and %2").arg(firstDesc).arg(lastDesc));
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = %1 where SQL_ID = %2 and order_desc_id between %3 and %4")
                         .arg(StepLiteral(newSqlId), StepLiteral(oldSqlId), num(firstDesc), num(lastDesc)));
}

void repointSqlLinkIn(const QString& newSqlId, const QString& oldSqlId, const QString& descIds)
{
    // descIds is a ready list such as 60,61,62 and is put between the brackets as it is; it must
    // not be empty, as the server does not accept in ().
    dropRecopiedLinks(newSqlId, oldSqlId, QStringLiteral("d.order_desc_id in (%1)").arg(descIds));
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = %1 where order_desc_id in (%2) and SQL_ID = %3")
                         .arg(StepLiteral(newSqlId), descIds, StepLiteral(oldSqlId)));
}

void addPage_TransitDocumentsAndOrderFormats(int orderDescId, const QString& editorUid, int pageNumber)
{
    // The key is descriptor and editor uid, so a page that is there keeps its page number even
    // when another one is passed.
    insertRow(QStringLiteral("order_views"),
              {QStringLiteral("order_desc_id"), QStringLiteral("editor_uid"), QStringLiteral("page_number")},
              {num(orderDescId), StepLiteral(editorUid), num(pageNumber)}, 2);
}

void announceDbfTemplate(int templateId)
{
    // Only the id is written. The other columns get their defaults, and a row already there keeps
    // its content.
    insertRow(QStringLiteral("dbf_templates"), {QStringLiteral("template_id")}, {num(templateId)}, 1);
}

void announcePrintForm(int printFormId)
{
    // The steps call this before they add descriptors.
    insertRow(QStringLiteral("rpt_templates"), {QStringLiteral("print_form_id")}, {num(printFormId)}, 1);
}

// A descriptor row; an empty body table is left NULL.
void addDescriptor_TransitDocumentsAndOrderFormats(int orderDescId, const QString& orderType, const QString& bodyTable, int templateId, int printFormId,
                   bool active)
{
    // order_desc_id stands first because keyCount is 1; the optional body_table is appended at the
    // end and does not disturb that. A descriptor already there keeps all its values, the isactive
    // flag included.
    QStringList columns{QStringLiteral("order_desc_id"), QStringLiteral("order_type_id"), QStringLiteral("template_id"),
                        QStringLiteral("print_form_id"), QStringLiteral("editor_version"), QStringLiteral("isactive")};
    QStringList values{num(orderDescId),
                       StepLiteral(orderType),
                       num(templateId),
                       num(printFormId),
                       num(1),
                       flag(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), active)};
    if (!bodyTable.isEmpty()) {
        columns << QStringLiteral("body_table");
        values << StepLiteral(bodyTable);
    }
    insertRow(QStringLiteral("order_descriptors"), columns, values, 1);
}

// Gives the copied edit page its new editor uid. On a repeated run the copy
// brings the old page back next to the renamed one: the old one then goes.
void renamePage(int orderDescId, const QString& oldUid, const QString& newUid)
{
    // Runs before the update so that one page remains. For 67 on a first run only 170_2 is there:
    // nothing is deleted and the update renames it. When 170_2 and 170_3 are both there, 170_2 is
    // deleted and the update finds nothing.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = %1 and editor_uid = %2 and exists "
                                    "(select 1 from order_views v where v.order_desc_id = %1 and v.editor_uid = %3)")
                         .arg(num(orderDescId), StepLiteral(oldUid), StepLiteral(newUid)));
    // The page number is not touched, so the new edit page takes the place of the old one.
    ExecuteStatement(QStringLiteral("update order_views set editor_uid = %1 where order_desc_id = %2 and editor_uid = %3")
                         .arg(StepLiteral(newUid), num(orderDescId), StepLiteral(oldUid)));
}

// A new format version of an order type: registered inactive, with the pages,
// links and checks of the descriptor it follows and its own edit page.
struct NewFormat
{
    int id;
    const char* orderType;
    // The descriptor whose settings are copied; it has to be registered before.
    int copiedFrom;
    // Null when no page is renamed; newUid is then not read.
    const char* oldUid;
    const char* newUid;
};

void addFormat(const NewFormat& f, const QString& bodyTable, int templateId, int printFormId)
{
    // The last argument registers the format inactive. If the descriptor is there already, its
    // flag stays, so a format activated since is not switched off.
    addDescriptor_TransitDocumentsAndOrderFormats(f.id, QString::fromUtf8(f.orderType), bodyTable, templateId, printFormId, false);
    // Comes before the rename, which works on the page that this copy brings in.
    CopyOrderDescriptorSettings(f.copiedFrom, f.id);
    if (f.oldUid)
        renamePage(f.id, QString::fromUtf8(f.oldUid), QString::fromUtf8(f.newUid));
}

void addOrderCheck_TransitDocumentsAndOrderFormats(int orderDescId, const QString& variant, const QString& field, int length, const QString& caption)
{
    // The key is descriptor, variant and field name. An existing check keeps its length, caption
    // and required flag.
    insertRow(QStringLiteral("order_checks"),
              {QStringLiteral("order_desc_id"), QStringLiteral("variant"), QStringLiteral("field_name"),
               QStringLiteral("required"), QStringLiteral("length"), QStringLiteral("caption")},
              {num(orderDescId), StepLiteral(variant), StepLiteral(field),
               flag(QStringLiteral("order_checks"), QStringLiteral("required"), true), num(length), StepLiteral(caption)},
              3);
}

// Copies the field checks of the descriptors in `from` into descriptor or
// variant `to`, leaving the checks already there as they are.
void copyChecks(const QString& selectTail, const QString& destDesc, const QString& destVariant)
{
    // destDesc and destVariant are SQL expressions: a literal such as 59, or a column of c such as
    // c.variant, which carries the source value over. selectTail is a condition on the alias c.
    // The not exists test sees the table as it was before the statement, so the selected rows must
    // not lead to the same descriptor, variant and field twice.
    ExecuteStatement(
        QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                       "select %1, %2, c.field_name, c.required, c.length, c.caption from order_checks c where %3 "
                       "and not exists (select 1 from order_checks x where x.order_desc_id = %1 and x.variant = %2 "
                       "and x.field_name = c.field_name)")
            .arg(destDesc, destVariant, selectTail));
}

// The columns of the order header in the export selects: the orders row (r)
// and its descriptor (od).
const char kOrderHeader_TransitDocumentsAndOrderFormats[] = "r.DEPOSIT_C, r.CONTRAG_C, r.CONTR_D_ID, r.CREATEDATE, od.ORDER_TYPE_ID as ORDER_T_ID, "
                            "r.EXECUTE_DT, r.EXPIRAT_DT, r.REG_N, r.REG_DT, r.REJECTED, r.SIGNATUR";

// The export select of an order: header, then the body columns of o.
QString orderSelect(const QString& bodyColumns, const QString& bodyTable)
{
    // arg replaces only %1 to %3; the %d stays in the text for the document id. Both orders and
    // the body table have DOC_ID, so body columns have to come with the prefix o. Because of the
    // inner joins an order without a body row gives no row.
    return QStringLiteral("select %1, %2 from orders r inner join order_descriptors od on od.ORDER_DESC_ID = r.ORDER_DESC_ID "
                          "inner join %3 o on o.DOC_ID = r.DOC_ID where o.DOC_ID=%d")
        .arg(QLatin1String(kOrderHeader_TransitDocumentsAndOrderFormats), bodyColumns, bodyTable);
}

QString prefixed_TransitDocumentsAndOrderFormats(const QString& alias, const QStringList& columns)
{
    // With the alias o and the columns BIC and PERIOD the result is "o.BIC, o.PERIOD"; an empty
    // list gives an empty text.
    QStringList out;
    for (const QString& c : columns)
        out << alias + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

// A text that the workstation will run but that is not written yet for this
// database; using it fails with a message that names it.
QString notWritten()
{
    // addSql stores this marker like any other text, so the id has a row and can be linked.
    return QString::fromLatin1(kCatalogTextNotWritten);
}

// ---------------------------------------------------------- transit lists --

// The list query of a transit category: documents of kind TRANZIT with their
// transit row and status; the agreement lists also with the agreement.
QString transitListSql_TransitDocumentsAndOrderFormats(const QString& conditions, bool agreements, bool agreedText)
{
    // AddTransitDocListColumns lists these fields by name, so a field renamed here has to be
    // renamed there too.
    QString columns = QStringLiteral(
        "select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.CONTRAGENT_CODE, t.RECIPIENT_DELIV_TIME, ds.description");
    QString from = QStringLiteral(" from documents d inner join tranzit_docs t on t.doc_id = d.doc_id "
                                  "inner join doc_status ds on ds.doc_status = d.doc_status");
    // Only this branch brings in the aliases od, oc and tda, so conditions that use them need
    // agreements to be true. agreedText has no effect without it.
    if (agreements) {
        columns += QStringLiteral(", tda.AGREED, oc.order_name");
        if (agreedText)
            columns += QStringLiteral(", case when tda.AGREED = 'Y' then 'Акцептована' else 'Заключается' end as agreed_str");
        // The left join keeps agreements that have no tranzit_doc_agr_sell row. AGREED is NULL for
        // them, and the case above then gives its else text.
        from += QStringLiteral(" inner join order_descriptors od on od.order_desc_id = t.ORDER_DESC_ID "
                               "inner join order_codes oc on oc.order_type_id = od.order_type_id "
                               "left join tranzit_doc_agr_sell tda on tda.tranzit_doc_id = t.tranzit_doc_id");
    }
    // conditions is appended right behind the where clause, so it has to begin with a blank and
    // the word "and"; an empty text adds nothing. Transit rows that are not current are left out.
    return columns + from + QStringLiteral(" where d.doc_type = 'TRANZIT' and t.is_current = 'Y'") + conditions;
}

struct TransitCategory_TransitDocumentsAndOrderFormats
{
    // The key of the category row, and the id its list columns and filters refer to.
    int id;
    int parent; // 0: none
    const char* caption;
    int sort;
    // Only a pointer: the text behind it has to live as long as the struct is used.
    const char* conditions;
    // Brings in the joins to od, oc and tda and the list column order_name.
    bool agreements;
    // Adds agreed_str to the select; counts only together with agreements.
    bool agreedText;
};

// Finds the order type through a subquery, because the lists that use it have agreements false and
// so no alias od.
const char kStnd[] = " and t.ORDER_DESC_ID in (select order_desc_id from order_descriptors where order_type_id = 'KVB0STND')";
// Uses the alias od, so it can only stand in categories with agreements true.
const char kSale[] = " and od.order_type_id in ('2SELL_RU', '2SELL_CU') and d.keep_status = 'WORK'";

void addTransitCategory(const TransitCategory_TransitDocumentsAndOrderFormats& c)
{
    // The finished select is stored as text with the category. insertRow keeps a category that is
    // there, so a changed query does not reach it on a repeated run.
    const QString sql = transitListSql_TransitDocumentsAndOrderFormats(QString::fromUtf8(c.conditions), c.agreements, c.agreedText);
    insertRow(QStringLiteral("doc_categories"),
              {QStringLiteral("doc_category_id"), QStringLiteral("parent_category_id"), QStringLiteral("caption"),
               QStringLiteral("sql_str"), QStringLiteral("image_index"), QStringLiteral("sort_order"),
               QStringLiteral("doc_type")},
              {num(c.id), c.parent ? num(c.parent) : QStringLiteral("NULL"), StepLiteral(QString::fromUtf8(c.caption)), StepLiteral(sql),
               num(0), num(c.sort), StepLiteral(QStringLiteral("TRANZIT"))},
              1);
    // Each list gets the common columns; an agreement list gets the agreement type as well, read
    // from the order_name that only those selects return.
    AddTransitDocListColumns(c.id);
    if (c.agreements)
        insertRow(QStringLiteral("doc_list_columns"),
                  {QStringLiteral("doc_category_id"), QStringLiteral("field_name"), QStringLiteral("column_name"),
                   QStringLiteral("sort_column")},
                  {num(c.id), StepLiteral(QStringLiteral("order_name")), StepLiteral(QStringLiteral("Тип договора")),
                   StepLiteral(QStringLiteral("order_name"))},
                  2);
}

void addTransitCategories()
{
    // These strings own the texts that the array below points to through c_str(). They have to
    // live until the loop over it has ended and must not be changed once the array is filled.
    const std::string stnd = std::string(kStnd) + " and d.keep_status = 'WORK'";
    const std::string outgoing = stnd + " and d.doc_status <> 'RECEIVED'";
    const std::string incoming = stnd + " and d.doc_status = 'RECEIVED'";
    // concluding and overdue share the test on AGREED and differ in the date: an open agreement
    // with MAX_DELIVERY_TIME of today is in 54, with yesterday's it is in 56. coalesce turns a
    // NULL into 'N'; without it NULL <> 'Y' would not be true, and an agreement without a sale row
    // would be in neither list.
    const std::string concluding = std::string(kSale)
                                   + " and coalesce(tda.AGREED, 'N') <> 'Y' and t.MAX_DELIVERY_TIME >= current_date";
    // No date test here: an accepted agreement stays in this list after its delivery time has
    // passed.
    const std::string accepted = std::string(kSale) + " and tda.AGREED = 'Y'";
    const std::string overdue = std::string(kSale)
                                + " and coalesce(tda.AGREED, 'N') <> 'Y' and t.MAX_DELIVERY_TIME < current_date";
    // Each parent stands above its children, 50 before 51 to 53, 57 and 58, and 53 before 54 to
    // 56, so the parent row exists when a child names it. Sort numbers begin again at 1 under each
    // parent.
    const TransitCategory_TransitDocumentsAndOrderFormats categories[] = {
        {50, 0, "ВИРЕЛ КВБ. Транзит документов", 5, " and d.keep_status = 'WORK'", false, false},
        {51, 50, "Исходящие документы", 2, outgoing.c_str(), false, false},
        {52, 50, "Входящие документы", 3, incoming.c_str(), false, false},
        {53, 50, "Электронные договоры", 1, kSale, true, true},
        {54, 53, "Заключаемые", 1, concluding.c_str(), true, false},
        {55, 53, "Акцептованные", 2, accepted.c_str(), true, true},
        {56, 53, "Просроченные", 3, overdue.c_str(), true, false},
        {57, 50, "Удаленные", 4, " and d.keep_status = 'DEL'", false, false},
        {58, 50, "Архив", 5, " and d.keep_status = 'ARCHIVE'", false, false},
    };
    for (const TransitCategory_TransitDocumentsAndOrderFormats& c : categories)
        addTransitCategory(c);
    for (int id = 50; id <= 55; ++id)
        for (const char* mnemonic : {"Date", "Status"})
            insertRow(QStringLiteral("doc_filters"), {QStringLiteral("doc_category"), QStringLiteral("filter_mnemonic")},
                      {num(id), StepLiteral(QString::fromLatin1(mnemonic))}, 2);
}

// ------------------------------------------------------ transit vocabulary --

void addStatusesPerDocType()
{
    // The statuses are split at single blanks, so a doubled blank would add an empty status.
    const struct
    {
        const char* docType;
        const char* statuses;
    } sets[] = {
        {"ORDER", "ACCEPT CHECK EDIT EXECUTE IMPORT NACCEPT NEXECUTE SEND SIGN WCONF"},
        {"REPORT", "PRCSD RCVD"},
        {"PATTERN", "EDIT"},
        {"TRANZIT", "TACCEPT TNACCEPT TWCONF SIGN SEND RECEIVED EDIT DELIVER CHECK AGREED TFINISHED TINPROGRESS"},
    };
    // The key is the pair, because a status may belong to several kinds: EDIT is listed for ORDER,
    // PATTERN and TRANZIT. An empty table gets 10 + 2 + 1 + 12 = 25 rows.
    for (const auto& set : sets)
        for (const QString& status : QString::fromLatin1(set.statuses).split(QLatin1Char(' ')))
            insertRow(QStringLiteral("doc_type2status"), {QStringLiteral("doc_type"), QStringLiteral("doc_status")},
                      {StepLiteral(QString::fromLatin1(set.docType)), StepLiteral(status)}, 2);
}

void addAgreementRights()
{
    // The code is plain Latin while name and description are UTF-8, hence the different
    // conversions in the loop.
    const struct
    {
        const char* code;
        const char* name;
        const char* description;
    } rights[] = {
        {"DOAGREE", "Заключить договор", "Разрешение на заключение договора"},
        {"DOEDIT", "Редактировать договор", "Разрешение на редактирование договора"},
        {"AGREMTEXT", "Редактировать ген.соглашение", "Разрешение на редактирование ген.соглашения"},
    };
    for (const auto& r : rights) {
        const QString code = QString::fromLatin1(r.code);
        insertRowByPosition(QStringLiteral("s_permissions"),
                            {StepLiteral(code), StepLiteral(QString::fromUtf8(r.name)), StepLiteral(QString::fromUtf8(r.description))}, 1);
        // The first two columns form the key, since the three rows share the -1 and differ only in
        // the code.
        insertRowByPosition(QStringLiteral("s_perm_items"), {num(-1), StepLiteral(code), num(1)}, 2);
    }
}

// Empty strings were a per-column setting of the desktop database; the helpers
// only check that the tables and columns are there and say so in the protocol.
void allowZeroLengthStrings()
{
    // The calls that set columns and tables stand between opening and closing the catalog. The
    // tables named here are created in step 1 of InstallTransitDocuments, except accounts, which
    // has to be there before.
    OpenAdoxCatalog();
    SetAllowZeroLength(QStringLiteral("tranzit_docs"), QStringLiteral("conversation_id"));
    SetAllowZeroLength(QStringLiteral("accounts"), QStringLiteral("AGR_NAME"));
    for (const char* table : {"trzt_agr_r_prop", "trzt_agr_c_prop", "bank_props", "clearing_organizations",
                              "tranzit_doc_agr_sell"})
        AllowZeroLengthForTable(QString::fromLatin1(table));
    CloseAdoxCatalog();
}

// The general agreement 1132 with the agreement types it allows and its text.
void addFirstGeneralAgreement()
{
    const QString code = QStringLiteral("1132");
    // keyCount is 2 because the code 1132 occurs twice; with 1 the second row would be taken for
    // the first and left out.
    insertRowByPosition(QStringLiteral("trzt_agr_order_rel"), {StepLiteral(code), StepLiteral(QStringLiteral("2SELL_RU")), StepLiteral(QStringLiteral("RUB"))}, 2);
    insertRowByPosition(QStringLiteral("trzt_agr_order_rel"), {StepLiteral(code), StepLiteral(QStringLiteral("2SELL_CU")), StepLiteral(QStringLiteral("CUR"))}, 2);
    // The row is written before its text, since LoadResourceToBlob is given the key column and
    // code of the row to fill. The column status comes from step 2 of InstallTransitDocuments,
    // which therefore has to run earlier.
    insertRow(QStringLiteral("tranzit_agrement_text"),
              {QStringLiteral("agrement_code"), QStringLiteral("name"), QStringLiteral("status")},
              {StepLiteral(code), StepLiteral(QStringLiteral("Генеральное соглашение по заключению сделок купли-продажи ценных бумаг.")),
               StepLiteral(QStringLiteral("A"))},
              1);
    // The packed text comes with the library; a build that does not carry it
    // yet leaves the column as it is rather than storing the stand-in.
    const QString resource = QStringLiteral("agreements/GENAGR1");
    if (LoadResourceBytes(resource).startsWith(kPrintFormPlaceholderMarker)) {
        LogLine(QStringLiteral("[предупреждение] Текст генерального соглашения GENAGR1 эта сборка ещё не содержит."));
        // Only the text is left out; the agreement row with its name and status is written
        // already.
        return;
    }
    // Runs each time and not only for a new row, so a build that carries the text can fill a row
    // written without it.
    LoadResourceToBlob(resource, QStringLiteral("tranzit_agrement_text"), QStringLiteral("file_text"),
                       QStringLiteral("agrement_code"), code);
}

void addSettlementChamber()
{
    // person_code and proper_cod form the key: one person may have several rows, and bank details
    // already stored are kept. Codes and account numbers are written as texts, so leading zeros
    // stay.
    insertRow(QStringLiteral("clearing_organizations"),
              {QStringLiteral("person_code"), QStringLiteral("proper_cod"), QStringLiteral("prop_curr"),
               QStringLiteral("bank_name"), QStringLiteral("bank_city"), QStringLiteral("bank_bic"),
               QStringLiteral("bank_corr"), QStringLiteral("inn"), QStringLiteral("pay_name"),
               QStringLiteral("pay_accoun"), QStringLiteral("currency_c")},
              {StepLiteral(QStringLiteral("KVB000000000")), StepLiteral(QStringLiteral("KVB_RP")), StepLiteral(QStringLiteral("R")),
               StepLiteral(QStringLiteral("Расчетная Палата Браск")), StepLiteral(QStringLiteral("Москва")),
               StepLiteral(QStringLiteral("040000777")), StepLiteral(QStringLiteral("30101810400000000111")),
               StepLiteral(QStringLiteral("7799000115")), StepLiteral(QStringLiteral("НП Орванта")),
               StepLiteral(QStringLiteral("30401810900000000222")), StepLiteral(QStringLiteral("RUB"))},
              2);
}

// Field name, length and caption. The length is text because the array has one element type;
// InstallTransitDocuments converts it with toInt, which gives 0 for anything that is not a number.
const char* const kSaleChecks[][3] = {
    {"with_bp_code", "0", "Код реквизитов Продавца"},
    {"dep_bp_code", "0", "Код реквизитов Покупателя"},
    {"with_depo_acc_code", "12", "Счет депо Продавца"},
    {"dep_depo_acc_code", "12", "Счет депо Покупателя"},
    {"with_section_code", "17", "Раздел счета деро Продавца"},
    {"dep_section_code", "17", "Раздел счета депо Покупателя"},
    {"dep_acc_ow_code", "12", "Владелец счета депо зачисления"},
    {"with_acc_ow_code", "12", "Владелец счета депо списания"},
    {"with_deponent_code", "12", "Продавец"},
    {"dep_deponent_code", "12", "Покупатель"},
    {"security_code", "0", "Код ценной бумаги"},
    {"quantity", "0", "Количество ценных бумаг"},
    {"price", "0", "Цена одной ценной бумаги"},
    {"deal_price", "0", "Сумма сделки (включая накопленный купонный доход)"},
    {"value_date", "0", "Дата проведения расчетов"},
    {"Doc_Num", "0", "Исходящий №"},
    {"Doc_Date", "0", "Дата регистрации"},
    {"ORIGINATOR_code", "12", "Отправитель"},
    {"RECIPIENT_CODE", "12", "Получатель"},
};

// Stored in UTF-8 as the description of o35_reestr and o36_reestr, which return a document just
// when both fields are filled.
const char kCheckDescription35[] =
    "Поля 'Реестродержатель/Депозитарий' и 'BIC места расчетов' не могут быть заполнены одновременно";

} // namespace

// ------------------------------------------------------------- public API --

void AddTransitDocListColumns(int docCategoryId)
{
    // Each entry has the field name in the select, the heading and the sort expression. The sort
    // expressions use the aliases d and t of the transit list query, so an alias changed there has
    // to be changed here. The description column shows the status text but sorts by the status
    // code.
    const char* const columns[][3] = {
        {"doc_date", "Дата регистрации", "d.doc_date"},
        {"doc_num", "№ документа", "d.doc_num"},
        {"description", "Состояние документа", "d.doc_status"},
        {"CONTRAGENT_CODE", "Контрагент", "t.CONTRAGENT_CODE"},
        {"RECIPIENT_DELIV_TIME", "Время доставки", "t.RECIPIENT_DELIV_TIME"},
    };
    // The key is category and field name, so a heading or sort expression that is stored already
    // is kept.
    for (const auto& c : columns)
        insertRow(QStringLiteral("doc_list_columns"),
                  {QStringLiteral("doc_category_id"), QStringLiteral("field_name"), QStringLiteral("column_name"),
                   QStringLiteral("sort_column")},
                  {num(docCategoryId), StepLiteral(QString::fromUtf8(c[0])), StepLiteral(QString::fromUtf8(c[1])),
                   StepLiteral(QString::fromUtf8(c[2]))},
                  2);
}

// The order of the steps counts: tables before views and foreign keys, the doc_type column before
// the codes that fill it, statements before their links, and the checks of 58 before their copy to
// 59. Inserts skip rows that are there, so the step can run again. The tables documents, orders
// and files have to exist before.
void InstallTransitDocuments()
{
    // 1. Tables, views and links.
    for (const char* table : {"tranzit_docs", "tranzit_doc_agr_sell", "tranzit_agrement_text", "tranzit_files_dtl",
                              "imp_files_signs", "trzt_agr_c_prop", "bank_props"})
        createTable(QString::fromLatin1(table));
    // Needs bank_props from the loop above. A person may have several codes, but each code only
    // once.
    ExecuteIfNotExists(QStringLiteral("create unique index xak_bank_props on bank_props (person_code, proper_cod)"));
    for (const char* table : {"clearing_organizations", "trzt_agr_r_prop", "trzt_agr_contragents", "trzt_agr_order_rel",
                              "trzt_contragents", "doc_type2status"})
        createTable(QString::fromLatin1(table));
    // Has to come before doc_order_desc, which reads this view. Since it holds only current rows,
    // earlier transit rows of a document do not multiply it there.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_current_trzt_docs as select tranzit_doc_id, doc_id, order_desc_id from tranzit_docs where is_current = 'Y'"));
    // An order takes its descriptor from orders, a transit document from its current transit row.
    // The left joins keep documents that have neither, with a NULL descriptor.
    ExecuteIfNotExists(QStringLiteral(
        "create view doc_order_desc as select d.*, coalesce(o.order_desc_id, t.order_desc_id) as Order_desc_id "
        "from documents d left join orders o on d.DOC_ID = o.DOC_ID left join v_current_trzt_docs t on d.DOC_ID = t.doc_id"));
    // The foreign keys follow both loops, so the tables can be created without regard to which one
    // refers to which.
    ExecuteIfNotExists(QStringLiteral(
        "alter table tranzit_docs add constraint tranzit_docs foreign key (doc_id) references documents (DOC_ID)"));
    ExecuteIfNotExists(QStringLiteral("alter table tranzit_doc_agr_sell add constraint tranzit_das1 foreign key "
                                      "(tranzit_doc_id) references tranzit_docs (tranzit_doc_id)"));
    ExecuteIfNotExists(QStringLiteral(
        "alter table imp_files_signs add constraint imp_files_signs1 foreign key (file_id) references files (file_id)"));
    ExecuteIfNotExists(QStringLiteral(
        "alter table tranzit_files_dtl add constraint tranzit_files_dtl1 foreign key (file_id) references files (file_id)"));
    ExecuteIfNotExists(QStringLiteral("alter table tranzit_files_dtl add constraint tranzit_files_dtl2 foreign key "
                                      "(tranzit_doc_id) references tranzit_docs (tranzit_doc_id)"));

    // 2. The document kind of the operation codes; the agreement's status.
    ExecuteTolerant(QStringLiteral("alter table order_codes add column doc_type varchar(8)"));
    // Codes without a kind become orders. The NULL test keeps the TRANZIT codes that step 6 wrote
    // on an earlier run.
    ExecuteStatement(QStringLiteral("update order_codes set doc_type = 'ORDER' where doc_type is null"));
    ExecuteTolerant(QStringLiteral("alter table tranzit_agrement_text add status varchar(1)"));

    // 3. Kinds of links, of file relations and of documents.
    insertRowByPosition(QStringLiteral("dd_rel_types"), {StepLiteral(QStringLiteral("AGR_ORD")), StepLiteral(QStringLiteral("Договор - поручение"))}, 1);
    const char* const fileRelations[][2] = {
        {"TRNZT_FILE", "Файлы транзитных документы"},
        {"TRNZT_OLD", "Ранее отправленные файлы"},
        {"CVR_LET", "Сопроводительное описание"},
        {"CVR_LET_IN", "Сопроводительное описание - входящее"},
    };
    for (const auto& r : fileRelations)
        insertRowByPosition(QStringLiteral("df_rel_types"), {StepLiteral(QString::fromLatin1(r[0])), StepLiteral(QString::fromUtf8(r[1]))}, 1);
    insertRowByPosition(QStringLiteral("doc_types"),
                        {StepLiteral(QStringLiteral("TRANZIT")), StepLiteral(QStringLiteral("Транзитные документы")), num(1)}, 1);

    // 4. Statuses.
    const char* const statuses[][2] = {
        {"RECEIVED", "Получено"},
        {"AGREED", "Заключен"},
        {"TACCEPT", "Переслано КВБ получателю"},
        {"TNACCEPT", "Отказ в транзите"},
        {"TWCONF", "Отправлено в КВБ для получателя"},
        {"IMPORT", "Загружено"},
        {"TFINISHED", "Исполнен"},
        {"TINPROGRESS", "На исполнении"},
    };
    // A status that is there keeps its description here; the loop after this one is what changes
    // descriptions.
    for (const auto& s : statuses)
        insertRow(QStringLiteral("doc_status"),
                  {QStringLiteral("doc_status"), QStringLiteral("description"), QStringLiteral("filtered")},
                  {StepLiteral(QString::fromLatin1(s[0])), StepLiteral(QString::fromUtf8(s[1])), num(1)}, 1);
    // insertRow does not change existing rows, so these two texts need an update. RECEIVED is
    // inserted above as "Получено" and ends as "Получено от отправителя". DELIVER is not in the
    // list above and gets its text only if the database already has that status.
    for (const auto& s : {std::pair{"DELIVER", "Доставлено получателю"}, std::pair{"RECEIVED", "Получено от отправителя"}})
        ExecuteStatement(QStringLiteral("update doc_status set description = %1 where doc_status = %2")
                             .arg(StepLiteral(QString::fromUtf8(s.second)), StepLiteral(QString::fromLatin1(s.first))));

    // 5. File types.
    insertRow(QStringLiteral("file_types"),
              {QStringLiteral("FILE_TYPE"), QStringLiteral("DESCRIPTION"), QStringLiteral("FILE_NAME_TEMPLATE")},
              {StepLiteral(QStringLiteral("TRZT")), StepLiteral(QStringLiteral("Транзитный документ")), StepLiteral(QStringLiteral("W:dd::m::n4:"))}, 1);
    // These types have no file name template, so the third value is the literal NULL. That works
    // because it lies outside the key, which is the first column alone.
    const char* const fileTypes[][2] = {
        {"CVR_LET", "Сопроводительное описание"},
        {"TRZT_PRM", "Параметры"},
        {"TRZT_WRD", "Текст договора"},
    };
    for (const auto& f : fileTypes)
        insertRowByPosition(QStringLiteral("file_types"),
                            {StepLiteral(QString::fromLatin1(f[0])), StepLiteral(QString::fromUtf8(f[1])), QStringLiteral("NULL")}, 1);

    // 6. Operation codes.
    const QStringList codeColumns{QStringLiteral("order_type_id"), QStringLiteral("order_name"), QStringLiteral("period"),
                                  QStringLiteral("doc_type")};
    // The kind is given outright in each of these inserts; a code left without one would be turned
    // into an order by the update in step 2 on the next run.
    insertRow(QStringLiteral("order_codes"), codeColumns,
              {StepLiteral(QStringLiteral("2SELL_RU")), StepLiteral(QStringLiteral("Договор купли-продажи (рубли)")), num(0),
               StepLiteral(QStringLiteral("TRANZIT"))},
              1);
    insertRow(QStringLiteral("order_codes"), codeColumns,
              {StepLiteral(QStringLiteral("2SELL_CU")), StepLiteral(QStringLiteral("Договор купли-продажи (валюта)")), num(0),
               StepLiteral(QStringLiteral("TRANZIT"))},
              1);
    // No period is given for this code, so it gets the column's default.
    insertRow(QStringLiteral("order_codes"),
              {QStringLiteral("order_type_id"), QStringLiteral("order_name"), QStringLiteral("doc_type")},
              {StepLiteral(QStringLiteral("KVB0STND")), StepLiteral(QStringLiteral("Нетипизированный документ")), StepLiteral(QStringLiteral("TRANZIT"))},
              1);

    // 7. Print forms and descriptors (active: the first format of each).
    announcePrintForm(16);
    announcePrintForm(17);
    // The null body table leaves body_table out of the insert; these documents keep their data in
    // tranzit_docs.
    addDescriptor_TransitDocumentsAndOrderFormats(57, QStringLiteral("KVB0STND"), QString(), 18, 999, true);
    addDescriptor_TransitDocumentsAndOrderFormats(58, QStringLiteral("2SELL_RU"), QString(), 18, 16, true);
    addDescriptor_TransitDocumentsAndOrderFormats(59, QStringLiteral("2SELL_CU"), QString(), 18, 17, true);

    // 8. Pages.
    addPage_TransitDocumentsAndOrderFormats(57, QStringLiteral("trz_stnd"), 0);
    addPage_TransitDocumentsAndOrderFormats(57, QStringLiteral("history"), 1);
    // The place in the array is the page number, 0 to 5. The loop bound 6 has to follow when a
    // page is added or removed.
    const char* const salePages[] = {"trz_stnd", "trz_agr_text", "trz_agr1", "trz_agr2", "history", "trz_history"};
    for (int i = 0; i < 6; ++i)
        addPage_TransitDocumentsAndOrderFormats(58, QString::fromLatin1(salePages[i]), i);
    // Gives 59 the pages of 58 under the same numbers, so it has to run after the loop. Pages are
    // compared by editor uid, and those 59 already has are kept.
    ExecuteStatement(QStringLiteral(
        "insert into order_views (order_desc_id, editor_uid, page_number) select 59 as order_desc_id, v.editor_uid, "
        "v.page_number from order_views v where v.order_desc_id = 58 and not exists "
        "(select 1 from order_views x where x.order_desc_id = 59 and x.editor_uid = v.editor_uid)"));

    // 9. Statements.
    addSql(QStringLiteral("TRZ_CHK"),
           QStringLiteral("select * from tranzit_docs as td, tranzit_doc_agr_sell as tdas, documents as d "
                          "where d.doc_id = td.doc_id and tdas.tranzit_doc_id = td.tranzit_doc_id and d.doc_id = %d"));
    // Even with the marker text the id gets its row, which the links in step 10 name.
    addSql(QStringLiteral("report_SELR"), notWritten());
    addSql(QStringLiteral("report_SELC"), notWritten());

    // 10. Statement links.
    for (int desc : {57, 58, 59})
        addSqlLink(desc, QStringLiteral("TRZ_CHK"), QStringLiteral("CHK"), 0);
    // Each sale descriptor has its own report statement: SELR for the agreement in roubles, SELC
    // for the one in foreign currency.
    addSqlLink(58, QStringLiteral("report_SELR"), QStringLiteral("RPT"), 0);
    addSqlLink(59, QStringLiteral("report_SELC"), QStringLiteral("RPT"), 0);

    // 11. Field checks of the sale agreements.
    for (const auto& c : kSaleChecks)
        addOrderCheck_TransitDocumentsAndOrderFormats(58, QStringLiteral("1"), QString::fromLatin1(c[0]), QString::fromLatin1(c[1]).toInt(),
                      QString::fromUtf8(c[2]));
    // Runs after the loop has filled 58. c.variant carries the variant over, so the check (58,
    // '1', price) becomes (59, '1', price).
    copyChecks(QStringLiteral("c.order_desc_id = 58"), QStringLiteral("59"), QStringLiteral("c.variant"));

    // 12, 13. Categories with their columns and filters.
    addTransitCategories();

    // 14, 15. Statuses per document kind; rights.
    addStatusesPerDocType();
    addAgreementRights();

    // 16. Empty strings.
    allowZeroLengthStrings();

    // 17, 18.
    addFirstGeneralAgreement();
    addSettlementChamber();
}

// Gives six order types that share the table order40 a new format. The column is added first
// because the new statements name MAKE_TRANS. The formats come before the repointing, because the
// links to be moved are those that addFormat copies.
void RegisterOrder40Version2()
{
    ExecuteTolerant(QStringLiteral("alter table order40 add column MAKE_TRANS varchar(1)"));
    announceDbfTemplate(19);
    announcePrintForm(18);

    // Each row has the new descriptor, the order type, the descriptor it follows and the page
    // uids; the null pair makes addFormat skip the rename.
    const NewFormat formats[] = {
        {60, "40", 18, nullptr, nullptr}, {61, "41", 20, nullptr, nullptr}, {62, "42", 21, nullptr, nullptr},
        {63, "43", 22, nullptr, nullptr}, {64, "44", 24, nullptr, nullptr}, {65, "48", 25, nullptr, nullptr},
    };
    for (const NewFormat& f : formats)
        addFormat(f, QStringLiteral("order40"), 19, 18);
    // Of these six only 61 gets a new edit page, so its rename stands outside the loop.
    renamePage(61, QStringLiteral("41_1"), QStringLiteral("41_2"));

    // The copy statement inserts without naming columns, so this list has to follow the table's
    // columns after DOC_ID. MAKE_TRANS is last, where alter table puts a new column. "full" is
    // quoted because it is a reserved word.
    const QStringList body{QStringLiteral("DEPO_ACC_C"), QStringLiteral("SECTION_C"), QStringLiteral("SECURITY_C"),
                           QStringLiteral("START_DATE"), QStringLiteral("END_DATE"),  QStringLiteral("SECTION_T"),
                           QStringLiteral("REP_FORM"),   QStringLiteral("PERIOD"),    QStringLiteral("ON_FINISH"),
                           QStringLiteral("\"full\""),   QStringLiteral("PERSON_C"),  QStringLiteral("OPEN_CLOSE"),
                           QStringLiteral("DPARAM"),     QStringLiteral("DEPOS_CODE"), QStringLiteral("SEC_LIST"),
                           QStringLiteral("MAKE_TRANS")};
    // arg fills only %1; %s and %d stay in the stored text for the table names and document ids.
    // The first %d becomes the DOC_ID of the new row, the second picks the row to copy.
    addSqlWithEmptyNotes(QStringLiteral("order40_cpy2"),
                         QStringLiteral("insert into %s select %d as DOC_ID, %1 from %s where DOC_ID=%d")
                             .arg(body.join(QStringLiteral(", "))));
    QStringList exportColumns{QStringLiteral("o.DOC_ID")};
    // An OPEN_CLOSE of 0 is exported as NULL and other values unchanged; the alias keeps the
    // column's name. The other columns only get the prefix o.
    for (const QString& c : body)
        exportColumns << (c == QLatin1String("OPEN_CLOSE")
                              ? QStringLiteral("case when o.OPEN_CLOSE = 0 then NULL else o.OPEN_CLOSE end as OPEN_CLOSE")
                              : QStringLiteral("o.") + c);
    addSqlWithEmptyNotes(QStringLiteral("order40_2"), orderSelect(exportColumns.join(QStringLiteral(", ")), QStringLiteral("order40")));
    addSqlWithEmptyNotes(QStringLiteral("report40_2"), notWritten());
    // As long as notWritten gives the marker, this only writes a warning to the log. The call
    // above keeps an existing row, so it takes this one to put a written text over a stored one.
    SetStoredSqlIfWritten(QStringLiteral("report40_2"), notWritten());
    addSqlWithEmptyNotes(QStringLiteral("acc_oper_2"),
                         QStringLiteral("select REP_FORM, \"full\", PERIOD, SEC_LIST, DEPO_ACC_C, SECTION_C, SECURITY_C, "
                                        "END_DATE, START_DATE, ON_FINISH, SECTION_T, MAKE_TRANS from order40 where DOC_ID=%d"));

    // The six descriptors registered above, as a list for the in (...) of repointSqlLinkIn.
    const QString all = QStringLiteral("60,61,62,63,64,65");
    repointSqlLinkIn(QStringLiteral("order40_cpy2"), QStringLiteral("order40_copy"), all);
    repointSqlLinkIn(QStringLiteral("order40_2"), QStringLiteral("order40"), all);
    repointSqlLinkIn(QStringLiteral("report40_2"), QStringLiteral("report40"), all);
    // acc_oper is replaced for 61 alone; the other five descriptors keep a link to it if they have
    // one.
    repointSqlLinkIn(QStringLiteral("acc_oper_2"), QStringLiteral("acc_oper"), QStringLiteral("61"));

    // The key is the form letter together with the order type, so D and M can be added for both
    // types.
    for (const char* type : {"40", "41"}) {
        insertRowByPosition(QStringLiteral("o_rep_forms"),
                            {StepLiteral(QStringLiteral("D")), StepLiteral(QString::fromLatin1(type)), StepLiteral(QStringLiteral("Стандартный по счету"))}, 2);
        insertRowByPosition(QStringLiteral("o_rep_forms"),
                            {StepLiteral(QStringLiteral("M")), StepLiteral(QString::fromLatin1(type)),
                             StepLiteral(QStringLiteral("Стандартный ежемесячный по счету"))},
                            2);
    }
    // The variants carry the letters of the report forms added above. A check (60, '1', field)
    // gives (60, 'D', field) and (60, 'M', field). The source checks come with the settings copied
    // by addFormat, so this has to run after it; c.order_desc_id as the target keeps 60 and 61
    // apart.
    for (const char* variant : {"D", "M"})
        copyChecks(QStringLiteral("c.order_desc_id in (60, 61) and c.variant = '1'"), QStringLiteral("c.order_desc_id"),
                   StepLiteral(QString::fromLatin1(variant)));
    insertRowByPosition(QStringLiteral("o_sec_list"),
                        {StepLiteral(QStringLiteral("D")), StepLiteral(QStringLiteral("Раздельно бумаги, обращающиеся на ОРЦБ и другие"))}, 1);
}

// This order has no earlier format to follow, so its pages, links and checks are written out here
// instead of being copied by addFormat. The descriptor starts inactive, like those of the new
// formats.
void RegisterOrder164()
{
    createTable(QStringLiteral("order164"));
    announceDbfTemplate(20);
    announcePrintForm(19);
    // The period 90 is written only with a new code; a code that is there keeps its own.
    insertRow(QStringLiteral("order_codes"),
              {QStringLiteral("order_type_id"), QStringLiteral("order_name"), QStringLiteral("period"), QStringLiteral("doc_type")},
              {StepLiteral(QStringLiteral("16/4")), StepLiteral(QStringLiteral("Поручение на возврат денежных средств")), num(90),
               StepLiteral(QStringLiteral("ORDER"))},
              1);
    addDescriptor_TransitDocumentsAndOrderFormats(66, QStringLiteral("16/4"), QStringLiteral("order164"), 20, 19, false);
    // The page numbers are texts because the array holds strings; toInt turns them back.
    const char* const pages[][2] = {{"regform", "0"}, {"164_1", "1"}, {"reports", "3"}, {"history", "4"}, {"files", "5"}};
    for (const auto& p : pages)
        addPage_TransitDocumentsAndOrderFormats(66, QString::fromLatin1(p[0]), QString::fromLatin1(p[1]).toInt());

    // One list serves the copy, the export and the select linked for SGN, so a new column of
    // order164 is added here once. The order has to match the table's columns after DOC_ID, since
    // the copy inserts by position.
    const QStringList body{
        QStringLiteral("BIC"),        QStringLiteral("FACIAL_ACC"), QStringLiteral("PERIOD"),     QStringLiteral("PAYMENT_SU"),
        QStringLiteral("CURRENCY_C"), QStringLiteral("OW_ACC_N1"),  QStringLiteral("OW_ACC_N2"),  QStringLiteral("OW_ADDR1"),
        QStringLiteral("OW_ADDR2"),   QStringLiteral("OWNER_INN"),  QStringLiteral("OWNER_IIN"),  QStringLiteral("OW_ACC"),
        QStringLiteral("OW_SWIFT"),   QStringLiteral("OW_BN_N1"),   QStringLiteral("OW_BN_N2"),   QStringLiteral("OW_BN_A1"),
        QStringLiteral("OW_BN_A2"),   QStringLiteral("OW_B_SWIFT"), QStringLiteral("OW_B_BIC"),   QStringLiteral("BANK_ACC_C"),
        QStringLiteral("MD_BN_N1"),   QStringLiteral("MD_BN_N2"),   QStringLiteral("MD_BN_A1"),   QStringLiteral("MD_BN_A2"),
        QStringLiteral("MD_B_SWIFT"), QStringLiteral("MD_B_BIC")};
    addSql(QStringLiteral("order164_cpy"),
           QStringLiteral("INSERT into %s select %d as DOC_ID, %1 from %s where DOC_ID=%d").arg(body.join(QStringLiteral(", "))));
    // DOC_ID is put in front by hand because body starts after it. Each column gets the prefix o,
    // as orders has a DOC_ID too.
    addSql(QStringLiteral("order164"),
           orderSelect(QStringLiteral("o.DOC_ID, ") + prefixed_TransitDocumentsAndOrderFormats(QStringLiteral("o"), body), QStringLiteral("order164")));
    addSql(QStringLiteral("order164_chk"), QStringLiteral("select * from order164 where DOC_ID=%d"));
    // Lower case makes no difference to the server, which folds unquoted names to lower case
    // itself.
    addSql(QStringLiteral("sgn164"),
           QStringLiteral("select %1 from order164 where DOC_ID=%d").arg(body.join(QStringLiteral(", ")).toLower()));
    addSql(QStringLiteral("report164"), notWritten());

    // Statement, purpose and number. SGN has two statements, told apart by the number: header at 0
    // and sgn164 at 1. header is not stored in this step and has to be there before.
    const char* const links[][3] = {{"order164_cpy", "CPY", "0"}, {"order164", "DBF", "0"}, {"order164_chk", "CHK", "0"},
                                    {"header", "SGN", "0"},       {"sgn164", "SGN", "1"},   {"report164", "RPT", "1"}};
    for (const auto& l : links)
        addSqlLink(66, QString::fromLatin1(l[0]), QString::fromLatin1(l[1]), QString::fromLatin1(l[2]).toInt());

    // These fields are required in variant 1.
    addOrderCheck_TransitDocumentsAndOrderFormats(66, QStringLiteral("1"), QStringLiteral("BIC"), 0, QStringLiteral("БИК/BIC SWIFT"));
    addOrderCheck_TransitDocumentsAndOrderFormats(66, QStringLiteral("1"), QStringLiteral("FACIAL_ACC"), 0, QStringLiteral("Лицевой счет"));
    addOrderCheck_TransitDocumentsAndOrderFormats(66, QStringLiteral("1"), QStringLiteral("CURRENCY_C"), 3, QStringLiteral("Код валюты"));
    addOrderCheck_TransitDocumentsAndOrderFormats(66, QStringLiteral("1"), QStringLiteral("OW_ACC"), 0, QStringLiteral("Номер счета владельца"));
}

// Ten order types share order170. ADD_INFO is added first, since the new statements name it. In
// transpawn_3 a PAY_SUM of 1234.5 becomes 1234.50 and 0.5 becomes 0.50, because the pattern ends
// in 0.00 and FM drops the leading blanks; NULL becomes an empty text.
void RegisterOrder170Version3()
{
    ExecuteTolerant(QStringLiteral("alter table order170 add column ADD_INFO varchar(128)"));
    announceDbfTemplate(21);
    announcePrintForm(20);
    // Descriptors 67 to 76 follow 46 to 55 in the same order, each 21 higher, so the links below
    // can be moved by range. A rename only changes a page whose old uid came with the copy.
    const NewFormat formats[] = {
        {67, "17/0", 46, "170_2", "170_3"},   {68, "17/1", 47, "171_2", "171_3"},   {69, "17/2", 48, "172_2", "172_3"},
        {70, "17/3", 49, "172_2", "173_3"},   {71, "17/6", 50, "176_2", "176_3"},   {72, "17/7", 51, "177_2", "177_3"},
        {73, "17/20", 52, "1720_2", "1720_3"}, {74, "17/30", 53, "1730_2", "1730_3"}, {75, "16/2", 54, "162_2", "162_3"},
        {76, "16/3", 55, "163_2", "163_3"},
    };
    for (const NewFormat& f : formats)
        addFormat(f, QStringLiteral("order170"), 21, 20);

    // The sum travels as text with two decimals, empty when there is none.
    addSqlWithEmptyNotes(QStringLiteral("transpawn_3"),
                         QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEAL_NUM, CON_CODE, DEAL_DATE, "
                                        "SEN_ACC, SEN_BIC, REC_ACC, REC_BIC, case when PAY_SUM is null then '' else "
                                        "to_char(PAY_SUM::numeric, 'FM999999999999999990.00') end, PAY_CURR, ADD_INFO "
                                        "from order170 where DOC_ID = %d"));
    // A statement is stored first and linked after; the same pair of calls follows for the copy,
    // export and report texts. Only links that name transpawn_2 are moved.
    repointSqlLink(QStringLiteral("transpawn_3"), QStringLiteral("transpawn_2"), 67, 76);
    // Inserts by position, so the columns have to follow those of order170 after DOC_ID; ADD_INFO,
    // added above, comes last.
    addSqlWithEmptyNotes(QStringLiteral("o170_3_cpy"),
                         QStringLiteral("INSERT into %s select %d as DOC_ID, DEAL_NUM, CON_CODE, DEAL_DATE, SEN_ACC, REC_ACC, "
                                        "PAY_SUM, PAY_CURR, DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, CR_DATE_IN, "
                                        "CR_DATE_OU, ADD_PERCEN, CURR_CREDI, SUM_CREDIT, RATE_CREDI, STATE_DEAL, DEPONENT1, "
                                        "DEPONENT2, REP_FORM, SEN_BIC, REC_BIC, ADD_INFO from %s where DOC_ID=%d"));
    repointSqlLink(QStringLiteral("o170_3_cpy"), QStringLiteral("o170_2_cpy"), 67, 76);
    // The marker is linked like a finished text. Since an existing row is kept, a text written
    // later needs an update, such as SetStoredSql makes, to reach a database that has the marker.
    addSqlWithEmptyNotes(QStringLiteral("order170_3"), notWritten());
    repointSqlLink(QStringLiteral("order170_3"), QStringLiteral("order170_2"), 67, 76);
    addSqlWithEmptyNotes(QStringLiteral("report170_3"), notWritten());
    repointSqlLink(QStringLiteral("report170_3"), QStringLiteral("report170_2"), 67, 76);
}

namespace {

// The copy, body and report texts of the second format of order <order> over
// its body columns, each taking the links of the first format's text from the
// descriptors first..last.
void storeSecondFormatTexts(const QString& order, const QStringList& body, int first, int last)
{
    // The ids are built from the order number. For 35 the table is order35, o35_2_cpy takes the
    // links of order35_copy, order35_2 those of order35, and report35_2 those of report35. The
    // table name is also the id of the first format's export select.
    const QString table = QStringLiteral("order") + order;
    const QString copy = QStringLiteral("o%1_2_cpy").arg(order);
    // The insert names no columns, so body has to list them in the table's order after DOC_ID.
    addSqlWithEmptyNotes(copy, QStringLiteral("insert into %s select %d as DOC_ID, %1 from %s where DOC_ID=%d")
                                   .arg(body.join(QStringLiteral(", "))));
    repointSqlLink(copy, table + QStringLiteral("_copy"), first, last);
    addSqlWithEmptyNotes(table + QStringLiteral("_2"),
                         orderSelect(QStringLiteral("o.DOC_ID, ") + prefixed_TransitDocumentsAndOrderFormats(QStringLiteral("o"), body), table));
    // Ids are compared as a whole, so replacing order35 does not touch a link to order35_copy.
    repointSqlLink(table + QStringLiteral("_2"), table, first, last);
    const QString report = QStringLiteral("report") + order;
    addSqlWithEmptyNotes(report + QStringLiteral("_2"), notWritten());
    repointSqlLink(report + QStringLiteral("_2"), report, first, last);
}

} // namespace

// The orders 35, 35/1 and 37 share order35. New columns come first because the statements name
// them, and formats come before texts because the links to be moved are copied with the settings.
void RegisterOrder35Version2()
{
    // Each column has a statement of its own. Their order matters: new columns go to the end of
    // the table, and the copy list below ends with these four in the same order.
    for (const char* column : {"REESTR_BIC varchar(11)", "OPER_MODE varchar(1)", "NEED_CVIT varchar(1)", "ADD_INFO varchar(254)"})
        ExecuteTolerant(QStringLiteral("alter table order35 add %1").arg(QString::fromLatin1(column)));

    createTable(QStringLiteral("o_oper_mode"));
    // X has an empty description; trans35_2, trans36_2 and trans38_2 turn it into NULL.
    for (const auto& m : {std::pair{"X", ""}, std::pair{"D", "Daylight"}, std::pair{"O", "Overnight"}})
        insertRow(QStringLiteral("o_oper_mode"), {QStringLiteral("oper_mode"), QStringLiteral("description")},
                  {StepLiteral(QString::fromLatin1(m.first)), StepLiteral(QString::fromLatin1(m.second))}, 1);

    announceDbfTemplate(22);
    announcePrintForm(21);
    // All three take the same new page 35_2. That does not clash, as pages are told apart by
    // descriptor and editor uid together.
    const NewFormat formats[] = {
        {77, "35", 12, "35_1", "35_2"}, {78, "35/1", 13, "351_1", "35_2"}, {79, "37", 14, "37_1", "35_2"}};
    for (const NewFormat& f : formats)
        addFormat(f, QStringLiteral("order35"), 22, 21);

    // In the table's order after DOC_ID, for the copy by position; the last four are the columns
    // added at the start of this step.
    const QStringList body{
        QStringLiteral("REESTR_COD"), QStringLiteral("OPER_NUM"),   QStringLiteral("OPER_DATE"),  QStringLiteral("DEP_ACC_C"),
        QStringLiteral("DEPONENT_C"), QStringLiteral("SEC_C"),      QStringLiteral("CLIENT_COD"), QStringLiteral("SENDER_COD"),
        QStringLiteral("FULL_NAME"),  QStringLiteral("OPER_MARK"),  QStringLiteral("SR_ACC_C"),   QStringLiteral("DOC_TYPE"),
        QStringLiteral("DOC_NUM"),    QStringLiteral("DOC_DATE"),   QStringLiteral("DOC2_NUM"),   QStringLiteral("DOC2_DATE"),
        QStringLiteral("DOC3_NUM"),   QStringLiteral("DOC3_DATE"),  QStringLiteral("BASE_ON"),    QStringLiteral("SECURITY_C"),
        QStringLiteral("SECURITY_Q"), QStringLiteral("SEC_PRICE"),  QStringLiteral("CURR_CODE"),  QStringLiteral("REESTR_BIC"),
        QStringLiteral("OPER_MODE"),  QStringLiteral("NEED_CVIT"),  QStringLiteral("ADD_INFO")};
    // Only 77 to 79 are moved; the descriptors 12 to 14 they follow keep the texts of the first
    // format.
    storeSecondFormatTexts(QStringLiteral("35"), body, 77, 79);
    // The mode X leaves as NULL, D and O unchanged, and a NULL stays NULL through the else. The
    // columns have an order of their own with BASE_ON last, so body cannot be used here.
    addSqlWithEmptyNotes(QStringLiteral("trans35_2"),
                         QStringLiteral("select REESTR_COD, OPER_NUM, OPER_DATE, DEP_ACC_C, DEPONENT_C, SEC_C, CLIENT_COD, "
                                        "SENDER_COD, FULL_NAME, OPER_MARK, SR_ACC_C, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, "
                                        "DOC2_DATE, DOC3_NUM, DOC3_DATE, REESTR_BIC, case when OPER_MODE = 'X' then NULL "
                                        "else OPER_MODE end as OPER_MODE, NEED_CVIT, ADD_INFO, BASE_ON from order35 "
                                        "where DOC_ID = %d"));
    repointSqlLink(QStringLiteral("trans35_2"), QStringLiteral("trans35"), 77, 79);

    // Order type 37 goes without this check. The settings copied from 14 can bring it in again on
    // a repeated run, so the delete has to stay behind addFormat.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 79 and field_name = 'REESTR_COD'"));

    // Gives a row only when both fields are filled: an empty text fails the test and a NULL makes
    // it unknown. The description is the message that fits a returned row.
    addSqlWithEmptyNotes(QStringLiteral("o35_reestr"),
                         QStringLiteral("select doc_id from order35 where doc_id=%d and REESTR_COD<>'' and REESTR_BIC<>''"),
                         QString::fromUtf8(kCheckDescription35));
    // CH2 is a purpose of its own, so the number 0 does not collide with links under other
    // purposes.
    for (int desc : {77, 78, 79})
        addSqlLink(desc, QStringLiteral("o35_reestr"), QStringLiteral("CH2"), 0);
}

// Built like RegisterOrder35Version2, for 36, 38 and 38/1 over order36, but with two trans
// selects. Columns, formats, texts and links have to keep this order for the same reasons.
void RegisterOrder36Version2()
{
    for (const char* column : {"OPER_DATE timestamp(3)", "REESTR_BIC varchar(11)", "OPER_MODE varchar(1)",
                               "NEED_CVIT varchar(1)", "ADD_INFO varchar(254)"})
        ExecuteTolerant(QStringLiteral("alter table order36 add column %1").arg(QString::fromLatin1(column)));

    announceDbfTemplate(23);
    announcePrintForm(22);
    // As with order35, one new page, here 36_2, serves all three descriptors.
    const NewFormat formats[] = {
        {80, "36", 15, "36_1", "36_2"}, {81, "38", 16, "38_1", "36_2"}, {82, "38/1", 17, "381_1", "36_2"}};
    for (const NewFormat& f : formats)
        addFormat(f, QStringLiteral("order36"), 23, 22);

    // The table's order after DOC_ID again; the last five are the columns added above, in the
    // order of their alter statements.
    const QStringList body{
        QStringLiteral("DEP_ACC_C"),  QStringLiteral("DEPONENT_C"), QStringLiteral("SEC_C"),      QStringLiteral("CLIENT_COD"),
        QStringLiteral("REESTR_COD"), QStringLiteral("FULL_NAME"),  QStringLiteral("IS_ACCOUNT"), QStringLiteral("ACC_TYPE"),
        QStringLiteral("RECV_ACC_C"), QStringLiteral("RECV_NAME"),  QStringLiteral("RECV_NUM"),   QStringLiteral("RECV_PART"),
        QStringLiteral("RECV_DATE"),  QStringLiteral("RECV_ORGAN"), QStringLiteral("PROMISE_CH"), QStringLiteral("DOC_TYPE"),
        QStringLiteral("DOC_NUM"),    QStringLiteral("DOC_DATE"),   QStringLiteral("DOC2_NUM"),   QStringLiteral("DOC2_DATE"),
        QStringLiteral("DOC3_NUM"),   QStringLiteral("DOC3_DATE"),  QStringLiteral("FAX"),        QStringLiteral("EMAIL"),
        QStringLiteral("BASE_ON"),    QStringLiteral("SECURITY_C"), QStringLiteral("SECURITY_Q"), QStringLiteral("SEC_PRICE"),
        QStringLiteral("CURR_CODE"),  QStringLiteral("OPER_DATE"),  QStringLiteral("REESTR_BIC"), QStringLiteral("OPER_MODE"),
        QStringLiteral("NEED_CVIT"),  QStringLiteral("ADD_INFO")};
    storeSecondFormatTexts(QStringLiteral("36"), body, 80, 82);
    // Turns the mode X into NULL as trans35_2 does, and also has BASE_ON last.
    addSqlWithEmptyNotes(QStringLiteral("trans36_2"),
                         QStringLiteral("select DEP_ACC_C, SEC_C, DEPONENT_C, CLIENT_COD, REESTR_COD, FULL_NAME, IS_ACCOUNT, "
                                        "ACC_TYPE, RECV_ACC_C, RECV_NAME, RECV_NUM, RECV_PART, RECV_DATE, RECV_ORGAN, "
                                        "PROMISE_CH, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, DOC3_DATE, "
                                        "FAX, EMAIL, OPER_DATE, REESTR_BIC, case when OPER_MODE = 'X' then NULL else "
                                        "OPER_MODE end as OPER_MODE, NEED_CVIT, ADD_INFO, BASE_ON from order36 where DOC_ID = %d"));
    repointSqlLink(QStringLiteral("trans36_2"), QStringLiteral("trans36"), 80, 82);
    // Leaves out IS_ACCOUNT, RECV_NAME, RECV_NUM, RECV_PART, RECV_DATE and RECV_ORGAN, which
    // trans36_2 has.
    addSqlWithEmptyNotes(QStringLiteral("trans38_2"),
                         QStringLiteral("select DEP_ACC_C, SEC_C, DEPONENT_C, CLIENT_COD, REESTR_COD, FULL_NAME, ACC_TYPE, "
                                        "RECV_ACC_C, PROMISE_CH, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, "
                                        "DOC3_DATE, FAX, EMAIL, OPER_DATE, REESTR_BIC, case when OPER_MODE = 'X' then NULL "
                                        "else OPER_MODE end as OPER_MODE, NEED_CVIT, ADD_INFO, BASE_ON from order36 "
                                        "where DOC_ID = %d"));
    // Both calls cover 80 to 82, yet each descriptor keeps its kind of select, because a call
    // moves only links that name its own old statement, trans36 or trans38.
    repointSqlLink(QStringLiteral("trans38_2"), QStringLiteral("trans38"), 80, 82);

    // The same test as o35_reestr, over order36 and with the same description.
    addSqlWithEmptyNotes(QStringLiteral("o36_reestr"),
                         QStringLiteral("select doc_id from order36 where doc_id=%d and REESTR_COD<>'' and REESTR_BIC<>''"),
                         QString::fromUtf8(kCheckDescription35));
    for (int desc : {80, 81})
        addSqlLink(desc, QStringLiteral("o36_reestr"), QStringLiteral("CH2"), 0);
}
