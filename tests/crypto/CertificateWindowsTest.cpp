// Choosing certificates: the filters of the certificate list window, the
// window itself through its selection operations, the LDAP directory's rows
// and frame, and the LDAP status window, over the real provider with the test
// PKI in the local store and the test LDAP directory.
#include "WrapperTestSupport.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "crypto/LDAPDictionaries.h"
#include "crypto/VcertWrapper.h"
#include "crypto/windows/CertListModels.h"
#include "crypto/windows/CertificateFilters.h"
#include "crypto/windows/LdapCertList.h"
#include "crypto/windows/LdapPingStatusForm.h"
#include "crypto/windows/RovuriroCertList.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <map>

#include <gtest/gtest.h>

namespace {

// Drives the certificate selection windows without a user: a test writes settings and directories,
// opens a session on a TVcertWrapper, and installs a dialog runner that plays the user when the
// window opens. The runner records what the window shows and returns the dialog's answer, and the
// test then compares the keys handed back. Directory rows, the directory frame and the status
// window are also tested directly. Settings have to be in place before the filters, directory
// lists or windows that read them are created.
const QString kStore = QStringLiteral("\\Software\\Rovuriro\\xpki\\store");
// Separates subjects both in the CertificatesForShow setting and in the keys a selection returns.
const QString kCrLf = QStringLiteral("\r\n");

// Records the LDAP directory at the address as the only one of the kind.
void ConfigureDirectory(const QString& address)
{
    // One directory under subkey 0 goes with a count of 0, not 1; the tests below then find it as
    // DictionaryAt(0).
    SetRegistryValue(kStore, QStringLiteral("count"), 0);
    SetRegistryValue(kStore + QStringLiteral("\\0"), QStringLiteral("name"), address);
}

// The participant's p2001 certificate issued again by its CA with a private
// key whose period has ended: the same subject, one valid and one not.
QByteArray RenewedWithEndedPrivateKey(const TempDir& dir)
{
    const TestPki& pki = TestPki::instance();
    // Fourteen digits and a Z make 15 characters, which is the length byte written before each
    // stamp below.
    auto stamp = [](const QDateTime& t) {
        return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + 'Z';
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The private key period in DER: tag 0x80 for its start 300 days ago and tag 0x81 for its end
    // two days ago. Each part is tag, length and 15 characters, so the whole is 17 + 17 = 34
    // bytes.
    QByteArray inner = QByteArray(1, char(0x80)) + char(15) + stamp(now.addDays(-300)) + char(0x81) + char(15) +
                       stamp(now.addDays(-2));
    // Wraps the two stamps in a SEQUENCE. A single length byte is enough for 34, since the short
    // form reaches up to 127.
    const QByteArray period = QByteArray(1, char(0x30)) + char(inner.size()) + inner;
    const QString ext = dir.write(QStringLiteral("renewed.ext"),
                                  "[ext]\nsubjectKeyIdentifier=hash\nbasicConstraints=CA:false\n"
                                  "keyUsage=critical,digitalSignature,keyEncipherment,dataEncipherment\n"
                                  "2.5.29.16=DER:" + period.toHex().toUpper() + "\n");
    const QString csr = dir.file(QStringLiteral("renewed.csr"));
    // The request uses the participant's own key and the same subject parts in the same order. A
    // different order would give another subject text, and the directory test could no longer fold
    // the two certificates into one row.
    TestPki::openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-utf8"), QStringLiteral("-key"),
                      pki.key(QStringLiteral("p2001")), QStringLiteral("-subj"),
                      QStringLiteral("/C=RU/O=ООО Участник/SN=Иванов/GN=Иван Иванович/CN=Иванов Иван Иванович"),
                      QStringLiteral("-config"), dir.write(QStringLiteral("req.cnf"), "[req]\ndistinguished_name=dn\n[dn]\n"),
                      QStringLiteral("-out"), csr});
    // The certificate itself runs for 730 days from now, so just its private key period has ended.
    // With no output file named, openssl writes the DER to its standard output, which is the value
    // returned.
    return TestPki::openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                             QStringLiteral("-CA"), pki.cert(QStringLiteral("root2001")), QStringLiteral("-CAkey"),
                             pki.key(QStringLiteral("root2001")), QStringLiteral("-set_serial"), QStringLiteral("77001"),
                             QStringLiteral("-days"), QStringLiteral("730"), QStringLiteral("-extfile"), ext,
                             QStringLiteral("-extensions"), QStringLiteral("ext"), QStringLiteral("-outform"),
                             QStringLiteral("DER")});
}

