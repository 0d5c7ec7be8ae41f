#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;

// Who is working: the credentials asked for when the data-link file does not ask
// for the operating-system login, the check that the login name is an active user
// of table s_users, the record of the login in user_activity, and the hand-over to
// the schema-version check. Runs on the main thread while the main data module is
// created (Dm.h).
//
// The user for views and procedures: after a successful login every connection of
// the session carries the user in the settings "zelt.user_id" and "zelt.user_code"
// (set_config, for the whole session), which the database functions
// f_current_user_id() and f_current_user_code() read.

// --- automation start ---

// True when the process was started to serve automation clients: no login dialog,
// the main window stays hidden.
bool AutomationStart();
void SetAutomationStart(bool on);
// True when the program's arguments ask for an automation start ("automation" or
// "embedding", with one leading "-", "/" or "\", any letter case).
bool IsAutomationStartArgument(const QStringList& arguments);

// --- the login dialog ---

// Shows the database login dialog: the database name for its caption, the proposed
// user name, password and remember flag in, the typed ones out; true on OK.
using TDBLoginDialog =
    std::function<bool(const QString& dataBase, QString& userName, QString& password, bool& rememberUN)>;
// Installs the dialog (the program installs the widget one; nullptr: none, which
// answers Cancel, so the core library never waits on a window).
void SetDBLoginDialog(TDBLoginDialog dialog);
bool ShowDBLoginDialog(const QString& DataBase, QString& UserName, QString& Password, bool& RememberUN);

// --- the schema-version check ---

// What runs the schema-version check after the login has been recorded; true when
// the database may be used. Without one installed: CheckSchemaVersion
// (SchemaVersionCheck.h); tests install their own.
using TSchemaVersionCheck = std::function<bool()>;
TSchemaVersionCheck SetSchemaVersionCheck(TSchemaVersionCheck check);
bool RunSchemaVersionCheck();

// --- the login ---

// Asks for the user name and password unless this is an automation start. On OK:
// "UserName" := the typed name, kept in the INI file exactly when "Сохранить имя
// пользователя" was ticked; "Password" := the password, never kept. False on Cancel,
// with nothing stored.
bool AskLogin();
// The whole login once the main connection is open: user check, login record,
// schema check; the warnings of a refusal are shown here. True when the user may work.
bool LoginToDatabase();
// Looks the login name up, in lower case, among the active users of s_users (an
// automation start too: it works as its connection's own user); on success sets
// "UserID", "UserCode" and "UserRealName".
bool CheckUserInDB(const QString& UserName, const QString& Password);
// Records this login in user_activity ("ActivityID" := its own row's id, from its
// own insert) and closes earlier logins of the same user on the same computer that
// were never closed; one transaction.
void RecordUserActivity();
// Writes the user into the connection's session settings (see above).
void ApplySessionUser(const QSqlDatabase& connection, int userId, const QString& userCode);
// Writes the logged-in user into a further connection of the session; nothing
// before a successful login.
void ApplyLoggedInUser(const QSqlDatabase& connection);
// Forgets the logged-in user (the session ends).
void ForgetLoggedInUser();
// The login name of the operating-system user the program runs as.
QString GetWindowsUserName();

// --- passwords kept in settings ---

// Scrambles a text for the settings: each byte of its Windows-1251 form becomes two
// characters (the output is twice as long and plain ASCII); the same key on every
// workstation, so any of them reads what another stored.
QString ScrambleStr(const QString& text);
// The text back; a trailing odd character is ignored.
QString UnscrambleStr(const QString& text);
