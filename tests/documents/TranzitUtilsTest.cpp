/*
 * Checks the helper functions for transit documents: current versions, codes and captions,
 * envelopes, XML and schema versions, dictionary queries, agreement parties, stored files and
 * transfer agent rules. The tests on kinds, roles and issuer names work on plain values; the
 * others insert rows of their own, call a helper and compare its answer or the rows it leaves.
 * Many helpers take either a doc_id or a tranzit_doc_id, both plain integers, so the two must not
 * be mixed up. Error texts are compared through ErrorOf, and out-parameters often start with a
 * marker text that shows whether the helper wrote to them.
 */
#include "documents/transit/TranzitUtils.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "xml/XMLDocHelper.h"

#include "CountersTestSupport.h"
#include "ErrorOf.h"

#include <QDir>
#include <QFile>

using TranzitUtils = DocumentsTest;

TEST_F(TranzitUtils, TheCurrentVersionIsTheOneRowMarkedCurrent)
{
    const int single = AddDocument(QStringLiteral("TRANZIT"));
    const int none = AddDocument(QStringLiteral("TRANZIT"));
    const int twice = AddDocument(QStringLiteral("TRANZIT"));
    // The first document gets a version that is not current, which the lookup has to pass over
    // once the current one is added below. The marker %3 appears twice and gives the last document
    // two current versions.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out) "
                        "values (%1, 'N', 'N', 'N', 'N'), (%2, 'N', 'N', 'N', 'N'), "
                        "(%3, 'Y', 'N', 'N', 'N'), (%3, 'Y', 'N', 'N', 'N')")
             .arg(single)
             .arg(none)
             .arg(twice));
    // Inserted on its own so that the returned id can serve as the expected answer.
    const int current = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                                   .arg(single))
                            .toInt();

    EXPECT_EQ(GetCurrentTranzitDocId(single), current);
    // The answer -1 covers a document with no current version as well as an unknown one; nothing
    // is raised, so a caller has to test for it.
    EXPECT_EQ(GetCurrentTranzitDocId(none), -1);
    EXPECT_EQ(GetCurrentTranzitDocId(twice), -1) << "two current versions name none";
    EXPECT_EQ(GetCurrentTranzitDocId(999999), -1);
}

