/*
 * Tests the functions that answer questions about documents and order types: descriptor, version,
 * table, period, expiry, number and category. SetUp lays down a small set of rows, and each test
 * calls the lookups on them, now and then changing a row to reach another branch. The lookups run
 * their statements through the global DU and share a reading query, so the last tests give each
 * thread a DU and a connection of its own. Lookups for which no row is found differ on purpose:
 * some raise an error, others return a default such as -1, 3 or an empty string.
 */
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/TranzitLookups.h"
#include "documents/rows/DocumentRows.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/ZeltLockEngines.h"
#include "core/locks/ZeltLocks.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace {

// Order types, descriptors, format versions and documents of the test's own:
//  ZT_ORD   orders, period 0 with default 10, no maximum; active descriptor
//           990001 (body order_zt, XML template ZtRoot of version 3) and an
//           inactive older one 990002;
//  ZT_CALC  calculated execution period, default 0; ZT_ONE period 1;
//  ZT_FMQ   an order type of the bank edition;
//  ZT_TRZ   transit, descriptors 990003 (current) and 990004, document
//           versions 990001 (schema 2.1, KVB) and 990002 (schema 3.0).
class DocLookups : public SharedDocumentsTest
{
protected:
    void SetUp() override
    {
        // The base may skip the test or fail fatally, which does not end this method, so the next
        // line asks before any row is inserted.
        SharedDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The types differ in period, default, maximum and the calculated flag, so that each rule
        // for periods meets a row of its own. They come first because the descriptors below refer
        // to them.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, hde_max_period, "
            "f_calc_exec_period) values ('ZT_ORD', 'Тест', 0, 'ORDER', 10, null, 'N'), "
            "('ZT_CALC', 'Тест', 5, 'ORDER', 0, 20, 'Y'), ('ZT_ONE', 'Тест', 1, 'ORDER', 7, 7, 'N'), "
            "('ZT_FMQ', 'Тест', 0, 'ORDER', 1, 1, 'N'), ('ZT_TRZ', 'Тест', 0, 'TRANZIT', 1, 1, 'N');"
            "insert into doc_type_categories (doc_tc_id, order_type_id) values ('FMQ', 'ZT_FMQ')"));
        // The template's own version is 1 and its XML version is 3. Tests expect "3", which shows
        // which of the two columns the lookups read.
        ztRoot = Scalar(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version, xml_version) "
                                       "values ('ZtRoot', 1, '3') returning xml_template_id"))
                     .toInt();
        const int oldRoot = Scalar(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version, "
                                                  "xml_version) values ('ZtOldRoot', 1, '1') returning xml_template_id"))
                                .toInt();
        // Only descriptor 990002 has a print template, 7, and it is inactive as well; the tests of
        // print templates and of active descriptors both rely on this.
        Exec(QStringLiteral(
                 "insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive, xml_template_id, "
                 "xml_print_template_id) values (990001, 'ZT_ORD', 'order_zt', 'Y', %1, null), "
                 "(990002, 'ZT_ORD', 'order_old', 'N', %2, 7), (990003, 'ZT_TRZ', 'tranzit_zt', 'Y', null, null), "
                 "(990004, 'ZT_TRZ', 'tranzit_old', 'N', null, null), (990005, 'ZT_FMQ', 'order_fmq', 'Y', null, null);"
                 "insert into xml_schemas (xml_schema_id, description, schema_type, version) values "
                 "(990001, 'zt', 'KVB', '2.1'), (990002, 'zt', 'PARTAD', '3.0');"
                 "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values "
                 "(990001, 990003, 990001), (990002, 990004, 990002)")
                 .arg(ztRoot)
                 .arg(oldRoot));
        // The text "0" goes into doc_version_id and means that the order has no document version.
        order = AddOrder(990001, QStringLiteral("0"));
        tranzit = AddDocument(QStringLiteral("TRANZIT"));
        // The current version is inserted between two old ones, so a lookup that took the first or
        // the last row instead of the one marked 'Y' would return 990004 and fail.
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                            "order_desc_id, doc_version_id) values (%1, 'N', 'N', 'N', 'N', 990004, 990002), "
                            "(%1, 'Y', 'N', 'N', 'N', 990003, 990001), (%1, 'N', 'N', 'N', 'N', 990004, 990002)")
                 .arg(tranzit));
    }

    // An order of the descriptor with the doc_version_id given as SQL.
    int AddOrder(int descriptor, const QString& docVersion, const QString& number = QStringLiteral("N-1"),
                 const QString& created = QStringLiteral("2024-03-01 10:00:00"))
    {
        const int id = AddDocument(QStringLiteral("ORDER"));
        // The number is put between quotes as it is, so it must not contain an apostrophe. The
        // last three values are filled in by one arg call, so a percent sign in one of them is not
        // taken for a place to fill.
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id, contr_d_id, createdate) "
                            "values (%1, %2, %3, '%4', timestamp '%5')")
                 .arg(id)
                 .arg(descriptor)
                 .arg(docVersion, number, created));
        return id;
    }

    int ztRoot = 0;
    // An order of descriptor 990001 with number N-1, created on 2024-03-01 at 10:00; the test of
    // order numbers depends on these defaults.
    int order = 0;
    // A transit document with three versions, of which the middle one is current.
    int tranzit = 0;
};

