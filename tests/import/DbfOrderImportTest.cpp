// The DBF order import: the template a file fits, the mismatch texts, orders
// grouped by their field, skipped and known orders, the number rules, the
// rows each template adds, and one transaction for the whole file.
#include "../documents/DocumentsTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/dbf/HalcUtil.h"
#include "core/data/ZeltTrans.h"
#include "exchange/ports/ActionLog.h"
#include "import/DbfOrderImport.h"
#include "import/DbfOrderImportSteps.h"

#include <QFile>

namespace {

// Head() puts this date into CREATEDATE of every record, and the grouping test expects it back as
// the document's doc_date, so the literal 2026-12-10 there must change along with it.
const QDate kCreated(2026, 12, 10);

// The protocol lines and progress the import reports.
class TLines final : public IDbfImportLog
{
public:
    void AddLine(const QString& line) override { lines << line; }
    // Written as "record/count", so a file of three records should leave "1/3", "2/3", "3/3",
    // whatever the number of orders in it.
    void Progress(int recordNo, int recordCount) override { progress << QStringLiteral("%1/%2").arg(recordNo).arg(recordCount); }
    QStringList lines;
    QStringList progress;
};

// Each entry is "name;type;width;decimals". The order is relied on elsewhere: Head() returns its
// values in these positions, the mismatch test alters index 3 (CONTRAG_C), and mid(1) drops the
// operation field. kSecFields is built from this list during static initialisation, so the list
// has to be defined above it in the same file.
const QStringList kHead = {
    QStringLiteral("ORDER_T_ID;C;5;0"), QStringLiteral("CONTR_D_ID;C;25;0"), QStringLiteral("CREATEDATE;D;8;0"),
    QStringLiteral("CONTRAG_C;C;12;0"), QStringLiteral("REG_DT;D;8;0"),     QStringLiteral("REG_N;C;35;0"),
    QStringLiteral("REJECTED;C;10;0")};

// A head record: operation, number, counterparty, registration date and number.
QVariantList Head(const QString& operation, const QString& number, const QString& contragent = QStringLiteral("CP1"),
                  const QDate& regDate = QDate(), const QString& regNo = QString())
{
    // Seven values, one per entry of kHead, so a test can append the values of its further fields
    // with +. An invalid registration date becomes an empty QVariant, which leaves REG_DT blank;
    // REJECTED is blank in every record.
    return {operation, number, kCreated, contragent, regDate.isValid() ? QVariant(regDate) : QVariant(), regNo,
            QVariant()};
}

class DbfOrderImport : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A return or a fatal failure inside the base SetUp does not stop this one by itself.
        // Without the check, the control variable would be written even though the base fixture
        // had not been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The default for all tests here: new documents get the status IMPORT and their numbers
        // are not checked. The number test switches to EDIT for the cases that need the rules.
        SetImportState(QStringLiteral("IMPORT"));
    }

    void SetImportState(const QString& state)
    {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("IMPORT_STATE"), state);
    }

    // A DBF file with the fields and records, in the test's folder.
    QString WriteDbf(const QString& name, const QStringList& fields, const std::vector<QVector<QVariant>>& rows)
    {
        // The values of each row must stand in the order of the fields, one per field. An empty
        // row list gives a table with a layout and no records, which is just what a template is.
        TDbfCreate create;
        create.CreateFields() = fields;
        const QString path = m_dir.file(name);
        create.CreateTable(path, false, rows);
        return path;
    }

    // The template's stored file becomes an empty table of the fields.
    void SetTemplate(int templateId, const QStringList& fields)
    {
        // The template is built through the same writer as the import files, so a file with equal
        // field strings has an equal layout. The fixed name means a second call for the same id
        // overwrites the first file.
        const QString path = WriteDbf(QStringLiteral("template%1.dbf").arg(templateId), fields, {});
        QFile file(path);
        // A fatal assertion in a helper leaves only the helper: the test that called it runs on,
        // already marked as failed.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The insert only makes sure that the row exists, and the update then sets the bytes in
        // either case. A test can therefore replace a template the database already carries, or
        // set the same id again for each of its cases.
        Exec(QStringLiteral("insert into dbf_templates (template_id) values (%1) on conflict do nothing").arg(templateId));
        ExecParamSQL(QStringLiteral("update dbf_templates set dbf_template = :P0 where template_id = :P1"),
                     {file.readAll(), templateId}, {ftBlob, ftInteger});
    }

    // A descriptor of the operation with the template and body table; its id.
    int AddDescriptor(const QString& operation, int templateId, const QString& body, bool active = true)
    {
        // The id is the highest one plus 1, so descriptors added later rank behind earlier ones,
        // which the choice test depends on. The table must already hold a row, since max() over an
        // empty table is null. The body is passed either as the word null or as a quoted literal,
        // so it goes into the statement without quotes of its own.
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, "
                                     "template_id, isactive) select max(order_desc_id) + 1, '%1', %2, %3, '%4' "
                                     "from order_descriptors returning order_desc_id")
                          .arg(operation, body.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + body + QLatin1Char('\''))
                          .arg(templateId)
                          .arg(active ? QLatin1Char('Y') : QLatin1Char('N')))
            .toInt();
    }

    // Imports the file; the stopping error's text, empty when it went through.
    QString Import(const QString& path)
    {
        // Only a stop of the whole file ends in an exception. Skipped orders and refused numbers
        // return the empty text as well, so a test for those has to look at the log or the tables.
        try {
            ImportOrdersFromDBF(path, log);
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }

    // Reads any single integer, document ids included; a statement that finds no row gives 0.
    int Count(const QString& sql) const { return Scalar(sql).toInt(); }

    // Lines pile up over all imports of a test, so loops that compare them clear the list before
    // each round.
    TLines log;
};

// --- the template a file fits ---------------------------------------------

const QStringList kSecFields = kHead + QStringList{QStringLiteral("SEC_ID;F;12;0"), QStringLiteral("SECURITY_C;C;12;0"),
                                                   QStringLiteral("SECURITY_Q;F;15;2")};

