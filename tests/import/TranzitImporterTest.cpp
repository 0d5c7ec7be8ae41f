// Received transit packages: recognition, the letter's checks, the document
// and its versions, the files, the receipt sent back, and failures that leave
// nothing half-made.
#include "TranzitTestSupport.h"

#include "core/data/DBLib.h"
#include "documents/files/StoredFiles.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QFile>

namespace {

// A file that cannot be opened reads as an empty array, so comparing the result with a non-empty
// body also checks that the file is there.
QByteArray BodyOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds two lookups to the shared fixture, both answered from the database. Call them after the
// package has been imported.
class TranzitPackages : public TranzitImporterTest
{
protected:
    // The receipt stored for the document, as the depository will read it.
    std::unique_ptr<TXMLDocHelper> StoredReceipt(int docId)
    {
        // The letter that came in and the receipt are both linked to the document in doc_file. The
        // relation CVR_LET picks the receipt, while the incoming letter is kept under CVR_L_IN.
        const int fileId = Scalar(QStringLiteral("select file_id from doc_file where doc_id = %1 and "
                                                 "relation_type = 'CVR_LET'")
                                      .arg(docId))
                               .toInt();
        const QString target = work.file(QStringLiteral("receipt.xml"));
        // A test may ask for more than one receipt, and each is saved under the same name.
        // Removing the earlier copy keeps a failed save from passing off the previous document's
        // receipt as this one.
        QFile::remove(target);
        SaveStoredFile(fileId, target, true, false);
        auto xml = std::make_unique<TXMLDocHelper>();
        // Has to be set before the load, because the parser works with the options in force when
        // it starts.
        xml->SetValidateOnParse(false);
        xml->LoadFromFile(target, true);
        return xml;
    }
    // Takes the highest id as the newest document. An import that made no document therefore
    // yields the previous one, which is why the tests on versions compare the id from before an
    // import with the one after it.
    int LastDoc() { return Scalar(QStringLiteral("select max(doc_id) from documents")).toInt(); }
};

// Recognition goes by the file name first and the root element second. A proper letter under
// another name does not make a package transit, and neither does a winf.xml with a foreign root.
TEST_F(TranzitPackages, OnlyTheFirstWinfDecidesWhetherAPackageIsTransit)
{
    const QByteArray letter = TLetter().Xml();
    // Names match in any case and at any position in the list. The third case shows that
    // recognition also takes a lower-case covering_letter root, although the import itself refuses
    // such a letter later, as the next test shows.
    const struct {
        QStringList names;
        QList<QByteArray> bodies;
        bool transit;
    } cases[] = {
        {{"winf.xml", "data.txt"}, {letter, "x"}, true},
        {{"data.txt", "WiNf.XmL"}, {"x", letter}, true},
        {{"winf.xml"}, {"<covering_letter TRANSIT=\"YES\"/>"}, true},
        {{"WINF.XML", "sub"}, {"<OTHER/>", ""}, false},
        {{"data.txt"}, {letter}, false},
        {{"letter.xml"}, {letter}, false},
    };
    int run = 0;
    // Each case gets a folder of its own because the same names come back with other contents. The
    // folder lives until the end of the pass, so its files still exist while the letter is
    // searched for.
    for (const auto& c : cases) {
        TFileList files;
        const TempDir folder;
        for (int i = 0; i < c.names.size(); ++i)
            files.Add(folder.write(c.names[i], c.bodies[i]));
        EXPECT_EQ(TTranzitImporter::FindCoverLetter(files) >= 0, c.transit) << run;
        ++run;
    }
    // Two letters where the first is not one: the second is never looked at.
    TFileList two;
    // The two names differ only in case, so in one folder they would be a single file on a
    // case-insensitive file system. Two folders keep both.
    const TempDir a, b;
    two.Add(a.write(QStringLiteral("WINF.XML"), "<REQUEST/>"));
    two.Add(b.write(QStringLiteral("winf.xml"), letter));
    TTranzitImporter importer;
    EXPECT_FALSE(importer.ItsMyDocs(two));
}

// The cases fail at different depths: some on the letter's attributes, others after the document
// or its version has already been written. The aftermath expected is the same for all, so the
// later ones show that the work done is undone.
TEST_F(TranzitPackages, ALetterThatFailsItsChecksLeavesOnlyTheJournalAndTheBadFolder)
{
    // Starts from the default letter and changes just the fields under test, so that the expected
    // message can come from nothing else.
    const auto letterWith = [](const std::function<void(TLetter&)>& change) {
        TLetter letter;
        change(letter);
        return letter;
    };
    // The text is the message without its prefix: the log puts "[Ошибка] " before it and the
    // journal "XML:".
    const struct {
        const char* name;
        TLetter letter;
        QString text;
    } cases[] = {
        {"lower-case root", letterWith([](TLetter& l) { l.Root = QStringLiteral("covering_letter"); }),
         QStringLiteral("Нарушен формат XML - нет корня COVERING_LETTER")},
        {"not transit", letterWith([](TLetter& l) { l.Transit = QStringLiteral("NO"); }),
         QStringLiteral("Не указан признак транзитного пакета (Атрибут TRANSIT)")},
        {"unknown state", letterWith([](TLetter& l) { l.State = QStringLiteral("KVB_TO_NOBODY"); }),
         QStringLiteral("Неверно указано состояние транзитного пакета (Атрибут STATE)")},
        {"list A", letterWith([](TLetter& l) { l.Type = QStringLiteral("2SETR016"); }),
         QStringLiteral("Транзитное сообщение 2SETR016 не загружено в ПО ТАЛВ, так как формат данного  сообщения не "
                        "поддерживается в ПО ТАЛВ")},
        {"list B from the depository", letterWith([](TLetter& l) {
             // The type is refused in combination with this sender. The code is written in mixed
             // case on purpose: the depository must be recognised whatever the case of its
             // letters.
             l.Type = QStringLiteral("2SEEV021");
             l.Sender = QStringLiteral("kvB000000000");
         }),
         QStringLiteral("Транзитное сообщение 2SEEV021 не загружено в ПО ТАЛВ, так как формат данного  сообщения не "
                        "поддерживается в ПО ТАЛВ")},
        {"no sender (after the document was made)",
         letterWith([](TLetter& l) { l.Sender = QString(); }),
         QStringLiteral("Не найден элемент XML COVERING_LETTER/ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE")},
        {"climbing file name (after the version was written)",
         letterWith([](TLetter& l) { l.Docs = {TLetterDoc{QStringLiteral("..\\data.txt")}}; }),
         QStringLiteral("В полученном пакете нет файла «..\\data.txt» указанного в XML описании")},
        {"file name with a folder", letterWith([](TLetter& l) { l.Docs = {TLetterDoc{QStringLiteral("a/data.txt")}}; }),
         QStringLiteral("В полученном пакете нет файла «a/data.txt» указанного в XML описании")},
        {"agreement without parameters", letterWith([](TLetter& l) { l.Type = QStringLiteral("2SELL_RU"); }),
         QStringLiteral("Не указан номер договора и(или) дата заключения договора")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir outside;
        outside.write(QStringLiteral("data.txt"), "outside the package");
        // The journal is emptied for each case, since the checks below compare its whole content
        // and rows from the case before would spoil them.
        Exec(QStringLiteral("delete from imp_actions"));
        // The signature is put into the received folder but not into the package's list. It is
        // expected to follow data.txt to the bad folder all the same, with its extension in
        // capitals.
        Received(QStringLiteral("data.sgn"), "signature");
        TFileList files = Package(c.letter, {{QStringLiteral("data.txt"), "body"}});
        // Counted before the import and compared after it. A version that was written and then
        // left behind by a late failure would show as one more row.
        const int versions = Scalar(QStringLiteral("select count(*) from tranzit_docs")).toInt();

        ImportPackage(files);

        EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("[Ошибка] ") + c.text)) << LogText(receiver).toStdString();
        EXPECT_EQ(FailedActions(), QStringLiteral("XML:") + c.text);
        // The rows come back joined by commas, so equality also proves that there is a single
        // entry. The P and the package id show that it is recorded against the package and not
        // against one of its files.
        EXPECT_EQ(Column(QStringLiteral("select pkg_or_file || object_id from imp_actions")),
                  QStringLiteral("P%1").arg(files.PackageID));
        const QStringList moved = FilesIn(bad.path());
        EXPECT_TRUE(moved.contains(QStringLiteral("winf.xml")) && moved.contains(QStringLiteral("data.txt"))
                    && moved.contains(QStringLiteral("data.SGN")))
            << moved.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(Documents(), QString()) << "nothing half-made stays";
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_docs")).toInt(), versions);
        EXPECT_EQ(receiver.DocsToSend().Count(), 0);
        // The bad folder is shared by all cases. Left in place, these files would satisfy the next
        // case's check without anything having been moved.
        for (const QString& name : moved)
            QFile::remove(bad.file(name));
    }
}

