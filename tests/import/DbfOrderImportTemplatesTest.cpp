// The DBF templates the database carries: each one the descriptors name
// opens as a DBF table, lays out its body table's columns, and a file made
// from it imports back into the rows it came from.
#include "../documents/DocumentsTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "documents/signer/OrderReaderWriter.h"
#include "import/DbfOrderImport.h"


namespace {

// Keeps the import's lines only so that a stopped import can print them beside the exception's
// text. A run that goes through leaves them unread, because the test judges the stored rows and
// not the protocol.
class TNoLines final : public IDbfImportLog
{
public:
    void AddLine(const QString& line) override { lines << line; }
    QStringList lines;
};

class DbfTemplates : public DocumentsTest
{
protected:
    struct Template
    {
        int id;
        QString operation;
        // Trimmed and lower-cased when read, because it is compared exactly with
        // information_schema names and with literals such as "order70". Empty means the descriptor
        // has no body table, and the tests then check the head alone.
        QString body;
    };

    // Each template the descriptors name, with the operation and body table
    // of the descriptor the import prefers.
    std::vector<Template> Templates() const
    {
        std::vector<Template> result;
        // DISTINCT ON keeps the first row per template_id, so the ORDER BY makes the choice: 'Y'
        // sorts before 'N' under isactive desc, then the lowest order_desc_id wins. Descriptors 10
        // (N), 12 (Y) and 15 (Y) of one template yield 12.
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select distinct on (template_id) template_id, order_type_id, "
                           "coalesce(body_table, '') as body_table from order_descriptors where template_id between 1 "
                           "and 23 order by template_id, isactive desc, order_desc_id"),
            {});
        for (rows->First(); !rows->Eof(); rows->Next())
            result.push_back({rows->FieldByName(QStringLiteral("template_id")).AsInteger(),
                              rows->FieldByName(QStringLiteral("order_type_id")).AsString(),
                              rows->FieldByName(QStringLiteral("body_table")).AsString().trimmed().toLower()});
        return result;
    }

    // The body table's columns a DBF field can carry under their own names.
    QStringList BodyColumns(const QString& table) const
    {
        QStringList names;
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select column_name from information_schema.columns where table_schema = "
                           "current_schema() and table_name = :P0 and data_type <> 'bytea' order by ordinal_position"),
            {table});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString name = rows->FieldByName(QStringLiteral("column_name")).AsString();
            // A DBF field name holds ten characters at most, so "section_co" would stay and
            // "section_code" is dropped. doc_id is left out because the import gives the row the
            // key of its own new document.
            if (name.size() <= 10 && name != QLatin1String("doc_id"))
                names << name;
        }
        return names;
    }

    std::unique_ptr<TDbfTable> Download(int templateId)
    {
        const QString path = m_dir.file(QStringLiteral("template%1.dbf").arg(templateId));
        TOrderReaderWriter::Instance().DownloadDBFTemplate(templateId, path);
        // The reader-writer is one shared instance, so its data set is closed before the next
        // template is asked for. The returned table reads the file in the test's folder and
        // belongs to the caller.
        TOrderReaderWriter::Instance().DataSet().Close();
        return OpenDbfFile(path);
    }
};

TEST_F(DbfTemplates, EveryNamedTemplateOpensWithItsBodyTablesColumns)
{
    const std::vector<Template> templates = Templates();
    // With no templates the loop would pass without having checked anything.
    ASSERT_FALSE(templates.empty());
    for (const Template& t : templates) {
        SCOPED_TRACE(t.id);
        const std::unique_ptr<TDbfTable> dbf = Download(t.id);
        ASSERT_TRUE(dbf) << "the template does not open as a DBF table";
        EXPECT_EQ(dbf->RecordCount(), 0);
        EXPECT_EQ(dbf->Fields(0).FieldName().toLower(), QStringLiteral("order_t_id"));
        for (const char* head : {"contr_d_id", "createdate", "contrag_c", "reg_dt", "reg_n", "rejected"})
            EXPECT_TRUE(dbf->FindField(QString::fromLatin1(head))) << head;
        if (t.body.isEmpty())
            continue;
        // The account opening order's operator mark is the page's to write on
        // every save; its import template does not carry it.
        const QStringList notCarried{QStringLiteral("order01.dp_is_oper")};
        // The exception is looked up as table.column, so a dp_is_oper column in another body table
        // is still demanded of its template.
        for (const QString& column : BodyColumns(t.body))
            if (!notCarried.contains(t.body + QLatin1Char('.') + column))
                EXPECT_TRUE(dbf->FindField(column)) << t.body.toStdString() << "." << column.toStdString();
    }
}

