/*
 * Shows a file document's header and its attached file, and passes the user's button clicks to a
 * TFileDocList that keeps the changes in memory. OpenBodyOrder must run first: it reads the header
 * and file type, builds the dialog filter and loads the list, and until then the buttons stay
 * disabled. Adding and removing change the list and refresh the view through ShowFiles, which also
 * recomputes the buttons. The edit window's save and cancel arrive as UpdateEdit, which writes the
 * list, and CancelEdit, which loads it again.
 */
#include "pages/transit/FileDocView.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/ProgressService.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PageBuilder.h"
#include "pages/transit/FileDocList.h"
#include "pages/transit/FileDocRules.h"
#include "xml/GarbageFileList.h"
#include "xml/XMLDocHelper.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <libxml/tree.h>

namespace {

QToolButton* FileButton(QWidget* parent, const char* name, const QString& hint, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setText(text);
    button->setMinimumWidth(28);
    return button;
}

// The name of the root element of a well-formed XML file; empty otherwise.
QString XmlRootName(const QString& path)
{
    TXMLDocHelper xml;
    xml.LoadFromFile(path);
    // A file that does not parse gives the same empty name as one without a root, so a caller
    // comparing names refuses both.
    xmlNodePtr root = xml.LoadWithoutErrors() ? xml.Root() : nullptr;
    return root ? QString::fromUtf8(reinterpret_cast<const char*>(root->name)) : QString();
}

} // namespace

TfrmFileDocView::TfrmFileDocView(QWidget* parent) : TfrmBaseOrderView(parent), FFiles(std::make_unique<TFileDocList>())
{
    TabName = QStringLiteral("Рег.форма");
    QWidget* root = RzPanel1();
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(4, 4, 4, 4);

    auto* header = new QGridLayout;
    edDocNum = new QLineEdit(root);
    edDocNum->setObjectName(QStringLiteral("edDocNum"));
    edDocNum->setReadOnly(true);
    edDocDate = new QLineEdit(root);
    edDocDate->setObjectName(QStringLiteral("edDocDate"));
    edDocDate->setReadOnly(true);
    edDocNum->setMaximumWidth(200);
    edDocDate->setMaximumWidth(200);
    edFileType = new TCodeEdit(root);
    edFileType->setObjectName(QStringLiteral("edFileType"));
    edFileType->SetSQLText(QStringLiteral(
        "select oc.order_type_id, oc.order_name from order_codes AS oc INNER JOIN order_descriptors AS od ON "
        "oc.order_type_id = od.order_type_id where od.isactive = 'Y' and oc.doc_type = 'FILES' order by "
        "oc.order_type_id"));
    edFileType->SetFieldCode(QStringLiteral("order_type_id"));
    edFileType->SetFieldName(QStringLiteral("order_name"));
    edFileType->CaptionDialog = QStringLiteral("Файл");
    PageBuilder::SetLookupColumns(*edFileType, {{.field = "order_type_id", .caption = "Тип"},
                                                {.field = "order_name", .caption = "Наименование"}});
    edFileType->NameNotFoundStr = QStringLiteral("Код не найден");
    // The type is only displayed here. It comes from the document's descriptor in OpenBodyOrder,
    // and AddFile uses the stored FFileType rather than this field's text.
    edFileType->SetReadOnly(true);
    edFileTypeName = PageBuilder::NameEdit(root, QStringLiteral("edFileTypeName"), edFileType, 300);
    PageBuilder::GridRow(*header, QStringLiteral("Рег. №"), edDocNum);
    PageBuilder::GridRow(*header, QStringLiteral("Дата формирования"), edDocDate);
    PageBuilder::GridRow(*header, QStringLiteral("Тип  документа"), edFileType, edFileTypeName);
    header->setColumnStretch(2, 1);
    column->addLayout(header);

    auto* files = new QHBoxLayout;
    lstFiles = new QListWidget(root);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setToolTip(QStringLiteral("Имя файла"));
    files->addWidget(lstFiles, 1);
    auto* buttons = new QVBoxLayout;
    btAddFile = FileButton(root, "btAddFile", QStringLiteral("Добавить файл"), QStringLiteral("+"));
    btDelFile = FileButton(root, "btDelFile", QStringLiteral("Удалить файл (только из списка)"), QStringLiteral("−"));
    btOpenFile = FileButton(root, "btOpenFile", QStringLiteral("Открыть файл"), QStringLiteral("…"));
    btSaveFile = FileButton(root, "btSaveFile", QStringLiteral("Сохранить файл на диске"), QStringLiteral("↓"));
    for (QToolButton* button : {btAddFile, btDelFile, btOpenFile, btSaveFile})
        buttons->addWidget(button);
    buttons->addStretch();
    files->addLayout(buttons);
    column->addWidget(PageBuilder::Caption(root, QStringLiteral("Имя файла"), lstFiles));
    column->addLayout(files, 1);

    // A failure of a button is told; the page stays as it was.
    const auto guarded = [](auto action) {
        // Qt does not support exceptions that escape a slot into its event loop, so each click
        // handler is wrapped here. The handlers themselves can throw freely, as TFileDocList does
        // when a copy fails.
        return [action] {
            try {
                action();
            } catch (const Exception& error) {
                MsgBox(error.message(), nullptr, MB_OK | MB_ICONSTOP);
            }
        };
    };
    connect(btAddFile, &QToolButton::clicked, this, guarded([this] { AddFileClick(); }));
    connect(btDelFile, &QToolButton::clicked, this, guarded([this] { RemoveFileClick(); }));
    connect(btOpenFile, &QToolButton::clicked, this, guarded([this] { OpenFileClick(); }));
    connect(btSaveFile, &QToolButton::clicked, this, guarded([this] { SaveFileClick(); }));
    // FLoaded is still false at this point, so this call disables all four buttons until a
    // document is opened.
    EnableButtons();
}