// Counterpart of the "list B from the depository" case above: the same type, but another sender.
// The code MKVB00000001 contains KVB without beginning with it, so a search for KVB anywhere in
// the code would refuse this letter too.
TEST_F(TranzitPackages, AListBTypeFromAnotherParticipantIsImported)
{
    TLetter letter;
    letter.Type = QStringLiteral("2SEEV021");
    letter.Sender = QStringLiteral("MKVB00000001");
    letter.Docs = {TLetterDoc{QStringLiteral("data.txt"), QStringLiteral("TRZT_PRM")}};
    // The parameters file is well-formed but has neither number nor date. The error expected below
    // can thus arise only once the type has been let through.
    TFileList files = Package(letter, {{QStringLiteral("data.txt"), "<doc/>"}});
    TTranzitImporter importer;
    importer.SetDocReceiver(&receiver);
    importer.ImportDoc(files);
    // It passes the refusal and is taken as a document whose number the parameters file lacks.
    EXPECT_EQ(FailedActions(), QStringLiteral("XML:Не указан номер договора и(или) дата заключения договора"));
}

// Follows one package from the letter to the database rows, the stored receipt and the queue, once
// in user mode and once in automatic mode. The modes differ in a single expectation, the
// pg_exports row checked last.
TEST_F(TranzitPackages, AReceivedDocumentIsStoredWithItsFilesAndAReceiptIsQueued)
{
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "user");
        receiver.SetAutomaticMode(automatic);
        // Both passes use the same receiver, so the receipt queued by the first has to go before
        // the count of one can hold for the second.
        receiver.DocsToSend().Clear();
        TLetter letter;
        letter.Conversation = automatic ? QStringLiteral("CONV-A") : QStringLiteral("CONV-U");
        letter.Marks = QStringLiteral("<SUBJECT>Тема</SUBJECT>");
        // The two files are given opposite or missing marks, so that a value stored with the wrong
        // file is noticed. The first also names its original path, of which only the last part,
        // Договор.txt, is kept as the file name.
        letter.Docs = {
            TLetterDoc{QStringLiteral("data.txt"), QStringLiteral("TRZT_FILE"),
                       QStringLiteral("STORE_IN_KVB=\"YES\" CONTR_DOC_ID=\"41\" DELIVERY_TIMED_OUT=\"YES\""),
                       QStringLiteral("<KVB_STORAGE_DOC_ID>901</KVB_STORAGE_DOC_ID><MAX_DELIVERY_TIME>")
                           + LetterDateTime(QStringLiteral("20.12.2026"), QStringLiteral("18:00:00"))
                           + QStringLiteral("</MAX_DELIVERY_TIME>"),
                       QStringLiteral("C:\\out\\Договор.txt")},
            TLetterDoc{QStringLiteral("NOTE.TXT"), QStringLiteral("TRZT_WRD"), QStringLiteral("STORE_IN_KVB=\"NO\""),
                       QStringLiteral("<IDENT_CODE>1200</IDENT_CODE>"), QString()}};
        // The names on disk differ in case from those in the letter: Data.TXT for data.txt, and
        // note.txt for NOTE.TXT. They must still be paired, and sendfilename keeps the spelling of
        // the file received.
        TFileList files = Package(letter, {{QStringLiteral("Data.TXT"), "body"}, {QStringLiteral("note.txt"), "note"}});

        ImportPackage(files);

        const int docId = LastDoc();
        // By the second pass the list holds the documents of both, so only the last entry is
        // compared.
        EXPECT_EQ(Documents().section(QLatin1Char(','), -1), QStringLiteral("TRANZIT|OUT-17|RECEIVED"));
        EXPECT_EQ(Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(docId)).toString(),
                  QStringLiteral("N"));
        const int trzt = Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1").arg(docId)).toInt();
        // concat_ws leaves out nulls together with their separator, so a column that is
        // unexpectedly null shortens the row and fails the comparison. Where null is the expected
        // value, coalesce makes it visible. Comparisons print as t or f. The version is marked Y
        // for store_in_kvb although its second file says NO.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', is_current, conversation_id, originator_code, recipient_code, "
                                        "contragent_code, to_char(kvb_recept_time, 'DD.MM.YYYY HH24:MI'), kvb_letter_id, "
                                        "coalesce(orig_conf_send_time::text, 'null'), recipient_deliv_time is not null, "
                                        "letter_guid, mail_address, mail_type, store_in_kvb, encrypted, delivery_timed_out, "
                                        "to_char(max_delivery_time, 'DD.MM HH24:MI'), depositary_code, subject, "
                                        "recipient_letter_id = tranzit_doc_id) from tranzit_docs where doc_id = %1")
                             .arg(docId)),
                  QStringLiteral("Y|%1|MC0001200000|OWN000000001|MC0001200000|04.12.2026 10:11|555|null|t|{A1}|"
                                 "own@example.org|INT|Y|N|Y|20.12 18:00|KVB000000000|Тема|t")
                      .arg(letter.Conversation));
        // Missing values drop out of these rows. The first file ends in "901|N" because it has no
        // ident_code, and the second goes from its store_in_kvb N straight to the next N because
        // it has no storage id, then ends in 1200.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', f.file_name, f.file_type, d.recipient_doc_id = d.file_id, "
                                        "d.sendfilename, d.contr_doc_id, d.encrypted, d.store_in_kvb, "
                                        "d.kvb_storage_doc_id, d.transfer_agent_contract, d.ident_code) "
                                        "from tranzit_files_dtl d join files f on f.file_id = d.file_id "
                                        "where d.tranzit_doc_id = %1 order by d.file_id")
                             .arg(trzt)),
                  QStringLiteral("Договор.txt|TRZT_FILE|t|Data.TXT|41|N|Y|901|N,note.txt|TRZT_WRD|t|note.txt|2|N|N|N|1200"));
        // Index 0 of the package is the covering letter as it came. Its id must stand under
        // CVR_L_IN, and the receipt must be another file, so that answering does not replace what
        // was received.
        EXPECT_EQ(Column(QStringLiteral("select relation_type || ':' || (file_id = %1) from doc_file where doc_id = %2 "
                                        "order by relation_type")
                             .arg(files.GetFileID(0))
                             .arg(docId)),
                  QStringLiteral("CVR_L_IN:true,CVR_LET:false"));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_doc_checkings where tranzit_doc_id = %1").arg(trzt))
                      .toInt(),
                  0);

        const auto receipt = StoredReceipt(docId);
        // The node belongs to the parsed document, so the receipt has to stay alive for as long as
        // root and the nodes found below it are used.
        const xmlNodePtr root = receipt->Root();
        EXPECT_EQ(receipt->AttrText(root, QStringLiteral("STATE")), QStringLiteral("RECIP_TO_KVB"));
        // The receipt gives the sender the id of the version row as the recipient's letter id, the
        // same value the row holds in recipient_letter_id.
        EXPECT_EQ(receipt->GetText(root, QStringLiteral("SERVICE_MARKS/RECIPIENT_LETTER_ID")), QString::number(trzt));
        EXPECT_TRUE(receipt->GetDateTime(receipt->NodeByName(root, QStringLiteral("SERVICE_MARKS")),
                                         QStringLiteral("RECIPIENT_DELIV_TIME"))
                        .isValid());
        EXPECT_EQ(receipt->AttrText(receipt->NodeByName(root, QStringLiteral("RECIPIENT_CHECKING/CHECKING")),
                                    QStringLiteral("RESULT")),
                  QStringLiteral("SUCCESS"));
        QStringList recipientIds;
        // Starts at the first DOC and walks its siblings. Elements of other names may stand among
        // them, hence the check on the name before an id is taken.
        for (xmlNodePtr doc = receipt->NodeByName(root, QStringLiteral("DOC")); doc; doc = NextElement(doc))
            if (NodeName(doc) == QLatin1String("DOC"))
                recipientIds << receipt->GetText(doc, QStringLiteral("RECIPIENT_DOC_ID"));
        // The letter has index 0, so the two documents are 1 and 2. The ids must come in the
        // letter's order.
        EXPECT_EQ(recipientIds, QStringList({QString::number(files.GetFileID(1)), QString::number(files.GetFileID(2))}));
        EXPECT_FALSE(QFile::exists(received.file(QStringLiteral("CV_LET_OUT.XML")))) << "the receipt lives in the database";

        // Stops the test if the queue is empty, because the next line reads its first entry. The
        // same holds for the processed documents, where back() on an empty list is undefined.
        ASSERT_EQ(receiver.DocsToSend().Count(), 1);
        EXPECT_EQ(receiver.DocsToSend()[0].DocId(), docId);
        ASSERT_FALSE(receiver.ProcessedDocs().empty());
        EXPECT_EQ(receiver.ProcessedDocs().back().DocID, docId);
        // In user mode no row is expected, and the joined result is then an empty string.
        EXPECT_EQ(Column(QStringLiteral("select mes_type || status from pg_exports where doc_id = %1").arg(docId)),
                  automatic ? QStringLiteral("DOCA") : QString());
    }
}

