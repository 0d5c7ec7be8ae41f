// The automatic import with what the program's start-up installs: the
// monitor's import side takes a covering letter with its transit file and
// file documents out of OUTBOX, walks them to SEND with the participant's key
// (the transit document signed by the transit processor) and sends them as
// packages over the folder channel, their sub-folders going to SENT; and a
// typed transit document of a letter is loaded by the program's own loader.
#include "DepositoryPackages.h"
#include "KeyedProgramWalk.h"
#include "TestPki.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "coreui/DialogRunner.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/AutoIEWindowLogic.h"
#include "exchange/autoie/DocItems.h"
#include "exchange/background/OnlineMonitor.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringDecoder>

#include <zip.h>

namespace {

// Two cases share one fixture, which seeds persons, keys and settings in the database and keeps
// two directories: m_root is the tree the import works on, and m_exchange holds the outgoing
// folder and scratch files. The first case writes letters into OUTBOX, runs the monitor inside
// Walk() until the folders show the result, then opens the packages and verifies what they hold.
// The second has no monitor: it reads one letter and drives its item straight to the database and
// on to its state. In both, the lambda given to Walk() fills locals of the test, and most checks
// run on them and on the database afterwards.
const QString kOwnCode_AutoImport = QStringLiteral("MC0001200000");
const QString kRecipient = QStringLiteral("MC0002300000");
const QString kPassword_AutoImportInProgramTest = QStringLiteral("ключ-1");
// This text becomes sig_keys.key_id for person KVB000000000. Like the other constants it is put
// between single quotes in SQL by plain substitution, so a value with a quote in it would break
// the statements.
const QString kDepositoryKey_AutoImportInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

class AutoImportInProgramTest : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the statements below need what it prepares. A skip or
        // fatal failure in it only returns from its own SetUp(), so the state has to be asked for
        // here before going on.
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The password must be the one AnswerPassword() types, otherwise the profile made here
        // could not be opened during the walk.
        MakeExchangeKeyProfile(kPassword_AutoImportInProgramTest);
        // The depository's key the packages are encrypted for, and the participants.
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('KVB000000000', 'Депозитарий', 'N', 'N', 'N'), ('%1', 'Участник', 'Y', 'N', 'N'), "
                            "('%2', 'Получатель', 'Y', 'N', 'N') on conflict do nothing;"
                            "insert into sig_keys (key_id, person_code) values ('%3', 'KVB000000000');"
                            "insert into tranzit_contragents (person_code, name) values ('%2', 'Получатель')")
                 .arg(kOwnCode_AutoImport, kRecipient, kDepositoryKey_AutoImportInProgramTest));
        // The mode's folders under the test's root, the semaphores among them.
        const QString root = m_root.path() + QLatin1Char('/');
        // Each setting is deleted before it is inserted, so a row that is already there is
        // replaced and not doubled. Both statements take the same %1: for AUTOIMPORTSEMAPHOREFILE
        // the old row goes and one with the path of import.lck comes in. The root ends with a
        // slash, which is why the file names are simply appended. The two-argument arg()
        // substitutes in one pass, so a percent sign in a path is not taken for a placeholder.
        for (const auto& [name, value] :
             {std::pair{"AUTOIEROOT", root}, std::pair{"AUTOIMPORTSEMAPHOREFILE", root + QStringLiteral("import.lck")},
              std::pair{"AUTOEXPORTSEMAPHOREFILE", root + QStringLiteral("export.lck")}})
            Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = '%1';"
                                "insert into control (systemid, varname, varvalue) values ('SYS', '%1', '%2')")
                     .arg(QLatin1String(name), value));
        // OWN_CODE has to equal the person code inserted above as the participant, so that the
        // program's own code and the person row agree.
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('OWN_CODE', 'CRL_UPDATE_MODE');"
                            "insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', '%1'), "
                            "('SYS', 'CRL_UPDATE_MODE', '0')")
                 .arg(kOwnCode_AutoImport));
    }

    void TearDown() override
    {
        // The engine is not a member of the fixture, so names set in it could outlast this test
        // and point into its directory; both are emptied before the base tears down. GoogleTest
        // calls TearDown() after a skipped or failed SetUp() too, so nothing here may depend on
        // the settings having been written.
        GetAutoIEEngine().SetSemaphoreFileName(aetImport, QString());
        GetAutoIEEngine().SetSemaphoreFileName(aetExport, QString());
        KeyedProgramWalk::TearDown();
    }

    // The send run's channel writes into the test's outgoing folder.
    void UseFolderChannel()
    {
        SetExchangeFolders(m_exchange);
    }

    QString Root(const QString& name) const { return m_root.file(name); }
    // A folder that does not exist yet gives an empty list, so this can be polled before the
    // channel has written anything. Only files directly in "out" count; the scratch files of
    // Verified() lie one level higher and are not seen.
    QStringList Packages() const { return QDir(m_exchange.file(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name); }

    // The package as the depository opens it: decrypted with its key, the archive's entries by name.
    QMap<QString, QByteArray> OpenPackage(const QString& package)
    {
        return OpenDepositoryPackage(package);
    }

    // The content of a file signed with the participant's key inside.
    QByteArray Verified(const QByteArray& signedBytes)
    {
        // Every call uses the same two scratch names and overwrites them, so calls must follow one
        // another and a result has to be taken as bytes, not as a path.
        const QString in = m_exchange.file(QStringLiteral("signed.p7"));
        const QString out = m_exchange.file(QStringLiteral("content"));
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(signedBytes);
        // Closing writes out the buffered bytes; without it openssl could read an incomplete file
        // by name.
        file.close();
        // With -binary the content comes out byte for byte, without line-end conversion, which the
        // exact comparisons in the tests need. The participant's certificate is supplied through
        // -certfile in case the message does not carry it, and the chain must end at the test
        // root.
        TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"),
                          QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), in,
                          QStringLiteral("-CAfile"), TestPki::instance().cert(QStringLiteral("root2001")),
                          QStringLiteral("-certfile"), TestPki::instance().cert(QStringLiteral("p2001")),
                          QStringLiteral("-purpose"), QStringLiteral("any"), QStringLiteral("-out"), out});
        QFile content(out);
        return content.open(QIODevice::ReadOnly) ? content.readAll() : QByteArray();
    }

    // The password dialog of the participant's key is answered while the scope lives.
    std::unique_ptr<ScopedDialogRunner> AnswerPassword()
    {
        // The caller must keep the returned pointer in a named variable: a discarded result would
        // end the scope at once. The dialog is never executed here. The handler fills the field
        // and returns the result itself, so no window waits for a user.
        return std::make_unique<ScopedDialogRunner>([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword_AutoImportInProgramTest);
                return int(QDialog::Accepted);
            }
            // A dialog without the password field is turned down, so an unexpected window cannot
            // block the run.
            return int(QDialog::Rejected);
        });
    }

    TempDir m_root;
    TempDir m_exchange;
};