// All of these lookups must go through the version marked current: descriptor 990003, document
// version 990001 and schema 2.1. The old versions would give 990004, 990002 and 3.0.
TEST_F(DocLookups, ATransitDocumentIsReadInItsCurrentVersion)
{
    EXPECT_EQ(GetOrderDescId(tranzit), 990003);
    int version = 0;
    EXPECT_TRUE(GetDocVersionId(tranzit, version));
    EXPECT_EQ(version, 990001);
    // The flag in the middle tells what the number is: true for a document version, false for a
    // descriptor.
    EXPECT_EQ(GetDocumentDescId(tranzit), (TDocumentDescId{dtTranzit, true, 990001}));
    EXPECT_EQ(GetOrderTypeId(tranzit), QStringLiteral("ZT_TRZ"));
    EXPECT_EQ(GetDocXmlVersion(tranzit), QStringLiteral("2.1"));
    EXPECT_EQ(GetTranzitSchemaType(tranzit), QStringLiteral("KVB"));
    EXPECT_EQ(GetDocPartadFormat(tranzit), QStringLiteral("FRD_11_01"));
    EXPECT_EQ(GetDocBodyTable(order), QStringLiteral("order_zt"));
    EXPECT_EQ(GetDocXmlVersion(order), QStringLiteral("3"));
    EXPECT_EQ(GetDocPartadFormat(order), QStringLiteral("FCDR_13_01"));
}

// The number 990001 is both a descriptor and a document version in these rows, so the flag alone
// tells the results apart.
TEST_F(DocLookups, AnOrderWithoutADocumentVersionIsKnownByItsDescriptor)
{
    const int withNull = AddOrder(990001, QStringLiteral("null"));
    const int versioned = AddOrder(990003, QStringLiteral("990001"));
    EXPECT_EQ(GetDocumentDescId(order), (TDocumentDescId{dtOrder, false, 990001})) << "doc_version_id 0";
    EXPECT_EQ(GetDocumentDescId(withNull), (TDocumentDescId{dtOrder, false, 990001})) << "doc_version_id NULL";
    EXPECT_EQ(GetDocumentDescId(versioned), (TDocumentDescId{dtOrder, true, 990001}));
    int version = -1;
    // Zero counts as no version, so the function returns false although the column is filled.
    EXPECT_FALSE(GetDocVersionId(order, version));
}

