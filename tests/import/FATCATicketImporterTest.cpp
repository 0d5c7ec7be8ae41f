// The depository's receipts for FATCA/CRS questionnaires and the tax agent's
// 1042-S letters.
#include "ImportTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "import/FATCATicketImporter.h"
#include "import/LetterImporters.h"

#include <QFileInfo>

namespace {

// Drives receipts through the registry's importer and checks how a questionnaire, its stored
// tickets and the log change together. A test seeds a questionnaire under a package name, builds a
// receipt that quotes that name, imports it and reads both tables back. The package name is the
// only link between the two, and the response code decides what happens to the questionnaire.
// Receipts in one test build on the state left by earlier ones, so their order matters. The last
// test takes a separate path, where an importer is requested by class name because the files alone
// do not reveal their kind.
class FATCATickets : public ImporterTest
{
protected:
    QString Receipt(const QString& package, const char* code, const QString& more = QString())
    {
        // The response name here is a dummy that appears in no expected result: the name stored on
        // the questionnaire follows from the code, as CHAN gives "Изменен статус FATCA". The
        // apostrophes in the reason check that quoting survives the trip to the database.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Batch_FATCA><receipt><package_name>%1"
                              "</package_name><create_date>2026-12-10 09:15:00</create_date><FATCA_reg_no>FR-77"
                              "</FATCA_reg_no><FATCA_reg_date>2026-12-09 00:00:00</FATCA_reg_date><FATCA_status>PFFI"
                              "</FATCA_status><CRS_status>FI</CRS_status><FATCA_response><response_code>%2</response_code>"
                              "<response_name>имя</response_name><response_date>2026-12-10 09:00:00</response_date>"
                              "<reason>причина 'в кавычках'</reason><comment>комментарий</comment></FATCA_response>%3"
                              "</receipt></Batch_FATCA>")
            .arg(package, QLatin1String(code), more);
    }

    // The receipt imported as a received file; the receive log.
    QString ImportReceipt(const QString& text)
    {
        // The counter gives each receipt of a test its own file name, ticket1.xml, ticket2.xml and
        // so on.
        TFileList files = Journaled({Received(QStringLiteral("ticket%1.xml").arg(++m_receipts), text.toUtf8())});
        std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
        EXPECT_EQ(importer->GetDocTypeName(), QStringLiteral("Квитанция КВБ"));
        // The receiver's log is never cleared between receipts, so its size is noted and only the
        // lines added by this import are returned. Otherwise an earlier message could satisfy a
        // later check.
        const qsizetype before = receiver.Log().size();
        Import(*importer, files);
        return receiver.Log().mid(before).join(QLatin1Char('\n'));
    }

    QString Anketa(int tranzit)
    {
        // concat_ws drops nulls, so the string grows as columns are filled and a value's position
        // does not tell its column. A questionnaire with none of these set gives an empty string.
        return Column(QStringLiteral("select concat_ws('|', fatca_reg_no, fatca_reg_date::date, fatca_response_code, "
                                     "fatca_response_name, fatca_status_assigned, crs_status_assigned, fatca_status_changed) "
                                     "from tranzit_fatca_anketa where tranzit_doc_id = %1")
                          .arg(tranzit));
    }
    QString Tickets(int tranzit)
    {
        // Rows follow the order in which tickets were written. The inner joins mean that a ticket
        // without its document or stored file would be missing from the result, so a listed ticket
        // proves all three.
        return Column(QStringLiteral("select concat_ws('|', t.fatca_response_code, t.fatca_status, t.crs_status, "
                                     "t.fatca_response_reason, d.doc_type, d.doc_num, d.doc_status, f.relation_type) "
                                     "from tranzit_fatca_ticket t join documents d on d.doc_id = t.doc_id "
                                     "join doc_file f on f.doc_id = d.doc_id where t.tranzit_doc_id = %1 order by t.ticket_id")
                          .arg(tranzit));
    }
    // FatcaQuestionnaire returns the tranzit id, which is not the document id; this gets from one
    // to the other.
    int DocOf(int tranzit)
    {
        return Scalar(QStringLiteral("select doc_id from tranzit_docs where tranzit_doc_id = %1").arg(tranzit)).toInt();
    }
    int Count(const char* table) { return Scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); }

private:
    int m_receipts = 0;
};

