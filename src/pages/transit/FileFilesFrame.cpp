/*
 * Shows the names of a document's file and of the package linked to it, and saves either one to
 * disk. OpenBodyOrder finds the file first and then uses its id to look up the package, so without
 * a file there is no package either. The two ids it keeps, with -1 for none, decide which buttons
 * are enabled and what SaveAs writes.
 */
#include "pages/transit/FileFilesFrame.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/PageBuilder.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kNoData = QStringLiteral("<нет данных>");

} // namespace

TFileFilesFrame::TFileFilesFrame(QWidget* parent) : TfrmBaseOrderView(parent)
{
    TabName = QStringLiteral("Файлы");
    QWidget* root = RzPanel1();
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QGridLayout;
    const auto line = [root](const char* name) {
        auto* edit = new QLineEdit(kNoData, root);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        return edit;
    };
    const auto button = [root](const char* name) {
        auto* b = new QPushButton(QStringLiteral("Сохранить как ..."), root);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(false);
        return b;
    };
    edFileName = line("edFileName");
    btnSaveAsFile = button("btnSaveAsFile");
    edPacketName = line("edPacketName");
    btnSaveAsPacket = button("btnSaveAsPacket");
    PageBuilder::GridRow(*grid, QStringLiteral("Файл с ЭД:"), edFileName, btnSaveAsFile);
    PageBuilder::GridRow(*grid, QStringLiteral("Пакет с ЭД:"), edPacketName, btnSaveAsPacket);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch();
    // Both buttons share this wrapper, which shows an error as a message because an exception must
    // not escape a slot into Qt's event loop.
    const auto save = [this](bool packet) {
        try {
            SaveAs(packet);
        } catch (const Exception& error) {
            MsgBox(error.message(), nullptr, MB_OK | MB_ICONSTOP);
        }
    };
    connect(btnSaveAsFile, &QPushButton::clicked, this, [save] { save(false); });
    connect(btnSaveAsPacket, &QPushButton::clicked, this, [save] { save(true); });
}

TFileFilesFrame::~TFileFilesFrame() = default;

void TFileFilesFrame::OpenBodyOrder(int ADocID)
{
    TabName = QStringLiteral("Файлы");
    DocID = ADocID;
    // Everything is reset before the queries, so the early returns below leave a blank page and
    // not the ids and names of the previously opened document.
    FFileId = -1;
    FPacketID = -1;
    btnSaveAsFile->setEnabled(false);
    btnSaveAsPacket->setEnabled(false);
    edFileName->setText(kNoData);
    edPacketName->setText(kNoData);
    const std::unique_ptr<TKVBQuery> file =
        OpenParamQuery(QStringLiteral("select f.file_id, f.file_name from doc_file df inner join files f on "
                                      "df.file_id = f.file_id where df.doc_id = :P0 order by df.file_id"),
                       {ADocID}, {ftInteger});
    if (file->Eof())
        return;
    // Only the first row is read; the ordering by file_id makes that the lowest id, so the same
    // file is shown on each opening.
    FFileId = file->FBNI(QStringLiteral("file_id"));
    edFileName->setText(file->FBNS(QStringLiteral("file_name")));
    btnSaveAsFile->setEnabled(true);
    // The relation has a direction: file1_id is the package and file2_id the file inside it.
    // Swapping them would search for what the file itself contains.
    const std::unique_ptr<TKVBQuery> packet = OpenParamQuery(
        QStringLiteral("select ff.file1_id, f.file_name from files f, file_file ff where ff.file2_id = :P0 and "
                       "ff.file1_id = f.file_id and ff.file_file_rel_type = 'PED' order by ff.file1_id"),
        {FFileId}, {ftInteger});
    if (packet->Eof())
        return;
    FPacketID = packet->FBNI(QStringLiteral("file1_id"));
    edPacketName->setText(packet->FBNS(QStringLiteral("file_name")));
    btnSaveAsPacket->setEnabled(true);
}

void TFileFilesFrame::SaveAs(bool packet)
{
    const int id = packet ? FPacketID : FFileId;
    // An id of -1 means nothing was found. The buttons are disabled then, but this method is
    // public and can be called without them.
    if (id < 0)
        return;
    // The displayed text doubles as the suggested file name. It cannot be the placeholder here,
    // because a found id always comes with its name set.
    const QString name = (packet ? edPacketName : edFileName)->text();
    int filterIndex = 1;
    const QString target = FileDialogs().SaveFile(name, QStringLiteral("Все файлы|*.*"), QString(), QString(), filterIndex);
    if (target.isEmpty())
        return;
    SaveStoredFile(id, target, true, true);
}
