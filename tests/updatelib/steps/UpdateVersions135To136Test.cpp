// Versions 135 to 136.6: the REPO basket and collateral orders, the ISO 20022
// corporate-action tables, the administrator journal, order 94, the XSLT print
// forms, the source XML of the ISO orders and the basket names of order 18.
#include "ChainStepTest.h"

#include "core/Clock.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/Update_TZ3869.h"
#include "updatelib/steps/StepSupport.h"

#include <QFile>
#include <QStringList>
#include <QTimeZone>

// C linkage carries no parameter types, so a renamed step fails at link time, while a changed
// parameter list would link unnoticed. These declarations have to be kept equal to the definitions
// by hand.
extern "C" void UpdateVersion135();
extern "C" void UpdateVersion135_1();
extern "C" void UpdateVersion135_2();
extern "C" void UpdateVersion135_3();
extern "C" void UpdateVersion135_4();
extern "C" void UpdateVersion135_5();
extern "C" void UpdateVersion136();
extern "C" void UpdateVersion136_1();
extern "C" void UpdateVersion136_2();
extern "C" void UpdateVersion136_3();
extern "C" void UpdateVersion136_4();
extern "C" void UpdateVersion136_5();
extern "C" void UpdateVersion136_6();

namespace {

// A database at Version with the rows these tests make.
template <int Version>
class Versions135To136Fixture : public ChainStepTest<Version>
{
protected:
    using ChainStepTest<Version>::Exec;
    using ChainStepTest<Version>::Scalar;
    using ChainStepTest<Version>::Column;
    using ChainStepTest<Version>::text;

    // Gives the declared length of a varchar column as text, for example "64". The names are
    // compared as strings with the catalogue, so they must be written in lower case, as PostgreSQL
    // folds unquoted names.
    QString columnSize(const char* table, const char* column) const
    {
        // The schema condition keeps a table of the same name in another schema of the database
        // from being read instead.
        return text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                   "current_schema() and table_name = '%1' and column_name = '%2'")
                        .arg(QLatin1String(table), QLatin1String(column)));
    }
    // Makes sure the descriptor exists with the given order type and hands the id back, so that
    // the call can stand inside order() or instruction(). A new row is active; a row that is
    // already there changes its order type and keeps its other columns, isactive among them.
    int descriptor(int id, const char* orderType)
    {
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (%1, '%2', 'Y') "
                            "on conflict (order_desc_id) do update set order_type_id = excluded.order_type_id")
                 .arg(id)
                 .arg(QLatin1String(orderType)));
        return id;
    }
    // An order of the descriptor with its document in the status.
    int order(int descId, const char* status, const char* docNum = "1")
    {
        // A status the database lacks is added first, so a test may name one freely. Where the
        // status exists, its description stays as it was.
        Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('%1', '%1') on conflict do nothing")
                 .arg(QLatin1String(status)));
        // The database gives the document its id, and the orders row below shares it. The fixed
        // date 2024-03-01 10:30 comes back in the converter tests as the creation time of the
        // header, so changing it here breaks the times expected there.
        const int docId = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, doc_num, doc_date) values "
                                                "('ORDER', '%1', '%2', '2024-03-01 10:30:00') returning doc_id")
                                     .arg(QLatin1String(status), QLatin1String(docNum)))
                              .toInt();
        // The second code, MC0001200000, is what the converter tests look for as the sender in the
        // header.
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c) values (%1, %2, "
                            "'NDC000000000', 'MC0001200000')")
                 .arg(docId)
                 .arg(descId));
        return docId;
    }
    // Stores an uncompressed XML file and links it to the document under the relation. A null name
    // becomes SQL null, which differs from an empty name and matters to the relation script. Name
    // and body are read as Latin-1 and pasted into the statement as they are, so they must hold no
    // quotes, and the body no backslash, which the cast to bytea would read as an escape.
    int file(int docId, const char* relation, const char* name, const char* body)
    {
        // Both values go in with one arg() call, which fills the places in a single pass: a
        // percent sign with a digit inside the name is not taken for a place to fill.
        const int fileId = Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values "
                                                 "(%1, 'XML', '%2'::bytea, 'N') returning file_id")
                                      .arg(name ? QStringLiteral("'%1'").arg(QLatin1String(name)) : QStringLiteral("null"),
                                           QLatin1String(body)))
                               .toInt();
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(fileId)
                 .arg(QLatin1String(relation)));
        return fileId;
    }
    // Shows the files of a document as one string, such as "ORDER_XML|s|signed.xml,SRC_XML|s|-":
    // relation, body, name. Comparing it whole also catches a file too many or one too few.
    QString relations(int docId) const
    {
        // concat_ws leaves nulls out together with their separator, so a missing name is turned
        // into "-" to stay visible. Sorting by relation and then by file id keeps the string the
        // same from run to run.
        return Column(QStringLiteral("select concat_ws('|', df.relation_type, convert_from(f.file_body, 'UTF8'), "
                                     "coalesce(f.file_name, '-')) from doc_file df join files f on f.file_id = df.file_id "
                                     "where df.doc_id = %1 order by df.relation_type, f.file_id")
                          .arg(docId));
    }
};

// Tests of scripts and steps that need only what version 107 has.
using Versions135To136Test = Versions135To136Fixture<107>;

// Tests of whole steps: the real chain at 134.
using FullChain135To136Test = Versions135To136Fixture<134>;

// --- the administrator journal (step 136, script UPDATE_3859) ---

void RunJournalScript()
{
    RunStepScript(QStringLiteral("v136/UPDATE_3859.sql"));
}

// Runs the two scripts in the order of the step within one RunStep call. The tests that need the
// rules and the string texts use this one; the test of an old journal needs just the first script.
void RunJournalScriptAndStrings()
{
    RunStepScript(QStringLiteral("v136/UPDATE_3859.sql"));
    RunStepScript(QStringLiteral("v136/adm_actions_strings.sql"));
}

