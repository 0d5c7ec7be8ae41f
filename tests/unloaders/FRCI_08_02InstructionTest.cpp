// The collective-investment transfer instruction through the program's writer
// and loader: a file with every block read into its rows and written again the
// same by the class of its format version, the refusals, the chain of
// consultants both ways, and the copy route to the class.

#include "FRCI_08_02InstructionSupport.h"
#include "ReestrTestSupport.h"

#include "core/settings/ParamStores.h"
#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "unloaders/DocumentModelPorts.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

namespace {

// The name expected from both lookups, the one by a file's content and the one by a stored
// document. The document code test also creates the class by it directly, without a lookup.
const QString kClass = QStringLiteral("TREESTR01vFRCI_08_02Unloder");

// A file of the format with only the header and the given blocks.
QString Minimal(const QString& blocks)
{
    // The blocks go in right after the header, so a caller fills the placeholders of its own
    // blocks before passing them. With empty blocks the root holds the version and the header
    // alone.
    return QStringLiteral("<INSTRUCTION_TO_DELIVER><version>FRCI_08_02</version><header><doc_num>R-1</doc_num>"
                          "<doc_date><date>2024-05-17</date></doc_date></header>%1</INSTRUCTION_TO_DELIVER>")
        .arg(blocks);
}

// A consultant element of the name with its first name and, when given, its
// type's name, around what is nested in it.
QString Consultant(const QString& element, const QString& name, const QString& type, const QString& inner = {})
{
    // All four values are put in by one arg call, so a percent sign inside a name is not taken for
    // a placeholder. An empty type leaves out the whole consultant_type element, and the nested
    // consultant comes last, inside its lower one.
    return QStringLiteral("<%1><consultant_id_name><party_name>%2</party_name></consultant_id_name>%3%4</%1>")
        .arg(element, name,
             type.isEmpty() ? QString()
                            : QStringLiteral("<consultant_type><party_name>%1</party_name></consultant_type>").arg(type),
             inner);
}

} // namespace

// Fixture for the instruction tests: it turns the support header's two statements into texts of
// one transit version, and builds documents either from XML or straight from rows.
class FRCI_08_02InstructionTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    // The file checked against the schema of the format's documents (the
    // document version's, from the schema cache): "(valid)" or the fault's reason.
    static QString Checked(const QString& file)
    {
        // Only a validation fault becomes a text; an exception of another kind goes on to the test
        // and fails it there. Callers can therefore expect either outcome by a plain comparison.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtTranzit, true, kFRCIInstructionVersion});
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }

    // The version number replaces every %1 of the statement at once. The rows come sorted by their
    // text and without their ids, so two versions with the same content give equal texts.
    QString Rows(int version) { return Bound(FRCIInstructionRowsSql().arg(version)).toString(); }
    // Starts from consultants that are nobody's parent, so a version whose consultants only point
    // to each other gives an empty text.
    QString Chains(int version) { return Bound(FRCIConsultantChainsSql().arg(version)).toString(); }

    // The file of the text loaded as a new document; its current version.
    int LoadText(const QString& name, const QString& text) { return CurrentVersion(Load(WriteText(name, text))); }

    // The part of the written document from the element's start tag to its end tag; empty when absent.
    static QString Element(const QString& body, const QString& name)
    {
        // The start tag is searched from the front and the end tag from the back, so repeated or
        // nested elements of the name come back as one piece. A start tag with attributes is not
        // matched.
        const qsizetype start = body.indexOf(QStringLiteral("<%1>").arg(name));
        const QString end = QStringLiteral("</%1>").arg(name);
        const qsizetype stop = body.lastIndexOf(end);
        // The length takes in the end tag: in "x<a>1</a>" start is 1, stop is 5 and the tag has 4
        // characters, so 8 characters are taken from position 1.
        return start < 0 || stop < 0 ? QString() : body.mid(start, stop + end.size() - start);
    }

    // An instruction of the format with an empty body row; its document id, its version in version.
    int AddInstruction(int& version)
    {
        // The call fills version, which the body row below needs as its key; the order of the two
        // steps cannot be turned round.
        const int doc = AddRegistrarDoc(139, kFRCIInstructionVersion, version);
        Bound(QStringLiteral("insert into pg_InstToDeliver (tranzit_doc_id) values (?)"), {version});
        return doc;
    }

    // A consultant row of the version under the higher one (0: none); its id.
    int AddConsultant(int version, const QString& name, int higher = 0)
    {
        // Ids come from the fixture's rising counter, so a row added later has the higher id. The
        // statement turns a higher id of 0 into null, which marks the top of a chain.
        const int id = ++m_nextId;
        Bound(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, block_type_code, person_type, "
                             "name_first, parent_person_dtl_id) values (?, ?, 'IDCT1', '', ?, nullif(?, 0))"),
              {id, version, name, higher});
        return id;
    }
};

