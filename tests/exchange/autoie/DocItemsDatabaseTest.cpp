// Document items of the automatic import made into documents and walked to
// the state in which they are sent.
#include "exchange/autoie/DocItems.h"

#include "../ExchangeRunTestSupport.h"
#include "../../testsupport/TempDir.h"
#include "core/Exceptions.h"
#include "exchange/autoie/AutoIEEngine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The base fixture supplies the database helpers (Scalar, Exec, Status), and this class adds what
// the tests share: files in a temporary folder, parts built in one line, and lookups of transit
// formats in the database itself. The tests build a TDocItem, insert it, and read the rows back
// with plain SQL, so they check what was stored and not what the item remembers.
class DocItemsDatabaseTest : public ExchangeRunTest
{
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // looked for here. Without the check the grants would run even though the base set-up had
    // stopped early.
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The walk finishes editing and checking as the import's user.
        GrantEditingAndChecking();
    }
    // All files go into the one subfolder "sub" and the path of the written file is returned.
    // Sharing a folder matters: an update file finds the file it refers to there, and a covering
    // letter is picked up from beside the other files.
    QString File(const QString& name, const QByteArray& body = "<DOC>body</DOC>")
    {
        return dir.write(QStringLiteral("sub/") + name, body);
    }
    // The caller owns the part until it is moved into an item, either as MainDocItemPart or into
    // DocItemPartList. With no code given, IdentCode stays empty.
    static std::unique_ptr<TDocItemPart> Part(const QString& file, TIEDocType kind, const QString& code = QString())
    {
        auto part = std::make_unique<TDocItemPart>();
        part->FileName = file;
        part->DocType = kind;
        part->IdentCode = code;
        return part;
    }
    QVariant Value(const QString& sql) { return Scalar(sql); }
    // The argument is everything that follows "from": a table name, optionally with joins and a
    // where clause. "documents" alone counts the whole table.
    int Count(const QString& sql) { return Scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }
    // A registrar that works through the depository as transfer agent.
    void AddTARegistrar(const QString& code)
    {
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_registrator, via_ta, ta_agreement, "
                            "agr_of_sign) values ('%1', 'Регистратор', 'Y', 'Y', 'Y', 'Y')")
                 .arg(code));
    }
    // A transit format of the chain's database: its root element, version and code.
    bool TransitFormat(const QString& code, QString& root, QString& version)
    {
        root = Scalar(QStringLiteral("select xt.xml_template_name from order_descriptors od join xml_templates xt "
                                     "on od.xml_template_id = xt.xml_template_id where od.order_type_id = '%1' "
                                     "and coalesce(xt.xml_version, '') <> '' order by od.isactive desc limit 1")
                          .arg(code))
                   .toString()
                   .trimmed();
        version = Scalar(QStringLiteral("select xt.xml_version from order_descriptors od join xml_templates xt "
                                        "on od.xml_template_id = xt.xml_template_id where od.order_type_id = '%1' "
                                        "and coalesce(xt.xml_version, '') <> '' order by od.isactive desc limit 1")
                             .arg(code))
                      .toString()
                      .trimmed();
        return !root.isEmpty();
    }
    // The message of the call, empty when it raised nothing.
    template <class F>
    static QString Raised(F&& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }
    // Each test gets its own fixture object and so its own folder; files of one test are not seen
    // by another.
    TempDir dir;
};

