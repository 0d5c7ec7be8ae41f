// The later registrar versions of the instruction to deliver and the request
// for a statement: each version's file read back into new rows and written
// again the same, the version texts, the second edition's issuer block and the
// block types of the later instructions.

#include "ReestrTestSupport.h"

#include "documents/transit/TranzitUtils.h"
#include "unloaders/registrar/ReestrDeliveryUnloadersV2.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

#include <map>

namespace {

// Fills a registrar document of descriptor 139 or 140, writes it through the converter of a later
// format version and compares the text, the rows read back from it and the text written again. The
// table of versions drives the loops, and some tests pick entries from it by index. AddFilled
// makes a document and hands back its body's version number, SetIssuer and Issuer write and read
// the body's issuer columns, and Write or Unload turns the document into a file. Rows are keyed by
// the version number while files are asked for by document id, so a test carries both.
struct LaterVersion
{
    // 139 is the instruction to deliver and 140 the request for a statement; the number decides
    // the body table and, in the hand-made messages, the root element.
    int orderDescId;
    const char* version; // the text of the file's version element
    // Both lookups of the round trip, by file and by loaded document, have to come back with this
    // class name.
    const char* className;
    const char* repForm; // the request's statement type; null for an instruction
};

// Instruction and request alternate version by version, so even indexes are instructions and odd
// ones requests. Tests address entries by position: 1 is the FRD_11_01 request, 2 the FCDR_2012_01
// instruction, 6 the FCDR_13_01 instruction, 8 the FCDR_17_02 instruction and 9 its request. A row
// put in before these shifts the picks without a compile error.
const LaterVersion kLaterVersions[] = {
    {139, "FRD_11_01", "TREESTR01vFRD_11_01Unloder", nullptr},
    {140, "FRD_11_01", "TREESTR02vFRD_11_01Unloder", "CONF"},
    {139, "FCDR_2012_01", "TREESTR01vFCDR_12_01Unloder", nullptr},
    {140, "FCDR_2012_01", "TREESTR02vFCDR_12_01Unloder", "HOLD"},
    {139, "FCDR_12_02", "TREESTR01vFCDR_12_02Unloder", nullptr},
    {140, "FCDR_12_02", "TREESTR02vFCDR_12_02Unloder", "TRAN"},
    {139, "FCDR_13_01", "TREESTR01vFCDR_13_01Unloder", nullptr},
    {140, "FCDR_13_01", "TREESTR02vFCDR_13_01Unloder", "CONF"},
    {139, "FCDR_17_02", "TREESTR01vFCDR_17_02Unloder", nullptr},
    {140, "FCDR_17_02", "TREESTR02vFCDR_17_02Unloder", "AVAI"},
};

// concat_ws leaves out null arguments, which would move later values to the left and hide which
// column is empty. The dash keeps five places: a body with nothing but an issuer name X reads
// -|-|X|-|-.
const QString kIssuerColumns = QStringLiteral(
    "concat_ws('|', coalesce(fcsm_code, '-'), coalesce(ogrn_code, '-'), coalesce(issuer_name, '-'), "
    "coalesce(pif_reg_num, '-'), coalesce(pif_name, '-'))");

} // namespace

class ReestrV2Test : public ReestrTest
{
protected:
    // A document of the descriptor at the format version with its body filled.
    int AddFilled(const LaterVersion& c, int& version)
    {
        // A zero id means that the descriptor has no such version. The method returns a value, so
        // the fatal ASSERT forms cannot be used here, and the zero would still be passed on to
        // AddRegistrarDoc.
        const int docVersionId = GetDocVersionIdByVersion(c.orderDescId, QLatin1String(c.version));
        EXPECT_NE(docVersionId, 0) << c.version;
        // This call sets version, which the fill routines need as the key of the body, so it has
        // to come before them. An entry with a statement type goes to FillRequest, one with null
        // to FillInstruction.
        const int doc = AddRegistrarDoc(c.orderDescId, docVersionId, version);
        if (c.repForm)
            FillRequest(version, QLatin1String(c.repForm));
        else
            FillInstruction(version);
        // The caller gets the document id for writing files and, through the reference, the
        // version number for reading rows.
        return doc;
    }

    // The second edition's issuer columns of the body.
    void SetIssuer(int orderDescId, int version, const QString& fcsm, const QString& ogrn, const QString& fundNumber,
                   const QString& fundName)
    {
        // nullif turns an empty argument into a null column, so a test says "no code" with an
        // empty string. issuer_name is left as the fill put it. The body row must exist already:
        // an update that finds no row raises no error.
        Bound(QStringLiteral("update %1 set fcsm_code = nullif(?, ''), ogrn_code = nullif(?, ''), "
                             "pif_reg_num = nullif(?, ''), pif_name = nullif(?, '') where tranzit_doc_id = ?")
                  .arg(BodyTable(orderDescId)),
              {fcsm, ogrn, fundNumber, fundName, version});
    }

