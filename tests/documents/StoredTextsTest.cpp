// The stored texts that this build has not written yet are refused, naming them.
#include "documents/lookups/StoredTexts.h"

#include "core/data/StoredTextMarkers.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Adds bound execution to the shared fixture, so that NULLs, bytes and texts with quotes reach the
// columns as they are.
class StoredTexts : public SharedDocumentsTest
{
protected:
    // Runs the statement with the values bound.
    void Bound(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        // A failure here ends only Bound(); the calling test goes on with the row as it was.
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
};

// One row of each table, its text column, the key ReadStoredText takes and
// how the error names the row.
struct TStoredRow
{
    TStoredTextKind kind;
    const char* insert; // makes the row, its text NULL
    const char* update; // sets its text: ? = text
    QVariant key;
    // Decides whether the text is bound as UTF-8 bytes or as a string, and so which type is
    // expected back.
    bool bytes; // a bytea column
    const char* named;
};

// Tries 7 kinds of text with 7 bodies each, read in both modes of treating emptiness, 98 reads in
// all. A refusal is an exception that names the row and leaves the caller's variable alone.
TEST_F(StoredTexts, AMarkerAnEmptyOrANullTextIsRefusedNamingItsRowAndAWrittenOnePassesUntouched)
{
    // The template's key is generated by the database, so its row is made ahead of the table and
    // its "insert" below is a mere "select 1".
    const int templateId =
        Scalar(QStringLiteral("insert into xml_templates (xml_template_name, xml_version, xml_template_version) "
                              "values ('T_STORED', '4', 1) returning xml_template_id"))
            .toInt();
    // The order matters: the style sheet sits in the row that the print form entry inserts. The
    // statement is asked for as "t_stored" but named as stored, "T_Stored", so the key is matched
    // without regard to case. The XML template is found by its id, yet named by its name and
    // version.
    const TStoredRow rows[] = {
        {TStoredTextKind::Statement, "insert into sqls (sql_id) values ('T_Stored')",
         "update sqls set sql_str = ? where sql_id = 'T_Stored'", QStringLiteral("t_stored"), false,
         "Текст «T_Stored» (запрос в sqls) в этой сборке ещё не написан"},
        {TStoredTextKind::XmlTemplate, "select 1", "update xml_templates set xml_template = ? where xml_template_name = 'T_STORED'",
         templateId, false, "Текст «T_STORED» (шаблон в xml_templates, версия 4) в этой сборке ещё не написан"},
        {TStoredTextKind::PrintForm, "insert into rpt_templates (print_form_id) values (990201)",
         "update rpt_templates set rpt_template = ? where print_form_id = 990201", 990201, true,
         "Текст «990201» (печатная форма в rpt_templates) в этой сборке ещё не написан"},
        {TStoredTextKind::StyleSheet, "select 1", "update rpt_templates set css_template = ? where print_form_id = 990201",
         990201, true, "Текст «990201» (таблица стилей в rpt_templates) в этой сборке ещё не написан"},
        {TStoredTextKind::XmlSchema, "insert into xml_schemas (xml_schema_id, version) values (990202, 'FRD_99')",
         "update xml_schemas set xml_schema = ? where xml_schema_id = 990202", 990202, true,
         "Текст «990202» (схема в xml_schemas, версия FRD_99) в этой сборке ещё не написан"},
        {TStoredTextKind::DbfTemplate, "insert into dbf_templates (template_id) values (990203)",
         "update dbf_templates set dbf_template = ? where template_id = 990203", 990203, true,
         "Текст «990203» (dbf-шаблон в dbf_templates) в этой сборке ещё не написан"},
        {TStoredTextKind::ListQuery, "insert into doc_categories (code, caption) values ('T_STORED', 'Тест')",
         "update doc_categories set sql_str = ? where code = 'T_STORED'", QStringLiteral("T_STORED"), false,
         "Текст «T_STORED» (запрос категории в doc_categories) в этой сборке ещё не написан"},
    };
    // The catalog keeps the line breaks around a statement's text. A reader
    // that only asks what a row holds takes an empty one as holding none.
    const QString marker = QString::fromLatin1(kCatalogTextNotWritten);
    // The last body contains the marker inside a longer statement and still counts as written:
    // only a text that is nothing but the marker, blanks aside, is refused. The placeholder of a
    // form, in contrast, is refused with further words after it.
    const struct
    {
        const char* what;
        QString text; // a null text: NULL
        bool written;
        // Differs from the field above only for the empty, blank and NULL bodies; markers are
        // refused in both modes.
        bool writtenWhereEmptyIsNoText;
    } bodies[] = {
        {"the marker", marker, false, false},
        {"the marker between blanks and line ends", QStringLiteral("\r\n  ") + marker + QStringLiteral(" \r\n"), false,
         false},
        {"a form's placeholder", QStringLiteral("@PLACEHOLDER@ this build does not carry this form yet."), false, false},
        {"empty", QStringLiteral(""), false, true},
        {"only blanks", QStringLiteral(" \r\n\t"), false, true},
        {"NULL", QString(), false, true},
        {"a text written", QStringLiteral("\r\nselect '@NOT_WRITTEN_YET@' as note where %d > 0 \r\n"), true, true},
    };
    for (const TStoredRow& row : rows) {
        // Run once per row; the bodies then replace each other in it by updates.
        Exec(QString::fromUtf8(row.insert));
        for (const auto& body : bodies) {
            // Even a NULL is bound with the column's own type, bytes or string.
            const QVariant stored = body.text.isNull()
                                        ? QVariant(QMetaType(row.bytes ? QMetaType::QByteArray : QMetaType::QString))
                                        : row.bytes ? QVariant(body.text.toUtf8()) : QVariant(body.text);
            Bound(QString::fromUtf8(row.update), {stored});
            // The same stored body is read twice, first with an empty text taken as not written,
            // then as no text.
            for (const auto& [empty, written] : {std::pair{TStoredTextEmpty::NotWritten, body.written},
                                                 std::pair{TStoredTextEmpty::NoText, body.writtenWhereEmptyIsNoText}}) {
                SCOPED_TRACE(std::string(row.named) + " / " + body.what + (written ? " / written" : " / not written"));
                // A value no row holds, so any assignment made before the refusal would show.
                QVariant read(QStringLiteral("untouched"));
                if (!written) {
                    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { ReadStoredText(row.kind, row.key, read, empty); }),
                              QString::fromUtf8(row.named));
                    EXPECT_EQ(read, QVariant(QStringLiteral("untouched")));
                    continue;
                }
                // True says that the row exists, even where its text is empty or NULL.
                ASSERT_TRUE(ReadStoredText(row.kind, row.key, read, empty));
                // A NULL is checked by isNull(), so the type the driver gives it does not matter.
                // Other texts must come back with their outer blanks and line breaks, although the
                // check for the marker ignores those.
                if (stored.isNull())
                    EXPECT_TRUE(read.isNull());
                else
                    EXPECT_EQ(read, stored);
            }
        }
    }
}