TEST_F(TranzitPackages, TheDepositorysFindingsAreStoredAndMakeTheDocumentErroneous)
{
    TLetter letter;
    // A text here puts a finding of the depository into the letter. It is the sole difference from
    // a letter that is received without errors.
    letter.KvbChecking = QStringLiteral("Подпись отправителя не проверена");
    TFileList files = Package(letter, {{QStringLiteral("data.txt"), "body"}});

    ImportPackage(files);

    const int docId = LastDoc();
    EXPECT_EQ(Documents(), QStringLiteral("TRANZIT|OUT-17|RECEIVEDERR"));
    // The whole table content for the document is compared, so this also shows that the recipient
    // added no finding of its own. The source is told by the type, KVB here and RCP in the next
    // test.
    EXPECT_EQ(Column(QStringLiteral("select checking_type || '|' || severity || '|' || description from "
                                    "tranzit_doc_checkings c join tranzit_docs t on t.tranzit_doc_id = c.tranzit_doc_id "
                                    "where t.doc_id = %1 order by checking_type")
                         .arg(docId)),
              QStringLiteral("KVB|ERR|Подпись отправителя не проверена"));
    const auto receipt = StoredReceipt(docId);
    EXPECT_EQ(receipt->AttrText(receipt->NodeByName(receipt->Root(), QStringLiteral("RECIPIENT_CHECKING/CHECKING")),
                                QStringLiteral("RESULT")),
              QStringLiteral("SUCCESS"))
        << "the depository's findings are not the recipient's";
}