    // One text for the five columns, so that a single comparison covers them. With F-1, no other
    // code, an issuer X and no fund it gives F-1|-|X|-|-.
    QString Issuer(int orderDescId, int version)
    {
        return Bound(QStringLiteral("select %1 from %2 where tranzit_doc_id = ?").arg(kIssuerColumns, BodyTable(orderDescId)),
                     {version})
            .toString();
    }

    static QString BodyTable(int orderDescId)
    {
        // A descriptor other than 139 is taken for the request, so a third one would need its own
        // branch. The name is put into the SQL text because a table name cannot be a bound
        // parameter.
        return orderDescId == 139 ? QStringLiteral("pg_InstToDeliver") : QStringLiteral("pg_ReqForStatement");
    }

    // Writes with the converter the caller names, whatever version the document was made at, so
    // one document can be written in several formats and compared. A second call for the same
    // class in a test uses the same path, but the text is read before returning, so earlier
    // results stay usable.
    QString Unload(const QString& className, int doc)
    {
        const QString file = m_dir.file(className + QStringLiteral(".xml"));
        Unloader(className)->UnloadToFile(doc, file, false);
        return Body(file);
    }
};

// Rows and texts are both compared because neither is enough alone. A value that the writer and
// the reader both drop would leave the two files equal, and the loss would show in the rows.
TEST_F(ReestrV2Test, EachLaterVersionReadsItsFileIntoNewRowsAndWritesItAgainTheSame)
{
    for (const LaterVersion& c : kLaterVersions) {
        SCOPED_TRACE(c.className);
        int version = 0;
        const int doc = AddFilled(c, version);
        // Both codes and both fund columns are set for each version, so that the older formats
        // show what they drop and the newer ones what they keep.
        SetIssuer(c.orderDescId, version, QStringLiteral("F-1"), QStringLiteral("1027700000077"), QStringLiteral("0001-1"),
                  QStringLiteral("ПИФ «Рост»"));
        const QString first = Write(doc, QStringLiteral("%1-1.xml").arg(QLatin1String(c.className)));
        EXPECT_TRUE(Body(first).contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(c.version))));

        std::unique_ptr<TCustomDocUnloader> reader;
        // The reader is found from the file alone, so a version text taken for that of a
        // neighbouring version shows here. ASSERT is needed since the reader is dereferenced next.
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), QLatin1String(c.className));

        const int loaded = Load(first);
        const int loadedVersion = CurrentVersion(loaded);
        // Had the file been loaded over the source's own version, the comparisons below would set
        // a row against itself and pass whatever the reader did.
        ASSERT_NE(loadedVersion, version);
        std::unique_ptr<TCustomDocUnloader> unloader;
        // This lookup starts from the loaded document and not from the file. The load has to leave
        // enough in the rows to lead back to the same class, or the document could not be written
        // again in its own format.
        ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), loaded, c.orderDescId, unloader));
        EXPECT_EQ(unloader->ClassName(), QLatin1String(c.className));
        EXPECT_EQ(Details(loadedVersion), Details(version));
        // The version constants are compared by their order: FCDR_13_01 and FCDR_17_02 count as
        // the second edition, the three versions before them as the first.
        const bool secondEdition = PartadVersionFromText(QLatin1String(c.version)) >= pvFCDR_13_01;
        // the first edition keeps only the issuer's name of these columns
        const QString name = Bound(QStringLiteral("select issuer_name from %1 where tranzit_doc_id = ?")
                                       .arg(BodyTable(c.orderDescId)),
                                   {version})
                                 .toString();
        // For an issuer X the first edition must give -|-|X|-|-, although the source row holds
        // F-1, the OGRN code and the fund.
        EXPECT_EQ(Issuer(c.orderDescId, loadedVersion),
                  secondEdition ? Issuer(c.orderDescId, version) : QStringLiteral("-|-|%1|-|-").arg(name));

        // The loaded version's rows in tranzit_files_dtl go before the second write, so that the
        // text compared next cannot come from them.
        Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {loadedVersion});
        const QString second = Write(loaded, QStringLiteral("%1-2.xml").arg(QLatin1String(c.className)));
        EXPECT_EQ(Body(second), Body(first));
    }
}