namespace {

TEST(TranzitKinds, RecognisedCodesAreTheListsButForTheCodesNoKindClaims)
{
    // These codes stand in the list of some kind, yet looking them up gives ttNone. The two
    // functions are therefore not exact inverses, and a code moved in or out of this group must be
    // changed here as well.
    const QStringList unclaimed{QStringLiteral("4RESTR47"), QStringLiteral("4RESTR48"), QStringLiteral("2204"),
                                QStringLiteral("2212"), QStringLiteral("5RESTR10"), QStringLiteral("5RESTR20")};
    // Relies on the kinds being numbered without gaps from ttAgreement to ttAnketaFATCA. A kind
    // added outside that range would not be tested.
    for (int kind = ttAgreement; kind <= ttAnketaFATCA; ++kind) {
        QString codes = QStringLiteral("as it was");
        GetTranzitTypeCodes(TTranzitDocType(kind), codes);
        if (kind == ttNone) {
            // ttNone has no list, and the variable keeps its earlier text instead of being
            // emptied.
            EXPECT_EQ(codes, QStringLiteral("as it was"));
            continue;
        }
        for (QString code : codes.split(QLatin1Char(','))) {
            // Each code comes in single quotes, with a bare comma between codes, so a space after
            // a comma would fail here. The check stops the test before the quotes are cut off:
            // '2LISTRU' has 9 characters, and mid(1, 7) leaves 2LISTRU.
            ASSERT_TRUE(code.startsWith(QLatin1Char('\'')) && code.endsWith(QLatin1Char('\''))) << codes.toStdString();
            code = code.mid(1, code.size() - 2);
            EXPECT_EQ(GetTranzitDocType(code), unclaimed.contains(code) ? ttNone : TTranzitDocType(kind))
                << code.toStdString();
        }
    }
    EXPECT_EQ(GetTranzitDocType(QStringLiteral("2listru")), ttNone) << "letter case counts";

    QString caption = QStringLiteral("as it was");
    // Neither call has a caption to give, ttNone in general and ttCrediForm when the flag is true.
    // Both leave the variable alone, so a caller that reuses one keeps the caption of the previous
    // kind.
    GetTranzitDocTypeCaption(ttNone, false, caption);
    GetTranzitDocTypeCaption(ttCrediForm, true, caption);
    EXPECT_EQ(caption, QStringLiteral("as it was"));
    GetTranzitDocTypeCaption(ttReestrOrder, false, caption);
    EXPECT_EQ(caption, QStringLiteral("Распоряжение в реестр"));
    GetTranzitDocTypeCaption(ttAnketaFATCA, true, caption);
    EXPECT_EQ(caption, QStringLiteral("анкеты FATCA/CRS"));
}

TEST(TranzitKinds, RolesOfAnAgreement)
{
    struct Case
    {
        TRoleType role;
        const char* code;
        const char* caption;
        const char* tag;
    };
    // The empty tag of rtClearing is a regular answer and not an error.
    for (const Case& c : {Case{rtSeller, "S", "Продавца", "with"}, Case{rtBuyer, "B", "Покупателя", "dep"},
                          Case{rtClearing, "C", "Клиринговой орг-и", ""}, Case{rtSide2, "2", "Стороны 2", "side2"},
                          Case{rtBuyerRepresent, "W", "Поручителя Покупателя", "dep_rep"}}) {
        EXPECT_EQ(RoleTypeToCode(c.role), QString::fromUtf8(c.code));
        EXPECT_EQ(RoleTypeCaption(c.role), QString::fromUtf8(c.caption));
        EXPECT_EQ(RoleTypeTag(c.role), QString::fromUtf8(c.tag));
    }
    const QString noCase = QStringLiteral("OTHERWise для CaseIIF надо писать в последней паре с True в первом параметре");
    // The three lookups do not cover the same roles. rtSellerRepr has a tag but no code, and
    // rtBuyerRepr has no caption; a missing code or caption raises this general text instead of
    // returning an empty one.
    EXPECT_EQ(ErrorOf([] { RoleTypeToCode(rtSellerRepr); }), noCase);
    EXPECT_EQ(ErrorOf([] { RoleTypeCaption(rtBuyerRepr); }), noCase);
    EXPECT_EQ(RoleTypeTag(rtSellerRepr), QStringLiteral("with_repr"));
}

TEST(TranzitKinds, IssuerNamesAreCutToFitTheErrorText)
{
    const QString registrar = QStringLiteral("REG000000001");
    const QString code = QStringLiteral("1-01-00001-A");
    EXPECT_EQ(FormatTAIssuerError(code, QStringLiteral("ОАО «Ромашка»"), registrar), QStringLiteral("ОАО «Ромашка»"));
    const QString longName(300, QChar(0x42F));
    // The length of the message with an empty name: with this 12-character code and 12-character
    // registrar it comes to 131. The whole message may take 247 characters, which leaves 247 - 131
    // = 116 for the name, so the 300 letters are cut to 116. A longer code or registrar leaves
    // less room.
    const int withoutName = QStringLiteral("Эмитент  (код ФСФР %1) не входит в список допустимых для Регистратора %2 "
                                           "при ЭДО через КВБ как трансфер-агента.")
                                .arg(code, registrar)
                                .size();
    EXPECT_EQ(FormatTAIssuerError(code, longName, registrar), longName.left(247 - withoutName));
}

// Rows of the test's own for transit documents: order types, descriptors,
// schemas and versions, counterparties and envelopes.
class TranzitData : public CountersDocumentsTest
{
protected:
    // A transit document with a current version of the descriptor; its tranzit_doc_id.
    int AddTranzit(int descriptor, int& docId)
    {
        // Hands the doc_id back through the reference, while the return value is the
        // tranzit_doc_id of the version; the tests need both.
        docId = AddDocument(QStringLiteral("TRANZIT"));
        return Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                     "delivery_timed_out, order_desc_id) values (%1, 'Y', 'N', 'N', 'N', %2) "
                                     "returning tranzit_doc_id")
                          .arg(docId)
                          .arg(descriptor))
            .toInt();
    }

    // Stores the body as uncompressed UTF-8 bytes and returns the file_id. The name and body are
    // pasted into quoted literals, so neither may hold an apostrophe.
    int AddFile(const QString& name, const QString& body)
    {
        return Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                                     "values ('%1', 'TRZT', convert_to('%2', 'UTF8'), 'N') returning file_id")
                          .arg(name, body))
            .toInt();
    }
};

