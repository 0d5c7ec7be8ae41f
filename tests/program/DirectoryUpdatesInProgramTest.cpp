// Directory updates and the online information through InstallProgram(), on a
// copy of the database the real chain makes: an update package received over
// the exchange folders is applied from the update list the receive run offers;
// the deponent's clients come from the tests' SOAP peer over the web channel.
#include "DepositoryPackages.h"
#include "KeyedProgramWalk.h"
#include "../mainwindow/MainWindowTestSupport.h"
#include "KeyProfileSupport.h"
#include "TestPki.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "core/startup/SchemaVersionCheck.h"
#include "coreui/DialogRunner.h"
#include "exchange/web/SoapHTTPRIO.h"
#include "exchange/web/WSUtils.h"
#include "mainwindow/dictupdate/ApplyUpdateForm.h"
#include "mainwindow/online/GetDepoClients.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>

#include "SoapPeerControl.h"
#include <zip.h>

namespace {

const QString kPassword_DirectoryUpdatesInProgramTest = QStringLiteral("ключ-1");
const QString kDepositoryKey_DirectoryUpdatesInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");
const QString kUpdateQuestion = QStringLiteral("Получено обновление справочников. Выполнить его сейчас ?");

// Every question is answered No but the one the test agrees to.
class UpdateMessages final : public RecordingMessageService
{
public:
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags, QObject* control) override
    {
        // The answer is set just before the base class handles the same question, so each question
        // gets its own and none is left for the next. Other kinds of message pass through without
        // one.
        if (kind == TMessageKind::YesNo)
            Answer(text == kUpdateQuestion ? IDYES : IDNO);
        return RecordingMessageService::ShowMessage(kind, caption, text, flags, control);
    }
};

// Run() starts the program and hands its main window to a scenario, while the runner from
// Dialogs() answers the dialogs that come up and updateMessages answers the questions. A test
// creates the runner first, then calls Run(), and afterwards checks Texts(), unexpected and the
// tables.
class DirectoryUpdatesInProgram : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that method, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kPassword_DirectoryUpdatesInProgramTest);
        // Ties the key that signs the packages to the depository's participant code. The key id
        // has to match the certificate's subject as the program spells it.
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')").arg(kDepositoryKey_DirectoryUpdatesInProgramTest));
        // The update list is the directory right's of the default group "Все справочники".
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, "
                            "s_groups g where g.group_name = 'Все справочники' and not exists (select 1 from "
                            "s_group_members m where m.user_id = u.user_id and m.group_id = g.group_id)"));
    }

    void TearDown() override
    {
        // The web service and the trusted certificates are reached through free and static
        // functions, not held by the fixture. They are put back here so that the settings of one
        // test do not reach the next.
        FreeThreadWebService();
        THTTPRIO::SetTrustedCertificates(QString());
        KeyedProgramWalk::TearDown();
    }

    // The walk with the test's message service.
    void Run(const std::function<void(TfrmMain&)>& scenario, const QStringList& arguments = {QStringLiteral("log")})
    {
        // In place for the whole start, not just the scenario, because the startup checks can show
        // messages too.
        ScopedMessageService scoped(updateMessages);
        TStartupOptions options;
        options.exeFileName = m_folder->exe();
        options.arguments = arguments;
        options.prepareDatabase = [](const QSqlDatabase& db) { return CreateInitialDatabase(db); };
        bool ran = false;
        // Takes the place of the program's main loop: the window lives only while the scenario
        // runs, and the returned 0 ends the run. The references it captures stay valid because
        // Run() of the startup returns before this method does.
        options.runMainWindow = [&] {
            ran = true;
            TProgramWindow program;
            program.window().show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&program.window()));
            QApplication::processEvents();
            // Messages shown up to here belong to the start. With two of them m_first is 2, and
            // Texts() begins at the third message, the scenario's first.
            m_first = int(updateMessages.Messages().size());
            scenario(program.window());
            return 0;
        };
        TZeltStartup(std::move(options)).Run();
        // If the start stopped before the main window, m_first is still 0 and the failure text
        // lists the startup messages, which tell the reason.
        ASSERT_TRUE(ran) << Texts().join(QLatin1Char('/')).toStdString();
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (size_t i = size_t(m_first); i < updateMessages.Messages().size(); ++i)
            texts << updateMessages.Messages()[i].text;
        return texts;
    }

    // The depository's package: the update with its detached signature by the
    // depository's key, zipped.
    void WriteUpdatePackage(const QString& package, const QByteArray& update)
    {
        WriteDepositoryPackage(package, {{QStringLiteral("update.xml"), update}}, false);
    }

    // Answers the key's password dialog and drives the windows the test opens; every other dialog is refused.
    std::unique_ptr<ScopedDialogRunner> Dialogs(const std::function<bool(QDialog&)>& windows)
    {
        // The runner answers dialogs only while the returned object lives, so the caller has to
        // keep it until Run() is over.
        return std::make_unique<ScopedDialogRunner>([this, windows](QDialog& dialog) {
            // The password dialog is known by its edit's name, whatever its class, and is accepted
            // without being passed to the test's callback.
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword_DirectoryUpdatesInProgramTest);
                return int(QDialog::Accepted);
            }
            // The callback returns true for a window it knows and has already driven. The dialog's
            // result is Rejected either way, so whatever the test wants done must happen through
            // the form's buttons inside the callback.
            if (!windows(dialog))
                unexpected << QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        });
    }

    // A request to the SOAP peer's control side.
    static void Control(const QString& url, const QString& ca, const QString& session, const QMap<QString, QByteArray>& settings)
    {
        ControlSoapPeer(url, ca, session, settings);
    }

    UpdateMessages updateMessages;
    QStringList unexpected;
    TempDir m_exchange;

