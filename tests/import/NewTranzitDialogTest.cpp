// The new transit document dialog and the rules it follows, on the
// database, offscreen, as the document manager opens it.
#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/DocManager.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "import/NewTranzitRules.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "mainwindow/neworder/NewDocDialogsHost.h"

#include "../documents/DocManagerTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// SetUp stores this code as a deponent with the short name "Депонент". The tests that create a
// document use it as a recipient the rules accept.
const char kDeponent_NewTranzit[] = "MC0000100000";
const char kRegistrar_NewTranzit[] = "ZTREG0000001";
// SetUp writes this to the SYS/OWN_CODE control variable. The expected rows and case tables below
// repeat the code as a literal, so a change here has to be made there too.
const char kOwn_NewTranzit[] = "MC0000900000";

// Each test starts from the database that CreatingDocManagerTest prepares, plus the rights, the
// two participants and the parameter set in SetUp. Time stands still at the moment held by
// m_clock, so date presets and delivery limits can be compared with literal dates. Dialogs are
// opened non-modally through Dialog(), except in the last test, where the document manager opens
// one modally itself.
class NewTranzitDialogTest : public CreatingDocManagerTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base only returns from the base's own SetUp. Without
        // the check after it, the inserts below would run against a database that was never made
        // ready.
        CreatingDocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The login may make every transit type; a deponent and a registrar
        // of the exchange take part.
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) select f_current_user_code(), "
                            "'login', 'A' where not exists (select 1 from s_users where user_code = f_current_user_code());"
                            "insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id "
                            "from s_users u, doc_type_code_reference r where u.user_code = f_current_user_code() "
                            "and r.doc_type = 'TRANZIT'"));
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('%1', 'Депонент', 'Y')")
                 .arg(QLatin1String(kDeponent_NewTranzit)));
        // The two version columns differ on purpose: an ordinary register order has to pick "2.0"
        // and an RCI order "FRCI_08_02" for the same registrar, which shows which column each rule
        // reads.
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_registrator, sedparticipant, version, "
                            "mfun_version) values ('%1', 'Регистратор', 'Y', 'Y', '2.0', 'FRCI_08_02')")
                 .arg(QLatin1String(kRegistrar_NewTranzit)));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QLatin1String(kOwn_NewTranzit));
        // With this parameter empty, untyped documents to the depository's units are refused.
        // Tests that need the opposite set it to "yes" or "YES" themselves, so every test must
        // start from the empty value.
        ParamStore()->SetPBNS(QStringLiteral("KVB0STND"), QString());
        // The clock is replaced last, after the early return above, so m_scoped stays null when
        // the base setup was skipped. Resetting a null pointer in TearDown does nothing.
        m_scoped = std::make_unique<ScopedClock>(m_clock);
    }

    void TearDown() override
    {
        // The scoped clock refers to m_clock and goes before the base cleans up, so the base's
        // TearDown no longer runs on the test's time.
        m_scoped.reset();
        CreatingDocManagerTest::TearDown();
    }

    int Count(const QString& sql) { return Scalar(sql).toInt(); }
    int TranzitDocs() { return Count(QStringLiteral("select count(*) from documents where doc_type = 'TRANZIT'")); }
    QString OwnCode() { return Scalar(QStringLiteral("select own_code from q_own_code")).toString().trimmed(); }

    // A dialog as the document manager prepares it, shown.
    std::unique_ptr<TfrmNewTranzit> Dialog(TTranzitDocType kind, TDocTypeExt ext = dteOrder)
    {
        // The kind and the extension are set before show(), because the expected number, parties
        // and versions depend on them. show() is used rather than exec(), so the test goes on at
        // once and can fill in the edits and click the buttons directly.
        auto dialog = std::make_unique<TfrmNewTranzit>(nullptr);
        dialog->SetTranzitType(kind);
        dialog->SetExtType(ext);
        dialog->show();
        return dialog;
    }

    // The version row of the dialog's new document, "|"-separated.
    QString VersionRow(const TfrmNewTranzit& dialog)
    {
        // concat_ws leaves out nulls together with their separator, which would shift the later
        // fields. The columns that may be null are therefore turned into the words "null" or "no
        // version". Only the length of the conversation id is taken, so that the whole row can be
        // compared with a constant text. A document without a version row or a descriptor gives no
        // row at all, because the joins are inner.
        return Scalar(QStringLiteral("select concat_ws('|', t.originator_code, t.recipient_code, od.order_type_id, "
                                     "t.store_in_kvb, t.delivery_timed_out, t.max_delivery_time::date, t.is_current, "
                                     "t.currency_control, coalesce(t.subject, 'null'), coalesce(t.doc_code, 'null'), "
                                     "case when t.doc_version_id is null then 'no version' else 'version' end, "
                                     "length(t.conversation_id)) from tranzit_docs t join order_descriptors od on "
                                     "od.order_desc_id = t.order_desc_id where t.tranzit_doc_id = %1 and t.doc_id = %2")
                          .arg(dialog.TranzitDocId)
                          .arg(dialog.DocId))
            .toString();
    }

    // Declared before m_scoped, so it is destroyed after it: the scoped clock must not outlive the
    // clock it was given. The date appears again in the tests as 2026-12-16, both as the preset
    // creation date and as the delivery limit.
    ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};

