// The list of received directory updates: new ones applied oldest first, the
// selected one again, the lock between workstations.
#include "DictUpdateTestSupport.h"

#include "core/startup/Login.h"
#include "coreui/DialogRunner.h"
#include "mainwindow/dictupdate/ApplyUpdateForm.h"

#include <QDialog>

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Fixture for the update window: the tester becomes the login user holding the directory right,
// and each test registers update files that rename item B2. Results are read from two sides, the
// applied column of s_update_log and the grid of the form, which list the updates in opposite
// orders.
class ApplyUpdateList : public DictUpdateTest
{
protected:
    void SetUp() override
    {
        DictUpdateTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tester is the login user whose directory rights count.
        ApplySessionUser(db(), userId, QStringLiteral("tester"));
        SetUpdateRight(true);
    }

    // The login user's directory right "rootUpdateDictionaries", given or taken away.
    void SetUpdateRight(bool given)
    {
        // Deleting first makes the call repeatable: granting twice leaves one grant, and taking
        // the right away is the delete alone.
        Exec(QStringLiteral("delete from s_users_dictionaries_rights where user_id = %1 and dictionary_rec_id in "
                            "(select rec_id from dictionaries where code = 'rootUpdateDictionaries')")
                 .arg(userId));
        if (given)
            Exec(QStringLiteral("insert into s_users_dictionaries_rights (user_id, dictionary_rec_id) select %1, rec_id "
                                "from dictionaries where code = 'rootUpdateDictionaries'")
                     .arg(userId));
    }

