// The settings dialog: its pages by mask and connection, its rules between
// controls, what it saves and what a cancel leaves.
#include "core/data/DBLib.h"
#include "core/files/FileUtils.h"
#include "core/locks/ZeltLocks.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/settings/GlobalPropsForm.h"
#include "mainwindow/settings/GlobalPropsRules.h"
#include "mainwindow/settings/ProgramSettingsWindows.h"
#include "mainwindow/ports/ProgramSettings.h"
#include "crypto/ports/CryptoWindows.h"

#include "HeaderFit.h"
#include "SettingsTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The mask marks which masked pages may be used, and the connection takes away the pages that need
// the database. Neither can take away pages 1 and 4, which stay enabled even for mask 0 without a
// connection.
TEST(SettingsPages, TheMaskAndTheConnectionDecide)
{
    // Pages: Общие, База данных, Папки, Ввод - вывод, Режимы обмена, Криптозащита, Вид, Документы, Авто, Сценарии.
    const struct
    {
        int mask;
        bool connected;
        // The position of a letter is the page number, in the order of the list above. For mask 4
        // with a connection, "0101100010" has ones at 1, 3, 4 and 8, so those four pages are
        // enabled. A page inserted in the middle shifts the letters after it in each row.
        const char* enabled; // one letter per page
    } cases[] = {
        {kAllSettingsPages, true, "1111111111"},
        {kAllSettingsPages, false, "0110101001"},
        {4, true, "0101100010"},
        {8, true, "0100110010"},
        {0, false, "0100100000"},
    };
    for (const auto& c : cases) {
        // The answers are gathered into one string, so a failure shows the whole set of pages at
        // once and not just the first page that differs.
        QString enabled;
        for (int page = 0; page < spPageCount; ++page)
            enabled += SettingsPageEnabled(page, c.mask, c.connected) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(enabled, QString::fromLatin1(c.enabled)) << "mask " << c.mask << ", connected " << c.connected;
    }
}

