/*
 * Builds and drives a modal dialog that takes a UDL connection file and a date and imports that
 * day's agreements. The controls' contents go to TImportRTSRun, which does the work and remembers
 * the path; the dialog closes when Import answers true. Opening it resets the date to today and
 * restores the stored path, and leaving the path edit or browsing for a file hands the text to
 * PathLeft. A static port object lets the document manager open it without knowing the class.
 */
#include "import/dialogs/ImportRTSForm.h"

#include "coreui/DialogRunner.h"
#include "coreui/TabOpenDialog.h"
#include "coreui/ZeltStartup.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/ports/ImportFromRTS.h"
#include "editing/controls/DateEdits.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TImportRTSF::TImportRTSF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportRTSF"));
    setWindowTitle(QStringLiteral("Импорт поручения из ЦЭД РТС"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    Label1 = new QLabel(QStringLiteral("Путь к UDL файлу"), this);
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setMinimumWidth(320);
    edPath->installEventFilter(this);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setFixedWidth(28);
    // A click on the button does not itself move the focus out of edPath, and Tab passes it by.
    btnBrowse->setFocusPolicy(Qt::NoFocus);
    Label2 = new QLabel(QStringLiteral("Импортировать договора за дату :"), this);
    edDate = new TkvbDateEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    BitBtn1 = new QPushButton(QStringLiteral("Импортировать"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(2);
    pathRow->addWidget(edPath, 1);
    pathRow->addWidget(btnBrowse);
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addLayout(pathRow, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(edDate, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { BrowsePath(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Escape rejects the dialog as Cancel does.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TImportRTSF::~TImportRTSF() = default;

void TImportRTSF::FormShow()
{
    edDate->SetDate(Today());
    edPath->setText(TImportRTSRun::StoredPath());
}

void TImportRTSF::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Resetting the fields then would lose what the user has entered.
    if (!event->spontaneous()) {
        FormShow();
        // Subtracting half the dialog's size turns the screen's centre into a top left corner:
        // with a 1920x1040 area and a 400x200 dialog, (959, 519) less (199, 99) gives (760, 420).
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool TImportRTSF::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base's answer is returned, so the edit still handles its own
    // loss of focus.
    if (watched == edPath && event->type() == QEvent::FocusOut)
        edPathExit();
    return QDialog::eventFilter(watched, event);
}

void TImportRTSF::BrowsePath()
{
    TabOpenDialog dialog;
    dialog.Filter = QStringLiteral("UDL файлы|*.udl");
    dialog.FileName = edPath->text();
    if (dialog.Execute()) {
        edPath->setText(dialog.FileName);
        // Setting the text from code is not a loss of focus, so the chosen path is handed over
        // explicitly.
        edPathExit();
    }
}

void TImportRTSF::edPathExit()
{
    TImportRTSRun::PathLeft(edPath->text());
}

bool TImportRTSF::OpenConnection()
{
    return m_run.OpenConnection(edPath->text());
}

void TImportRTSF::BitBtn1Click()
{
    try {
        if (m_run.Import(edPath->text(), edDate->Date()))
            accept();
    } catch (const std::exception& e) {
        // Caught inside the slot because Qt does not support exceptions passing through its event
        // loop.
        ReportException(e);
    }
}

void ShowImportFromRTSDialog()
{
    TImportRTSF dialog;
    ExecDialog(dialog);
}

namespace {

class TImportFromRTSDialogPort final : public IImportFromRTS
{
public:
    void ShowImportFromRTSDialog() override { ::ShowImportFromRTSDialog(); }
};

} // namespace

void InstallImportFromRTS()
{
    static TImportFromRTSDialogPort port;
    SetImportFromRTS(&port);
}
