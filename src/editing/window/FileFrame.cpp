#include "editing/window/FileFrame.h"

#include "coreui/ZeltStartup.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/ports/FileDialogs.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FieldColouring.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <iterator>

namespace {

// The save dialog's filters by the button's tag; each is offered with "all files" after it.
const char* const kFilters[] = {
    "Все файлы (*.*)|*.*",
    "Файлы *.dbf|*.dbf",
    "Зашифрованные файлы (*.cry)|*.cry",
};

// One line of the page: its caption, its edit and button, the button's tag
// (the kind of file it saves) and which of the document's files it shows.
struct TFileRow
{
    const char* Caption;
    const char* EditName;
    const char* ButtonName;
    int Tag;
    TOrderFile TOrderFiles::*File;
};

const TFileRow kRows[] = {
    {"Файл с ЭД:", "edFileName", "btnSaveAsFile", 1, &TOrderFiles::File},
    {"Пакет с ЭД:", "edPacketName", "btnSaveAsPacket", 2, &TOrderFiles::Packet},
    {"Уведомление о приеме \r\n(неприеме) к исполнению:", "edAnsFile", "btnSaveAsAnsFile", 1, &TOrderFiles::AnsFile},
    {"Пакет с уведомлением о приеме \r\n(неприеме) к исполнению:", "edAnsPacket", "btnSaveAsAnsPacket", 2,
     &TOrderFiles::AnsPacket},
};
static_assert(std::size(kRows) == 4, "the page shows four files");

QString DialogFilter(int tag)
{
    return QString::fromUtf8(kFilters[tag]) + QLatin1Char('|') + QString::fromUtf8(kFilters[0]);
}

} // namespace

TFileFrame::TFileFrame(QWidget* parent)
    : TfrmBaseOrderView(parent)
{
    auto* layout = new QGridLayout(RzPanel1());
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const TFileRow& row = kRows[i];
        // Labels break their lines where the caption says so; a carriage return
        // would show as a stray character.
        auto* label = new QLabel(QString::fromUtf8(row.Caption).remove(QLatin1Char('\r')), RzPanel1());
        auto* edit = new QLineEdit(RzPanel1());
        edit->setObjectName(QLatin1String(row.EditName));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        SetFieldBackground(*edit, ReadOnlyFieldColour(*edit));
        label->setBuddy(edit);
        auto* button = new QPushButton(QStringLiteral("Сохранить как ..."), RzPanel1());
        button->setObjectName(QLatin1String(row.ButtonName));
        button->setProperty("tag", row.Tag);
        connect(button, &QPushButton::clicked, this, [this, i] { SaveAs(i); });
        layout->addWidget(label, i, 0);
        layout->addWidget(edit, i, 1);
        layout->addWidget(button, i, 2);
        FEdits[i] = edit;
        FButtons[i] = button;
    }
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(int(std::size(kRows)), 1);
    ShowFiles();
}

TFileFrame::~TFileFrame() = default;

bool TFileFrame::VisibleForThisDoc(int DocID)
{
    return GetDocType(DocID) != dtPattern;
}

void TFileFrame::OpenBodyOrder(int ADocID)
{
    // The page has no body: only the document's files are read.
    TabName = QStringLiteral("Файлы");
    DocID = ADocID;
    if (FInfoReady)
        return;
    FFiles = ReadOrderFiles(DocID);
    FInfoReady = true;
    ShowFiles();
}

bool TFileFrame::IsModified()
{
    return false;
}

TErrorType TFileFrame::SyntaxCheck(int)
{
    return etSuccess;
}

void TFileFrame::UpdateEdit() {}

void TFileFrame::ShowFiles()
{
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const TOrderFile& file = FFiles.*kRows[i].File;
        FEdits[i]->setText(file.FileName);
        FButtons[i]->setEnabled(file.Exists());
    }
}

void TFileFrame::SaveAs(int row)
{
    try {
        const TOrderFile& file = FFiles.*kRows[row].File;
        int filterIndex = 1;
        const QString target = FileDialogs().SaveFile(FEdits[row]->text(), DialogFilter(kRows[row].Tag), QString(),
                                                      QString(), filterIndex);
        if (target.isEmpty())
            return;
        SaveOrderFileAs(file.FileID, target);
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