struct ChoiceCase
{
    const char* name;
    // Per descriptor, in the order of their ids: active, and whether its template fits the file.
    std::vector<std::pair<bool, bool>> descriptors;
    // Counts from 0 within descriptors. The test turns it into a template id: index 1 is the
    // second descriptor, which points to template 4.
    int chosen; // index of the descriptor whose template wins; -1: none
};

TEST_F(DbfOrderImport, ChoosesTheTemplateOfTheActiveDescriptorWithTheLowestId)
{
    // The fourth case is the one that shows the fallback: the active descriptor's template 3 has a
    // field too many, so the inactive descriptor's template 4 is taken. The log must stay empty
    // there too, which means that a mismatch is reported only when no descriptor fits.
    const ChoiceCase cases[] = {
        {"active over inactive", {{false, true}, {true, true}}, 1},
        {"inactive listed after active", {{true, true}, {false, true}}, 0},
        {"lowest active id", {{true, true}, {true, true}}, 0},
        {"only the inactive fits", {{true, false}, {false, true}}, 1},
        {"none fits", {{true, false}}, -1},
    };
    int round = 0;
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh operation code per round, C1 to C5, keeps descriptors of one case out of the
        // choice made in another, although the templates 3 and 4 are written anew each time.
        const QString operation = QStringLiteral("C%1").arg(++round);
        std::vector<int> templates;
        std::vector<int> descriptors;
        for (const auto& [active, fits] : c.descriptors) {
            const int templateId = 3 + int(templates.size());
            // The file has ten fields. A template meant not to fit gets an eleventh, so it differs
            // by its field count, and that is the text expected when nothing fits.
            SetTemplate(templateId, fits ? kSecFields : kSecFields + QStringList{QStringLiteral("EXTRA;C;5;0")});
            templates.push_back(templateId);
            descriptors.push_back(AddDescriptor(operation, templateId, QString(), active));
        }
        const QString path = WriteDbf(QStringLiteral("choice%1.dbf").arg(round), kSecFields,
                                      {Head(operation, QStringLiteral("N1")) + QVariantList{1, QStringLiteral("S1"), 5}});
        const std::unique_ptr<TDbfTable> dbf = OpenDbfFile(path);
        ASSERT_TRUE(dbf);
        log.lines.clear();
        EXPECT_EQ(FindTemplateId(*dbf, log), c.chosen < 0 ? -1 : templates[size_t(c.chosen)]);
        if (c.chosen < 0)
            EXPECT_EQ(log.lines, QStringList{QStringLiteral("[Ошибка] Количество полей исходного файла не совпадает с "
                                                            "ожидаемым по операции %1.")
                                                 .arg(operation)});
        else
            EXPECT_TRUE(log.lines.isEmpty());
        Exec(QStringLiteral("delete from order_descriptors where order_type_id = '%1'").arg(operation));
    }
}

TEST_F(DbfOrderImport, ATemplateNotWrittenInTheDatabaseIsOnlyThatDescriptorsMismatch)
{
    // The row for template 4 may exist but holds no bytes, so descriptor U1 points to a template
    // that cannot be compared.
    Exec(QStringLiteral("update dbf_templates set dbf_template = null where template_id = 4"));
    SetTemplate(5, kSecFields);
    AddDescriptor(QStringLiteral("U1"), 4, QString());
    const QString path = WriteDbf(QStringLiteral("unwritten.dbf"), kSecFields,
                                  {Head(QStringLiteral("U1"), QStringLiteral("N1")) + QVariantList{1, QStringLiteral("S1"), 5}});
    const std::unique_ptr<TDbfTable> dbf = OpenDbfFile(path);
    ASSERT_TRUE(dbf);
    // Template 5 already fits the file at this point, but no descriptor of U1 names it, so it must
    // not be found. The search goes from the record's operation to its descriptors and never
    // through the stored templates at large.
    EXPECT_EQ(FindTemplateId(*dbf, log), -1);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("[Ошибка] Текст «4»"))) << log.lines.first().toStdString();
    EXPECT_TRUE(log.lines.first().endsWith(QStringLiteral("ещё не написан"))) << log.lines.first().toStdString();

    // A fitting template of another descriptor is still found.
    AddDescriptor(QStringLiteral("U1"), 5, QString(), false);
    // The new descriptor is inactive and has the higher id, so the one with the unwritten template
    // is still preferred. Template 5 wins only if the unwritten one counts as a mismatch and the
    // search goes on, and then its text must not be logged.
    log.lines.clear();
    EXPECT_EQ(FindTemplateId(*dbf, log), 5);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(DbfOrderImport, AnOperationWithoutDescriptorStopsWithAnEmptyErrorLine)
{
    // The layout would fit template 1, yet without a descriptor for ZZ9 nothing is compared. No
    // mismatch text arises, so the log line is the bare prefix with its trailing blank, and the
    // stop comes from the exception.
    SetTemplate(1, kSecFields);
    const QString path = WriteDbf(QStringLiteral("none.dbf"), kSecFields,
                                  {Head(QStringLiteral("ZZ9"), QStringLiteral("N1")) + QVariantList{1, QStringLiteral("S1"), 5}});
    EXPECT_EQ(Import(path), QStringLiteral("Формат DBF файла не соответствует зарегистрированному!"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("[Ошибка] ")});
}

struct MismatchCase
{
    const char* name;
    QStringList fields;
    // False writes the layout without records, which gives the text for an empty file even though
    // all fields match.
    bool withRecord;
    QString error;
};