// Goes file, rows, file, rows: both files and both sets of rows must agree, so a value lost on
// reading or on writing shows up in one of the two comparisons.
TEST_F(FRCI_08_02InstructionTest, AFileWithEveryBlockLoadsIntoItsRowsAndIsWrittenAgainTheSame)
{
    const QString first = WriteText(QStringLiteral("first.xml"), FRCIInstructionText());
    std::unique_ptr<TCustomDocUnloader> reader;
    // The class is looked up by the file here and by the stored document further down; both ways
    // must end at the same class. The assertion stops the test before an empty pointer is used.
    ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
    EXPECT_EQ(reader->ClassName(), kClass);

    const int loaded = Load(first);
    const int version = CurrentVersion(loaded);
    std::unique_ptr<TCustomDocUnloader> writer;
    ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), loaded, 139, writer));
    EXPECT_EQ(writer->ClassName(), kClass);

    // Taken before anything is written again, to be compared at the end with the rows of the
    // second load.
    const QString rows = Rows(version);
    // every position under its own code, the lower consultant first
    EXPECT_EQ(Bound(QStringLiteral("select string_agg(block_type_code, ',' order by person_dtl_id) from pg_person_dtl_info "
                                   "where tranzit_doc_id = ?"),
                    {version})
                  .toString(),
              QStringLiteral("IDIR1,IDIR1,IDAN1,IDPN1,IDJL1,IDIL2,IDCT1,IDCT1,IDJL3,IDMR1"));
    // Ordered by id, so this checks the order in which the accounts were stored as well as their
    // block codes.
    EXPECT_EQ(Bound(QStringLiteral("select string_agg(block_type_code || ':' || code, ',' order by pg_account_id) "
                                   "from pg_account where tranzit_doc_id = ?"),
                    {version})
                  .toString(),
              QStringLiteral("IDAT1:AC-1,IDAT2:AC-P,IDPA1:PL-1,IDAT3:AC-2"));
    // Two consultant rows make a single line, because the higher one is a parent and so starts no
    // chain of its own.
    EXPECT_EQ(Chains(version), QStringLiteral("Консультант > Старший консультант"));
    EXPECT_EQ(Bound(QStringLiteral("select doc_code from tranzit_docs where tranzit_doc_id = ?"), {version}).toString(),
              QStringLiteral("ПР-2024/77"));
    // The rows are printed by jsonb, which puts a space after the colon; the expected piece has to
    // have it too.
    EXPECT_TRUE(rows.contains(QStringLiteral("\"add_info\": \"Примечание\""))) << rows.toStdString();

    // the loaded file itself is not what is written again: the rows are
    Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {version});
    const QString second = Write(loaded, QStringLiteral("second.xml"));
    EXPECT_EQ(Body(second), Body(first));
    EXPECT_EQ(Checked(second), QStringLiteral("(valid)"));
    // The second file becomes a document of its own with new ids. The texts still match because
    // ids are left out and parents are named by their first name.
    EXPECT_EQ(Rows(CurrentVersion(Load(second))), rows);
}

TEST_F(FRCI_08_02InstructionTest, TheFormatsReferenceInstructionIsWrittenAgainTheSame)
{
    // the schema's own example of every block, as the writer is to lay it out
    const QString reference = QStringLiteral(ZELT_FIXTURES_DIR "/frci_08_02/instruction.xml");
    const int loaded = Load(reference);
    // Without the stored file the writer has only the rows to work from, so the comparison below
    // tests what was kept in them.
    Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {CurrentVersion(loaded)});
    const QString written = Write(loaded, QStringLiteral("reference-again.xml"));
    // The dot also matches line breaks, so a comment spread over several lines is found, and the
    // white space after it goes with it. Comments are removed from the reference only: one in the
    // written file would fail the comparison.
    static const QRegularExpression comment(QStringLiteral("<!--.*-->\\s*"), QRegularExpression::DotMatchesEverythingOption);
    EXPECT_EQ(Body(written), Body(reference).remove(comment));
    EXPECT_EQ(Checked(written), QStringLiteral("(valid)"));
}

