/*
 * Lists the packages of a transit document and, for the selected one, offers up to three letters
 * to view or save. OpenBodyOrder loads the package rows, then unpacks each linked letter into a
 * temporary folder, reads its XML and attaches it to the rows whose GUID it names, in the slot its
 * state decides. From then on the grid's current row is the shared state: ShowRow fills the fields
 * from it, and ViewLetter and SaveLetter act on it. Viewing uses the unpacked copy, whereas saving
 * goes back to the stored file.
 */
#include "pages/transit/FileTranzitPage.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/XmlPreviews.h"
#include "editing/controls/PageBuilder.h"
#include "xml/XMLDocHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const kLetterCaptions[3] = {"ПТЭД", "Уведомление о получении\r\nПТЭД КВБ",
                                        "Уведомление о получении \r\nПТЭД получателем"};
const QString kSaveFilter = QStringLiteral("Файлы xml (*.xml)|*.xml|Все файлы (*.*)|*.*");
constexpr int kLetterForm = 4000;

QString DateText(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

QDateTime DateOf(const TKVBQuery& row, const QString& field)
{
    // A null column becomes an invalid date, which DateText shows as an empty cell, so a package
    // not yet sent or delivered has a blank there.
    const TField& f = row.FieldByName(field);
    return f.IsNull() ? QDateTime() : f.AsDateTime();
}

// The package file that carried the letter: by the package relation, else by
// the import journal; -1 without either.
int PackageFileOf(int letterFileId)
{
    // When several packages are related to the letter, the ordering with limit 1 picks the lowest
    // id, so the choice does not vary between openings. The journal query below settles ties the
    // same way.
    const QVariant related = GetParamValue(
        QStringLiteral("select file1_id from file_file where file_file_rel_type = 'PED' and file2_id = :P0 "
                       "order by file1_id limit 1"),
        {letterFileId}, {ftInteger});
    if (!related.isNull())
        return related.toInt();
    const QVariant journal = GetParamValue(
        QStringLiteral("select pg.file_id from imp_files imf inner join imp_packages pg on imf.package_id = "
                       "pg.package_id where imf.file_id = :P0 order by pg.file_id limit 1"),
        {letterFileId}, {ftInteger});
    return journal.isNull() ? -1 : journal.toInt();
}

} // namespace