private:
    int m_first = 0;
};

TEST_F(DirectoryUpdatesInProgram, AReceivedUpdateIsAppliedFromTheListTheReceiveRunOffers)
{
    // Gives the update a row to change. If ZZ already exists its name stays as it is, which does
    // no harm, since only the new name is checked.
    Exec(QStringLiteral("insert into countries (country_code, short_name) values ('ZZ', 'Прежняя') on conflict do nothing"));
    // The values of a record follow the order of field_defs: ZZ goes to country_code, marked as
    // the key, and the second value to short_name. The comments attribute holds the title that the
    // log is later expected to show.
    const QByteArray update =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><update><header><release_date>01.03.2026 09:00:00</release_date>"
        "</header><data_update><countries><table_name comments=\"Страны\">countries</table_name><field_defs>"
        "<field iskey=\"Y\">country_code</field><field>short_name</field></field_defs><table_record>"
        "<field_value>ZZ</field_value><field_value>Обновлённая</field_value></table_record></countries></data_update>"
        "</update>";
    QString log;
    QStringList shownStates;
    const auto runner = Dialogs([&](QDialog& dialog) {
        auto* form = qobject_cast<TApplyUpdateForm*>(&dialog);
        if (!form)
            return false;
        shownStates << dialog.windowTitle();
        // The update is applied within the click, so the log can be read on the next line, while
        // the form still exists.
        form->btnApply->click();
        log = form->mmLog->toPlainText();
        return true;
    });
    Run([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        // The folders are set before the package is written into "in", and both come before the
        // receive command, which has to find the package waiting there.
        SetExchangeFolders(m_exchange);
        WriteUpdatePackage(m_exchange.file(QStringLiteral("in/U0001.zip")), update);
        Trigger(window, "acReceiveDocs");
    });
    EXPECT_TRUE(Texts().contains(kUpdateQuestion)) << Texts().join('/').toStdString();
    // One entry means the list opened exactly once, offered by the receive run itself; the test
    // never triggers the command that opens it.
    EXPECT_EQ(shownStates, QStringList{QStringLiteral("Обновление справочников")}) << Texts().join('/').toStdString();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('/').toStdString();
    EXPECT_EQ(Column(QStringLiteral("select applied from s_update_log")), QStringLiteral("Y")) << log.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select short_name from countries where country_code = 'ZZ'")), QStringLiteral("Обновлённая"));
    EXPECT_TRUE(log.contains(QStringLiteral("Обновление «Страны»"))) << log.toStdString();
}