TEST(SettingsKeys, KeyListsSplitAtLineBreaksAndSemicolons)
{
    // The sample holds each separator and flaw at once: CRLF, a bare line feed, semicolons, blanks
    // around K4, empty parts between ";;" and a repeated K1. The result is trimmed, without empty
    // parts, and keeps a repeated key once, at its first place.
    EXPECT_EQ(SplitKeyList(QStringLiteral("K1\r\nK2;K3\n K4 ;;\r\nK1")),
              (QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3"), QStringLiteral("K4")}));
    EXPECT_TRUE(SplitKeyList(QStringLiteral(" \r\n ")).isEmpty());
    const struct
    {
        // The stored value is a number of seconds: 125 is 2 * 60 + 5, shown as 2 and 5. Text that
        // is no number, the empty one included, falls back to one minute, while a stored "0" is a
        // valid value and stays 0 and 0.
        const char* stored;
        int minutes, seconds;
    } cases[] = {{"125", 2, 5}, {"60", 1, 0}, {"x", 1, 0}, {"", 1, 0}, {"0", 0, 0}};
    for (const auto& c : cases) {
        // Both start at -1, which no case expects, so a field that the function leaves unset is
        // noticed.
        int minutes = -1, seconds = -1;
        AutoIEPeriodFields(QString::fromLatin1(c.stored), minutes, seconds);
        EXPECT_EQ(minutes, c.minutes) << c.stored;
        EXPECT_EQ(seconds, c.seconds) << c.stored;
    }
    // The way back must be the exact inverse, 2 * 60 + 5 = 125, or opening and saving the dialog
    // would alter the period without an edit.
    EXPECT_EQ(AutoIEPeriodValue(2, 5), QStringLiteral("125"));
}

// Adds to the database fixture a direct look into the control table, so a test compares what was
// really stored and not what the dialog or the parameter store reports.
class GlobalPropsTest : public SettingsDbTest
{
protected:
    // Reads the value from the 'SYS' row of that name. The name is put into the statement text as
    // it is, so pass plain setting names. A test that expects nothing stored compares the result
    // with an empty string.
    QString Control(const QString& name) const
    {
        return Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = '%1'").arg(name))
            .toString();
    }
};

TEST_F(GlobalPropsTest, WithoutAConnectionThePagesThatNeedItAreDisabledWithTheWarning)
{
    // The dialog takes its connection from the global DU, so the test points DU at an unconnected
    // local object and puts the real one back at the end. Only EXPECT checks stand in between: an
    // ASSERT would return early and leave DU pointing at a destroyed local.
    TDU* own = DU;
    TDU none;
    DU = &none;
    {
        // The inner block ends the dialog's life while DU still points at the unconnected object,
        // so its destructor runs under the same conditions as its constructor.
        TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
        for (const int page : {spGeneral, spInputOutput, spCrypto, spDocuments, spAutoIE}) {
            EXPECT_FALSE(form.Page(page)->isEnabled()) << page;
            // The dialog is never shown here, so isVisible() would be false for any label.
            // isHidden() tells whether the label itself was hidden, which is what separates a page
            // with the warning from one without.
            EXPECT_FALSE(form.PageWarning(page)->isHidden()) << page;
            EXPECT_EQ(form.PageWarning(page)->text(),
                      QStringLiteral("Для настройки данных параметров необходимо подключение к базе данных"));
        }
        for (const int page : {spFolders, spView, spExchangeModes, spScenarios})
            EXPECT_TRUE(form.Page(page)->isEnabled()) << page;
        EXPECT_FALSE(form.gbAttorney->isEnabled());
    }
    DU = own;
}

TEST_F(GlobalPropsTest, OnlyTheMaskedPageIsShownAndTheTreeStaysWhenSwitchingIsNotAllowed)
{
    // Mask 4 admits the input and output page, and the last argument forbids switching pages. That
    // disables the tree as a whole, while the pages outside the mask are disabled one by one.
    TGlobalPropsForm form(4, spInputOutput, false);
    EXPECT_EQ(form.CurrentPage(), int(spInputOutput));
    EXPECT_FALSE(form.tvPages->isEnabled());
    EXPECT_TRUE(form.Page(spInputOutput)->isEnabled());
    EXPECT_FALSE(form.Page(spGeneral)->isEnabled());
    EXPECT_FALSE(form.Page(spCrypto)->isEnabled());
    // The item has its own disabled flag besides the tree's. Looking it up by page number relies
    // on the top-level items standing in page order.
    EXPECT_TRUE(form.tvPages->topLevelItem(spGeneral)->isDisabled());
}

TEST_F(GlobalPropsTest, TheConsentQuestionKeepsTheBoxOnlyOnYes)
{
    TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
    messages.Answer(IDNO);
    // Checking the box from code raises the question just as a click would, and the answer queued
    // beforehand is given at once. On No the box has already dropped back when setChecked returns.
    form.chCrddlAutoProcess->setChecked(true);
    EXPECT_FALSE(form.chCrddlAutoProcess->isChecked());
    messages.Answer(IDYES);
    form.chCrddlAutoProcess->setChecked(true);
    EXPECT_TRUE(form.chCrddlAutoProcess->isChecked());
    // Two attempts make exactly two questions, so taking the check mark back after No does not ask
    // again. The ASSERT also guards the access by index below.
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_TRUE(MessageTexts()[0].startsWith(QStringLiteral("При установке флажка (отметки) в поле \"Автоматическая")));
}

TEST_F(GlobalPropsTest, SavingWritesThePagesAndTheirRules)
{
    // The rows are deleted first, so the insert works whether or not the database already has
    // them. A period of 125 seconds must open as 2 minutes and 5 seconds, and mode 2 leaves the
    // network certificates available.
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('AUTOIEPERIOD', 'CRL_UPDATE_MODE');"
                        "insert into control (systemid, varname, varvalue) values ('SYS', 'AUTOIEPERIOD', '125'), "
                        "('SYS', 'CRL_UPDATE_MODE', '2')"));
    // Both flags start as true, so the false found after the save can only have been written by it
    // and is not a default.
    ParamStore()->SetPBNB(QStringLiteral("ANOTHER_CHECK"), true);
    ParamStore()->SetPBNB(QStringLiteral("ANOTHER_SIGN"), true);
    TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
    EXPECT_EQ(form.seAutoIEMinutes->value(), 2);
    EXPECT_EQ(form.seAutoIESeconds->value(), 5);
    EXPECT_TRUE(form.chUseLdapInCE->isEnabled());

    // Simplified processing: the separation boxes are disabled and saved as "no".
    form.chSimpleProcess->setChecked(true);
    EXPECT_FALSE(form.chAnotherCheck->isEnabled());
    // The box is disabled but keeps its check mark, so the "no" stored later must come from the
    // simplified mode and not from the state of the box. Saving the box as it stands would break
    // that rule.
    EXPECT_TRUE(form.chAnotherCheck->isChecked());
    // No revocation-list updates: the network certificates cannot be used.
    form.chUseLdapInCE->setChecked(true);
    // The certificate box is checked before the mode changes, so this shows that choosing index 0
    // both disables the box and clears it. The save then stores "no" for it.
    form.cbCRLUpdateMode->setCurrentIndex(0);
    EXPECT_FALSE(form.chUseLdapInCE->isEnabled());
    EXPECT_FALSE(form.chUseLdapInCE->isChecked());
    // Sixty seconds are a minute more.
    form.seAutoIESeconds->setValue(60);
    EXPECT_EQ(form.seAutoIEMinutes->value(), 3);
    EXPECT_EQ(form.seAutoIESeconds->value(), 0);
    form.rbFolders->setChecked(true);
    // The own code is entered in the same save as the own keys, and the keys must end up under
    // this new code. The code therefore has to be settled before the keys are written.
    form.edOwnCode->setText(QStringLiteral("MC0001200000"));
    // The depository's keys as the list shows them, and as once written with ";".
    form.mmKVBKeys->setPlainText(QStringLiteral("KVB1\r\nKVB2;KVB3"));
    form.mmOwnKeys->setPlainText(QStringLiteral("OWN1;OWN2"));
    // Calling accept() does the work of OK. The result becomes Accepted only when the save went
    // through, so the messages are added to the output to tell why it did not.
    form.accept();
    EXPECT_EQ(form.result(), int(QDialog::Accepted)) << MessageTexts().join('/').toStdString();

    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("ANOTHER_CHECK")));
    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("ANOTHER_SIGN")));
    EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("SIMPLE_PROCESS")));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")), QStringLiteral("CommFolders"));
    EXPECT_EQ(Control(QStringLiteral("AUTOIEPERIOD")), QStringLiteral("180"));
    EXPECT_EQ(Control(QStringLiteral("CRL_UPDATE_MODE")), QStringLiteral("0"));
    EXPECT_EQ(Control(QStringLiteral("USE_LDAP_IN_CE")), QStringLiteral("no"));
    EXPECT_EQ(Control(QStringLiteral("OWN_CODE")), QStringLiteral("MC0001200000"));
    // Column joins the rows with commas, so the query needs its order by for a stable text. Two
    // separators in the field have given three separate rows.
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'KVB000000000' order by key_id")),
              QStringLiteral("KVB1,KVB2,KVB3"));
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'MC0001200000' order by key_id")),
              QStringLiteral("OWN1,OWN2"));

    // Opened again, the keys show one a line.
    TGlobalPropsForm again(kAllSettingsPages, spCrypto, true);
    EXPECT_EQ(again.mmKVBKeys->toPlainText().split('\n').size(), 3);
}