TEST_F(TranzitData, TheEnvelopeIsTheTedicsThenTheCounterpartysThenGivenInTheDocument)
{
    // 'PAT%' is a pattern for identification codes, OFF1 is an entry not in use, and C2 is a
    // counterparty without a setting.
    Exec(QStringLiteral("insert into tedics (ident_code, envelope, in_use) values ('ID1', 'OPN', 'Y'), "
                        "('PAT%', 'CLS', 'Y'), ('OFF1', 'OPN', 'N');"
                        "insert into tranzit_contragents (person_code, encrypted_type) values ('C1', 'CLS'), ('C2', null), "
                        "('C3', 'OPN')"));
    struct Case
    {
        const char* ident;
        const char* person;
        int expected;
    };
    // ID1 is open although C1 asks for closed, and PATX matches 'PAT%' and is closed although C3
    // asks for open: the tedics entry wins. OFF1 is skipped as not in use, and NOBODY has no row,
    // which leaves the choice to the document. The text with quotes must match no entry, and C2
    // has nothing to add.
    for (const Case& c : {Case{"ID1", "C1", etOpen}, Case{"PATX", "C3", etClosed}, Case{"NONE", "C1", etClosed},
                          Case{"NONE", "C3", etOpen}, Case{"NONE", "C2", etInDocument},
                          Case{"OFF1", "NOBODY", etInDocument}, Case{"x' or '1'='1", "C2", etInDocument}})
        EXPECT_EQ(GetEnvelopeType(QLatin1String(c.ident), QLatin1String(c.person)), c.expected)
            << c.ident << " " << c.person;
    QString caption;
    EnvelopeTypeCaption(etOpen, caption);
    EXPECT_EQ(caption, QStringLiteral("Открытый конверт"));
    // An unknown envelope number leaves the caption as it was, here the one from the call before.
    EnvelopeTypeCaption(7, caption);
    EXPECT_EQ(caption, QStringLiteral("Открытый конверт"));
    // Codes count in capitals only; an unrecognised one falls back to the choice in the document
    // and raises nothing.
    EXPECT_EQ(EnvelopeTypeFromCode(QStringLiteral("opn")), etInDocument);
}

TEST_F(TranzitData, TheDocumentVersionIsTakenFromTheFirstPlaceThatHasIt)
{
    struct Case
    {
        const char* xml;
        const char* version;
    };
    // A TRANZIT_DOC_AGR_SELL root gives 1 whatever its attribute and child say. Otherwise the
    // order is the root's version attribute, its version child, Version in the header, then
    // doc_ver of doc_props. A bare register_of_shareholders gives 3. A version element deeper in
    // the tree is not searched for, and doc_props without the attribute counts as nothing found.
    for (const Case& c : {
             Case{"<TRANZIT_DOC_AGR_SELL version=\"5\"><version>6</version></TRANZIT_DOC_AGR_SELL>", "1"},
             Case{"<DOC version=\"2.1\"><version>9</version></DOC>", "2.1"},
             Case{"<DOC><version>3</version><header><Version>4</Version></header></DOC>", "3"},
             Case{"<DOC><header><Version>4</Version></header><doc_props doc_ver=\"5\"/></DOC>", "4"},
             Case{"<DOC><doc_props doc_ver=\"5\"/></DOC>", "5"},
             Case{"<register_of_shareholders/>", "3"},
             Case{"<DOC><a><version>7</version></a></DOC>", nullptr},
             Case{"<DOC><doc_props/></DOC>", nullptr},
         }) {
        TXMLDocHelper document;
        document.LoadFromString(QString::fromUtf8(c.xml));
        QString version = QStringLiteral("before");
        if (c.version) {
            DetectXmlDocVersion(document, version);
            EXPECT_EQ(version, QString::fromUtf8(c.version)) << c.xml;
        } else {
            // The failure has an exception type of its own, so a caller can tell a missing version
            // from other errors.
            EXPECT_EQ(ErrorOf<EVersionNotFound>([&] { DetectXmlDocVersion(document, version); }),
                      QStringLiteral("Не найдена версия документа"))
                << c.xml;
        }
    }
}