private:
    std::unique_ptr<ScopedClock> m_scoped;
};

// Runs the answer on the dialog as soon as it is shown modally; a few seconds at most.
void AnswerNewTranzit(const std::function<void(TfrmNewTranzit&)>& answer, int attempts = 500)
{
    // A modal dialog blocks its caller, so the answer has to be scheduled before the dialog is
    // opened and then runs inside the dialog's own event loop. The lambda copies the function,
    // because the caller's temporary is gone by the time the timer fires. With 500 further
    // attempts 10 ms apart, it gives up after about five seconds without calling the answer.
    QTimer::singleShot(10, [answer, attempts] {
        // The cast gives null both when nothing is modal yet and when another modal widget is in
        // front. Either way it tries again.
        if (auto* dialog = dynamic_cast<TfrmNewTranzit*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (attempts > 0)
            AnswerNewTranzit(answer, attempts - 1);
    });
}

// The questionnaire draws from its own counter; Cancel right after opening
// gives the number back, so the next dialog shows it again.
TEST_F(NewTranzitDialogTest, TheNumberComesFromTheKindsCounterAndCancelGivesItBack)
{
    // Two of the kinds share TRZT_NUM. The third case therefore also shows that the earlier
    // dialogs left that counter usable.
    const struct
    {
        TTranzitDocType kind;
        const char* counter;
    } cases[] = {{ttTranzitFile, "TRZT_NUM"}, {ttAnketaFATCA, "FATCA_NUM"}, {ttReestrOrder, "TRZT_NUM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        QString offered;
        {
            // The inner block destroys the first dialog before the second one opens, so the
            // repeated number can only come from the counter and not from a dialog still alive.
            // The counter is read while the dialog is open and must already equal the number
            // shown.
            const auto dialog = Dialog(c.kind);
            offered = dialog->ed_contr_d_id->text();
            EXPECT_EQ(offered, QString::number(CounterValue(QLatin1String(c.counter))));
            dialog->reject();
        }
        const auto again = Dialog(c.kind);
        EXPECT_EQ(again->ed_contr_d_id->text(), offered);
        again->reject();
    }
    EXPECT_EQ(TranzitDocs(), 0);
}

// The expected values are what the dialog shows straight after opening, before anything is typed.
// Only the credit letter and credit form lock both party edits; the other kinds in the table leave
// them open, and the plain transit file has no preset recipient.
TEST_F(NewTranzitDialogTest, TheKindPresetsThePartiesAndLocksThemForCreditDeals)
{
    const QString own = OwnCode();
    const struct
    {
        TTranzitDocType kind;
        QString originator;
        QString recipient;
        bool enabled;
    } cases[] = {
        {ttCrediLetter, own, QStringLiteral("KVB000MOS000"), false},
        {ttCrediForm, own, QStringLiteral("KVB000MOS000"), false},
        {ttDealsInfo, own, own, true},
        {ttExtractForFK, own, QStringLiteral("TRROSKAZNA01"), true},
        {ttAnketaFATCA, own, QStringLiteral("KVB000000000"), true},
        {ttTranzitFile, own, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto dialog = Dialog(c.kind);
        EXPECT_EQ(dialog->ed_contrag_c->Text(), c.originator);
        EXPECT_EQ(dialog->ceRecipientCode->Text(), c.recipient);
        EXPECT_EQ(dialog->ed_contrag_c->isEnabled(), c.enabled);
        EXPECT_EQ(dialog->ceRecipientCode->isEnabled(), c.enabled);
        EXPECT_EQ(dialog->ed_createdate->Date(), QDate(2026, 12, 16));
        dialog->reject();
    }
    // The participants' names are shown beside their codes.
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('%1', 'Участник') "
                        "on conflict do nothing")
             .arg(own));
    const auto untyped = Dialog(ttTranzitFile);
    untyped->ceRecipientCode->SetText(QLatin1String(kDeponent_NewTranzit));
    // The insert above does nothing if the login's own code already has a person, so the expected
    // name is read back from the database instead of being taken as "Участник".
    EXPECT_EQ(untyped->ed_contrag_name->text(),
              Scalar(QStringLiteral("select short_name from persons where person_code = '%1'").arg(own)).toString());
    EXPECT_EQ(untyped->ceRecipientName->text(), QStringLiteral("Депонент"));

    // A credit letter's locked parties pass the party checks; its version list stays hidden.
    const auto letter = Dialog(ttCrediLetter);
    EXPECT_EQ(letter->ed_ORDER_T_ID->Text(), QStringLiteral("2200"));
    EXPECT_FALSE(letter->cbDocVersion->isVisible());
    EXPECT_FALSE(letter->lbDocVersion->isVisible());
    // Whether version "2.0" is in the list depends on the database's reference data. The
    // preselection is checked only when the entry exists.
    if (letter->cbDocVersion->findText(QStringLiteral("2.0")) >= 0) {
        EXPECT_EQ(letter->cbDocVersion->currentText(), QStringLiteral("2.0"));
    }
    // Other reasons may still stop this document, so the test does not say whether OK succeeds. It
    // only requires that no message mentions the sender or the recipient.
    letter->btOk->click();
    for (const QString& text : MessageTexts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("отправитель"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("получатель"))) << text.toStdString();
    }
    letter->reject();
}