TfrmFileDocView::~TfrmFileDocView()
{
    // An exception leaving a destructor would terminate the program, so a failed cleanup is
    // swallowed. The virtual call resolves to this class's own CloseData, because derived parts
    // are already gone by now.
    try {
        CloseData();
    } catch (const std::exception&) {
        // The copies go with the program's garbage list all the same.
    }
}

void TfrmFileDocView::OpenBodyOrder(int ADocID)
{
    TabName = QStringLiteral("Рег.форма");
    DocID = ADocID;
    const QVariant header = GetParamRecord(QStringLiteral("select doc_num, doc_date from documents where doc_id = :P0"),
                                           {ADocID}, {ftInteger});
    const QVariantList values = header.toList();
    // value() returns an empty variant for a missing position, so a document without a header row
    // leaves both fields blank instead of failing.
    edDocNum->setText(values.value(0).toString());
    edDocDate->setText(values.value(1).toDateTime().toString(QStringLiteral("dd.MM.yyyy")));

    // The code is trimmed because AddFile compares it exactly with kExchangeOrderXmlType; trailing
    // blanks from the database would make that check skip an order file.
    FFileType = GetParamValue(QStringLiteral("select od.order_type_id from document_file df, order_descriptors od "
                                             "where df.doc_id = :P0 and od.order_desc_id = df.order_desc_id"),
                              {ADocID}, {ftInteger})
                    .toString()
                    .trimmed();
    edFileType->SetText(FFileType);
    const QVariantList type =
        GetParamRecord(QStringLiteral("select oc.order_name, ft.allowed_ext from (order_codes AS oc INNER JOIN "
                                      "order_descriptors AS od ON oc.order_type_id = od.order_type_id) INNER JOIN "
                                      "file_types ft ON oc.order_type_id = ft.file_type where od.isactive = 'Y' and "
                                      "oc.doc_type = 'FILES' and od.order_type_id = :P0"),
                       {FFileType})
            .toList();
    // Without an active descriptor and a file_types row for the type there is no extension list,
    // so the dialogs fall back to showing every file. Otherwise a type named "Order" with "*.xml"
    // gives "Order (*.xml)|*.xml".
    FOpenFilter = type.isEmpty() ? QStringLiteral("Все файлы (*.*)|*.*")
                                 : FileDocOpenFilter(type.value(0).toString().trimmed(), type.value(1).toString().trimmed());

    FFiles->Load(ADocID);
    // The flag is raised only after Load succeeds. If the first opening throws earlier, the
    // buttons stay off and UpdateEdit does not write the unloaded list.
    FLoaded = true;
    ShowFiles();
    Modified = false;
}

void TfrmFileDocView::ShowFiles()
{
    lstFiles->clear();
    // Items are added in entry order, so a list row equals an index into Entries(). The remove,
    // open and save handlers rely on that, which means the widget must not be sorted or filtered
    // on its own.
    for (const TFileDocEntry& entry : FFiles->Entries())
        lstFiles->addItem(entry.Name);
    // The handlers act on the current row, so the first file is selected at once and the buttons
    // work without a click in the list.
    if (lstFiles->count() > 0)
        lstFiles->setCurrentRow(0);
    EnableButtons();
}

void TfrmFileDocView::EnableButtons()
{
    // Everything depends on the present count and the read-only state, so this must be called
    // again after any change of either. ShowFiles does so for changes of the list.
    const TFileDocButtons enabled = FileDocButtons(FLoaded, OrderReadOnly(), int(FFiles->Entries().size()));
    btAddFile->setEnabled(enabled.add);
    btDelFile->setEnabled(enabled.remove);
    btOpenFile->setEnabled(enabled.open);
    btSaveFile->setEnabled(enabled.save);
}