// A missing row is an ordinary answer, false, and not the exception raised for a row whose text is
// unwritten.
TEST_F(StoredTexts, NoRowIsNoTextAndTheCheckOfARowAlreadyReadNamesWhatTheCallerGives)
{
    QVariant read(QStringLiteral("untouched"));
    EXPECT_FALSE(ReadStoredText(TStoredTextKind::Statement, QStringLiteral("T_NO_SUCH"), read));
    EXPECT_FALSE(ReadStoredText(TStoredTextKind::PrintForm, -7, read));
    EXPECT_EQ(read, QVariant(QStringLiteral("untouched")));

    const QVariant written(QByteArray("<xsl:stylesheet/>"));
    // The check hands the value back, so it can be wrapped around a value already read.
    EXPECT_EQ(CheckStoredTextWritten({TStoredTextKind::PrintForm, QStringLiteral("5")}, written), written);
    // The name given is trimmed, " ORDER26 " becoming «ORDER26», and a version of blanks counts as
    // none, so the error leaves the version out.
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([] {
                  CheckStoredTextWritten({TStoredTextKind::XmlTemplate, QStringLiteral(" ORDER26 "), QStringLiteral(" ")},
                                         QVariant(QStringLiteral("@NOT_WRITTEN_YET@")));
              }),
              QStringLiteral("Текст «ORDER26» (шаблон в xml_templates) в этой сборке ещё не написан"));
}

} // namespace
