// The template writer over statements and templates of the test's own.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/TemplateTags.h"
#include "xml/docs/Templater.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QFileInfo>

namespace {

class TemplaterTest : public SharedXmlDocsTest
{
protected:
    // Templates of the case (name, text) stored at version 1, then the first
    // expanded over the statement for document 7.
    QString Expand(const QString& sql, const std::vector<std::pair<QString, QString>>& templates,
                   bool emptyValuesNotUnload = false)
    {
        // Counted up before Name is first used, so the statement and all templates of one call
        // share a number, such as T1_SQL and T1_BODY, and a further call in the same test gets
        // names of its own.
        ++m_case;
        AddSql(Name(QStringLiteral("SQL")), sql);
        for (const auto& t : templates) {
            // The templates refer to each other by their short names, which must follow the
            // renaming: "name=IN " becomes "name=T1_IN ". The blank after the name is part of the
            // match, so that IN is not replaced inside a longer name. A reference directly
            // followed by ">" is therefore left as it is.
            QString text = t.second;
            for (const auto& other : templates)
                text.replace(QStringLiteral("name=") + other.first + QLatin1Char(' '),
                             QStringLiteral("name=") + Name(other.first) + QLatin1Char(' '));
            AddTemplate(Name(t.first), QStringLiteral("1"), text);
        }
        TTemplater templater;
        // The document id must be set before the statement is opened, because it is put into the
        // statement's %d, and the version before GetDocument looks for the template.
        templater.SetDocID(7);
        templater.OpenDataSet(Name(QStringLiteral("SQL")));
        templater.SetEmptyValuesNotUnload(emptyValuesNotUnload);
        templater.SetVersion(QStringLiteral("1"));
        // With an empty header name the expanded body alone is returned.
        return templater.GetDocument(Name(templates.front().first), QString());
    }

    // The case's own name of a template or statement.
    QString Name(const QString& base) const { return QStringLiteral("T%1_%2").arg(m_case).arg(base); }

    int m_case = 0;
};

using TemplateList = std::vector<std::pair<QString, QString>>;

TEST_F(TemplaterTest, FieldsAreWrittenByTheirTypes)
{
    // Types are matched without regard to case here. ISODATETIME names its element itself, DtTm
    // for the timestamp and Dt for the date or a null, and ignores tag=when. The number types turn
    // the comma into a dot but leave the blank. With joker=TRUE the value N is written as it is,
    // where the same list alone gives 0. An attribute takes its text from the column in fieldname,
    // while the element keeps its own.
    const struct
    {
        const char* sql;
        const char* body;
        // True leaves out the element of an empty or null value altogether; false writes it empty,
        // as in "<v></v>".
        bool emptyValuesNotUnload;
        const char* result;
    } cases[] = {
        {"select 'a<b&c>'::varchar as v", "<r><#v></r>", false, "<r><v>a&lt;b&amp;c&gt;</v></r>"},
        {"select ''::varchar as v, 'x'::varchar as w", "<r><#v><#w></r>", false, "<r><v></v><w>x</w></r>"},
        {"select ''::varchar as v, 'x'::varchar as w", "<r><#v><#w></r>", true, "<r><w>x</w></r>"},
        {"select null::timestamp as d", "<r><#d type=DATE></r>", false, "<r><d></d></r>"},
        {"select null::timestamp as d", "<r><#d type=DATE></r>", true, "<r></r>"},
        {"select timestamp '2024-03-01 10:20:30' as d", "<r><#d type=date></r>", false, "<r><d>2024-03-01</d></r>"},
        {"select timestamp '2024-03-01 10:20:30' as d", "<r><#d type=DATETIME></r>", false,
         "<r><d>2024-03-01 10:20:30</d></r>"},
        {"select timestamp '2024-03-01 10:20:30' as d", "<r><#d type=ISODATETIME tag=when></r>", false,
         "<r><DtTm>2024-03-01 10:20:30</DtTm></r>"},
        {"select date '2024-03-01' as d", "<r><#d type=ISODATETIME tag=when></r>", false, "<r><Dt>2024-03-01</Dt></r>"},
        {"select null::timestamp as d", "<r><#d type=ISODATETIME></r>", false, "<r><Dt></Dt></r>"},
        {"select '1 500,5'::varchar as n", "<r><#n type=NUMBER><#n type=NUMBER_BCD><#n></r>", false,
         "<r><n>1 500.5</n><n>1 500.5</n><n>1 500,5</n></r>"},
        {"select 'N'::varchar as r", "<r><#r replaceval=1=Y;0=N;=><#r replaceval=1=Y;0=N;= joker=TRUE></r>", false,
         "<r><r>0</r><r>N</r></r>"},
        {"select 'x'::varchar as v", "<r><#V tag=other><#v type=STRING2></r>", false, "<r><other>x</other><v>x</v></r>"},
        {"select 'a\"b&c<'::varchar as c, 'v'::varchar as v", "<r><#v attribute=code fieldname=c></r>", false,
         "<r><v code=\"a&quot;b&amp;c&lt;\">v</v></r>"},
    };
    // Each case is stored and expanded under new names, so no case sees the statement or template
    // of another.
    for (const auto& c : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(c.sql), {{QStringLiteral("BODY"), QString::fromUtf8(c.body)}},
                         c.emptyValuesNotUnload),
                  QString::fromUtf8(c.result))
            << c.sql << " " << c.body;
}