// The starting point is a journal whose ids were handed out through s_counters, with no identity
// on aa_id. The script has to turn the column into an identity in place, keep the rows, and
// continue above the highest id.
TEST_F(Versions135To136Test, AJournalWithAPlainIntegerIdKeepsItsRowsAndIdsAndNewIdsComeAboveThem)
{
    Exec(QStringLiteral("create table adm_actions_types (aat_id integer not null primary key, aat_name varchar(60) not null)"));
    // Kind 2 carries its former name here and kind 0 is absent, so one table shows a rename, an
    // addition and a row that stays.
    Exec(QStringLiteral("insert into adm_actions_types values (1, 'Создание'), (2, 'Редактирование')"));
    Exec(QStringLiteral("create table adm_actions (aa_id integer not null primary key, aat_id integer not null, aa_description "
                        "varchar(120) not null, aa_object varchar(120) not null, aa_datetime timestamp(3) not null, "
                        "aa_user_name varchar(60) not null, aa_old_value varchar(120), aa_new_value varchar(120), aa_result "
                        "varchar(1) not null, aa_comp_name varchar(120) not null, aa_ip_address varchar(15) not null)"));
    // The ids 5 and 9 leave a gap, so a script that renumbered the rows would be seen. The first
    // row has no old and new value, the second has both.
    Exec(QStringLiteral("insert into adm_actions values (5, 1, 'создан', 'пользователь', '2024-01-01 10:00', 'admin', null, "
                        "null, 'Y', 'PC1', '10.0.0.1'), (9, 2, 'изменён', 'параметр', '2024-01-02 11:00', 'admin', 'a', 'b', "
                        "'N', 'PC2', '10.0.0.2')"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) values ('ADM_ACTIONS_ID', "
                        "'2024-01-01', 9)"));

    // The unary plus turns the lambda into a plain function pointer, the same kind of value as the
    // address of a step function. It therefore cannot capture: what the step needs has to be in
    // the database already.
    RunStep(+[] { RunJournalScript(); });

    // The old value of row 5 is null, and concat_ws drops it, so that row reads as four fields and
    // row 9 as five.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', aa_id, aat_id, aa_description, aa_old_value, aa_result) from "
                                    "adm_actions order by aa_id")),
              QStringLiteral("5|1|создан|Y,9|2|изменён|a|N"));
    EXPECT_EQ(text(QStringLiteral("select is_identity from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'adm_actions' and column_name = 'aa_id'")),
              QStringLiteral("YES"));
    // aa_id is left out, so the identity must supply it. The highest kept id is 9, hence 10; a
    // sequence starting at 1 would give 1 here and run into the existing rows later.
    EXPECT_EQ(Scalar(QStringLiteral("insert into adm_actions (aat_id, aa_description, aa_object, aa_datetime, aa_user_name, "
                                    "aa_result, aa_comp_name, aa_ip_address) values (1, 'd', 'o', now(), 'u', 'Y', 'c', "
                                    "'1.1.1.1') returning aa_id"))
                  .toInt(),
              10);
    // Once the identity hands out the ids, the old counter row has no further use and must be
    // gone, so that there are not two sources of ids.
    EXPECT_EQ(count(QStringLiteral("s_counters where counter_id = 'ADM_ACTIONS_ID'")), 0);
    // The kinds the table had stay; the old name of kind 2 is the new one; kind 0 is added.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', aat_id, aat_name) from adm_actions_types order by aat_id")),
              QStringLiteral("0|Неизвестный объект,1|Создание,2|Изменение"));
}

// The second run must treat the two kinds of table differently: journal rows and action kinds are
// data and stay, while rules and strings are reference texts and are made afresh. The test spoils
// the reference tables between the runs and compares snapshots taken before the damage.
TEST_F(Versions135To136Test, ASecondRunRebuildsOnlyTheStringsAndTheTranslationRules)
{
    RunStep(+[] { RunJournalScriptAndStrings(); });
    EXPECT_EQ(count(QStringLiteral("adm_actions_types")), 10);
    EXPECT_EQ(count(QStringLiteral("adm_actions_translate_rules")), 17);
    EXPECT_EQ(count(QStringLiteral("adm_actions_strings")), 79);
    // The first journal row gets id 1 from the new identity. The last check of this test counts on
    // that.
    Exec(QStringLiteral("insert into adm_actions (aat_id, aa_description, aa_object, aa_datetime, aa_user_name, aa_result, "
                        "aa_comp_name, aa_ip_address) values (4, 'Изменение в разделе Общие', 'Собственный код', "
                        "'2024-05-01 12:00', 'admin', 'Y', 'PC', '127.0.0.1')"));
    // The snapshots are taken after the journal row is added and before the reference tables are
    // spoiled, so each one is the state the second run has to leave behind.
    const QString journal = dump({"adm_actions", "adm_actions_types"});
    const QString rules = dump({"adm_actions_translate_rules"});
    const QString strings = dump({"adm_actions_strings"});
    // Three kinds of damage: a rule is missing, a foreign rule is added, and the object text of
    // each string is overwritten. A script that merely inserted missing rows would repair the
    // first and leave the other two.
    Exec(QStringLiteral("delete from adm_actions_translate_rules where aar_rule_id = 2"));
    Exec(QStringLiteral("insert into adm_actions_translate_rules values (9, 'x', 'y')"));
    Exec(QStringLiteral("update adm_actions_strings set aas_object = 'чужое'"));

    RunStep(+[] { RunJournalScriptAndStrings(); });

    EXPECT_EQ(dump({"adm_actions", "adm_actions_types"}), journal);
    EXPECT_EQ(dump({"adm_actions_translate_rules"}), rules);
    EXPECT_EQ(dump({"adm_actions_strings"}), strings);
    // The result 2 shows that the second run did not restart the identity. Had it begun again at
    // 1, this insert would meet the id of the row that is already there.
    EXPECT_EQ(Scalar(QStringLiteral("insert into adm_actions (aat_id, aa_description, aa_object, aa_datetime, aa_user_name, "
                                    "aa_result, aa_comp_name, aa_ip_address) values (1, 'd', 'o', now(), 'u', 'Y', 'c', "
                                    "'1.1.1.1') returning aa_id"))
                  .toInt(),
              2);
}

