#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

// The automation server: other programs of the user's session ask the
// workstation, over the session bus, to show a stored document, to import a
// document file, to import and show it, to show a document's print form, or
// to import a file and show its print form, optionally moving the imported
// document to the deleted documents afterwards.

// The bus name, object path and interface of the server.
inline constexpr char kZELTTalvService[] = "zelt.ZELTTalv";
inline constexpr char kZELTTalvPath[] = "/ZELTTalv";
inline constexpr char kZELTTalvInterface[] = "zelt.IZELTTalv";

// What the server does, apart from the bus: every method first makes sure a
// user is logged in and holds the rights its menu command asks (IMPORT to
// load a file, DELETE to move it to the deleted documents, the document's kind
// to show it or its print form), then works through the document loader and
// the document manager. Failures and refusals raise.
class TZELTTalv
{
public:
    void ShowDoc(int DocID);
    // The id of the new document loaded from the file (duplicates allowed).
    int ImportDoc(const QString& FileName);
    void ImportAndShowDoc(const QString& FileName, bool MoveOrderToDeleted);
    void ShowOrderPrintForm(int DocID);
    void ImportAndShowOrderPrintForm(const QString& FileName, bool MoveOrderToDeleted);

private:
    // Runs the login routine when the session has no user yet, whatever it answers.
    void CheckLoggedIn();
    // Loads the file as a new document once the rights are held (DELETE too
    // when it is to be moved afterwards); its id.
    int Import(const QString& FileName, bool MoveOrderToDeleted);
    // The new document moved to the deleted documents (the right asked before the import).
    void MoveToDeleted(int DocID, bool move);
};

// The server's object on the bus: interface IZELTTalv, calls arriving on the
// main thread; a failure becomes an error reply carrying its message.
class TZELTTalvService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "zelt.IZELTTalv")

public:
    explicit TZELTTalvService(QObject* parent = nullptr);

public slots:
    void ShowDoc(int DocID);
    int ImportDoc(const QString& FileName);
    void ImportAndShowDoc(const QString& FileName, bool MoveOrderToDeleted);
    void ShowOrderPrintForm(int DocID);
    void ImportAndShowOrderPrintForm(const QString& FileName, bool MoveOrderToDeleted);

private:
    // Runs the work; a failure is answered with an error reply.
    template <class Work>
    auto Guarded(Work work) -> decltype(work());

    TZELTTalv m_server;
};

// How the program was started as far as the server is concerned.
enum class TServerSwitch { None, Automation, Register, Unregister };
// "AUTOMATION"/"EMBEDDING", "REGSERVER"/"UNREGSERVER" and their per-user forms
// ("REGSERVERPERUSER", "UNREGSERVERPERUSER"), with one leading "-", "/" or "\", any case.
TServerSwitch ServerSwitchOf(const QStringList& arguments);

// Publishes the service on the bus, only in an automation start; False
// (and nothing registered) otherwise or when the bus refuses the name.
bool StartAutomationServer(QDBusConnection bus, TZELTTalvService& service);

// The session bus's activation file of the server in the folder (the user's
// "dbus-1/services" when empty).
QString ActivationFileName(const QString& folder = QString());
// Writes the activation file that starts the program for automation; raises when it cannot.
void WriteActivationFile(const QString& program, const QString& folder = QString());
// Removes the activation file, when there is one.
void RemoveActivationFile(const QString& folder = QString());
