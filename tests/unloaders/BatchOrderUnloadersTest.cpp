// The depository orders 18/PAR, 94 and 97 written and read by their mapped
// converters in the Batch layout, on the chain's database: each file is
// checked against the orders' schema, read back into the same rows and
// written again the same; the registry tells the forms' files apart.
#include "../xmldocs/XmlDocsTestSupport.h"

#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/batch/BatchOrderUnloaders.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <gtest/gtest.h>

namespace {

// The orders' schema, key 1 of xml_schemas.
constexpr int kOrdersSchema = 1;

// What every order of a form is stored with and written as.
struct TBatchForm
{
    // Goes into the trace, so a failure inside a loop tells which form it came from.
    const char* name;
    // Stored as the order's order_desc_id and enough by itself to find the converter by
    // descriptor. The round trip also branches on it: 192 goes through the document loader.
    int orderDescId;
    // Position of the form's entry in UnloaderCollection. An entry inserted or removed before it
    // shifts the number, and Unloader would then build a converter of another form.
    int registryIndex; // 0-based
    const char* className;
    // Expected in the version attribute of Document. The registry compares a file's version with
    // it, so 18/PAR is found with 2 and not with 1.
    const char* version;
    const char* typeId;
    // May hold several statements separated by semicolons, run by one Exec. A single arg call
    // fills in the document id at every %1.
    const char* rows;     // statements filling the body, %1 = document id
    // Compared character by character with the written file, so the order of elements counts, and
    // a column stored as null must leave no element.
    const char* body;     // the body element as written
    // Leaving out the ids lets an order be compared with its copy or its reloaded twin. Details
    // that can have several rows are aggregated in a fixed order, so the order in which the
    // database returns them does not matter.
    const char* contents; // the body's rows as one text, without their ids, %1 = document id
};

// The tests address these entries by index (0 is 18/PAR, 1 is 94, 2 is 97), so their order must
// stay. Detail ids are derived from the document id and lie below zero: document 50 gets -501,
// -502 and so on, which keeps documents apart while a table has fewer than ten details per
// document. The data covers uneven details too: the second account of 94 has no sections, and the
// second rule of 97 has mostly nulls and one address against two for the first.
const TBatchForm kForms[] = {
    {"18/PAR", 192, 68, "TOrder18PAR2Unloader", "2", "18/PAR",
     "insert into order18 (doc_id, deponent_c, acc_out, section_out, section_id, cfee, chn_collat) "
     "values (%1, 'DEPN00000001', 'ACC000000001', '00000000000000001', '12345678', 2, 'Y')",
     "<MF18P><deponent_c>DEPN00000001</deponent_c><mark><acc_out>ACC000000001</acc_out>"
     "<section_out>00000000000000001</section_out><section_id>12345678</section_id><cfee>2</cfee>"
     "<chn_collat>Y</chn_collat></mark></MF18P>",
     "select concat_ws('|', deponent_c, acc_out, section_out, section_id, cfee, chn_collat) from order18 "
     "where doc_id = %1"},
    {"94", 168, 69, "TOrder94Unloader", "1", "94",
     "insert into order94 (doc_id, deponent_c, oper_type) values (%1, 'DEPN00000001', '1');"
     "insert into order94_depo_account (depo_account_id, doc_id, all_depo_acc_c, dep_acc_c, all_sec_c) "
     "values (-%1 * 10 - 1, %1, 'N', 'ACC000000001', 'N'), (-%1 * 10 - 2, %1, 'N', 'ACC000000002', 'Y');"
     "insert into order94_depo_account_section (depo_account_section_id, depo_account_id, doc_id, sec_c) "
     "values (-%1 * 10 - 1, -%1 * 10 - 1, %1, '01'), (-%1 * 10 - 2, -%1 * 10 - 1, %1, '3A')",
     "<AF094><deponent_c>DEPN00000001</deponent_c><oper_type>1</oper_type>"
     "<depo_accounts><all_depo_acc_c>N</all_depo_acc_c><dep_acc_c>ACC000000001</dep_acc_c><all_sec_c>N</all_sec_c>"
     "<section_codes><sec_c>01</sec_c></section_codes><section_codes><sec_c>3A</sec_c></section_codes></depo_accounts>"
     "<depo_accounts><all_depo_acc_c>N</all_depo_acc_c><dep_acc_c>ACC000000002</dep_acc_c><all_sec_c>Y</all_sec_c>"
     "</depo_accounts></AF094>",
     "select concat_ws('|', o.deponent_c, o.oper_type, (select string_agg(concat_ws('/', a.all_depo_acc_c, "
     "a.dep_acc_c, a.all_sec_c, (select string_agg(s.sec_c, '+' order by s.sec_c) from order94_depo_account_section s "
     "where s.depo_account_id = a.depo_account_id and s.doc_id = a.doc_id)), ',' order by a.dep_acc_c) "
     "from order94_depo_account a where a.doc_id = o.doc_id)) from order94 o where o.doc_id = %1"},
    {"97", 513, 70, "TOrder97Unloader", "1", "97",
     "insert into order97 (doc_id, reciv_code) values (%1, 'RCV000000001');"
     "insert into order97_change_rule (order_change_rule_id, doc_id, priority, prolong, depo_acc_c, sec_c, direction, "
     "report_group, report_type, instr_type, oper_type, reciv_new, send_mode, reciv_bic, no_encrypt) values "
     "(-%1 * 10 - 1, %1, 1, 'Y', 'ACC000000001', '00000000000000001', '1', '11', 'AS094', '18/PAR', '3', "
     "'NEW000000001', '2', 'BANKRUMMXXX', 'Y'), "
     "(-%1 * 10 - 2, %1, 2, 'N', null, null, null, null, null, null, '1', null, '1', null, null);"
     "insert into order_emails (email_id, order_change_rule_id, doc_id, email_name) values "
     "(-%1 * 10 - 1, -%1 * 10 - 1, %1, 'first@example.ru'), (-%1 * 10 - 2, -%1 * 10 - 1, %1, 'second@example.ru'), "
     "(-%1 * 10 - 3, -%1 * 10 - 2, %1, 'other@example.ru');"
     "insert into order97_swift_report (order_swift_report_id, doc_id, s_priority, s_prolong, s_depo_acc_c, s_sec_c, "
     "s_direction, s_report_type, s_instr_type, s_swift_type, s_oper_type, s_sabst_swift_type) values "
     "(-%1 * 10 - 1, %1, 1, 'Y', 'ACC000000001', '00000000000000001', '2', 'AS010', '10', 'MT544', '2', 'MT540')",
     "<GF097><reciv_code>RCV000000001</reciv_code><change_rules>"
     "<change_rule><priority>1</priority><prolong>Y</prolong><depo_acc_c>ACC000000001</depo_acc_c>"
     "<sec_c>00000000000000001</sec_c><direction>1</direction><report_group>11</report_group>"
     "<report_type>AS094</report_type><instr_type>18/PAR</instr_type><oper_type>3</oper_type>"
     "<reciv_new>NEW000000001</reciv_new><send_mode>2</send_mode><addresses><address><e_mail>first@example.ru</e_mail>"
     "</address><address><e_mail>second@example.ru</e_mail></address></addresses><reciv_bic>BANKRUMMXXX</reciv_bic>"
     "<no_encrypt>Y</no_encrypt></change_rule>"
     "<change_rule><priority>2</priority><prolong>N</prolong><oper_type>1</oper_type><send_mode>1</send_mode>"
     "<addresses><address><e_mail>other@example.ru</e_mail></address></addresses></change_rule></change_rules>"
     "<swift_reports><swift_report><priority>1</priority><prolong>Y</prolong><depo_acc_c>ACC000000001</depo_acc_c>"
     "<sec_c>00000000000000001</sec_c><direction>2</direction><report_type>AS010</report_type>"
     "<instr_type>10</instr_type><swift_type>MT544</swift_type><oper_type>2</oper_type>"
     "<sabst_swift_type>MT540</sabst_swift_type></swift_report></swift_reports></GF097>",
     "select concat_ws('|', o.reciv_code, (select string_agg(concat_ws('/', r.priority, r.prolong, r.depo_acc_c, "
     "r.sec_c, r.direction, r.report_group, r.report_type, r.instr_type, r.oper_type, r.reciv_new, r.send_mode, "
     "r.reciv_bic, r.no_encrypt, (select string_agg(e.email_name, '+' order by e.email_name) from order_emails e "
     "where e.order_change_rule_id = r.order_change_rule_id and e.doc_id = r.doc_id)), ',' order by r.priority) "
     "from order97_change_rule r where r.doc_id = o.doc_id), (select string_agg(concat_ws('/', s.s_priority, "
     "s.s_prolong, s.s_depo_acc_c, s.s_sec_c, s.s_direction, s.s_report_type, s.s_instr_type, s.s_swift_type, "
     "s.s_oper_type, s.s_sabst_swift_type), ',') from order97_swift_report s where s.doc_id = o.doc_id)) "
     "from order97 o where o.doc_id = %1"},
};

// The header every order of the tests is written with (see BatchOrder).
QString Top(const TBatchForm& form, const QString& number)
{
    // The text stops inside Document, so the caller adds the body, if there is one, and the
    // closing tags. DOC_ID is 1 whatever id the order has in the database. The expiry date is the
    // one BatchOrder stores, and the other header values come from AddOrder, so a change there has
    // to be repeated here.
    return QStringLiteral("<Batch><Documents_amount>1</Documents_amount><Document DOC_ID=\"1\" version=\"%1\">"
                          "<ORDER_HEADER><deposit_c>DEP</deposit_c><contrag_c>CTR</contrag_c>"
                          "<contr_d_id>%2</contr_d_id><createdate>2024-03-01</createdate><order_t_id>%3</order_t_id>"
                          "<execute_dt>2024-03-02 10:20:30</execute_dt><expirat_dt>2024-03-05 18:00:59</expirat_dt>"
                          "</ORDER_HEADER>")
        .arg(QLatin1String(form.version), number, QLatin1String(form.typeId));
}

} // namespace