// Compares chosen rows field by field with their exact text. A sample is enough here, since the
// number of strings is checked in the test above.
TEST_F(Versions135To136Test, TheJournalStringsKeepTheirTextsByteForByte)
{
    RunStep(+[] { RunJournalScriptAndStrings(); });
    struct Case
    {
        const char* key;
        const char* expected; // type|description|object|store|rule
    };
    // The double spaces and the space before a separator belong to the stored texts and must not
    // be tidied up. The password row is the one here whose store column is N.
    const Case cases[] = {
        {"SYS/OWN_CODE", "4|Изменение в разделе Общие|Собственный код|Y|0"},
        {"INI/ExchangeMethod", "4|Изменен тип отправки получения документов|Тип отправки документов |Y|2"},
        {"INI/MAILER_SMTPHOST", "4|Изменены параметры  сервера почты POP3/SMTP|Адрес SMTP сервера|Y|0"},
        {"INI/MAILER_SMTPPASSWORD", "4|Изменены параметры сервера почты POP3/SMTP|Пароль пользователя SMTP|N|0"},
        {"SYS/USE_LDAP_IN_CE",
         "4|Изменение в разделе Криптозащита|Используется сертификат  из сетевых справочников при шифровании документов "
         "в закрытом конверте|Y|1"},
        {"INI/TempDir", "8|Изменен путь к папкам хранения документов|Временная папка|Y|0"},
        {"SYS/OPERMODE", "4|Изменен режим обмена|Режим обмена|Y|5"},
        {"SYS/ATTORNEY_CODE", "4|Изменение в разделе Сценарии обработки|Поверенный|Y|0"},
    };
    for (const Case& c : cases) {
        // The key is the system id and the variable name joined by a slash; neither part may hold
        // a slash itself, or the second part would be cut short.
        const QStringList key = QString::fromLatin1(c.key).split(QLatin1Char('/'));
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', aas_type_id, aas_description, aas_object, aas_store_value, "
                                      "aas_rule_id) from adm_actions_strings where aas_systemid = '%1' and aas_varname = '%2'")
                           .arg(key.at(0), key.at(1))),
                  QString::fromUtf8(c.expected))
            << c.key;
    }
    // The values are joined in the order of the parameter, so the order in which the script
    // inserts the rows does not matter.
    EXPECT_EQ(text(QStringLiteral("select string_agg(aar_param_value || '=' || aar_display_value, ',' order by "
                                  "aar_param_value) from adm_actions_translate_rules where aar_rule_id = 4")),
              QStringLiteral("0=Не использовать,1=SSL,2=TLS - Если доступно,3=TLS"));
}

// --- the source files of the ISO orders (step 136.3) ---

void RunSourceXmlRelations()
{
    RunStepScript(QStringLiteral("v136/SOURCE_XML_RELATIONS.sql"));
}

// What happens depends on the order type. For CA401 and CA331 the status decides: an order still
// being edited has its file relabelled, a sent or accepted one keeps its file and gets a copy. For
// CA041, with both orders sent, the file name decides: a file without a name is relabelled, a
// named one stays as it is.
TEST_F(Versions135To136Test, CorporateActionInstructionsGetTheirSourceFileByStatus)
{
    const int ca401 = descriptor(225, "CA401");
    const int ca331 = descriptor(212, "CA331");
    const int ca041 = descriptor(163, "CA041");
    const int editing = order(ca401, "EDIT");
    const int sent = order(ca401, "SENT");
    const int sent331 = order(ca331, "ACCEPTED");
    const int named041 = order(ca041, "SENT");
    const int unnamed041 = order(ca041, "SENT");
    // Each body is a different letter, so the results below show which file ended up under which
    // relation.
    file(editing, "ORDER_XML", nullptr, "e");
    file(sent, "ORDER_XML", "signed.xml", "s");
    file(sent331, "ORDER_XML", nullptr, "c");
    file(named041, "ORDER_XML", "DOC.XML", "n");
    file(unnamed041, "ORDER_XML", nullptr, "u");

    RunStep(+[] { RunSourceXmlRelations(); });

    // A single entry means that the existing link was relabelled: there is no ORDER_XML left and
    // no second file.
    EXPECT_EQ(relations(editing), QStringLiteral("SRC_XML|e|-"));
    // The original keeps its name, while the copy has the same body and no name.
    EXPECT_EQ(relations(sent), QStringLiteral("ORDER_XML|s|signed.xml,SRC_XML|s|-"));
    // This file has no name either, yet it is copied and not relabelled, because for CA331 the
    // status counts.
    EXPECT_EQ(relations(sent331), QStringLiteral("ORDER_XML|c|-,SRC_XML|c|-"));
    EXPECT_EQ(relations(named041), QStringLiteral("ORDER_XML|n|DOC.XML"));
    EXPECT_EQ(relations(unnamed041), QStringLiteral("SRC_XML|u|-"));
    // The copies are files of their own, not compressed like the original.
    EXPECT_EQ(count(QStringLiteral("doc_file a join doc_file b on a.doc_id = b.doc_id and a.file_id = b.file_id and "
                                   "a.relation_type <> b.relation_type")),
              0);

    // Run again: a document with a source file gets no second copy.
    RunStep(+[] { RunSourceXmlRelations(); });
    // After the first run the order has both relations, which is the state in which a careless
    // second run would add another SRC_XML.
    EXPECT_EQ(relations(sent), QStringLiteral("ORDER_XML|s|signed.xml,SRC_XML|s|-"));
}

// --- the converter of the stored meeting instructions ---

class SourceXmlTest : public FullChain135To136Test
{
protected:
    // Brings the database at 134 to the shape the converter reads, without running the later
    // steps. The columns are added just where they are absent, so the fixture also works on a
    // database that has them.
    void SetUp() override
    {
        FullChain135To136Test::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so control
        // comes back here. Without this check the statements below would run against a database
        // that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // to_regclass gives null for an unknown table where a cast would raise an error, so a
        // database without the table passes through the loop unchanged.
        for (const char* column : {"reference", "foreign_shareholder_name", "foreign_shareholder_lei"})
            if (Scalar(QStringLiteral("select to_regclass('iso_voting_instructions') is not null")).toBool() &&
                !hasColumn(QStringLiteral("iso_voting_instructions"), QLatin1String(column)))
                Exec(QStringLiteral("alter table iso_voting_instructions add column %1 varchar(140)").arg(QLatin1String(column)));
    }
    // Makes a sent order with document number 77 and its voting row. The number and the meeting
    // time of 12:00 are expected again in the written file, the time shifted to UTC.
    int instruction(int descId, const char* notifyIdent)
    {
        const int docId = order(descId, "SENT", "77");
        Exec(QStringLiteral("insert into iso_voting_instructions (doc_id, iso_notify_type, notify_ident, action_date, "
                            "action_type, isin) values (%1, 'seev.004.001.05', '%2', '2024-06-10 12:00', 'GMET', "
                            "'RU0009029540')")
                 .arg(docId)
                 .arg(QLatin1String(notifyIdent)));
        return docId;
    }
    // Reads the source file of the document as text. The query has no order, so it suits documents
    // with at most one SRC_XML file; tests that expect several files use relations().
    QString sourceXml(int docId) const
    {
        return text(QStringLiteral("select convert_from(f.file_body, 'UTF8') from doc_file df join files f on f.file_id = "
                                   "df.file_id where df.doc_id = %1 and df.relation_type = 'SRC_XML'")
                        .arg(docId));
    }

    // The stored times below are written as a workstation on Moscow time writes them.
    ScopedTimeZone workstationZone{QTimeZone(3 * 3600)};
};

