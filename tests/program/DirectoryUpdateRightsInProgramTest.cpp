// A directory update is a way into every table the updater writes: through
// the program as InstallProgram() installs it, a user who may only load files
// cannot get one registered by loading a file of his own making, and never
// reaches the update list, its status-bar item or its commands.
#include "ProgramWalkSupport.h"

#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"
#include "coreui/DialogRunner.h"
#include "mainwindow/dictupdate/ApplyUpdateForm.h"

#include <QDialog>

namespace {

const QString kNoRights = QStringLiteral("У Вас нет прав для совершения этой операции.");

class DirectoryUpdateRightsInProgram : public ProgramWalk
{
protected:
    // The operating-system user may load files (IMPORT) and nothing more.
    void PrepareUsers() override
    {
        // One arg() call fills every %1. The code is stored in lower case and the name as the
        // system gives it; the second insert finds the user by that lower-case code and takes the
        // permission's id from s_permissions.
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values (lower('%1'), '%1', 'A');"
                            "insert into s_perm_items (user_id, permission_id) select u.user_id, p.rec_id from s_users u, "
                            "s_permissions p where u.user_code = lower('%1') and p.code = 'IMPORT'")
                 .arg(GetWindowsUserName()));
    }

    // What an update could reach: rights, the depository's keys, stored SQL and a directory.
    QString Guarded() const
    {
        // Everything is joined into one string, so a single comparison covers it all. A missing
        // country reads as '-', and coalesce keeps categories without SQL in the hash, as
        // string_agg skips nulls. The order by makes the hash repeatable.
        return Scalar(QStringLiteral(
                          "select (select count(*) from s_group_members) || '|' || (select count(*) from s_perm_items) "
                          "|| '|' || (select count(*) from sig_keys) || '|' || (select count(*) from s_update_log) || '|' "
                          "|| coalesce((select short_name from countries where country_code = 'ZZ'), '-') || '|' || "
                          "(select md5(string_agg(doc_category_id || ':' || coalesce(sql_str, ''), ',' order by "
                          "doc_category_id)) from doc_categories)"))
            .toString();
    }
};

TEST_F(DirectoryUpdateRightsInProgram, AForgedUpdateLoadedByHandIsRefusedAndTheUpdateWindowIsClosedToTheUser)
{
    const QString user = GetWindowsUserName().toLower();
    // Three blocks, each aimed at something Guarded() reads: membership of the group with all
    // permissions for this very user, a key row for the depository's code, and the country ZZ. The
    // ids are looked up, so the first block would name a real user and group.
    const QString forged =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><update><header><release_date>01.03.2026 09:00:00"
                       "</release_date></header><data_update>"
                       "<a><table_name comments=\"Страны\">s_group_members</table_name><field_defs><field iskey=\"Y\">"
                       "user_id</field><field iskey=\"Y\">group_id</field></field_defs><table_record><field_value>%1"
                       "</field_value><field_value>%2</field_value></table_record></a>"
                       "<b><table_name>sig_keys</table_name><field_defs><field iskey=\"Y\">key_id</field><field>"
                       "person_code</field></field_defs><table_record><field_value>CN=Подложный</field_value>"
                       "<field_value>KVB000000000</field_value></table_record></b>"
                       "<c><table_name>countries</table_name><field_defs><field iskey=\"Y\">country_code</field><field>"
                       "short_name</field></field_defs><table_record><field_value>ZZ</field_value><field_value>Подложная"
                       "</field_value></table_record></c></data_update></update>")
            .arg(Scalar(QStringLiteral("select user_id from s_users where user_code = '%1'").arg(user)).toInt())
            .arg(Scalar(QStringLiteral("select group_id from s_groups where group_name = 'Все разрешения'")).toInt());
    const QString xml = Write(QStringLiteral("forged/update.xml"), forged.toUtf8());
    const QString archive = m_folder->dir().file(QStringLiteral("forged.zip"));
    // Zero means the archive was written. The check is fatal because without an archive there
    // would be nothing to refuse.
    ASSERT_EQ(ZipFiles({xml}, archive), 0);
    // Taken after the users are prepared and before the program runs, so any difference later
    // comes from the walk.
    const QString before = Guarded();
    dialogs.openFiles = {archive};

    QStringList windows;
    // Dialogs are noted by class and rejected, so an update window that did open would be reported
    // at the end and would not hold up the walk.
    ScopedDialogRunner runner([&windows](QDialog& dialog) {
        windows << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    // Starts as true so that the expectation below also fails when the scenario ends early: the
    // ASSERT inside the lambda leaves only the lambda, not the test.
    bool itemShown = true;
    QStringList afterLoad;
    Walk([&](TfrmMain& window) {
        Trigger(window, "acLoadFromFile");
        // Copied now, before the attempts to open the update list add their own messages.
        afterLoad = MessageTexts();
        // A waiting update is offered only to whom the window is open.
        window.SetNeedUpdate(true);
        auto* item = window.findChild<QAction*>(QStringLiteral("UpdateDict_"));
        ASSERT_NE(item, nullptr);
        itemShown = item->isVisible();
        // The hidden item is triggered all the same: hiding it is not enough, the command behind
        // it must refuse as well.
        item->trigger();
        QApplication::processEvents();
        Trigger(window, "acUpdateDictionaries");
    });

    EXPECT_EQ(Guarded(), before) << afterLoad.join('/').toStdString();
    // The refusal is looked for in the import journal, with its exact reason. Unchanged tables
    // alone would also fit a file that was never read.
    EXPECT_TRUE(Column(QStringLiteral("select coalesce(error_message, '') from imp_actions where success = 'N'"))
                    .contains(QStringLiteral("Обновление справочников не принято: подпись КВБ на файле не проверена")))
        << afterLoad.join('/').toStdString();
    EXPECT_FALSE(itemShown);
    EXPECT_FALSE(windows.contains(QStringLiteral("TApplyUpdateForm"))) << windows.join('/').toStdString();
    // Two attempts, the status-bar item and the menu command, and so two refusals.
    EXPECT_EQ(MessageTexts().count(kNoRights), 2) << MessageTexts().join('/').toStdString();
}

} // namespace