void TfrmFileDocView::AddFileClick()
{
    TZELTParamStore* params = ParamStore();
    // ParamStore() may return null; the dialog then starts without a remembered folder and nothing
    // is stored afterwards.
    const QString lastDir = params ? params->GetPBNS(QStringLiteral("LastDir")) : QString();
    const QStringList chosen = FileDialogs().OpenFiles(FOpenFilter, lastDir, false);
    if (chosen.isEmpty())
        return;
    // The folder is remembered only when the file was accepted, so a refused file leaves the
    // previous LastDir in place.
    if (AddFile(chosen.first()) && params)
        params->SetPBNS(QStringLiteral("LastDir"), QFileInfo(chosen.first()).absolutePath());
}

bool TfrmFileDocView::AddFile(const QString& path)
{
    // The type is tested first so that only order files are parsed as XML; for any other type the
    // file is not read here at all. The check runs before Add, so a refused file leaves the list
    // and the modified flags untouched.
    if (FFileType == kExchangeOrderXmlType && !FileDocRootAccepted(FFileType, XmlRootName(path))) {
        LogMsgWarning(FileDocRootRefusal(QFileInfo(path).fileName()));
        return false;
    }
    FFiles->Add(path, FFileType);
    Modified = true;
    ShowFiles();
    return true;
}

void TfrmFileDocView::RemoveFileClick()
{
    const int row = lstFiles->currentRow();
    // The current row is -1 when nothing is selected, and the upper bound keeps a stale row from
    // indexing past the entries.
    if (row < 0 || row >= int(FFiles->Entries().size()))
        return;
    if (!MsgYesNo(QStringLiteral("Удалять присоединенный файл?")))
        return;
    // Only the list in memory changes here. A stored file stays in the database until UpdateEdit,
    // so CancelEdit can still bring it back.
    FFiles->Remove(row);
    Modified = true;
    ShowFiles();
}

void TfrmFileDocView::OpenFileClick()
{
    const int row = lstFiles->currentRow();
    if (row < 0 || row >= int(FFiles->Entries().size()))
        return;
    // The callback fills the path it is given and reports whether a file was really written there.
    // An archive of several files yields Extracted, hence false, since there is no single copy to
    // show.
    FOpened.Open(FFiles->Entries().at(row).Name,
                 [&](const QString& copy) { return FFiles->Write(row, copy, false) == TFileDocWrite::Written; });
}

void TfrmFileDocView::SaveFileClick()
{
    const int row = lstFiles->currentRow();
    if (row < 0 || row >= int(FFiles->Entries().size()))
        return;
    const QString name = FFiles->Entries().at(row).Name;
    TZELTParamStore* params = ParamStore();
    const QString lastDir = params ? params->GetPBNS(QStringLiteral("LastDir")) : QString();
    // FOpenFilter has one caption and mask pair as long as the type's name and extensions contain
    // no bar, and then the index is 1 whether or not the extension matches.
    int filterIndex = FileDocSaveFilterIndex(FOpenFilter, name);
    const QString target =
        FileDialogs().SaveFile(name, FOpenFilter, QFileInfo(name).suffix(), lastDir, filterIndex);
    if (target.isEmpty())
        return;
    // The signature is requested here, unlike when opening, because this copy is meant to be kept
    // by the user.
    FFiles->Write(row, target, true);
    if (params)
        params->SetPBNS(QStringLiteral("LastDir"), QFileInfo(target).absolutePath());
}

void TfrmFileDocView::UpdateEdit()
{
    // A page that never loaded a document has nothing to write. The list's Save runs in the
    // transaction of whoever calls this method.
    if (FLoaded)
        FFiles->Save(DocID);
    Modified = false;
}

void TfrmFileDocView::CancelEdit()
{
    // Reading the stored rows again discards additions and forgets pending removals, so no
    // separate undo record is kept.
    if (FLoaded)
        FFiles->Load(DocID);
    ShowFiles();
    Modified = false;
}

bool TfrmFileDocView::IsModified()
{
    // Either flag is enough: the list tracks its own changes, while the page's flag also covers
    // changes made outside the list.
    return Modified || FFiles->Modified();
}

bool TfrmFileDocView::ValidCheck(QString& ErrorText)
{
    // The check looks at the list in memory, so a file added but not yet saved satisfies it, and a
    // stored file the user has just removed no longer counts.
    if (FFiles->Entries().empty()) {
        ErrorText = FileDocEmptyMessage();
        return false;
    }
    return true;
}

void TfrmFileDocView::CloseData()
{
    TfrmBaseOrderView::CloseData();
    FOpened.Close();
}