TEST_F(DocLookups, MissingRowsRaiseOrGiveTheirDefaults)
{
    // The transit document is the last one made in SetUp, so an id 1000 higher belongs to no
    // document of this test.
    const int missing = tranzit + 1000;
    const QString invalid = QStringLiteral("Недействительный DocID (%1)").arg(missing);
    EXPECT_EQ(ErrorOf([&] { GetOrderTypeId(missing); }), invalid);
    // A document without a row in orders: lookups that need the descriptor raise an error, while
    // those for the version return false or an empty string.
    const int bare = AddDocument(QStringLiteral("ORDER"));
    EXPECT_EQ(ErrorOf([&] { GetOrderDescId(bare); }), QStringLiteral("Недействительный DocID (%1)").arg(bare));
    EXPECT_EQ(ErrorOf([&] { GetDocBodyTable(bare); }), QStringLiteral("Недействительный DocID (%1)").arg(bare));
    int version = -1;
    EXPECT_FALSE(GetDocVersionId(bare, version));
    EXPECT_EQ(GetDocXmlVersion(bare), QString());

    const int report = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
    EXPECT_EQ(ErrorOf([&] { GetReportOutForm(report); }), QStringLiteral("Недействительный DocID (%1)").arg(report));
    Exec(QStringLiteral("insert into reports (doc_id, out_form) values (%1, 'GS610')").arg(report));
    EXPECT_EQ(GetReportOutForm(report), QStringLiteral("GS610"));
    // The message names the type of the document, because reports have no descriptor table to look
    // in, even when their own row exists.
    EXPECT_EQ(ErrorOf([&] { GetOrderDescId(report); }),
              QStringLiteral("Для \"REPORT\" не определено таблицы-дескриптора"));

    // CheckDocFound looks at the result of the last helper query and uses its argument only for
    // the message. An empty result raises an error, and one row is enough to pass, though no
    // document 77 was looked for.
    OpenHelperQuery(QStringLiteral("select 1 where false"));
    EXPECT_EQ(ErrorOf([] { CheckDocFound(77); }), QStringLiteral("Недействительный DocID (77)"));
    OpenHelperQuery(QStringLiteral("select 1"));
    EXPECT_EQ(ErrorOf([] { CheckDocFound(77); }), QStringLiteral("(no error)"));
}

TEST_F(DocLookups, OrderTypesAreLookedUpByTheirActiveDescriptor)
{
    EXPECT_EQ(GetActiveOrderDescId(QStringLiteral("ZT_ORD")), 990001);
    EXPECT_EQ(ErrorOf([] { GetActiveOrderDescId(QStringLiteral("ZT_NONE")); }),
              QStringLiteral("Тип поручения \"ZT_NONE\" в базе данных не зарегистрирован либо не активен."));
    EXPECT_EQ(GetActiveXmlVersion(QStringLiteral("ZT_ORD")), QStringLiteral("3"));
    // The transit descriptor is active but has no XML template, and that is answered with "-1" and
    // not with an error.
    EXPECT_EQ(GetActiveXmlVersion(QStringLiteral("ZT_TRZ")), QStringLiteral("-1"));
    EXPECT_EQ(GetDocTypeByTemplate(QStringLiteral("ZtRoot")), dtOrder);
    // A root element that belongs to no template gives dtUnknown and raises nothing.
    EXPECT_EQ(GetDocTypeByTemplate(QStringLiteral("ZtNoRoot")), dtUnknown);
    EXPECT_TRUE(IsOrderTemplateActive(QStringLiteral("ZtRoot")));
    EXPECT_FALSE(IsOrderTemplateActive(QStringLiteral("ZtOldRoot"))) << "its descriptor is not active";
    // The test's own type is answered with the table for sales, while 2LISTRU below has a table of
    // its own.
    EXPECT_EQ(GetAgreementTable(tranzit), QStringLiteral("tranzit_doc_agr_sell"));
    EXPECT_EQ(GetAgreementTableByType(QStringLiteral("2LISTRU")), QStringLiteral("trzt_SubscrList"));
}

// The active descriptor of an order type, as creating, cancelling and
// replacing orders take it: the type's text is a value, never SQL.
TEST_F(DocLookups, AnOrderTypeIsFoundOnlyByAnActiveDescriptor)
{
    // ZT_OLD is registered but has just an inactive descriptor, which must give the same error as
    // an unknown type. The other type has an apostrophe in its name.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type) values "
                        "('ZT_OLD', 'Тест', 0, 'ORDER'), ('ZT''Q', 'Тест', 0, 'ORDER');"
                        "insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) values "
                        "(990010, 'ZT_OLD', 'order_old', 'N'), (990011, 'ZT''Q', 'order_q', 'Y')"));
    const auto missing = [](const QString& type) {
        return QStringLiteral("Тип поручения \"%1\" в базе данных не зарегистрирован либо не активен.").arg(type);
    };
    EXPECT_EQ(GetActiveOrderDescId(QStringLiteral("ZT_ORD")), 990001) << "the active one beside an inactive one";
    EXPECT_EQ(GetActiveOrderDescId(QStringLiteral("ZT'Q")), 990011);
    // Pasted into a statement, the last text would end the quoted value and add a condition that
    // is true for every row. Bound as a value it is merely the name of an unknown type.
    for (const QString type : {QStringLiteral("ZT_OLD"), QStringLiteral("ZT_NONE"), QStringLiteral("ZT' or ''='")})
        EXPECT_EQ(ErrorOf([&] { GetActiveOrderDescId(type); }), missing(type)) << type.toStdString();
}

