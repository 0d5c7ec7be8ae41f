#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <vector>

class QObject;

// Message boxes of the workstation. Every box and question goes through one installed
// message service, so the core library needs no widgets: the program installs the widget
// service at start-up, and tests install a RecordingMessageService that answers at once.

// Flags of a box, added together: the buttons, the icon and the default button.
constexpr int MB_OK = 0;
constexpr int MB_OKCANCEL = 1;
constexpr int MB_YESNOCANCEL = 3;
constexpr int MB_YESNO = 4;
// Yes, Yes to all, No, No to all: one question of a series, whose answer may hold for
// the rest of it.
constexpr int MB_YESNOTOALL = 8;
constexpr int MB_ICONSTOP = 16;
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONWARNING = 48;
constexpr int MB_ICONINFORMATION = 64;
constexpr int MB_DEFBUTTON2 = 256;

// The answer of a box: the code of the button pressed.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDNOTOALL = 9;
constexpr int IDYESTOALL = 10;

enum class TMessageKind { Info, Warning, Error, YesNo, YesNoCancel, YesNoToAll };

// The kind of box that the flags ask for: Yes/No, Yes/No/Cancel and the question of a
// series by their buttons, otherwise by the icon (stop = Error, warning = Warning,
// anything else = Info).
TMessageKind MessageKindOfFlags(int flags);
// The answer given when nobody can be asked: OK for a plain box, No for a Yes/No
// question and for one of a series, and Cancel for a Yes/No/Cancel one (where No may
// mean "discard").
int DefaultAnswer(TMessageKind kind);

// A message with details that the user may open below it: a text, or a list of lines.
struct TDetailedMessage
{
    QString text;
    QString details;
    QStringList lines;
    int flags = MB_OK;         // the icon and the buttons, as for a box
    bool cancelEnabled = true; // the second button may be pressed
    bool showDetails = false;  // the details are open at once
    bool detailsButton = true; // the details can be opened at all
    // A widget a service that shows widgets puts in the details in place of
    // the lines (which the others show); it gives it back unparented, and it
    // stays the caller's.
    QObject* detailsWidget = nullptr;
};

// Shows one message and returns the code of the button pressed.
class IMessageService
{
public:
    virtual ~IMessageService() = default;
    // kind, caption and text of the box; flags as the caller gave them (icon, default
    // button); control: the widget to focus after the box, or nullptr.
    virtual int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                            QObject* control) = 0;
    // A message with details. By default a box whose text has the details below it.
    virtual int ShowDetailedMessage(const TDetailedMessage& message);
};

// Installs a service (nullptr: none) and returns the one it replaces; the caller keeps
// ownership. With no service installed a message is written to stderr and the answer is
// DefaultAnswer(kind): the core library never waits on a window.
IMessageService* SetMessageService(IMessageService* service);
IMessageService* GetMessageService();

// Installs a service for the lifetime of a scope, then restores the previous one.
class ScopedMessageService
{
public:
    explicit ScopedMessageService(IMessageService& service) : m_previous(SetMessageService(&service)) {}
    ~ScopedMessageService() { SetMessageService(m_previous); }
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    IMessageService* m_previous;
};

// The caption of every box: the application's title as start-up set it, else the
// application's name.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The box with the caller's flags; returns the button code.
int MsgBox(const QString& text, QObject* control = nullptr, int flags = MB_OK);
int MsgBoxFmt(const QString& format, const QVariantList& args, int flags = MB_OK, QObject* control = nullptr);
// Information box.
void MsgInfo(const QString& text, QObject* control = nullptr);
void MsgInfoFmt(const QString& format, const QVariantList& args, QObject* control = nullptr);
// Warning box.
void MsgWarning(const QString& text, QObject* control = nullptr);
void MsgWarningFmt(const QString& format, const QVariantList& args, QObject* control = nullptr);
// Question with the caller's flags (callers pass Yes/No with the question icon, 36);
// true when the answer is Yes.
bool MsgYesNo(const QString& text, QObject* control = nullptr, int flags = MB_YESNO | MB_ICONQUESTION);
bool MsgYesNoFmt(const QString& format, const QVariantList& args, int flags = MB_YESNO | MB_ICONQUESTION,
                 QObject* control = nullptr);
// One question of a series, with the question icon: IDYES or IDNO for this one,
// IDYESTOALL or IDNOTOALL for this one and the rest of the series.
int MsgYesNoToAll(const QString& text, QObject* control = nullptr);

// The message with details; answers the button code (1 OK, 2 Cancel, 6 Yes, 7 No ...).
int MsgDetailed(const TDetailedMessage& message);

// A service for tests: records every message and answers from a queue; when the queue is
// empty it gives DefaultAnswer(kind). A message with details is recorded as the base
// service shows it (the details below the text), its details also on their own.
class RecordingMessageService : public IMessageService
{
public:
    struct Message
    {
        TMessageKind kind;
        QString caption;
        QString text;
        int flags;
        QString details;
    };

    // Queues the answer to the next message not yet answered.
    void Answer(int buttonCode) { m_answers.push_back(buttonCode); }
    const std::vector<Message>& Messages() const { return m_messages; }
    // The texts of the messages recorded, in order.
    QStringList Texts() const;
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override;
    int ShowDetailedMessage(const TDetailedMessage& message) override;

private:
    std::vector<Message> m_messages;
    std::deque<int> m_answers;
};
