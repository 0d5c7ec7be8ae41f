// The support summary: its lines from the database, the participants' file,
// the mail written as an .eml file, and the contact fields stored at once.
#include "core/files/ZipComponent.h"
#include "documents/ports/DesktopOpener.h"
#include "exchange/mail/MimeMessage.h"
#include "mainwindow/settings/SupportSummary.h"
#include "mainwindow/settings/SupportSummaryForm.h"

#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Checks the way from the database, the settings and the contact fields to the summary text, and
// from there to a mail with attachments. BuildSupportSummary produces the lines,
// SendSupportSummary gathers the attachments and passes them to a mail callback, and
// SendMailByOutlook writes an .eml file and hands it to the desktop opener. The tests supply their
// own callback, or this recorder as the opener, so that no mail program starts. The last test
// drives the form, which takes the same kind of callback.
class RecordingOpener final : public IDesktopOpener
{
public:
    void Open(const QString& fileName) override { opened << fileName; }
    QStringList opened;
};

// Installs the recording opener for the length of a test and works in the temporary folder
// prepared by the base class.
class SupportSummaryTest : public SettingsDbTest
{
protected:
    void SetUp() override
    {
        SettingsDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so it is asked
        // for here before any statement is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        previousOpener = SetDesktopOpener(&opener);
        // Applying a directory update records when it was applied; a schema
        // without that column yet gets it here.
        Exec(QStringLiteral("alter table s_update_log add column if not exists apply_date timestamp(3)"));
    }
    void TearDown() override
    {
        // The opener is a member and is destroyed after TearDown, so the program's pointer must be
        // off it by then.
        SetDesktopOpener(previousOpener);
        SettingsDbTest::TearDown();
    }

    // The same folder that the base class stores as TempDir.
    QString Temp() const { return m_dir.file(QStringLiteral("tmp")); }

    RecordingOpener opener;
    IDesktopOpener* previousOpener = nullptr;
};