TfrmFileTranzit::TfrmFileTranzit(QWidget* parent) : TfrmBaseOrderView(parent)
{
    TabName = QStringLiteral("Файлы");
    QWidget* root = RzPanel1();
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(4, 4, 4, 4);
    pnlGrid = PageBuilder::ColumnPanel(root, QStringLiteral("pnlGrid"));
    grdLetters = new QTableWidget(0, 3, pnlGrid);
    grdLetters->setObjectName(QStringLiteral("grdLetters"));
    grdLetters->setHorizontalHeaderLabels(
        {QStringLiteral("Сторона отправитель ПТЭД"), QStringLiteral("Отправлен"), QStringLiteral("Принят")});
    grdLetters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLetters->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLetters->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLetters->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdLetters->verticalHeader()->hide();
    pnlGrid->layout()->addWidget(grdLetters);
    column->addWidget(pnlGrid, 1);

    auto* grid = new QGridLayout;
    // The loop index is at once the row on screen, the caption's position and the letter slot. The
    // first three values of TLetterSlot must therefore stay 0 to 2 in the order of
    // kLetterCaptions.
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(root);
        edit->setObjectName(QStringLiteral("edLetter%1").arg(i));
        edit->setReadOnly(true);
        auto* view = new QToolButton(root);
        view->setObjectName(QStringLiteral("btView%1").arg(i));
        view->setToolTip(QStringLiteral("Просмотр"));
        view->setText(QStringLiteral("…"));
        auto* save = new QToolButton(root);
        save->setObjectName(QStringLiteral("btSave%1").arg(i));
        save->setToolTip(QStringLiteral("Выгрузить"));
        save->setText(QStringLiteral("↓"));
        edLetters[i] = edit;
        btView[i] = view;
        btSave[i] = save;
        grid->addWidget(PageBuilder::Caption(root, QString::fromUtf8(kLetterCaptions[i]), edit), i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(view, i, 2);
        grid->addWidget(save, i, 3);
        // The slot is captured by value, so each button keeps its own slot after the loop has
        // ended.
        const auto slot = static_cast<TLetterSlot>(i);
        const auto guarded = [](auto action) {
            return [action] {
                try {
                    action();
                } catch (const Exception& error) {
                    MsgBox(error.message(), nullptr, MB_OK | MB_ICONSTOP);
                }
            };
        };
        connect(view, &QToolButton::clicked, this, guarded([this, slot] { ViewLetter(slot); }));
        connect(save, &QToolButton::clicked, this, guarded([this, slot] { SaveLetter(slot); }));
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    // Without the grid the letters stand at the top.
    column->addStretch(0);
    // Moving through the grid refreshes the letter fields. The direct call that follows disables
    // the buttons while there is no row yet.
    connect(grdLetters, &QTableWidget::currentCellChanged, this, [this] { ShowRow(); });
    ShowRow();
}

TfrmFileTranzit::~TfrmFileTranzit() = default;

QString TfrmFileTranzit::LetterFolder() const
{
    return FFolder ? FFolder->path() : QString();
}

int TfrmFileTranzit::CurrentRow() const
{
    const int row = grdLetters->currentRow();
    // The grid and tbPackages are refilled at different moments, so the grid's row is checked
    // against the vector. A row beyond it counts as no selection and the callers never index out
    // of range.
    return row >= 0 && row < int(tbPackages.size()) ? row : -1;
}

void TfrmFileTranzit::SelectRow(int row)
{
    grdLetters->setCurrentCell(row, 0);
    // Qt does not emit currentCellChanged when the cell is already current, so the fields are
    // refreshed explicitly.
    ShowRow();
}

void TfrmFileTranzit::OpenBodyOrder(int ADocID)
{
    TabName = QStringLiteral("Файлы");
    DocID = ADocID;
    // Packages must be loaded before letters, because LoadLetters only attaches letters to rows
    // that already exist in tbPackages.
    LoadPackages();
    LoadLetters();
    grdLetters->setRowCount(int(tbPackages.size()));
    for (int i = 0; i < int(tbPackages.size()); ++i) {
        const TPackageRow& row = tbPackages[i];
        grdLetters->setItem(i, 0, new QTableWidgetItem(row.OriginatorCode));
        grdLetters->setItem(i, 1, new QTableWidgetItem(DateText(row.SendDate)));
        grdLetters->setItem(i, 2, new QTableWidgetItem(DateText(row.RecivDate)));
    }
    pnlGrid->setVisible(ShowsPackageGrid(GetOrderDescId(ADocID)));
    // The first row is made current even when the grid is hidden, since the letter fields and
    // buttons depend on the current row and the user could not pick one.
    if (!tbPackages.empty())
        grdLetters->setCurrentCell(0, 0);
    // Reopening can leave cell 0,0 current, in which case no signal comes and the fields would
    // still show the previous document's letters.
    ShowRow();
}

void TfrmFileTranzit::LoadPackages()
{
    tbPackages.clear();
    // Rows without a GUID are left out, as a letter finds its package only by that value.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from tranzit_docs where doc_id = :P0 and not (letter_guid is null) "
                       "order by tranzit_doc_id"),
        {DocID}, {ftInteger});
    for (; !rows->Eof(); rows->Next()) {
        TPackageRow row;
        row.TranzitDocID = rows->FBNI(QStringLiteral("tranzit_doc_id"));
        row.LetterGuid = rows->FBNS(QStringLiteral("letter_guid"));
        row.OriginatorCode = rows->FBNS(QStringLiteral("originator_code"));
        row.SendDate = DateOf(*rows, QStringLiteral("orig_conf_send_time"));
        row.RecivDate = DateOf(*rows, QStringLiteral("recipient_deliv_time"));
        tbPackages.push_back(row);
    }
}

void TfrmFileTranzit::LoadLetters()
{
    // Only the letters linked to this document count.
    const std::unique_ptr<TKVBQuery> letters = OpenParamQuery(
        QStringLiteral("select df.file_id from doc_file df inner join files f on df.file_id = f.file_id "
                       "where upper(f.file_name) = 'WINF.XML' and df.doc_id = :P0 order by df.file_id"),
        {DocID}, {ftInteger});
    // With no letters the temporary folder is not created. The rows keep empty letter names, and
    // ShowRow disables their fields and buttons.
    if (letters->Eof())
        return;
    // The folder is created once and reused when another document is opened on the same page; it
    // is deleted together with the page.
    if (!FFolder) {
        FFolder = std::make_unique<QTemporaryDir>(StoreTempDir() + QStringLiteral("trzletters-XXXXXX"));
        if (!FFolder->isValid())
            throw Exception(QStringLiteral("Не удалось создать временную папку для файлов документа"));
    }
    for (; !letters->Eof(); letters->Next()) {
        const int fileId = letters->FBNI(QStringLiteral("file_id"));
        // All these letters are named WINF.XML in storage, so the copies are named by file id to
        // keep them from overwriting one another.
        const QString copy = QDir(FFolder->path()).filePath(QString::number(fileId));
        SaveStoredFile(fileId, copy, true, false);
        TXMLDocHelper xml;
        xml.LoadFromFile(copy);
        xmlNodePtr root = xml.LoadWithoutErrors() ? xml.Root() : nullptr;
        // A letter that is not well-formed XML is passed over, so one bad file does not stop the
        // others from being shown.
        if (!root)
            continue;
        const QString letterId = xml.GetText(root, QStringLiteral("SERVICE_MARKS/LETTER_ID"));
        // The slot depends on the root's STATE attribute and on the delivery time node passed
        // along with it; a combination that fits no slot yields None and the letter is skipped.
        const TLetterSlot slot = LetterSlot(xml.AttrText(root, QStringLiteral("STATE")),
                                            xml.NodeByName(root, QStringLiteral("SERVICE_MARKS/RECIPIENT_DELIV_TIME")));
        if (slot == TLetterSlot::None)
            continue;
        const int packageId = PackageFileOf(fileId);
        const QString packageName =
            packageId < 0 ? QString()
                          : GetParamValue(QStringLiteral("select file_name from files where file_id = :P0"), {packageId},
                                          {ftInteger})
                                .toString();
        // The loop does not stop at the first match, so every row with this GUID gets the letter.
        // Letters come in ascending id order and a later one replaces an earlier one in the same
        // slot: of files 12 and 15, 15 remains.
        for (TPackageRow& row : tbPackages) {
            if (row.LetterGuid != letterId)
                continue;
            TLetterRef& ref = row.Letters[static_cast<int>(slot)];
            // Only the last extension is cut, so "a.b.zip" shows as "a.b". A letter without a
            // known package gets an empty name here, and ShowRow then leaves its buttons disabled.
            ref.Name = QFileInfo(packageName).completeBaseName();
            // This is the name of the unpacked copy inside the temporary folder, not the name in
            // storage. ViewLetter joins it with LetterFolder(), so it must match the copy's name
            // above.
            ref.FileName = QString::number(fileId);
            ref.FileId = fileId;
            ref.PackageFileId = packageId;
            ref.PackageFileName = packageName;
        }
    }
}

