/*
 * Text values are offered to row buffers whose column types come from the database catalogue, and
 * the tests check what is stored or which message is thrown. A TEntityTable takes its slots from
 * the description that EntityTableDescFactory() returns for its table, and SetValue() converts the
 * text by the column's type before marking the slot as modified. Descriptions are shared and kept
 * by the factory, while each row holds its own values. The decimal separator is process-wide
 * state, so a test that changes it has to put it back.
 */
#include "ErrorOf.h"

#include "../documents/DocumentsTestSupport.h"

#include "core/text/MiscUtil.h"
#include "xml/EntityTables.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Checks against the tables of the database the real chain makes.
class EntityTables : public SharedDocumentsTest
{
};

// One text offered to one column. A non-empty error marks a case that must fail, and stored is
// then not looked at; a null stored value with an empty error means that the check passes and null
// is kept.
struct TCheckCase
{
    const char* table;
    const char* column;
    QString value;
    QVariant stored;   // what the slot holds after a check that passes
    QString error;     // the message of a check that fails
};

// Exactly as long as contr_d_id allows. The cases use it as it is, which passes, and with one more
// letter, which makes 19 and fails.
const QString Cyrillic18 = QStringLiteral("ПоручениеНомерОдин");

TEST_F(EntityTables, ValuesAreCheckedByTheTypeOfTheirColumn)
{
    ASSERT_EQ(Cyrillic18.size(), 18);
    const QChar separator = DecimalSeparator();
    // Column names are found in any letter case, and the message repeats the caller's spelling, as
    // CONTR_D_ID shows. 4294967296 is 2 to the power of 32: it must be refused and not wrap round
    // to 0 in a 32-bit integer.
    const TCheckCase cases[] = {
        {"orders", "contr_d_id", Cyrillic18, Cyrillic18, {}},
        {"orders", "CONTR_D_ID", Cyrillic18 + QStringLiteral("Ж"), {},
         QStringLiteral("Превышена максимальная длина строки.\r\nИмя поля: CONTR_D_ID\r\nСтрока: %1Ж\r\n"
                        "Максимальная длина: 18")
             .arg(Cyrillic18)},
        {"orders", "created_by", QStringLiteral("42"), 42, {}},
        {"orders", "created_by", QStringLiteral("42a"), {},
         QStringLiteral("Значение поля не является целым числом\r\nИмя поля: created_by\r\nЗначение поля: 42a")},
        {"orders", "created_by", QStringLiteral("4294967296"), {},
         QStringLiteral("Значение поля не является целым числом\r\nИмя поля: created_by\r\nЗначение поля: 4294967296")},
        {"pg_based_info", "contract_interest_rate", QStringLiteral("12,5"), 12.5, {}},
        {"pg_based_info", "contract_interest_rate", QStringLiteral("12.5"), 12.5, {}},
        {"pg_based_info", "contract_interest_rate", QStringLiteral("12.5x"), {},
         QStringLiteral("Значение поля не является числом с плавающей точкой\r\nИмя поля: contract_interest_rate\r\n"
                        "Значение поля: 12.5x")},
        {"orders", "createdate", QStringLiteral("2024-03-05"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), {}},
        {"orders", "createdate", QStringLiteral("20240305"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), {}},
        {"orders", "createdate", QStringLiteral("2024-03-05 10:11:12"), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)),
         {}},
        {"orders", "createdate", QStringLiteral("NULL"), QVariant(), {}},
        {"orders", "createdate", QStringLiteral("null"), QVariant(), {}},
        {"orders", "createdate", QString(), QVariant(), {}},
        {"orders", "createdate", QStringLiteral("2024-13-05"), {},
         QStringLiteral("Значение поля не является датой/временем\r\nИмя поля: createdate\r\nЗначение поля: 2024-13-05")},
        {"orders", "createdate", QStringLiteral("05.03.2024"), {},
         QStringLiteral("Значение поля не является датой/временем\r\nИмя поля: createdate\r\nЗначение поля: 05.03.2024")},
        // text, boolean, bigint and citext without a length are not checked; a
        // column with no catalogue width takes a text of any length
        {"tranzit_docs", "comment", QString(5000, QLatin1Char('x')), QString(5000, QLatin1Char('x')), {}},
        {"sec_checks", "required", QStringLiteral("maybe"), QStringLiteral("maybe"), {}},
        {"tranzit_docs", "kvb_letter_id", QStringLiteral("x"), QStringLiteral("x"), {}},
        {"documents", "doc_type", QString(300, QChar(u'Д')), QString(300, QChar(u'Д')), {}},
        {"documents", "no_such_column", QStringLiteral("1"), {},
         QStringLiteral("Поле с именем \"no_such_column\" в таблице не найдено")},
    };
    // All cases run under both separators, so "12,5" and "12.5" must each give 12.5 whichever one
    // the workstation uses.
    for (QChar workstation : {QLatin1Char('.'), QLatin1Char(',')}) {
        SetDecimalSeparator(workstation);
        for (const TCheckCase& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1.%2 = %3").arg(QLatin1String(c.table), QLatin1String(c.column), c.value)
                             .toStdString());
            // A new row for each case lets the modified count start at 0, so 1 or 0 below is the
            // effect of this single SetValue().
            TEntityTable row(QLatin1String(c.table));
            const QString error = ErrorOf([&] { row.SetValue(QLatin1String(c.column), c.value); });
            if (!c.error.isEmpty()) {
                EXPECT_EQ(error, c.error);
                // A refused value leaves the row as it was, so a caller that catches the error
                // does not save a half-set column.
                EXPECT_EQ(row.ModifiedCount(), 0);
                continue;
            }
            EXPECT_EQ(error, QStringLiteral("(no error)"));
            // Setting null counts as a change too: "NULL" in createdate gives a modified slot with
            // an empty value, which differs from a column that was not touched.
            EXPECT_EQ(row.ModifiedCount(), 1);
            int slot = 0;
            while (!row.FieldValues()[size_t(slot)].Modified)
                ++slot;
            EXPECT_EQ(row.FieldValues()[size_t(slot)].Value, c.stored);
        }
    }
    // Later tests in the process read the same setting. The loop uses EXPECT and not ASSERT, so a
    // failed case does not leave the test before this line.
    SetDecimalSeparator(separator);
}

