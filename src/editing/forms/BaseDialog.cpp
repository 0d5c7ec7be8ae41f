/*
 * Provides the frame of a modal-style dialog with OK, Cancel and Help buttons, and the sequence
 * that decides whether it may close. The first show prepares the form once through Prepare,
 * FormCreate and InitializeForm. A close runs through done into FormCloseQuery, which ends in
 * CancelEdit or, after FixChanges, ValidCheck and SyntaxCheck, in UpdateEdit. Those steps do
 * little or nothing here and are the places where a concrete dialog puts its work. Syntax errors
 * gather in the shared OrderSyntaxChecker, so its list is cleared as dialogs open and close.
 */
#include "editing/forms/BaseDialog.h"

#include "core/MsgDialogs.h"
#include "coreui/ZeltStartup.h"
#include "editing/controls/TabOrder.h"
#include "editing/ports/HelpFiles.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The hourglass for the scope, the previous cursor back also when the scope is left by an exception.
class TWaitCursor
{
public:
    // Qt keeps override cursors on a stack, so these objects may be nested as long as each set has
    // its one restore.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one set by an outer scope.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

const QString kAskSave = QStringLiteral("Данные были изменены. Сохранить?");
const QString kCannotSave = QStringLiteral("Невозможно сохранить изменения - \r%1");

} // namespace

TfrmBaseDialog::TfrmBaseDialog(QWidget* parent)
    : TAbstract_Form(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    auto* top = new QVBoxLayout(pnTop);
    top->setContentsMargins(5, 5, 5, 5);
    pnBody = new QFrame(pnTop);
    pnBody->setObjectName(QStringLiteral("pnBody"));
    // The flat line under the body, apart from the buttons.
    pnBody->setFrameShape(QFrame::NoFrame);
    // The selector names the object, so frames placed inside the body do not get the line too. It
    // must match the object name set above.
    pnBody->setStyleSheet(QStringLiteral("QFrame#pnBody { border-bottom: 1px solid palette(mid); }"));
    m_body = new QVBoxLayout(pnBody);
    m_body->setContentsMargins(6, 6, 6, 6);
    top->addWidget(pnBody);
    layout->addWidget(pnTop, 1);

    pnBottom = new QWidget(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    auto* bottom = new QHBoxLayout(pnBottom);
    bottom->addStretch(1);
    btOk = new QPushButton(QStringLiteral("OK"), pnBottom);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), pnBottom);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btHelp = new QPushButton(QStringLiteral("Подсказка"), pnBottom);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    // Stays hidden until SetHelpIndex receives a text that is not empty.
    btHelp->setVisible(false);
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    bottom->addWidget(btHelp);
    layout->addWidget(pnBottom);

    // QDialog's accept and reject both call done, so either button passes through the checks in
    // FormCloseQuery.
    connect(btOk, &QPushButton::clicked, this, &TfrmBaseDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &TfrmBaseDialog::reject);
    connect(btHelp, &QPushButton::clicked, this, &TfrmBaseDialog::btHelpClick);
}

TfrmBaseDialog::~TfrmBaseDialog()
{
    // The error list must not lead back to a dialog that is gone.
    if (OrderSyntaxChecker().CheckedForm() == this)
        OrderSyntaxChecker().FreeErrorListWindow();
}

void TfrmBaseDialog::Prepare()
{
    if (m_prepared)
        return;
    // Set before FormCreate, so a nested call returns at once. If FormCreate throws, a later show
    // does not run it again.
    m_prepared = true;
    FormCreate();
}

bool TfrmBaseDialog::EnabledOk() const
{
    return btOk->isEnabled();
}

void TfrmBaseDialog::SetEnabledOk(bool enabled)
{
    btOk->setEnabled(enabled);
}

void TfrmBaseDialog::SetHelpIndex(const QString& helpIndex)
{
    FHelpIndex = helpIndex;
    btHelp->setVisible(!FHelpIndex.isEmpty());
}

bool TfrmBaseDialog::Modified()
{
    // IsDataChanged is asked only while FModified is false.
    return FModified || IsDataChanged();
}

void TfrmBaseDialog::OpenPage(int)
{
}

void TfrmBaseDialog::InitializeForm()
{
    FModified = false;
}

bool TfrmBaseDialog::IsDataChanged()
{
    return false;
}