TEST_F(TemplaterTest, BlocksExpandByTheirConditionsAndDirectives)
{
    // Three rows, so that the current row, any row and all rows give different answers.
    const QString rows = QStringLiteral("select * from (values (1, 'O'), (2, 'X'), (3, 'O')) t(a, t) order by a");
    // The rows of each value are scattered, so a group has to gather them. The column k has nulls,
    // and s has both empty texts and a value with an apostrophe, which must survive being
    // compared.
    const QString groups = QStringLiteral(
        "select * from (values (1, 2, 'x', 'd''x'), (2, 1, 'y', ''), (3, 2, 'z', 'd''x'), (4, null, 'w', 'e'), "
        "(5, 1, 'q', 'e'), (6, null, 'u', '')) t(o, k, v, s) order by o");
    // A filter looks at the current row, a criteria at any row: a==3 holds though the first row is
    // current, and the position stays there. A tag without a condition expands once even over no
    // rows. allrecord returns to the first row afterwards. nexttoend moves on one row before its
    // filter is tested and stays there: the second tag reaches row 3, whose t is not X, so it
    // writes nothing; the two after it find no further row, and the last #a writes 3.
    const struct
    {
        QString sql;
        // The first is the body and the others are reached from it. Their references end in a
        // blank, as Expand renames only those.
        TemplateList templates;
        const char* result;
    } cases[] = {
        {rows,
         {{"BODY", "<r><#TEMPLATE name=IN filter=\"t==O\" ><#TEMPLATE name=IN filter=t!=O ></r>"}, {"IN", "<in/>"}},
         "<r><in/></r>"},
        {QStringLiteral("select 1 as a where false"),
         {{"BODY", "<r><#TEMPLATE name=IN criteria=a==1 ><#TEMPLATE name=IN ></r>"}, {"IN", "<in/>"}},
         "<r><in/></r>"},
        {rows, {{"BODY", "<r><#TEMPLATE name=IN criteria=a==3 ><#a></r>"}, {"IN", "<in/>"}}, "<r><in/><a>1</a></r>"},
        {rows,
         {{"BODY", "<r><#TEMPLATE name=ROW allrecord=true filter=t==O ><#a></r>"}, {"ROW", "<x><#a></x>"}},
         "<r><x><a>1</a></x><x><a>3</a></x><a>1</a></r>"},
        {rows,
         {{"BODY", "<r><#a><#TEMPLATE name=ROW nexttoend=TRUE ><#TEMPLATE name=ROW nexttoend=TRUE filter=t==X >"
                   "<#TEMPLATE name=ROW nexttoend=TRUE ><#TEMPLATE name=ROW nexttoend=TRUE ><#a></r>"},
          {"ROW", "<x><#a></x>"}},
         "<r><a>1</a><x><a>2</a></x><a>3</a></r>"},
        // One expansion per distinct value in the order of first occurrence, each over the rows of its value;
        // an empty value is the rows without one.
        {groups,
         {{"BODY", "<r><#TEMPLATE name=GRP group=k ><#o></r>"},
          {"GRP", "<g k=\"\"><#k><#TEMPLATE name=ROW allrecord=TRUE ></g>"},
          {"ROW", "<#v>"}},
         "<r><g k=\"\"><k>2</k><v>x</v><v>z</v></g><g k=\"\"><k>1</k><v>y</v><v>q</v></g>"
         "<g k=\"\"><k></k><v>w</v><v>u</v></g><o>1</o></r>"},
        {groups,
         {{"BODY", "<r><#TEMPLATE name=GRP group=s filter=k!=1 ></r>"},
          {"GRP", "<g><#s><#TEMPLATE name=ROW allrecord=TRUE ></g>"},
          {"ROW", "<#v>"}},
         "<r><g><s>d'x</s><v>x</v><v>z</v></g><g><s>e</s><v>w</v><v>q</v></g><g><s></s><v>y</v><v>u</v></g></r>"},
        // A group inside a group keeps to the rows of the outer one.
        {groups,
         {{"BODY", "<r><#TEMPLATE name=OUT group=s ></r>"},
          {"OUT", "<s><#TEMPLATE name=IN group=k ></s>"},
          {"IN", "<k><#k></k>"}},
         "<r><s><k><k>2</k></k></s><s><k><k>1</k></k><k><k></k></k></s><s><k><k></k></k><k><k>1</k></k></s></r>"},
    };
    // With group=s and filter=k!=1, the filter picks the rows from which the group values are
    // gathered, not the rows of a group. Rows 1, 3, 4 and 6 pass and give d'x, e and the empty
    // text in that order, although the empty text first occurs in row 2. Each group then covers
    // all rows of its value, so y and q appear although their k is 1.
    for (const auto& c : cases) {
        TemplateList templates;
        for (const auto& t : c.templates)
            templates.emplace_back(t.first, t.second);
        EXPECT_EQ(Expand(c.sql, templates), QString::fromUtf8(c.result)) << c.templates.front().second.toStdString();
    }
}