TEST_F(TranzitData, SchemaVersionsOfAnOrderType)
{
    // Descriptor 990101 is active and 990102 is not. Version 1.1 is tied twice to the active one
    // and once to the other; the PARTAD schema 1.0 is inactive, while the KVB schema 1.0 is
    // active.
    Exec(QStringLiteral(
        "insert into order_descriptors (order_desc_id, order_type_id, isactive) values (990101, 'ZT_T', 'Y'), "
        "(990102, 'ZT_T', 'N');"
        "insert into xml_schemas (xml_schema_id, schema_type, version, isactive) values (990101, 'PARTAD', '2.0', 'Y'), "
        "(990102, 'PARTAD', '1.2', 'Y'), (990103, 'KVB', '1.0', 'Y'), (990104, 'PARTAD', '1.1', 'Y'), "
        "(990105, 'PARTAD', '1.0', 'N');"
        "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (990101, 990101, 990101), "
        "(990102, 990101, 990102), (990103, 990101, 990103), (990104, 990102, 990104), (990105, 990101, 990105), "
        "(990106, 990101, 990104), (990107, 990101, 990104)"));
    QStringList versions{QStringLiteral("kept")};
    // The found versions are added behind what the list holds, sorted and with repeats kept. With
    // the last argument false, inactive rows count too: PARTAD 1.0 comes from the inactive schema,
    // and the third 1.1 from the inactive descriptor.
    GetSchemaVersions(QStringLiteral("ZT_T"), versions, QStringLiteral("PARTAD"), false);
    EXPECT_EQ(versions.join(QLatin1Char(',')), QStringLiteral("kept,1.0,1.1,1.1,1.1,1.2,2.0"));
    // The text form takes active rows of all schema types. Its 1.0 is therefore the KVB one, and
    // 1.1 appears twice instead of three times.
    EXPECT_EQ(GetSchemaVersionsText(QStringLiteral("ZT_T")), QStringLiteral("1.0, 1.1, 1.1, 1.2, 2.0"));
    // Without this the next call would add to the versions already collected.
    versions.clear();
    GetActiveSchemaVersions(QStringLiteral("ZT_T"), versions, QStringLiteral("KVB"));
    EXPECT_EQ(versions, QStringList{QStringLiteral("1.0")});

    EXPECT_EQ(GetDocVersionIdByVersion(990101, QStringLiteral("1.2")), 990102);
    EXPECT_EQ(GetDocVersionIdByPartadVersion(990101, pv1_2), 990102);
    // Rows 990106 and 990107 both tie version 1.1 to this descriptor. The lookup accepts exactly
    // one match, so an ambiguous version raises the same error as an unknown one.
    EXPECT_EQ(ErrorOf([] { GetDocVersionIdByVersion(990101, QStringLiteral("1.1")); }),
              QStringLiteral("GetDocVersionId: не найдена версия [1.1] документа [990101]"))
        << "two schemas of one version";
    EXPECT_EQ(ErrorOf([] { GetDocVersionIdByVersion(990101, QStringLiteral("9.9")); }),
              QStringLiteral("GetDocVersionId: не найдена версия [9.9] документа [990101]"));
    // The argument here is a doc_version_id, although it has the same number as the descriptor
    // above; its schema has version 2.0. An unknown id gives pvUnknown and raises nothing.
    EXPECT_EQ(GetPartadVersionOfDocVersion(990101), pv2_0);
    EXPECT_EQ(GetPartadVersionOfDocVersion(987654), pvUnknown);
}