// Two orders meet the conditions of the converter, and three miss one each: the first has a source
// file already, the second has no voting row, and the third has a voting row but an order type
// outside the meeting instructions.
TEST_F(SourceXmlTest, OnlyMeetingInstructionsWithAVotingRowAndNoSourceFileAreWritten)
{
    const int ca041 = descriptor(163, "CA041");
    const int ca043 = descriptor(165, "CA043");
    const int other = descriptor(212, "CA331");
    const int written = instruction(ca041, "MI-1");
    const int written43 = instruction(ca043, "MI-3");
    const int withSource = instruction(ca041, "MI-2");
    // The body "old" makes it visible if the converter replaced the file.
    file(withSource, "SRC_XML", nullptr, "old");
    const int withoutRow = order(ca041, "SENT");
    const int otherType = instruction(other, "CI-1");

    RunStep(+[] { ConvertMeetingInstructionsToSourceXml(); });

    const QString xml = sourceXml(written);
    // Fixes the declaration, the line breaks and the two-space indentation as well as the first
    // elements.
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MeetingInstruction>\n  <AppHdr>")))
        << xml.toStdString();
    // 12:00 stored at UTC+3 becomes 09:00 UTC. The header date further down moves in the same way,
    // from 10:30 to 07:30.
    EXPECT_TRUE(xml.contains(QStringLiteral("<MtgDtAndTm>2024-06-10T09:00:00.000Z</MtgDtAndTm>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Fr>\n      <OrgId>\n        <Id>\n          <OrgId>\n            <Othr>\n"
                                            "              <Id>MC0001200000</Id>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<BizMsgIdr>77</BizMsgIdr>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<BizSvc>CA041</BizSvc>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<CreDt>2024-03-01T07:30:00.000Z</CreDt>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<MsgDefIdr>seev.004.001.05</MsgDefIdr>"))) << xml.toStdString();
    // The related instruction comes from a table this test leaves empty, so its element must be
    // absent altogether.
    EXPECT_FALSE(xml.contains(QStringLiteral("<Rltd"))) << "no related instruction, no empty element";
    // A value that is missing takes its element with it. An element written as self-closing would
    // mean that an empty one slipped through.
    EXPECT_FALSE(xml.contains(QStringLiteral("/>"))) << xml.toStdString();
    EXPECT_TRUE(sourceXml(written43).contains(QStringLiteral("<Id>MI-3</Id>")));
    EXPECT_EQ(relations(withSource), QStringLiteral("SRC_XML|old|-"));
    // Covers the order without a voting row and the order of the other type in one count.
    EXPECT_EQ(count(QStringLiteral("doc_file where relation_type = 'SRC_XML' and doc_id in (%1, %2)").arg(withoutRow).arg(otherType)),
              0);
    // The join has no condition on the relation, since the document was made without files and the
    // converter's file is its single one.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', f.file_type, f.compressed, coalesce(f.file_name, '-')) from doc_file "
                                  "df join files f on f.file_id = df.file_id where df.doc_id = %1")
                       .arg(written)),
              QStringLiteral("XML|N|-"));
    // 239 is hexadecimal EF, the first byte of the UTF-8 byte-order mark. The test looks at the
    // stored byte, because a mark can get lost when the text is decoded.
    EXPECT_NE(text(QStringLiteral("select get_byte(f.file_body, 0) from doc_file df join files f on f.file_id = df.file_id "
                                  "where df.doc_id = %1").arg(written)),
              QStringLiteral("239")) << "no byte-order mark";

    // The first run has given both fitting orders a source file, which is the same condition that
    // kept the order with the "old" file out. The second run therefore finds nothing to write.
    const QString files = dump({"doc_file"});
    RunStep(+[] { ConvertMeetingInstructionsToSourceXml(); });
    EXPECT_EQ(dump({"doc_file"}), files) << "a second run writes nothing";
}

// Follows the nested lists: instruction, holder, address. Two holders are made, and the element
// for name and address has to appear for just one of them.
TEST_F(SourceXmlTest, InstructionListsAreWrittenAndAHolderWithoutNameOrAddressHasNoNameElement)
{
    const int docId = instruction(descriptor(164, "CA042"), "MI-5");
    Exec(QStringLiteral("insert into iso_instructions (instructions_id, doc_id, instruction_ident, account_ident, "
                        "security_count) values (1, %1, 'I-1', 'ACC-1', 150)")
             .arg(docId));
    // The first holder has an identifier and no name; the second has no identifier and receives a
    // name and an address below. Each must still be written as a holder of its own.
    Exec(QStringLiteral("insert into iso_rights_holder (rights_holder_id, instructions_id, doc_id, holder_ident) values "
                        "(1, 1, %1, 'H-1'), (2, 1, %1, null)")
             .arg(docId));
    Exec(QStringLiteral("update iso_rights_holder set holder_name = 'Петров' where rights_holder_id = 2 and doc_id = %1").arg(docId));
    // The address is tied to holder 2 by the holder id together with the document id, so it must
    // not turn up under holder 1.
    Exec(QStringLiteral("insert into iso_address (iso_address_id, rights_holder_id, doc_id, address) values (1, 2, %1, "
                        "'ул. Ленина, 1')")
             .arg(docId));
    RunStep(+[] { ConvertMeetingInstructionsToSourceXml(); });
    const QString xml = sourceXml(docId);
    EXPECT_TRUE(xml.contains(QStringLiteral("<InstrId>I-1</InstrId>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Unit>150</Unit>"))) << xml.toStdString();
    // Two holders against one name element is the point of the test: the holder known by
    // identifier alone has no empty name block.
    EXPECT_EQ(xml.count(QStringLiteral("<RghtsHldr>")), 2) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<NmAndAdr>")), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<AdrLine>ул. Ленина, 1</AdrLine>"))) << xml.toStdString();
}

// The converter handles several documents in one run, and a failure at one of them must undo the
// files of the others too. Otherwise the protocol of a failed step and the state of the database
// would disagree.
TEST_F(SourceXmlTest, AFailureTakesBackEveryFileOfTheRun)
{
    const int ca041 = descriptor(163, "CA041");
    instruction(ca041, "MI-1");
    const int second = instruction(ca041, "MI-2");
    // The trigger refuses the link of the second document alone, so the file of the first can be
    // written before the error comes. A failure at the first insert would prove nothing about
    // undoing earlier work.
    Exec(QStringLiteral("create function fail_second() returns trigger language plpgsql as $$ begin if new.doc_id = %1 then "
                        "raise exception 'запись файла не удалась'; end if; return new; end $$")
             .arg(second));
    Exec(QStringLiteral("create trigger fail_second before insert on doc_file for each row execute function fail_second()"));
    // Taken before the run, because the database may hold files that the test did not make.
    const int filesBefore = count(QStringLiteral("files"));
    // The error has to leave the converter as an exception. Swallowing it would let the step count
    // as done with files missing.
    EXPECT_THROW(RunStep(+[] { ConvertMeetingInstructionsToSourceXml(); }), Exception);
    EXPECT_EQ(count(QStringLiteral("doc_file where relation_type = 'SRC_XML'")), 0);
    // A link needs the id of its file, so the files row is there before the trigger fires.
    // Counting files as well catches a row left behind without a link.
    EXPECT_EQ(count(QStringLiteral("files")), filesBefore);
}