    // An update that renames B2, released on the day of March given.
    int Rename(int day, const QString& name)
    {
        // The day goes into the file name, the section's date and the registered release date,
        // padded to two digits in the dates: day 1 gives r1.xml, 01.03.2026 and 2026-03-01. Tests
        // use a different day for each update, since a repeated one would reuse the file name and
        // leave the order of release open.
        const QString file = Write(QStringLiteral("r%1.xml").arg(day),
                                   Section(QStringLiteral("t_items"), QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                           QStringLiteral("<table_record><field_value>B2</field_value><field_value>%1</field_value>"
                                                          "</table_record>")
                                               .arg(name),
                                           QStringLiteral("%1.03.2026").arg(day, 2, 10, QLatin1Char('0')),
                                           QStringLiteral("Позиции %1").arg(day)));
        return Register(file, QStringLiteral("KVB"), QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')));
    }

    // One letter for each update, oldest release first, joined by commas: N is waiting, Y applied,
    // E failed.
    QString States() const
    {
        return Column(QStringLiteral("select applied from s_update_log order by release_date"));
    }

    // The grid's column of the captions, top to bottom.
    static QStringList GridColumn(const TApplyUpdateForm& form, int column)
    {
        // Column 0 holds the release date and column 2 the state as a caption: "Нет" for N, "Да"
        // for Y, "Ошибка" for E.
        QStringList values;
        for (int row = 0; row < form.grdUpdates->model()->rowCount(); ++row)
            values << form.grdUpdates->model()->index(row, column).data().toString();
        return values;
    }
};

// Three updates, the middle one damaged, show both the order of the run and where it stops: had
// the newest run first, B2 would be named after the third.
TEST_F(ApplyUpdateList, NewUpdatesRunOldestFirstAndAFailureStopsTheRest)
{
    Rename(1, QStringLiteral("Первое"));
    // The second one's file is damaged: its record lacks the value of the name.
    Register(Write(QStringLiteral("bad.xml"), Section(QStringLiteral("t_items"),
                                                                        QStringLiteral("<field iskey=\"Y\">code</field><field>name</field>"),
                                                                        QStringLiteral("<table_record><field_value>B2</field_value>"
                                                                                       "</table_record>"),
                                                                        QStringLiteral("02.03.2026"))),
                                QStringLiteral("KVB"), QStringLiteral("2026-03-02"));
    Rename(3, QStringLiteral("Третье"));
    TApplyUpdateForm form;
    form.OpenUpdates();
    EXPECT_EQ(GridColumn(form, 2), (QStringList{QStringLiteral("Нет"), QStringLiteral("Нет"), QStringLiteral("Нет")}));
    EXPECT_EQ(GridColumn(form, 0).first(), QStringLiteral("03.03.2026 00:00:00")) << "newest first";

    // The click returns after the run is over, so the checks can follow at once.
    form.btnApply->click();

    // The first is applied, the second fails and the third is not tried, so B2 keeps the name the
    // first one gave it.
    EXPECT_EQ(States(), QStringLiteral("Y,E,N"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Первое"));
    // Carriage returns are removed so that the expected text can use bare line feeds.
    QString shown = form.mmLog->toPlainText();
    shown.remove(QLatin1Char('\r'));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Из-за произошедшего сбоя не было выполнено\nобновление НИ ОДНОГО справочника из "
                                              "обновления.\nСообщение об ошибке:\nВ записи 1 справочника «Позиции» меньше "
                                              "значений, чем полей")))
        << shown.toStdString();
    // After a run the form stays on its log, and only btnList leads back to the list. The test
    // asks isHidden because the form itself is never shown, so isVisible would be false for each
    // button.
    EXPECT_FALSE(form.btnApply->isEnabled());
    EXPECT_FALSE(form.btnClose->isEnabled());
    EXPECT_FALSE(form.btnList->isHidden());
    // The list shows the new states, also after the failure, so that the next run
    // does not apply the first update again.
    EXPECT_EQ(GridColumn(form, 2), (QStringList{QStringLiteral("Нет"), QStringLiteral("Ошибка"), QStringLiteral("Да")}));
    form.btnList->click();
    EXPECT_TRUE(form.btnApply->isEnabled());
    EXPECT_TRUE(form.btnList->isHidden());
    // The state of the first update would read Y even after a second application, so its
    // apply_date is kept and compared.
    const QString firstApplied = QStringLiteral("select apply_date::text from s_update_log where release_date = '2026-03-01'");
    const QString applied = Column(firstApplied);
    // The second run takes only what is still waiting: the failed update is passed over and does
    // not hold back the third, hence Y,E,Y.
    form.btnApply->click();
    EXPECT_EQ(States(), QStringLiteral("Y,E,Y"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Третье"));
    EXPECT_EQ(Column(firstApplied), applied) << "the first update was not applied again";
}

TEST_F(ApplyUpdateList, RepeatTurnsAFailedUpdateIntoAnAppliedOne)
{
    // States are written straight into the log table. The second update is marked applied without
    // having run, so B2 still has its old name before the repeat.
    const int first = Rename(1, QStringLiteral("Первое"));
    Exec(QStringLiteral("update s_update_log set applied = 'E', error_str = 'сбой' where update_id = %1").arg(first));
    const int other = Rename(2, QStringLiteral("Второе"));
    Exec(QStringLiteral("update s_update_log set applied = 'Y' where update_id = %1").arg(other));
    TApplyUpdateForm form;
    form.OpenUpdates();
    EXPECT_EQ(GridColumn(form, 2), (QStringList{QStringLiteral("Да"), QStringLiteral("Ошибка")}));
    // The grid is newest first, so row 1 is the older update, the failed one.
    form.grdUpdates->selectRow(1);

    form.btnRepeat->click();

    // A null error_str reads as "-", so "Y|-" proves that the state changed and the old error text
    // was cleared; an empty text would give "Y|".
    EXPECT_EQ(Column(QStringLiteral("select applied || '|' || coalesce(error_str, '-') from s_update_log where update_id = %1")
                         .arg(first)),
              QStringLiteral("Y|-"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Первое"));
    form.btnList->click();
    EXPECT_EQ(GridColumn(form, 2), (QStringList{QStringLiteral("Да"), QStringLiteral("Да")}));
    EXPECT_EQ(form.grdUpdates->currentIndex().row(), 1) << "the remembered row";
}

// The window is the menu item's: without its right it does not open, and its
// commands ask the right again, since it may be taken away meanwhile.
TEST_F(ApplyUpdateList, WithoutTheRightTheWindowDoesNotOpenAndItsCommandsApplyNothing)
{
    Rename(1, QStringLiteral("Первое"));
    // Fatal, because without the right at the start the refusals below would prove nothing about
    // its removal.
    ASSERT_TRUE(MayApplyDictionaryUpdates());
    TApplyUpdateForm form;
    form.OpenUpdates();
    form.grdUpdates->selectRow(0);
    // The right goes while the form is already open with a row selected, so the two clicks reach
    // the commands' own check.
    SetUpdateRight(false);
    EXPECT_FALSE(MayApplyDictionaryUpdates());

    form.btnApply->click();
    form.btnRepeat->click();
    int shown = 0;
    {
        // Counts any dialog and closes it as rejected, so that a window opened by mistake fails
        // the test instead of waiting for a user.
        ScopedDialogRunner runner([&shown](QDialog&) {
            ++shown;
            return int(QDialog::Rejected);
        });
        TApplyUpdateForm::Execute();
    }

    EXPECT_EQ(States(), QStringLiteral("N"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Прежняя"));
    EXPECT_EQ(shown, 0);
    // One refusal each from Apply, Repeat and Execute, three equal texts in all.
    EXPECT_EQ(MessageTexts(), QStringList(3, QStringLiteral("У Вас нет прав для совершения этой операции.")));
}

TEST_F(ApplyUpdateList, NothingToDoIsSaidAndChangesNothing)
{
    const int id = Rename(1, QStringLiteral("Первое"));
    TApplyUpdateForm form;
    form.OpenUpdates();
    form.grdUpdates->selectRow(0);
    // The selected update is still waiting, not failed or applied, and Repeat refuses it: the
    // message comes and the state remains N.
    form.btnRepeat->click();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Нет не выполненных обновлений!")});
    EXPECT_EQ(States(), QStringLiteral("N"));

    // The table changes behind the open form, which is not reloaded, so the message below shows
    // that Apply reads the states when it is clicked.
    Exec(QStringLiteral("update s_update_log set applied = 'Y' where update_id = %1").arg(id));
    form.btnApply->click();
    // The messages add up over the test, so this is the second one; value(1) yields an empty
    // string if it did not come, and the comparison then fails without a crash.
    EXPECT_EQ(MessageTexts().value(1), QStringLiteral("Нет ни одного не выполненного обновления!"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from t_items where code = 'B2'")).toString(), QStringLiteral("Прежняя"));
}

TEST_F(ApplyUpdateList, AnotherWorkstationsLockKeepsEveryUpdateWaiting)
{
    Rename(1, QStringLiteral("Первое"));
    const int other = AddUser(QStringLiteral("other"));
    // The lock is taken through the other connection by another user and is held in this scope
    // during the click. Were it not taken, the update would simply run, hence the fatal check.
    OtherWorkstationLock lock(Other(), other, ltDictUpdate);
    ASSERT_TRUE(lock.Taken());
    TApplyUpdateForm form;
    form.OpenUpdates();
    form.btnApply->click();
    EXPECT_EQ(States(), QStringLiteral("N"));
    EXPECT_EQ(MessageTexts().size(), 1) << "the lock service tells why";
    // A refused start leaves the form on its list with Apply enabled, unlike a failed run, which
    // switches to the log.
    EXPECT_TRUE(form.btnApply->isEnabled());
}

TEST_F(ApplyUpdateList, CertificatesAppliedWithoutTheCryptoLibraryAskNothing)
{
    // The test database may or may not have this table, so a small one with the key column the
    // update names is made only when it is absent.
    const bool hasCertificates = Scalar(QStringLiteral("select count(*) from information_schema.tables where table_name = "
                                                       "'certificates'"))
                                     .toInt() > 0;
    if (!hasCertificates)
        Exec(QStringLiteral("create table certificates (cert_id varchar(40) primary key, subject varchar(200))"));
    // The section names the table and its key but has no records, so the test turns on how an
    // update of certificates is treated, not on changed rows.
    const QString file = Write(QStringLiteral("c.xml"),
                               Section(QStringLiteral("certificates"), QStringLiteral("<field iskey=\"Y\">cert_id</field>"),
                                       QString(), QStringLiteral("01.03.2026"), QStringLiteral("Сертификаты")));
    Register(file);
    TApplyUpdateForm form;
    form.OpenUpdates();
    form.btnApply->click();
    EXPECT_EQ(States(), QStringLiteral("Y"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
    // Besides reaching state Y without a message, the run leaves this parameter set to "yes".
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("DictCertsApply")), QStringLiteral("yes"));
}

} // namespace