// Gives a test its own settings store and log file in the temporary folder, a recorder in place of
// message boxes, and helpers to open a session and read the list window. The wrapper starts empty:
// a test calls OpenSession or sets up a remote session itself before it selects certificates.
class CertificateWindows : public WrapperFixture
{
protected:
    void SetUp() override
    {
        // The parameter store and the log file belong to the whole program, so a test replaces
        // them with files of its own folder.
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
    }
    void TearDown() override
    {
        // Both are let go here so that the next test does not go on with files of this test's
        // folder.
        FreeLogFile();
        SetParamStore(nullptr);
    }

    QString LogText() const { return QString::fromUtf8(ReadAll(dir.file(QStringLiteral("zelt.log")))); }

    // A session whose local store holds the root, the participant, the second
    // participant and the key whose private period has ended.
    void OpenSession()
    {
        AddProfile(QStringLiteral("rovuriro"), QStringLiteral("Основной"), {QStringLiteral("p2001")},
                   {QStringLiteral("root2001"), QStringLiteral("p2001"), QStringLiteral("second"),
                    QStringLiteral("expiredkey")});
        // The profile is looked up by name, so it has to be added first.
        wrapper = std::make_unique<TVcertWrapper>();
        wrapper->InitializeWithProfile(QStringLiteral("Основной"), false);
    }

    // Works out a certificate's subject once per name and keeps it, since the tests ask for the
    // same few names repeatedly.
    QString Subject(const QString& name)
    {
        auto found = m_subjects.find(name);
        if (found == m_subjects.end())
            found = m_subjects.emplace(name, SubjectOf(name)).first;
        return found->second;
    }

    // Valid just between SetUp and TearDown, while a store is set.
    TParamStore& Params() { return *ParamStore(); }

    // The subjects the window lists, in the order shown.
    static QStringList Rows(const TfrmRovuriroCertList& window)
    {
        QStringList rows;
        // Reads the top-level items of the first column, so the result reflects the filters as
        // they stand at the moment of the call.
        for (int i = 0; i < window.tlCertList->topLevelItemCount(); ++i)
            rows << window.tlCertList->topLevelItem(i)->text(0);
        return rows;
    }