TEST_F(DbfOrderImport, NamesTheFirstDifferenceFromTheTemplate)
{
    SetTemplate(3, kSecFields);
    // Each variant changes one property of the field at index 3 and leaves the field count alone,
    // so only the check for that property can speak up. The lower-case variant must pass, as field
    // names are compared without regard to case.
    QStringList renamed = kSecFields;
    renamed[3] = QStringLiteral("CONTRAGENT;C;12;0");
    QStringList retyped = kSecFields;
    retyped[3] = QStringLiteral("CONTRAG_C;F;12;0");
    QStringList resized = kSecFields;
    resized[3] = QStringLiteral("CONTRAG_C;C;20;0");
    QStringList lowerCase = kSecFields;
    lowerCase[3] = QStringLiteral("contrag_c;C;12;0");
    // Expected texts end with "#", which the line logged by FindTemplateId does not show. The
    // number in the wrong-name text counts from 0: "№ 3" is CONTRAG_C, the fourth field.
    const MismatchCase cases[] = {
        {"same layout", kSecFields, true, QString()},
        {"names in another case", lowerCase, true, QString()},
        {"no records", kSecFields, false, QStringLiteral("Входной файл пуст!#")},
        {"one field more", kSecFields + QStringList{QStringLiteral("EXTRA;C;5;0")}, true,
         QStringLiteral("Количество полей исходного файла не совпадает с ожидаемым по операции T1.#")},
        {"another type", retyped, true, QStringLiteral("Поле CONTRAG_C должно иметь тип Строка.#")},
        {"another name", renamed, true,
         QStringLiteral("Поле № 3 с названием CONTRAGENT должно иметь название CONTRAG_C.#")},
        {"another size", resized, true, QStringLiteral("Поле CONTRAG_C должно иметь размер 12.#")},
    };
    int round = 0;
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QVector<QVariant>> rows;
        if (c.withRecord) {
            QVariantList row = Head(QStringLiteral("T1"), QStringLiteral("N1"));
            // In the retyped file this field is numeric and cannot take the text "CP1", so it gets
            // 7 instead.
            row[3] = c.fields[3].contains(QStringLiteral(";F;")) ? QVariant(7) : QVariant(QStringLiteral("CP1"));
            rows.push_back(row + QVariantList{1, QStringLiteral("S1"), 5});
            // The longer layout has 11 fields against the 10 values built so far; one "X" fills
            // the gap so that the row matches the layout being written.
            while (rows.back().size() < c.fields.size())
                rows.back() << QStringLiteral("X");
        }
        const std::unique_ptr<TDbfTable> dbf = OpenDbfFile(WriteDbf(QStringLiteral("m%1.dbf").arg(++round), c.fields, rows));
        ASSERT_TRUE(dbf);
        // The table is put on its first record before the check, since the operation named in the
        // field count text (T1) is found in the record and not in any argument.
        dbf->First();
        // A start value no case expects. The two cases without a difference then prove that the
        // check empties the text, not merely that it left it untouched.
        QString error = QStringLiteral("not run");
        CheckAgainstTemplate(*dbf, 3, error);
        EXPECT_EQ(error, c.error);
    }
}

// --- orders, skipped and known ones ---------------------------------------

TEST_F(DbfOrderImport, GroupsRecordsIntoOrdersByTheTemplatesField)
{
    SetTemplate(1, kSecFields);
    const int descriptor = AddDescriptor(QStringLiteral("T1"), 1, QString());
    // Records 1 and 2 share SEC_ID 10 and make one order with two securities; SEC_ID 20 starts the
    // second order. Three records therefore give two "loaded" lines and the closing line, while
    // progress is reported three times.
    const QString path = WriteDbf(
        QStringLiteral("grouped.dbf"), kSecFields,
        {Head(QStringLiteral("T1"), QStringLiteral("A-1")) + QVariantList{10, QStringLiteral("SEC1"), 5},
         Head(QStringLiteral("T1"), QStringLiteral("A-1")) + QVariantList{10, QStringLiteral("SEC2"), 7.5},
         Head(QStringLiteral("T1"), QStringLiteral("B-1")) + QVariantList{20, QStringLiteral("SEC3"), 1}});
    ASSERT_EQ(Import(path), QString());
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Поручение с кодом операции T1 загружено под номером A-1."),
                                      QStringLiteral("Поручение с кодом операции T1 загружено под номером B-1."),
                                      QStringLiteral("Обработка файла завершена.")}));
    EXPECT_EQ(log.progress, (QStringList{QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("3/3")}));
    EXPECT_EQ(Column(QStringLiteral("select o.contr_d_id || ':' || count(s.doc_id) from orders o "
                                    "join order_sec s on s.doc_id = o.doc_id where o.contr_d_id in ('A-1', 'B-1') "
                                    "group by o.contr_d_id order by 1")),
              QStringLiteral("A-1:2,B-1:1"));
    // Quantities come back with two decimals, so 5 and 7.5 in the file read as 5.00 and 7.50.
    EXPECT_EQ(Column(QStringLiteral("select s.sec_code || '=' || s.quantity from order_sec s join orders o "
                                    "on o.doc_id = s.doc_id where o.contr_d_id = 'A-1' order by 1")),
              QStringLiteral("SEC1=5.00,SEC2=7.50"));
    // Every order carries the descriptor its template was chosen by.
    EXPECT_EQ(Column(QStringLiteral("select distinct order_desc_id from orders where contr_d_id in ('A-1', 'B-1')")),
              QString::number(descriptor));
    // One document per order and not per record: the status follows the control variable set in
    // SetUp, the date follows CREATEDATE.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from documents d join orders o on o.doc_id = d.doc_id "
                                   "where o.contr_d_id in ('A-1', 'B-1') and d.doc_type = 'ORDER' "
                                   "and d.doc_status = 'IMPORT' and d.doc_date = date '2026-12-10'")),
              2);
    // Each new document also leaves exactly one CREATEDOC entry under the test's user; the second
    // record of A-1 must not add another.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from s_change_log c join orders o on o.doc_id = c.doc_id "
                                   "where o.contr_d_id in ('A-1', 'B-1') and c.event_id = 'CREATEDOC' "
                                   "and c.user_id = %1")
                        .arg(userId)),
              2);
}