TEST_F(TranzitPackages, TheRecipientsFindingsAreStoredLoggedAndLeaveTheStatusToTheirSeverity)
{
    // The sender's certificates are checked, but none is registered for it: a warning only.
    receiver.Initialize();
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("CHECK_SENDER_SIGN"), QStringLiteral("YES"));
    // The signature is made over the same bytes as the package's data.txt, so it belongs to the
    // file. What is lacking is the sender's entry in the participants' directory, and that yields
    // a warning rather than an error.
    Received(QStringLiteral("data.sgn"), Builder().DetachedSignature("body", {QStringLiteral("second")}));
    TFileList files = Package(TLetter(), {{QStringLiteral("data.txt"), "body"}});

    ImportPackage(files);

    const int docId = LastDoc();
    // A finding of severity WRN leaves the document RECEIVED, whereas the ERR finding of the test
    // before turned it into RECEIVEDERR.
    EXPECT_EQ(Documents(), QStringLiteral("TRANZIT|OUT-17|RECEIVED"));
    const QString warning = QStringLiteral("Для «MC0001200000» не заполнены поля справочника «Участники транзита», "
                                           "участвующие в проверке «Проверять подпись отправителя».");
    // Only as many characters as the expected text has are compared, so the stored description may
    // go on after it.
    EXPECT_EQ(Column(QStringLiteral("select c.checking_type || '|' || c.severity || '|' || left(c.description, %1) "
                                    "from tranzit_doc_checkings c join tranzit_docs t on t.tranzit_doc_id = "
                                    "c.tranzit_doc_id where t.doc_id = %2")
                         .arg(warning.size())
                         .arg(docId)),
              QStringLiteral("RCP|WRN|") + warning);
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("[Предупреждение] ") + warning)) << LogText(receiver).toStdString();
    const auto receipt = StoredReceipt(docId);
    EXPECT_EQ(receipt->AttrText(receipt->NodeByName(receipt->Root(), QStringLiteral("RECIPIENT_CHECKING/CHECKING")),
                                QStringLiteral("RESULT")),
              QStringLiteral("SUCCESS"))
        << "warnings do not travel back";
}

