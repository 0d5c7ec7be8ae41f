/*
 * Shows a message as a modal box and returns the code of the button pressed. ShowMessage first
 * makes sure it runs on the application's thread, then passes the flags through MessageBoxLayout,
 * builds the box from that layout, runs it and reads the answer back. The layout is plain data
 * used twice, for building the box and for the fallback answer, so both steps must get the same
 * one.
 */
#include "coreui/WidgetMessageService.h"

#include "core/MsgSeries.h"
#include "coreui/DialogRunner.h"
#include "coreui/MsgRoutines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

// The dynamic property that carries each button's code from CreateMessageBox to MessageBoxAnswer.
const char* const kCodeProperty = "zeltButtonCode";

QMessageBox::Icon qtIcon(TMessageIcon icon)
{
    switch (icon) {
    case TMessageIcon::Stop: return QMessageBox::Critical;
    case TMessageIcon::Question: return QMessageBox::Question;
    case TMessageIcon::Warning: return QMessageBox::Warning;
    case TMessageIcon::Information: return QMessageBox::Information;
    case TMessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Roles are shared, for example by IDYES and IDYESTOALL, so a role cannot tell which answer was
// given; the code property does.
QMessageBox::ButtonRole roleOf(int code)
{
    switch (code) {
    case IDYES:
    case IDYESTOALL: return QMessageBox::YesRole;
    case IDNO:
    case IDNOTOALL: return QMessageBox::NoRole;
    case IDCANCEL: return QMessageBox::RejectRole;
    default: return QMessageBox::AcceptRole;
    }
}

} // namespace

TMessageBoxLayout MessageBoxLayout(int flags)
{
    const TMessageButton ok{IDOK, QStringLiteral("OK")};
    const TMessageButton cancel{IDCANCEL, QStringLiteral("Отмена")};
    const TMessageButton yes{IDYES, QStringLiteral("Да")};
    const TMessageButton no{IDNO, QStringLiteral("Нет")};
    const TMessageButton yesToAll{IDYESTOALL, QStringLiteral("Да для всех")};
    const TMessageButton noToAll{IDNOTOALL, QStringLiteral("Нет для всех")};
    TMessageBoxLayout layout;
    // The low four bits select the set of buttons and the next four the icon. An unknown button
    // set falls back to a single OK, an unknown icon to none.
    switch (flags & 0x0F) {
    case MB_OKCANCEL: layout.buttons = {ok, cancel}; layout.escapeCode = IDCANCEL; break;
    case MB_YESNOCANCEL: layout.buttons = {yes, no, cancel}; layout.escapeCode = IDCANCEL; break;
    case MB_YESNO: layout.buttons = {yes, no}; layout.escapeCode = IDNO; break;
    case MB_YESNOTOALL: layout.buttons = {yes, yesToAll, no, noToAll}; layout.escapeCode = IDNO; break;
    case MB_YESNOTOALLCANCEL:
        layout.buttons = {yes, yesToAll, no, noToAll, cancel};
        layout.escapeCode = IDCANCEL;
        break;
    default: layout.buttons = {ok}; layout.escapeCode = IDOK; break;
    }
    switch (flags & 0xF0) {
    case MB_ICONSTOP: layout.icon = TMessageIcon::Stop; break;
    case MB_ICONQUESTION: layout.icon = TMessageIcon::Question; break;
    case MB_ICONWARNING: layout.icon = TMessageIcon::Warning; break;
    case MB_ICONINFORMATION: layout.icon = TMessageIcon::Information; break;
    default: layout.icon = TMessageIcon::None; break;
    }
    // The size check makes a lone OK the default even with MB_DEFBUTTON2. With MB_YESNOTOALL the
    // second button is "Да для всех", not "Нет".
    const size_t defaultIndex = ((flags & MB_DEFBUTTON2) && layout.buttons.size() > 1) ? 1 : 0;
    layout.defaultCode = layout.buttons[defaultIndex].code;
    return layout;
}

QString MessageBoxText(const QString& text)
{
    QString shown = text;
    // Pairs go before the lone CR: "a\r\nb" gives one break here, but would give two if the CR
    // were replaced first.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

std::unique_ptr<QMessageBox> CreateMessageBox(const QString& caption, const QString& text,
                                              const TMessageBoxLayout& layout, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent ? parent : QApplication::activeWindow());
    box->setWindowTitle(caption);
    // Plain text keeps Qt from guessing at rich text, so a message with tags in it is shown
    // literally.
    box->setTextFormat(Qt::PlainText);
    box->setText(MessageBoxText(text));
    box->setIcon(qtIcon(layout.icon));
    for (const TMessageButton& b : layout.buttons) {
        QPushButton* button = box->addButton(b.text, roleOf(b.code));
        button->setProperty(kCodeProperty, b.code);
        if (b.code == layout.defaultCode)
            box->setDefaultButton(button);
        if (b.code == layout.escapeCode)
            box->setEscapeButton(button);
    }
    return box;
}

int MessageBoxAnswer(const QMessageBox& box, const TMessageBoxLayout& layout)
{
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return layout.escapeCode;
    const QVariant code = clicked->property(kCodeProperty);
    // A button without the code property also counts as the escape answer.
    return code.isValid() ? code.toInt() : layout.escapeCode;
}

int TWidgetMessageService::ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                                       QObject* control)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Widgets need an application object, so without one the message is not shown and the kind's
    // default answer is returned.
    if (!app)
        return DefaultAnswer(kind);
    // The check must precede the blocking call, which would deadlock if made from the
    // application's own thread.
    if (QThread::currentThread() != app->thread()) {
        int answer = DefaultAnswer(kind);
        // Blocking keeps the captured references valid until the box is answered, and needs the
        // application's thread to be processing events. The control is not passed on, so such a
        // message moves no focus. If the call is not carried out, the default answer stands.
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowMessage(kind, caption, text, flags, nullptr); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    const TMessageBoxLayout layout = MessageBoxLayout(flags);
    std::unique_ptr<QMessageBox> box = CreateMessageBox(caption, text, layout);
    ExecDialog(*box);
    const int answer = MessageBoxAnswer(*box, layout);
    // The box is destroyed before the focus is set, so its closing cannot interfere with the
    // control's focus.
    box.reset();
    FocusControl(control);
    return answer;
}