// The state of imported documents is chosen by its name in the status table;
// the code is what the setting keeps.
TEST_F(GlobalPropsTest, TheImportStateIsChosenByNameAndStoredByCode)
{
    // Starts from a known code, so the selection shown on opening can be traced to the stored
    // CHECK.
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'IMPORT_STATE';"
                        "insert into control (systemid, varname, varvalue) values ('SYS', 'IMPORT_STATE', 'CHECK')"));
    TGlobalPropsForm form(kAllSettingsPages, spDocuments, true);
    ASSERT_EQ(form.cbImportState->count(), 4);
    for (int i = 0; i < form.cbImportState->count(); ++i) {
        // Each item carries the code as its data and the description as its text. Comparing the
        // text with the status table by that code catches names paired with the wrong code as well
        // as names that differ from the table.
        const QString code = form.cbImportState->itemData(i).toString();
        EXPECT_EQ(form.cbImportState->itemText(i),
                  Scalar(QStringLiteral("select description from doc_status where doc_status = '%1'").arg(code)).toString())
            << code.toStdString();
    }
    EXPECT_EQ(form.cbImportState->currentText(), QStringLiteral("Ожидает проверки"));
    // The item is looked up by its name, so the test does not depend on the order of the list.
    // Were the name not there, findText would give -1, nothing would be selected and the check for
    // SIGN would fail.
    form.cbImportState->setCurrentIndex(form.cbImportState->findText(QStringLiteral("Ожидает подписи")));
    form.accept();
    EXPECT_EQ(form.result(), int(QDialog::Accepted)) << MessageTexts().join('/').toStdString();
    EXPECT_EQ(Control(QStringLiteral("IMPORT_STATE")), QStringLiteral("SIGN"));
}