TEST_F(DocItemsDatabaseTest, ATransitItemMakesItsRowsAndIsSigned)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Two parts of different kinds make one document: the ietTrzt letter and the ietTrztWrd scan.
    // The quote in DEP'1 checks that the value survives its way through SQL and comes back
    // unchanged.
    TDocItem item;
    item.ContragentCode = QStringLiteral("PART00000001");
    item.DepositaryCode = QStringLiteral("DEP'1");
    item.DocItemPartList.push_back(Part(File(QStringLiteral("letter.txt")), ietTrzt));
    // Only the first part is marked, yet the document's row is expected to say encrypted 'Y'.
    item.DocItemPartList.front()->Encrypted = true;
    item.DocItemPartList.push_back(Part(File(QStringLiteral("scan.pdf")), ietTrztWrd, QStringLiteral("SCAN")));
    item.InsertIntoDatabase();
    const int docId = item.DocID;
    ASSERT_GT(docId, 0);
    // Inserting alone leaves the document in EDIT; moving it on is the separate call to
    // ShiftToDesiredState further down.
    EXPECT_EQ(Status(docId), QStringLiteral("EDIT"));
    EXPECT_EQ(Value(QStringLiteral("select doc_type from documents where doc_id = %1").arg(docId)).toString(),
              DocTypeToCode(dtTranzit));
    EXPECT_EQ(Count(QStringLiteral("s_change_log where doc_id = %1 and event_id = 'CREATEDOC'").arg(docId)), 1);
    const QString where = QStringLiteral(" from tranzit_docs where doc_id = %1").arg(docId);
    EXPECT_EQ(Value(QStringLiteral("select order_desc_id") + where).toInt(), 57);
    EXPECT_EQ(Value(QStringLiteral("select is_current") + where).toString(), QStringLiteral("Y"));
    EXPECT_EQ(Value(QStringLiteral("select originator_code") + where).toString().trimmed(), QStringLiteral("OWN000000001"));
    // The single ContragentCode of the item fills both recipient_code and contragent_code.
    EXPECT_EQ(Value(QStringLiteral("select recipient_code") + where).toString().trimmed(), QStringLiteral("PART00000001"));
    EXPECT_EQ(Value(QStringLiteral("select contragent_code") + where).toString().trimmed(), QStringLiteral("PART00000001"));
    EXPECT_EQ(Value(QStringLiteral("select encrypted") + where).toString(), QStringLiteral("Y"));
    EXPECT_EQ(Value(QStringLiteral("select transfer_agent_contract") + where).toString(), QStringLiteral("N"));
    EXPECT_EQ(Value(QStringLiteral("select depositary_code") + where).toString().trimmed(), QStringLiteral("DEP'1"));
    const QString conversation = Value(QStringLiteral("select conversation_id") + where).toString();
    // Accepts a GUID with or without braces: 8 hex digits, three groups of 4 that each end in a
    // hyphen, then 12 digits, which makes 8-4-4-4-12.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{?[0-9A-Fa-f]{8}-([0-9A-Fa-f]{4}-){3}[0-9A-Fa-f]{12}\\}?$"))
                    .match(conversation)
                    .hasMatch())
        << conversation.toStdString();
    // The letter is linked through doc_file with relation TRNZT_FILE, while tranzit_files_dtl
    // lists both parts, the scan among them as TRZT_WRD. Hence the counts 1, 2 and 1.
    EXPECT_EQ(Count(QStringLiteral("doc_file df join files f on f.file_id = df.file_id where df.doc_id = %1 "
                                   "and df.relation_type = 'TRNZT_FILE' and f.file_type = 'TRZT'")
                        .arg(docId)),
              1);
    EXPECT_EQ(Count(QStringLiteral("tranzit_files_dtl d join tranzit_docs t on t.tranzit_doc_id = d.tranzit_doc_id "
                                   "where t.doc_id = %1")
                        .arg(docId)),
              2);
    EXPECT_EQ(Count(QStringLiteral("tranzit_files_dtl d join tranzit_docs t on t.tranzit_doc_id = d.tranzit_doc_id "
                                   "join files f on f.file_id = d.file_id where t.doc_id = %1 and f.file_type = 'TRZT_WRD'")
                        .arg(docId)),
              1);

    // The item's own state and the status in the database are checked separately, since either
    // could move without the other.
    item.ShiftToDesiredState();
    EXPECT_EQ(item.CurrentState(), TDocStatus::dsSend);
    EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
    // After the cancel the item no longer reports the SEND it had reached; its state is unknown.
    item.CancelDoc();
    EXPECT_EQ(item.CurrentState(), TDocStatus::dsUnknown);
}