// Each case breaks one rule, except the first, which leaves both parties empty and must get both
// reasons in a single text. The reasons are compared with their line ends, so their order and
// "\r\n" count as well.
TEST_F(NewTranzitDialogTest, OkListsEveryReasonInOneWarningAndKeepsTheDialogOpen)
{
    const QString head = QStringLiteral("Операция неприменима, по причине: \r\n");
    const struct
    {
        TTranzitDocType kind;
        const char* type;
        const char* originator;
        const char* recipient;
        const char* reasons;
    } cases[] = {
        {ttTranzitFile, "KVB0STND", "", "", " - Не указан отправитель документа\r\n - Не указан получатель документа\r\n"},
        {ttTranzitFile, "XXX", "MC0000900000", "MC0000100000", " - Неправильный код операции\r\n"},
        {ttReestrOrder, "4RESTR08", "MC0000900000", "ZTREG0000001", " - Не указана версия документа\r\n"},
        {ttTranzitFile, "KVB0STND", "MC0000900000", "MR0000000CLI",
         " - Отправка нетипизированных документов подразделениям КВБ отключена\r\n"},
        {ttTranzitFile, "KVB0STND", "MC0000900000", "KVB000MOS000",
         " - Отправка нетипизированных документов подразделениям КВБ отключена\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reasons);
        const auto dialog = Dialog(c.kind);
        dialog->ed_ORDER_T_ID->SetText(QString::fromUtf8(c.type));
        dialog->ed_contrag_c->SetText(QString::fromUtf8(c.originator));
        dialog->ceRecipientCode->SetText(QString::fromUtf8(c.recipient));
        // Takes away any preselected version. This matters for the 4RESTR08 case, which must
        // complain about it; the untyped cases have no version in use, so their texts must not
        // mention one.
        dialog->cbDocVersion->setCurrentIndex(-1);
        dialog->btOk->click();
        EXPECT_TRUE(dialog->isVisible());
        // Messages pile up over the cases of the loop, so the latest one is compared.
        EXPECT_EQ(MessageTexts().last(), head + QString::fromUtf8(c.reasons));
        // The reason about the units is the only one that contains "КВБ". In that case OK also
        // empties the recipient, although the dialog stays open.
        if (QString::fromUtf8(c.reasons).contains(QStringLiteral("КВБ"))) {
            EXPECT_EQ(dialog->ceRecipientCode->Text(), QString()) << "the refused recipient goes";
        }
        dialog->reject();
    }
    EXPECT_EQ(TranzitDocs(), 0);
}

// A unit's code is refused as soon as it is chosen, "MR0000000CLI" only on
// OK; with the parameter set both pass.
TEST_F(NewTranzitDialogTest, UntypedDocumentsToTheDepositorysUnitsAreRefusedOnChoosing)
{
    // The same unit code appears with the parameter empty and with "yes", so the parameter alone
    // makes the difference. "MR0000000CLI" is expected to pass here, since only OK refuses it.
    const struct
    {
        const char* parameter;
        const char* recipient;
        bool refused;
    } cases[] = {
        {"", "KVB000MOS000", true},
        {"", "MR0000000CLI", false},
        {"", "MC0000100000", false},
        {"yes", "KVB000MOS000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipient);
        ParamStore()->SetPBNS(QStringLiteral("KVB0STND"), QLatin1String(c.parameter));
        const auto dialog = Dialog(ttTranzitFile);
        // The message list is shared by the whole test, so each case counts from where the
        // previous one stopped.
        const int before = int(messages.Messages().size());
        dialog->ceRecipientCode->SetText(QLatin1String(c.recipient));
        dialog->ceRecipientCode->RefreshDictionary();
        if (c.refused) {
            // This has to be an ASSERT: the lines after it call back(), which must not be done on
            // an empty list.
            ASSERT_EQ(int(messages.Messages().size()), before + 1);
            EXPECT_EQ(messages.Messages().back().caption, QStringLiteral("ВНИМАНИЕ!"));
            EXPECT_EQ(messages.Messages().back().text,
                      QStringLiteral("Отправка нетипизированных документов подразделениям КВБ из RIROd отключена"));
            EXPECT_EQ(dialog->ceRecipientCode->Text(), QString());
        } else {
            EXPECT_EQ(int(messages.Messages().size()), before);
            EXPECT_EQ(dialog->ceRecipientCode->Text(), QLatin1String(c.recipient));
        }
        dialog->reject();
    }
}

// Asks the rules object directly, without a dialog. RecipientSql chooses the query of possible
// recipients, RecipientVersion looks a code up in that query, and DefaultVersion and UsesVersions
// decide what the version list does.
TEST_F(NewTranzitDialogTest, RulesOfRecipientsAndVersionsFollowTheKindAndType)
{
    const TNewTranzitRules untyped(ttTranzitFile, dteOrder);
    EXPECT_TRUE(untyped.RecipientSql(QStringLiteral("KVB0STND")).contains(QStringLiteral("not like 'KVB%'")));
    // The rules object already exists when the parameter changes and must still answer
    // differently. The parameter is thus read on every call and must not be kept from
    // construction.
    ParamStore()->SetPBNS(QStringLiteral("KVB0STND"), QStringLiteral("YES"));
    EXPECT_FALSE(untyped.RecipientSql(QStringLiteral("KVB0STND")).contains(QStringLiteral("not like")));
    EXPECT_TRUE(untyped.RecipientSql(QStringLiteral("KVB0STND")).contains(QStringLiteral("from\r\n  persons")));
    // The kind and type are the same as above; only the extension differs, and it alone turns the
    // recipients into registrars.
    EXPECT_TRUE(TNewTranzitRules(ttTranzitFile, dteStndVotingDoc)
                    .RecipientSql(QStringLiteral("KVB0STND"))
                    .contains(QStringLiteral("q_registrators")));
    EXPECT_TRUE(TNewTranzitRules(ttReestrOrder, dteOrder)
                    .RecipientSql(QStringLiteral("4RESTR01"))
                    .contains(QStringLiteral("q_registrators")));
    EXPECT_EQ(TNewTranzitRules(ttExtractForFK, dteExtractForFK).RecipientSql(QStringLiteral("4FKOTCH")),
              QStringLiteral("select * from q_deponents"));

    const TNewTranzitRules registers(ttReestrOrder, dteOrder);
    const TNewTranzitRules rci(ttReestrOrder, dteRCI);
    const QString registrars = registers.RecipientSql(QStringLiteral("4RESTR08"));
    // The query comes from RecipientSql and the code is searched for in its result. The
    // registrar's row gives "2.0" for an ordinary order and "FRCI_08_02" for RCI, and a code that
    // is not found gives an empty string rather than an error.
    EXPECT_EQ(registers.RecipientVersion(registrars, QLatin1String(kRegistrar_NewTranzit)), QStringLiteral("2.0"));
    EXPECT_EQ(rci.RecipientVersion(registrars, QLatin1String(kRegistrar_NewTranzit)), QStringLiteral("FRCI_08_02"));
    EXPECT_EQ(registers.RecipientVersion(registrars, QStringLiteral("NOBODY")), QString());

    // The last two rows show that the recipient's version wins: a register order falls back to
    // "1.2" when the recipient has none, but takes "2.0" when the recipient has it.
    const struct
    {
        TTranzitDocType kind;
        TDocTypeExt ext;
        const char* recipientVersion;
        const char* version;
    } defaults[] = {
        {ttCrediLetter, dteOrder, "", "2.0"}, {ttCrediForm, dteOrder, "", "2.0"}, {ttDealsInfo, dteOrder, "", "1.0"},
        {ttCrediMark, dteOrder, "", "2.0"},   {ttReestrOrder, dteRCI, "", "FRCI_08_02"},
        {ttReestrOrder, dteOrder, "", "1.2"}, {ttReestrOrder, dteOrder, "2.0", "2.0"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(TNewTranzitRules(d.kind, d.ext).DefaultVersion(QLatin1String(d.recipientVersion)),
                  QLatin1String(d.version))
            << d.kind << ' ' << d.recipientVersion;
    EXPECT_TRUE(registers.UsesVersions(QStringLiteral("4RESTR47")));
    EXPECT_FALSE(rci.UsesVersions(QStringLiteral("4RESTR47")));
    EXPECT_FALSE(untyped.UsesVersions(QStringLiteral("KVB0STND")));
}

TEST_F(NewTranzitDialogTest, OkWritesTheDocumentAndItsVersionAsTheKindWants)
{
    const QString today = QStringLiteral("2026-12-16");
    // The rows follow the column order of VersionRow. The two cases differ only in recipient and
    // extension, and the voting document gets the subject "CA_Instr__" where the plain one keeps
    // null.
    const struct
    {
        TTranzitDocType kind;
        TDocTypeExt ext;
        const char* type;
        const char* recipient;
        QString row;
    } cases[] = {
        {ttTranzitFile, dteOrder, "KVB0STND", kDeponent_NewTranzit,
         QStringLiteral("MC0000900000|MC0000100000|KVB0STND|Y|Y|%1|Y|N|null|null|no version|36").arg(today)},
        {ttTranzitFile, dteStndVotingDoc, "KVB0STND", kRegistrar_NewTranzit,
         QStringLiteral("MC0000900000|ZTREG0000001|KVB0STND|Y|Y|%1|Y|N|CA_Instr__|null|no version|36").arg(today)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const auto dialog = Dialog(c.kind, c.ext);
        // Read before OK, since the stored document must carry the very number the user saw.
        const QString number = dialog->ed_contr_d_id->text();
        dialog->ed_ORDER_T_ID->SetText(QLatin1String(c.type));
        dialog->ed_contrag_c->SetText(QStringLiteral("MC0000900000"));
        dialog->ceRecipientCode->SetText(QLatin1String(c.recipient));
        dialog->btOk->click();
        // On failure the collected messages are printed, because they hold the dialog's reasons
        // for staying open. Without a document the queries below would have nothing to read.
        ASSERT_FALSE(dialog->isVisible()) << MessageTexts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(VersionRow(*dialog), c.row);
        EXPECT_EQ(Scalar(QStringLiteral("select doc_num || '/' || doc_status from documents where doc_id = %1")
                             .arg(dialog->DocId))
                      .toString(),
                  number + QStringLiteral("/EDIT"));
    }

    // An RCI order to the registrar keeps the version and the type's name as its code.
    const auto rci = Dialog(ttReestrOrder, dteRCI);
    rci->ed_ORDER_T_ID->SetText(QStringLiteral("4RESTR01"));
    rci->ceRecipientCode->SetText(QLatin1String(kRegistrar_NewTranzit));
    ASSERT_TRUE(rci->cbDocVersion->isEnabled());
    // The versions come from reference data the test does not create. Skipping here ends the test
    // as skipped, but the two untyped cases above have been checked by then.
    if (rci->cbDocVersion->count() == 0)
        GTEST_SKIP() << "no RCI versions of 4RESTR01 in this database";
    // The default version need not be among the listed ones. Without a choice OK would refuse the
    // document for having no version.
    if (rci->cbDocVersion->currentIndex() < 0)
        rci->cbDocVersion->setCurrentIndex(0);
    // The memo shows the name of the order type, and the same text must be stored as the
    // document's code. It is read before OK closes the dialog.
    const QString name = rci->Memo1->toPlainText();
    const QString pictures = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (!pictures.isEmpty())
        rci->grab().save(pictures + QStringLiteral("/new-tranzit-dialog.png"));
    rci->btOk->click();
    ASSERT_FALSE(rci->isVisible()) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // Only the end of the row is compared: the type's name, the presence of a version and the
    // length of the conversation id. The name comes from the database and so cannot be a literal.
    EXPECT_TRUE(VersionRow(*rci).endsWith(QStringLiteral("|%1|version|36").arg(name))) << VersionRow(*rci).toStdString();
}

// A creation that fails says why, writes nothing and keeps the dialog open
// with its number, so that OK may be tried again.
TEST_F(NewTranzitDialogTest, AFailedCreationShowsItsTextLeavesNoRowAndKeepsTheDialogOpen)
{
    const auto dialog = Dialog(ttTranzitFile);
    const QString number = dialog->ed_contr_d_id->text();
    dialog->ceRecipientCode->SetText(QLatin1String(kDeponent_NewTranzit));
    // The descriptor is switched off after the dialog has opened and been filled in. The dialog's
    // own checks pass, and the error arises only while the document is being written.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = 'KVB0STND'"));
    dialog->btOk->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->DocId, -1);
    // The whole list is compared, so the failure must give exactly one message, without the
    // warning of reasons as well.
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral("Тип поручения \"KVB0STND\" в базе данных не зарегистрирован либо не активен.")});
    EXPECT_EQ(TranzitDocs(), 0);

    Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_type_id = 'KVB0STND'"));
    // The second click uses the same dialog with nothing typed again. The stored number must be
    // the one offered at first, so the failed attempt may neither use it up nor draw a new one.
    dialog->btOk->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(dialog->DocId)).toString(),
              number);
}