// The stored moments are the workstation's local time: the file carries them in
// UTC as the workstation's own time zone (daylight time included) makes them.
TEST_F(SourceXmlTest, StoredTimesAreWrittenInUtcByTheWorkstationsTimeZone)
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    const QTimeZone yekaterinburg(QByteArrayLiteral("Asia/Yekaterinburg"));
    // The named zones come from the system's time zone data. Stopping here gives a clear reason on
    // a machine that lacks them, instead of wrong times further down.
    ASSERT_TRUE(berlin.isValid());
    ASSERT_TRUE(yekaterinburg.isValid());
    struct Case
    {
        const char* name;
        QTimeZone zone;
        const char* docDate;     // the order's document date, stored local
        const char* creDt;       // the header's creation time in the file
        const char* meetingTime; // the meeting's time (stored 2024-06-10 12:00) in the file
    };
    // The offset is the one valid on the stored date, not on the day of the run. Berlin shows it:
    // 10:30 in July is 08:30 UTC at two hours, 10:30 in January is 09:30 UTC at one hour, while
    // the June meeting at 12:00 is 10:00 UTC in both rows.
    const Case cases[] = {
        {"UTC+3", QTimeZone(3 * 3600), "2024-03-01 10:30:00", "2024-03-01T07:30:00.000Z", "2024-06-10T09:00:00.000Z"},
        {"UTC+5", yekaterinburg, "2024-03-01 10:30:00", "2024-03-01T05:30:00.000Z", "2024-06-10T07:00:00.000Z"},
        {"daylight time on a summer date", berlin, "2024-07-15 10:30:00", "2024-07-15T08:30:00.000Z",
         "2024-06-10T10:00:00.000Z"},
        {"standard time of the same zone", berlin, "2024-01-15 10:30:00", "2024-01-15T09:30:00.000Z",
         "2024-06-10T10:00:00.000Z"},
    };
    const int ca041 = descriptor(163, "CA041");
    // Each round adds a new order. The orders of earlier rounds already have their source file, so
    // the converter passes them by and writes the new one in the zone of this round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int docId = instruction(ca041, "MI-Z");
        // Replaces the document date set by order(), so that the same zone can be tried in summer
        // and in winter.
        Exec(QStringLiteral("update documents set doc_date = '%1' where doc_id = %2").arg(QLatin1String(c.docDate)).arg(docId));
        {
            // The block limits the zone to the converter run; it ends before the result is read,
            // and the zone of the fixture applies again.
            const ScopedTimeZone zone(c.zone);
            RunStep(+[] { ConvertMeetingInstructionsToSourceXml(); });
        }
        const QString xml = sourceXml(docId);
        EXPECT_TRUE(xml.contains(QStringLiteral("<CreDt>%1</CreDt>").arg(QLatin1String(c.creDt)))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<MtgDtAndTm>%1</MtgDtAndTm>").arg(QLatin1String(c.meetingTime))))
            << xml.toStdString();
    }
}

// The whole file of an instruction that fills every part of the message: the
// fixture is the file the writer makes, element for element and byte for byte.
TEST_F(SourceXmlTest, AFullInstructionIsWrittenAsTheFixtureGivesIt)
{
    // Instruction 1 carries the rights holders and instruction 2 the voting details, so both kinds
    // of nested list appear in one file. A change to the values below has to be made in the
    // fixture file as well.
    const int docId = instruction(descriptor(163, "CA041"), "MI-7");
    // The ampersand and the angle brackets must be escaped in XML, and the quotation marks and
    // Cyrillic letters check the encoding.
    Exec(QStringLiteral("update iso_voting_instructions set classification = 'ISSU', instructing_party = 'MC0001200000', "
                        "sender_name = 'ООО «Депо» & сын', security_desc = 'Акции обыкновенные#2', reference = 'MTG-1', "
                        "foreign_shareholder_name = 'Foreign <Ltd>', foreign_shareholder_lei = '5493001KJTIIGC8Y1R12' "
                        "where doc_id = %1")
             .arg(docId));
    Exec(QStringLiteral("insert into iso_related_instructions (doc_id, deposit_c, contrag_c, contr_d_id, iso_notify_type, "
                        "order_type_id, createdate) values (%1, 'NDC000000000', 'MC0001200000', 'PREV-1', "
                        "'seev.004.001.05', 'CA041', '2024-02-20 09:15:00')")
             .arg(docId));
    // Instruction 2 is inserted before instruction 1, as the addresses are further down. A writer
    // that relied on the order of insertion would give another file than one that sorts by id.
    // Instruction 1 leaves most columns null, to show absent elements beside the filled ones of
    // instruction 2.
    Exec(QStringLiteral("insert into iso_instructions (instructions_id, doc_id, instruction_ident, execution_confirm, "
                        "account_ident, owner_ident, org_issuer, security_count, storage_code, storage_info, storage_bic, "
                        "proxy, issuer_label, vote_option) values (2, %1, 'I-2', 'Y', 'ACC-2', 'OWN-2', 'NSD', '20', 'CUST', "
                        "'Хранение', 'NADCRUMM', 'PRXY', 'L-0', 'ABST'), (1, %1, 'I-1', null, 'ACC-1', null, null, '150', "
                        "null, null, null, null, null, null)")
             .arg(docId));
    Exec(QStringLiteral("insert into iso_rights_holder (rights_holder_id, instructions_id, doc_id, holder_bic, holder_ident, "
                        "org_issuer, holder_name, post_code, country) values (1, 1, %1, null, 'H-1', null, null, null, null), "
                        "(2, 1, %1, 'NADCRUMM', 'H-2', 'NSD', 'Петров П.П.', '101000', 'RU')")
             .arg(docId));
    Exec(QStringLiteral("insert into iso_address (iso_address_id, rights_holder_id, doc_id, address) values (2, 2, %1, "
                        "'д. 1'), (1, 2, %1, 'ул. Ленина')")
             .arg(docId));
    // One vote has counts for and against, the other an abstention alone, so the absent counts of
    // each are covered too.
    Exec(QStringLiteral("insert into iso_voting_details (voting_details_id, instructions_id, doc_id, issuer_label, "
                        "for_count, against_count, abstain_count) values (1, 2, %1, 'L-1', '10', '5', null), (2, 2, %1, "
                        "'L-2', null, null, '15')")
             .arg(docId));

    RunStep(+[] { ConvertMeetingInstructionsToSourceXml(); });

    QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/meeting_instruction_source.xml"));
    // Without this stop a missing fixture would look like a difference in the text. The file is
    // opened without text mode, so its line ends reach the comparison unchanged.
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(sourceXml(docId), QString::fromUtf8(fixture.readAll()));
}

