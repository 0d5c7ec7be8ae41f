/*
 * Removes and writes the five stored checks that look for empty identity fields in order36. A
 * check is a select that finds the order when the holder condition is met and its field is empty.
 * Its text lives in SQLs and its use by a descriptor in SQL_descriptors, so both tables are
 * handled together. The caller supplies the holder conditions and the descriptors.
 */
#include "updatelib/steps/Order36IdentityChecks.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"

namespace {

// The range of the check ids, compared without regard to case as the ids are,
// in the plain character order in which the range was meant.
const QString kInRange = QStringLiteral("(upper(SQL_ID::text) collate \"C\" > 'REKV_CHECK_' and "
                                        "upper(SQL_ID::text) collate \"C\" < 'REKV_CHECK_6')");

} // namespace

// Both bounds are exclusive and compared as text: REKV_CHECK_5 is deleted and REKV_CHECK_6 stays,
// but REKV_CHECK_10 would go too, since "1" sorts before "6".
void DeleteOrder36IdentityChecks()
{
    // Links go before the texts they name, so none is left pointing at a deleted text.
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where (order_desc_id = 80 or order_desc_id = 81 or "
                                    "order_desc_id = 82) and ") + kInRange);
    ExecuteStatement(QStringLiteral("delete from sqls where ") + kInRange);
}

// The conditions are pasted in without parentheses of their own. One with "or" at its top level
// must bring its own, or the "and" that follows would bind to its last part only. An empty
// condition would give invalid SQL.
void AddOrder36IdentityChecks(const QString& firstHolderCondition, const QString& holderCondition,
                              const QList<int>& orderDescIds)
{
    const struct
    {
        const char* id;
        // Text fields count as empty when null or ''; the date has only the null test.
        const char* emptyField;
        const char16_t* description;
    } checks[] = {
        {"REKV_CHECK_1", "(recv_name is null) or (recv_name = '')", u"Поле «Удостоверяющий документ» должно быть заполнено"},
        {"REKV_CHECK_2", "(recv_num is null) or (recv_num = '')",
         u"Поле «Номер удостоверяющего документа» должно быть заполнено"},
        {"REKV_CHECK_3", "(recv_part is null) or (recv_part = '')",
         u"Поле «Серия удостоверяющего документа» должно быть заполнено"},
        {"REKV_CHECK_4", "(recv_date is null)", u"Поле «Дата выдачи удостоверяющего документа» должно быть заполнено"},
        {"REKV_CHECK_5", "(recv_organ is null) or (recv_organ = '')",
         u"Поле «Орган, выдавший удост. документ» должно быть заполнено"},
    };
    // True for REKV_CHECK_1 alone, which takes firstHolderCondition; it is cleared as soon as that
    // text is built.
    bool first = true;
    for (const auto& c : checks) {
        const QString id = QString::fromLatin1(c.id);
        const QString sql = QStringLiteral("SELECT * from order36 where doc_id = %d and (") +
                            (first ? firstHolderCondition : holderCondition) + QStringLiteral(" and  (") +
                            QLatin1String(c.emptyField) + QStringLiteral("))");
        first = false;
        // Both statements get the same values, and arg matches them by number, not by position, so
        // %1 is the id in each. An existing check gets the new text and description but keeps its
        // SEC_ID.
        ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, %3, '')")
                                  .arg(TextToSQL(id), TextToSQL(sql), TextToSQL(QString::fromUtf16(c.description))),
                              QStringLiteral("update SQLs set SQL_STR = %2, DESCRIPTION = %3 where SQL_ID = %1")
                                  .arg(TextToSQL(id), TextToSQL(sql), TextToSQL(QString::fromUtf16(c.description))));
        // With an empty list the checks are stored but linked to no descriptor.
        for (int orderDescId : orderDescIds)
            ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                                 "values (%1, %2, 'CH2', 0)")
                                      .arg(orderDescId)
                                      .arg(TextToSQL(id)),
                                  QString());
    }
}