TEST_F(FATCATickets, ReceiptsMoveTheQuestionnaireUntilItIsFinal)
{
    const int anketa = FatcaQuestionnaire(QStringLiteral("FATCA_1.zip"), "2026-12-01T10:00:00");
    QString log = ImportReceipt(Receipt(QStringLiteral("FATCA_1.zip"), "CHAN"));
    EXPECT_TRUE(log.contains(QStringLiteral("Результат обработки Анкеты FATCA/CRS: Изменен статус FATCA"))) << log.toStdString();
    // One status is filled after the first receipt. The second one below brings the total to
    // three.
    EXPECT_EQ(Anketa(anketa), QStringLiteral("FR-77|2026-12-09|CHAN|Изменен статус FATCA|PFFI"));
    // The receipt marks the questionnaire's own document as unread, apart from the new document
    // made for the receipt.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(DocOf(anketa))).toString(),
              QStringLiteral("N"));

    // the statuses are assigned; the change stays the result
    ImportReceipt(Receipt(QStringLiteral("FATCA_1.zip"), "DSGN"));
    // DSGN fills in the remaining statuses but leaves CHAN and its name as the result, although
    // DSGN is the code that came last.
    EXPECT_EQ(Anketa(anketa), QStringLiteral("FR-77|2026-12-09|CHAN|Изменен статус FATCA|PFFI|FI|PFFI"));

    // now final: the receipt is kept and changes nothing
    log = ImportReceipt(Receipt(QStringLiteral("FATCA_1.zip"), "CANC"));
    EXPECT_TRUE(log.contains(QStringLiteral("Анкета FATCA/CRS находится в конечном статусе"))) << log.toStdString();
    // CANC would normally set a refusal, as the test with two packages shows. Here the
    // questionnaire is already final, so the row is the same as before.
    EXPECT_EQ(Anketa(anketa), QStringLiteral("FR-77|2026-12-09|CHAN|Изменен статус FATCA|PFFI|FI|PFFI"));
    // All three receipts are kept, the ignored one included, each with its own document numbered
    // by the registration number FR-77.
    EXPECT_EQ(Tickets(anketa),
              QStringLiteral("CHAN|PFFI|FI|причина 'в кавычках'|TRANZIT|FR-77|RCVD|TRNZT_FILE,"
                             "DSGN|PFFI|FI|причина 'в кавычках'|TRANZIT|FR-77|RCVD|TRNZT_FILE,"
                             "CANC|PFFI|FI|причина 'в кавычках'|TRANZIT|FR-77|RCVD|TRNZT_FILE"));
}

TEST_F(FATCATickets, ARefusedQuestionnaireKeepsItsRegistrationAndResult)
{
    // The questionnaire starts with a refusal as its result name and no response code, so the
    // final state must be recognised from the name alone.
    const int anketa = FatcaQuestionnaire(QStringLiteral("FATCA_2.zip"), "2026-12-01T10:00:00", "Отказ", nullptr, "FR-1");
    const QString log = ImportReceipt(Receipt(QStringLiteral("FATCA_2.zip"), "DSGN"));
    EXPECT_TRUE(log.contains(QStringLiteral("Анкета FATCA/CRS находится в конечном статусе"))) << log.toStdString();
    // The receipt carries FR-77 and 2026-12-09, but the seeded registration stays.
    EXPECT_EQ(Anketa(anketa), QStringLiteral("FR-1|2026-01-05|Отказ"));
    // No comma means at most one row, and the next check rules out none, so exactly one ticket was
    // stored.
    EXPECT_EQ(Tickets(anketa).count(QLatin1Char(',')), 0);
    EXPECT_FALSE(Tickets(anketa).isEmpty());
}

TEST_F(FATCATickets, OfTwoPackagesOfOneNameTheNewestQuestionnaireTakesTheReceipt)
{
    // The older one is created first and differs only in its date, a month earlier. Both match the
    // package name, so the choice between them has to be made by age.
    const int older = FatcaQuestionnaire(QStringLiteral("FATCA_3.zip"), "2026-11-01T10:00:00");
    const int newer = FatcaQuestionnaire(QStringLiteral("FATCA_3.zip"), "2026-12-01T10:00:00");
    ImportReceipt(Receipt(QStringLiteral("FATCA_3.zip"), "CANC"));
    EXPECT_EQ(Anketa(newer), QStringLiteral("FR-77|2026-12-09|CANC|Отказ"));
    // None of the result columns were touched on the older questionnaire; the empty string stands
    // for nulls throughout.
    EXPECT_EQ(Anketa(older), QString());
}