// The own code leads to the organisation's short name through persons, the transport comes from
// the ExchangeMethod parameter, and the lines passed as second argument are taken over as they
// are. The contacts form the last four lines, in a fixed order.
TEST_F(SupportSummaryTest, TheSummaryLinesComeFromTheDatabaseAndTheSettings)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("MC0001200000"));
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('MC0001200000', 'ООО \"Ромашка\"')"));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    const TSupportContacts contacts{QStringLiteral("Иванов И.И."), QStringLiteral("+7 495 000"),
                                    QStringLiteral("it@example.ru"), QStringLiteral("не печатает")};
    QStringList lines = BuildSupportSummary(contacts, {QStringLiteral("<crypto>")});
    // value() gives an empty string where the index is out of range, so a short summary fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(lines.value(0), QStringLiteral("Собственный депозитарный код: MC0001200000"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Краткое наименование организации: ООО \"Ромашка\""));
    // No applied directory update: both dates end empty.
    EXPECT_TRUE(lines.contains(QStringLiteral("\tДата формирования: ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tДата выполнения: ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tИспользуемый транспорт: CommFolders (через папки)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<crypto>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Описание проблемы: не печатает")));
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{QStringLiteral("Контактная информация для связи с ИТ-специалистом Участника:"),
                           QStringLiteral("\tТелефон: +7 495 000"), QStringLiteral("\tE-mail: it@example.ru"),
                           QStringLiteral("\tФ.И.О.: Иванов И.И.")}));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("ВЛЕМ")));

    // Update 7 has to be chosen: 8 has the higher number but is not applied, and 6 is applied but
    // older, although it is inserted after 7. The first date is taken from create_date, the second
    // from apply_date.
    Exec(QStringLiteral("insert into s_update_log (update_number, user_id, applied, create_date, apply_date) values "
                        "(7, %1, 'Y', '2026-11-02 10:11:12', '2026-11-03 08:09:10'), "
                        "(6, %1, 'Y', '2026-10-02 10:11:12', '2026-10-03 08:09:10'), "
                        "(8, %1, 'N', '2026-12-02 10:11:12', null)")
             .arg(userId));
    lines = BuildSupportSummary(contacts, {});
    EXPECT_TRUE(lines.contains(QStringLiteral("\tДата формирования: 02.11.2026 10:11:12")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tДата выполнения: 03.11.2026 08:09:10")));
}

TEST_F(SupportSummaryTest, TheMailIsAnEmlFileHandedToTheDesktop)
{
    const QString attachment = m_dir.file(QStringLiteral("shot.png"));
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNG-bytes");
    // Closed before the mail is built, so that the bytes are on disk when the attachment is read.
    file.close();
    const QString eml = SendMailByOutlook({attachment}, QStringLiteral("support@kvb.example"),
                                          QStringLiteral("Сводная информация"), QStringLiteral("строка 1\nстрока 2"));
    // The returned path and the one opened must be the same, and the file is opened exactly once.
    EXPECT_EQ(opener.opened, QStringList{eml});
    EXPECT_TRUE(eml.endsWith(QStringLiteral(".eml")));
    EXPECT_EQ(QFileInfo(eml).absolutePath(), QFileInfo(Temp()).absoluteFilePath());
    QFile written(eml);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is parsed again as a MIME message, so the test depends on its content and not on
    // the way it is encoded.
    const TMimeMessage message(written.readAll());
    EXPECT_EQ(message.RecipientAddresses(), QStringList{QStringLiteral("support@kvb.example")});
    EXPECT_EQ(message.Subject(), QStringLiteral("Сводная информация"));
    // Mail text has CR LF line ends and may end in a line break; both are levelled out before the
    // comparison.
    EXPECT_EQ(message.BodyText().trimmed().remove('\r'), QStringLiteral("строка 1\nстрока 2"));
    ASSERT_EQ(message.AttachmentCount(), 1);
    EXPECT_EQ(message.AttachmentFileName(0), QStringLiteral("shot.png"));
    EXPECT_EQ(message.AttachmentContent(0), QByteArray("PNG-bytes"));
}

TEST_F(SupportSummaryTest, SendingAttachesTheLogScreenshotsAndParticipantsThenRemovesTheTemporaryFiles)
{
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, name, encrypted_type) values "
                        "('MC0000000001', 'Регистратор', 'CLS'), ('MC0000000002', 'Депозитарий', 'OPN')"));
    // Puts at least one line into the log file that is going to be attached.
    LogMsg(QStringLiteral("строка лога"));
    const QString shot = m_dir.file(QStringLiteral("error1.jpg"));
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("JPEG");
    file.close();
    ParamStore()->SetPBNS(QStringLiteral("SupportMailbox"), QStringLiteral("help@kvb.example"));

    QStringList names;
    QString recipient, subject, body, contragents;
    QStringList screenshotEntries;
    // The callback has to look into the attachments while it runs, because the screenshots'
    // archive and the participants' file are gone once SendSupportSummary returns.
    SendSupportSummary(QStringLiteral("сводка"), {shot},
                       [&](const QStringList& attachments, const QString& to, const QString& s, const QString& b) {
                           for (const QString& path : attachments) {
                               names << QFileInfo(path).fileName();
                               if (path.endsWith(QStringLiteral("contragents.txt"))) {
                                   QFile f(path);
                                   f.open(QIODevice::ReadOnly);
                                   contragents = QString::fromUtf8(f.readAll());
                               }
                               if (path.endsWith(QStringLiteral("ErrorScreenshots.zip"))) {
                                   TZipComponent zip;
                                   zip.SetArchiveFile(path);
                                   // ReadZip returns the number of entries and is called once, as
                                   // the start of the loop. The entry is expected under its bare
                                   // file name, without the folder of the screenshot.
                                   for (int i = 0, n = zip.ReadZip(); i < n; ++i)
                                       screenshotEntries << zip.FullName(i);
                               }
                           }
                           recipient = to;
                           subject = s;
                           body = b;
                           // Makes the mailing fail on purpose: the temporary files must be
                           // removed on this path too, and the exception must not reach the test.
                           throw Exception(QStringLiteral("почтовая программа недоступна"));
                       });
    // The order is fixed: log, screenshots, participants.
    EXPECT_EQ(names, (QStringList{QFileInfo(GetLogFile()->FileName()).fileName() + QStringLiteral(".zip"),
                                  QStringLiteral("ErrorScreenshots.zip"), QStringLiteral("contragents.txt")}));
    EXPECT_EQ(screenshotEntries, QStringList{QStringLiteral("error1.jpg")});
    // CLS gives the words for a closed envelope and OPN those for an open one; each participant
    // takes one line ending in CR LF.
    EXPECT_EQ(contragents, QStringLiteral("Закрытый конверт MC0000000001 Регистратор\r\n"
                                          "Открытый конверт MC0000000002 Депозитарий\r\n"));
    EXPECT_EQ(recipient, QStringLiteral("help@kvb.example"));
    EXPECT_EQ(subject, QStringLiteral("Сводная информация ПО \"Талв\" ###WG=135306##OT=4859##PR=18328###"));
    EXPECT_EQ(body, QStringLiteral("сводка"));
    EXPECT_FALSE(QFile::exists(QDir(Temp()).filePath(QStringLiteral("ErrorScreenshots.zip"))));
    EXPECT_FALSE(QFile::exists(QDir(Temp()).filePath(QStringLiteral("contragents.txt"))));

    // Without screenshots and participants the mail carries only the log.
    Exec(QStringLiteral("delete from tranzit_contragents"));
    // The callback only appends, so the names of the first mail have to go.
    names.clear();
    SendSupportSummary(QStringLiteral("сводка"), {},
                       [&](const QStringList& attachments, const QString&, const QString&, const QString&) {
                           for (const QString& path : attachments)
                               names << QFileInfo(path).fileName();
                       });
    EXPECT_EQ(names, QStringList{QFileInfo(GetLogFile()->FileName()).fileName() + QStringLiteral(".zip")});
}

