// Receipts for transit documents this workstation sent, and the depository's
// refusals of letters.
#include "TranzitTestSupport.h"

#include "crypto/CryptoManager.h"

namespace {

// Fixture for letters that answer a document already sent. A test first plants that document with
// SentDocument under letter id {S1}, then feeds a letter built by Receipt through Receive, and
// reads the effect back with Status and Version.
class TranzitReceipts : public TranzitImporterTest
{
protected:
    // A receipt for the sent letter {S1} from this workstation to MC0001200000.
    static TLetter Receipt(const QString& state)
    {
        // The id, sender and recipient repeat what the tests pass to SentDocument, because a
        // receipt is matched against all three. A test that wants a mismatch changes one of them
        // on the returned copy.
        TLetter letter;
        letter.State = state;
        letter.LetterId = QStringLiteral("{S1}");
        letter.Sender = QStringLiteral("OWN000000001");
        letter.Recipient = QStringLiteral("MC0001200000");
        letter.Docs = {TLetterDoc(QStringLiteral("data.txt"))};
        return letter;
    }
    // The marks that turn a receipt into one of delivery: a delivery time and the recipient's
    // letter id 77. They go into Marks as raw XML, and Version shows them as its third and fourth
    // parts.
    static QString Delivered() { return QStringLiteral("<RECIPIENT_DELIV_TIME>") + LetterDateTime(QStringLiteral("05.12.2026")) +
                                        QStringLiteral("</RECIPIENT_DELIV_TIME><RECIPIENT_LETTER_ID>77</RECIPIENT_LETTER_ID>"); }
    void Receive(const TLetter& letter)
    {
        // Package puts the covering letter first, so file 0 is the letter itself. Its id is kept
        // because later checks ask whether that very file was linked to the document or queued for
        // export.
        TFileList files = Package(letter, {});
        letterFileId = files.GetFileID(0);
        ImportPackage(files);
    }
    QString Version(int docId)
    {
        // concat_ws skips nulls, and the first two columns are not coalesced. A document no
        // receipt has touched therefore reads "-|-", while a delivered one reads like
        // "04.12.2026|555|05.12.2026|77".
        return Column(QStringLiteral("select concat_ws('|', to_char(kvb_recept_time, 'DD.MM.YYYY'), kvb_letter_id, "
                                     "coalesce(to_char(recipient_deliv_time, 'DD.MM.YYYY'), '-'), "
                                     "coalesce(recipient_letter_id::text, '-')) from tranzit_docs where doc_id = %1")
                          .arg(docId));
    }
    // File id of the letter last passed to Receive; the next call overwrites it, so compare
    // against it before receiving another.
    int letterFileId = 0;
};

TEST_F(TranzitReceipts, TheRecipientsReceiptDeliversAndALateDepositoryReceiptKeepsIt)
{
    const int docId = SentDocument(QStringLiteral("TWCONF"), QStringLiteral("{S1}"), QStringLiteral("OWN000000001"),
                                   QStringLiteral("MC0001200000"));
    TLetter recipients = Receipt(QStringLiteral("RECIP_TO_KVB"));
    recipients.Marks = Delivered();
    Receive(recipients);
    EXPECT_EQ(Status(docId), QStringLiteral("DELIVER"));
    // The last two parts come from Delivered(). The first two belong to the depository's
    // reception, which this test does not set itself, so a recipient's receipt fills both halves
    // at once.
    EXPECT_EQ(Version(docId), QStringLiteral("04.12.2026|555|05.12.2026|77"));
    EXPECT_EQ(Column(QStringLiteral("select relation_type from doc_file where doc_id = %1 and file_id = %2")
                         .arg(docId)
                         .arg(letterFileId)),
              QStringLiteral("CVR_L_IN"));

    // This receipt carries no delivery marks. On a document still in TWCONF it would give TACCEPT,
    // as the "taken" case of the next test shows; here it arrives after delivery and must not pull
    // the status back from DELIVER.
    Receive(Receipt(QStringLiteral("KVB_TO_ORIG")));
    EXPECT_EQ(Status(docId), QStringLiteral("DELIVER"));
    EXPECT_EQ(receiver.DocsToSend().Count(), 0) << "a receipt sends no receipt of its own";
    EXPECT_TRUE(receiver.ProcessedDocs().empty());
}

TEST_F(TranzitReceipts, FindingsAndDeliveryDecideTheSentDocumentsStatus)
{
    // The cases fix the precedence of the outcomes. A recipient's error gives DELIVERERR even
    // beside a depository's error or a delivery time; a depository's error alone gives TNACCEPT;
    // an agreement marked Y gives AGREED with or without delivery, while N leaves the plain
    // DELIVER. The last column lists the stored findings as type:description, KVB before RCP
    // because the query sorts by type.
    const struct {
        const char* name;
        const char* type;
        const char* agreed; // the agreement's mark, none for ""
        QString kvbChecking;
        QString marks;
        const char* status;
        const char* checkings;
    } cases[] = {
        {"taken", "KVB0STND", "", QString(), QString(), "TACCEPT", ""},
        {"depository's error", "KVB0STND", "", QStringLiteral("Нет подписи"), QString(), "TNACCEPT", "KVB:Нет подписи"},
        {"recipient's error over it", "KVB0STND", "", QStringLiteral("Нет подписи"),
         QStringLiteral("<RECIPIENT_CHECKING>Не тот формат</RECIPIENT_CHECKING>"), "DELIVERERR",
         "KVB:Нет подписи,RCP:Не тот формат"},
        {"recipient's error delivered", "KVB0STND", "", QString(),
         Delivered() + QStringLiteral("<RECIPIENT_CHECKING>Не тот формат</RECIPIENT_CHECKING>"), "DELIVERERR",
         "RCP:Не тот формат"},
        {"agreed when delivered", "2SELL_RU", "Y", QString(), Delivered(), "AGREED", ""},
        {"agreed when taken", "2SELL_RU", "Y", QString(), QString(), "AGREED", ""},
        {"not agreed", "2SELL_RU", "N", QString(), Delivered(), "DELIVER", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The passes share letter id {S1}. Retiring the earlier documents leaves the one inserted
        // next as the single current document for that id.
        Exec(QStringLiteral("update tranzit_docs set is_current = 'N'"));
        const int docId = SentDocument(QStringLiteral("TWCONF"), QStringLiteral("{S1}"), QStringLiteral("OWN000000001"),
                                       QStringLiteral("MC0001200000"), QString::fromUtf8(c.type));
        // Findings and the agreement hang on tranzit_doc_id, not on doc_id. It is kept as text
        // because it is only pasted into SQL.
        const QString trzt =
            Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1").arg(docId)).toString();
        // An empty mark means that no agreement row exists at all, which is a different state from
        // a row whose mark is N.
        if (*c.agreed)
            Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agreed) values (%1, '%2')")
                     .arg(trzt, QString::fromUtf8(c.agreed)));
        // The state stays KVB_TO_ORIG in all cases, even those with recipient's marks, so the
        // differing results can come only from the type, the agreement, the checking and the
        // marks.
        TLetter letter = Receipt(QStringLiteral("KVB_TO_ORIG"));
        letter.Type = QString::fromUtf8(c.type);
        letter.KvbChecking = c.kvbChecking;
        letter.Marks = c.marks;

        Receive(letter);

        EXPECT_EQ(Status(docId), QString::fromUtf8(c.status));
        EXPECT_EQ(Column(QStringLiteral("select checking_type || ':' || description from tranzit_doc_checkings "
                                        "where tranzit_doc_id = %1 order by checking_type")
                             .arg(trzt)),
                  QString::fromUtf8(c.checkings));
    }
}