// The 2012 edition's version text is "FCDR_2012_01"; the short form names no version.
TEST_F(ReestrV2Test, AFileOfTheShortFormOfThe2012VersionIsReadByNoClass)
{
    int version = 0;
    // Entry 2 is the instruction of FCDR_2012_01.
    const int doc = AddFilled(kLaterVersions[2], version);
    QString body = Body(Write(doc, QStringLiteral("i.xml")));
    // Without this text the replacement below would change nothing, an unchanged file would be
    // recognised, and the failure would seem to lie in the lookup.
    ASSERT_TRUE(body.contains(QLatin1String("<version>FCDR_2012_01</version>")));
    body.replace(QLatin1String("<version>FCDR_2012_01</version>"), QLatin1String("<version>FCDR_12_01</version>"));
    std::unique_ptr<TCustomDocUnloader> reader;
    EXPECT_FALSE(UnloaderCollection().FindByFile(WriteText(QStringLiteral("short.xml"), body), reader));
}

// One FRD_11_01 request is written by three converters, and once the version text is changed back
// the results must be equal character for character. A change to the layout of one of these
// requests therefore has to be made in all three.
TEST_F(ReestrV2Test, RequestsUpToTheSecondEditionDifferOnlyInTheirVersionText)
{
    int version = 0;
    const int doc = AddFilled(kLaterVersions[1], version);
    const QString frd = Unload(QStringLiteral("TREESTR02vFRD_11_01Unloder"), doc);
    for (const char* className : {"TREESTR02vFCDR_12_01Unloder", "TREESTR02vFCDR_12_02Unloder"}) {
        SCOPED_TRACE(className);
        // This converter supplies its version text for the replacement; Unload makes another one
        // for the writing.
        const std::unique_ptr<TCustomDocUnloader> unloader = Unloader(QLatin1String(className));
        QString later = Unload(QLatin1String(className), doc);
        // The text is asked of the converter and not derived from its class name, since the two
        // can differ: TREESTR02vFCDR_12_01Unloder writes FCDR_2012_01.
        later.replace(QStringLiteral("<version>%1</version>").arg(unloader->Version()),
                      QLatin1String("<version>FRD_11_01</version>"));
        EXPECT_EQ(later, frd);
    }
}