    // Finds a row by its exact subject in the first column. The result is null when the subject is
    // not listed, so a scenario that uses it directly relies on the row being shown.
    static QTreeWidgetItem* RowOf(const TfrmRovuriroCertList& window, const QString& subject)
    {
        const QList<QTreeWidgetItem*> found = window.tlCertList->findItems(subject, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Runs the window's scenario when it is shown, answering what it returns.
    static ScopedDialogRunner OnWindow(std::function<int(TfrmRovuriroCertList&)> scenario)
    {
        // The caller keeps the returned runner in a local variable for as long as windows may
        // open. The scenario is moved into the lambda, but what it captures by reference stays
        // with the test and must outlive the runner.
        return ScopedDialogRunner([scenario = std::move(scenario)](QDialog& dialog) {
            auto* window = dynamic_cast<TfrmRovuriroCertList*>(&dialog);
            // An unexpected dialog is reported as a failure and rejected, so the selection under
            // test still returns.
            if (window == nullptr) {
                ADD_FAILURE() << "not the certificate list window";
                return int(QDialog::Rejected);
            }
            return scenario(*window);
        });
    }

    RecordingMessageService messages;
    // Built from messages, so it must be declared after it; members are destroyed in reverse order
    // and the recorder outlives its installation.
    ScopedMessageService installedMessages{messages};
    std::unique_ptr<TVcertWrapper> wrapper;

private:
    // Subjects already worked out, by certificate name.
    std::map<QString, QString> m_subjects;
};

// One row of the filter table: the two switches, the subjects set before the filters are created,
// the certificate asked about and the expected answer.
struct FilterCase {
    bool onlyValid;     // ShowOnlyValidCerts
    bool onlyThese;     // ShowOnlyTheseCerts
    const char* these;  // CertificatesForShow at creation: certificate names, "lower:" for their subjects in lower case
    const char* cert;
    bool accepted;
};

TEST_F(CertificateWindows, FiltersAcceptAsTheirSwitchesAndSubjectsSay)
{
    OpenSession();
    // A second provider, opened just to decode the certificates that are handed to the filters;
    // the filters themselves work with the fixture's wrapper.
    const std::unique_ptr<TRovuriroCryptoProvider> cp = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")});
    std::map<QString, TRovuriroCertificatePtr> decoded;
    // Decodes a certificate on first request. The map keeps it alive, so the plain pointer
    // returned stays valid until the test ends.
    auto certificate = [&](const QString& name) -> const TRovuriroCertificate* {
        auto found = decoded.find(name);
        if (found == decoded.end())
            found = decoded.emplace(name, PkiCertificate(*cp, name)).first;
        return found->second.get();
    };
    // For example, with "p2001 dep1" set and the second switch on, p2001 passes and second does
    // not. The "lower:" case shows that subjects are compared with regard to case. In the case
    // with both switches on, expiredkey matches its subject but is still refused, because both
    // filters have to accept.
    const FilterCase cases[] = {
        {true, false, "", "expiredkey", false},
        {false, false, "", "expiredkey", true},
        {true, false, "", "p2001", true},
        {false, true, "p2001 dep1", "p2001", true},
        {false, true, "p2001 dep1", "second", false},
        {false, true, "lower:p2001", "p2001", false},
        {true, true, "expiredkey", "expiredkey", false},
        // Switched off, a filter accepts everything.
        {false, false, "p2001", "second", true},
        // Without subjects at creation there is no second filter to switch on.
        {false, true, "", "second", true},
    };
    for (const FilterCase& c : cases) {
        QStringList these;
        QString list = QString::fromUtf8(c.these);
        // The prefix is looked for before the loop, because remove() takes it out of the list in
        // place.
        const bool lower = list.startsWith(QStringLiteral("lower:"));
        for (const QString& name : list.remove(QStringLiteral("lower:")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            these << (lower ? Subject(name).toLower() : Subject(name));
        // Written before the collection is made: whether there is a second filter is decided by
        // the subjects present at its creation.
        Params().SetPBNS(QStringLiteral("CertificatesForShow"), these.join(kCrLf));
        Params().SetPBNB(QStringLiteral("ShowOnlyValidCerts"), c.onlyValid);
        Params().SetPBNB(QStringLiteral("ShowOnlyTheseCerts"), c.onlyThese);
        TCertificateFilterCollection filters(wrapper.get());
        const TRovuriroCertificate* cert = certificate(QString::fromUtf8(c.cert));
        ASSERT_NE(cert, nullptr) << c.cert;
        // The validity filter is there in each case, and the subjects filter joins it when there
        // are subjects, hence 1 or 2.
        EXPECT_EQ(filters.Count(), these.isEmpty() ? 1 : 2) << c.these;
        EXPECT_EQ(filters.Accept(cert), c.accepted) << c.cert << " / " << c.these << " / " << c.onlyValid << c.onlyThese;
    }
    // Subjects given after creation do not add the filter.
    Params().SetPBNS(QStringLiteral("CertificatesForShow"), QString());
    TCertificateFilterCollection filters(wrapper.get());
    Params().SetPBNS(QStringLiteral("CertificatesForShow"), Subject(QStringLiteral("p2001")));
    // The second switch is still on from the last case, and the subjects now name p2001 alone. The
    // other certificate passes all the same, since this collection was made while the setting was
    // empty.
    EXPECT_TRUE(filters.Accept(certificate(QStringLiteral("second"))));
    // Every certificate asked about is logged.
    EXPECT_TRUE(LogText().contains(QStringLiteral("CertFilter: %1/GOST R 34.10-2001").arg(Subject(QStringLiteral("second")))))
        << LogText().toStdString();
}

TEST_F(CertificateWindows, TheParticipantsBoxIsTickedAtEveryOpeningWhileItsSubjectsAreSet)
{
    OpenSession();
    Params().SetPBNS(QStringLiteral("CertificatesForShow"), Subject(QStringLiteral("p2001")));
    struct Seen {
        bool shown;
        bool ticked;
        QStringList rows;
        QStringList rowsUnticked;
    };
    std::vector<Seen> seen;
    // Takes the state as the window opens, then unticks the box and reads the rows again. The
    // order matters, because unticking changes the list at once.
    auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
        Seen s{!window.cbxShowOnlyTheseCerts->isHidden(), window.cbxShowOnlyTheseCerts->isChecked(), Rows(window), {}};
        window.cbxShowOnlyTheseCerts->setChecked(false);
        s.rowsUnticked = Rows(window);
        seen.push_back(s);
        return int(QDialog::Rejected);
    });
    QString keys;
    // The second opening is the point of the test: the box was unticked in the first one, yet it
    // must come up ticked again.
    for (int opening = 0; opening < 2; ++opening)
        EXPECT_FALSE(SelectCerts(*wrapper, QStringLiteral("Ключи участника"), keys, true, false));
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.shown);
        EXPECT_TRUE(s.ticked);
        EXPECT_EQ(s.rows, QStringList({Subject(QStringLiteral("p2001"))}));
        EXPECT_TRUE(s.rowsUnticked.contains(Subject(QStringLiteral("second"))));
    }
    // The unticking did reach the setting, so the tick at the next opening comes from the subjects
    // and not from a remembered value.
    EXPECT_FALSE(Params().GetPBNB(QStringLiteral("ShowOnlyTheseCerts")));