TEST_F(TranzitReceipts, AReceiptThatDoesNotMatchItsLetterIsRefused)
{
    const int docId = SentDocument(QStringLiteral("TWCONF"), QStringLiteral("{S1}"), QStringLiteral("OWN000000001"),
                                   QStringLiteral("MC0001200000"));
    // Three receipts, each wrong in one field: the sender, the recipient, or the letter id. The
    // first two still find the sent document and fail on the participant codes; the third finds no
    // document, hence its different message.
    TLetter otherSender = Receipt(QStringLiteral("KVB_TO_ORIG"));
    otherSender.Sender = QStringLiteral("OTHER0000001");
    TLetter otherRecipient = Receipt(QStringLiteral("RECIP_TO_KVB"));
    otherRecipient.Recipient = QStringLiteral("OTHER0000002");
    TLetter unknown = Receipt(QStringLiteral("KVB_TO_ORIG"));
    unknown.LetterId = QStringLiteral("{NOBODY}");
    const struct {
        TLetter letter;
        QString text;
    } cases[] = {
        {otherSender, QStringLiteral("Изменился код отправителя / получателя пакета с LETTER_ID={S1}")},
        {otherRecipient, QStringLiteral("Изменился код отправителя / получателя пакета с LETTER_ID={S1}")},
        {unknown, QStringLiteral("Не найден отправленный транзитный документ, на который ссылается полученная "
                                 "квитанция о доставке")},
    };
    for (const auto& c : cases) {
        // FailedActions reads the whole journal, so the failure of the previous pass has to go
        // first.
        Exec(QStringLiteral("delete from imp_actions"));
        Receive(c.letter);
        // The refusal is read from the journal, where the action name XML precedes the message
        // text.
        EXPECT_EQ(FailedActions(), QStringLiteral("XML:") + c.text);
        // A refused receipt must leave the document as it was sent: the status unchanged, no times
        // or ids ("-|-"), and no link to the letter's file.
        EXPECT_EQ(Status(docId), QStringLiteral("TWCONF"));
        EXPECT_EQ(Version(docId), QStringLiteral("-|-"));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(docId)).toInt(), 0);
    }
}