// --- step 135.2: the links of the first ISO 20022 set's form ---

// Row 54 is that form; whether a database made in one run names it already
// or not, its old links go: what links it afterwards is only what the step
// registers for the set's own types (their versions of schema 19).
TEST_F(FullChain135To136Test, TheFirstIsoSetsFormKeepsOnlyTheLinksTheStepMakesWhetherOrNotItIsNamedYet)
{
    // Steps 135 and 135.1 run first because step 135.2 builds on the state they leave.
    RunStep(&UpdateVersion135);
    RunStep(&UpdateVersion135_1);
    // Counts the links of form 54 that do not lead to a document version of schema 19. A link
    // without a version id is counted too, since no version row can equal null.
    const QString stale = QStringLiteral("select count(*) from rpt_rel_od r where r.print_form_id = 54 and not exists "
                                         "(select 1 from doc_versions dv where dv.doc_version_id = r.doc_version_id "
                                         "and dv.xml_schema_id = 19)");
    // Guards the test against passing for nothing: there must be old links before the step if
    // their removal is to mean something.
    ASSERT_GT(Scalar(stale).toInt(), 0);
    RunStep(&UpdateVersion135_2);
    EXPECT_EQ(Scalar(stale).toInt(), 0);
    // Beyond the absence of old links, the new ones are fixed exactly: one for each of the three
    // types, without doubles.
    EXPECT_EQ(Column(QStringLiteral("select od.order_type_id from rpt_rel_od r join order_descriptors od on "
                                    "od.order_desc_id = r.order_desc_id where r.print_form_id = 54 order by 1")),
              QStringLiteral("CA041,CA042,CA043"));
}

// --- step 136.5: the basket names of order 18 ---

TEST_F(FullChain135To136Test, BasketNamesFitThirtyCharactersOrAreKeptWhole)
{
    const int a = order(descriptor(900, "18/BASK"), "EDIT");
    const int b = order(900, "EDIT");
    Exec(QStringLiteral("insert into order18 (doc_id, basket_name) values (%1, 'КОРЗИНА ДЛЯ МЕЖДИЛЛЕРСКОГО РЕПО'), "
                        "(%2, 'Корзина')")
             .arg(a)
             .arg(b));
    RunStep(&UpdateVersion136_5);
    EXPECT_EQ(Column(QStringLiteral("select basket_name from order18 order by doc_id")),
              QStringLiteral("Корзина для междилерского Репо,Корзина"));
    // The narrowing must come after the names are rewritten: PostgreSQL refuses to shrink a
    // varchar column while a longer value is in it.
    EXPECT_EQ(columnSize("order18", "basket_name"), QStringLiteral("30"));
}

// This name has 44 characters and no known shorter spelling. Cutting it would lose data, so the
// column stays at 64 and the user is told which name was the reason.
TEST_F(FullChain135To136Test, ALongerBasketNameKeepsTheColumnAndIsNamedInTheProtocol)
{
    const int a = order(descriptor(900, "18/BASK"), "EDIT");
    const QString longName = QStringLiteral("Корзина облигаций первого эшелона для сделок");
    Exec(QStringLiteral("insert into order18 (doc_id, basket_name) values (%1, '%2')").arg(a).arg(longName));
    RunStep(&UpdateVersion136_5);
    EXPECT_EQ(text(QStringLiteral("select basket_name from order18")), longName);
    EXPECT_EQ(columnSize("order18", "basket_name"), QStringLiteral("64"));
    // The name stands at the end of the warning, so the message is compared together with it. On
    // failure the whole protocol is printed.
    EXPECT_TRUE(protocol.contains(QStringLiteral("[предупреждение] Названия корзин длиннее 30 символов сохранены полностью, "
                                                 "длина поля order18.basket_name оставлена прежней: ") +
                                  longName))
        << protocol.join(QLatin1Char('\n')).toStdString();
}

// The name is the one shortened in the first basket test, apart from its capitals. Here the column
// was set to 40 beforehand, and the step must touch neither the name nor the length. The form
// links show that the rest of the step still runs.
TEST_F(FullChain135To136Test, ABasketNameColumnOfAnotherLengthIsLeftAlone)
{
    Exec(QStringLiteral("alter table order18 alter column basket_name type varchar(40)"));
    const int a = order(descriptor(900, "18/BASK"), "EDIT");
    Exec(QStringLiteral("insert into order18 (doc_id, basket_name) values (%1, 'корзина для междиллерского репо')").arg(a));
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (135) on conflict do nothing"));
    // The links below refer to these three descriptors, so they are made where the database lacks
    // them.
    for (int desc : {514, 515, 516})
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (%1, '18/BASK', "
                            "'N') on conflict do nothing")
                 .arg(desc));
    // The links start inactive, which lets the result tell those the step switches on from those
    // it passes by.
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (514, 135, 'N'), "
                        "(515, 135, 'N'), (516, 135, 'N') on conflict do nothing"));
    RunStep(&UpdateVersion136_5);
    EXPECT_EQ(text(QStringLiteral("select basket_name from order18")), QStringLiteral("корзина для междиллерского репо"));
    EXPECT_EQ(columnSize("order18", "basket_name"), QStringLiteral("40"));
    // 514 and 515 are switched on and 516 stays off, so the step picks its links by descriptor and
    // does not switch on the form as a whole.
    EXPECT_EQ(Column(QStringLiteral("select concat(order_desc_id, isactive) from rpt_rel_od where print_form_id = 135 and "
                                    "order_desc_id in (514, 515, 516) order by 1")),
              QStringLiteral("514Y,515Y,516N"));
}

// --- the minor steps that only stamp, and 136.4 ---

TEST_F(Versions135To136Test, StampingStepsWriteTheirVersion)
{
    struct Case
    {
        void (*step)();
        const char* version;
    };
    const Case cases[] = {{&UpdateVersion135_1, "135.1"}, {&UpdateVersion136_1, "136.1"}, {&UpdateVersion136_6, "136.6"}};
    for (const Case& c : cases) {
        // The steps share one database, so each round also shows that the version of the step
        // before is overwritten.
        RunStep(c.step);
        EXPECT_EQ(storedVersion(), QString::fromLatin1(c.version));
    }
}