// The importer is called directly so that the exception can be caught here. Contrast this with a
// letter that fails its checks: there ImportDoc returns and the error is found in the journal.
TEST_F(TranzitPackages, ALetterWithoutTheDepositorysCheckingElementFailsTheMessage)
{
    TLetter letter;
    letter.WithKvbChecking = false;
    TFileList files = Package(letter, {{QStringLiteral("data.txt"), "body"}});
    TTranzitImporter importer;
    importer.SetDocReceiver(&receiver);
    try {
        importer.ImportDoc(files);
        // Without this, an import that returned quietly would pass the test with nothing checked.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Элемент KVB_CHECKING не найден"));
    }
}

// The document is kept as erroneous and a receipt still leaves, this time with a refusal, so the
// sender learns that the file could not be read.
TEST_F(TranzitPackages, AnEnvelopeThatCannotBeOpenedIsRefusedInTheReceipt)
{
    receiver.SetAutomaticMode(true);
    TLetter letter;
    // The letter declares the file encrypted while its body is plain text, so opening it is bound
    // to fail.
    letter.Docs = {TLetterDoc{QStringLiteral("data.txt"), QStringLiteral("TRZT_FILE"), QStringLiteral("ENCRYPTED=\"YES\"")}};
    TFileList files = Package(letter, {{QStringLiteral("data.txt"), "not an envelope"}});

    ImportPackage(files);

    const int docId = LastDoc();
    EXPECT_EQ(Documents(), QStringLiteral("TRANZIT|OUT-17|RECEIVEDERR"));
    // Unlike the findings in the tests above, this failure makes no row in the table of checkings.
    // Its reason is looked for in the receipt.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_doc_checkings")).toInt(), 0);
    // Automatic mode would otherwise add a row here and list the document as processed. A document
    // that could not be opened must get neither.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_exports where doc_id = %1").arg(docId)).toInt(), 0);
    EXPECT_TRUE(receiver.ProcessedDocs().empty());
    ASSERT_EQ(receiver.DocsToSend().Count(), 1);
    const auto receipt = StoredReceipt(docId);
    const xmlNodePtr checking = receipt->NodeByName(receipt->Root(), QStringLiteral("RECIPIENT_CHECKING/CHECKING"));
    EXPECT_EQ(receipt->AttrText(checking, QStringLiteral("RESULT")), QStringLiteral("ERROR"));
    // Only the beginning is fixed, since further text may follow it.
    EXPECT_TRUE(receipt->GetText(checking, QStringLiteral("CAPTION"))
                    .startsWith(QStringLiteral("Получатель не смог расшифровать \"закрытый конверт\".")));
    EXPECT_EQ(BodyOf(received.file(QStringLiteral("data.txt"))), QByteArray("not an envelope"))
        << "the envelope stays as it came";
}