// Clearing the depository's keys is undone by a cancel: their certificates
// must still be there; only OK removes them.
TEST_F(GlobalPropsTest, ClearedDepositoryKeysLoseTheirCertificatesOnlyOnOk)
{
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('KVB1', 'KVB000000000');"
                        "insert into certificates (key_id, person_code) values ('KVB1', 'KVB000000000')"));
    // Counts in the table each time it is called, so it can be asked again after the cancel and
    // after OK.
    const auto certificates = [this] {
        return Scalar(QStringLiteral("select count(*) from certificates where person_code = 'KVB000000000'")).toInt();
    };
    {
        TGlobalPropsForm form(kAllSettingsPages, spCrypto, true);
        // The button asks for confirmation first, so the answer has to be queued before the click.
        messages.Answer(IDYES);
        form.btClearKVBKeys->click();
        EXPECT_TRUE(form.mmKVBKeys->toPlainText().isEmpty());
        // The field is empty and the dialog knows of a change, yet the tables are untouched: the
        // clearing is only noted in the dialog until OK.
        EXPECT_TRUE(form.CryptoSettingsModified());
        form.reject();
    }
    EXPECT_EQ(certificates(), 1);
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'KVB000000000'")),
              QStringLiteral("KVB1"));
    // A new dialog repeats the same steps, and only the ending differs. The count going from 1 to
    // 0 is therefore the work of accept() alone.
    TGlobalPropsForm form(kAllSettingsPages, spCrypto, true);
    messages.Answer(IDYES);
    form.btClearKVBKeys->click();
    form.accept();
    EXPECT_EQ(certificates(), 0);
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'KVB000000000'")), QString());
}

// A failure in the database's part of the save undoes that part and writes
// nothing of the workstation's: the dialog stays open naming what failed, the
// journal holds nothing as changed, and OK once the fault is gone saves it all.
TEST_F(GlobalPropsTest, ASaveFailureChangesNothingAndKeepsTheDialogOpen)
{
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('KVB1', 'KVB000000000')"));
    TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
    // One value of each kind is changed: the signer's name goes to the parameter store and the IT
    // specialist's name to the control table. That lets the checks below look at both stores after
    // the failure.
    form.edSignerFio->setText(QStringLiteral("Петров П.П."));
    form.edITFullName->setText(QStringLiteral("Сидоров С.С."));
    messages.Answer(IDYES);
    form.btClearKVBKeys->click();
    // The depository's certificates cannot be removed.
    Exec(QStringLiteral("alter table certificates rename to certificates_gone"));
    form.accept();
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    // The first message is the question about clearing the keys, the second is the failure. The
    // index 1 below depends on this order.
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_TRUE(MessageTexts()[1].startsWith(QStringLiteral("Не удалось сохранить ключи КВБ (страница \"Криптозащита\").\r")))
        << MessageTexts()[1].toStdString();
    EXPECT_TRUE(MessageTexts()[1].endsWith(QStringLiteral("\rНи один параметр не изменен.")));
    EXPECT_EQ(Control(QStringLiteral("IT_SPEC_FULL_NAME")), QString());
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("SIGNER_FIO")), QString());
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'KVB000000000'")),
              QStringLiteral("KVB1"));
    // The journal must be empty too: an entry for a change that was rolled back would tell of
    // something that never took effect.
    EXPECT_EQ(Column(QStringLiteral("select aa_new_value || '|' || aa_result from adm_actions")), QString());

    Exec(QStringLiteral("alter table certificates_gone rename to certificates"));
    // The same dialog is accepted again with nothing entered anew, so it must still hold both
    // names and the noted clearing after the failed save.
    form.accept();
    EXPECT_EQ(form.result(), int(QDialog::Accepted)) << MessageTexts().join('/').toStdString();
    EXPECT_EQ(Control(QStringLiteral("IT_SPEC_FULL_NAME")), QStringLiteral("Сидоров С.С."));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("SIGNER_FIO")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'KVB000000000'")), QString());
    // Only the entries of the two names are picked, so other entries of the save do not disturb
    // the comparison. Both must carry the result Y.
    EXPECT_EQ(Column(QStringLiteral("select aa_new_value || '|' || aa_result from adm_actions "
                                    "where aa_new_value in ('Петров П.П.', 'Сидоров С.С.') order by 1")),
              QStringLiteral("Петров П.П.|Y,Сидоров С.С.|Y"));
}