TEST_F(TranzitData, DictionaryStatementsRunOnTheirViews)
{
    // The schema type is trimmed and compared without regard to letter case; one without a view
    // gives an empty name.
    EXPECT_EQ(GetPartadDictView(QStringLiteral(" partad_rci ")), QStringLiteral("v_partad_dicts_rci"));
    EXPECT_EQ(GetPartadDictView(QStringLiteral("PARTAD")), QStringLiteral("v_partad_dicts_all_version"));
    EXPECT_EQ(GetPartadDictView(QStringLiteral("KVB")), QString());

    // The apostrophe in the second id must appear doubled in every statement built below.
    const QStringList ids{QStringLiteral("D1"), QStringLiteral("it's")};
    const QStringList fields{QStringLiteral("partad_code"), QStringLiteral("display_value")};
    // The whole text is compared, double spaces included. A given version selects the view that
    // can be filtered by version, and only this form, without distinct, sorts by display_order
    // first: PostgreSQL does not allow select distinct to sort by an expression that is not
    // selected.
    EXPECT_EQ(GetPartadDictsSQL(ids, fields, false, QStringLiteral("and in_use = 'Y'"), QStringLiteral("2.0"),
                                QStringLiteral("PARTAD"), 0),
              QStringLiteral("select   partad_code, display_value from v_partad_dicts_version where schema_type = "
                             "'PARTAD' and version = '2.0' and partad_dict_id in ('D1', 'it''s')  and in_use = 'Y'  "
                             "order by display_order, partad_code, display_value"));
    EXPECT_EQ(GetPartadDictsSQL(ids, fields, true, QString(), QString(), QStringLiteral("PARTAD_RCI"), 0),
              QStringLiteral("select distinct partad_code, display_value from v_partad_dicts_rci pd where "
                             "partad_dict_id in ('D1', 'it''s')  order by partad_code, display_value"));
    // Kind 2 without a schema type reads the union view and adds dict_desc to the selected fields.
    EXPECT_EQ(GetPartadDictsSQL(ids, fields, true, QString(), QString(), QString(), 2),
              QStringLiteral("select distinct partad_code, display_value, dict_desc from v_partad_dicts_union where "
                             "partad_dict_id in ('D1', 'it''s')  order by partad_code, display_value"));
    // Without a view for the schema type there is no statement at all, so a caller must check for
    // empty text before running it.
    EXPECT_EQ(GetPartadDictsSQL(ids, fields, false, QString(), QString(), QStringLiteral("KVB"), 9), QString());
    // Runs the twelve combinations of three schema types and four kinds, distinct for kinds 0 and
    // 2. Wrapping each in a count makes the database check the syntax, the views and their
    // columns; no dictionary has these ids, so the count is 0.
    for (const QString& schemaType : {QString(), QStringLiteral("PARTAD"), QStringLiteral("PARTAD_RCI")})
        for (int kind = 0; kind <= 3; ++kind) {
            const QString sql = GetPartadDictsSQL(ids, fields, kind % 2 == 0, QString(), QString(), schemaType, kind);
            EXPECT_EQ(Scalar(QStringLiteral("select count(*) from (%1) q").arg(sql)).toInt(), 0) << sql.toStdString();
        }
}