// Covers the three outcomes of a conversation that is already known: a new document, a further
// version of the existing one, or a refusal because the agreement's number or date has changed.
TEST_F(TranzitPackages, VersionsFollowTheConversation)
{
    // KVB0STND: a new document every time.
    for (int i = 0; i < 2; ++i) {
        TFileList files = Package(TLetter(), {{QStringLiteral("data.txt"), "body"}});
        ImportPackage(files);
    }
    EXPECT_EQ(Documents(), QStringLiteral("TRANZIT|OUT-17|RECEIVED,TRANZIT|OUT-17|RECEIVED"));

    // An agreement: the second letter of its conversation is a version of the same document.
    TLetter agreement;
    agreement.Type = QStringLiteral("2SELL_RU");
    agreement.Conversation = QStringLiteral("CONV-SELL");
    agreement.Docs = {TLetterDoc{QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")}};
    TFileList first = Package(agreement, {{QStringLiteral("prm.xml"), SaleAgreement("Д-1", "2026-11-20")}});
    ImportPackage(first);
    const int docId = LastDoc();
    // The same letter and parameters as before, packed again. The document's id must stay the same
    // while a second version row appears.
    TFileList second = Package(agreement, {{QStringLiteral("prm.xml"), SaleAgreement("Д-1", "2026-11-20")}});
    ImportPackage(second);
    EXPECT_EQ(LastDoc(), docId);
    // In order of creation the older version has given up the mark and the newer holds it, so one
    // version of the document is current.
    EXPECT_EQ(Column(QStringLiteral("select is_current from tranzit_docs where doc_id = %1 order by tranzit_doc_id").arg(docId)),
              QStringLiteral("N,Y"));
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num || to_char(doc_date, ' DD.MM.YYYY') from documents where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("Д-1 20.11.2026"));

    // Another number or date of the agreement is refused.
    for (const auto& [number, date] : {std::pair{"Д-2", "2026-11-20"}, std::pair{"Д-1", "2026-11-21"}}) {
        TFileList changed = Package(agreement, {{QStringLiteral("prm.xml"), SaleAgreement(number, date)}});
        ImportPackage(changed);
        EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Изменился номер договора и(или) дата заключения договора")));
        // The list must remain at two versions. A third entry, or a current mark that moved, would
        // mean that the refused letter had left a trace.
        EXPECT_EQ(Column(QStringLiteral("select is_current from tranzit_docs where doc_id = %1 order by tranzit_doc_id")
                             .arg(docId)),
                  QStringLiteral("N,Y"));
    }

    // A conversation found in two documents makes a new one.
    agreement.Conversation = QStringLiteral("CONV-TWICE");
    // Two sent documents are given the same conversation directly in the database. With two
    // candidates there is no telling which one the letter continues, so neither may receive the
    // version.
    for (int i = 0; i < 2; ++i) {
        const int sent = SentDocument(QStringLiteral("DELIVER"), QStringLiteral("{T%1}").arg(i),
                                      QStringLiteral("OWN000000001"), QStringLiteral("MC0001200000"));
        Exec(QStringLiteral("update tranzit_docs set conversation_id = 'CONV-TWICE' where doc_id = %1").arg(sent));
    }
    // Taken after the two documents were made, so a higher id afterwards can only come from the
    // import.
    const int beforeTwice = LastDoc();
    TFileList twice = Package(agreement, {{QStringLiteral("prm.xml"), SaleAgreement("Д-9", "2026-11-20")}});
    ImportPackage(twice);
    EXPECT_GT(LastDoc(), beforeTwice);
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(LastDoc())).toString(),
              QStringLiteral("Д-9"));
}