// Spoils a template between two runs of the same step. The second run has to restore the text in
// the existing row and not add another one beside it.
TEST_F(Versions135To136Test, TemplatesOfOrders18And36AreUpsertedWithTheirXmlVersion)
{
    RunStep(&UpdateVersion135_4);
    RunStep(&UpdateVersion135_5);
    // The condition names no version, so each stored version of MF036 is spoiled; the checks below
    // look at version 10.
    Exec(QStringLiteral("update xml_templates set xml_template = 'old' where xml_template_name = 'MF036'"));
    RunStep(&UpdateVersion135_5);
    // Name and version together identify a template: MF018 has versions 4 and 5 side by side. A
    // doubled row would show up here as a repeated entry.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', xml_template_name, xml_template_version, xml_version) from "
                                    "xml_templates where (xml_template_name, xml_template_version) in (('MF018', 4), "
                                    "('MF018', 5), ('MF036', 10)) order by 1")),
              QStringLiteral("MF018|4|4,MF018|5|5,MF036|10|10"));
    const QString mf036 = text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'MF036' and "
                                              "xml_template_version = 10"));
    // This line holds quotation marks and comparison signs, which are easily damaged when a
    // template passes through an SQL script.
    EXPECT_TRUE(mf036.contains(QStringLiteral("<#TEMPLATE name=PERSON_DOCS filter=\"person_type==O\" node=person_documents")))
        << mf036.toStdString();
    // The directive after the closing tag belongs to the template, so the text must not end at the
    // tag.
    EXPECT_TRUE(mf036.endsWith(QStringLiteral("</MF036><#TEMPLATE name=GF034 node=GF034 relationship=SIBLING>")));
}

// --- whole steps (they need the tables of the versions before 135) ---

TEST_F(FullChain135To136Test, Step135RegistersTheBasketCollateralAndOrder19Formats)
{
    // Taken before the step, as the reference table may already have rows; the step may add to
    // them but must not lose some.
    const int codesBefore = count(QStringLiteral("doc_type_code_reference"));
    RunStep(&UpdateVersion135);
    EXPECT_EQ(storedVersion(), QStringLiteral("135"));
    // Comparing the count of codes in use with the count of the whole table shows that none is
    // left without the mark, however many there are.
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where in_use = 'Y'")), count(QStringLiteral("doc_type_code_reference")));
    EXPECT_GE(count(QStringLiteral("doc_type_code_reference")), codesBefore);
    struct Case
    {
        int desc;
        const char* expected; // order type|body table|editor version|active
    };
    const Case cases[] = {{532, "18/BASK|order18|0|N"}, {533, "63|order63|0|N"}, {235, "18/GET|order18|0|N"},
                          {223, "19/4|order19|1|N"},    {224, "19/5|order19|1|N"}};
    // The editor version is wrapped in coalesce because concat_ws would otherwise drop a null and
    // shift the fields after it.
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, body_table, coalesce(editor_version::text, ''), "
                                      "isactive) from order_descriptors where order_desc_id = %1")
                           .arg(c.desc)),
                  QString::fromUtf8(c.expected))
            << c.desc;
    // The format 18/GET needs three statements, one each for copying, for the report and for the
    // XML.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sql_id, sql_type) from sql_descriptors where order_desc_id = 235 "
                                    "order by sql_id")),
              QStringLiteral("copy18g_1|CPY,report18g_1|X_P,xml18g_1|XML"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', execution_right_code, execution_right_name) from "
                                    "right_to_override_execution_date order by 1")),
              QStringLiteral("1|только Кредитор,2|только Заемщик,3|обе стороны,4|только встречными поручениями"));
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '18/GET'")),
              QStringLiteral("Подбор ценных бумаг в обеспечение НКЦ"));
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'MS18G'")), 1);
    EXPECT_EQ(count(QStringLiteral("help_files where help_id in ('O97_ORDER', 'O97_RULE', 'O97_SWIFT')")), 3);
    EXPECT_TRUE(hasColumn(QStringLiteral("order18"), QStringLiteral("sum_required")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order18g_sec"), QStringLiteral("security_q")));

    // The settings of 532, 533, 235, 223 and 224 are deleted before they are
    // written, so even the strict SQL rows do not meet their twins: a second
    // run leaves the same rows.
    // (Template GF063 of 533 is deleted and written again, so its id moves.)
    const QString rows = dump({"order_views", "sql_descriptors", "rpt_rel_od", "rpt_templates", "order_codes",
                               "terminal_reports", "right_to_override_execution_date"});
    RunStep(&UpdateVersion135);
    EXPECT_EQ(dump({"order_views", "sql_descriptors", "rpt_rel_od", "rpt_templates", "order_codes", "terminal_reports",
                    "right_to_override_execution_date"}),
              rows);
    // Template ids are not compared between the runs, so the link is followed instead: descriptor
    // 533 must point to the newly written row and not to the id of the deleted one.
    EXPECT_EQ(text(QStringLiteral("select t.xml_template from order_descriptors od join xml_templates t on "
                                  "t.xml_template_id = od.xml_template_id where od.order_desc_id = 533")),
              QStringLiteral("doc_unloader"));
}

// When the new bottom template already exists, the step must not rename the old one onto its name.
// It removes the old one and changes the references in the print templates.
TEST_F(FullChain135To136Test, WithBothBottomTemplatesThePrintTemplatesArePointedAtTheXsltOneWithoutARename)
{
    // Clears these names first, so that the rows below are the single ones under them, whatever
    // the earlier steps have stored.
    Exec(QStringLiteral("delete from xml_templates where xml_template_name in ('ORDER_BOTTOM', 'ORDER_BOTTOM_XSLT', "
                        "'IF444_print_5', 'IF04C_print_3', 'IF444_print_6')"));
    // The first two print templates end with the reference, one of them after 1500 characters of
    // padding; the third has markup after the reference.
    Exec(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                        "values ('ORDER_BOTTOM', 'старый', 7, '7'), ('ORDER_BOTTOM_XSLT', 'новый', 1, '1'), "
                        "('IF444_print_5', '<a><#TEMPLATE name=ORDER_BOTTOM>', 1, '1'), "
                        "('IF04C_print_3', repeat('x', 1500) || '<#TEMPLATE name=ORDER_BOTTOM>', 1, '1'), "
                        "('IF444_print_6', '<#TEMPLATE name=ORDER_BOTTOM><b/>', 1, '1')"));
    RunStep(&UpdateVersion135);
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'ORDER_BOTTOM'")), 0);
    // No rename: the old bottom (version 7) is gone, not kept under the new name.
    EXPECT_EQ(Column(QStringLiteral("select xml_template_version from xml_templates where xml_template_name = "
                                    "'ORDER_BOTTOM_XSLT' order by 1")),
              QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'IF444_print_5'")),
              QStringLiteral("<a><#TEMPLATE name=ORDER_BOTTOM_XSLT>"));
    // A long template is kept whole.
    EXPECT_EQ(text(QStringLiteral("select length(xml_template) from xml_templates where xml_template_name = 'IF04C_print_3'")),
              QString::number(1500 + int(QStringLiteral("<#TEMPLATE name=ORDER_BOTTOM_XSLT>").size())));
    // Here the reference is not the end of the text, and the template keeps the old name.
    EXPECT_EQ(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'IF444_print_6'")),
              QStringLiteral("<#TEMPLATE name=ORDER_BOTTOM><b/>"));
}