TEST_F(DocLookups, CategoriesOfOrderTypes)
{
    EXPECT_TRUE(IsOrderTypeInCategory(QStringLiteral("FMQ"), QStringLiteral("ZT_FMQ")));
    EXPECT_TRUE(IsBankEditionOrderType(QStringLiteral("ZT_FMQ")));
    EXPECT_FALSE(IsRDCOrderType(QStringLiteral("ZT_FMQ")));
    EXPECT_FALSE(IsBankEditionOrderType(QStringLiteral("ZT_ORD")));
    // Spaces around the category names are dropped before they are compared, and one matching
    // category is enough.
    EXPECT_TRUE(IsOrderTypeInCategories({QStringLiteral(" RDC "), QStringLiteral("FMQ ")}, QStringLiteral("ZT_FMQ")));
    EXPECT_FALSE(IsOrderTypeInCategories({QStringLiteral("RDC"), QStringLiteral("x' or '1'='1")},
                                         QStringLiteral("ZT_FMQ")));
}

TEST_F(DocLookups, SomeAnswersNeedNoQuery)
{
    // Kept so that it can be put back at the end. The checks between are EXPECT and not ASSERT,
    // since leaving the test early would keep DU null for whatever runs next.
    TDU* du = DU;
    DU = nullptr; // any statement would now raise
    EXPECT_FALSE(IsOrderTypeInCategories({}, QStringLiteral("ZT_FMQ")));
    // These two templates count as active by name alone, without a descriptor in the database.
    EXPECT_TRUE(IsOrderTemplateActive(QStringLiteral("RequestForMeeting")));
    EXPECT_TRUE(IsOrderTemplateActive(QStringLiteral("MeetingInstruction")));
    EXPECT_TRUE(IsAgreementType(QStringLiteral("2SELL_CU")));
    EXPECT_FALSE(IsAgreementType(QStringLiteral("2sell4ru")));
    EXPECT_TRUE(IsStandardTranzitType(QStringLiteral("KVB0STND")));
    EXPECT_TRUE(IsFKExtractType(QStringLiteral("4FKOTCH")));
    EXPECT_TRUE(IsDLExtractType(QStringLiteral("4DLOTCH")));
    EXPECT_FALSE(IsDLExtractType(QStringLiteral("4FKOTCH")));
    EXPECT_TRUE(IsISOTranzitNotifyType(QStringLiteral("2SEEV012")));
    EXPECT_FALSE(IsISOOrderNotifyType(QStringLiteral("2SEEV012")));
    EXPECT_TRUE(IsISOOrderNotifyType(QStringLiteral("CA041")));
    // The same name in capitals was accepted above, so the comparison depends on the case of the
    // letters.
    EXPECT_FALSE(IsISOTranzitNotifyType(QStringLiteral("2seev012")));
    EXPECT_TRUE(IsXMLFormOrderType(QStringLiteral("5RESTR50")));
    EXPECT_TRUE(IsXMLFormOrderType(QStringLiteral("ND004")));
    EXPECT_FALSE(IsXMLFormOrderType(QStringLiteral("4RESTR01")));
    DU = du;
}

// An order has an XML print template for any of three reasons: its descriptor names one, its type
// belongs to the bank edition, or its type is on a fixed list.
TEST_F(DocLookups, PrintTemplatesOfTheListsTheRegistryTheBankEditionOrTheDescriptor)
{
    const int plain = AddOrder(990001, QStringLiteral("0"));
    const int withTemplate = AddOrder(990002, QStringLiteral("0"));
    const int bank = AddOrder(990005, QStringLiteral("0"));
    EXPECT_FALSE(HasXMLPrintTemplate(plain));
    EXPECT_TRUE(HasXMLPrintTemplate(withTemplate));
    // Descriptor 990005 names no print template; the FMQ category of its type is enough.
    EXPECT_TRUE(HasXMLPrintTemplate(bank));
    // Only the type of the descriptor changes and its template stays null, so the new answer comes
    // from the name of the type.
    Exec(QStringLiteral("update order_descriptors set order_type_id = '65/3N' where order_desc_id = 990001"));
    EXPECT_TRUE(HasXMLPrintTemplate(plain));
}