TEST_F(DocItemsDatabaseTest, ATransitItemWithoutRecipientStaysInEdit)
{
    if (IsSkipped())
        GTEST_SKIP();
    // No ContragentCode is set here. The walk then stops without raising: the document is kept in
    // EDIT instead of going to SEND.
    TDocItem item;
    item.DepositaryCode = QStringLiteral("DEP1");
    item.DocItemPartList.push_back(Part(File(QStringLiteral("letter.txt")), ietTrzt));
    item.InsertIntoDatabase();
    item.ShiftToDesiredState();
    EXPECT_EQ(item.CurrentState(), TDocStatus::dsEdit);
    EXPECT_EQ(Status(item.DocID), QStringLiteral("EDIT"));
    // A missing recipient is stored as null, not as an empty string. The depositary code is null
    // as well, although the item carries DEP1, in contrast to the addressed item of the test
    // above.
    EXPECT_TRUE(Value(QStringLiteral("select recipient_code from tranzit_docs where doc_id = %1").arg(item.DocID)).isNull());
    EXPECT_TRUE(Value(QStringLiteral("select depositary_code from tranzit_docs where doc_id = %1").arg(item.DocID)).isNull());
}

TEST_F(DocItemsDatabaseTest, ADirectoryUpdateIsPreparedBeforeTheDocumentIsMade)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Builds an update with one record whose only field, F1, has the type ft_fileref, so the value
    // passed in is the name of a file and not the data itself.
    const auto update = [](const char* name) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><data_update><table_update><table_header>"
                          "<table_name comments=\"Банки\">T</table_name><field_defs>"
                          "<field field_name=\"F1\" field_type=\"ft_fileref\"/></field_defs></table_header>"
                          "<table_record><field_value>")
               + name + "</field_value></table_record></table_update></data_update>";
    };
    // Written to the same folder as the update files, because the update refers to it by bare
    // name.
    File(QStringLiteral("logo.bin"), "LOGO");
    const int before = Count(QStringLiteral("documents"));
    {
        // The referenced file does not exist, so preparing the update raises before any row is
        // written: DocID stays 0 and the number of documents does not change. The upper-case name
        // shows that UPDATE.XML is taken for an update just as update.xml is.
        TDocItem item;
        item.ContragentCode = QStringLiteral("PART00000001");
        item.DocItemPartList.push_back(Part(File(QStringLiteral("UPDATE.XML"), update("nosuch.bin")), ietTrzt));
        EXPECT_THROW(item.InsertIntoDatabase(), AutoIEException);
        EXPECT_EQ(item.DocID, 0);
        EXPECT_EQ(Count(QStringLiteral("documents")), before);
    }
    TDocItem item;
    item.ContragentCode = QStringLiteral("PART00000001");
    const QString name = File(QStringLiteral("update.xml"), update("logo.bin"));
    item.DocItemPartList.push_back(Part(name, ietTrzt));
    item.InsertIntoDatabase();
    // The file is read back from its original path, so the preparation must have rewritten it in
    // place. The field type is now ft_blob and the file name is gone from the value.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray prepared = file.readAll();
    EXPECT_TRUE(prepared.contains("ft_blob")) << prepared.constData();
    EXPECT_FALSE(prepared.contains("logo.bin"));
    EXPECT_EQ(Count(QStringLiteral("doc_file where doc_id = %1").arg(item.DocID)), 1);
}

TEST_F(DocItemsDatabaseTest, AFileDocumentMakesItsRows)
{
    if (IsSkipped())
        GTEST_SKIP();
    TDocItem item;
    // A file document is carried by MainDocItemPart, not by the list of transit parts. Its
    // IdentCode, EXT_FILE, comes back as the file_type of the stored file.
    item.MainDocItemPart = Part(File(QStringLiteral("scan.pdf")), ietFile, QStringLiteral("EXT_FILE"));
    item.InsertIntoDatabase();
    const int docId = item.DocID;
    ASSERT_GT(docId, 0);
    EXPECT_EQ(Value(QStringLiteral("select doc_type from documents where doc_id = %1").arg(docId)).toString(),
              DocTypeToCode(dtFiles));
    EXPECT_EQ(Count(QStringLiteral("document_file where doc_id = %1").arg(docId)), 1);
    // Both sides fall back to 0, so the comparison holds whether or not the database has an active
    // EXT_FILE descriptor: with none, 0 is compared with 0; with several, the highest id is
    // expected.
    EXPECT_EQ(Value(QStringLiteral("select coalesce(order_desc_id, 0) from document_file where doc_id = %1").arg(docId)),
              Value(QStringLiteral("select coalesce(max(order_desc_id), 0) from order_descriptors where "
                                   "order_type_id = 'EXT_FILE' and isactive = 'Y'")));
    EXPECT_EQ(Count(QStringLiteral("doc_file df join files f on f.file_id = df.file_id where df.doc_id = %1 "
                                   "and df.relation_type = 'FILES' and f.file_type = 'EXT_FILE'")
                        .arg(docId)),
              1);
    // A file document must not leave a transit row behind.
    EXPECT_EQ(Count(QStringLiteral("tranzit_docs where doc_id = %1").arg(docId)), 0);
}