TEST_F(TemplaterTest, FailuresNameWhatIsMissingOrWrong)
{
    // A missing column is an error even with skip=TRUE. The two wrong conditions are reported
    // before the template X is looked for, which is not stored either. NO_SUCH is followed
    // directly by ">", so Expand leaves its name alone and the message shows it unchanged.
    const struct
    {
        const char* sql;
        const char* body;
        const char* error;
    } cases[] = {
        {"select 1 as a", "<r><#nope></r>", "При выгрузке документа не найдено поле <nope>"},
        {"select 1 as a", "<r><#nope skip=TRUE></r>", "При выгрузке документа не найдено поле <nope>"},
        {"select 1 as a", "<r><#TEMPLATE name=X filter=abc></r>", "Неправильный формат строки filter|criteria \"abc\""},
        {"select 1 as a", "<r><#TEMPLATE name=X criteria=\"a = 1\"></r>",
         "Неправильный формат строки filter|criteria \"a = 1\""},
        {"select 1 as a", "<r><#TEMPLATE name=NO_SUCH></r>", "Не найден шаблон <NO_SUCH>, версия 1"},
        {"select '5'::varchar as r", "<r><#r replaceval=1=Y;0=N;=></r>",
         "Несоответствие значения. GetReplaceVal(\"1=Y;0=N;=\", 5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Expand(QString::fromUtf8(c.sql), {{QStringLiteral("BODY"), QString::fromUtf8(c.body)}}); }),
                  QString::fromUtf8(c.error))
            << c.body;
    // A writer of its own, as an unknown statement fails already in OpenDataSet. The missing
    // template is then reported with the version asked for, although no rows are open.
    TTemplater templater;
    EXPECT_EQ(ErrorOf<ELoadOrder>([&] { templater.OpenDataSet(QStringLiteral("NO_SUCH")); }),
              QStringLiteral("Не найден sql_id - NO_SUCH"));
    templater.SetVersion(QStringLiteral("3"));
    EXPECT_EQ(ErrorOf<ELoadOrder>([&] { templater.GetDocument(QStringLiteral("NO_SUCH"), QString()); }),
              QStringLiteral("Не найден шаблон <NO_SUCH>, версия 3"));
}

TEST_F(TemplaterTest, TheHeaderTakesTheVersionAsAnIntegerAndTheBody)
{
    AddSql(QStringLiteral("T_HSQL"), QStringLiteral("select %d as id"));
    // The %d takes the version and the %s the expanded body, while #id is filled from the same
    // rows as the body.
    AddTemplate(QStringLiteral("T_HEAD"), QStringLiteral("1"), QStringLiteral("<h v=\"%d\"><#id>%s</h>"));
    AddTemplate(QStringLiteral("T_HBODY"), QStringLiteral("1"), QStringLiteral("<b><#id></b>"));
    TTemplater templater;
    templater.SetDocID(5);
    templater.OpenDataSet(QStringLiteral("T_HSQL"));
    // Both templates are stored at version 1 only. Version 2 still finds them, and the header
    // shows the version asked for, not the stored one.
    templater.SetVersion(QStringLiteral("2"));
    EXPECT_EQ(templater.GetDocument(QStringLiteral("T_HBODY"), QStringLiteral("T_HEAD")),
              QStringLiteral("<h v=\"2\"><id>5</id><b><id>5</id></b></h>"));
    // The templates are still found for 2.5, but the header's %d needs an integer, so the
    // conversion fails instead of the version being rounded.
    templater.SetVersion(QStringLiteral("2.5"));
    EXPECT_EQ(ErrorOf<EConvertError>([&] { templater.GetDocument(QStringLiteral("T_HBODY"), QStringLiteral("T_HEAD")); }),
              QStringLiteral("'2.5' is not a valid integer value"));
}

TEST_F(TemplaterTest, StatementsTakeTheSignerWithApostrophesDoubled)
{
    // The statement puts the name between apostrophes, where a single one would end the literal.
    // Doubled on insertion, it reaches the database as 'O''Neil' and is read back as O'Neil.
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("O'Neil"));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Глава"));
    // This statement gets the signer without SetInsertSigner; the one below, whose columns have
    // other names, is opened only after it has been switched on. In both, the two texts come
    // before the document id.
    AddSql(QStringLiteral("T_SIGN"), QStringLiteral("select '%s'::varchar as sign_fio, '%s'::varchar as sign_pos, %d as id"));
    AddSql(QStringLiteral("T_PLAIN"), QStringLiteral("select '%s'::varchar as fio, '%s'::varchar as pos, %d as id"));
    AddTemplate(QStringLiteral("T_SIGNED"), QStringLiteral("1"), QStringLiteral("<r><#sign_fio><#sign_pos><#id></r>"));
    TTemplater templater;
    templater.SetDocID(9);
    templater.SetVersion(QStringLiteral("1"));
    templater.OpenDataSet(QStringLiteral("T_SIGN"));
    EXPECT_EQ(templater.GetDocument(QStringLiteral("T_SIGNED"), QString()),
              QStringLiteral("<r><sign_fio>O'Neil</sign_fio><sign_pos>Глава</sign_pos><id>9</id></r>"));
    // Must be set before OpenDataSet, since that is where the statement's text is filled in.
    templater.SetInsertSigner(true);
    templater.OpenDataSet(QStringLiteral("T_PLAIN"));
    // Read straight from the open rows, without a template between.
    EXPECT_EQ(templater.Fds().FBNS(QStringLiteral("fio")), QStringLiteral("O'Neil"));
    EXPECT_EQ(templater.Fds().FBNI(QStringLiteral("id")), 9);
}

