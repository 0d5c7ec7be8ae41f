/*
 * Shows one scanned PDF linked to a document and lets the user add, remove or export it, holding
 * changes in memory until UpdateEdit writes them. OpenBodyOrder comes first: it sets the document
 * id, drops pending changes and runs the query for the stored scan. The button handlers then alter
 * only m_newFile, FDeleteFileId and the open state of the query, from which HasScan and
 * ScanFileName derive what is shown. UpdateButtons must follow each change of that state, because
 * the widgets don't track it themselves.
 */
#include "repository/pages/RpzScanCopyFile.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/PooledQuery.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString kScanFileType = QStringLiteral("RPZT_SCN");
const QString kRelation = QStringLiteral("REPOZIT_FILE");
const QString kPdfFilter = QStringLiteral("Файл pdf|*.pdf");

QToolButton* SmallButton(QWidget* parent, const QString& name, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setText(hint);
    return button;
}

QString LastDir()
{
    return ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("LastDir")) : QString();
}

void SetLastDir(const QString& folder)
{
    if (ParamStore())
        ParamStore()->SetPBNS(QStringLiteral("LastDir"), folder);
}

} // namespace

TrpzFrameScanCopyFile::TrpzFrameScanCopyFile(QWidget* parent)
    : TFrameBaseTypeF(parent), qrFile(std::make_unique<TKVBBatchQuery>())
{
    setObjectName(QStringLiteral("ScanCopyFileFrame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbScanCopy = new QLabel(QStringLiteral("Сканированная  копия"), this);
    lbScanCopy->setObjectName(QStringLiteral("lbScanCopy"));
    edScanCopyFile = new QLineEdit(this);
    edScanCopyFile->setObjectName(QStringLiteral("edScanCopyFile"));
    edScanCopyFile->setReadOnly(true);
    btnAdd = SmallButton(this, QStringLiteral("btnAdd"), QStringLiteral("Добавить"));
    btnDelete = SmallButton(this, QStringLiteral("btnDelete"), QStringLiteral("Удалить"));
    btnSaveToFile = SmallButton(this, QStringLiteral("btnSaveToFile"), QStringLiteral("Сохранить в файл"));
    layout->addWidget(lbScanCopy);
    layout->addWidget(edScanCopyFile, 1);
    layout->addWidget(btnAdd);
    layout->addWidget(btnDelete);
    layout->addWidget(btnSaveToFile);
    qrFile->SetName(QStringLiteral("qrFile"));
    qrFile->SetLockType(ltReadOnly);
    // Qt does not support exceptions that pass through its event loop, so each click handler runs
    // inside this wrapper, which turns a std::exception into a logged warning.
    auto run = [this](void (TrpzFrameScanCopyFile::*command)()) {
        try {
            (this->*command)();
        } catch (const std::exception& e) {
            LogMsgWarning(QString::fromUtf8(e.what()), this);
        }
    };
    connect(btnAdd, &QToolButton::clicked, this, [run] { run(&TrpzFrameScanCopyFile::btnAddClick); });
    connect(btnDelete, &QToolButton::clicked, this, [run] { run(&TrpzFrameScanCopyFile::btnDeleteClick); });
    connect(btnSaveToFile, &QToolButton::clicked, this, [run] { run(&TrpzFrameScanCopyFile::btnSaveToFileClick); });
    UpdateButtons();
}

TrpzFrameScanCopyFile::~TrpzFrameScanCopyFile() = default;

void TrpzFrameScanCopyFile::OpenBodyOrder(int docId, bool readOnly)
{
    FDocId = docId;
    SetReadOnly(readOnly);
    SetModified(false);
    // Changes pending for the previous document go here; kept, they would be written by UpdateEdit
    // under the new FDocId.
    FDeleteFileId.clear();
    m_newFile.clear();
    qrFile->Close();
    qrFile->SetConnection(ThreadDU().prior());
    // The relation and type literals must equal kRelation and kScanFileType, under which
    // UpdateEdit stores a scan, or a saved scan would not be found again. If several rows match,
    // the one with the lowest file_id is shown.
    qrFile->SetSQLText(QStringLiteral("select f.file_id, f.file_name from files f join doc_file df on df.file_id = "
                                      "f.file_id where df.doc_id = :doc_id and df.relation_type = 'REPOZIT_FILE' and "
                                      "f.file_type = 'RPZT_SCN' order by f.file_id"));
    qrFile->ParamByName(QStringLiteral("doc_id")).Value = docId;
    qrFile->Open();
    UpdateButtons();
}

bool TrpzFrameScanCopyFile::HasScan() const
{
    // A closed query counts as no stored scan; btnDeleteClick relies on this to hide a stored scan
    // before it is unlinked.
    return !m_newFile.isEmpty() || (qrFile->Active() && !qrFile->IsEmpty());
}

QString TrpzFrameScanCopyFile::ScanFileName() const
{
    if (!m_newFile.isEmpty())
        return QFileInfo(m_newFile).fileName();
    return HasScan() ? qrFile->FBNS(QStringLiteral("file_name")) : QString();
}

QString TrpzFrameScanCopyFile::DeleteFileIds() const
{
    QStringList ids;
    for (int id : FDeleteFileId)
        ids << QString::number(id);
    return ids.join(QStringLiteral(", "));
}

void TrpzFrameScanCopyFile::UpdateButtons()
{
    const bool has = HasScan();
    btnSaveToFile->setEnabled(has);
    btnAdd->setEnabled(!ReadOnly() && !has);
    // btnAdd has to be set before this line, since the delete button takes its state from it.
    btnDelete->setEnabled(!ReadOnly() && !btnAdd->isEnabled());
    edScanCopyFile->setText(ScanFileName());
}

void TrpzFrameScanCopyFile::btnAddClick()
{
    // Keeps the frame to one scan: m_newFile is set only while the query is closed or empty, so
    // clearing it later can't bring a stored scan back into view.
    if (ReadOnly() || HasScan())
        return;
    const QStringList chosen = FileDialogs().OpenFiles(kPdfFilter, LastDir(), false);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    if (!QFileInfo(chosen.first()).isFile())
        throw Exception(QStringLiteral("Файл \"%1\" не найден").arg(chosen.first()));
    // Only the path is kept. The file is read when it is exported or saved, so it has to stay in
    // place until then.
    m_newFile = chosen.first();
    SetModified(true);
    UpdateButtons();
    SetLastDir(QFileInfo(m_newFile).absolutePath());
}

void TrpzFrameScanCopyFile::btnDeleteClick()
{
    if (ReadOnly())
        return;
    if (!m_newFile.isEmpty()) {
        // Never stored: nothing to unlink.
        m_newFile.clear();
    } else if (HasScan()) {
        // The id is read before Close, while the row is still there. To replace stored scan 7,
        // delete queues 7 and add sets m_newFile; a second delete clears just m_newFile, and 7
        // stays queued once.
        FDeleteFileId.append(qrFile->FBNI(QStringLiteral("file_id")));
        // The stored scan stays in the query until saving; it is no longer shown.
        qrFile->Close();
    } else {
        return;
    }
    SetModified(true);
    UpdateButtons();
}

void TrpzFrameScanCopyFile::btnSaveToFileClick()
{
    if (!HasScan())
        return;
    int filterIndex = 1;
    const QString target = FileDialogs().SaveFile(QDir(LastDir()).filePath(ScanFileName()), kPdfFilter,
                                                  QStringLiteral("pdf"), LastDir(), filterIndex);
    if (target.isEmpty())
        return;
    SaveScanToFile(target, true);
    SetLastDir(QFileInfo(target).absolutePath());
}

void TrpzFrameScanCopyFile::SaveScanToFile(const QString& fileName, bool withSign)
{
    // An added file has no stored signature yet, so it is copied as it is and withSign has no
    // effect on it.
    if (!m_newFile.isEmpty()) {
        QFile::remove(fileName);
        if (!QFile::copy(m_newFile, fileName))
            throw Exception(QStringLiteral("Не удалось записать файл \"%1\"").arg(fileName));
        return;
    }
    if (HasScan())
        SaveStoredFile(qrFile->FBNI(QStringLiteral("file_id")), fileName, true, withSign);
}

void TrpzFrameScanCopyFile::UpdateEdit()
{
    if (ReadOnly())
        return;
    // Unlinking runs before linking, so a replaced scan ends with the new link alone. The pending
    // fields keep their values afterwards; OpenBodyOrder is what resets them.
    TPooledQuery pooled;
    TKVBQuery& statement = pooled.Query();
    statement.SetConnection(ThreadDU().prior());
    for (int fileId : std::as_const(FDeleteFileId)) {
        statement.Close();
        // Removes just the link between this document and the file; the row in files is left
        // alone.
        statement.SetSQLText(QStringLiteral("delete from doc_file where file_id = :file_id and doc_id = :doc_id and "
                                            "relation_type = :relation"));
        statement.ParamByName(QStringLiteral("file_id")).Value = fileId;
        statement.ParamByName(QStringLiteral("doc_id")).Value = FDocId;
        statement.ParamByName(QStringLiteral("relation")).Value = kRelation;
        statement.ExecSQL();
    }
    if (!m_newFile.isEmpty()) {
        // The id of the new row comes from its own insert.
        const int fileId = AddToFiles(m_newFile, kScanFileType, false, true);
        statement.Close();
        statement.SetSQLText(
            QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:doc_id, :relation, :file_id)"));
        statement.ParamByName(QStringLiteral("doc_id")).Value = FDocId;
        statement.ParamByName(QStringLiteral("relation")).Value = kRelation;
        statement.ParamByName(QStringLiteral("file_id")).Value = fileId;
        statement.ExecSQL();
    }
}