TEST_F(DocItemsDatabaseTest, AnISOBatchIsLoadedWithItsArchive)
{
    if (IsSkipped())
        GTEST_SKIP();
    TDocList list;
    // The archive holds just the two bytes "PK", so this path cannot depend on unpacking it. The
    // item gets its kind, its encrypted mark and its empty IdentCode from AddISOBatchItem, with
    // nothing set by the test.
    AddISOBatchItem(File(QStringLiteral("batch.xml"), "<ORDER><NUM>77</NUM></ORDER>"), File(QStringLiteral("batch.zip"), "PK"),
                    list);
    ASSERT_EQ(list.Count(), 1);
    TDocItem& item = list.Items(0);
    EXPECT_EQ(item.DocType(), ietOrder);
    EXPECT_TRUE(item.Encrypted());
    EXPECT_EQ(item.IdentCode(), QString());
    item.InsertIntoDatabase();
    ASSERT_GT(item.DocID, 0);
    // The list must hold this id and nothing else, so the fields are filled exactly once and for
    // the new document.
    EXPECT_EQ(listFields.filled, QList<int>{item.DocID});
    EXPECT_EQ(Count(QStringLiteral("doc_file df join files f on f.file_id = df.file_id where df.doc_id = %1 "
                                   "and df.relation_type = 'ORDER_XML' and f.file_type = 'XML_ADD'")
                        .arg(item.DocID)),
              1);
}

TEST_F(DocItemsDatabaseTest, KindsThatMakeNoDocumentFailAtTheWalk)
{
    if (IsSkipped())
        GTEST_SKIP();
    // For these two kinds InsertIntoDatabase neither raises nor makes a row; DocID simply stays 0.
    // The error comes only with ShiftToDesiredState, so a caller cannot take a quiet insert as
    // proof that a document exists.
    for (TIEDocType kind : {ietRepozit, ietTrztWrd}) {
        SCOPED_TRACE(int(kind));
        TDocItem item;
        item.ContragentCode = QStringLiteral("PART00000001");
        item.MainDocItemPart = Part(File(QStringLiteral("doc.xml")), kind, QStringLiteral("X"));
        const int before = Count(QStringLiteral("documents"));
        item.InsertIntoDatabase();
        EXPECT_EQ(item.DocID, 0);
        EXPECT_EQ(Count(QStringLiteral("documents")), before);
        try {
            item.ShiftToDesiredState();
            // Reached only if the walk raised nothing. It records a failure, and the state check
            // after the catch still runs.
            ADD_FAILURE() << "walked";
        } catch (const AutoIEException& e) {
            // Only the start is compared: it names CHECK as the state that could not be reached,
            // and the details after it are left open.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось привести документ к состоянию CHECK. ")))
                << e.message().toStdString();
        }
        EXPECT_NE(item.CurrentState(), TDocStatus::dsSend);
    }
}