TEST_F(DirectoryUpdatesInProgram, TheDeponentsClientsComeFromTheWebServiceOverTheWebChannelOnly)
{
    const QString url = qEnvironmentVariable("ZELT_TEST_SOAP_URL");
    const QString ca = qEnvironmentVariable("ZELT_TEST_SOAP_CA");
    if (url.isEmpty()) {
        // Without a peer the test is skipped, unless the environment demands one by setting the
        // variable to 1; then the missing peer is a failure and cannot pass unnoticed.
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_SOAP") == 1)
            FAIL() << "no SOAP peer: run the suite through ./test";
        GTEST_SKIP() << "no SOAP peer (run the suite through ./test)";
    }
    // Twelve hex digits of a fresh UUID keep this run's settings on the peer apart from those of
    // other runs. The same name goes into the service address below.
    const QString session = QStringLiteral("clients-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    Control(url, ca, session,
            {{QStringLiteral("data"), QStringLiteral("<depoClntDtls><depoClntDtls><kvbCode>CL0000000001</kvbCode>"
                                                     "<name>Клиент</name><prsnTp>1</prsnTp><cntry>RU</cntry>"
                                                     "<regDt>2020-05-01</regDt></depoClntDtls></depoClntDtls>")
                                          .toUtf8()},
             {QStringLiteral("lastPage"), "Y"}});
    int windows = 0;
    const auto runner = Dialogs([&](QDialog& dialog) {
        auto* form = qobject_cast<TfrmGetDepoClients*>(&dialog);
        if (!form)
            return false;
        ++windows;
        form->btnGetData->click();
        return true;
    });
    Run([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("MC0000100000"));
        // The command is triggered twice. With the folders as the exchange method it must only
        // show a message; then the method, address and certificates are switched and the same
        // command must open the window.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        Trigger(window, "acGetDepoClients");
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
        // The session in the path leads the program's requests to the answers prepared for it
        // above.
        ParamStore()->SetPBNS(QStringLiteral("WS_URL"), url + QStringLiteral("/s/") + session);
        // Set before the second command, so that the connection to the peer is checked against the
        // tests' own authority.
        THTTPRIO::SetTrustedCertificates(ca);
        Trigger(window, "acGetDepoClients");
    });
    // value(0) gives an empty string when there were no messages, so a missing warning fails the
    // comparison and does not crash.
    EXPECT_EQ(Texts().value(0), QStringLiteral("Параметр Web-канал должен быть установлен."));
    EXPECT_EQ(windows, 1) << "the window opens over the web channel only";
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('/').toStdString();
    // The row is traced from the peer's answer: kvbCode becomes code, name becomes short_name, and
    // prsnTp 1 is stored as LEGL. The request date varies, so only its presence is compared.
    EXPECT_EQ(Column(QStringLiteral("select code || '|' || short_name || '|' || f_or_p || '|' || (request_date is not null) "
                                    "from deponent_clients")),
              QStringLiteral("CL0000000001|Клиент|LEGL|true"))
        << Texts().join('/').toStdString();
}

// An update file named at start ("du") is applied by the schema check, before
// the main window opens, for a user who may edit the directories only.
class DirectoryUpdateAtStart : public MainWindowDbTest
{
};

TEST_F(DirectoryUpdateAtStart, IsAppliedForAUserWhoMayEditTheDirectories)
{
    InstallProgram();
    // The program's widget boxes give way to the test's answers again.
    ScopedMessageService answers(messages);
    const QString file = m_dir.file(QStringLiteral("start-update.xml"));
    {
        // The inner block closes the file, which flushes it to disk before the schema check reads
        // it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<update><header><release_date>01.03.2026</release_date></header><data_update><c>"
                  "<table_name comments=\"Страны\">countries</table_name><field_defs><field iskey=\"Y\">"
                  "country_code</field><field>short_name</field></field_defs><table_record><field_value>ZZ"
                  "</field_value><field_value>При старте</field_value></table_record></c></data_update></update>");
    }
    Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select %1, group_id from s_groups "
                        "where group_name = 'Все разрешения'")
             .arg(userId));
    // The order matters: the second case takes the permission away and nothing gives it back, so
    // the permitted case has to run first.
    const struct {
        bool mayEdit;
        const char* name;
        const char* warning;
    } cases[] = {
        {true, "При старте", ""},
        {false, "Прежняя", "У вас нет прав для выполнения этой операции."},
    };
    for (const auto& c : cases) {
        // Puts the old name back, so that the second case cannot pass or fail on what the first
        // one wrote.
        Exec(QStringLiteral("delete from countries where country_code = 'ZZ'; delete from s_update_dtl; "
                            "insert into countries (country_code, short_name) values ('ZZ', 'Прежняя')"));
        // Removes the permission from every user and group that holds it, since this user gets it
        // through a group.
        if (!c.mayEdit)
            Exec(QStringLiteral("delete from s_perm_items i using s_permissions p where i.permission_id = p.rec_id "
                                "and p.code = 'EDITDIRECTORY'"));
        // The recorder keeps the messages of both cases, so each case reads only from its own
        // starting point.
        const size_t before = messages.Messages().size();
        TSchemaCheckEnvironment environment;
        environment.Arguments = {QStringLiteral("du"), file};
        environment.LibraryFolder = m_dir.path();
        environment.UpdateLibraryFileName = QStringLiteral("libKestrin.so");
        environment.KvbLibraryFileName = QStringLiteral("libupdateKVB.so");
        // True in both cases: an update refused for lack of rights does not stop the program from
        // starting.
        EXPECT_TRUE(CheckSchemaVersion(environment)) << c.name;
        EXPECT_EQ(Column(QStringLiteral("select short_name from countries where country_code = 'ZZ'")),
                  QString::fromUtf8(c.name));
        QStringList shown;
        for (size_t i = before; i < messages.Messages().size(); ++i)
            shown << messages.Messages()[i].text;
        // contains() on the list compares whole messages, so the refused case needs the warning
        // word for word.
        EXPECT_EQ(shown.contains(QString::fromUtf8(c.warning)), *c.warning != 0) << shown.join('/').toStdString();
        // An update applied at start leaves no row in s_update_log, unlike one applied from the
        // list, which is marked there as applied.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_update_log")).toInt(), 0) << "no bookkeeping";
    }
}

} // namespace
