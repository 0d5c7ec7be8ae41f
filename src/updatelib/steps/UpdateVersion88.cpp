// Version 88: the additional fields of transit documents with their view, the
// list columns of the registrar's orders and reports, and the new format
// versions of orders 35, 35/1, 37, 36, 16, 16/1, 16/2 and 16/3.
#include "updatelib/VersionStep.h"

#include "CatalogCategorySql.h"
#include "CheckProcedures.h"
#include "FormatVersions325To334.h"
#include "StepSupport.h"
#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Held as UTF-8 bytes, so it must be decoded with QString::fromUtf8; fromLatin1 would garble the
// Cyrillic letters.
const char kRegistrarDocFlow[] = "Марвет. Документооборот регистратора";

// One list column; field serves both as the first and the third argument of AddColumn, so it is
// written only once.
struct ListColumn_v88 {
    const char* field;
    const char* caption;
    int order;
};

// Adds the columns inside the callback, to the category that is handed to it, under the parent
// kRegistrarDocFlow. Field names are plain ASCII and may go through fromLatin1; captions are
// Cyrillic and need fromUtf8.
void registrarCategory(const char* caption, std::initializer_list<ListColumn_v88> columns)
{
    const QString name = QString::fromUtf8(caption);
    const QString parent = QString::fromUtf8(kRegistrarDocFlow);
    WriteCatalogCategorySqlWhereFound(name, parent, [&](TDocCategory& category) {
        for (const ListColumn_v88& c : columns)
            category.AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), QString::fromLatin1(c.field),
                               c.order);
    });
}

} // namespace

// The table has to exist before the view that selects from it, and the list columns added
// afterwards use the view's column names.
ZELT_VERSION_STEP(88)
{
    SetSchemaVersion(QStringLiteral("88"), true);
    RunCheckProcedureScript();
    // The primary key is the document's own id, so a transit document has at most one row of
    // additional fields, and the foreign key demands that the document is stored first.
    if (!TableExists(QStringLiteral("tranzit_doc_add_fields")))
        ExecuteIfNotExists(QStringLiteral(
            "create table tranzit_doc_add_fields (tranzit_doc_id integer not null, issuer_name varchar(255) null, "
            "start_date timestamp(3) null, end_date timestamp(3) null, rep_form varchar(4) null, quantity_bcd varchar(34) "
            "null, fraction_numerator varchar(34) null, fraction_denominator varchar(34) null, out_doc_num varchar(15) null, "
            "record_date timestamp(3) null, constraint pk_td_tranzit_doc_add primary key (tranzit_doc_id), "
            "constraint fk_td_tranzit_doc_id foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id))"));
    // The view is built anew on each run, since create view fails when the name is taken. On a
    // first run there is nothing to drop, hence the tolerant call.
    ExecuteTolerant(QStringLiteral("drop view v_tranzit_doc_add_fields"));
    // The quantity with its fraction: "10 и 1/3"; without a numerator the
    // quantity alone.
    const QString withFraction = QStringLiteral(
        "case when coalesce(%1fraction_numerator, '') = '' then %2 "
        "else %2 || ' и ' || %1fraction_numerator || '/' || %1fraction_denominator end");
    // The registrar pages keep their quantity as a number where they have no
    // text column for it.
    const auto pageQuantity = [&withFraction](const char* table, const QString& alias) {
        // With the alias "i." this gives i.quantity_bcd where that column exists, and otherwise
        // i.quantity::varchar(34). The cast makes the number text, which the concatenation and the
        // matching union column need; 34 is the length of quantity_bcd in the new table.
        const QString column = ColumnExists(QString::fromLatin1(table), QStringLiteral("quantity_bcd"))
                                   ? alias + QStringLiteral("quantity_bcd")
                                   : QStringLiteral("%1quantity::varchar(34)").arg(alias);
        // The alias replaces each %1 and the column expression each %2. A null numerator counts as
        // empty and leaves the quantity alone, but a null denominator beside a filled numerator
        // makes the whole text null, as || does with a null operand.
        return withFraction.arg(alias, column);
    };
    // The three selects must list their columns in the same order, with null where a source has no
    // such value. The first one settles the names and types. In the last one HOLD and AVAI both
    // become 5RESTR03, and a code outside the four listed becomes null. Plain union also merges
    // rows that are equal in every column.
    ExecuteStatement(
        QStringLiteral(
            "create view v_tranzit_doc_add_fields (tranzit_doc_id, issuer_name, start_date, end_date, rep_form, "
            "quantity_bcd, out_doc_num, record_date) as "
            "select f.tranzit_doc_id, f.issuer_name, f.start_date, f.end_date, f.rep_form, %1, f.out_doc_num, "
            "f.record_date from tranzit_doc_add_fields f "
            "union "
            "select i.tranzit_doc_id, i.issuer_name, null, null, null, %2, null, null from pg_InstToDeliver i "
            "union "
            "select r.tranzit_doc_id, r.issuer_name, r.start_date, r.end_date, case r.rep_form when 'HOLD' then '5RESTR03' "
            "when 'TRAN' then '5RESTR04' when 'CONF' then '5RESTR05' when 'AVAI' then '5RESTR03' else null end, %3, null, "
            "null from pg_ReqForStatement r")
            .arg(withFraction.arg(QStringLiteral("f."), QStringLiteral("f.quantity_bcd")),
                 pageQuantity("pg_InstToDeliver", QStringLiteral("i.")), pageQuantity("pg_ReqForStatement", QStringLiteral("r."))));

    // The field names are those of v_tranzit_doc_add_fields; a column renamed in the view has to
    // be renamed here too.
    registrarCategory("Распоряжения", {{"issuer_name", "Эмитент", 100},
                                       {"rep_form", "Вид запрашиваемого документа", 110},
                                       {"start_date", "Период с", 120},
                                       {"end_date", "Период по", 130},
                                       {"quantity_bcd", "Кол-во ц.б.", 140},
                                       {"record_date", "Дата фиксации", 150}});
    // Columns found in both lists have the same order number, for example 120 for start_date. This
    // list has no rep_form, so 110 is left out, and 140 belongs to out_doc_num instead of the
    // quantity.
    registrarCategory("Отчеты", {{"issuer_name", "Эмитент", 100},
                                 {"start_date", "Период с", 120},
                                 {"end_date", "Период по", 130},
                                 {"out_doc_num", "№ передаточного", 140},
                                 {"record_date", "Дата фиксации", 150}});
    RegisterFormatVersions325To332();
    RegisterFormatVersions333And334();
}