TEST_F(DocItemsDatabaseTest, TransferAgentRulesRefuseWithTheirTexts)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Must come before the cases: without the registrar's flags they would not get past the first
    // refusal to the rules on operations and file contents.
    AddTARegistrar(QStringLiteral("REG000000001"));
    const QString notInTA = QStringLiteral(
        "В справочнике \"Регистраторы\" нет данных, что Регистратор %1 оформил документы, необходимые для ЭДО через "
        "КВБ как трансфер-агента.(Должны быть выставлены флажки \"через трансфер-агента\", \"ТА договор с КВБ\", "
        "\"Участник Соглашения об ЭП\").");
    // One refusal per row. The fields describe the part to be built, and what is used only in the
    // failure trace.
    struct Case
    {
        const char* what;
        QString recipient;
        TIEDocType kind;
        QString code;
        QByteArray body;
        QString expected; // the message, or a start of it after "^"
    };
    // The untyped part has no code of its own and is refused as KVB0STND. 4NOSUCH is refused as an
    // operation that is not allowed, whereas for 2NOSUCH the file itself is judged: "<X>" is not
    // closed and fails to parse, while "<X/>" parses but its root does not belong to the type.
    const Case cases[] = {
        {"recipient not through the agent", QStringLiteral("PART00000001"), ietTrzt, QString(), "x",
         notInTA.arg(QStringLiteral("PART00000001"))},
        {"untyped operation not allowed", QStringLiteral("REG000000001"), ietTrzt, QString(), "x",
         QStringLiteral("Операция KVB0STND недопустима для Регистратора REG000000001 при ЭДО через КВБ как "
                        "трансфер-агента")},
        {"register operation not allowed", QStringLiteral("REG000000001"), ietTrztPrm, QStringLiteral("4NOSUCH"),
         "<X/>",
         QStringLiteral("Операция 4NOSUCH недопустима для Регистратора REG000000001 при ЭДО через КВБ как "
                        "трансфер-агента")},
        {"typed file that does not parse", QStringLiteral("REG000000001"), ietTrztPrm, QStringLiteral("2NOSUCH"),
         "<X>", QStringLiteral("^Некорректный xml-документ. (")},
        {"root of another type", QStringLiteral("REG000000001"), ietTrztPrm, QStringLiteral("2NOSUCH"), "<X/>",
         QStringLiteral("Тип документа в Описании пакета транзитных документов не соответствует приложенному "
                        "транзитному документу")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocItem item;
        item.ContragentCode = c.recipient;
        auto part = Part(File(QStringLiteral("doc.xml"), c.body), c.kind, c.code);
        part->TransferAgentContract = true;
        // An untyped transit part belongs in the list and a typed one is the main part, so the
        // kind decides where the part goes.
        if (c.kind == ietTrzt)
            item.DocItemPartList.push_back(std::move(part));
        else
            item.MainDocItemPart = std::move(part);
        // Counted anew for each case; a refusal must come before any document row is written.
        const int before = Count(QStringLiteral("documents"));
        const QString message = Raised([&] { item.InsertIntoDatabase(); });
        if (c.expected.startsWith(QLatin1Char('^')))
            EXPECT_TRUE(message.startsWith(c.expected.mid(1))) << message.toStdString();
        else
            EXPECT_EQ(message, c.expected);
        EXPECT_EQ(Count(QStringLiteral("documents")), before);
    }

    // Allowed today, the untyped document is made.
    Exec(QStringLiteral("insert into ta_operations (person_code, order_type_id, begin_date, in_use) "
                        "values ('REG000000001', 'KVB0STND', current_date - 1, 'Y')"));
    // The same recipient and kind as in the second case, which was refused. The only difference is
    // the ta_operations row, in use and begun yesterday, so that row alone lets the document
    // through.
    TDocItem item;
    item.ContragentCode = QStringLiteral("REG000000001");
    item.DocItemPartList.push_back(Part(File(QStringLiteral("doc.xml")), ietTrzt));
    item.DocItemPartList.front()->TransferAgentContract = true;
    item.InsertIntoDatabase();
    EXPECT_EQ(Value(QStringLiteral("select transfer_agent_contract from tranzit_docs where doc_id = %1").arg(item.DocID))
                  .toString(),
              QStringLiteral("Y"));
}