// The version is taken from the print form only if exactly one form of the descriptor is active
// and has a value. In the other cases the answer is "6".
TEST_F(DocLookups, TheCrystalVersionOfTheActivePrintForm)
{
    EXPECT_EQ(GetCrystalVersion(order), QStringLiteral("6")) << "no print form";
    // The inactive form has version 9, so that value would show up if the isactive mark were
    // ignored.
    Exec(QStringLiteral("insert into rpt_templates (print_form_id, description, version_cr) values (990001, 'a', null), "
                        "(990002, 'b', '9');"
                        "insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (990001, 990001, 'Y'), "
                        "(990001, 990002, 'N')"));
    EXPECT_EQ(GetCrystalVersion(order), QStringLiteral("6")) << "no value";
    Exec(QStringLiteral("update rpt_templates set version_cr = '8' where print_form_id = 990001"));
    EXPECT_EQ(GetCrystalVersion(order), QStringLiteral("8"));
    // Now two forms are active, with 8 and 9, and neither is preferred.
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'Y' where print_form_id = 990002"));
    EXPECT_EQ(GetCrystalVersion(order), QStringLiteral("6")) << "not exactly one";
}

// The period is the type's own number, its default if that number is 0, and 3 for an unknown type.
// With period 0 and default 10, ZT_ORD gives 10.
TEST_F(DocLookups, OrderPeriods)
{
    EXPECT_EQ(GetOrderPeriod(QStringLiteral("ZT_ORD")), 10) << "period 0: the default";
    EXPECT_EQ(GetOrderPeriod(QStringLiteral("ZT_CALC")), 5);
    EXPECT_EQ(GetOrderPeriod(QStringLiteral("ZT_NONE")), 3);
    EXPECT_TRUE(IsExecPeriodCalculated(QStringLiteral("ZT_CALC")));
    EXPECT_FALSE(IsExecPeriodCalculated(QStringLiteral("ZT_ORD")));
    EXPECT_FALSE(IsExecPeriodCalculated(QStringLiteral("ZT_NONE")));
    EXPECT_EQ(GetOrderDefPeriod(QStringLiteral("ZT_CALC")), 0);
    EXPECT_EQ(GetOrderDefPeriod(QStringLiteral("ZT_NONE")), -1);
    EXPECT_EQ(GetOrderMaxPeriod(QStringLiteral("ZT_CALC")), 20);
    // A maximum that is not set gives 0 and an unknown type gives -1, so a caller can tell the two
    // apart.
    EXPECT_EQ(GetOrderMaxPeriod(QStringLiteral("ZT_ORD")), 0) << "not set";
    EXPECT_EQ(GetOrderMaxPeriod(QStringLiteral("ZT_NONE")), -1);
}

// The first day counts as part of the period, so an order expires N - 1 days after its start, at
// the same time of day. With N = 10 that is nine days after 28 February 2024, a leap year: 29
// February is the first and 8 March the ninth.
TEST_F(DocLookups, AnOrderExpiresAfterItsPeriodAndNeverBeforeItStarts)
{
    const QDateTime moment(QDate(2024, 2, 28), QTime(17, 45, 30));
    EXPECT_EQ(CalcOrderExpireDate(QStringLiteral("ZT_ONE"), moment), moment) << "N = 1";
    EXPECT_EQ(CalcOrderExpireDate(QStringLiteral("ZT_ORD"), moment), QDateTime(QDate(2024, 3, 8), QTime(17, 45, 30)));
    EXPECT_EQ(CalcOrderExpireDate(QStringLiteral("ZT_NONE"), moment), moment.addDays(2)) << "the period of 3 days";
    // For a calculated period the default of 0 is used and not the period of 5. N - 1 would then
    // be -1 day, and the result is held at the start.
    EXPECT_EQ(CalcOrderExpireDate(QStringLiteral("ZT_CALC"), moment), moment) << "a calculated period of 0";
    Exec(QStringLiteral("update order_codes set period = 0, hde_def_period = null where order_type_id = 'ZT_ORD'"));
    EXPECT_EQ(CalcOrderExpireDate(QStringLiteral("ZT_ORD"), moment), moment) << "no period at all";
}