// Through the dialogs the program installs: the document manager opens the new document.
TEST_F(NewTranzitDialogTest, TheDocumentManagerOpensTheNewTransitDocument)
{
    InstallNewDocDialogs(nullptr);
    SetNewTranzitDialogFactory(MakeNewTranzitDialog);
    // Scheduled before CreateNewDoc, which does not return until the modal dialog closes. If OK is
    // refused, the answer rejects the dialog; otherwise the modal loop would never end and the
    // test would hang.
    AnswerNewTranzit([](TfrmNewTranzit& dialog) {
        dialog.ceRecipientCode->SetText(QLatin1String(kDeponent_NewTranzit));
        dialog.btOk->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    EXPECT_TRUE(manager.CreateNewDoc(dtTranzit, ttTranzitFile, dteOrder));
    // The installed dialogs and the factory are program-wide, so both are taken back before the
    // checks. A failing ASSERT below then cannot leave them behind for the next test.
    UninstallNewDocDialogs();
    SetNewTranzitDialogFactory({});
    const int kept = Scalar(QStringLiteral("select max(doc_id) from documents where doc_type = 'TRANZIT'")).toInt();
    ASSERT_EQ(editWindow.calls.size(), 1);
    EXPECT_EQ(editWindow.calls[0], QStringLiteral("ViewOrderForm %1").arg(kept));
}

} // namespace