// Each case takes one required element out of the full instruction, leaving every other block in
// place, and expects the loader's message to name the element with its parent.
TEST_F(FRCI_08_02InstructionTest, ABlockWithoutARequiredElementIsRefusedAndNothingIsStored)
{
    const QString good = FRCIInstructionText();
    const struct
    {
        const char* what;
        const char* removed;
        const char* error;
    } cases[] = {
        {"issuer type", "<issuer_type>02</issuer_type>", "Не найден элемент XML issuer/issuer_type"},
        {"account type", "<account_type>02</account_type>", "Не найден элемент XML account_dtls_contragent/account_type"},
        {"identifier of a consultant", "<id>C-1</id>", "Не найден элемент XML party_id/id"},
        {"number of an identity document", "<indv_doc_num>654321</indv_doc_num>",
         "Не найден элемент XML individual_document/indv_doc_num"},
        {"contract number", "<contract_doc_num>D-1</contract_doc_num>", "Не найден элемент XML based_info/contract_doc_num"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = good;
        // Without this check a case whose text is no longer in the fixture would remove nothing
        // and load a good file.
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.removed)));
        text.remove(QString::fromUtf8(c.removed));
        const QString bad = WriteText(QStringLiteral("bad.xml"), text);
        // The schema has to refuse the file as well, so the loader's refusal agrees with the
        // format's own rules.
        EXPECT_NE(Checked(bad), QStringLiteral("(valid)"));
        // Taken right before the load, so the comparison after it shows whether the refused load
        // left something behind.
        const QString before = Written();
        EXPECT_EQ(ErrorOf([&] { Load(bad); }), QString::fromUtf8(c.error));
        EXPECT_EQ(Written(), before);
    }
}

TEST_F(FRCI_08_02InstructionTest, TheDocumentCodeIsKeptUpToItsWidthAndAFileWithoutOneLeavesItAsItWas)
{
    // Fifty Cyrillic letters take 100 bytes in UTF-8, so this passes only if the width is counted
    // in characters. The next load has 51 and is refused.
    const int withCode = LoadText(QStringLiteral("code.xml"), Minimal(QStringLiteral("<document_code>%1</document_code>")
                                                                         .arg(QStringLiteral("Я").repeated(50))));
    EXPECT_EQ(Bound(QStringLiteral("select doc_code from tranzit_docs where tranzit_doc_id = ?"), {withCode}).toString(),
              QStringLiteral("Я").repeated(50));
    EXPECT_EQ(ErrorOf([&] {
                  LoadText(QStringLiteral("long.xml"), Minimal(QStringLiteral("<document_code>%1</document_code>")
                                                                   .arg(QStringLiteral("Я").repeated(51))));
              }),
              QStringLiteral("Количество символов в поле document_code превышает максимально допустимое значение 50"));

    // a document's version loaded from a file without a code keeps the document's code
    int version = 0;
    const int doc = AddRegistrarDoc(139, kFRCIInstructionVersion, version);
    // Gives the version a code before the load, so that keeping it can be told from never having
    // had one.
    Bound(QStringLiteral("update tranzit_docs set doc_code = 'СТАРЫЙ' where tranzit_doc_id = ?"), {version});
    std::unique_ptr<TCustomDocUnloader> unloader = Unloader(kClass);
    // Loads into the existing document and version instead of creating a new document, which is
    // what lets an earlier code be there at all.
    unloader->LoadFromFile(WriteText(QStringLiteral("nocode.xml"), Minimal({})), doc, version);
    EXPECT_EQ(Bound(QStringLiteral("select doc_code from tranzit_docs where tranzit_doc_id = ?"), {version}).toString(),
              QStringLiteral("СТАРЫЙ"));
}

