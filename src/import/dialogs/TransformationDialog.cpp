/*
 * Lets the user pick a transformation and a file name for saving a document. ChooseTransformation
 * loads the choice and runs the dialog, or just its save dialog when there is nothing to pick. The
 * selected row sets the filter and extension that RunSaveDialog uses, and FormCloseQuery holds the
 * dialog open until the name passes the check.
 */
#include "import/dialogs/TransformationDialog.h"

#include "core/MsgDialogs.h"
#include "documents/ports/FileDialogs.h"
#include "import/TransformationChoice.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Strips one pair of enclosing quotes: "my file.xml" becomes my file.xml. The length test keeps a
// lone quote, which both starts and ends the text, from being cut.
QString Unquoted(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2);
    return name;
}

} // namespace

// The choice is held by reference and read again at each row change, so it must outlive the
// dialog.
TfrmTransformationDialog::TfrmTransformationDialog(QWidget* parent, const TTransformationChoice& choice)
    : TfrmDirectoryItemBase(parent)
    , FChoice(choice)
    , FSaveFilter(QStringLiteral("XML - файлы (*.xml)|*.xml|Все файлы (*.*)|*.*"))
    , FSaveDefaultExt(QStringLiteral("xml"))
{
    setWindowTitle(QStringLiteral("Сохранить, используя преобразование"));
    Label1 = new QLabel(QStringLiteral("Виды преобразований"), this);
    Body()->addWidget(Label1);
    lbTransformations = new QListWidget(this);
    for (const TTransformationItem& item : FChoice.Items()) {
        auto* row = new QListWidgetItem(item.Caption, lbTransformations);
        row->setData(Qt::UserRole, item.Id);
    }
    Body()->addWidget(lbTransformations);
    Label2 = new QLabel(QStringLiteral("Имя файла"), this);
    Body()->addWidget(Label2);
    auto* nameRow = new QHBoxLayout;
    FNEdit = new QLineEdit(this);
    FNEdit->setMinimumWidth(360);
    nameRow->addWidget(FNEdit);
    FNEditButton = new QToolButton(this);
    FNEditButton->setText(QStringLiteral("..."));
    // The button takes no focus, so clicking it leaves the focus where it was.
    FNEditButton->setFocusPolicy(Qt::NoFocus);
    nameRow->addWidget(FNEditButton);
    Body()->addLayout(nameRow);
    Label2->setBuddy(FNEdit);

    // The first item is selected before the list follows the user's clicks:
    // the save dialog keeps its own xml filter until another item is chosen.
    if (lbTransformations->count() > 0)
        lbTransformations->setCurrentRow(0);
    connect(lbTransformations, &QListWidget::currentRowChanged, this, [this] { lbTransformationsClick(); });
    connect(FNEditButton, &QToolButton::clicked, this, [this] { FNEditButtonClick(); });
    Prepare();
}

int TfrmTransformationDialog::SelectedId() const
{
    const QListWidgetItem* item = lbTransformations->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrmTransformationDialog::lbTransformationsClick()
{
    const QString ext = FChoice.Extension(lbTransformations->currentRow());
    FSaveFilter = TTransformationChoice::Filter(ext);
    FSaveDefaultExt = ext;
}

// RunSaveDialog takes the quotes off again before the name reaches the save dialog; if the user
// cancels, the edit keeps the quoted text.
bool TfrmTransformationDialog::FNEditButtonClick()
{
    FNEdit->setText(QuotedForSaveDialog(FNEdit->text()));
    return RunSaveDialog();
}

bool TfrmTransformationDialog::RunSaveDialog()
{
    // The quotes only keep a name with blanks whole; the dialog gets the name itself.
    const QString proposed = Unquoted(FNEdit->text());
    int filterIndex = 1;
    // With no proposed name the start folder is left empty too.
    const QString chosen = FileDialogs().SaveFile(proposed, FSaveFilter, FSaveDefaultExt,
                                                  proposed.isEmpty() ? QString() : QFileInfo(proposed).absolutePath(),
                                                  filterIndex);
    if (chosen.isEmpty())
        return false;
    FNEdit->setText(chosen);
    return true;
}

bool TfrmTransformationDialog::FormCloseQuery(int& result)
{
    if (result == QDialog::Accepted) {
        // OK with an empty name opens the save dialog; cancelling that returns to this dialog.
        if (FNEdit->text().isEmpty() && !RunSaveDialog())
            return false;
        QString name = FNEdit->text();
        const TFileNameVerdict verdict = CheckChosenFileName(name);
        // The checked name is written back, because the caller later reads the file name from this
        // edit and not from the local copy.
        FNEdit->setText(name);
        if (verdict == TFileNameVerdict::Refuse) {
            MsgWarning(QStringLiteral("Неверно указано имя файла"), FNEdit);
            FNEdit->setFocus();
            return false;
        }
        if (verdict == TFileNameVerdict::AskOverwrite && !MsgYesNo(OverwriteQuestion(name), FNEdit))
            return false;
    }
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}

bool ChooseTransformation(const QString& docTypeCode, QString& fileName, int& transformId)
{
    TTransformationChoice choice;
    choice.Load(docTypeCode);
    TfrmTransformationDialog dialog(QApplication::activeWindow(), choice);
    dialog.FNEdit->setText(fileName);
    // With nothing to choose from, the dialog object is not executed; it just lends its edit and
    // its save dialog, and -1 is reported as the transformation.
    if (choice.Empty()) {
        if (!dialog.RunSaveDialog())
            return false;
        fileName = dialog.FNEdit->text();
        transformId = -1;
        return true;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileName = dialog.FNEdit->text();
    transformId = TTransformationChoice::ResultId(dialog.SelectedId());
    return true;
}