// The depository's keys are never lost: a save that fails after the keys'
// statements leaves the keys and the certificates as they were, also once the
// dialog is cancelled; a save that goes through touches only the keys that
// changed.
TEST_F(GlobalPropsTest, ASaveFailingAfterTheKeysLeavesKeysAndCertificatesAsTheyWere)
{
    // The own code must be stored before the dialog opens, as OWN1 belongs to that code. Two
    // depository keys with certificates make a partial loss visible as well as a complete one.
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OWN_CODE';"
                        "insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', 'MC0001200000');"
                        "insert into sig_keys (key_id, person_code) values ('KVB0', 'KVB000000000'), "
                        "('KVB1', 'KVB000000000'), ('OWN1', 'MC0001200000');"
                        "insert into certificates (key_id, person_code) values ('KVB0', 'KVB000000000'), "
                        "('KVB1', 'KVB000000000')"));
    const auto keys = [this](const char* person) {
        return Column(QStringLiteral("select key_id from sig_keys where person_code = '%1' order by key_id")
                          .arg(QString::fromLatin1(person)));
    };
    const auto certificates = [this] {
        return Column(QStringLiteral("select key_id from certificates where person_code = 'KVB000000000' "
                                     "order by key_id"));
    };
    {
        TGlobalPropsForm form(kAllSettingsPages, spCrypto, true);
        // The revocation-list setting, written right after the keys, cannot be written.
        Exec(QStringLiteral("create function fail_crl_mode() returns trigger language plpgsql as $$ begin "
                            "if new.varname = 'CRL_UPDATE_MODE' then raise exception 'запись запрещена'; end if; "
                            "return new; end $$;"
                            "create trigger fail_crl_mode before insert or update on control for each row "
                            "execute function fail_crl_mode()"));
        // This value belongs to the workstation's part, which must not be written once the
        // database's part has failed. It is looked up after the cancel.
        form.edSignerPos->setText(QStringLiteral("Директор"));
        messages.Answer(IDYES);
        form.btClearKVBKeys->click();
        // The keys are cleared with the button and a new one is then typed, so both the removal of
        // certificates and a replacement of keys are under way when the later statement fails.
        form.mmKVBKeys->setPlainText(QStringLiteral("KVB2"));
        form.mmOwnKeys->setPlainText(QStringLiteral("OWN2"));
        // Picks an index other than the current one, so the setting really changes: from 2 it goes
        // to 3, from anything else to 2.
        form.cbCRLUpdateMode->setCurrentIndex(form.cbCRLUpdateMode->currentIndex() == 2 ? 3 : 2);
        form.accept();
        EXPECT_NE(form.result(), int(QDialog::Accepted));
        ASSERT_EQ(MessageTexts().size(), 2) << MessageTexts().join('/').toStdString();
        const QString shown = MessageTexts()[1];
        EXPECT_TRUE(shown.startsWith(
            QStringLiteral("Не удалось сохранить параметры обновления СОС (страница \"Криптозащита\").\r")))
            << shown.toStdString();
        // The database's own error text must reach the user along with the name of the part that
        // failed.
        EXPECT_TRUE(shown.contains(QStringLiteral("запись запрещена"))) << shown.toStdString();
        EXPECT_EQ(keys("KVB000000000"), QStringLiteral("KVB0,KVB1"));
        EXPECT_EQ(keys("MC0001200000"), QStringLiteral("OWN1"));
        EXPECT_EQ(certificates(), QStringLiteral("KVB0,KVB1"));
        // The cancel is pressed after the failed save, and the same lists are compared again
        // below. Closing the dialog must not complete or undo anything further.
        form.btCancel->click();
    }
    EXPECT_EQ(keys("KVB000000000"), QStringLiteral("KVB0,KVB1"));
    EXPECT_EQ(keys("MC0001200000"), QStringLiteral("OWN1"));
    EXPECT_EQ(certificates(), QStringLiteral("KVB0,KVB1"));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("SIGNER_POS")), QString());

    Exec(QStringLiteral("drop trigger fail_crl_mode on control"));
    // In PostgreSQL xmin is the transaction that wrote this version of the row. An update, or a
    // delete followed by an insert, would give another value, so an equal one afterwards proves
    // that the row was not touched.
    const QString keptRow = Scalar(QStringLiteral("select xmin::text from sig_keys where key_id = 'KVB1'")).toString();
    TGlobalPropsForm form(kAllSettingsPages, spCrypto, true);
    // Against the stored KVB0 and KVB1 this drops the first, keeps the second and adds KVB2, so
    // one save covers all three cases.
    form.mmKVBKeys->setPlainText(QStringLiteral("KVB1\r\nKVB2"));
    form.accept();
    EXPECT_EQ(form.result(), int(QDialog::Accepted)) << MessageTexts().join('/').toStdString();
    EXPECT_EQ(keys("KVB000000000"), QStringLiteral("KVB1,KVB2"));
    EXPECT_EQ(Scalar(QStringLiteral("select xmin::text from sig_keys where key_id = 'KVB1'")).toString(), keptRow)
        << "the kept key's row is left alone";
    // KVB0 has left the key list but keeps its certificate: certificates go with the clear button,
    // not with editing the list.
    EXPECT_EQ(certificates(), QStringLiteral("KVB0,KVB1")) << "nothing was cleared";
}