// The tests look at an order from two sides: its rows through Contents and its file through Body.
// Since neither holds database ids, both can be compared between different documents.
class BatchOrderUnloaders : public CountersXmlDocsTest
{
protected:
    // An order of the form with its header dates and body rows; its id.
    int BatchOrder(const TBatchForm& form, const QString& number = QStringLiteral("B-1"), bool withBody = true)
    {
        // AddOrder makes the header rows first, because the body statements need the document id
        // it returns.
        const int doc = AddOrder(form.orderDescId, number);
        Exec(QStringLiteral("update orders set expirat_dt = timestamp '2024-03-05 18:00:59' where doc_id = %1").arg(doc));
        // Without the body the order is a bare header, which serves as an empty target for loading
        // and as the source of a file that has no body element.
        if (withBody)
            Exec(QString::fromUtf8(form.rows).arg(doc));
        return doc;
    }
    // Equal results for two documents mean equal body values; the ids of their detail rows may
    // still differ.
    QString Contents(const TBatchForm& form, int doc) { return Column(QString::fromUtf8(form.contents).arg(doc)); }
    // Goes through the program's writer and not straight to a converter, so the choice of the
    // converter is tested along with its output. It hides the base fixture's function of the same
    // name for this class. Reusing a file name within a test writes to the same path again.
    QString Written(int doc, const QString& name)
    {
        const QString file = m_dir.file(name);
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        return file;
    }
    // Takes the entry by its index, without a search, so tests of reading and copying do not
    // depend on how the registry matches files. The entry is handed to its own factory, and the
    // caller owns the converter that comes back.
    std::unique_ptr<TCustomDocUnloader> Unloader(const TBatchForm& form)
    {
        return UnloaderCollection().Items(form.registryIndex).Factory(UnloaderCollection().Items(form.registryIndex));
    }
};