TEST_F(TranzitReceipts, TheDepositorysStorageIdsAreRecordedForTheFilesSent)
{
    const int docId = SentDocument(QStringLiteral("TWCONF"), QStringLiteral("{S1}"), QStringLiteral("OWN000000001"),
                                   QStringLiteral("MC0001200000"));
    const QString trzt =
        Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1").arg(docId)).toString();
    // The id of this stored file travels in the letter as CONTR_DOC_ID. The receipt brings it
    // back, and that is how the depository's storage id finds its row.
    const int sentFile = StoreDocFile(docId, QStringLiteral("TRZT"), QStringLiteral("TRZT_FILE"),
                                      QStringLiteral("sent.txt"), "sent", false);
    // The row that must receive the storage id. It starts without one, so the 321 read below can
    // only come from the receipt.
    Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (%1, %2, 'Y')")
             .arg(trzt)
             .arg(sentFile));
    TLetter letter = Receipt(QStringLiteral("RECIP_TO_KVB"));
    letter.Marks = Delivered();
    // The file is called data.txt in the package and sent.txt by its sender. The error texts below
    // use the sender's name.
    letter.Docs = {TLetterDoc(QStringLiteral("data.txt"), QStringLiteral("TRZT_FILE"),
                              QStringLiteral("STORE_IN_KVB=\"YES\" CONTR_DOC_ID=\"%1\"").arg(sentFile),
                              QStringLiteral("<KVB_STORAGE_DOC_ID>321</KVB_STORAGE_DOC_ID>"), QStringLiteral("sent.txt"))};
    Receive(letter);
    EXPECT_EQ(Column(QStringLiteral("select kvb_storage_doc_id from tranzit_files_dtl where file_id = %1").arg(sentFile)),
              QStringLiteral("321"));

    // Without the id, or with a sender's id that is no number, the message fails.
    const struct {
        QString attributes;
        QString text;
    } failures[] = {
        {QStringLiteral("STORE_IN_KVB=\"YES\" CONTR_DOC_ID=\"%1\"").arg(sentFile),
         QStringLiteral("Для документа sent.txt не указан его идентификатор в хранилище КВБ, хотя в описании пакета "
                        "указан запрос на хранение документа в архиве КВБ")},
        {QStringLiteral("STORE_IN_KVB=\"YES\" CONTR_DOC_ID=\"x7\""),
         QStringLiteral("Для документа sent.txt неверно указан идентификатор в кодировке отправителя (указано значение "
                        "«x7», ожидалось числовое значение)")},
    };
    // Both letters lack the storage id. The second is nevertheless expected to complain about
    // "x7", so the sender's id is checked for being a number before the missing storage id is
    // noticed.
    for (const auto& f : failures) {
        letter.Docs = {TLetterDoc(QStringLiteral("data.txt"), QStringLiteral("TRZT_FILE"), f.attributes, QString(),
                                  QStringLiteral("sent.txt"))};
        TFileList files = Package(letter, {});
        // ImportDoc is called directly, not through ImportPackage, so that the exception reaches
        // the test and its exact text can be compared.
        TTranzitImporter importer;
        importer.SetDocReceiver(&receiver);
        try {
            importer.ImportDoc(files);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), f.text);
        }
    }
}