TEST_F(GlobalPropsTest, TheBackgroundModesUserMustBeActiveAndMayExchangeDocuments)
{
    // Three users cover the outcomes: one gets the right to exchange below, one has no right, and
    // one is added with "D" and must be answered as if he were not in the list.
    const int exchanging = AddUser(QStringLiteral("obmen"));
    AddUser(QStringLiteral("chitatel"));
    AddUser(QStringLiteral("uvolen"), QStringLiteral("D"));
    const QVariant right = Scalar(QStringLiteral("select rec_id from s_permissions where code = 'SENDRECIEVEDOCS'"));
    // Stops here if the permission code is not in the table, as the insert below would otherwise
    // be made with a meaningless id.
    ASSERT_TRUE(right.isValid() && !right.isNull());
    Exec(QStringLiteral("insert into s_perm_items (user_id, group_id, permission_id) values (%1, null, %2)")
             .arg(exchanging)
             .arg(right.toInt()));
    const QString missing = QStringLiteral("Пользователя %1 нет в списке пользователей ПО \"Талв\". Автоматический "
                                           "старт фонового режима невозможен. Изменить пользователя?");
    const QString noRight = QStringLiteral("У пользователя %1 нет прав на получение/отправку документов. "
                                           "Автоматический старт фонового режима невозможен. Изменить пользователя?");
    const struct
    {
        const char* code;
        // An empty question means that there is nothing to ask. That holds for a blank name as
        // well as for a suitable user, and blanks around a name are ignored, so " obmen " passes
        // like "obmen".
        QString question;
    } cases[] = {
        {"", QString()},
        {"  ", QString()},
        {"obmen", QString()},
        {" obmen ", QString()},
        {"nikto", missing.arg(QStringLiteral("nikto"))},
        {"uvolen", missing.arg(QStringLiteral("uvolen"))},
        {"chitatel", noRight.arg(QStringLiteral("chitatel"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnlineUserQuestion(QString::fromUtf8(c.code)), c.question) << c.code;
}

TEST_F(GlobalPropsTest, TheFoldersPageShowsEveryFolderNameWhole)
{
    TGlobalPropsForm form(kAllSettingsPages, spFolders, true);
    // The dialog has to be shown, as the layout and with it the column widths are settled only
    // then.
    form.show();
    // With an empty list the loop below would check nothing and the test would pass, so at least
    // one row is required.
    ASSERT_GT(form.lvFolders->topLevelItemCount(), 0);
    for (int row = 0; row < form.lvFolders->topLevelItemCount(); ++row) {
        const QString name = form.lvFolders->topLevelItem(row)->text(0);
        // Strictly wider than the text, because a cell also needs some room around it.
        EXPECT_GT(form.lvFolders->columnWidth(0), form.lvFolders->fontMetrics().horizontalAdvance(name))
            << name.toStdString();
    }
    EXPECT_EQ(CutColumnCaptions(form.lvFolders->header()), QStringList());
}

TEST_F(GlobalPropsTest, ThePrintFormButtonOpensTheChoiceOfPrintForms)
{
    TGlobalPropsForm form(kAllSettingsPages, spDocuments, true);
    QString opened;
    // The click does not return while the modal dialog is open, so the closing is queued
    // beforehand and runs inside that dialog's event loop. Queued after the click it would never
    // get its turn.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->windowTitle();
            dialog->reject();
        }
    });
    form.btPrintForms->click();
    EXPECT_EQ(opened, QStringLiteral("Настройка отображения печатных форм"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

TEST_F(GlobalPropsTest, StartingAModeSavesTheSettingsClosesTheDialogAndIsJournaled)
{
    const QString noRight = QStringLiteral("У Вас нет прав для совершения этой операции.");
    const QString save = QStringLiteral("Сохранить параметры ?");
    // Each row is one attempt: the mode, whether the user has the right, the answer to the save
    // question, what the start reports, and then the expected messages, journal entry and closing.
    // In the third row the settings are saved but the start reports false, so the journal gets N
    // and the dialog stays open.
    const struct
    {
        bool online;
        bool right;
        int answer; // 0: not asked
        bool starts;
        QStringList texts;
        const char* row;
        bool closed;
    } cases[] = {
        {true, false, 0, true, {noRight}, "Запущен  фоновый режим обмена|N", false},
        {true, true, IDNO, true, {save}, "Запущен  фоновый режим обмена|N", false},
        {true, true, IDYES, false, {save}, "Запущен  фоновый режим обмена|N", false},
        {true, true, IDYES, true, {save}, "Запущен  фоновый режим обмена|Y", true},
        {false, true, IDYES, true, {save}, "Запущен  режим обмена Авто экспорт/импорт|Y", true},
    };
    // The right is granted once and not withdrawn, so the rows without it must come first in the
    // table.
    bool granted = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.right && !granted) {
            GrantPermission(QStringLiteral("SENDRECIEVEDOCS"));
            granted = true;
        }
        Exec(QStringLiteral("delete from adm_actions"));
        // A fresh recorder drops the messages of the previous row and its queued answers, so each
        // row is judged by itself.
        messages = RecordingMessageService();
        if (c.answer)
            messages.Answer(c.answer);
        TGlobalPropsForm form(kAllSettingsPages, spExchangeModes, true);
        QStringList ran;
        // These callbacks take the place of the real start and only note that they were called.
        // The first returns what the row prescribes, which decides between Y and N in the journal.
        form.StartOnline = [&] {
            ran << QStringLiteral("online");
            return c.starts;
        };
        form.ShowAutoExportImport = [&] { ran << QStringLiteral("autoie"); };
        form.edSignerPos->setText(QStringLiteral("Директор"));
        form.StartExchangeMode(c.online);
        EXPECT_EQ(MessageTexts(), c.texts);
        EXPECT_EQ(Column(QStringLiteral("select aa_description || '|' || aa_result from adm_actions "
                                        "where aat_id = 9 and aa_object = 'Режим обмена'")),
                  QString::fromUtf8(c.row));
        EXPECT_EQ(form.result() == QDialog::Accepted, c.closed);
        // Saving depends on the right and the answer, not on whether the mode then starts. The
        // settings are stored before the start, so a failed start does not take them back.
        const bool saved = c.right && c.answer == IDYES;
        EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("SIGNER_POS")) == QStringLiteral("Директор"), saved);
        EXPECT_EQ(ran.size(), saved ? 1 : 0);
        // Emptied again, or the next row would find the value of this one and look as if it had
        // saved.
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QString());
    }
}