    // Without the subjects the box stays hidden and the list is whole.
    Params().SetPBNS(QStringLiteral("CertificatesForShow"), QString());
    // The switch is set on purpose: without subjects it must neither show the box nor shorten the
    // list.
    Params().SetPBNB(QStringLiteral("ShowOnlyTheseCerts"), true);
    seen.clear();
    SelectCerts(*wrapper, QStringLiteral("Ключи"), keys, true, false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].shown);
    EXPECT_TRUE(seen[0].rows.contains(Subject(QStringLiteral("second"))));
}

// Through the crypto server the list is the directory's whole, expired keys
// included: the setting decides whether they are shown.
TEST_F(CertificateWindows, OnlyValidCertificatesFollowTheSetting)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    const QString subtree = peer->makeSubtree(QStringLiteral("server-list"));
    // One valid and one expired certificate, so the switch has something to leave out.
    peer->addCertificates(subtree, {PkiDer(QStringLiteral("second")), PkiDer(QStringLiteral("expiredkey"))});
    const QString server = QStringLiteral("10.0.0.21[4400]");
    pki.makeServer(server, dir.file(QStringLiteral("server")), {QStringLiteral("p2001")}, QStringLiteral("пароль"));
    TCryptoServerParams params;
    params.SetServerAddress(server);
    params.SetCryptoAPIType(pkiRovuriro);
    // The subject must be that of the certificate the server was made with, p2001.
    params.SetOwnSubject(Subject(QStringLiteral("p2001")));
    params.SetPassword(QStringLiteral("пароль"));
    wrapper = std::make_unique<TVcertWrapper>();
    wrapper->InitializeRemote(&params);
    // Makes sure the session really goes through the server; a local session would take its list
    // from the local store.
    ASSERT_TRUE(wrapper->UseServer());
    wrapper->SetLDAPPath(peer->url(subtree));
    for (bool onlyValid : {true, false}) {
        Params().SetPBNB(QStringLiteral("ShowOnlyValidCerts"), onlyValid);
        QStringList rows;
        // Starts as the opposite of the expected value, so the check below fails if the window
        // never opens.
        bool ticked = !onlyValid;
        auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
            rows = Rows(window);
            ticked = window.cbxShowOnlyValidCerts->isChecked();
            return int(QDialog::Rejected);
        });
        QString keys;
        SelectRecipientCerts(*wrapper, keys);
        EXPECT_EQ(ticked, onlyValid);
        // The expired certificate is listed exactly when the switch is off; the valid one is
        // listed in both passes.
        EXPECT_EQ(rows.contains(Subject(QStringLiteral("expiredkey"))), !onlyValid) << onlyValid;
        EXPECT_TRUE(rows.contains(Subject(QStringLiteral("second"))));
    }
}

TEST_F(CertificateWindows, RecipientsAreTheSelectedRowsAndOkWantsASelection)
{
    OpenSession();
    QString caption;
    QStringList headers;
    QStringList pages;
    // Each flag starts as the opposite of what is expected, so a scenario that did not run cannot
    // pass the checks.
    bool okBefore = true, okAfter = false, closeShown = true, encryptionPageShown = true;
    const QString second = Subject(QStringLiteral("second"));
    const QString own = Subject(QStringLiteral("p2001"));
    auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
        caption = window.windowTitle();
        // Column titles and page titles are collected here and compared after the window has
        // closed, when the window itself may no longer be used.
        for (int i = 0; i < window.tlCertList->columnCount(); ++i)
            headers << window.tlCertList->headerItem()->text(i);
        for (int i = 0; i < window.pcVerbaKeys->count(); ++i)
            pages << window.pcVerbaKeys->tabText(i);
        // The encryption page is hidden but not removed, so it still counts as a page and its
        // title appears in the list.
        encryptionPageShown = window.pcVerbaKeys->isTabVisible(1);
        closeShown = !window.btnClose->isHidden();
        // Read before a row is selected; the same button is read again after the two selections to
        // see it enabled.
        okBefore = window.btnOK->isEnabled();
        RowOf(window, second)->setSelected(true);
        RowOf(window, own)->setSelected(true);
        okAfter = window.btnOK->isEnabled();
        return int(QDialog::Accepted);
    });
    // An earlier value, to show that the selection replaces the keys and does not add to them.
    QString keys = QStringLiteral("прежние");
    EXPECT_TRUE(SelectRecipientCerts(*wrapper, keys));
    EXPECT_EQ(keys, second + kCrLf + own);
    EXPECT_EQ(caption, QStringLiteral("Выберите сертификаты получателей"));
    EXPECT_EQ(headers, QStringList({QStringLiteral("Идентификатор владельца"), QStringLiteral("Фамилия И.О."),
                                    QStringLiteral("Алгоритм")}));
    EXPECT_EQ(pages, QStringList({QStringLiteral("  Список сертификатов  "), QStringLiteral(" Ключи шифрования ")}));
    EXPECT_FALSE(encryptionPageShown);
    EXPECT_FALSE(closeShown);
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
}