TEST_F(FATCATickets, AReceiptThatCannotBePlacedWritesNothingOrStopsAfterItsDocument)
{
    FatcaQuestionnaire(QStringLiteral("FATCA_4.zip"), "2026-12-01T10:00:00");
    // Counted after seeding, so the questionnaire's own document is part of the base figure.
    const int documents = Count("documents");
    // The second case names a package that exists, so it can fail only for want of a response. The
    // third is a complete receipt whose package matches no questionnaire.
    const struct
    {
        const char* name;
        QString receipt;
        const char* error;
    } cases[] = {
        {"no receipt", QStringLiteral("<Batch_FATCA><other/></Batch_FATCA>"),
         "Отсутствует узел \"Batch_FATCA/receipt\""},
        {"no response",
         QStringLiteral("<Batch_FATCA><receipt><package_name>FATCA_4.zip</package_name></receipt></Batch_FATCA>"),
         "Отсутствует узел \"Batch_FATCA/receipt/FATCA_response\""},
        {"an unknown package", Receipt(QStringLiteral("FATCA_X.zip"), "DSGN"),
         "несуществующую Анкету FATCA <Batch_FATCA/receipt/package_name> \"FATCA_X.zip\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = ImportReceipt(c.receipt);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.error))) << log.toStdString();
        // These failures come before anything is written: neither a document nor a ticket is left.
        // The import itself does not throw here; the reason is found in the log.
        EXPECT_EQ(Count("documents"), documents);
        EXPECT_EQ(Count("tranzit_fatca_ticket"), 0);
    }
    // an unknown result: the registration and the receipt are written first
    const QString log = ImportReceipt(Receipt(QStringLiteral("FATCA_4.zip"), "XXXX"));
    EXPECT_TRUE(log.contains(QStringLiteral("Некорректный результат обработки анкеты в квитанции"))) << log.toStdString();
    EXPECT_EQ(Count("tranzit_fatca_ticket"), 1);
    EXPECT_EQ(Count("documents"), documents + 1);
}

TEST_F(FATCATickets, AReceiptDateThatIsNoDateFails)
{
    FatcaQuestionnaire(QStringLiteral("FATCA_5.zip"), "2026-12-01T10:00:00");
    // Only create_date holds 09:15:00, so the replacement spoils that one date and leaves the
    // other dates readable.
    TFileList files = Journaled({Received(QStringLiteral("bad.xml"), Receipt(QStringLiteral("FATCA_5.zip"), "DSGN")
                                                                          .replace(QStringLiteral("2026-12-10 09:15:00"),
                                                                                   QStringLiteral("10.12.2026"))
                                                                          .toUtf8())});
    TFATCATicketImporter importer;
    importer.SetDocReceiver(&receiver);
    // Recognition does not look at the date: the receipt is accepted as this importer's own and
    // fails only on import. Calling ImportDoc directly lets the exception reach the test.
    ASSERT_TRUE(importer.ItsMyDocs(files));
    EXPECT_THROW(importer.ImportDoc(files), Exception);
}

TEST_F(FATCATickets, EveryFileOfA1042SPackageIsAnInformationLetter)
{
    TempDir letters;
    ParamStore()->SetPBNS(QStringLiteral("InfoLettersDir"), letters.path());
    TFileList files = Journaled({Received(QStringLiteral("a.pdf"), "%PDF"), Received(QStringLiteral("b.pdf"), "%PDF"),
                                 Received(QStringLiteral("c.txt"), "text")});
    // The registry finds no kind for these plain files, which is why the importer has to be asked
    // for by its class name.
    EXPECT_EQ(TDocImporters(ImporterTable()).GetImporter(files)->GetDocTypeName(),
              QStringLiteral("[Ошибка] Неизвестный документ"));
    std::unique_ptr<TDocImporter> importer =
        TDocImporters(ImporterTable()).ImporterByClassName(QStringLiteral("TTaxLetter1042sImporter"));
    ASSERT_NE(importer, nullptr);
    Import(*importer, files);
    // Three equal headers mean one letter per file, whatever its extension. The join on DOC_BINARY
    // leaves out a letter that has no file attached.
    EXPECT_EQ(Column(QStringLiteral("select l.header from documents d join information_letters l on l.doc_id = d.doc_id "
                                    "join doc_file f on f.doc_id = d.doc_id and f.relation_type = 'DOC_BINARY' "
                                    "where d.doc_type = 'INFOLET' and d.doc_status = 'RCVD'")),
              QStringLiteral("Отчет налогового агента по US-бумагам 1042s,Отчет налогового агента по US-бумагам 1042s,"
                             "Отчет налогового агента по US-бумагам 1042s"));
    // The files are placed in the letters folder under the names they arrived with.
    for (const char* name : {"a.pdf", "b.pdf", "c.txt"})
        EXPECT_TRUE(QFileInfo::exists(letters.file(QLatin1String(name)))) << name;
}

} // namespace