TEST_F(EntityTables, AnErrorNameTakesThePlaceOfTheColumnInMessages)
{
    // The third argument replaces the column name in the message text, while the column to set is
    // still found by the first.
    TEntityTable row(QStringLiteral("orders"));
    EXPECT_EQ(ErrorOf([&] { row.SetValue(QStringLiteral("created_by"), QStringLiteral("x"), QStringLiteral("<автор>")); }),
              QStringLiteral("Значение поля не является целым числом\r\nИмя поля: <автор>\r\nЗначение поля: x"));
    // with a template the dashes stay, so a dashed date no longer reads
    EXPECT_EQ(ErrorOf<EntityException>([&] {
                  row.SetValue(QStringLiteral("createdate"), QStringLiteral("2024-03-05"), QString(),
                               QStringLiteral("yyyy-mm-dd"));
              }),
              QStringLiteral("Значение поля не является датой/временем\r\nИмя поля: createdate\r\nЗначение поля: 2024-03-05"));
}

TEST_F(EntityTables, DescriptionsComeFromTheCatalogueAndAreKeptByExactName)
{
    const TEntityTableDesc& documents = EntityTableDescFactory().GetTableDesc(QStringLiteral("documents"));
    // Comparing addresses shows that a second request returns the kept description instead of a
    // new one. The reference also has to stay valid while further tables are described, as it is
    // read again below.
    EXPECT_EQ(&EntityTableDescFactory().GetTableDesc(QStringLiteral("documents")), &documents);
    const TEntityTableDesc& upper = EntityTableDescFactory().GetTableDesc(QStringLiteral("DOCUMENTS"));
    // The factory's key is case-sensitive, so "DOCUMENTS" gets its own entry, although the
    // catalogue finds the same columns for it.
    EXPECT_NE(&upper, &documents);
    ASSERT_EQ(upper.Fields().size(), documents.Fields().size());

    QStringList described;
    for (const TEntityTableField& f : documents.Fields())
        described << QStringLiteral("%1 %2 %3%4").arg(f.FieldName, FieldTypeName(f.FieldType)).arg(f.FieldLength)
                         .arg(f.IsPK ? QStringLiteral(" pk") : QString());
    EXPECT_EQ(described, (QStringList{QStringLiteral("doc_id ftInteger 0 pk"), QStringLiteral("doc_date ftDateTime 0"),
                                      QStringLiteral("doc_type ftString 0"), QStringLiteral("doc_num ftString 255"),
                                      QStringLiteral("doc_status ftString 0"), QStringLiteral("keep_status ftString 0"),
                                      QStringLiteral("doc_read ftString 1"), QStringLiteral("user_created ftString 1")}));
    // Index 6 is doc_read, counted from 0 in the order above. The default is kept as the
    // catalogue's expression, with quotes and cast, and not as the plain value N.
    EXPECT_EQ(documents.Fields()[6].DefaultValue.toString(), QStringLiteral("'N'::character varying"));

    // An unknown table gives a description without fields and no error, whereas an empty name
    // throws.
    EXPECT_TRUE(EntityTableDescFactory().GetTableDesc(QStringLiteral("no_such_table")).Fields().empty());
    EXPECT_EQ(ErrorOf<EntityTableException>([] { EntityTableDescFactory().GetTableDesc(QString()); }),
              QStringLiteral("Пустое имя таблицы"));
}

TEST_F(EntityTables, ARowBufferStartsAfreshForAnotherTable)
{
    TEntityTable row(QStringLiteral("documents"));
    row.SetValue(QStringLiteral("doc_num"), QStringLiteral("1"));
    row.SetValue(QStringLiteral("DOC_READ"), QStringLiteral("Y"));
    EXPECT_EQ(row.ModifiedCount(), 2);
    // Setting the name the row already has keeps its values. A different name drops them and
    // builds slots for the new table.
    row.SetTableName(QStringLiteral("documents"));
    EXPECT_EQ(row.ModifiedCount(), 2);
    row.SetTableName(QStringLiteral("orders"));
    EXPECT_EQ(row.ModifiedCount(), 0);
    EXPECT_EQ(row.FieldValues().size(), EntityTableDescFactory().GetTableDesc(QStringLiteral("orders")).Fields().size());
    // Unlike the factory, the row accepts an empty name and simply ends up without slots.
    row.SetTableName(QString());
    EXPECT_TRUE(row.FieldValues().empty());
}

} // namespace