TEST_F(CertificateWindows, ASingleChoiceIsTheFocusedRowAndCancelChoosesNothing)
{
    OpenSession();
    const QString second = Subject(QStringLiteral("second"));
    struct Case {
        bool focus;
        int answer;
        bool chosen;
        QString keys;
    };
    // Accepting with the focus on a row returns its subject. Accepting without a focused row
    // counts as no choice, just as cancelling does, and both leave the keys empty.
    const Case cases[] = {
        {true, QDialog::Accepted, true, second},
        {false, QDialog::Accepted, false, QString()},
        {true, QDialog::Rejected, false, QString()},
    };
    for (const Case& c : cases) {
        bool single = false;
        auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
            single = window.tlCertList->selectionMode() == QAbstractItemView::SingleSelection;
            // A null item takes the focus away, which stands for a user who has not gone to a row.
            window.tlCertList->setCurrentItem(c.focus ? RowOf(window, second) : nullptr);
            return c.answer;
        });
        // Set anew for each case, so an empty result proves that the old keys were cleared.
        QString keys = QStringLiteral("прежние");
        EXPECT_EQ(SelectCerts(*wrapper, QStringLiteral("Свой ключ"), keys, false, false), c.chosen);
        EXPECT_EQ(keys, c.keys);
        EXPECT_TRUE(single);
    }

    // The depository's keys: several, under their own caption.
    QString caption;
    bool several = false;
    auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
        caption = window.windowTitle();
        several = window.tlCertList->selectionMode() == QAbstractItemView::ExtendedSelection;
        return int(QDialog::Rejected);
    });
    QString keys = QStringLiteral("прежние");
    EXPECT_FALSE(SelectKVBCerts(*wrapper, keys));
    // Cancelling empties the keys here too.
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(caption, QStringLiteral("Укажите все сертификаты ключей КВБ"));
    EXPECT_TRUE(several);
}

TEST_F(CertificateWindows, AnLdapPageWithoutItsDirectoryIsReplacedByAWarning)
{
    struct Case {
        const char* configured; // the directory of the settings store ("" none)
        const char* path;       // the wrapper's LDAP path
        const char* warning;
    };
    // The first path is configured, but its directory does not answer. The second is not among the
    // configured directories, so the warning speaks of the settings and not of the connection.
    const Case cases[] = {
        {"ldap://127.0.0.1:1/o=none", "ldap://127.0.0.1:1/o=none",
         "Сетевой справочник по адресу «ldap://127.0.0.1:1/o=none» недоступен"},
        {"ldap://127.0.0.1:1/o=none", "ldap://127.0.0.1:1/o=other",
         "Сетевой справочник по адресу «ldap://127.0.0.1:1/o=other» не найден среди настроенных в ПО Справочник "
         "сертификатов"},
    };
    // Both cases have the same configured directory, so it is recorded once, before the session
    // opens.
    ConfigureDirectory(QString::fromUtf8(cases[0].configured));
    OpenSession();
    for (const Case& c : cases) {
        wrapper->SetLDAPPath(QString::fromUtf8(c.path));
        // No window can have -1 pages, so the value shows whether the scenario ran.
        int pages = -1;
        auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
            pages = window.pcVerbaKeys->count();
            return int(QDialog::Rejected);
        });
        const size_t before = messages.Messages().size();
        QString keys;
        SelectCerts(*wrapper, QStringLiteral("Ключи"), keys, true, true);
        // Two pages are the certificate list and the hidden encryption page; the directory's page
        // would be the third.
        EXPECT_EQ(pages, 2);
        // Exactly one new message per opening; the count taken before keeps the first case's
        // warning out of the second.
        ASSERT_EQ(messages.Messages().size(), before + 1);
        EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);
        EXPECT_EQ(messages.Messages().back().text, QString::fromUtf8(c.warning));
    }
}