TEST_F(FRCI_08_02InstructionTest, OnlyTheRootsOwnAccountsAndPersonsAreTakenForItsPositions)
{
    // A template: each use fills in its own account id, and the id shows in the result which of
    // the accounts was taken.
    const QString account = QStringLiteral("<account_dtls><account_id><id>%1</id></account_id><account_type>01</account_type>"
                                           "</account_dtls>");
    // Both expected texts are lists of block code and value. An empty one means that no row of
    // that table may be stored for the version.
    const struct
    {
        const char* what;
        QString blocks;
        const char* accounts;
        const char* persons;
    } cases[] = {
        {"two accounts below the root", account.arg(QStringLiteral("A-1")) + account.arg(QStringLiteral("A-2")),
         "IDAT1:A-1", ""},
        {"an encumbrance account only",
         QStringLiteral("<transaction><block_info><Yes>%1</Yes></block_info></transaction>").arg(account.arg(QStringLiteral("E-1"))),
         "IDAT2:E-1", ""},
        {"no authorised person", QString(), "", ""},
        {"an authorised person without a manager",
         QStringLiteral("<autorised_person><authorised_person_type>01</authorised_person_type></autorised_person>"), "",
         "IDMR1:"},
    };
    // Of two accounts at the root only A-1 is stored. The account inside block_info gives IDAT2
    // alone, so the root's position IDAT1 is not filled from an account deeper in the document.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int version = LoadText(QStringLiteral("accounts.xml"), Minimal(c.blocks));
        EXPECT_EQ(Bound(QStringLiteral("select coalesce(string_agg(block_type_code || ':' || coalesce(code, ''), ',' "
                                       "order by pg_account_id), '') from pg_account where tranzit_doc_id = ?"),
                        {version})
                      .toString(),
                  QString::fromUtf8(c.accounts));
        // Null joined to a text gives null, and string_agg skips nulls. The inner coalesce calls
        // keep a manager row without name and type visible as "IDMR1:"; the outer one turns no
        // rows into an empty text.
        EXPECT_EQ(Bound(QStringLiteral("select coalesce(string_agg(block_type_code || ':' || coalesce(person_name, '') "
                                       "|| coalesce(manager_type, ''), ',' order by person_dtl_id), '') "
                                       "from pg_person_dtl_info where tranzit_doc_id = ?"),
                        {version})
                      .toString(),
                  QString::fromUtf8(c.persons));
    }
}

TEST_F(FRCI_08_02InstructionTest, ConsultantsAreStoredLowestFirstEachUnderItsHigherOneAndWrittenInTheSameNesting)
{
    // Built from the inside out: the third consultant is nested in the second and that one in the
    // first, so the lowest is the outermost element.
    const QString three = Consultant(
        QStringLiteral("consultant"), QStringLiteral("Первый"), QStringLiteral("Агент"),
        Consultant(QStringLiteral("higher_consultant"), QStringLiteral("Второй"), QStringLiteral("Брокер"),
                   Consultant(QStringLiteral("higher_consultant"), QStringLiteral("Третий"), QStringLiteral("Банк"))));
    const QString flat = Consultant(QStringLiteral("consultant"), QStringLiteral("Левый"), QStringLiteral("Агент"))
                         + Consultant(QStringLiteral("consultant"), QStringLiteral("Правый"), QStringLiteral("Брокер"));
    // the lower one has no type of its own: it does not take its higher one's
    const QString untyped =
        Consultant(QStringLiteral("consultant"), QStringLiteral("Без типа"), QString(),
                   Consultant(QStringLiteral("higher_consultant"), QStringLiteral("С типом"), QStringLiteral("Банк")));
    // The chains text has one line for each lowest consultant; the types text lists the rows in
    // the order of their ids, with "-" for a missing type.
    const struct
    {
        const char* what;
        QString consultants; // empty: no consultants element
        const char* chains;
        const char* types;
    } cases[] = {
        {"three nested", three, "Первый > Второй > Третий", "Первый:Агент,Второй:Брокер,Третий:Банк"},
        {"two flat", flat, "Левый\nПравый", "Левый:Агент,Правый:Брокер"},
        {"none", QString(), "", ""},
        {"a lower one without a type", untyped, "Без типа > С типом", "Без типа:-,С типом:Банк"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wrapper is left out when there are no consultants. The same text later serves as the
        // expected output, so an empty consultants element written in its place would fail.
        const QString consultants =
            c.consultants.isEmpty() ? QString() : QStringLiteral("<consultants>%1</consultants>").arg(c.consultants);
        const QString file = WriteText(QStringLiteral("consultants.xml"), Minimal(consultants));
        const int loaded = Load(file);
        const int version = CurrentVersion(loaded);
        EXPECT_EQ(Chains(version), QString::fromUtf8(c.chains));
        // Ordering by id shows that the lowest consultant was stored first. A type taken over from
        // the higher one would appear in place of the "-" after "Без типа".
        EXPECT_EQ(Bound(QStringLiteral("select coalesce(string_agg(name_first || ':' || coalesce(name_second, '-'), ',' "
                                       "order by person_dtl_id), '') from pg_person_dtl_info where tranzit_doc_id = ? "
                                       "and block_type_code = 'IDCT1'"),
                        {version})
                      .toString(),
                  QString::fromUtf8(c.types));
        Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {version});
        const QString body = Body(Write(loaded, QStringLiteral("consultants-again.xml")));
        EXPECT_EQ(Element(body, QStringLiteral("consultants")), consultants);
    }
}