// Each form's file: the common top, the body in the schema's order, valid
// against the orders' schema; loaded, it gives the same rows, and the loaded
// order is written again the same. The document loader takes the order
// 18/PAR (with the settlement orders on); the orders 94 and 97, which it
// refuses, are read by their converters into an order of their own.
TEST_F(BatchOrderUnloaders, EachFormRoundTripsThroughItsSchema)
{
    // With this on the document loader accepts 18/PAR. The refusal test does not set it and
    // expects the same form to be turned away, so the value must not carry over into that test.
    ParamStore()->SetPBNS(QStringLiteral("ENABLE_SUO"), QStringLiteral("yes"));
    for (const TBatchForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const int doc = BatchOrder(form);
        const QString file = Written(doc, QStringLiteral("order.xml"));
        // An exact match of the whole text, since the schema check below would also accept other
        // valid values in the same places.
        EXPECT_EQ(Body(file), Top(form, QStringLiteral("B-1")) + QString::fromUtf8(form.body)
                                  + QStringLiteral("</Document></Batch>"));
        EXPECT_EQ(SchemaVerdict(file, kOrdersSchema), QStringLiteral("(valid)"));

        int loaded = 0;
        if (form.orderDescId == 192) {
            // The source gives up its number, so B-1 from the file is free for the order the
            // loader creates. The file was written before this and still says B-1.
            Exec(QStringLiteral("update orders set contr_d_id = 'B-1-old' where doc_id = %1").arg(doc));
            loaded = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
            ASSERT_NE(loaded, doc);
            // The loader builds the header from the file too, so the type, number and both times
            // are checked here. In the other branch the header comes from BatchOrder and there is
            // nothing to check.
            EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, contr_d_id, execute_dt, expirat_dt) "
                                            "from orders where doc_id = %1")
                                 .arg(loaded)),
                      QStringLiteral("192|B-1|2024-03-02 10:20:30|2024-03-05 18:00:59"));
        } else {
            // A bare order with the same number and dates: LoadFromFile has to supply just the
            // body, and the header of the second file can still match the first.
            loaded = BatchOrder(form, QStringLiteral("B-1"), false);
            Unloader(form)->LoadFromFile(file, loaded, 0);
        }
        // The rows are compared before the text, so a value lost in loading is told apart from one
        // lost in writing again.
        EXPECT_EQ(Contents(form, loaded), Contents(form, doc));
        EXPECT_EQ(Body(Written(loaded, QStringLiteral("again.xml"))), Body(file));
    }
}