TEST_F(CertificateWindows, TheDirectoryPageListsItsCertificatesAndOkThereTakesItsChoice)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    const QString subtree = peer->makeSubtree(QStringLiteral("choice"));
    peer->addCertificates(subtree, {PkiDer(QStringLiteral("second")), PkiDer(QStringLiteral("dep1"))});
    ConfigureDirectory(peer->url(subtree));
    OpenSession();
    wrapper->SetLDAPPath(peer->url(subtree));
    // Loads the directory's list before the window opens. The search count taken next is the mark
    // against which a further reading would show.
    wrapper->ActiveLdapCertList()->ReadCertList(false);
    const int searches = peer->searchResults(subtree).size();
    QString pageTitle;
    QStringList rows;
    QString address;
    auto runner = OnWindow([&](TfrmRovuriroCertList& window) {
        // Without the directory's page, widget(2) would be null and the scenario would fail on it,
        // so it rejects instead and the checks after the call report the failure.
        if (window.pcVerbaKeys->count() != 3)
            return int(QDialog::Rejected);
        pageTitle = window.pcVerbaKeys->tabText(2);
        // OK takes the choice from the page in front, so the directory's page is brought up before
        // a row is selected.
        window.pcVerbaKeys->setCurrentIndex(2);
        auto* frame = dynamic_cast<TLdapCertList*>(window.pcVerbaKeys->widget(2));
        address = frame->mmAddress->text();
        QAbstractItemModel* model = frame->grdCertList->model();
        for (int i = 0; i < model->rowCount(); ++i)
            rows << model->index(i, 0).data().toString();
        frame->grdCertList->selectRow(1);
        // Accepts just when the button could really be pressed; a disabled OK ends in a rejection
        // and fails the test.
        return int(window.btnOK->isEnabled() ? QDialog::Accepted : QDialog::Rejected);
    });
    QString keys;
    EXPECT_TRUE(SelectCerts(*wrapper, QStringLiteral("Ключи"), keys, false, true));
    EXPECT_EQ(pageTitle, QStringLiteral("Сетевой справочник"));
    EXPECT_EQ(address, peer->url(subtree));
    // Loaded already: the page shows the list without reading the directory again.
    EXPECT_EQ(peer->searchResults(subtree).size(), searches);
    ASSERT_EQ(rows.size(), 2);
    // The choice is row 1, the one selected in the frame, and not the first row, which could also
    // come from a default.
    EXPECT_EQ(keys, rows[1]);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(CertificateWindows, ADirectorysSubjectIsOneRowValidWhenAnyOfItsCertificatesIs)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    OpenSession();
    // Shares its subject with the participant's p2001 certificate, so three certificates carry two
    // subjects.
    const QByteArray renewed = RenewedWithEndedPrivateKey(dir);
    const QByteArray own = PkiDer(QStringLiteral("p2001"));
    const QByteArray ended = PkiDer(QStringLiteral("expiredkey"));
    const QString ivanov = Subject(QStringLiteral("p2001"));
    const QString sidorov = Subject(QStringLiteral("expiredkey"));
    // The certificates are added in both orders, so that the outcome cannot depend on whether the
    // valid or the ended one of a subject is met first.
    for (const QList<QByteArray>& order : {QList<QByteArray>{renewed, own, ended}, QList<QByteArray>{ended, own, renewed}}) {
        const QString subtree = peer->makeSubtree(QStringLiteral("fold"));
        peer->addCertificates(subtree, order);
        TLDAPDictionaries directories;
        ConfigureDirectory(peer->url(subtree));
        // Reads the directories from the settings, so it has to follow ConfigureDirectory;
        // DictionaryAt(0) is then the one just recorded.
        directories.ReadValues();
        TLDAPDictionaryCertList list(directories.DictionaryAt(0), wrapper.get());

        TLdapCertRows rows;
        EXPECT_FALSE(rows.Active());
        rows.Fill(list, false);
        // Three certificates give two rows: the renewed one and the participant's own are folded
        // together.
        ASSERT_EQ(rows.rowCount(), 2);
        // The participant is in row 0 in both passes, even in the one where the expired
        // certificate of the other subject was added first.
        EXPECT_EQ(rows.Row(0).name, ivanov);
        // One valid certificate is enough for Y, although the renewed one with the same subject
        // has ended.
        EXPECT_EQ(rows.Row(0).not_expired, QStringLiteral("Y"));
        EXPECT_EQ(rows.Row(0).surname, QStringLiteral("Иванов Иван Иванович"));
        EXPECT_EQ(rows.Row(1).name, sidorov);
        // This subject has a single certificate, and its private key period is over.
        EXPECT_EQ(rows.Row(1).not_expired, QStringLiteral("N"));
        EXPECT_FALSE(rows.Row(1).keyid.isEmpty());

        TLdapCertFilter shown;
        // The filter sits on top of the rows and changes what is shown, not the rows themselves.
        shown.setSourceModel(&rows);
        EXPECT_EQ(shown.rowCount(), 2);
        shown.SetNotExpired(true);
        ASSERT_EQ(shown.rowCount(), 1);
        EXPECT_EQ(shown.index(0, 0).data().toString(), ivanov);
        // Validity filtering has to be off before the search by text, since the subject looked for
        // is the expired one.
        shown.SetNotExpired(false);
        shown.SetText(QStringLiteral("сидоров"));
        ASSERT_EQ(shown.rowCount(), 1);
        EXPECT_EQ(shown.index(0, 0).data().toString(), sidorov);
    }
}

