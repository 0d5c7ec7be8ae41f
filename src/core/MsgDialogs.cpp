/*
 * Turns message calls into one call of the installed service, or into a line on stderr and a
 * default answer when there is none. The MsgBox, MsgInfo, MsgWarning and MsgYesNo families end in
 * show(), which derives the kind from the flags and adds the caption. MsgDetailed goes to the
 * service's ShowDetailedMessage, whose base version folds the details into the text and calls
 * ShowMessage. The service pointer is atomic, and the title has a mutex of its own.
 */
#include "core/MsgDialogs.h"
#include "core/MsgSeries.h"

#include "core/text/FormatText.h"

#include <QCoreApplication>
#include <QMutex>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<IMessageService*> installedService{nullptr};

QMutex titleMutex;
QString applicationTitle;

const char* kindName(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Info: return "info";
    case TMessageKind::Warning: return "warning";
    case TMessageKind::Error: return "error";
    case TMessageKind::YesNo: return "yes/no";
    case TMessageKind::YesNoCancel: return "yes/no/cancel";
    case TMessageKind::YesNoToAll: return "yes/no (to all)";
    }
    return "";
}

int show(const QString& text, QObject* control, int flags)
{
    const TMessageKind kind = MessageKindOfFlags(flags);
    const QString caption = ApplicationTitle();
    if (IMessageService* service = installedService.load(std::memory_order_acquire))
        return service->ShowMessage(kind, caption, text, flags, control);
    // No window can be shown by the core library itself (the widget service is installed
    // by the program): the message goes to stderr and the safe answer is taken.
    const int answer = DefaultAnswer(kind);
    // One arg call fills all three places at once, so a %2 or %3 inside the caption or the text
    // stays as it is.
    const QByteArray line = QStringLiteral("[%1] %2: %3\n")
                                .arg(QLatin1String(kindName(kind)), caption, text)
                                .toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    return answer;
}

} // namespace

TMessageKind MessageKindOfFlags(int flags)
{
    // The low four bits hold the buttons and decide before the icon does: 36 is 4 + 32, so 36 &
    // 0x0F gives MB_YESNO and the question icon is not looked at.
    switch (flags & 0x0F) {
    case MB_YESNOCANCEL: return TMessageKind::YesNoCancel;
    case MB_YESNO: return TMessageKind::YesNo;
    case MB_YESNOTOALL:
    case MB_YESNOTOALLCANCEL: return TMessageKind::YesNoToAll;
    default: break;
    }
    // Plain boxes and MB_OKCANCEL get here: 48 & 0xF0 is MB_ICONWARNING. MB_DEFBUTTON2 (256) lies
    // outside both masks and does not affect the kind.
    switch (flags & 0xF0) {
    case MB_ICONSTOP: return TMessageKind::Error;
    case MB_ICONWARNING: return TMessageKind::Warning;
    default: return TMessageKind::Info;
    }
}

int DefaultAnswer(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::YesNo:
    case TMessageKind::YesNoToAll: return IDNO;
    case TMessageKind::YesNoCancel: return IDCANCEL;
    default: return IDOK;
    }
}

int IMessageService::ShowDetailedMessage(const TDetailedMessage& message)
{
    QString details = message.details.trimmed().isEmpty() ? QString() : message.details;
    // The lines count only when the details are blank; '\r' separates them, as it does the text
    // from the details.
    if (details.isEmpty() && !message.lines.isEmpty())
        details = message.lines.join(QLatin1Char('\r'));
    const QString text = details.isEmpty() || !message.detailsButton ? message.text : message.text + QStringLiteral("\r\r") + details;
    return ShowMessage(MessageKindOfFlags(message.flags), ApplicationTitle(), text, message.flags, nullptr);
}

int MsgDetailed(const TDetailedMessage& message)
{
    if (IMessageService* service = installedService.load(std::memory_order_acquire))
        return service->ShowDetailedMessage(message);
    // Without a service only the main text is written; the details and lines are left out.
    return show(message.text, nullptr, message.flags);
}

IMessageService* SetMessageService(IMessageService* service)
{
    return installedService.exchange(service, std::memory_order_acq_rel);
}

IMessageService* GetMessageService()
{
    return installedService.load(std::memory_order_acquire);
}

QString ApplicationTitle()
{
    QMutexLocker lock(&titleMutex);
    // An empty title means that none is set, so setting an empty one brings the application name
    // back.
    return applicationTitle.isEmpty() ? QCoreApplication::applicationName() : applicationTitle;
}

void SetApplicationTitle(const QString& title)
{
    QMutexLocker lock(&titleMutex);
    applicationTitle = title;
}

int MsgBox(const QString& text, QObject* control, int flags)
{
    return show(text, control, flags);
}

int MsgBoxFmt(const QString& format, const QVariantList& args, int flags, QObject* control)
{
    return show(FormatText(format, args), control, flags);
}

void MsgInfo(const QString& text, QObject* control)
{
    show(text, control, MB_ICONINFORMATION);
}

void MsgInfoFmt(const QString& format, const QVariantList& args, QObject* control)
{
    show(FormatText(format, args), control, MB_ICONINFORMATION);
}

void MsgWarning(const QString& text, QObject* control)
{
    show(text, control, MB_ICONWARNING);
}

void MsgWarningFmt(const QString& format, const QVariantList& args, QObject* control)
{
    show(FormatText(format, args), control, MB_ICONWARNING);
}

bool MsgYesNo(const QString& text, QObject* control, int flags)
{
    // Any other answer counts as No, IDYESTOALL and IDCANCEL included; with no service and the
    // default flags the result is false.
    return show(text, control, flags) == IDYES;
}

bool MsgYesNoFmt(const QString& format, const QVariantList& args, int flags, QObject* control)
{
    return show(FormatText(format, args), control, flags) == IDYES;
}

int MsgYesNoToAll(const QString& text, QObject* control)
{
    return show(text, control, MB_YESNOTOALL | MB_ICONQUESTION);
}

int MsgYesNoToAllCancel(const QString& text, QObject* control)
{
    return show(text, control, MB_YESNOTOALLCANCEL | MB_ICONQUESTION);
}

QStringList RecordingMessageService::Texts() const
{
    QStringList texts;
    for (const Message& m : m_messages)
        texts << m.text;
    return texts;
}

int RecordingMessageService::ShowMessage(TMessageKind kind, const QString& caption, const QString& text,
                                         int flags, QObject*)
{
    // Recorded before the queue is looked at, so a message answered by default is in the list too.
    m_messages.push_back({kind, caption, text, flags, QString()});
    if (m_answers.empty())
        return DefaultAnswer(kind);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int RecordingMessageService::ShowDetailedMessage(const TDetailedMessage& message)
{
    // The base version calls ShowMessage, which is virtual and so comes back to this class and
    // appends the record; only after that is m_messages.back() this message.
    const int answer = IMessageService::ShowDetailedMessage(message);
    m_messages.back().details = message.lines.isEmpty() ? message.details : message.lines.join(QLatin1Char('\r'));
    return answer;
}