// The document loader refuses the files of the orders 94 and 97, and of
// 18/PAR while the settlement orders are off, with its message; nothing of
// them stays in the database.
TEST_F(BatchOrderUnloaders, TheLoaderRefusesTheOrdersItDoesNotTakeLeavingNoRows)
{
    // The header tables are listed with the body tables, so a document begun and then abandoned by
    // the loader would show up as well.
    const char* const tables[] = {"documents", "orders", "order18", "order94", "order94_depo_account",
                                  "order94_depo_account_section", "order97", "order97_change_rule", "order_emails",
                                  "order97_swift_report"};
    for (const TBatchForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const QString file = Written(BatchOrder(form, QStringLiteral("R-1")), QStringLiteral("refused.xml"));
        // Taken after the order and its file are made. The digest thus includes the source's own
        // rows, and a difference afterwards can come from the loader alone.
        const QString before = TablesDigest({tables[0], tables[1], tables[2], tables[3], tables[4], tables[5],
                                             tables[6], tables[7], tables[8], tables[9]});
        // The refusal is expected as an exception whose message is kept for the check below; the
        // loaded id is of no interest.
        const QString message = ErrorOf([&] { LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); });
        EXPECT_TRUE(message.contains(QStringLiteral("с документом типа %1 не загружен в ПО ТАЛВ").arg(form.typeId)))
            << message.toStdString();
        // Equal digests rule out changed rows as well as added ones.
        EXPECT_EQ(TablesDigest({tables[0], tables[1], tables[2], tables[3], tables[4], tables[5], tables[6], tables[7],
                                tables[8], tables[9]}),
                  before);
    }
}