TEST_F(CertificateWindows, KeysAreTheSelectedSubjectsOrTheFocusedOne)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    OpenSession();
    const QString subtree = peer->makeSubtree(QStringLiteral("keys"));
    peer->addCertificates(subtree, {PkiDer(QStringLiteral("second")), PkiDer(QStringLiteral("dep1")),
                                    PkiDer(QStringLiteral("dep2"))});
    ConfigureDirectory(peer->url(subtree));
    TLDAPDictionaries directories;
    directories.ReadValues();
    TLDAPDictionaryCertList list(directories.DictionaryAt(0), wrapper.get());
    TLdapCertRows rows;
    // With no rows and no focus, the result is an empty text.
    EXPECT_EQ(LdapCertKeys(rows, {}, -1, true), QString());
    rows.Fill(list, false);
    const QString a = rows.Row(0).name, b = rows.Row(1).name, c = rows.Row(2).name;
    // With several allowed, the selected rows count and the focus on row 1 is ignored. They come
    // in the order given, so {2, 0} yields row 2 and then row 0.
    EXPECT_EQ(LdapCertKeys(rows, {2, 0}, 1, true), c + kCrLf + a);
    // With a single choice, the focus decides and the selection is ignored, so the result is row
    // 1.
    EXPECT_EQ(LdapCertKeys(rows, {2, 0}, 1, false), b);
    // A focus of -1 means that no row has it, which leaves nothing to return.
    EXPECT_EQ(LdapCertKeys(rows, {}, -1, false), QString());

    // The frame: disabled until filled; "Обновить" reads the directory again.
    TLdapCertList frame;
    frame.SetDictionary(&list);
    frame.SetAllowMultiSelect(true);
    // Setting the directory does not fill the grid; the frame stays disabled and without keys
    // until GetCertList has run.
    EXPECT_FALSE(frame.grdCertList->isEnabled());
    EXPECT_EQ(frame.Keys(), QString());
    const int searches = peer->searchResults(subtree).size();
    // The list was already read when the rows were filled above, so passing false shows it without
    // another search.
    frame.GetCertList(false);
    EXPECT_EQ(peer->searchResults(subtree).size(), searches);
    EXPECT_TRUE(frame.grdCertList->isEnabled());
    EXPECT_EQ(frame.mmAddress->text(), peer->url(subtree));
    // The button forces one more search, which is what sets it apart from the call above.
    frame.btnRefresh->click();
    EXPECT_EQ(peer->searchResults(subtree).size(), searches + 1);
    // The wait cursor set for the reading has to be gone once it is over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Row 2 is selected first and row 0 is added to it without clearing the selection, so the keys
    // come back in the order of selection, row 2 before row 0.
    frame.grdCertList->selectRow(2);
    frame.grdCertList->selectionModel()->select(frame.grdCertList->model()->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(frame.Keys(), c + kCrLf + a);
    // The three certificates are valid, so the filter shows in its field but removes no row.
    frame.SetNotExpired(true);
    EXPECT_EQ(frame.edNotExpired->text(), QStringLiteral("Y"));
    EXPECT_EQ(frame.grdCertList->model()->rowCount(), 3);
}

// The frame is put on its page before the window has a size: the default
// widths follow the grid's size once it is shown.
TEST(LdapCertListFrame, DefaultColumnWidthsAreHalvesOfTheGridShown)
{
    QTabWidget pages;
    // A first page in front keeps the frame hidden until the page is switched, as in the real
    // window.
    pages.addTab(new QWidget, QStringLiteral("  Список сертификатов  "));
    // The tab widget becomes the parent when the frame is added, and deletes it in the end.
    auto* frame = new TLdapCertList;
    pages.addTab(frame, QStringLiteral("Сетевой справочник"));
    // Called while the grid still has no real size. Widths fixed at this moment would be halves of
    // the wrong number, so they must be settled when the grid is shown.
    frame->SetDefaultColumnWidths();
    pages.resize(900, 400);
    pages.show();
    pages.setCurrentIndex(1);
    // Lets the pending show and resize events arrive before the widths are read.
    QApplication::processEvents();
    const int half = frame->grdCertList->width() / 2;
    // The window is 900 wide, so half of a properly laid out grid is well above 300; a grid still
    // at its initial size would fail here and not pass by equal but wrong widths.
    EXPECT_GT(half, 300);
    EXPECT_EQ(frame->grdCertList->columnWidth(TLdapCertRows::colName), half);
    EXPECT_EQ(frame->grdCertList->columnWidth(TLdapCertRows::colSurname), half);
    // The validity column serves the filter, not the reader, so it is hidden.
    EXPECT_TRUE(frame->grdCertList->isColumnHidden(TLdapCertRows::colNotExpired));
}

