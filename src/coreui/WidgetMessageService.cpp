#include "coreui/WidgetMessageService.h"

#include "coreui/DialogRunner.h"
#include "coreui/MsgRoutines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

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

QMessageBox::ButtonRole roleOf(int code)
{
    switch (code) {
    case IDYES: return QMessageBox::YesRole;
    case IDNO: return QMessageBox::NoRole;
    case IDCANCEL: return QMessageBox::RejectRole;
    default: return QMessageBox::AcceptRole;
    }
}

} // namespace

TMessageBoxSpec MessageBoxSpec(int flags)
{
    const TMessageButton ok{IDOK, QStringLiteral("OK")};
    const TMessageButton cancel{IDCANCEL, QStringLiteral("Отмена")};
    const TMessageButton yes{IDYES, QStringLiteral("Да")};
    const TMessageButton no{IDNO, QStringLiteral("Нет")};
    TMessageBoxSpec spec;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: spec.buttons = {ok, cancel}; spec.escapeCode = IDCANCEL; break;
    case MB_YESNOCANCEL: spec.buttons = {yes, no, cancel}; spec.escapeCode = IDCANCEL; break;
    case MB_YESNO: spec.buttons = {yes, no}; spec.escapeCode = IDNO; break;
    default: spec.buttons = {ok}; spec.escapeCode = IDOK; break;
    }
    switch (flags & 0xF0) {
    case MB_ICONSTOP: spec.icon = TMessageIcon::Stop; break;
    case MB_ICONQUESTION: spec.icon = TMessageIcon::Question; break;
    case MB_ICONWARNING: spec.icon = TMessageIcon::Warning; break;
    case MB_ICONINFORMATION: spec.icon = TMessageIcon::Information; break;
    default: spec.icon = TMessageIcon::None; break;
    }
    const size_t defaultIndex = ((flags & MB_DEFBUTTON2) && spec.buttons.size() > 1) ? 1 : 0;
    spec.defaultCode = spec.buttons[defaultIndex].code;
    return spec;
}

QString MessageBoxText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

std::unique_ptr<QMessageBox> CreateMessageBox(const QString& caption, const QString& text,
                                              const TMessageBoxSpec& spec, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent ? parent : QApplication::activeWindow());
    box->setWindowTitle(caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(MessageBoxText(text));
    box->setIcon(qtIcon(spec.icon));
    for (const TMessageButton& b : spec.buttons) {
        QPushButton* button = box->addButton(b.text, roleOf(b.code));
        button->setProperty(kCodeProperty, b.code);
        if (b.code == spec.defaultCode)
            box->setDefaultButton(button);
        if (b.code == spec.escapeCode)
            box->setEscapeButton(button);
    }
    return box;
}

int MessageBoxAnswer(const QMessageBox& box, const TMessageBoxSpec& spec)
{
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return spec.escapeCode;
    const QVariant code = clicked->property(kCodeProperty);
    return code.isValid() ? code.toInt() : spec.escapeCode;
}

int TWidgetMessageService::ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                                       QObject* control)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return DefaultAnswer(kind);
    if (QThread::currentThread() != app->thread()) {
        int answer = DefaultAnswer(kind);
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowMessage(kind, caption, text, flags, nullptr); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    const TMessageBoxSpec spec = MessageBoxSpec(flags);
    std::unique_ptr<QMessageBox> box = CreateMessageBox(caption, text, spec);
    ExecDialog(*box);
    const int answer = MessageBoxAnswer(*box, spec);
    box.reset();
    FocusControl(control);
    return answer;
}
