// Reading a document's body by its stored template.

#include "XmlDocsTestSupport.h"

#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlTemplateStore.h"

namespace {

// The tests feed small XML texts and templates to the order loader and then read the database
// tables to see which rows, keys and values came out. A template's tags name the elements to read
// and the columns they fill, and a TEMPLATE tag hands nested or neighbouring elements to a further
// template with its own table and key. The document id and the version must be set on the loader
// before a block is read, and the templates must be stored before they are fetched by name.
// Failing input is checked by the full text of the error and by the row counts that must not
// change.
class OrderLoaderTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp, so without
        // this check the lines below would go on to use a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows read by the tests are found by this document's id, which keeps them apart from
        // other documents' rows.
        doc = AddDocument(QStringLiteral("ORDER"));
        loader.SetDocId(doc);
        loader.SetVersion(QStringLiteral("1"));
    }

    // Stores the templates (name, text) at version 1, then reads the file's
    // element at the path by the first into the table.
    void Load(const QString& xml, const std::vector<std::pair<QString, QString>>& templates, const QString& table,
              bool insert = true, const QString& path = {}, const QString& docIdName = {}, const QString& key = {})
    {
        // All templates go in before the reading starts, because the first one may call the others
        // by name. The list must not be empty, as its first entry is the one applied.
        for (const auto& t : templates)
            AddTemplate(t.first, QStringLiteral("1"), t.second);
        loader.XMLDoc().LoadFromString(xml);
        xmlNodePtr node = loader.XMLDoc().Root();
        // Without a path the block is read from the root element.
        if (!path.isEmpty())
            node = loader.XMLDoc().NodeByName(node, path);
        loader.LoadBlock(node, GetXmlTemplateText(templates.front().first, QStringLiteral("1")), table, insert, {}, key,
                         {}, false, {}, docIdName);
    }

    int doc = 0;
    // GoogleTest builds a new fixture object for each test, so keys, loading kind and document
    // text do not carry over from one test to another.
    TOrderLoader loader;
};

// The person's document as a template with the cases the tests need: plain columns, columns with a
// default, a date, and a text cut to five characters by STRING5.
const QString kPersonDoc = QStringLiteral("<pd><#doc_num><#doc_ser default=S0><#doc_place default=P0>"
                                          "<#doc_date type=DATE><#org type=STRING5></pd>");

TEST_F(OrderLoaderTest, AnAbsentElementIsLeftOutAndAPresentEmptyOneTakesItsDefault)
{
    // The source has no doc_num and no doc_place, an empty doc_ser, and an org of eleven letters.
    // doc_place stays null although it has the default P0, since a default applies to an element
    // that is present but empty: doc_ser becomes S0. "Организация" is cut to "Орган".
    Load(QStringLiteral("<pd><doc_ser></doc_ser><doc_date>2024-03-05</doc_date><org>Организация</org></pd>"),
         {{QStringLiteral("T_PD"), kPersonDoc}}, QStringLiteral("person_reg_docs"), true, {}, QStringLiteral("person_id"),
         QStringLiteral("person_reg_doc_id"));
    // The coalesce calls make nulls visible; concat_ws would otherwise drop them and shift the
    // later values.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', person_id, coalesce(doc_num, '<null>'), doc_ser, "
                                    "coalesce(doc_place, '<null>'), to_char(doc_date, 'YYYY-MM-DD'), org) "
                                    "from person_reg_docs where person_id = %1")
                         .arg(doc)),
              QStringLiteral("%1|<null>|S0|<null>|2024-03-05|Орган").arg(doc));
}