void TfrmFileTranzit::ShowRow()
{
    const int row = CurrentRow();
    for (int i = 0; i < 3; ++i) {
        // The displayed name alone decides whether a slot is usable, so with no current row all
        // three lines are cleared and disabled together.
        const QString name = row < 0 ? QString() : tbPackages[row].Letters[i].Name;
        edLetters[i]->setText(name);
        edLetters[i]->setEnabled(!name.isEmpty());
        btView[i]->setEnabled(!name.isEmpty());
        btSave[i]->setEnabled(!name.isEmpty());
    }
}

void TfrmFileTranzit::ViewLetter(TLetterSlot slot)
{
    const int row = CurrentRow();
    if (row < 0 || slot == TLetterSlot::None)
        return;
    const TLetterRef& ref = tbPackages[row].Letters[static_cast<int>(slot)];
    // An empty copy name means the slot was not filled. When it is filled, LoadLetters has already
    // created the folder that the paths below are built on.
    if (ref.FileName.isEmpty())
        return;
    const QString xsl = QDir(LetterFolder()).filePath(QStringLiteral("form%1.xsl").arg(kLetterForm));
    // The stylesheet is read from the database and written again at each viewing, so a changed
    // print form takes effect without reopening the document.
    const QVariant form = GetParamValue(QStringLiteral("select rpt_template from rpt_templates where print_form_id = :P0"),
                                        {kLetterForm}, {ftInteger});
    if (form.isNull())
        throw Exception(QStringLiteral("Не найдена печатная форма %1").arg(kLetterForm));
    QFile file(xsl);
    if (!file.open(QIODevice::WriteOnly) || file.write(form.toByteArray()) < 0)
        throw Exception(QStringLiteral("Не удалось записать файл %1").arg(xsl));
    // The file is closed before the preview so that buffered data reaches the disk and the
    // stylesheet is complete when it is read by path.
    file.close();
    XmlPreviews().ShowHTMLPreview(QDir(LetterFolder()).filePath(ref.FileName), xsl, true,
                                  QStringLiteral("&d&b&bСтр. &p из &P"), QString(), nullptr);
}

void TfrmFileTranzit::SaveLetter(TLetterSlot slot)
{
    const int row = CurrentRow();
    if (row < 0 || slot == TLetterSlot::None)
        return;
    const TLetterRef& ref = tbPackages[row].Letters[static_cast<int>(slot)];
    if (ref.FileName.isEmpty())
        return;
    // The package slot saves the package file itself, while the other slots save the letter. The
    // package id can be -1 when neither the relation nor the journal named one, and the check
    // below then ends the call before any dialog opens.
    const int fileId = slot == TLetterSlot::Package ? ref.PackageFileId : ref.FileId;
    const QString name = LetterSaveName(slot, ref.PackageFileName);
    if (fileId < 0 || name.isEmpty())
        return;
    TZELTParamStore* params = ParamStore();
    int filterIndex = 1;
    const QString target = FileDialogs().SaveFile(name, kSaveFilter, QStringLiteral("xml"),
                                                  params ? params->GetPBNS(QStringLiteral("LastDir")) : QString(),
                                                  filterIndex);
    if (target.isEmpty())
        return;
    // The file is taken from storage by id and not from the temporary copy, because that copy was
    // made without its signature and is never the package.
    SaveStoredFile(fileId, target, true, true);
}
