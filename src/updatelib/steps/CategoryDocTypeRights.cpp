/*
 * Turns a batch of document type rights into one PL/pgSQL text and runs it, with the separate
 * p_add_rights calls as the fallback. The text is built from lists of rows with repeats removed,
 * one statement after another: references first, then category links, then group rights. That
 * order matters, because the later statements look up the rec_id of references that the first one
 * may just have inserted.
 */
#include "updatelib/steps/CategoryDocTypeRights.h"

#include "core/text/FormatText.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QSet>
#include <QStringList>

namespace {

// The first right of each distinct key, in order, as rows "(n, ...)" of the
// values that the key gives.
template <class Key, class Row>
QStringList firstOfEach(const std::vector<TDocTypeRight>& rights, Key key, Row row)
{
    // Repeats are dropped by key, and a null key leaves the right out altogether. The row keeps
    // the right's index in the whole vector, so numbers may have gaps and serve only for ordering:
    // for (A, 1, X), (A, 1, Y), (B, 2, no category) the reference rows are numbered 0 and 2, the
    // link rows 0 and 1.
    QSet<QString> seen;
    QStringList rows;
    for (int n = 0; n < int(rights.size()); ++n) {
        const QString k = key(rights[n]);
        if (k.isNull() || seen.contains(k))
            continue;
        seen.insert(k);
        rows << QStringLiteral("(%1, %2)").arg(n).arg(row(rights[n]));
    }
    return rows;
}

QString typeAndCode(const TDocTypeRight& right)
{
    return SqlLiteral(right.docType) + QStringLiteral(", ") + SqlLiteral(right.orderTypeId);
}

QString typeAndCodeKey(const TDocTypeRight& right)
{
    // The zero character keeps the parts apart: without it, type "AB" with code "C" and type "A"
    // with code "BC" would share a key and one of them would be lost.
    return right.docType + QChar(0) + right.orderTypeId;
}

// The routine's own lookup of a reference, for the values' columns doc_type and order_type_id.
const char kReference[] = "(select r.rec_id from doc_type_code_reference r where r.doc_type::text = v.doc_type "
                          "and r.order_type_id::text is not distinct from v.order_type_id order by r.rec_id limit 1)";

} // namespace

void AddDocTypeRightsTogether(const std::vector<TDocTypeRight>& rights)
{
    if (rights.empty())
        return;
    // The vector is captured by value, so the fallback does not depend on the caller's vector
    // still being alive when it runs.
    ExecutePlpgsqlPiece(DocTypeRightsPlpgsql(rights), [rights] {
        for (const TDocTypeRight& right : rights)
            ExecuteStatement(right.call);
    });
}

// Needs at least one right: an empty batch would leave "values" without rows, which is not valid
// SQL. AddDocTypeRightsTogether returns early for that case.
QString DocTypeRightsPlpgsql(const std::vector<TDocTypeRight>& rights)
{
    const QString join = QStringLiteral(",\n  ");
    // "is not distinct from" lets a null order_type_id match a null one; with "=" such a reference
    // would never count as present and would be inserted again.
    QString sql = QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id)\n"
                                 "select v.doc_type, v.order_type_id from (values\n  %1) as v (n, doc_type, order_type_id)\n"
                                 "where not exists (select from doc_type_code_reference r where r.doc_type::text = v.doc_type "
                                 "and r.order_type_id::text is not distinct from v.order_type_id)\n"
                                 "order by v.n;\n")
                      .arg(firstOfEach(rights, typeAndCodeKey, typeAndCode).join(join));
    // A category code that is empty links nothing.
    const auto categoryKey = [](const TDocTypeRight& right) {
        // The null QString is the signal on which firstOfEach skips the right.
        return right.categoryCode.isEmpty() ? QString() : typeAndCodeKey(right) + QChar(0) + right.categoryCode;
    };
    const auto categoryRow = [](const TDocTypeRight& right) {
        return typeAndCode(right) + QStringLiteral(", ") + SqlLiteral(right.categoryCode);
    };
    const QStringList links = firstOfEach(rights, categoryKey, categoryRow);
    // Without links the whole block is left out, as its "values" list would be empty. With links,
    // a code that matches no category raises before any link is inserted, which fails the piece
    // and hands over to the single calls.
    if (!links.isEmpty())
        sql += QStringLiteral("if exists (select from (values\n  %1) as v (n, doc_type, order_type_id, code)\n"
                              "    where not exists (select from doc_categories c where c.code::text = v.code)) then\n"
                              "raise exception 'no category';\n"
                              "end if;\n"
                              // Each lookup once: the references and categories the calls name.
                              "with l as materialized (\n"
                              "  select v.n, (select c.doc_category_id from doc_categories c where c.code::text = v.code "
                              "order by c.doc_category_id limit 1) as doc_category_id,\n"
                              "    %2 as rec_id\n"
                              "  from (values\n  %1) as v (n, doc_type, order_type_id, code))\n"
                              "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)\n"
                              "select l.doc_category_id, l.rec_id from l\n"
                              "where not exists (select from doc_category_doc_type_codes k\n"
                              "                  where k.doc_category_id = l.doc_category_id and k.doc_type_code_rec_id = l.rec_id)\n"
                              "order by l.n;\n")
                   .arg(links.join(join), QLatin1String(kReference));
    // Each reference is paired with whichever of the four named groups exist; a group that is
    // missing from s_groups simply gets no row. Both texts go into one arg call, so a "%2" inside
    // a type or code is not taken for a placeholder.
    sql += QStringLiteral("with l as materialized (\n"
                          "  select v.n, %2 as rec_id from (values\n  %1) as v (n, doc_type, order_type_id))\n"
                          "insert into s_users_doc_rights (group_id, doc_type_code_rec_id)\n"
                          "select g.group_id, l.rec_id from l\n"
                          "  join s_groups g on g.group_name in ('Администраторы', 'Контролеры', 'Все категории документов', "
                          "'Все разрешения')\n"
                          "where not exists (select from s_users_doc_rights r\n"
                          "                  where r.group_id = g.group_id and r.doc_type_code_rec_id = l.rec_id)\n"
                          "order by l.n, g.ctid;\n")
               .arg(firstOfEach(rights, typeAndCodeKey, typeAndCode).join(join), QLatin1String(kReference));
    return sql;
}