// Two descriptors stand for CA042, 220 and the base descriptor 164. The step moves the orders to
// 164, activates it and clears what hung on 220, after which the number 220 is free for another
// format.
TEST_F(FullChain135To136Test, MeetingInstructionDescriptorsAreFoldedIntoTheirBaseDescriptors)
{
    Exec(QStringLiteral("delete from order_descriptors where order_desc_id = 219"));
    descriptor(220, "CA042");
    descriptor(164, "CA042");
    // The base descriptor starts inactive, so the check below proves that the step switches it on.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_desc_id = 164"));
    descriptor(212, "CA331");
    // The view and the form link give descriptor 220 dependent rows, which must disappear with it
    // and not pass to the new owner of the number.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (220, 'iso_editor', 1) on "
                        "conflict do nothing"));
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (151) on conflict do nothing"));
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (220, 151, 'Y') on conflict "
                        "do nothing"));
    if (!hasColumn(QStringLiteral("orders"), QStringLiteral("doc_version_id")))
        Exec(QStringLiteral("alter table orders add column doc_version_id integer"));
    const int moved = order(220, "SENT");
    const int ca331 = order(212, "SENT");
    // Two orders of one type, one without a document version and one with 260 set, separate
    // filling a gap from overwriting a choice.
    const int ca331Versioned = order(212, "SENT");
    Exec(QStringLiteral("update orders set doc_version_id = 260 where doc_id = %1").arg(ca331Versioned));

    RunStep(&UpdateVersion135_2);

    // The order gets both the base descriptor and the document version that goes with it, 191.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_desc_id, doc_version_id) from orders where doc_id = %1").arg(moved)),
              QStringLiteral("164|191"));
    // 220 is the registry's 2SEEV044 now; the CA042 duplicate is gone.
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 220 and order_type_id = 'CA042'")), 0);
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 220")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 220")), 0);
    EXPECT_EQ(text(QStringLiteral("select isactive from order_descriptors where order_desc_id = 164")), QStringLiteral("Y"));
    // An order without a version receives 176, the one for CA331, while the order with 260 below
    // keeps its own.
    EXPECT_EQ(text(QStringLiteral("select doc_version_id from orders where doc_id = %1").arg(ca331)), QStringLiteral("176"));
    EXPECT_EQ(text(QStringLiteral("select doc_version_id from orders where doc_id = %1").arg(ca331Versioned)),
              QStringLiteral("260"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_type_id, order_desc_id) from order_descriptors where "
                                    "order_desc_id in (171, 213) order by order_desc_id")),
              QStringLiteral("5RESTR45|171,4RESTR46|213"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_version_id, order_desc_id, xml_schema_id) from doc_versions "
                                    "where doc_version_id in (82, 96) order by 1")),
              QStringLiteral("82|171|18,96|213|18"));
}

// The two table names differ by one letter. With both present the misspelled one cannot be
// renamed, since its new name is taken, so it stays with its rows and the new columns go to the
// other table.
TEST_F(FullChain135To136Test, WithBothInstructionTablesBothStayAndOnlyTheRightNameGetsTheColumns)
{
    // Both tables are dropped first, so the test decides which of them exist, whatever the chain
    // has made.
    Exec(QStringLiteral("drop table if exists iso_corp_action_instructions"));
    Exec(QStringLiteral("drop table if exists iso_corp_action_insructions"));
    Exec(QStringLiteral("create table iso_corp_action_insructions (doc_id integer not null constraint "
                        "pk_iso_corp_action_insructions primary key, note varchar(10))"));
    Exec(QStringLiteral("create table iso_corp_action_instructions (doc_id integer not null constraint "
                        "pk_iso_corp_action_instructions primary key)"));
    // The row lets the test see that the old table is neither emptied nor merged into the new one.
    Exec(QStringLiteral("insert into iso_corp_action_insructions values (1, 'старая')"));
    RunStep(+[] { RunStepScript(QStringLiteral("v135/UPDATE_4045.sql")); });
    EXPECT_EQ(text(QStringLiteral("select note from iso_corp_action_insructions")), QStringLiteral("старая"));
    EXPECT_FALSE(hasColumn(QStringLiteral("iso_corp_action_insructions"), QStringLiteral("isin")));
    for (const char* column : {"corp_action_option_code", "corp_action_option_flag", "isin", "security_code", "account_code", "unit"})
        EXPECT_TRUE(hasColumn(QStringLiteral("iso_corp_action_instructions"), QLatin1String(column))) << column;
    const QString oldRows = dump({"iso_corp_action_insructions"});
    // On the second run the columns are already there, so the script has to pass over them without
    // an error.
    RunStep(+[] { RunStepScript(QStringLiteral("v135/UPDATE_4045.sql")); });
    EXPECT_EQ(dump({"iso_corp_action_insructions"}), oldRows);
}

// With the misspelled table alone, the script renames it. PostgreSQL does not rename constraints
// along with their table, so the script must do that separately, for the primary key and for the
// foreign key.
TEST_F(FullChain135To136Test, TheOldInstructionsTableIsRenamedWithItsKey)
{
    Exec(QStringLiteral("drop table if exists iso_corp_action_instructions"));
    Exec(QStringLiteral("drop table if exists iso_corp_action_insructions"));
    Exec(QStringLiteral("create table iso_corp_action_insructions (doc_id integer not null constraint "
                        "pk_iso_corp_action_insructions primary key constraint fk_iso_corp_action_insructions_documents "
                        "references documents (doc_id))"));
    RunStep(+[] { RunStepScript(QStringLiteral("v135/UPDATE_4045.sql")); });
    // The cast to regclass raises an error if the table does not exist under its new name, so this
    // query checks the rename as well as the names of the constraints.
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid = 'iso_corp_action_instructions'::regclass "
                                    "order by 1")),
              QStringLiteral("fk_iso_corp_action_instructions_documents,pk_iso_corp_action_instructions"));
    // to_regclass returns null for an absent table, which makes it possible to ask for its absence
    // without an error.
    EXPECT_TRUE(Scalar(QStringLiteral("select to_regclass('iso_corp_action_insructions') is null")).toBool());
}

} // namespace