TEST_F(TranzitData, AgreementsAndTheirParties)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values "
                        "(990201, '2SELL4CU', 'Y'), (990202, '2LISTRU', 'Y'), (990203, 'KVB0STND', 'Y')"));
    int cuDoc = 0, ruDoc = 0, otherDoc = 0;
    const int cu = AddTranzit(990201, cuDoc);
    const int ru = AddTranzit(990202, ruDoc);
    const int other = AddTranzit(990203, otherDoc);
    // False is the other kind of agreement and does not mean "not an agreement"; an order type
    // that is neither raises an error.
    EXPECT_TRUE(GetAgreementKind(cu));
    EXPECT_FALSE(GetAgreementKind(ru));
    EXPECT_EQ(ErrorOf([&] { GetAgreementKind(other); }), QStringLiteral("Не транзитный тип документа \"KVB0STND\" /GetCurType"));
    EXPECT_EQ(GetTranzitDocDocId(cu), cuDoc);
    EXPECT_EQ(ErrorOf([] { GetTranzitDocDocId(987654); }), QStringLiteral("Недействительный tranzit_doc_id=987654"));

    // Side 1 is recorded already, side 2 is the participant itself; in another
    // agreement side 1 has a representative and side 2 is new.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
    Exec(QStringLiteral("insert into trzt_subscrlist (tranzit_doc_id, agrement_code, side1_deponent_code, "
                        "side1_represent_code, side2_deponent_code, side2_represent_code) values "
                        "(%1, 'AGR1', 'DEP1', null, 'OWN000000001', null), (%2, 'AGR2', 'DEP2', 'REP2', 'DEP3', null);"
                        "insert into trzt_agr_contragents (agrement_code, person_code) values ('AGR1', 'DEP1')")
             .arg(cu)
             .arg(ru));
    TZeltTransaction& transaction = ThreadTransaction();
    // The fills run inside the test's own transaction. In PostgreSQL a failed statement makes the
    // rest of a transaction unusable, so the AGR9 row written after them shows that the party
    // already recorded did not break it.
    transaction.BeginTransaction();
    FillAgreementContragents(cuDoc);
    FillAgreementContragents(ruDoc);
    ExecuteSQL(QStringLiteral("insert into trzt_agr_contragents (agrement_code, person_code) values ('AGR9', 'AFTER')"));
    transaction.CommitTransaction();
    // DEP1 stays a single row, and the participant's own code is not added for AGR1. In AGR2 the
    // side with a representative adds neither DEP2 nor REP2, while DEP3, which has none, is
    // recorded.
    EXPECT_EQ(Column(QStringLiteral("select agrement_code || '/' || person_code from trzt_agr_contragents order by 1")),
              QStringLiteral("AGR1/DEP1,AGR2/DEP3,AGR9/AFTER"));
}

TEST_F(TranzitData, FileDetailsTakeANewSendNameEachTime)
{
    // The clock is held still so that the two send names below differ only in their counter. It is
    // declared before the scope that installs it and so outlives it.
    const ManualClock clock(QDateTime(QDate(2021, 11, 5), QTime(10, 0)));
    const ScopedClock installed(clock);
    // The stored value is 0, so the first name taken ends in 0001.
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, period) "
                        "values ('TRZT', '2021-01-01', 0, 'N', '3')"));
    StartCounters();
    int doc = 0;
    // Any existing descriptor will do, as this test does not depend on the order type.
    const int tranzit = AddTranzit(Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors")).toInt(), doc);
    const int file = AddFile(QStringLiteral("a.txt"), QStringLiteral("a"));

    AddTranzitFileDetail(tranzit, file, QStringLiteral("ID'1"));
    // The parts are joined with ||, where one null would make the whole row null; ident_code is
    // the part that may be null, hence the coalesce.
    const QString row = QStringLiteral("select tranzit_doc_id || '|' || sendfilename || '|' || contr_doc_id || '|' || "
                                       "store_in_kvb || '|' || coalesce(ident_code, 'NULL') from tranzit_files_dtl "
                                       "where file_id = %1")
                            .arg(file);
    EXPECT_EQ(Scalar(row).toString(), QStringLiteral("%1|W05B0001|%2|?|ID'1").arg(tranzit).arg(file));
    // The same version and file once more: the row now shows the next counter value, and the null
    // code has replaced ID'1 with NULL.
    AddTranzitFileDetail(tranzit, file, QString());
    EXPECT_EQ(Scalar(row).toString(), QStringLiteral("%1|W05B0002|%2|?|NULL").arg(tranzit).arg(file));
}