TEST_F(GlobalPropsTest, SendingTheLogsAttachesTheZippedLogAndTheArchivedOne)
{
    const QString logFolder = QFileInfo(GetLogFile()->FileName()).absolutePath();
    EXPECT_EQ(FindZipLogFile(logFolder), QString());
    LogMsg(QStringLiteral("строка лога"));
    // Only the first name carries a date and time, and only that file may be taken for the
    // archived log. Empty files are enough, as the search goes by name.
    for (const char* name : {"zelt_01-12-2026_10-00-00.zip", "zelt_old.zip"}) {
        QFile file(QDir(logFolder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString archived = QDir(logFolder).filePath(QStringLiteral("zelt_01-12-2026_10-00-00.zip"));
    EXPECT_EQ(FindZipLogFile(logFolder), archived);
    ParamStore()->SetPBNS(QStringLiteral("SupportMailbox"), QStringLiteral("help@kvb.example"));
    TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
    QStringList attachments;
    QString recipient, subject;
    // Catches what would be mailed, so no mail program is needed.
    form.MailLogs = [&](const QStringList& files, const QString& to, const QString& s, const QString&) {
        attachments = files;
        recipient = to;
        subject = s;
    };
    form.SendLogs();
    ASSERT_EQ(attachments.size(), 2);
    // The name comes from the log's own name without its last suffix: zelt.log would give
    // zelt_log.zip. The file must still exist after the call, and the check below needs it not to
    // be empty.
    EXPECT_EQ(QFileInfo(attachments[0]).fileName(),
              QFileInfo(GetLogFile()->FileName()).completeBaseName() + QStringLiteral("_log.zip"));
    EXPECT_TRUE(QFileInfo(attachments[0]).size() > 0);
    EXPECT_EQ(attachments[1], archived);
    EXPECT_EQ(recipient, QStringLiteral("help@kvb.example"));
    EXPECT_EQ(subject, QStringLiteral("Лог-файлы ПО \"Талв\""));
}

TEST_F(GlobalPropsTest, TheBackgroundModeWithAutomaticStartNeedsTheComputerName)
{
    TGlobalPropsForm form(kAllSettingsPages, spExchangeModes, true);
    form.rbModeOnline->setChecked(true);
    // Cleared first, so the name found after checking the box can only have been filled in by it.
    form.edOnlineComputer->clear();
    form.chAutoStart->setChecked(true);
    EXPECT_EQ(form.edOnlineComputer->text(), GetComputerNameStr());
    // The box stays checked while the name is emptied by hand, which is the state that OK must
    // refuse with a message.
    form.edOnlineComputer->clear();
    form.accept();
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Необходимо заполнить поле \"Имя компьютера\"")});
}