TEST_F(DbfOrderImport, SkipsOrdersWithoutNumberOrAlreadyHeldAndTransfersRegistration)
{
    SetTemplate(3, kHead);
    const int descriptor = AddDescriptor(QStringLiteral("T3"), 3, QString());
    // T4 shares the template but has its own descriptor, so an order held under T4 differs from a
    // T3 record in its operation only.
    AddDescriptor(QStringLiteral("T4"), 3, QString());
    // Puts an order into the tables without the import, with CP1 as counterparty and no
    // registration. An import record with the same number and counterparty then meets it as a
    // known order.
    const auto held = [&](const QString& number, const QString& operation) {
        const int doc = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id, createdate, contrag_c) values "
                            "(%1, %2, '%3', timestamp '2026-12-10 00:00:00', 'CP1')")
                 .arg(doc)
                 .arg(Scalar(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '%1'")
                                 .arg(operation))
                          .toInt())
                 .arg(number));
        return doc;
    };
    const int same = held(QStringLiteral("H-1"), QStringLiteral("T3"));
    const int retyped = held(QStringLiteral("H-2"), QStringLiteral("T4"));
    const int unregistered = held(QStringLiteral("H-3"), QStringLiteral("T3"));
    // Record 1 has no number and is skipped. H-1 brings registration data, which moves to the held
    // order. H-2 does so too, but its held order is of type T4, so an error line follows the
    // transfer. H-3 brings none and is only warned about. H-1 under CP2 is no known order and is
    // loaded, as is NEW-1.
    const QString path = WriteDbf(QStringLiteral("known.dbf"), kHead,
                                  {Head(QStringLiteral("T3"), QString()),
                                   Head(QStringLiteral("T3"), QStringLiteral("H-1"), QStringLiteral("CP1"),
                                        QDate(2026, 12, 11), QStringLiteral("R-1")),
                                   Head(QStringLiteral("T3"), QStringLiteral("H-2"), QStringLiteral("CP1"),
                                        QDate(2026, 12, 12), QStringLiteral("R-2")),
                                   Head(QStringLiteral("T3"), QStringLiteral("H-3")),
                                   Head(QStringLiteral("T3"), QStringLiteral("H-1"), QStringLiteral("CP2")),
                                   Head(QStringLiteral("T3"), QStringLiteral("NEW-1"))});
    ASSERT_EQ(Import(path), QString());
    // The lines follow the records, and "№ 1" shows that records are counted from 1. H-2 is the
    // only record with two lines.
    EXPECT_EQ(log.lines,
              (QStringList{
                  QStringLiteral("[Ошибка] Отсутствует исходящий номер у поручения, сохраненного в записи № 1 "
                                 "Поручение пропущено."),
                  QStringLiteral("По поручению T3 c номером H-1 регистрационные номера перенесены."),
                  QStringLiteral("По поручению T3 c номером H-2 регистрационные номера перенесены."),
                  QStringLiteral("[Ошибка] У поручения c номером H-2 изменен тип операции!"),
                  QStringLiteral("[Предупреждение] Поручение с номером H-3 уже существует. Поручение пропущено."),
                  QStringLiteral("Поручение с кодом операции T3 загружено под номером H-1."),
                  QStringLiteral("Поручение с кодом операции T3 загружено под номером NEW-1."),
                  QStringLiteral("Обработка файла завершена.")}));
    // The held rows are read by id: H-1 and H-2 now carry the file's registration, H-3 still has
    // neither value, shown as "-".
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || coalesce(reg_n, '-') || ':' || coalesce(reg_dt::date::text, '-') "
                                    "from orders where doc_id in (%1, %2, %3) order by doc_id")
                         .arg(same)
                         .arg(retyped)
                         .arg(unregistered)),
              QStringLiteral("%1:R-1:2026-12-11,%2:R-2:2026-12-12,%3:-:-").arg(same).arg(retyped).arg(unregistered));
    // The held H-1 is excluded by id, which leaves the two orders made here. Sorted by number, H-1
    // with CP2 comes before NEW-1 with CP1, and both carry T3's descriptor.
    EXPECT_EQ(Column(QStringLiteral("select contrag_c || ':' || order_desc_id from orders where contr_d_id in ('H-1', "
                                    "'NEW-1') and doc_id not in (%1) order by contr_d_id")
                         .arg(same)),
              QStringLiteral("CP2:%1,CP1:%1").arg(descriptor));
}

struct NumberCase
{
    const char* name;
    QString state;
    QString number;
    QString line; // empty: imported
};

TEST_F(DbfOrderImport, ChecksTheNumberUnlessImportedDocumentsKeepTheImportStatus)
{
    SetTemplate(3, kHead);
    AddDescriptor(QStringLiteral("T3"), 3, QString());
    // Compared to the last character, including the carriage returns. A slash and a blank are not
    // in the listed set, which is why the first two cases are refused.
    const QString charset = QStringLiteral(
        "\rИсходящий номер документа может содержать только следующие символы: "
        "\r0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n");
    // The length limit is tested on both sides: fifteen characters pass and sixteen do not. The
    // last case breaks both rules at once, with a slash and sixteen characters, and is still
    // loaded because the state is IMPORT.
    const NumberCase cases[] = {
        {"a slash", QStringLiteral("EDIT"), QStringLiteral("AB/1"),
         QStringLiteral("[Ошибка] Поручение № AB/1 не загружено. ") + charset},
        {"a blank", QStringLiteral("EDIT"), QStringLiteral("AB 1"),
         QStringLiteral("[Ошибка] Поручение № AB 1 не загружено. ") + charset},
        {"sixteen characters", QStringLiteral("EDIT"), QStringLiteral("ABCDEFGHIJ123456"),
         QStringLiteral("[Ошибка] Поручение № ABCDEFGHIJ123456 не загружено. \rНомер поручения должен содержать не "
                        "более 15-и символов.")},
        {"fifteen characters", QStringLiteral("EDIT"), QStringLiteral("ABCDEFGHIJ12345"), QString()},
        {"import status takes a slash and sixteen", QStringLiteral("IMPORT"), QStringLiteral("ABCDEFGHIJ/12345"),
         QString()},
    };
    int round = 0;
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetImportState(c.state);
        log.lines.clear();
        // A refused number does not stop the file: the import returns normally, and the refusal
        // shows only as a log line and an order that was not stored.
        ASSERT_EQ(Import(WriteDbf(QStringLiteral("n%1.dbf").arg(++round), kHead, {Head(QStringLiteral("T3"), c.number)})),
                  QString());
        const int stored = Count(QStringLiteral("select count(*) from orders where contr_d_id = '%1'").arg(c.number));
        if (c.line.isEmpty()) {
            EXPECT_EQ(stored, 1);
            EXPECT_EQ(log.lines.first(),
                      QStringLiteral("Поручение с кодом операции T3 загружено под номером %1.").arg(c.number));
        } else {
            EXPECT_EQ(stored, 0);
            EXPECT_EQ(log.lines.first(), c.line);
        }
    }
}