// Without body rows the file still counts its one document and carries the
// header; the print file keeps the elements an exchange file drops.
TEST_F(BatchOrderUnloaders, TheTopIsWrittenWithoutBodyRowsAndThePrintKeepsEmptyElements)
{
    for (const TBatchForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const int doc = BatchOrder(form, QStringLiteral("B-2"), false);
        // The header is followed directly by the end of Document: the body element is missing
        // altogether, not written empty.
        EXPECT_EQ(Body(Written(doc, QStringLiteral("empty.xml"))),
                  Top(form, QStringLiteral("B-2")) + QStringLiteral("</Document></Batch>"));
    }
    const TBatchForm& form97 = kForms[2];
    const int doc = BatchOrder(form97, QStringLiteral("B-3"));
    Exec(QStringLiteral("update order97 set reciv_code = '' where doc_id = %1").arg(doc));
    const QString print = m_dir.file(QStringLiteral("print.xml"));
    // The converter is called directly because the last argument asks for the print form, while
    // Written gives the exchange form. Both files come from the same stored order, so the receiver
    // element, kept in one and dropped in the other, is due to the form of output.
    Unloader(form97)->UnloadToFile(doc, print, true);
    EXPECT_TRUE(Body(print).contains(QStringLiteral("<GF097><reciv_code/><change_rules>"))) << Body(print).toStdString();
    EXPECT_TRUE(Body(Written(doc, QStringLiteral("exchange.xml"))).contains(QStringLiteral("<GF097><change_rules>")));
}

// A copy takes the body with its details under new ids: the sections follow
// their copied accounts, the addresses their copied rules.
TEST_F(BatchOrderUnloaders, ACopyGivesNewDetailIdsAndKeepsTheirTies)
{
    // Kept beyond the loop because the detail checks below look into the copies of 94 and 97. The
    // form 18/PAR stores its body in one table and has no details to check.
    int copies[3] = {};
    for (int i = 0; i < 3; ++i) {
        const TBatchForm& form = kForms[i];
        SCOPED_TRACE(form.name);
        const int source = BatchOrder(form);
        // The destination is a header without body rows, so what Contents finds there later was
        // put there by CopyBody.
        copies[i] = AddOrder(form.orderDescId, QStringLiteral("B-2"));
        Unloader(form)->CopyBody(source, copies[i]);
        // Compares values and ignores ids, so it would also pass if a copy had kept the source's
        // detail ids. The checks after the loop cover those.
        EXPECT_EQ(Contents(form, copies[i]), Contents(form, source));
    }
    // The source's detail ids are below zero; the counters number the copies'.
    const struct
    {
        const char* table;
        const char* key;
        // Two counts joined by a slash: ids below zero, then rows altogether. For example, 0/3
        // means three copied addresses, none with a source id.
        const char* idsBelowZeroOfAll;
    } details[] = {
        {"order94_depo_account", "depo_account_id", "0/2"},
        {"order94_depo_account_section", "depo_account_section_id", "0/2"},
        {"order97_change_rule", "order_change_rule_id", "0/2"},
        {"order_emails", "email_id", "0/3"},
        {"order97_swift_report", "order_swift_report_id", "0/1"},
    };
    for (const auto& d : details) {
        SCOPED_TRACE(d.table);
        // Both copies are asked about in one query, since a detail table belongs to one form and
        // the other copy adds no rows. Sections copied with their old ids would give 2/2 in place
        // of 0/2.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) filter (where %2 < 0) || '/' || count(*) from %1 "
                                        "where doc_id in (%3, %4)")
                             .arg(QLatin1String(d.table), QLatin1String(d.key))
                             .arg(copies[1])
                             .arg(copies[2]))
                      .toString(),
                  QLatin1String(d.idsBelowZeroOfAll));
    }
    // Each section hangs on an account of the copy, each address on a rule of it.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(a.dep_acc_c || ':' || s.sec_c, ',' order by s.sec_c) from "
                                    "order94_depo_account_section s join order94_depo_account a on "
                                    "a.depo_account_id = s.depo_account_id and a.doc_id = s.doc_id where s.doc_id = %1")
                         .arg(copies[1]))
                  .toString(),
              QStringLiteral("ACC000000001:01,ACC000000001:3A"));
    // The join asks for the same rule id and the same document, so an address still pointing to
    // the source's rule drops out of the result. Sorted by address, the three rows give priorities
    // 1, 2, 1, because the address beginning with "other" belongs to the second rule.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(r.priority || ':' || e.email_name, ',' order by e.email_name) "
                                    "from order_emails e join order97_change_rule r on r.order_change_rule_id = "
                                    "e.order_change_rule_id and r.doc_id = e.doc_id where e.doc_id = %1")
                         .arg(copies[2]))
                  .toString(),
              QStringLiteral("1:first@example.ru,2:other@example.ru,1:second@example.ru"));
}