TEST_F(TemplaterTest, ATemplateThatNamesAStatementReplacesTheRows)
{
    AddSql(QStringLiteral("T_FIRST"), QStringLiteral("select 1 as a"));
    AddSql(QStringLiteral("T_SECOND"), QStringLiteral("select 2 as b"));
    // #a is read from T_FIRST. T_INNER names T_SECOND, whose rows take the place of the first ones
    // and stay after the inner template ends: the last #b is found only because of that, and a
    // second #a at that point would have no column.
    AddTemplate(QStringLiteral("T_OUTER"), QStringLiteral("1"), QStringLiteral("<r><#a><#TEMPLATE name=T_INNER><#b></r>"));
    AddTemplate(QStringLiteral("T_INNER"), QStringLiteral("1"), QStringLiteral("<i><#b></i>"), QStringLiteral("T_SECOND"));
    TTemplater templater;
    templater.SetVersion(QStringLiteral("1"));
    templater.OpenDataSet(QStringLiteral("T_FIRST"));
    EXPECT_EQ(templater.GetDocument(QStringLiteral("T_OUTER"), QString()), QStringLiteral("<r><a>1</a><i><b>2</b></i><b>2</b></r>"));
}

TEST_F(TemplaterTest, VersionsAreComparedAsNumbersInBothDirections)
{
    // Compared as text, "10" would come before "9". As numbers, the highest stored version not
    // above the one asked for is taken, so 9.5 gives 9 and 11 gives 10. FRD is no number and is
    // found by its own name.
    AddTemplate(QStringLiteral("T_VER"), QStringLiteral("9"), QStringLiteral("<nine/>"), {}, 1);
    AddTemplate(QStringLiteral("T_VER"), QStringLiteral("10"), QStringLiteral("<ten/>"), {}, 2);
    AddTemplate(QStringLiteral("T_VER"), QStringLiteral("FRD"), QStringLiteral("<frd/>"), {}, 3);
    TTemplater templater;
    const struct
    {
        const char* asked;
        const char* text;
    } cases[] = {{"9", "<nine/>"}, {"9.5", "<nine/>"}, {"10", "<ten/>"}, {"11", "<ten/>"}, {"FRD", "<frd/>"}};
    for (const auto& c : cases) {
        // The writer and the free function look templates up separately and have to agree. The
        // second is asked in lower case, as names are found without regard to case.
        EXPECT_EQ(templater._GetTemplateStr(QStringLiteral("T_VER"), QString::fromUtf8(c.asked)), QString::fromUtf8(c.text))
            << c.asked;
        EXPECT_EQ(GetXmlTemplateText(QStringLiteral("t_ver"), QString::fromUtf8(c.asked)), QString::fromUtf8(c.text))
            << c.asked;
    }
    // 8 lies below each stored number, and there is no falling back to a higher version.
    EXPECT_EQ(ErrorOf<ELoadOrder>([] { GetXmlTemplateText(QStringLiteral("T_VER"), QStringLiteral("8")); }),
              QStringLiteral("Не найден шаблон <T_VER>, версия 8"));
    const int id = AddTemplate(QStringLiteral("T_BYID"), QStringLiteral("1"), QStringLiteral("<by-id/>"));
    EXPECT_EQ(GetXmlTemplateById(id), QStringLiteral("<by-id/>"));
    EXPECT_EQ(ErrorOf<ELoadOrder>([] { GetXmlTemplateById(-5); }), QStringLiteral("Не найден шаблон xml_template_id = -5"));
}