// --- the rows each template adds -------------------------------------------

struct RowsCase
{
    int templateId;
    QStringList fields; // after the head fields
    std::vector<QVariantList> records; // after the head values; each record's number is its order's
    QString rows; // the statement over the orders' documents (:docs), one text per row
    QString expected;
};

// Each case replaces one template with a small layout of its own, imports a few records and reads
// back the rows added for them as text. The descriptors have no body table, so what is compared
// comes from the template's own rule and not from copying into a body.
TEST_F(DbfOrderImport, EachTemplateAddsItsRowsForEveryRecord)
{
    // Each nullable column is wrapped in coalesce, because in SQL joining a text with null gives
    // null and a single empty column would wipe out the whole row's text. Sorting by number and
    // code makes the joined result independent of storage order.
    const QString secRows = QStringLiteral("select coalesce(s.sec_code, '') || '/' || coalesce(s.quantity::text, '') "
                                           "|| '/' || coalesce(s.sec_dir, '') || '/' || coalesce(s.depo_acc_c, '') "
                                           "from order_sec s join orders o on o.doc_id = s.doc_id where :docs "
                                           "order by o.contr_d_id, s.sec_code");
    // Shared by templates 12, 14 and 15, which add one person or firm per record. They differ in
    // f_or_p: template 12 leaves it empty, 14 writes J and 15 writes I.
    const QString anketRows = QStringLiteral("select o.contr_d_id || ':' || a.anket_id || ':' || coalesce(a.name, '') "
                                             "|| ':' || coalesce(a.f_or_p, '') from ankets a join orders o "
                                             "on o.doc_id = a.doc_id where :docs order by o.contr_d_id, a.anket_id");
    // Template 13 has the least obvious numbering. Its requests start at 2: SEC_ID 1 gives request
    // 2 and SEC_ID 2 gives request 3. The third record repeats SEC_ID 1, so it adds no request,
    // and its security is stored under request 3 as number 3. The fourth has no security, account
    // or section and adds no rows. In template 7 a Y record keeps cost and discounts without
    // quantity, an N record the reverse. Template 10 adds a row per filled section, numbered by
    // position: 1 and 3.
    const RowsCase cases[] = {
        {2,
         {QStringLiteral("DEP_ID;F;12;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("AMOUNT;F;15;2"),
          QStringLiteral("DEPO_ACC_C;C;12;0")},
         {{1, QStringLiteral("S1"), 4, QStringLiteral("ACC1")}, {1, QStringLiteral("S2"), 6, QStringLiteral("ACC2")}},
         secRows, QStringLiteral("S1/4.00//ACC1,S2/6.00//ACC2")},
        {8,
         {QStringLiteral("SEC_ID;F;12;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SECURITY_Q;F;15;2"),
          QStringLiteral("SEC_DIR;C;1;0")},
         {{1, QStringLiteral("S1"), 2, QStringLiteral("F")}, {1, QStringLiteral("S2"), 3, QStringLiteral("T")}},
         secRows, QStringLiteral("S1/2.00/F/,S2/3.00/T/")},
        {7,
         {QStringLiteral("PAWN_LIST;C;1;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SECURITY_Q;F;15;2"),
          QStringLiteral("MAX_COST;F;15;2"), QStringLiteral("DISCOUNT_O;F;15;2"), QStringLiteral("DISCOUNT_I;F;15;2")},
         {{QStringLiteral("Y"), QStringLiteral("P1"), 9, 100, 10, 20},
          {QStringLiteral("N"), QStringLiteral("P2"), 5, 100, 10, 20}},
         QStringLiteral("select s.sec_code || '/' || s.sec_dir || '/' || coalesce(s.quantity::text, '-') || '/' || "
                        "coalesce(s.max_cost::text, '-') || '/' || coalesce(s.discount_o::text, '-') || '/' || "
                        "coalesce(s.discount_i::text, '-') from order_sec s join orders o on o.doc_id = s.doc_id "
                        "where :docs order by s.sec_code"),
         QStringLiteral("P1/Y/-/100/10/20,P2/N/5.00/-/-/-")},
        {17,
         {QStringLiteral("SEC_ID;F;12;0"), QStringLiteral("PAWN_LIST;C;1;0"), QStringLiteral("SECURITY_C;C;12;0"),
          QStringLiteral("SECURITY_Q;F;15;2"), QStringLiteral("MAX_COST;F;15;2"), QStringLiteral("DISCOUNT_O;F;15;2"),
          QStringLiteral("DISCOUNT_I;F;15;2")},
         {{1, QStringLiteral("N"), QStringLiteral("P1"), 9, 0, 0, 0}, {1, QStringLiteral("N"), QStringLiteral("P2"), 4, 0, 0, 0}},
         QStringLiteral("select o.contr_d_id || ':' || s.sec_code || '/' || s.sec_dir || '/' || s.quantity "
                        "from order_sec s join orders o on o.doc_id = s.doc_id where :docs order by s.sec_code"),
         QStringLiteral("O1:P1/N/9.00,O1:P2/N/4.00")},
        {10,
         {QStringLiteral("SECTION_1;C;17;0"), QStringLiteral("SECTION_2;C;17;0"), QStringLiteral("SECTION_3;C;17;0"),
          QStringLiteral("SECTION_4;C;17;0"), QStringLiteral("NAME;C;60;0")},
         {{QStringLiteral("A1"), QString(), QStringLiteral("A3"), QString(), QStringLiteral("Anna")}},
         QStringLiteral("select 'sec ' || s.section_code || '/' || s.sec_id from order_sec s join orders o "
                        "on o.doc_id = s.doc_id where :docs union all select 'anket ' || a.anket_id || '/' || a.name "
                        "from ankets a join orders o on o.doc_id = a.doc_id where :docs order by 1"),
         QStringLiteral("anket 1/Anna,sec A1/1,sec A3/3")},
        {12, {QStringLiteral("NAME;C;60;0")}, {{QStringLiteral("Ann")}, {QStringLiteral("Bob")}}, anketRows,
         QStringLiteral("O1:1:Ann:,O2:1:Bob:")},
        {14, {QStringLiteral("NAME;C;60;0")}, {{QStringLiteral("Firm")}}, anketRows, QStringLiteral("O1:1:Firm:J")},
        {15, {QStringLiteral("NAME;C;60;0")}, {{QStringLiteral("Ivan")}}, anketRows, QStringLiteral("O1:1:Ivan:I")},
        {16,
         {QStringLiteral("DEP_ID;F;12;0"), QStringLiteral("NAME;C;60;0"), QStringLiteral("SECTION_CO;C;17;0")},
         {{1, QStringLiteral("Ann"), QStringLiteral("S1")}, {1, QStringLiteral("Bob"), QStringLiteral("S2")},
          {2, QStringLiteral("Cid"), QStringLiteral("S3")}},
         QStringLiteral("select o.contr_d_id || ' anket ' || a.anket_id || '/' || a.name from ankets a join orders o "
                        "on o.doc_id = a.doc_id where :docs union all select o.contr_d_id || ' section ' || "
                        "s.anket_id || '/' || s.section_id || '/' || s.section_co from o90_sections s join orders o "
                        "on o.doc_id = s.doc_id where :docs order by 1"),
         QStringLiteral("O1 anket 1/Ann,O1 anket 2/Bob,O1 section 1/1/S1,O1 section 2/2/S2,O3 anket 1/Cid,"
                        "O3 section 1/1/S3")},
        {13,
         {QStringLiteral("DEP_ID;F;12;0"), QStringLiteral("SEC_ID;F;12;0"), QStringLiteral("SECURITY_C;C;12;0"),
          QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("SECTION_CO;C;17;0"), QStringLiteral("PROP_CURR;C;1;0")},
         {{1, 1, QStringLiteral("SC1"), QStringLiteral("ACC1"), QString(), QStringLiteral("R")},
          {1, 2, QStringLiteral("SC2"), QString(), QString(), QStringLiteral("C")},
          {1, 1, QStringLiteral("SC3"), QString(), QString(), QStringLiteral("R")},
          {2, 5, QString(), QString(), QString(), QStringLiteral("R")}},
         QStringLiteral("select o.contr_d_id || ' req ' || r.pay_req_id || '/' || r.prop_curr from o07_payment_req r "
                        "join orders o on o.doc_id = r.doc_id where :docs union all select o.contr_d_id || ' sec ' || "
                        "s.pay_req_id || '/' || s.pay_req_sec_id || '/' || coalesce(s.security_c, '') from "
                        "o07_pay_req_sec s join orders o on o.doc_id = s.doc_id where :docs order by 1"),
         QStringLiteral("O1 req 2/R,O1 req 3/C,O1 sec 2/2/SC1,O1 sec 3/2/SC2,O1 sec 3/3/SC3")},
    };
    int round = 0;
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.templateId);
        const QString operation = QStringLiteral("R%1").arg(++round);
        // The stored template is overwritten with the case's layout, so file and template match by
        // construction.
        SetTemplate(c.templateId, kHead + c.fields);
        AddDescriptor(operation, c.templateId, QString());
        std::vector<QVector<QVariant>> records;
        int recordNo = 0;
        // The operation doubles as the counterparty. Numbers O1, O2 and so on recur in every case,
        // and an order counts as known by number and counterparty, so a common counterparty would
        // get later cases skipped as already held.
        for (const QVariantList& values : c.records)
            records.push_back(Head(operation, QStringLiteral("O%1").arg(++recordNo), operation) + values);
        // Records of one order share the first record's number.
        const QString group = c.fields.first().section(QLatin1Char(';'), 0, 0);
        // Applies only to layouts whose first own field is a grouping field, found at index 7
        // right after the head. Each record copies from the one before it, so a run takes its
        // first number: template 16 has DEP_ID 1, 1, 2, and O1, O2, O3 become O1, O1, O3. That is
        // why its second order is expected as O3.
        if (group == QLatin1String("SEC_ID") || group == QLatin1String("DEP_ID"))
            for (size_t i = 1; i < records.size(); ++i)
                if (records[i][kHead.size()] == records[i - 1][kHead.size()])
                    records[i][1] = records[i - 1][1];
        log.lines.clear();
        ASSERT_EQ(Import(WriteDbf(QStringLiteral("rows%1.dbf").arg(round), kHead + c.fields, records)), QString())
            << log.lines.join(QLatin1Char('\n')).toStdString();
        // Orders are picked by the case's own operation, as the numbers alone would also match
        // those of earlier cases.
        const QString docs = QStringLiteral("o.order_desc_id in (select order_desc_id from order_descriptors "
                                            "where order_type_id = '%1')")
                                 .arg(operation);
        // replace() changes the string it is called on, so it works on a copy. It fills every
        // :docs, which the union statements contain twice.
        EXPECT_EQ(Column(QString(c.rows).replace(QStringLiteral(":docs"), docs)), c.expected);
    }
}

