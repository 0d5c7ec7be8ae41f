/*
 * Builds a QFileDialog from the public fields, runs it and copies the user's choices back into
 * those fields. Execute drives the sequence: CreateDialog asks the derived class for the mode
 * through SetUpMode, applies filters, folder and file name, and adds the panel of extras when one
 * is wanted; then the virtual Run shows it. The extras are found again by object name, so the
 * names set here and those searched for must stay equal.
 */
#include "coreui/TabFileDialog.h"

#include "coreui/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The lines of the code page choice, in the order of TCodePage.
const char* const kCodePageLines[] = {"DOS — cp866", "Windows — cp1251"};

// Builds both extras even when only one is wanted and hides the other. A hidden control still
// holds the owner's value, so Execute reads back what was put in. The dialog owns the panel and
// everything on it.
QWidget* MakeExtrasPanel(QFileDialog& dialog, const TabFileDialog& owner)
{
    auto* panel = new QWidget(&dialog);
    // TabOpenDialog::Run looks the panel up by this name to give it a cursor.
    panel->setObjectName(QStringLiteral("aPanel"));
    panel->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    auto* label = new QLabel(QStringLiteral("Кодовая страница:"), panel);
    label->setObjectName(QStringLiteral("__CodePageLabel__"));
    label->setWordWrap(true);
    auto* combo = new QComboBox(panel);
    combo->setObjectName(QStringLiteral("__CodePageComboBox__"));
    for (const char* line : kCodePageLines)
        combo->addItem(QString::fromUtf8(line));
    // The enum value serves as the index: cpDOS is 0 and picks the first line, cpWindows is 1 and
    // picks the second. Execute casts the index back the same way.
    combo->setCurrentIndex(int(owner.CodePage));
    label->setBuddy(combo);
    label->setVisible(owner.ShowCodePage);
    combo->setVisible(owner.ShowCodePage);
    row->addWidget(label);
    row->addWidget(combo);

    auto* check = new QCheckBox(owner.AdditionalCheckCaption, panel);
    check->setObjectName(QStringLiteral("__AddCheck__"));
    check->setChecked(owner.AdditionalCheckValue);
    check->setVisible(owner.ShowAdditionalCheck);
    row->addWidget(check);
    row->addStretch();

    // The non-native dialog lays its parts out on a grid: the panel goes under them.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    else
        dialog.layout()->addWidget(panel);
    return panel;
}

} // namespace

TabFileDialog::~TabFileDialog() = default;

// Walks the parts in caption and mask pairs: "Text|*.txt;*.csv" splits into two parts and gives
// "Text (*.txt *.csv)". A last caption without a mask is dropped, and an empty filter gives an
// empty list.
QStringList TabFileDialog::NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + masks.simplified() + QLatin1Char(')');
    }
    return filters;
}

std::unique_ptr<QFileDialog> TabFileDialog::CreateDialog() const
{
    auto dialog = std::make_unique<QFileDialog>();
    // The extras live in the dialog's own layout, which a desktop's dialog does not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    SetUpMode(*dialog);
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    const QFileInfo file(FileName);
    // Only an absolute FileName decides the folder; a relative one leaves that to InitialDir, and
    // just its last component is selected below.
    if (!FileName.isEmpty() && file.isAbsolute())
        dialog->setDirectory(file.absolutePath());
    else if (!InitialDir.isEmpty())
        dialog->setDirectory(InitialDir);
    if (!FileName.isEmpty())
        dialog->selectFile(file.fileName());
    if (ShowCodePage || ShowAdditionalCheck)
        MakeExtrasPanel(*dialog, *this);
    return dialog;
}

int TabFileDialog::Run(QFileDialog& dialog)
{
    return ExecDialog(dialog);
}

bool TabFileDialog::Execute()
{
    const std::unique_ptr<QFileDialog> dialog = CreateDialog();
    const bool chosen = Run(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    // The extras are the controls' state, whichever way the dialog closed.
    if (const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("__CodePageComboBox__"));
        combo && combo->currentIndex() >= 0)
        CodePage = TCodePage(combo->currentIndex());
    // Without a panel findChild gives null, so CodePage and AdditionalCheckValue keep the caller's
    // values.
    if (const auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("__AddCheck__")))
        AdditionalCheckValue = check->isChecked();
    // After a cancel FileName stays as it was, although the extras may have changed.
    if (chosen)
        FileName = dialog->selectedFiles().constFirst();
    return chosen;
}