TEST_F(TemplaterTest, ATemplateNotWrittenIsRefusedWhereItIsUsedAndAnEmptyOneMayOnlyNameAFormat)
{
    // The marker is recognised with line breaks around it. The name is in mixed case so that the
    // message shows which spelling it uses.
    AddTemplate(QStringLiteral("T_Unwritten"), QStringLiteral("3"), QStringLiteral("\r\n@NOT_WRITTEN_YET@\r\n"));
    const int empty = AddTemplate(QStringLiteral("T_EMPTY"), QStringLiteral("1"), QString());
    // The message gives the name and version as stored, not as asked for: T_UNWRITTEN at 3 and
    // t_unwritten at 4 both lead to T_Unwritten, version 3.
    const QString unwritten =
        QStringLiteral("Текст «T_Unwritten» (шаблон в xml_templates, версия 3) в этой сборке ещё не написан");
    TTemplater templater;
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { templater._GetTemplateStr(QStringLiteral("T_UNWRITTEN"), QStringLiteral("3")); }),
              unwritten);
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([] { GetXmlTemplateText(QStringLiteral("t_unwritten"), QStringLiteral("4")); }),
              unwritten);
    // By default an empty text counts as not written. A caller for whom empty is a proper answer
    // has to say so with NoText, as below.
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { GetXmlTemplateById(empty); }),
              QStringLiteral("Текст «T_EMPTY» (шаблон в xml_templates, версия 1) в этой сборке ещё не написан"));
    EXPECT_EQ(GetXmlTemplateById(empty, TStoredTextEmpty::NoText), QString());
}