// A number is taken when another order has the same number and the same creation time. The second
// argument is the order to leave out, and 0 leaves out none.
TEST_F(DocLookups, AnOrderNumberIsTakenByAnotherOrderOfTheSameMoment)
{
    const QDateTime created(QDate(2024, 3, 1), QTime(10, 0));
    EXPECT_FALSE(IsOrderNumberFree(QStringLiteral("N-1"), 0, created)) << "a new document counts every order";
    EXPECT_TRUE(IsOrderNumberFree(QStringLiteral("N-1"), order, created)) << "the order itself does not count";
    // One second later is a different moment, so the same number is free again.
    EXPECT_TRUE(IsOrderNumberFree(QStringLiteral("N-1"), 0, created.addSecs(1)));
    EXPECT_TRUE(IsOrderNumberFree(QStringLiteral("N'1"), 0, created));
    AddOrder(990005, QStringLiteral("0"), QStringLiteral("N-1"));
    // The order itself is left out, but the new one has the same number and time, and its
    // different type does not make the number free.
    EXPECT_FALSE(IsOrderNumberFree(QStringLiteral("N-1"), order, created)) << "an order of another type";
}

TEST_F(DocLookups, TransitFilesAndTreasuryExtracts)
{
    EXPECT_FALSE(HasTranzitFileOfType(QStringLiteral("ZT_TRZ"), tranzit));
    const int fileId =
        Scalar(QStringLiteral("insert into files (file_name) values ('a.xml') returning file_id")).toInt();
    // The file is linked to the document as a whole, and the check also compares the document's
    // type, so the same file does not count for 4FKOTCH.
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'TRNZT_FILE')")
             .arg(tranzit)
             .arg(fileId));
    EXPECT_TRUE(HasTranzitFileOfType(QStringLiteral("ZT_TRZ"), tranzit));
    EXPECT_FALSE(HasTranzitFileOfType(QStringLiteral("4FKOTCH"), tranzit));
    EXPECT_FALSE(HasFKExtractFile(tranzit));

    // The extract belongs to one version of the transit document, so these lookups take
    // tranzit_doc_id and not the document's id.
    const int current = Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1 and "
                                              "is_current = 'Y'")
                                   .arg(tranzit))
                            .toInt();
    EXPECT_FALSE(HasFKExtract(current));
    EXPECT_EQ(GetFKExtractDocName(current), QString());
    Exec(QStringLiteral("insert into tranzit_4fkotch (tranzit_doc_id, doc_name) values (%1, 'Выписка')").arg(current));
    EXPECT_TRUE(HasFKExtract(current));
    EXPECT_EQ(GetFKExtractDocName(current), QStringLiteral("Выписка"));
}

TEST_F(DocLookups, ColumnsAndRowsAreProbed)
{
    EXPECT_TRUE(TableHasField(QStringLiteral("tranzit_docs"), QStringLiteral("is_current")));
    // Names in capitals are found as well, although the database keeps unquoted names in small
    // letters.
    EXPECT_TRUE(TableHasField(QStringLiteral("TRANZIT_DOCS"), QStringLiteral("IS_CURRENT")));
    EXPECT_FALSE(TableHasField(QStringLiteral("orders"), QStringLiteral("is_current")));
    // An unknown table gives false and no error, so a caller can ask before it knows that the
    // table exists.
    EXPECT_FALSE(TableHasField(QStringLiteral("no_such_table"), QStringLiteral("doc_id")));
    EXPECT_TRUE(ExistsFmt(QStringLiteral("select 1 from documents where doc_id = :P0"), {order}));
    // The list fills :P0 as a bound value. Pasted in as text, this condition would be true for
    // every row.
    EXPECT_FALSE(ExistsFmt(QStringLiteral("select 1 from documents where doc_num = :P0"), {QStringLiteral("x' or 'a'='a")}));
}