struct AfterCase
{
    QString body;
    QStringList fields;
    QVariantList values;
    // An SQL expression, put in as the only selected column; b is the body table's row and o the
    // order it belongs to.
    QString row; // over the body row b of the order o
    QString expected;
};

TEST_F(DbfOrderImport, BodyRowsTakeTheirOwnValuesAroundTheCopy)
{
    // In order142 the ten-character SECTION_CO lands in section_code. An empty OPEN_CLOSE is
    // stored in order40 as 0, a given 1 stays. In order70 the body's contr_d_id ends as an empty
    // text, while the order itself keeps B1. In order170 rep_form is 1 without a credit sum and 2
    // with one, such as 12.5.
    const AfterCase cases[] = {
        {QStringLiteral("order142"), {QStringLiteral("SECTION_CO;C;17;0"), QStringLiteral("BASED_ON;C;60;0")},
         {QStringLiteral("SC1"), QStringLiteral("basis")}, QStringLiteral("b.section_code || '/' || b.based_on"),
         QStringLiteral("SC1/basis")},
        {QStringLiteral("order40"), {QStringLiteral("OPEN_CLOSE;C;1;0")}, {QString()},
         QStringLiteral("coalesce(b.open_close::text, 'NULL')"), QStringLiteral("0")},
        {QStringLiteral("order40"), {QStringLiteral("OPEN_CLOSE;C;1;0")}, {QStringLiteral("1")},
         QStringLiteral("coalesce(b.open_close::text, 'NULL')"), QStringLiteral("1")},
        {QStringLiteral("order70"), {QStringLiteral("UNDO_REG_N;C;35;0")}, {QStringLiteral("U-1")},
         QStringLiteral("b.undo_reg_n || '/' || coalesce(b.contr_d_id, 'NULL') || '/' || o.contr_d_id"),
         QStringLiteral("U-1//B1")},
        {QStringLiteral("order170"), {QStringLiteral("SUM_CREDIT;F;15;2")}, {QVariant()},
         QStringLiteral("b.rep_form || '/' || coalesce(b.sum_credit::text, 'NULL')"), QStringLiteral("1/NULL")},
        {QStringLiteral("order170"), {QStringLiteral("SUM_CREDIT;F;15;2")}, {12.5},
         QStringLiteral("b.rep_form || '/' || coalesce(b.sum_credit::text, 'NULL')"), QStringLiteral("2/12.5")},
    };
    int round = 0;
    for (const AfterCase& c : cases) {
        // The round is part of the trace because order40 and order170 each occur twice; it is read
        // before it is raised, so the first case shows 0.
        SCOPED_TRACE(c.body.toStdString() + " " + std::to_string(round));
        const QString operation = QStringLiteral("B%1").arg(++round);
        SetTemplate(3, kHead + c.fields);
        // Here the descriptor names a body table, unlike in the template rows test, so the import
        // also adds a row there and copies the file's matching columns into it.
        AddDescriptor(operation, 3, c.body);
        log.lines.clear();
        ASSERT_EQ(Import(WriteDbf(QStringLiteral("body%1.dbf").arg(round), kHead + c.fields,
                                  {Head(operation, QStringLiteral("B1"), operation) + c.values})),
                  QString())
            << log.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Column(QStringLiteral("select %1 from %2 b join orders o on o.doc_id = b.doc_id where "
                                        "o.order_desc_id in (select order_desc_id from order_descriptors where "
                                        "order_type_id = '%3')")
                             .arg(c.row, c.body, operation)),
                  c.expected);
    }
}