TEST_F(TranzitReceipts, TheAutomaticModeQueuesTheReceiptForTheParticipantsProgram)
{
    // Delivery marks choose the kind of message queued: REC_ACK with them, KVB_ACK without. The
    // letter's state is the same in all cases. With the automatic mode off, even a delivery queues
    // nothing.
    const struct {
        bool automatic;
        bool delivered;
        const char* queued;
    } cases[] = {
        {true, true, "REC_ACK"},
        {true, false, "KVB_ACK"},
        {false, true, ""},
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("update tranzit_docs set is_current = 'N'"));
        const int docId = SentDocument(QStringLiteral("TWCONF"), QStringLiteral("{S1}"), QStringLiteral("OWN000000001"),
                                       QStringLiteral("MC0001200000"));
        // The receiver outlives the pass, so the mode is set explicitly for each case, including
        // the one that needs it off.
        receiver.SetAutomaticMode(c.automatic);
        TLetter letter = Receipt(QStringLiteral("KVB_TO_ORIG"));
        if (c.delivered)
            letter.Marks = Delivered();
        Receive(letter);
        // The comparison inside the query yields a boolean that joins the text as "true". A result
        // such as "REC_ACK:A:true" thus also proves that the queued file is the letter itself.
        EXPECT_EQ(Column(QStringLiteral("select mes_type || ':' || status || ':' || (file_id = %1) from pg_exports "
                                        "where doc_id = %2")
                             .arg(letterFileId)
                             .arg(docId)),
                  *c.queued ? QStringLiteral("%1:A:true").arg(QLatin1String(c.queued)) : QString());
    }
}

TEST_F(TranzitReceipts, ARefusedLetterLogsTheDepositorysErrorsOnly)
{
    const QString error = QStringLiteral("<CHECKING RESULT=\"ERROR\" FACILITY=\"ЭЦП\"><CAPTION>Подпись неверна</CAPTION>"
                                         "</CHECKING>");
    // A passed check logs nothing, and neither does an error that names no FACILITY. An error with
    // both parts becomes "facility.caption", followed by one warning with the support phone.
    const struct {
        QString checking;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("<CHECKING RESULT=\"SUCCESS\" FACILITY=\"ЭЦП\"/>"), {}},
        {QStringLiteral("<CHECKING RESULT=\"ERROR\"><CAPTION>Без места</CAPTION></CHECKING>"), {}},
        {error,
         {QStringLiteral("[Ошибка] ЭЦП.Подпись неверна"),
          QStringLiteral("[Предупреждение] Для получения дополнительных инструкций обратитесь в КВБ по телефону ") +
              KVBSupportPhone}},
    };
    for (const auto& c : cases) {
        // A fresh channel for each pass keeps the lines of one case out of the next comparison.
        TTestChannel channel;
        TLetter letter = Receipt(QStringLiteral("KVB_TO_RECIP_ERR"));
        letter.KvbChecking = c.checking;
        TFileList files = Package(letter, {});
        // The link count is taken before the import and compared after it, to show that the
        // refusal attaches its letter to no document.
        const int before = Scalar(QStringLiteral("select count(*) from doc_file")).toInt();
        TTranzitImporter importer;
        importer.SetDocReceiver(&channel);
        importer.ImportDoc(files);
        QStringList lines = channel.Log();
        // Only lines that open with a bracketed severity are compared; other progress lines in the
        // log do not matter here.
        lines.removeIf([](const QString& line) { return !line.startsWith(QLatin1Char('[')); });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file")).toInt(), before);
        EXPECT_TRUE(FilesIn(bad.path()).isEmpty());
    }
}

} // namespace