TEST_F(CertificateWindows, AFailedReadingLeavesNoWaitCursor)
{
    OpenSession();
    // Nothing is expected to answer on port 1 of the local machine, so the reading fails without a
    // directory server.
    ConfigureDirectory(QStringLiteral("ldap://127.0.0.1:1/o=none"));
    TLDAPDictionaries directories;
    directories.ReadValues();
    TLDAPDictionaryCertList list(directories.DictionaryAt(0), wrapper.get());
    TLdapCertList frame;
    frame.SetDictionary(&list);
    // Called from code, the failure reaches the caller as an exception, and the cursor must be
    // restored while it passes through.
    EXPECT_THROW(frame.GetCertList(true), Exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // From "Обновить" the failure is shown.
    frame.btnRefresh->click();
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CertificateWindows, TheStatusWindowAsksWhetherToGoOnWithTheDirectorysState)
{
    ConfigureDirectory(QStringLiteral("ldap://127.0.0.1:1/o=none"));
    TLDAPDictionaries directories;
    directories.ReadValues();
    TLDAPDictionary& dead = *directories.DictionaryAt(0);
    // Confirms that the directory is down before the window is asked to present it.
    ASSERT_FALSE(dead.Ping());
    SetApplicationTitle(QStringLiteral("ПО «Талв»"));

    struct Case {
        const char* how;
        int answer;
    };
    // Just the Yes button means going on; Escape, closing the window and the No button give the
    // same refusal.
    const Case cases[] = {{"yes", IDOK}, {"escape", IDCANCEL}, {"close", IDCANCEL}, {"no", IDCANCEL}};
    for (const Case& c : cases) {
        QString caption, message, state, address;
        bool noIsDefault = false;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            // A cast to a reference throws for any other dialog, so no null check is needed here.
            auto& form = dynamic_cast<TLdapPingStatusForm&>(dialog);
            caption = form.windowTitle();
            message = form.lblMessage->text();
            EXPECT_EQ(form.lvDicts->topLevelItemCount(), 1);
            // The state is kept as item data behind the first column, Y or N, while the address is
            // the text of the second.
            state = form.lvDicts->topLevelItem(0)->data(0, Qt::UserRole).toString();
            address = form.lvDicts->topLevelItem(0)->text(1);
            // No is the default button, so a careless Enter does not go on without the directory.
            noIsDefault = form.btnNo->isDefault();
            const QString how = QString::fromUtf8(c.how);
            if (how == QLatin1String("yes")) {
                form.btnYes->click();
            } else if (how == QLatin1String("no")) {
                form.btnNo->click();
            } else if (how == QLatin1String("escape")) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // Delivered directly and not queued, so the form has its result by the time the
                // scenario returns it.
                QApplication::sendEvent(&form, &escape);
            } else {
                form.close();
            }
            // Returns what the form decided for itself; a fixed answer would hide an action that
            // did not close it as expected.
            return form.result();
        });
        EXPECT_EQ(ShowLdapPingStatus(dead), c.answer) << c.how;
        EXPECT_EQ(caption, QStringLiteral("ПО «Талв»"));
        EXPECT_EQ(state, QStringLiteral("N"));
        EXPECT_EQ(address, QStringLiteral("ldap://127.0.0.1:1/o=none"));
        EXPECT_TRUE(noIsDefault);
        // The label shows plain line feeds where the message text has CR LF pairs.
        EXPECT_EQ(message, TLdapPingStatusForm::MessageText().replace(kCrLf, QStringLiteral("\n")));
    }
    // The opening and the closing words are checked apart, which leaves the text between them open
    // to change.
    EXPECT_TRUE(TLdapPingStatusForm::MessageText().startsWith(
        QStringLiteral("Не удалось установить соединение с сетевым справочником сертификатов. Автоматическое")));
    EXPECT_TRUE(TLdapPingStatusForm::MessageText().endsWith(
        QStringLiteral("\"Никогда не обновлять\"\r\n\r\nПродолжить инициализацию криптобиблиотеки?")));
}

TEST_F(CertificateWindows, TheStatusWindowShowsALiveDirectoryTicked)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    const QString subtree = peer->makeSubtree(QStringLiteral("alive"));
    ConfigureDirectory(peer->url(subtree));
    TLDAPDictionaries directories;
    directories.ReadValues();
    // A live directory is required before the window is shown, the counterpart of the failed ping
    // above.
    ASSERT_TRUE(directories.DictionaryAt(0)->Ping());
    QString state;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        state = dynamic_cast<TLdapPingStatusForm&>(dialog).lvDicts->topLevelItem(0)->data(0, Qt::UserRole).toString();
        // Rejects without pressing a button; the call reports this as IDCANCEL even though the
        // directory is alive.
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(ShowLdapPingStatus(*directories.DictionaryAt(0)), IDCANCEL);
    EXPECT_EQ(state, QStringLiteral("Y"));
}

} // namespace