// Which converter the registry gives a Batch file: the form code without
// regard to case, the version of Document when it is not blank.
TEST_F(BatchOrderUnloaders, TheRegistryTellsTheFormsFilesApart)
{
    const struct
    {
        // A version that is absent or blank leaves the choice to the form code. One that is
        // present has to match: 94 with version 2 finds nothing, although the code is known.
        const char* document; // Document's start tag
        const char* typeId;   // nullptr: no order_t_id
        const char* found;    // empty: none
    } cases[] = {
        {"<Document DOC_ID=\"1\" version=\"2\">", "18/PAR", "TOrder18PAR2Unloader"},
        {"<Document DOC_ID=\"1\" version=\"2\">", "18/par", "TOrder18PAR2Unloader"},
        {"<Document DOC_ID=\"1\" version=\" \">", "18/PAR", "TOrder18PAR2Unloader"},
        {"<Document DOC_ID=\"1\">", "18/PAR", "TOrder18PAR2Unloader"},
        {"<Document DOC_ID=\"1\" version=\"1\">", "18/PAR", ""},
        {"<Document DOC_ID=\"1\" version=\"1\">", "94", "TOrder94Unloader"},
        {"<Document DOC_ID=\"1\" version=\"2\">", "94", ""},
        {"<Document DOC_ID=\"1\" version=\"1\">", "97", "TOrder97Unloader"},
        {"<Document DOC_ID=\"1\" version=\"\">", "97", "TOrder97Unloader"},
        {"<Document DOC_ID=\"1\" version=\"1\">", nullptr, ""},
    };
    for (const auto& c : cases) {
        // The null check is needed here because adding a null pointer to a std::string is
        // undefined behaviour.
        SCOPED_TRACE(std::string(c.document) + (c.typeId ? c.typeId : "(none)"));
        const QString type = c.typeId ? QStringLiteral("<order_t_id>%1</order_t_id>").arg(QLatin1String(c.typeId)) : QString();
        // The root is in lower case, unlike in the files the converters write, so a match also
        // shows that its letter case does not count. The header is cut down to what the search
        // needs and would not do for loading.
        const QString file = m_dir.write(QStringLiteral("batch.xml"),
                                         QStringLiteral("<batch><Documents_amount>1</Documents_amount>%1<ORDER_HEADER>"
                                                        "<deposit_c>DEP</deposit_c>%2</ORDER_HEADER></Document></batch>")
                                             .arg(QLatin1String(c.document), type)
                                             .toUtf8());
        std::unique_ptr<TCustomDocUnloader> found;
        const bool any = UnloaderCollection().FindByFile(file, found);
        // The class name is asked for only after a hit, because without one there may be no
        // converter to ask.
        EXPECT_EQ(any ? found->ClassName() : QString(), QLatin1String(c.found));
    }
    // The descriptor finds the converter whatever the type name and version.
    for (const TBatchForm& form : kForms) {
        std::unique_ptr<TCustomDocUnloader> found;
        // No form in the table has this type name or version, so the hit rests on the descriptor
        // id alone. The assertion ends the test before an empty pointer could be used.
        ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("ANY"), QStringLiteral("9"), form.orderDescId,
                                                           found));
        EXPECT_EQ(found->ClassName(), QLatin1String(form.className));
    }
}