TEST_F(TemplaterTest, AFileIsWrittenInItsDeclaredEncodingAndReadsBackAsWritten)
{
    // One value with the characters that need escaping, one in Cyrillic to show the encoding, and
    // one empty.
    AddSql(QStringLiteral("T_FILE"), QStringLiteral("select 'a<b & \"c\"'::varchar as v, 'Ёж'::varchar as w, ''::varchar as e"));
    AddTemplate(QStringLiteral("T_DOC"), QStringLiteral("1"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><r><#v attribute=a fieldname=v><#w><#e></r>"));
    const QString file = m_dir.file(QStringLiteral("doc.xml"));
    SaveDocByTemplate(1, QStringLiteral("T_FILE"), QStringLiteral("T_DOC"), QStringLiteral("1"), file, true, QString(), false);
    // Quotes are escaped in the attribute but left alone in the element's text. The empty column e
    // leaves no element at all.
    EXPECT_EQ(Body(file), QStringLiteral("<r><v a=\"a&lt;b &amp; &quot;c&quot;\">a&lt;b &amp; \"c\"</v><w>Ёж</w></r>"));
    // A8 and E6 are the Windows-1251 codes of the two letters. In UTF-8 each would take two bytes,
    // so this shows that the file follows its declaration.
    EXPECT_TRUE(ReadFile(file).contains(QByteArray("<w>\xA8\xE6</w>")));

    TOrderLoader loader;
    loader.XMLDoc().LoadFromFile(file);
    TImportedFieldsList fields;
    // The template has four tags and the result is 4, but the list gets only three fields, because
    // the file has no element e.
    EXPECT_EQ(loader.ReadFields(loader.XMLDoc().Root(), QStringLiteral("<r><#v><#v attribute=a fieldname=x><#w><#e></r>"),
                                fields),
              4);
    // Ends the test before a missing field is read by its index.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->Value.toString(), QStringLiteral("a<b & \"c\""));
    EXPECT_EQ(fields[1]->Value.toString(), QStringLiteral("a<b & \"c\""));
    // The field takes its name from fieldname, although its value came from the attribute a.
    EXPECT_EQ(fields[1]->Name, QStringLiteral("x"));
    EXPECT_EQ(fields[2]->Value.toString(), QStringLiteral("Ёж"));

    // An expansion that is not XML writes nothing.
    AddTemplate(QStringLiteral("T_BROKEN"), QStringLiteral("1"), QStringLiteral("<r><#w></s>"));
    // The root is opened as r and closed as s. The file is looked for as well, because the
    // exception alone would not show that nothing was left behind.
    const QString broken = m_dir.file(QStringLiteral("broken.xml"));
    EXPECT_THROW(SaveDocByTemplate(1, QStringLiteral("T_FILE"), QStringLiteral("T_BROKEN"), QStringLiteral("1"), broken,
                                   false, QString(), false),
                 Exception);
    EXPECT_FALSE(QFileInfo::exists(broken));
}

} // namespace

namespace {

TEST_F(TemplaterTest, EveryTemplateTheChainStoresScansWithoutATagError)
{
    // Leaves out rows whose whole text is empty or one of the placeholder words, since they hold
    // no tags to scan. A null counts as empty.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select xml_template_name, xml_template_version, xml_template from xml_templates "
                       "where coalesce(xml_template, '') not in ('', '@NOT_WRITTEN_YET@', 'doc_unloader', 'null')"),
        {});
    int scanned = 0;
    size_t tags = 0;
    for (rows->First(); !rows->Eof(); rows->Next(), ++scanned) {
        const QString name = rows->FBNS(QStringLiteral("xml_template_name"));
        // A failing template does not end the loop: its error is reported with its name and
        // version and the scan goes on, so one run shows all bad templates. Its tags are not added
        // to the total.
        const QString error = ErrorOf<ETemplateTagError>(
            [&] { tags += ScanTemplateTags(rows->FieldByName(QStringLiteral("xml_template")).AsString()).size(); });
        EXPECT_EQ(error, QStringLiteral("(no error)")) << name.toStdString() << " " << rows->FBNI(QStringLiteral("xml_template_version"));
    }
    // Without these lower bounds the test would pass over an empty table, or over texts in which
    // the scanner finds no tags.
    EXPECT_GT(scanned, 200);
    EXPECT_GT(tags, 2000u);
}

} // namespace