TEST_F(DbfTemplates, AFileMadeFromATemplateImportsBackIntoTheSameRows)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("IMPORT_STATE"), QStringLiteral("IMPORT"));
    for (const Template& t : Templates()) {
        SCOPED_TRACE(t.id);
        const std::unique_ptr<TDbfTable> pattern = Download(t.id);
        ASSERT_TRUE(pattern);
        // One record: the operation and number, every other text field its
        // own short value, numbers 1, dates one day, pledges as quantities.
        const QString number = QStringLiteral("RT%1").arg(t.id);
        // Columns a check constraint limits stay empty: their values are the user's to choose.
        QStringList checked;
        // conkey holds the columns a constraint covers, so a check over two columns puts both on
        // the list.
        if (!t.body.isEmpty()) {
            const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
                QStringLiteral("select a.attname::text as name from pg_constraint c join pg_attribute a on "
                               "a.attrelid = c.conrelid and a.attnum = any(c.conkey) where c.contype = 'c' and "
                               "c.conrelid = to_regclass(:P0)"),
                {t.body});
            for (rows->First(); !rows->Eof(); rows->Next())
                checked << rows->FieldByName(QStringLiteral("name")).AsString();
        }
        QVector<QVariant> record;
        QHash<QString, QString> texts;
        TDbfCreate create;
        for (const TDbfFieldSpec& spec : pattern->FieldSpecs()) {
            create.CreateFields() << QStringLiteral("%1;%2;%3;%4")
                                         .arg(spec.name, QString(QLatin1Char(spec.type)))
                                         .arg(spec.width)
                                         .arg(spec.decimals);
            const QString name = spec.name.toLower();
            QVariant value;
            // The order of the branches matters: operation and number come first, so a constrained
            // body column of the same name cannot blank them, and PAWN_LIST gets its N before the
            // text rule is reached. Field 12 gets "v12", cut to "v" if it is one character wide.
            if (name == QLatin1String("order_t_id"))
                value = t.operation;
            else if (name == QLatin1String("contr_d_id"))
                value = number;
            else if (checked.contains(name))
                value = QVariant();
            else if (name == QLatin1String("reg_dt") || name == QLatin1String("pawn_list"))
                value = name == QLatin1String("pawn_list") ? QVariant(QStringLiteral("N")) : QVariant();
            else if (spec.type == 'C')
                value = QStringLiteral("v%1").arg(record.size()).left(spec.width);
            else if (spec.type == 'F' || spec.type == 'N')
                value = 1;
            else if (spec.type == 'D')
                value = QDate(2026, 12, 10);
            else if (spec.type == 'L')
                value = true;
            // Only texts really written are remembered, so blanked columns drop out of the
            // comparison with the body row.
            if (spec.type == 'C' && value.isValid())
                texts.insert(name, value.toString());
            // Appended for blank fields too, because values are matched to fields by position.
            record << value;
        }
        const QString path = m_dir.file(QStringLiteral("made%1.dbf").arg(t.id));
        create.CreateTable(path, false, {record});
        TNoLines log;
        try {
            ImportOrdersFromDBF(path, log);
        } catch (const Exception& e) {
            // A stop is recorded and the loop goes on, so one run reports each template that fails
            // to import.
            ADD_FAILURE() << e.message().toStdString() << "\n" << log.lines.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        const int docId = Scalar(QStringLiteral("select doc_id from orders where contr_d_id = '%1'").arg(number)).toInt();
        // An order that was skipped, not stopped, shows up here: its doc_id reads as 0.
        ASSERT_GT(docId, 0);
        if (t.body.isEmpty())
            continue;
        // Every text column of the body row holds the file's text, but those the import sets after the copy.
        for (const QString& column : BodyColumns(t.body)) {
            // The import fills these two by its own rules: BodyRowsTakeTheirOwnValuesAroundTheCopy
            // in DbfOrderImportTest.cpp expects an empty contr_d_id in order70, and a rep_form in
            // order170 that depends on the credit sum.
            if (!texts.contains(column) || (t.body == QLatin1String("order70") && column == QLatin1String("contr_d_id"))
                || (t.body == QLatin1String("order170") && column == QLatin1String("rep_form")))
                continue;
            // The quotes keep a column usable even if its name is an SQL keyword. A body row that
            // was not added reads as an empty string and fails, as no remembered text is empty.
            EXPECT_EQ(Scalar(QStringLiteral("select \"%1\"::text from %2 where doc_id = %3").arg(column, t.body).arg(docId))
                          .toString(),
                      texts.value(column))
                << t.body.toStdString() << "." << column.toStdString();
        }
    }
}

} // namespace