TEST_F(DocItemsDatabaseTest, ALoneTransitFileIsAddressedToTheDepository)
{
    if (IsSkipped())
        GTEST_SKIP();
    QString refusedRoot, refusedVersion, root, version;
    ASSERT_TRUE(TransitFormat(QStringLiteral("2SEEV021"), refusedRoot, refusedVersion));
    // Looks for a format that should be accepted: a code starting with 2, outside the four
    // excluded prefixes (2SEEV is the one refused below), with a version, and with a template that
    // no other format shares. Taking the minimum makes the choice repeatable. If nothing fits, the
    // assertion after it ends the test.
    const QString code = Scalar(QStringLiteral(
                                    "select min(od.order_type_id) from order_descriptors od join xml_templates xt on "
                                    "od.xml_template_id = xt.xml_template_id where od.order_type_id like '2%' "
                                    "and od.order_type_id not like '2SEEV%' and od.order_type_id not like '2ND%' "
                                    "and od.order_type_id not like '2ADMI%' and od.order_type_id not like '2SEMT%' "
                                    "and coalesce(xt.xml_version, '') <> '' "
                                    // A template of one format only: one of several would be chosen by activity.
                                    "and (select count(*) from order_descriptors o2 "
                                    "where o2.xml_template_id = od.xml_template_id) = 1"))
                             .toString()
                             .trimmed();
    ASSERT_TRUE(TransitFormat(code, root, version)) << code.toStdString();
    // Makes the smallest file from which a format can be recognised. Root NOSUCHROOT with version
    // 1 gives <NOSUCHROOT><version>1</version></NOSUCHROOT>.
    const auto body = [](const QString& r, const QString& v) {
        return QStringLiteral("<%1><version>%2</version></%1>").arg(r, v).toUtf8();
    };
    const QString refused = File(QStringLiteral("refused.xml"), body(refusedRoot, refusedVersion));
    const QString unknown = File(QStringLiteral("unknown.xml"), body(QStringLiteral("NOSUCHROOT"), QStringLiteral("1")));
    const QString broken = File(QStringLiteral("broken.xml"), "not xml");
    const QString good = File(QStringLiteral("good.xml"), body(root, version));
    struct Case
    {
        QStringList files;
        QString expected;
    };
    // The first row pairs an acceptable file with a refused one and expects the complaint about
    // several xml files, so the number of files is judged before their formats. The error folder
    // in the last text is built from the "/aie" passed to the call.
    const Case cases[] = {
        {{good, refused},
         QStringLiteral("При включенном режиме «Отправка пакетов с автоматическим формированием winf.xml получателю "
                        "KVB000MOS000» нельзя помещать несколько xml-файлов в одну и ту же подпапку папки Outbox")},
        {{broken}, QStringLiteral("Не удалось определить тип документа (%1 - не XML-файл)").arg(broken)},
        {{unknown}, QStringLiteral("Не удалось определить тип документа")},
        {{refused},
         QStringLiteral("Транзитный пакет 2SEEV021 не загружен в ПО ТАЛВ, так как формат данного сообщения не "
                        "поддерживается ПО ТАЛВ. Файл «%1» перенесен в папку ошибочных файлов [/aie\\ERRORS] режима "
                        "АвтоИмпортЭкспорт")
             .arg(refused)},
    };
    // One list serves all the cases and the final good call, so an item left over from a refusal
    // would show up in either count.
    TDocList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(Raised([&] { AddDepositoryTransitItem(c.files, QStringLiteral("/aie"), list); }), c.expected);
        EXPECT_EQ(list.Count(), 0);
    }
    AddDepositoryTransitItem({good}, QStringLiteral("/aie"), list);
    ASSERT_EQ(list.Count(), 1);
    TDocItem& item = list.Items(0);
    // The caller gave only a file and a folder. The recipient, the typed kind, the code found from
    // root and version, and the encrypted mark are all filled in by AddDepositoryTransitItem.
    EXPECT_EQ(item.ContragentCode, QStringLiteral("KVB000MOS000"));
    EXPECT_EQ(item.DocType(), ietTrztPrm);
    EXPECT_EQ(item.IdentCode(), code);
    EXPECT_TRUE(item.Encrypted());
}