// Each code gives an id element of its own, while the fund's issuer element needs two columns
// together. The first case gives two issuers; the second lacks the fund's name and the third its
// number, so both give one; the fourth also loses the FCSM id.
TEST_F(ReestrV2Test, TheSecondEditionWritesTheIssuerWithItsCodesAndTheFundOnlyWithNumberAndName)
{
    // The expected text starts at the closing header tag and each case ends it at account_dtls, so
    // a match also proves that no further issuer stands between them. Quotation marks stay as they
    // are in element text, the ampersand is escaped.
    const QString issuerWithCodes = QStringLiteral(
        "</header><issuer><id><id>F-1</id><issuer>FCSM</issuer></id><id><id>1027700000077</id><issuer>OGRN</issuer></id>"
        "<name>ПАО \"Эмитент\" &amp; Co</name></issuer>");
    const struct
    {
        const char* fcsm;
        const char* ogrn;
        const char* fundNumber;
        const char* fundName;
        QString issuers; // what follows the header up to the holder's account
    } cases[] = {
        {"F-1", "1027700000077", "0001-1", "ПИФ «Рост»",
         issuerWithCodes + QStringLiteral("<issuer><id><id>0001-1</id><issuer>TMRL</issuer></id><name>ПИФ «Рост»</name>"
                                          "</issuer><account_dtls>")},
        {"F-1", "1027700000077", "0001-1", "", issuerWithCodes + QStringLiteral("<account_dtls>")},
        {"F-1", "1027700000077", "", "ПИФ «Рост»", issuerWithCodes + QStringLiteral("<account_dtls>")},
        {"", "1027700000077", "", "",
         QStringLiteral("</header><issuer><id><id>1027700000077</id><issuer>OGRN</issuer></id><name>ПАО \"Эмитент\" &amp; "
                        "Co</name></issuer><account_dtls>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fcsm) + "/" + c.fundNumber + "/" + c.fundName);
        int version = 0;
        // Entry 6 is the FCDR_13_01 instruction. The same document is also written by the
        // FCDR_17_02 converter, so both must form the issuer block alike.
        const int doc = AddFilled(kLaterVersions[6], version);
        SetIssuer(139, version, QString::fromUtf8(c.fcsm), QString::fromUtf8(c.ogrn), QString::fromUtf8(c.fundNumber),
                  QString::fromUtf8(c.fundName));
        for (const char* className : {"TREESTR01vFCDR_13_01Unloder", "TREESTR01vFCDR_17_02Unloder"}) {
            const QString body = Unload(QLatin1String(className), doc);
            EXPECT_TRUE(body.contains(c.issuers)) << className << "\n" << body.toStdString();
            EXPECT_FALSE(body.contains(QLatin1String("ISS-7"))) << className;
        }
    }
}

// Hand-made messages test the reading apart from the writer. The scheme beside an id decides its
// column: FCSM goes to fcsm_code, OGRN to ogrn_code, and TMRL makes the issuer the fund, whose
// number and name go to the pif columns. Letter case is ignored in the scheme but kept in the
// code, so f-2 stays f-2.
TEST_F(ReestrV2Test, TheSecondEditionReadsTheIssuerByItsFirstSchemeInAnyLetterCase)
{
    const struct
    {
        // Put between the header and the holder's account as it stands, so it may hold several
        // issuers or one without an id.
        const char* issuers;
        const char* columns; // fcsm_code|ogrn_code|issuer_name|pif_reg_num|pif_name
    } cases[] = {
        // both codes of the issuer as the writer puts them
        {"<issuer><id><id>F-1</id><issuer>FCSM</issuer></id><id><id>102</id><issuer>OGRN</issuer></id><name>Эмитент"
         "</name></issuer><issuer><id><id>P-1</id><issuer>TMRL</issuer></id><name>Фонд</name></issuer>",
         "F-1|102|Эмитент|P-1|Фонд"},
        {"<issuer><id><id>f-2</id><issuer>fcsm</issuer></id><name>Эмитент</name></issuer>", "f-2|-|Эмитент|-|-"},
        {"<issuer><id><id>103</id><issuer>Ogrn</issuer></id><id><id>F-3</id><issuer>FCSM</issuer></id><name>Эмитент"
         "</name></issuer>",
         "F-3|103|Эмитент|-|-"},
        {"<issuer><id><id>P-2</id><issuer>tmrl</issuer></id><name>Фонд</name></issuer>", "-|-|-|P-2|Фонд"},
        // an unknown scheme, and an issuer without one, are passed over
        {"<issuer><id><id>X-1</id><issuer>LEI</issuer></id><name>Чужой</name></issuer><issuer><name>Без кода</name>"
         "</issuer><issuer><id><id>F-4</id><issuer>FCSM</issuer></id><id><id>LEI-1</id><issuer>LEI</issuer></id>"
         "<name>Эмитент</name></issuer>",
         "F-4|-|Эмитент|-|-"},
        {"<issuer><id><id></id><issuer>OGRN</issuer></id><name>Эмитент</name></issuer>", "-|-|Эмитент|-|-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issuers);
        // Entries 6 and 9 are the FCDR_13_01 instruction and the FCDR_17_02 request, so two picks
        // cover both documents and both versions of the second edition.
        for (const LaterVersion& v : {kLaterVersions[6], kLaterVersions[9]}) {
            int version = 0;
            // No fill routine runs for this document, so the issuer values read afterwards come
            // from the message.
            const int doc = AddRegistrarDoc(v.orderDescId, 0, version);
            const QString root = QLatin1String(v.orderDescId == 139 ? "INSTRUCTION_TO_DELIVER" : "REQUEST_FOR_STATEMENT");
            // %1 stands in both the opening and the closing root tag. The form of arg with several
            // arguments replaces in one pass, so a percent sign inside the issuer text would not
            // be taken for a place marker.
            Unloader(QLatin1String(v.className))
                ->LoadFromFile(WriteText(QStringLiteral("issuer.xml"),
                                         QStringLiteral("<%1><version>%2</version><header><doc_num>1</doc_num></header>%3"
                                                        "<account_dtls><account_id><id>A-1</id><issuer>REGI</issuer>"
                                                        "</account_id></account_dtls><account_holder><name>Держатель"
                                                        "</name></account_holder></%1>")
                                             .arg(root, QLatin1String(v.version), QString::fromUtf8(c.issuers))),
                               doc, version);
            // In the last case the id is empty and its column must be null: an empty string would
            // leave nothing between the bars instead of a dash. The scheme still marks the issuer,
            // so its name is stored.
            EXPECT_EQ(Issuer(v.orderDescId, version), QString::fromUtf8(c.columns)) << v.className;
        }
    }
}

// From FCDR_13_01 on the instruction writes every block type of the transit
// document with its restrictions and, for a pledge, the pledgee.
TEST_F(ReestrV2Test, TheLaterInstructionsWriteTheirBlockTypesWithPledgeesAndRestrictions)
{
    int version = 0;
    const int doc = AddFilled(kLaterVersions[8], version);
    // The COLO row has the pledgee's account and name, the BLOK row has nulls there. Their ids
    // rise in the order in which the blocks are expected in the file.
    Bound(QStringLiteral("insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code, block_type_narrative, "
                         "restrictions, code, organization, account_type, person_name, individual_or_entity) values "
                         "(?, 900301, 'COLO', 'Залог', 'Без права голоса', 'P-1', 'ORG1', '02', 'Залогодержатель', 'LEGL'), "
                         "(?, 900302, 'BLOK', 'Арест', 'Полный', null, null, null, null, null)"),
          {version, version});
    // Running from the block indicator to the settlement amount, the text fixes the order of the
    // blocks and leaves no room for others. The BLOK block has to come out without a pledgee_info
    // element, not with an empty one.
    const QString expected = QStringLiteral(
        "<block_indicator>No</block_indicator><block_type><block_type_code>COLO</block_type_code><narrative>Залог"
        "</narrative><restrictions>Без права голоса</restrictions><pledgee_info><account_dtls_v02><account_id><id>P-1</id>"
        "<issuer>ORG1</issuer></account_id><account_type><account_type_code>02</account_type_code></account_type>"
        "</account_dtls_v02><pledgee><name>Залогодержатель</name><individual_or_entity>LEGL</individual_or_entity>"
        "</pledgee></pledgee_info></block_type><block_type><block_type_code>BLOK</block_type_code><narrative>Арест"
        "</narrative><restrictions>Полный</restrictions></block_type><settlement_amount>");
    for (const char* className : {"TREESTR01vFCDR_13_01Unloder", "TREESTR01vFCDR_17_02Unloder"}) {
        const QString body = Unload(QLatin1String(className), doc);
        EXPECT_TRUE(body.contains(expected)) << className << "\n" << body.toStdString();
    }
    // The same rows written one version earlier leave no block. The closing bracket in the
    // searched text keeps a longer element name, such as block_type_code, from counting as a
    // match.
    EXPECT_FALSE(Unload(QStringLiteral("TREESTR01vFCDR_12_02Unloder"), doc).contains(QLatin1String("<block_type>")));
}

// What each later version writes conforms to its own version's schema, as the
// closing step loads it.
class ReestrV2SchemaTest : public ReestrV2Test
{
protected:
    void SetUp() override
    {
        ReestrV2Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }
};

TEST_F(ReestrV2SchemaTest, EachLaterVersionsFileConformsToItsVersionsSchema)
{
    // Instruction and request of one version share a schema key. at() throws for a version that is
    // not listed, so a new version in kLaterVersions needs an entry here too.
    const std::map<QString, int> schemaKeys = {{QStringLiteral("FRD_11_01"), 12},
                                               {QStringLiteral("FCDR_2012_01"), 16},
                                               {QStringLiteral("FCDR_12_02"), 17},
                                               {QStringLiteral("FCDR_13_01"), 18},
                                               {QStringLiteral("FCDR_17_02"), 44}};
    for (const LaterVersion& c : kLaterVersions) {
        SCOPED_TRACE(c.className);
        int version = 0;
        // The version number also keeps the block ids below apart from one loop to the next:
        // version 5 gives 900410 and 900411, version 6 gives 900412 and 900413.
        const int doc = AddFilled(c, version);
        // both codes and the fund: the second edition writes two issuers
        SetIssuer(c.orderDescId, version, QStringLiteral("F-1"), QStringLiteral("1027700000077"), QStringLiteral("0001-1"),
                  QStringLiteral("ПИФ «Рост»"));
        // a pledge and an arrest: the instructions from FCDR_13_01 on write both
        Bound(QStringLiteral("insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code, "
                             "block_type_narrative, restrictions, code, organization, account_type, person_name, "
                             "individual_or_entity) values "
                             "(?, ?, 'COLO', 'Залог', 'Без права голоса', 'P-1', 'ORG1', '02', 'Залогодержатель', 'LEGL'), "
                             "(?, ?, 'BLOK', 'Арест', 'Полный', null, null, null, null, null)"),
              {version, 900400 + 2 * version, version, 900401 + 2 * version});
        const QString file = Write(doc, QStringLiteral("%1.xml").arg(QLatin1String(c.className)));
        // Stays as it is unless the check throws, so one comparison serves both outcomes and a
        // failure prints the validator's reason.
        QString reason = QStringLiteral("(valid)");
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(schemaKeys.at(QLatin1String(c.version)), true));
        } catch (const EValidateErorr& e) {
            reason = e.Reason;
        }
        EXPECT_EQ(reason, QStringLiteral("(valid)")) << Body(file).toStdString();
    }
}