// A value is split into its leading letters and the number behind them, and the decimal comma
// becomes a point: "ACTU12,5" is stored as type ACTU and price 12.5. Either part may be missing
// and is then stored empty.
TEST_F(TranzitPackages, AnAgreementsPriceAndQuantityAreSplitIntoTypeAndAmount)
{
    const struct {
        const char* price;
        const char* quantity;
        const char* stored; // price_type|price|qty_type|quantity
    } cases[] = {
        {"ACTU12,5", "UNIT100", "ACTU|12.5|UNIT|100"},
        {"12.5", "100", "|12.5||100"},
        {"7,25", "", "|7.25||"},
        {"PRCT", "UNIT", "PRCT||UNIT|"},
        {"", "42", "|||42"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        TLetter agreement;
        agreement.Type = QStringLiteral("2SELL_RU");
        // Each case has its own conversation, because another agreement number within a known one
        // would be refused. The counter is raised here, so conversation CONV-P0 goes with
        // agreement N1, and the checks below use the raised value.
        agreement.Conversation = QStringLiteral("CONV-P%1").arg(n++);
        agreement.Docs = {TLetterDoc{QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")},
                          TLetterDoc{QStringLiteral("text.doc"), QStringLiteral("TRZT_WRD")}};
        TFileList files = Package(agreement, {{QStringLiteral("prm.xml"),
                                               SaleAgreement(QStringLiteral("N%1").arg(n), QStringLiteral("2026-11-20"),
                                                             QString::fromUtf8(c.price), QString::fromUtf8(c.quantity))},
                                              {QStringLiteral("text.doc"), "text"}});
        ImportPackage(files);
        const QString trzt =
            Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1").arg(LastDoc())).toString();
        // Nulls are turned into empty strings so that concat_ws keeps their places. Otherwise
        // "|||42" would shrink to "42" and no longer tell which column was filled.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', coalesce(price_type, ''), coalesce(price::text, ''), "
                                        "coalesce(qty_type, ''), coalesce(quantity::text, '')) from tranzit_doc_agr_sell "
                                        "where tranzit_doc_id = %1")
                             .arg(trzt)),
                  QString::fromUtf8(c.stored));
        // The join goes through the agreement's own file_id. Getting TRZT_WRD back proves that it
        // points to the text and not to the parameters file.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', a.agrement_code is null, a.agreement_num, a.prop_curr, "
                                        "a.agreed, f.file_type) from tranzit_doc_agr_sell a join files f on "
                                        "f.file_id = a.file_id where a.tranzit_doc_id = %1")
                             .arg(trzt)),
                  QStringLiteral("t|N%1|R|N|TRZT_WRD").arg(n));
        // Descending order puts S, the seller, before B, the buyer.
        EXPECT_EQ(Column(QStringLiteral("select seller_or_buyer || ':' || bank_name from trzt_agr_r_prop "
                                        "where tranzit_doc_id = %1 order by seller_or_buyer desc")
                             .arg(trzt)),
                  QStringLiteral("S:Банк продавца,B:Банк покупателя"));
    }
}