TEST_F(SupportSummaryTest, AContactFieldIsStoredWhenLeftAndTheSummaryFollows)
{
    TTalvJointInfoForm form;
    // Supplies an empty list in place of the form's own source of crypto lines.
    form.CryptoLines = [] { return QStringList(); };
    form.edPhone->setText(QStringLiteral("+7 812 111"));
    QFocusEvent out(QEvent::FocusOut);
    // setText alone is no leaving of the field, so the event is sent by hand. sendEvent returns
    // after it has been handled, which is why the database can be read straight away.
    QCoreApplication::sendEvent(form.edPhone, &out);
    EXPECT_EQ(Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = "
                                    "'IT_SPEC_PHONE_NUMBER'"))
                  .toString(),
              QStringLiteral("+7 812 111"));
    EXPECT_TRUE(form.mmSummary->toPlainText().contains(QStringLiteral("\tТелефон: +7 812 111")));

    // Ten lines of problem need no scroll bar, eleven do.
    form.mmProblem->setPlainText(QStringList(10, QStringLiteral("x")).join('\n'));
    EXPECT_EQ(form.mmProblem->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    form.mmProblem->setPlainText(QStringList(11, QStringLiteral("x")).join('\n'));
    EXPECT_EQ(form.mmProblem->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The list shows the bare names, while Screenshots() returns the full paths. After the first
    // entry is removed, the path of two.jpg must remain, so names and paths have to stay in step.
    form.AddFiles({QStringLiteral("/tmp/a/one.png"), QStringLiteral("/tmp/b/two.jpg")});
    EXPECT_EQ(form.lvFiles->item(1)->text(), QStringLiteral("two.jpg"));
    form.lvFiles->item(0)->setSelected(true);
    form.RemoveSelectedFiles();
    EXPECT_EQ(form.Screenshots(), QStringList{QStringLiteral("/tmp/b/two.jpg")});

    // Sending without all contacts asks first; No sends nothing.
    bool mailed = false;
    form.Mailer = [&](const QStringList&, const QString&, const QString&, const QString&) { mailed = true; };
    // Prepared before the click because the question is asked and answered inside btSendClick.
    // Only the phone has been filled in at this point.
    messages.Answer(IDNO);
    form.btSendClick();
    EXPECT_FALSE(mailed);
    // The comparison covers the whole test, so the steps before the sending must not have brought
    // up a message either.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Отсутствует контактная информация. Продолжать?")});
}

} // namespace