// Builds the rows by hand, because nested XML elements cannot point back to one another.
TEST_F(FRCI_08_02InstructionTest, AStoredChainOfConsultantsThatComesBackToARowEndsThere)
{
    int version = 0;
    const int doc = AddInstruction(version);
    // the lowest consultant under a pair that point to each other
    const int first = AddConsultant(version, QStringLiteral("Первый"));
    // The first row is added without a parent, since the second one's id does not exist yet; the
    // update below then closes the pair into a circle.
    const int second = AddConsultant(version, QStringLiteral("Второй"), first);
    Bound(QStringLiteral("update pg_person_dtl_info set parent_person_dtl_id = ? where person_dtl_id = ?"), {second, first});
    // This row is nobody's parent, which gives the writer a lowest consultant to begin with.
    AddConsultant(version, QStringLiteral("Нижний"), first);
    const QString body = Body(Write(doc, QStringLiteral("cycle.xml")));
    // The output goes "Нижний", "Первый", "Второй" and stops there, since the next parent would be
    // "Первый" again.
    EXPECT_EQ(Element(body, QStringLiteral("consultants")),
              QStringLiteral("<consultants><consultant><consultant_id_name><party_name>Нижний</party_name>"
                             "</consultant_id_name><higher_consultant><consultant_id_name><party_name>Первый</party_name>"
                             "</consultant_id_name><higher_consultant><consultant_id_name><party_name>Второй</party_name>"
                             "</consultant_id_name></higher_consultant></higher_consultant></consultant></consultants>"));
}

// The registry lookup the copy makes finds the class by the document's format
// version, and the copy keeps every row, each hung by the copy's own rows.
class FRCI_08_02InstructionCopyTest : public FRCI_08_02InstructionTest
{
protected:
    void TearDown() override
    {
        // The port is set only once the test has put it in place, so a test that ended earlier
        // changes nothing here. The previous registry goes back while the port still exists.
        if (m_port)
            SetUnloaderRegistry(m_previous);
        FRCI_08_02InstructionTest::TearDown();
    }

    // Owned by the fixture, because the registry setting is given only the raw pointer; it has to
    // outlive every copy made through it.
    std::unique_ptr<IUnloaderRegistry> m_port;
    IUnloaderRegistry* m_previous = nullptr;
};

TEST_F(FRCI_08_02InstructionCopyTest, TheCopyRouteTakesTheClassOfTheFormatVersionAndKeepsEveryRow)
{
    int version = 0;
    const int doc = AddRegistrarDoc(139, kFRCIInstructionVersion, version);
    std::unique_ptr<TCustomDocUnloader> unloader;
    // The document has a format version but no loaded file at this point, so the class can be
    // found only by the document's own data.
    ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), doc, 139, unloader));
    EXPECT_EQ(unloader->ClassName(), kClass);

    m_port = MakeUnloaderRegistryPort(UnloaderCollection());
    // The previous registry is kept for TearDown. The port has to be in place before the copy
    // below.
    m_previous = SetUnloaderRegistry(m_port.get());
    const int source = Load(WriteText(QStringLiteral("source.xml"), FRCIInstructionText()));
    const int sourceVersion = CurrentVersion(source);
    const int target = AddDocument(QStringLiteral("TRANZIT"));
    CopyTranzitDoc(source, target,
                   Bound(QStringLiteral("select order_type_id from order_descriptors where order_desc_id = 139")).toString().trimmed(),
                   139);
    const int copied = CurrentVersion(target);
    ASSERT_NE(copied, 0);
    // A copied consultant still hung under a row of the source would read "under elsewhere"
    // instead of its parent's first name, so equal texts also prove the links inside the copy.
    EXPECT_EQ(Rows(copied), Rows(sourceVersion));
    EXPECT_EQ(Chains(copied), QStringLiteral("Консультант > Старший консультант"));
}