// A DBF column named like one of the import's keys never moves a row: the
// head, its body row and the template's rows stay with the order made from
// the record, whatever document or numbers the file names.
TEST_F(DbfOrderImport, ColumnsNamedLikeTheImportsKeysDoNotMoveTheRows)
{
    // A real document of the same type, so a row moved to it would be stored without complaint and
    // only the comparisons below could tell.
    const int other = AddDocument(QStringLiteral("ORDER"));
    const QStringList fields = kHead + QStringList{QStringLiteral("DOC_ID;F;10;0"), QStringLiteral("ANKET_ID;F;5;0"),
                                                   QStringLiteral("NAME;C;60;0")};
    SetTemplate(12, fields);
    AddDescriptor(QStringLiteral("K12"), 12, QStringLiteral("order142"));
    // Both records name the other document in DOC_ID and carry 7 and 9 as ANKET_ID. The rows must
    // ignore them: each order uses its new document's id, and its anket is number 1.
    const QString path = WriteDbf(QStringLiteral("keys.dbf"), fields,
                                  {Head(QStringLiteral("K12"), QStringLiteral("K-1")) + QVariantList{other, 7, QStringLiteral("Ann")},
                                   Head(QStringLiteral("K12"), QStringLiteral("K-2")) + QVariantList{other, 9, QStringLiteral("Bob")}});
    ASSERT_EQ(Import(path), QString()) << log.lines.join(QLatin1Char('\n')).toStdString();

    // Finds the document by its number and excludes the one the file names, so the expected ids
    // are taken independently of the orders table. A document that was not made gives 0.
    const auto imported = [&](const QString& number) {
        return Count(QStringLiteral("select doc_id from documents where doc_num = '%1' and doc_id <> %2").arg(number).arg(other));
    };
    const int first = imported(QStringLiteral("K-1"));
    const int second = imported(QStringLiteral("K-2"));
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    // One joined row ties all three tables together: if the head, the body row or the anket had
    // gone to another document, the join would lose the row or show a different id.
    EXPECT_EQ(Column(QStringLiteral("select o.contr_d_id || ':' || o.doc_id || ':' || b.doc_id || ':' || a.anket_id "
                                    "|| ':' || a.name from orders o join order142 b on b.doc_id = o.doc_id join ankets a "
                                    "on a.doc_id = o.doc_id where o.contr_d_id in ('K-1', 'K-2') order by 1")),
              QStringLiteral("K-1:%1:%1:1:Ann,K-2:%2:%2:1:Bob").arg(first).arg(second));
    // The counterpart to the join: nothing at all may have been stored under the document the file
    // named.
    for (const char* table : {"orders", "order142", "ankets"})
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where doc_id = %2").arg(QLatin1String(table)).arg(other)), 0)
            << table;
}