// What the format does not allow, the orders' schema refuses; the valid
// variants show that each refusal is for its own fault.
TEST_F(BatchOrderUnloaders, TheSchemaRefusesWhatTheFormsDoNotAllow)
{
    // The files are written once and kept as text. Each case edits its own copy, so the changes do
    // not add up from one case to the next.
    QString written[3];
    for (int i = 0; i < 3; ++i)
        written[i] = Body(Written(BatchOrder(kForms[i], QStringLiteral("S-%1").arg(i)), QStringLiteral("s%1.xml").arg(i)));
    const struct
    {
        const char* name;
        int form; // index in kForms
        // A regular expression, or empty to leave the text as written. The greedy pattern for the
        // accounts of 94 runs from the first opening tag to the last closing one and so removes
        // both accounts. The longer pattern for action 3 includes the start of the next element,
        // which picks out the SWIFT row and spares the rules.
        const char* from;
        // May refer to captured groups: the case that puts the addresses after the bank code swaps
        // its two groups this way.
        const char* to;
        // Not necessarily the element that was changed. A rule without its priority is reported at
        // prolong, which stands where the priority was expected, and a missing basket flag is
        // reported at its parent, mark.
        const char* element; // named by the fault; empty: valid
    } cases[] = {
        {"18/PAR as written", 0, "", "", ""},
        {"a fee rule of its own", 0, "<cfee>2</cfee>", "<cfee>3</cfee>", "cfee"},
        {"no basket flag", 0, "<chn_collat>Y</chn_collat>", "", "mark"},
        {"a 13-character withdrawal account", 0, "ACC000000001", "ACC0000000012", "acc_out"},
        {"a section identifier with a letter", 0, "12345678", "1234567A", "section_id"},
        {"94 as written", 1, "", "", ""},
        {"no account", 1, "<depo_accounts>.*</depo_accounts>", "", "depo_accounts"},
        {"an action of its own", 1, "<oper_type>1</oper_type>", "<oper_type>3</oper_type>", "oper_type"},
        {"a 3-character section type", 1, "<sec_c>3A</sec_c>", "<sec_c>3AB</sec_c>", "sec_c"},
        {"an empty section code", 1, "<section_codes><sec_c>3A</sec_c></section_codes>", "<section_codes/>",
         "section_codes"},
        {"97 as written", 2, "", "", ""},
        {"no receiver", 2, "<reciv_code>RCV000000001</reciv_code>", "", "reciv_code"},
        {"the addresses after the bank code", 2,
         "(<addresses>.*</addresses>)(<reciv_bic>BANKRUMMXXX</reciv_bic>)", "\\2\\1", "addresses"},
        {"a report group 12", 2, "<report_group>11</report_group>", "<report_group>12</report_group>", "report_group"},
        {"a send mode of its own", 2, "<send_mode>2</send_mode>", "<send_mode>5</send_mode>", "send_mode"},
        {"a SWIFT row of action 3", 2, "<oper_type>2</oper_type><sabst", "<oper_type>3</oper_type><sabst", "oper_type"},
        {"a rule without its priority", 2, "<priority>2</priority>", "", "prolong"},
        {"a second body", 2, "</GF097>", "</GF097><GF097/>", "GF097"},
        {"two documents", 2, "<Documents_amount>1</Documents_amount>", "<Documents_amount>2</Documents_amount>",
         "Documents_amount"},
    };
    // Gives the cases separate files: the first is case1.xml.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written[c.form];
        if (*c.from) {
            const QRegularExpression pattern(QLatin1String(c.from));
            // A pattern that no longer matches would leave the file valid and the case without its
            // fault. Stopping here points to the outdated pattern and not to the schema.
            ASSERT_TRUE(text.contains(pattern));
            // Replaces every match, so a pattern has to be narrow enough to hit just the intended
            // place.
            text.replace(pattern, QLatin1String(c.to));
        }
        const QString file = m_dir.write(QStringLiteral("case%1.xml").arg(++n), text.toUtf8());
        const QString reason = SchemaVerdict(file, kOrdersSchema);
        // For a faulty file it is enough that the reason names the element, which leaves the
        // wording of the validator open. An unedited file must get the exact verdict of a valid
        // one.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}