TEST_F(AutoImportInProgramTest, ALetterWithItsTransitFileAndFileDocumentsLeaveAsPackages)
{
    m_root.write(QStringLiteral("OUTBOX/d1/doc.txt"), "транзитный текст");
    // The letter names its file by ORIGINAL_FILE_NAME, which must match the file written beside
    // it. Of the three letters only this one has a RECIPIENT, and the outgoing letter is checked
    // for that code later.
    m_root.write(QStringLiteral("OUTBOX/d1/winf.xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><RECIPIENT><CONTRAGENT>"
                                "<CONTRAGENT_CODE>%1</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
                                "<DOC><ORIGINAL_FILE_NAME>doc.txt</ORIGINAL_FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE></DOC>"
                                "</COVERING_LETTER>")
                     .arg(kRecipient)
                     .toUtf8());
    // A questionnaire's picture: its type names its exchange file.
    m_root.write(QStringLiteral("OUTBOX/d2/photo.jpg"), "JFIF фото");
    m_root.write(QStringLiteral("OUTBOX/d2/winf.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><DOC>"
                 "<ORIGINAL_FILE_NAME>photo.jpg</ORIGINAL_FILE_NAME><DOC_TYPE>FILE</DOC_TYPE>"
                 "<IDENT_CODE>ANKET</IDENT_CODE></DOC></COVERING_LETTER>");
    // An external file: a type whose file type has no name template.
    m_root.write(QStringLiteral("OUTBOX/d4/scan.pdf"), "%PDF-1.4 скан");
    m_root.write(QStringLiteral("OUTBOX/d4/winf.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><DOC>"
                 "<ORIGINAL_FILE_NAME>scan.pdf</ORIGINAL_FILE_NAME><DOC_TYPE>FILE</DOC_TYPE>"
                 "<IDENT_CODE>EXT_FILE</IDENT_CODE></DOC></COVERING_LETTER>");
    // These live outside the lambda because a fatal assertion inside it would leave only the
    // lambda, not the test.
    QStringList errors;
    bool done = false;
    int firstDoc = 0;
    Walk([&](TfrmMain&) {
        // Taken before the import, so that the status query sees just the documents of this run:
        // if the last id is 40, it selects from 41 on.
        firstDoc = LastDocId() + 1;
        UseFolderChannel();
        // Declared before the monitor and therefore destroyed after it, so the password is
        // answered for as long as the monitor exists.
        const auto password = AnswerPassword();
        TAutoIEMonitor monitor;
        LoadSettings(monitor);
        // The two sides are switched after LoadSettings(), so whatever the load sets cannot
        // override them: sending on, receiving off.
        monitor.SetReceiverActive(false);
        monitor.SetSenderActive(true);
        // Errors are collected rather than failed on the spot, so a timeout below can be reported
        // together with their texts.
        monitor.Events().OnError = [&errors](TExchangeReporter*, const QString& text) { errors << text; };
        monitor.StartOnlineMode();
        // qWaitFor() keeps the event loop turning while it polls, and returns as soon as the
        // condition holds or false after 120 000 ms. Moved letters and written packages are both
        // required, as either may be there before the other. The count is "at least three" so that
        // a surplus package ends the wait and is reported by the exact check later.
        done = QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(Root(QStringLiteral("SENT/d1/winf.xml")))
                       && QFileInfo::exists(Root(QStringLiteral("SENT/d2/winf.xml")))
                       && QFileInfo::exists(Root(QStringLiteral("SENT/d4/winf.xml"))) && Packages().size() >= 3;
            },
            120000);
        monitor.StopOnlineMode();
    });

    ASSERT_TRUE(done) << errors.join(QLatin1Char('\n')).toStdString() << "\n"
                      << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("OUTBOX/d1"))));
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("OUTBOX/d2"))));
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("OUTBOX/d4"))));
    EXPECT_TRUE(QFileInfo::exists(Root(QStringLiteral("SENT/d1/doc.txt"))));
    EXPECT_TRUE(QFileInfo::exists(Root(QStringLiteral("SENT/d2/photo.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(Root(QStringLiteral("SENT/d4/scan.pdf"))));
    // The ids fix the order of the joined text: the transit document was created first, the two
    // file documents after it. Those two read alike, so this proves their number but not which of
    // them came first.
    EXPECT_EQ(Column(QStringLiteral("select doc_type || ':' || doc_status from documents where doc_id >= %1 "
                                    "order by doc_id")
                         .arg(firstDoc)),
              QStringLiteral("TRANZIT:TWCONF,FILES:SENT,FILES:SENT"));

    // The transit package holds the signed file and the covering letter the
    // processor wrote for the recipient.
    const QStringList packages = Packages();
    // Fatal, because the search below would say little about a wrong set of packages.
    ASSERT_EQ(packages.size(), 3) << packages.join(' ').toStdString();
    QString letter;
    QByteArray transitFile;
    QString externalFile;
    // Entries are recognised by their verified content, as it is not known beforehand which
    // package holds what. For the transit file the signed bytes are kept and for the external file
    // its entry name. The picture from d2 matches no branch and is covered only by the package
    // count and its status.
    for (const QString& package : packages) {
        const QMap<QString, QByteArray> entries = OpenPackage(m_exchange.file(QStringLiteral("out/")) + package);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.key().compare(QLatin1String("WINF.XML"), Qt::CaseInsensitive) == 0)
                letter = QStringDecoder("windows-1251")(Verified(it.value()));
            else if (Verified(it.value()) == QStringLiteral("транзитный текст").toUtf8())
                transitFile = it.value();
            else if (Verified(it.value()) == QStringLiteral("%PDF-1.4 скан").toUtf8())
                externalFile = it.key();
        }
    }
    EXPECT_FALSE(transitFile.isEmpty());
    // The external file travels under its own name.
    EXPECT_EQ(externalFile, QStringLiteral("scan.pdf"));
    // The letter put into OUTBOX has no STATE attribute, so finding it shows that the letter was
    // written anew and not copied through.
    EXPECT_TRUE(letter.contains(QStringLiteral("STATE=\"ORIG_TO_KVB\""))) << letter.toStdString();
    EXPECT_TRUE(letter.contains(QStringLiteral("<CONTRAGENT_CODE>%1</CONTRAGENT_CODE>").arg(kRecipient)))
        << letter.toStdString();
    EXPECT_TRUE(letter.contains(QStringLiteral("<ORIGINAL_FILE_NAME>doc.txt</ORIGINAL_FILE_NAME>"))) << letter.toStdString();
}

// A registrar's instruction to deliver, as the participant's program leaves it.
const char* const kInstruction =
    "<INSTRUCTION_TO_DELIVER><version>FRD_11_01</version><header><doc_num>R-12</doc_num><doc_date><date>%1"
    "</date></doc_date></header><issuer><id><id>ISS-7</id><issuer>FCSM</issuer></id><name>ПАО Эмитент</name></issuer>"
    "<account_dtls><account_id><id>AC-S</id></account_id><account_type>01</account_type></account_dtls><account_holder>"
    "<name>ООО «Продавец»</name><individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
    "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code></reg_doc_type><reg_num>1027700000001</reg_num>"
    "<date_of_incorporation>2001-02-03</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls>"
    "</account_holder><transaction><transaction_type>DELI</transaction_type><security><security_classification>SHS"
    "</security_classification><ISIN_identifier>RU0009029540</ISIN_identifier></security><quantity><units>250</units>"
    "</quantity><block_indicator>No</block_indicator><contragent><account_dtls><account_id><id>AC-R</id></account_id>"
    "<account_type>01</account_type></account_dtls><account_holder><name>Иванов И. И.</name><individual_or_entity>INDV"
    "</individual_or_entity></account_holder></contragent><based_info><contract_type><contract_code>SALE"
    "</contract_code></contract_type><doc_num>D-1</doc_num><doc_date>2024-01-15</doc_date></based_info>"
    "<owner>Владелец 1</owner></transaction><add_info>Примечание</add_info></INSTRUCTION_TO_DELIVER>";

TEST_F(AutoImportInProgramTest, ATypedTransitItemIsLoadedByTheProgramsLoaderAndSigned)
{
    // The bytes must match the declared encoding, so the text is decoded from UTF-8, given today's
    // date in ISO form for its only placeholder, and then converted by UnicodeToAnsi(). The
    // declaration itself is plain ASCII and can be joined in front as it is.
    m_root.write(QStringLiteral("OUTBOX/d3/instruction.xml"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                     + UnicodeToAnsi(QString::fromUtf8(kInstruction).arg(QDate::currentDate().toString(Qt::ISODate))));
    const QString letter = m_root.write(
        QStringLiteral("OUTBOX/d3/winf.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><RECIPIENT><CONTRAGENT>"
                       "<CONTRAGENT_CODE>%1</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
                       "<DOC><ORIGINAL_FILE_NAME>instruction.xml</ORIGINAL_FILE_NAME><DOC_TYPE>TRZT_PRM</DOC_TYPE>"
                       "<IDENT_CODE>4RESTR01</IDENT_CODE></DOC></COVERING_LETTER>")
            .arg(kRecipient)
            .toUtf8());
    int docId = 0;
    QString walked;
    Walk([&](TfrmMain&) {
        const auto password = AnswerPassword();
        TDocList list;
        ReadCoveringLetter(letter, list);
        // A failure here leaves only the lambda; docId then stays 0 and the fatal check after the
        // walk stops the test.
        ASSERT_EQ(list.Count(), 1);
        // A reference into the list, so the list has to outlive the work on the item.
        TDocItem& item = list.Items(0);
        try {
            item.InsertIntoDatabase();
            // Read between the two steps, so that when the walk to the state throws, the
            // document's id is still known and the message lands in walked.
            docId = item.DocID;
            item.ShiftToDesiredState();
        } catch (const Exception& e) {
            walked = e.message();
        }
    });

    // Checked before the id, so that the text of an exception is reported even when no document
    // was inserted.
    EXPECT_EQ(walked, QString());
    ASSERT_GT(docId, 0);
    // The inner joins give no row at all if the current version or its order descriptor is
    // missing, and the comparison then fails. SEND is the end here, not SENT, because no monitor
    // or channel runs in this test.
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || ':' || d.doc_status || ':' || od.order_type_id || ':' || "
                                    "td.recipient_code from documents d join tranzit_docs td on td.doc_id = d.doc_id "
                                    "and td.is_current = 'Y' join order_descriptors od on od.order_desc_id = "
                                    "td.order_desc_id where d.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("TRANZIT:SEND:4RESTR01:%1").arg(kRecipient));
    // The loaded instruction is the version's main XML, signed.
    EXPECT_EQ(Column(QStringLiteral("select f.file_type || ':' || (f.file_sign is not null) from files f join "
                                    "tranzit_files_dtl t on t.file_id = f.file_id join tranzit_docs td on "
                                    "td.tranzit_doc_id = t.tranzit_doc_id and td.is_current = 'Y' where td.doc_id = %1 "
                                    "order by f.file_id")
                         .arg(docId)),
              QStringLiteral("TRZT_PRM:true"));
    // The row shows that the instruction was taken apart into its table and not just stored as a
    // file. The join does not filter on is_current, so the count covers all versions of the
    // document and must still be one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_insttodeliver p join tranzit_docs td on td.tranzit_doc_id = "
                                    "p.tranzit_doc_id where td.doc_id = %1")
                         .arg(docId))
                  .toInt(),
              1);
}

} // namespace