// The menu's settings command and the two other ways into the dialog (the
// command for the connection with the depository, the crypto menu's
// "Параметры") ask the same right and hold the same lock.
TEST_F(GlobalPropsTest, EveryWayIntoTheSettingsAsksTheRightAndHoldsTheLock)
{
    IProgramSettings* previousSettings = SetProgramSettings(nullptr);
    // The setter returns the pointer it replaces. It is called with null just to learn the current
    // one, which goes straight back and is kept for the restoring at the end.
    ICryptoWindows* previousCrypto = SetCryptoWindows(nullptr);
    SetCryptoWindows(previousCrypto);
    InstallProgramSettings();
    const struct
    {
        const char* way;
        std::function<bool()> open;
    } ways[] = {
        {"settings command", [] { return EditProgramSettings(); }},
        {"connection with the depository",
         [] { return ProgramSettings().ShowGlobalProps(kSettingsPageMaskInputOutput, kSettingsPageInputOutput, false); }},
        {"crypto parameters", [] { return CryptoWindows().ShowGlobalProps(8, spCrypto, false); }},
    };
    // Counts the rows of the lock table itself, whatever the letter case of the stored type, so a
    // lock is seen as other workstations would see it.
    const auto locks = [this] {
        return Scalar(QStringLiteral("select count(*) from locks where upper(lock_type) = 'PARAM'")).toInt();
    };
    // Opens the way; whether the dialog showed, and whether the lock was held meanwhile.
    const auto tryWay = [&](const std::function<bool()>& open, bool& shown, bool& heldWhileOpen) {
        shown = false;
        heldWhileOpen = false;
        // Queued before the way is opened, as the open dialog blocks the call. It must have run
        // before the next attempt, or it would fire there and close that dialog, which is why the
        // events are processed after the call.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TGlobalPropsForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            heldWhileOpen = locks() > 0;
            form->reject();
        });
        const bool confirmed = open();
        QApplication::processEvents(); // the watcher has run when no dialog came
        return confirmed;
    };
    bool shown = false;
    bool held = false;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        messages = RecordingMessageService();
        // Without the right each way returns false, shows no dialog and gives the same single
        // warning.
        EXPECT_FALSE(tryWay(way.open, shown, held));
        EXPECT_FALSE(shown);
        EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Вы не имеете полномочий для редактирования настроек!")});
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    }

    GrantPermission(QStringLiteral("SETSETTINGS"));
    {
        // Another user on another workstation holds the lock for this block only. It is released
        // at the closing brace, which the last round needs.
        OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("admin2")), ltParam);
        ASSERT_TRUE(lock.Taken());
        for (const auto& way : ways) {
            SCOPED_TRACE(way.way);
            messages = RecordingMessageService();
            EXPECT_FALSE(tryWay(way.open, shown, held));
            EXPECT_FALSE(shown);
            EXPECT_EQ(MessageTexts().size(), 1); // the lock service's refusal
        }
    }
    // Free, the dialog opens and holds the lock while it is open.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // False is expected here although the dialog opened, because the watcher closes it with a
        // reject. That it opened is told by the shown flag.
        EXPECT_FALSE(tryWay(way.open, shown, held));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(held);
        EXPECT_EQ(locks(), 0);
    }
    // The installed objects are global to the program, so the former ones go back for the tests
    // that follow.
    SetProgramSettings(previousSettings);
    SetCryptoWindows(previousCrypto);
}

} // namespace