// The letter's type is the same in both cases. What selects the element that is read and the table
// that is filled is PROP_CURR inside the parameters file.
TEST_F(TranzitPackages, TheAgreementsPropertiesGoToTheTableOfItsCurrency)
{
    const struct {
        const char* currency;
        const char* element;
        const char* column;
        const char* table;
    } cases[] = {
        {"R", "TRANZIT_AGR_R_PROP", "BANK_NAME", "trzt_agr_r_prop"},
        {"C", "TRANZIT_AGR_C_PROP", "OW_SWIFT", "trzt_agr_c_prop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        TLetter agreement;
        agreement.Type = QStringLiteral("2SELL_CU");
        agreement.Conversation = QStringLiteral("CONV-CUR-") + QLatin1String(c.currency);
        agreement.Docs = {TLetterDoc(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"))};
        // The placeholders are used repeatedly: %1 is both the currency and the end of the number,
        // %2 the element and %3 its column. The values S1 and B1 tell the two parties apart when
        // read back.
        const QString body =
            QStringLiteral("<SELL_AGREEMENT><DOC_NUM>К-%1</DOC_NUM><DOC_DATE>2026-11-20</DOC_DATE><PROP_CURR>%1</PROP_CURR>"
                           "<%2><SELLER_OR_BUYER>S</SELLER_OR_BUYER><%3>S1</%3></%2>"
                           "<%2><SELLER_OR_BUYER>B</SELLER_OR_BUYER><%3>B1</%3></%2></SELL_AGREEMENT>")
                .arg(QLatin1String(c.currency), QLatin1String(c.element), QLatin1String(c.column));
        TFileList files = Package(agreement, {{QStringLiteral("prm.xml"), body.toUtf8()}});
        ImportPackage(files);
        // The first arg call fills %1 and %2 together and leaves %3 for the document id. Sorting
        // by the joined text in descending order gives the seller first.
        EXPECT_EQ(Column(QStringLiteral("select p.seller_or_buyer || ':' || p.%1 from %2 p join tranzit_docs t on "
                                        "t.tranzit_doc_id = p.tranzit_doc_id where t.doc_id = %3 order by 1 desc")
                             .arg(QString::fromUtf8(c.column).toLower(), QLatin1String(c.table))
                             .arg(LastDoc())),
                  QStringLiteral("S:S1,B:B1"))
            << LogText(receiver).toStdString();
    }
}

// The parameters file alone does not count as the agreement's text, so the agreement is stored
// without a file instead of being refused.
TEST_F(TranzitPackages, AnAgreementWithoutItsTextKeepsNoFile)
{
    TLetter agreement;
    agreement.Type = QStringLiteral("2SELL_RU");
    agreement.Docs = {TLetterDoc{QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")}};
    TFileList files = Package(agreement, {{QStringLiteral("prm.xml"), SaleAgreement("Д-5", "2026-11-20")}});
    ImportPackage(files);
    // In SQL, joining null with a text gives null, so the missing id is spelled out. The expected
    // "nullN" is the absent file followed by agreed = N.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(file_id::text, 'null') || agreed from tranzit_doc_agr_sell a join "
                                    "tranzit_docs t on t.tranzit_doc_id = a.tranzit_doc_id where t.doc_id = %1")
                         .arg(LastDoc())),
              QStringLiteral("nullN"));
    // The number comes from the parameters file and takes the place of the letter's own OUT-17.
    EXPECT_EQ(Documents(), QStringLiteral("TRANZIT|Д-5|RECEIVED"));
}

TEST_F(TranzitPackages, AParametersFileThatIsNotReadableGivesAnEncryptedDocumentItsProvisionalNumber)
{
    // The parameters file's number is read only when it fits 35 characters.
    const QString longNumber = QString(36, QLatin1Char('7'));
    // Tests both sides of the limit. With 36 digits the number is treated as not given and the
    // agreement is refused, and with 35 it is stored whole.
    for (const QString& number : {longNumber, QString(35, QLatin1Char('7'))}) {
        TLetter agreement;
        agreement.Type = QStringLiteral("2SELL_RU");
        // The length becomes part of the conversation, CONV-36 and CONV-35, so the two letters
        // cannot be taken for versions of one document.
        agreement.Conversation = QStringLiteral("CONV-") + QString::number(number.size());
        agreement.Docs = {TLetterDoc{QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")}};
        TFileList files = Package(agreement, {{QStringLiteral("prm.xml"), SaleAgreement(number, "2026-11-20")}});
        ImportPackage(files);
        if (number.size() > 35) {
            EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Не указан номер договора и(или) дата заключения договора")));
        } else {
            EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(LastDoc())).toString(),
                      number);
        }
    }
}

} // namespace