// --- the whole file -------------------------------------------------------

TEST_F(DbfOrderImport, AStopRollsEveryOrderBackAndKeepsTheLines)
{
    SetTemplate(3, kHead);
    AddDescriptor(QStringLiteral("T3"), 3, QString());
    // The template is chosen for T3, the first record's operation, and two orders are made before
    // the third record brings Q7. The stop thus comes in the middle of the file, with work already
    // done that has to be undone.
    const QString path = WriteDbf(QStringLiteral("stop.dbf"), kHead,
                                  {Head(QStringLiteral("T3"), QStringLiteral("S-1")),
                                   Head(QStringLiteral("T3"), QStringLiteral("S-2")),
                                   Head(QStringLiteral("Q7"), QStringLiteral("S-3"))});
    const int documents = Count(QStringLiteral("select count(*) from documents"));
    EXPECT_EQ(Import(path), QStringLiteral("Несоответствие кода операции Q7 и формата файла!"));
    // The two lines stay although their orders are gone again, and the closing line is not
    // written. The log tells how far the import came, not what is stored.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Поручение с кодом операции T3 загружено под номером S-1."),
                                      QStringLiteral("Поручение с кодом операции T3 загружено под номером S-2.")}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from orders where contr_d_id like 'S-%'")), 0);
    // Comparing the total also catches documents left behind without an order, which the query on
    // orders would not see.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from documents")), documents);
    // Level 0 shows that the import closed its transaction on the way out, so what the thread does
    // next is not held inside it.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

TEST_F(DbfOrderImport, FilesThatCannotBeTakenStopBeforeAnyOrder)
{
    SetTemplate(3, kHead);
    AddDescriptor(QStringLiteral("T3"), 3, QString());
    EXPECT_EQ(Import(m_dir.write(QStringLiteral("text.dbf"), "not a table")), QStringLiteral("Неверный формат файла!"));
    // mid(1) takes the operation off both the fields and the values, so the rest still line up and
    // the file is readable. Only the absent field can cause the stop.
    EXPECT_EQ(Import(WriteDbf(QStringLiteral("nooperation.dbf"), kHead.mid(1),
                              {Head(QStringLiteral("T3"), QStringLiteral("X-1")).mid(1)})),
              QStringLiteral("Не найдено поле с кодом операции (order_t_id)!"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from orders where contr_d_id = 'X-1'")), 0);
}

TEST_F(DbfOrderImport, ImportsAReadOnlyFileAndStoresApostrophesUnchanged)
{
    SetTemplate(1, kSecFields);
    AddDescriptor(QStringLiteral("T1"), 1, QString());
    // The apostrophe stands in the number, the counterparty and the security code, so it passes
    // through the order's head, its security row and the lookup for known orders. Doubling it in
    // the query's 'O''1' is plain SQL quoting for the single one stored.
    const QString path = WriteDbf(QStringLiteral("readonly.dbf"), kSecFields,
                                  {Head(QStringLiteral("T1"), QStringLiteral("O'1"), QStringLiteral("C'P"))
                                   + QVariantList{1, QStringLiteral("SE'C"), 3}});
    // Only read flags are given, which takes the write permission away before the import opens the
    // file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_EQ(Import(path), QString());
    // The import is expected to make the file writable itself and to leave it so.
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
    EXPECT_EQ(Column(QStringLiteral("select o.contrag_c || '|' || s.sec_code from orders o join order_sec s "
                                    "on s.doc_id = o.doc_id where o.contr_d_id = 'O''1'")),
              QStringLiteral("C'P|SE'C"));
}

// The action protocol window as the document manager's import uses it.
class TProtocolWindow final : public IActionLog
{
public:
    void AddToActionLog(const QString& line, bool showWindow) override
    {
        lines << line;
        // Once set it stays set, so a single line that asked for the window is enough.
        shown = shown || showWindow;
    }
    // Leaves a mark instead of an empty list, so the test sees that clearing took place and, from
    // the mark's position, that it came before the first line.
    void ClearActionLog() override { lines = {QStringLiteral("cleared")}; }
    void CloseActionLog() override {}
    QStringList GetActionLogLines() override { return lines; }
    int ShowExtMessage(const QString&, const QString&, int, bool, bool) override { return 1; }
    // Starts filled, as after an earlier import; the line disappears only if the import clears the
    // protocol.
    QStringList lines{QStringLiteral("an earlier import's line")};
    bool shown = false;
};

TEST_F(DbfOrderImport, TheDocumentManagersImportWritesToTheClearedActionProtocol)
{
    SetTemplate(3, kHead);
    AddDescriptor(QStringLiteral("T3"), 3, QString());
    TProtocolWindow window;
    // Puts the previous log back when the test ends, even if it ends early through an exception.
    // It is declared after the window and so destroyed before it, which means the installed
    // pointer does not outlive the object it points to.
    struct TInstalled
    {
        IActionLog* before;
        ~TInstalled() { SetActionLog(before); }
    } installed{SetActionLog(&window)};
    // The call without a log argument writes to the installed action log. No helper catches a stop
    // here, so an exception would fail the test directly.
    ImportOrdersFromDBF(WriteDbf(QStringLiteral("window.dbf"), kHead, {Head(QStringLiteral("T3"), QStringLiteral("W-1"))}));
    EXPECT_EQ(window.lines, (QStringList{QStringLiteral("cleared"),
                                         QStringLiteral("Поручение с кодом операции T3 загружено под номером W-1."),
                                         QStringLiteral("Обработка файла завершена.")}));
    EXPECT_TRUE(window.shown);
}

} // namespace