// The import state reads the exchange lock of other workstations and the
// control variable, and takes a lock for the other workstation: a database of
// its own.
class ImportState : public DocumentsTest
{
};

TEST_F(ImportState, ImportedDocumentsAreEditedWhileTheAutomaticExchangeRuns)
{
    // The first call also creates the row in control, which the next check reads back directly.
    EXPECT_EQ(GetImportState(), TDocStatus::dsImport) << "the variable is made with its default";
    EXPECT_EQ(Scalar(QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'IMPORT_STATE'"))
                  .toString(),
              QStringLiteral("IMPORT"));
    Exec(QStringLiteral("update control set VarValue = 'RCVD' where systemid = 'SYS' and varname = 'IMPORT_STATE'"));
    EXPECT_EQ(GetImportState(), TDocStatus::dsRCVD);

    // Another workstation starts the automatic export and import.
    OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("operator2")), ltAutoIE);
    ASSERT_TRUE(lock.Taken());

    // The exchange lock held elsewhere goes before the control variable, which still says RCVD.
    // Once the lock is released the variable decides again.
    EXPECT_EQ(GetImportState(), TDocStatus::dsEdit);
    lock.Release();
    EXPECT_EQ(GetImportState(), TDocStatus::dsRCVD);
}

class HelperQueryThreads : public DocumentsTest
{
};

// Two threads look documents up at once, each on its own connection: each
// uses its own shared reading query and reads only its own values.
TEST_F(HelperQueryThreads, EachThreadReadsOnItsOwnSharedQuery)
{
    constexpr int kThreads = 2;
    constexpr int kRounds = 40;
    // The two documents differ in number, status and place, so a value that came from the other
    // thread's query would show in any part of the text.
    const int docs[kThreads] = {AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                            QStringLiteral("first")),
                                AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("SEND"), QStringLiteral("ARCHIVE"),
                                            QStringLiteral("second"))};
    std::barrier sync(kThreads);
    const TKVBQuery* queries[kThreads] = {};
    QStringList seen[kThreads];
    QString errors[kThreads];

    // Does all the database work of one thread. It writes only to the slots of its own number, so
    // the arrays need no lock.
    auto worker = [&](int no) {
        // Connection names are global in Qt, and a connection may be used only in the thread that
        // opened it, so each thread opens one under its own name.
        const QString name = QStringLiteral("lookups_%1_%2").arg(no).arg(database().name());
        int rounds = 0;
        try {
            {
                // The inner block ends the life of du and of the connection object before
                // removeDatabase is called, as Qt requires that nothing uses the connection by
                // then.
                QSqlDatabase connection = server().open(name, database().name());
                TDU du(connection);
                du.CreateDBObjects();
                DU = &du;
                // The address is kept only to be compared after the threads have ended; the query
                // itself is gone by that time.
                queries[no] = &du.SQLs(GetHelperQueryIndex());
                for (; rounds < kRounds; ++rounds) {
                    const QString num = GetDocNum(docs[no]);
                    sync.arrive_and_wait(); // the other thread has run its lookup meanwhile
                    seen[no] << num + QLatin1Char('/') + GetDocStatusCode(docs[no]) + QLatin1Char('/')
                                    + DocKeepStatusToCode(GetDocKeepStatus(docs[no]));
                }
                connection.close();
            }
            QSqlDatabase::removeDatabase(name);
        } catch (const std::exception& e) {
            // An exception that left a thread's function would end the whole program, so it is
            // kept as text and checked after the join.
            errors[no] = QString::fromUtf8(e.what());
            // A thread that fails early leaves the barrier for good, or the other one would wait
            // for it without end. After the last round nobody waits any more, so there is nothing
            // to leave.
            if (rounds < kRounds)
                sync.arrive_and_drop();
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    // Both threads must have ended before their results are read, because nothing else guards the
    // arrays.
    first.join();
    second.join();
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    EXPECT_NE(queries[0], queries[1]);
    // One wrong value in any of the 40 rounds makes the lists differ, and so does a missing round.
    EXPECT_EQ(seen[0], QStringList(kRounds, QStringLiteral("first/EDIT/WORK")));
    EXPECT_EQ(seen[1], QStringList(kRounds, QStringLiteral("second/SEND/ARCHIVE")));
}

} // namespace