bool TfrmBaseDialog::SyntaxCheck()
{
    // Judges by the error list alone, so BeginChecking has to come first, as in RunSyntaxCheck.
    return OrderSyntaxChecker().ListError().Count() == 0;
}

QString TfrmBaseDialog::ValidCheck()
{
    return QString();
}

void TfrmBaseDialog::FixChanges()
{
}

void TfrmBaseDialog::UpdateEdit()
{
}

void TfrmBaseDialog::CancelEdit()
{
}

void TfrmBaseDialog::FormCreate()
{
    TWaitCursor wait;
    InitializeForm();
}

void TfrmBaseDialog::FormShow()
{
    OrderSyntaxChecker().FreeErrorListWindow();
    ArrangeTabOrder(this);
}

void TfrmBaseDialog::showEvent(QShowEvent* event)
{
    // The data is initialised before FormShow and before the base class runs AfterShow, so both
    // find a prepared form.
    Prepare();
    if (!event->spontaneous())
        FormShow();
    TAbstract_Form::showEvent(event);
}

void TfrmBaseDialog::btHelpClick()
{
    OpenHelpPage(FHelpIndex);
}

void TfrmBaseDialog::FocusOk()
{
    // Moving the focus makes an edit such as TkvbDBEdit write its typed text into its field, which
    // has to happen before the data is checked. With OK disabled or hidden the focus stays where
    // it is.
    if (btOk->isEnabled() && btOk->isVisible())
        btOk->setFocus(Qt::OtherFocusReason);
}

bool TfrmBaseDialog::FixAndValidate()
{
    {
        // The inner scope ends the hourglass before a warning can appear. FixChanges comes first
        // so that ValidCheck judges the corrected data.
        TWaitCursor wait;
        FixChanges();
    }
    const QString text = ValidCheck();
    if (text.isEmpty())
        return true;
    MsgWarning(kCannotSave.arg(text), this);
    return false;
}

bool TfrmBaseDialog::RunSyntaxCheck()
{
    // Registers this dialog as the checked form; the destructor compares against that to decide
    // whether the error list must go.
    OrderSyntaxChecker().BeginChecking(this);
    TWaitCursor wait;
    return SyntaxCheck();
}

// Decides whether the dialog may close and may change the result. Escape on modified data answered
// with Yes turns Rejected into Accepted, so the data is checked and stored as after OK. With No it
// stays Rejected and CancelEdit runs. Any other answer returns false with neither UpdateEdit nor
// CancelEdit called.
bool TfrmBaseDialog::FormCloseQuery(int& result)
{
    FocusOk();
    OrderSyntaxChecker().FreeErrorListWindow();
    if (result != QDialog::Accepted && Modified()) {
        switch (MsgBox(kAskSave, this, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            result = QDialog::Accepted;
            break;
        case IDNO:
            break;
        default:
            return false;
        }
    }
    if (result != QDialog::Accepted) {
        CancelEdit();
        return true;
    }
    if (!FixAndValidate())
        return false;
    // The user is offered the error list only when the check fails, and may still choose to go on
    // despite the errors.
    if (!RunSyntaxCheck() && !OrderSyntaxChecker().ShowErrorListAndContinue())
        return false;
    // Comes last, so nothing is stored until every check has passed. If it throws, done keeps the
    // dialog open.
    UpdateEdit();
    return true;
}

void TfrmBaseDialog::done(int r)
{
    // Reached from a button, a key or the title bar: an exception must not
    // unwind through Qt's delivery. The close is abandoned and the dialog
    // stays open with what the user typed.
    int result = r;
    bool canClose = false;
    try {
        canClose = FormCloseQuery(result);
    } catch (const std::exception& e) {
        ReportException(e);
        return;
    }
    // Passes on the result as FormCloseQuery left it, not r, so that a Yes to saving reaches the
    // caller as Accepted.
    if (canClose)
        TAbstract_Form::done(result);
}

// Runs the same checks as closing with OK, but neither stores nor closes. FixChanges still runs,
// so the data in the dialog may be adjusted. The syntax check is reached only when ValidCheck has
// no objection.
void TfrmBaseDialog::CheckAndShowErrors()
{
    try {
        FocusOk();
        if (!FixAndValidate())
            return;
        if (RunSyntaxCheck())
            MsgInfo(QStringLiteral("Ошибок не обнаружено"), this);
        else
            OrderSyntaxChecker().ShowErrorListWindow();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