TEST_F(DocItemsDatabaseTest, TheIdentCodeOfATypedPartIsFoundOnceAndKept)
{
    if (IsSkipped())
        GTEST_SKIP();
    QString root, version;
    ASSERT_TRUE(TransitFormat(QStringLiteral("2SEEV021"), root, version));
    TDocItemPart part;
    part.DocType = ietTrztPrm;
    part.FileName = File(QStringLiteral("typed.xml"), QStringLiteral("<%1><version>%2</version></%1>").arg(root, version).toUtf8());
    EXPECT_EQ(part.GetIdentCode(), QStringLiteral("2SEEV021"));
    // With the file gone, the second call can succeed only if the code found the first time was
    // kept in the part.
    QFile::remove(part.FileName);
    EXPECT_EQ(part.GetIdentCode(), QStringLiteral("2SEEV021"));
    // Copying the part carries the found code along, so the copy does not need the file either.
    TDocItemPart copy(part);
    EXPECT_EQ(copy.IdentCode, QStringLiteral("2SEEV021"));

    // An untyped part has a fixed code; no file name is set, so none is needed to answer.
    TDocItemPart untyped;
    untyped.DocType = ietTrzt;
    EXPECT_EQ(untyped.GetIdentCode(), QStringLiteral("KVB0STND"));

    TDocItemPart broken;
    broken.DocType = ietTrztPrm;
    broken.FileName = File(QStringLiteral("broken.xml"), "not xml");
    // Here the text goes on after the file name with further detail, so only its beginning is
    // compared. The unknown root below has a fixed text and is compared in full.
    const QString message = Raised([&] { broken.GetIdentCode(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось определить тип документа (%1 - не XML-файл). ")
                                       .arg(broken.FileName)))
        << message.toStdString();
    TDocItemPart unknown;
    unknown.DocType = ietTrztPrm;
    unknown.FileName = File(QStringLiteral("unknown.xml"), "<NOSUCHROOT><version>1</version></NOSUCHROOT>");
    EXPECT_EQ(Raised([&] { unknown.GetIdentCode(); }), QStringLiteral("Не удалось определить тип документа"));
}

TEST_F(DocItemsDatabaseTest, AnItemCopiesItsFilesAndLetter)
{
    if (IsSkipped())
        GTEST_SKIP();
    TDocList list;
    AddISOBatchItem(File(QStringLiteral("batch.xml"), "<B/>"), File(QStringLiteral("batch.zip"), "zip"), list);
    TDocItem& item = list.Items(0);
    // Adds a list part beside the main one, so that the copy has to deal with both places where an
    // item holds files.
    item.DocItemPartList.push_back(Part(File(QStringLiteral("extra.txt"), "extra"), ietTrzt));
    // The covering letter belongs to no part; it merely lies in the same folder as the item's
    // files. CopyToDir is still expected to bring it along.
    File(QStringLiteral("winf.xml"), "<COVERING_LETTER/>");
    // Set by hand, as nothing is inserted in this test; the value only has to reappear in the
    // copy.
    item.DocID = 5;
    item.ContragentCode = QStringLiteral("C");

    TDocItem copy;
    copy.Assign(item);
    EXPECT_EQ(copy.DocID, 5);
    EXPECT_EQ(copy.ContragentCode, QStringLiteral("C"));
    // Assign must clone the part with its real class. A copy made as a plain TDocItemPart would
    // lose ZipFileName, and the archive would then be missing from the copied files. The pointers
    // must also differ, as each item owns its part through a unique_ptr.
    const auto* order = dynamic_cast<TDocOrderItemPart*>(copy.MainDocItemPart.get());
    ASSERT_TRUE(order) << "the copy lost the part's class";
    EXPECT_EQ(order->ZipFileName, dir.file(QStringLiteral("sub/batch.zip")));
    EXPECT_NE(copy.MainDocItemPart.get(), item.MainDocItemPart.get());

    const QString target = dir.file(QStringLiteral("sent/deep/folder"));
    // Puts an older extra.txt in the way, so the copy must replace an existing file and not skip
    // it or fail on it.
    dir.write(QStringLiteral("sent/deep/folder/extra.txt"), "old");
    copy.CopyToDir(target);
    // A file that cannot be opened reads as "<missing>", which keeps it apart from one that was
    // copied but is empty.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(target + QStringLiteral("/batch.xml")), QByteArray("<B/>"));
    EXPECT_EQ(read(target + QStringLiteral("/batch.zip")), QByteArray("zip"));
    EXPECT_EQ(read(target + QStringLiteral("/extra.txt")), QByteArray("extra"));
    EXPECT_EQ(read(target + QStringLiteral("/winf.xml")), QByteArray("<COVERING_LETTER/>"));
}

} // namespace
