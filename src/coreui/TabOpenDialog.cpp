#include "coreui/TabOpenDialog.h"

#include "coreui/DialogRunner.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include <memory>

QStringList TabOpenDialog::NameFilters(const QString& filter)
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

QFileDialog* TabOpenDialog::CreateDialog(QCheckBox*& additionalCheck) const
{
    auto dialog = std::make_unique<QFileDialog>();
    // The check box lives in the dialog's own layout, which a desktop's dialog does not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    const QFileInfo file(FileName);
    if (!FileName.isEmpty() && file.isAbsolute())
        dialog->setDirectory(file.absolutePath());
    else if (!InitialDir.isEmpty())
        dialog->setDirectory(InitialDir);
    if (!FileName.isEmpty())
        dialog->selectFile(file.fileName());
    additionalCheck = nullptr;
    if (ShowAdditionalCheck) {
        additionalCheck = new QCheckBox(AdditionalCheckCaption, dialog.get());
        additionalCheck->setChecked(AdditionalCheckValue);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(additionalCheck, grid->rowCount(), 0, 1, grid->columnCount());
        else
            dialog->layout()->addWidget(additionalCheck);
    }
    return dialog.release();
}

bool TabOpenDialog::Execute()
{
    QCheckBox* check = nullptr;
    const std::unique_ptr<QFileDialog> dialog(CreateDialog(check));
    if (ExecDialog(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    FileName = dialog->selectedFiles().constFirst();
    if (check != nullptr)
        AdditionalCheckValue = check->isChecked();
    return true;
}