// Names stored with files come from peers: a name that would lead out of the
// folder stops the save before any file is written.
TEST_F(TranzitData, TheFilesOfAVersionAreWrittenIntoTheFolderOnly)
{
    int doc = 0;
    const int tranzit = AddTranzit(Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors")).toInt(), doc);
    const int a = AddFile(QStringLiteral("a.txt"), QStringLiteral("first"));
    const int b = AddFile(QStringLiteral("b.txt"), QStringLiteral("second"));
    const int other = AddFile(QStringLiteral("c.txt"), QStringLiteral("of the package"));
    // The version has the files a and b. Package 77 holds a and c, package 78 holds only b, so c
    // is tied to the document through nothing but its package.
    Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (%1, %2, 'N'), "
                        "(%1, %3, 'N');"
                        "insert into imp_files (package_id, file_id) values (77, %2), (77, %4), (78, %3)")
             .arg(tranzit)
             .arg(a)
             .arg(b)
             .arg(other));
    const QString folder = m_dir.file(QStringLiteral("out"));
    QDir().mkpath(folder);
    SaveTranzitFiles(doc, folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).join(QLatin1Char(',')), QStringLiteral("a.txt,b.txt"));
    const QString package = m_dir.file(QStringLiteral("package"));
    QDir().mkpath(package);
    SavePackageFiles(doc, package);
    // The package save starts from the version's files and takes in the other files of the
    // packages they belong to: a leads to package 77 and so to c.
    EXPECT_EQ(QDir(package).entryList(QDir::Files).join(QLatin1Char(',')), QStringLiteral("a.txt,b.txt,c.txt"));

    // From inside the refused folder this name leads one level up, to a file x directly in m_dir,
    // which is where the last check looks.
    Exec(QStringLiteral("update files set file_name = '../x' where file_id = %1").arg(b));
    const QString refused = m_dir.file(QStringLiteral("refused"));
    QDir().mkpath(refused);
    EXPECT_EQ(ErrorOf([&] { SaveTranzitFiles(doc, refused); }),
              QStringLiteral("Недопустимое имя файла «../x»: файл не может быть записан вне папки %1").arg(refused));
    EXPECT_TRUE(QDir(refused).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("x"))));
}