TEST_F(OrderLoaderTest, SiblingBlocksAreTheFollowingSiblingsNotTheChildren)
{
    // The outer template is applied to the element a, whose own child pd must be passed over. The
    // two pd elements after it are taken, the unrelated x between them does not end the search,
    // and their keys run 1 and 2. docidname has the document id stored in person_id.
    Load(QStringLiteral("<root><a><pd><doc_num>child</doc_num></pd></a><pd><doc_num>s1</doc_num></pd><x/>"
                        "<pd><doc_num>s2</doc_num></pd></root>"),
         {{QStringLiteral("T_A"), QStringLiteral("<a><#TEMPLATE name=T_PD table=person_reg_docs node=pd "
                                                 "relationship=SIBLING key=person_reg_doc_id docidname=person_id></a>")},
          {QStringLiteral("T_PD"), kPersonDoc}},
         QStringLiteral("person_reg_docs"), false, QStringLiteral("a"));
    EXPECT_EQ(Column(QStringLiteral("select person_reg_doc_id || ':' || doc_num from person_reg_docs "
                                    "where person_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("1:s1,2:s2"));
}

TEST_F(OrderLoaderTest, KeysWithoutCounterStartAgainForEachEnclosingElement)
{
    // The counter is set far from the expected keys: a key drawn from it would show up as a number
    // near 700 and not as 1 or 2.
    Exec(QStringLiteral("update s_counters set counter_value = 700 where counter_id = 'person_reg_doc_id'"));
    // Requests are numbered within the list and sections within their request, so the second
    // request's section starts at 1 again and gives 2.1:2a. allkeys=TRUE has the section rows
    // carry the enclosing pay_req_id besides their own key.
    Load(QStringLiteral("<req_list><req><prop_curr>C</prop_curr><sec><section_co>1a</section_co></sec>"
                        "<sec><section_co>1b</section_co></sec></req><req><prop_curr>D</prop_curr>"
                        "<sec><section_co>2a</section_co></sec></req></req_list>"),
         {{QStringLiteral("T_LIST"), QStringLiteral("<req_list><#TEMPLATE name=T_REQ table=o07_payment_req node=req "
                                                    "relationship=CHILD key=pay_req_id></req_list>")},
          {QStringLiteral("T_REQ"), QStringLiteral("<req><#prop_curr><#TEMPLATE name=T_SEC table=o07_pay_req_sec "
                                                   "node=sec relationship=CHILD key=pay_req_sec_id allkeys=TRUE></req>")},
          {QStringLiteral("T_SEC"), QStringLiteral("<sec><#section_co></sec>")}},
         QStringLiteral("o07_payment_req"), false);
    EXPECT_EQ(Column(QStringLiteral("select pay_req_id || prop_curr from o07_payment_req where doc_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("1C,2D"));
    EXPECT_EQ(Column(QStringLiteral("select pay_req_id || '.' || pay_req_sec_id || ':' || section_co from o07_pay_req_sec "
                                    "where doc_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("1.1:1a,1.2:1b,2.1:2a"));
    // The keys of the enclosing elements must be gone once the block is read, or they would be
    // added to the rows of a later block.
    EXPECT_TRUE(loader.Keys().empty());
}

TEST_F(OrderLoaderTest, FailuresNameTheTagAndTheAttributeTheyCameFrom)
{
    // Each case is a source, a template and the exact error. A value of seven characters in a
    // column of four is reported with tag, column, text and limit, and with the attribute as well
    // when it was read from one. The last case has a root element that differs from the
    // template's.
    const struct
    {
        const char* xml;
        const char* tpl;
        const char* error;
    } cases[] = {
        {"<pd><person_type>TOOLONG</person_type></pd>", "<pd><#person_type></pd>",
         "Тег: person_type\r\nОшибка: Превышена максимальная длина строки.\r\nИмя поля: person_type\r\n"
         "Строка: TOOLONG\r\nМаксимальная длина: 4"},
        {"<pd><kind code=\"TOOLONG\">x</kind></pd>", "<pd><#kind attribute=code fieldname=person_type></pd>",
         "Тег: kind\r\nАтрибут: code\r\nОшибка: Превышена максимальная длина строки.\r\nИмя поля: person_type\r\n"
         "Строка: TOOLONG\r\nМаксимальная длина: 4"},
        {"<pd><nope>1</nope></pd>", "<pd><#nope></pd>",
         "Тег: nope\r\nОшибка: Поле с именем \"nope\" в таблице не найдено"},
        {"<pd><doc_num>1); delete from orders; --</doc_num></pd>", "<pd><#doc_num type=NUMBER></pd>",
         "Тег: doc_num\r\nОшибка: Неправильный формат числа [1); delete from orders; --]. "
         "Неверное или слишком большое число"},
        {"<pd><doc_num>2024-03-01</doc_num></pd>", "<pd><#doc_num tag=doc_num type=ISODATETIME></pd>",
         "Тег: doc_num\r\nОшибка: Тип тега <ISODATETIME> не опознан, невозможно преобразовать значение <2024-03-01>"},
        {"<pd><doc_num>5</doc_num></pd>", "<pd><#doc_num replaceval=1=Y;0=N;=></pd>",
         "Несоответствие значения. GetReplaceVal(\"1=Y;0=N;=\", 5)"},
        {"<pd><doc_num>1</doc_num></pd>", "<pd><#TEMPLATE name=NO_SUCH></pd>",
         "Не найден шаблон <NO_SUCH>, версия 1"},
        {"<other><doc_num>1</doc_num></other>", "<pd><#doc_num></pd>",
         "В загружаемом документе ожидался блок [pd], а получен [other].\rВозможно следует изменить порядок блоков в "
         "xml файле, чтобы он соответствовал формату."},
    };
    // Taken before the cases because one source text contains a delete on orders; the count
    // afterwards shows that the text was not run as a statement.
    const int orders = Scalar(QStringLiteral("select count(*) from orders")).toInt();
    int no = 0;
    for (const auto& c : cases) {
        // The templates are stored by name and version, so each case needs a name of its own.
        const QString name = QStringLiteral("T_FAIL%1").arg(++no);
        EXPECT_EQ(ErrorOf([&] {
                      Load(QString::fromUtf8(c.xml), {{name, QString::fromUtf8(c.tpl)}}, QStringLiteral("person_reg_docs"),
                           true, {}, QStringLiteral("person_id"));
                  }),
                  QString::fromUtf8(c.error))
            << c.xml;
    }
    // None of the failed loads may leave a row, not even one with the key and nothing else.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from person_reg_docs")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from orders")).toInt(), orders);

    AddTemplate(QStringLiteral("T_ABSENT"), QStringLiteral("1"), QStringLiteral("<pd><#doc_num></pd>"));
    // There is no source node here, so the element named in the message can come only from the
    // template.
    EXPECT_EQ(ErrorOf<ELoadOrder>([&] {
                  loader.LoadBlock(nullptr, GetXmlTemplateText(QStringLiteral("T_ABSENT"), QStringLiteral("1")),
                                   QStringLiteral("person_reg_docs"), true, {}, {}, {}, false, {}, {});
              }),
              QStringLiteral("Неправильный формат документа - нет элемента <pd>"));
    // Tables and id columns that the catalogue lacks never reach a statement.
    loader.XMLDoc().LoadFromString(QStringLiteral("<pd>text<doc_num>1</doc_num></pd>"));
    // The template's column does not exist either, yet the message is about the table: its name is
    // checked before the columns are looked up.
    EXPECT_EQ(ErrorOf([&] {
                  loader.LoadBlock(loader.XMLDoc().Root(), QStringLiteral("<pd><#absent></pd>"),
                                   QStringLiteral("person_reg_docs;drop table orders"), true, {}, {}, {}, false, {}, {});
              }),
              QStringLiteral("Недопустимое имя таблицы «person_reg_docs;drop table orders»"));
    // The column name in a filter is the part before "==", here x"y. It is looked up in the table
    // like a template's column, and the quotation mark appears unchanged in the message.
    EXPECT_EQ(ErrorOf([&] {
                  loader.LoadBlock(loader.XMLDoc().Root(), QStringLiteral("<pd><#doc_num></pd>"),
                                   QStringLiteral("person_reg_docs"), true, QStringLiteral("x\"y==1"), {}, {}, false, {},
                                   QStringLiteral("person_id"));
              }),
              QStringLiteral("Поле с именем \"x\"y\" в таблице не найдено"));
}

TEST_F(OrderLoaderTest, TheRowIdComesFromTheLoadingKind)
{
    loader.XMLDoc().LoadFromString(QStringLiteral("<pd><doc_num>1</doc_num></pd>"));
    const QString tpl = QStringLiteral("<pd><#doc_num></pd>");
    // For this kind and the next one the load fails while the row's id is being determined, and
    // the differing messages show which branch was taken. Neither attempt may store anything, as
    // the last query reads the whole table.
    loader.SetLoadingDocType(ldtPARTADOrder);
    EXPECT_EQ(ErrorOf([&] { loader.LoadBlock(loader.XMLDoc().Root(), tpl, QStringLiteral("person_reg_docs"), true, {}, {}, {}, false, {}, QStringLiteral("person_id")); }),
              QStringLiteral("GetID"));
    loader.SetLoadingDocType(ldtRepozit2);
    EXPECT_EQ(ErrorOf([&] { loader.LoadBlock(loader.XMLDoc().Root(), tpl, QStringLiteral("person_reg_docs"), true, {}, {}, {}, false, {}, QStringLiteral("person_id")); }),
              QStringLiteral("GetID Other"));
    loader.SetLoadingDocType(ldtTranzit);
    // With the transit kind the row gets this id, 4242, and not the id given to the loader in
    // SetUp.
    loader.SetTranzitDocId(4242);
    // On an insert the "==" part of the filter supplies a value, so person_type becomes T, while
    // the "!=" part supplies none and doc_ser stays null.
    loader.LoadBlock(loader.XMLDoc().Root(), tpl, QStringLiteral("person_reg_docs"), true, QStringLiteral("person_type==T;doc_ser!=x"),
                     QStringLiteral("person_reg_doc_id"), {}, false, {}, QStringLiteral("person_id"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', person_reg_doc_id, person_id, person_type, doc_num, "
                                    "coalesce(doc_ser, '<null>')) from person_reg_docs")),
              QStringLiteral("1|4242|T|1|<null>"));
}

TEST_F(OrderLoaderTest, AnUpdateWritesTheDocumentsRowRestrictedByFilterAndKeys)
{
    Exec(QStringLiteral("insert into o07_payment_req (doc_id, pay_req_id, prop_curr, bank_name) values "
                        "(%1, 1, 'C', 'old'), (%1, 2, 'D', 'old'), (%1, 3, 'C', 'old')")
             .arg(doc));
    loader.XMLDoc().LoadFromString(QStringLiteral("<b><bank_name>new</bank_name></b>"));
    // On an update the "==" part narrows the rows and the "!=" part does not. Rows 1 and 3 have
    // prop_curr C and get the new name, row 1 included although the filter also says
    // pay_req_id!=1; row 2 with D keeps the old one.
    loader.LoadBlock(loader.XMLDoc().Root(), QStringLiteral("<b><#bank_name></b>"), QStringLiteral("o07_payment_req"),
                     false, QStringLiteral("prop_curr==C;pay_req_id!=1"), {}, {}, false, {}, {});
    EXPECT_EQ(Column(QStringLiteral("select pay_req_id || bank_name from o07_payment_req where doc_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("1new,2old,3new"));
}

TEST_F(OrderLoaderTest, JokerRulesBindTheTextsTheyTake)
{
    // The rules change rows that already exist, so the sections and the additional parameters must
    // be stored before the source is read.
    Exec(QStringLiteral("insert into o90_sections (doc_id, section_id, change) values (%1, 1, '1'), (%1, 2, '2')").arg(doc));
    // In SQL the doubled apostrophe stands for one, so the code is P'1. Codes and values with
    // apostrophes would break a statement that had them pasted into its text.
    Exec(QStringLiteral("insert into order35_add_param (code, item_name, f_active, param_type, f_multi, "
                        "f_check_swift_symb) values ('P''1', 'Имя', '1', '1', '0', '0')"));
    // Both rows have the same code but different values, so the rule has to match on both to tell
    // them apart.
    Exec(QStringLiteral("insert into order35_36_add_info (add_info_id, doc_id, param_code, param_value) "
                        "values (1, %1, 'P''1', 'v''1'), (2, %1, 'P''1', 'other')")
             .arg(doc));
    loader.XMLDoc().LoadFromString(QStringLiteral(
        "<r><change>2</change><change>1</change><section><x><change>0</change></x><person_c>O'Brien</person_c></section>"
        "<add_info><param_code>P'1</param_code><param_value>v'1</param_value></add_info><ankets/></r>"));
    // The rules are applied to the root's child elements in document order. The change inside x
    // lies deeper and is not passed to a rule by this loop.
    for (xmlNodePtr node = FirstChildElement(loader.XMLDoc().Root()); node; node = NextElement(node))
        loader.ApplyJokerRule(node);
    EXPECT_EQ(Column(QStringLiteral("select pay_req_id || prop_curr from o07_payment_req where doc_id = %1").arg(doc)),
              QStringLiteral("1D"));
    // The name is stored with its apostrophe, under the questionnaire number 99 that section 2
    // refers to below.
    EXPECT_EQ(Column(QStringLiteral("select anket_id || ':' || person_c from ankets where doc_id = %1").arg(doc)),
              QStringLiteral("99:O'Brien"));
    EXPECT_EQ(Column(QStringLiteral("select section_id || ':' || anket_id from o90_sections where doc_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("1:1,2:99"));
    // The first row matches the source in code and value and receives the parameter's name; the
    // second has another value and keeps its null.
    EXPECT_EQ(Column(QStringLiteral("select add_info_id || ':' || coalesce(param_name, '<null>') from order35_36_add_info "
                                    "where doc_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("1:Имя,2:<null>"));
}

} // namespace