TEST_F(TranzitData, RegistrarsAsTransferAgents)
{
    // REG1 has ISS2 in use and ISS1 switched off, both without dates; REG3 has ISS1 for the year
    // 2024 only. REG2 differs from REG1 in persons only by the missing ta_agreement, and has no
    // issuers. The schema versions 77 and 78 let the check tell which schema type a document
    // belongs to.
    Exec(QStringLiteral(
        "insert into order_descriptors (order_desc_id, order_type_id, isactive, xml_template_id) values "
        "(990301, 'ZT_TA', 'Y', 990301), (990302, 'ZT_RCI', 'Y', 990302);"
        "insert into xml_templates (xml_template_id, xml_template_name) values (990301, 'ZT_TA_DOC'), "
        "(990302, 'STATEMENT_OF_TRANSACTIONS');"
        "insert into xml_schemas (xml_schema_id, schema_type, version, isactive) values (990301, 'PARTAD', '77', 'Y'), "
        "(990302, 'PARTAD_RCI', '78', 'Y');"
        "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (990301, 990301, 990301), "
        "(990302, 990302, 990302);"
        "insert into ta_issuers (person_code, fcsm_code, begin_date, end_date, in_use) values "
        "('REG1', 'ISS2', null, null, 'Y'), ('REG1', 'ISS1', null, null, 'N'), "
        "('REG3', 'ISS1', '2024-01-01', '2024-12-31', 'Y');"
        "insert into ta_operations (person_code, order_type_id, begin_date, in_use) values ('REG1', 'ZT_TA', '2024-05-01', 'Y');"
        "insert into persons (person_code, is_registrator, via_ta, ta_agreement, agr_of_sign) values "
        "('REG1', 'Y', 'Y', 'Y', 'Y'), ('REG2', 'Y', 'Y', 'N', 'Y')"));
    TXMLDocHelper partad;
    partad.LoadFromString(QStringLiteral("<ZT_TA_DOC version=\"77\"><issuer><id><id>ISS1</id></id><name>Первый</name>"
                                         "</issuer><issuer><id><id>ISS2</id></id><name>Второй</name></issuer></ZT_TA_DOC>"));
    const QDate day(2024, 6, 1);
    QString names = QStringLiteral("before");
    // One permitted issuer in the document is enough, although ISS1 is not in use for REG1. On
    // success the list of names is emptied; on failure, as for REG2, it holds every issuer of the
    // document, joined with commas.
    EXPECT_TRUE(TTAUtils::CheckValidTAIssuer(QStringLiteral("REG1"), partad, names, day)) << "only the second is listed";
    EXPECT_EQ(names, QString());
    EXPECT_FALSE(TTAUtils::CheckValidTAIssuer(QStringLiteral("REG2"), partad, names, day));
    EXPECT_EQ(names, QStringLiteral("Первый, Второй"));
    // The day has to lie within the issuer's dates: 1 June 2024 does, 1 January 2025 is one day
    // past the end. For REG1 the null dates set no limit.
    EXPECT_TRUE(TTAUtils::CheckValidTAIssuer(QStringLiteral("REG3"), partad, names, day));
    EXPECT_FALSE(TTAUtils::CheckValidTAIssuer(QStringLiteral("REG3"), partad, names, QDate(2025, 1, 1)));

    TXMLDocHelper rci;
    // In this schema type the issuer's code and name lie in other elements than in the PARTAD
    // document, so the check has to choose the paths by schema type.
    rci.LoadFromString(QStringLiteral("<STATEMENT_OF_TRANSACTIONS version=\"78\"><security_transactions><issuer>"
                                      "<issuer_name><party_id><id>ISS2</id></party_id><party_name>Второй</party_name>"
                                      "</issuer_name></issuer></security_transactions></STATEMENT_OF_TRANSACTIONS>"));
    EXPECT_TRUE(TTAUtils::CheckValidTAIssuer(QStringLiteral("REG1"), rci, names, day));
    TXMLDocHelper unknown;
    unknown.LoadFromString(QStringLiteral("<ZT_TA_DOC version=\"1\"/>"));
    // No schema has this root with version 1. The check then raises an error and does not answer
    // false, so an unknown document is not mistaken for a refused issuer.
    EXPECT_EQ(ErrorOf([&] { TTAUtils::CheckValidTAIssuer(QStringLiteral("REG1"), unknown, names, day); }),
              QStringLiteral("Не определен тип схемы документа"));

    EXPECT_TRUE(TTAUtils::CheckValidTaOperation(QStringLiteral("REG1"), QStringLiteral("ZT_TA"), day));
    // The operation begins on 1 May 2024, so the day before is still refused.
    EXPECT_FALSE(TTAUtils::CheckValidTaOperation(QStringLiteral("REG1"), QStringLiteral("ZT_TA"), QDate(2024, 4, 30)));
    EXPECT_TRUE(TTAUtils::CheckRegistratorInTA(QStringLiteral("REG1")));
    // Without the agreement REG2 does not count as working through the transfer agent, yet it
    // remains a registrar.
    EXPECT_FALSE(TTAUtils::CheckRegistratorInTA(QStringLiteral("REG2")));
    EXPECT_TRUE(TTAUtils::IsRegistrator(QStringLiteral("REG2")));
    // The root element is compared with the name of the XML template tied to the order type's
    // descriptor.
    EXPECT_TRUE(TTAUtils::CheckCorrespondTedicToRoot(QStringLiteral("ZT_TA"), QStringLiteral("ZT_TA_DOC")));
    EXPECT_FALSE(TTAUtils::CheckCorrespondTedicToRoot(QStringLiteral("ZT_TA"), QStringLiteral("OTHER")));
    EXPECT_EQ(TTAUtils::GetIdentCodeCategory(QStringLiteral("W123")), QStringLiteral("W"));
}

} // namespace
