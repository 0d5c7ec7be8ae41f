#include "documents/lookups/PrintForms.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/ZipUtils.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/ports/XSDContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// A stored file name made a name inside the folder: any folders it names are
// dropped, and a name that leaves no file is refused.
QString FileInFolder(const QString& folder, const QString& storedName)
{
    const QString name = QFileInfo(storedName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw Exception(QStringLiteral("Недопустимое имя файла печатной формы \"%1\"").arg(storedName));
    return QDir(folder).filePath(name);
}

// The stored name in the folder of the beside file, or else the given file.
QString TargetFile(const QString& besideFile, const QString& storedName, const QString& givenFile)
{
    return storedName.isEmpty() ? givenFile : FileInFolder(QFileInfo(besideFile).absolutePath(), storedName);
}

// Writes the bytes into the file whole: a reader sees the old file or the new one.
void WriteWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
}

// Moves the file onto the target in one step, replacing it.
void MoveOnto(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        throw Exception(QStringLiteral("Не удалось переименовать файл \"%1\" в \"%2\": %3")
                            .arg(source, target, QString::fromStdString(error.message())));
}

// Writes an archived template: the archive as "<target>.ZIP", which stays, and
// its files in the target's folder, the one named `entry` as the target.
void WriteArchivedTemplate(const QString& target, const QByteArray& archive, const QString& entry)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QString zipName = QDir(folder).filePath(info.completeBaseName() + QStringLiteral(".ZIP"));
    WriteWhole(zipName, archive);

    QTemporaryDir unpacked(QDir(folder).filePath(QStringLiteral(".print-form-XXXXXX")));
    if (!unpacked.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку в \"%1\"").arg(folder));
    if (UnzipToFolder(zipName, unpacked.path()) != 0)
        throw Exception(QStringLiteral("Архив печатной формы \"%1\" поврежден").arg(zipName));
    const QString main = FileInFolder(unpacked.path(), entry);
    if (!QFileInfo(main).isFile())
        throw Exception(QStringLiteral("В архиве печатной формы \"%1\" нет файла \"%2\"").arg(zipName, entry));

    MoveOnto(main, target);
    for (const QFileInfo& other : QDir(unpacked.path()).entryInfoList(QDir::Files | QDir::Hidden))
        MoveOnto(other.absoluteFilePath(), QDir(folder).filePath(other.fileName()));
}

} // namespace

void SaveReportTemplates(int docId, const QString& reportFileName, const QString& styleFileName)
{
    const TDocumentDescId format = GetDocumentDescId(docId);
    const QString key = format.UseDocVersion ? QStringLiteral("doc_version_id") : QStringLiteral("order_desc_id");
    const std::unique_ptr<TKVBQuery> forms = OpenParamQuery(
        QStringLiteral("select rt.print_form_id, rt.rpt_template, rt.css_template, rt.archived, rt.description, "
                       "rt.rpt_filename, rt.css_filename from rpt_rel_od ro "
                       "join rpt_templates rt on rt.print_form_id = ro.print_form_id "
                       "where ro.%1 = :P0 and ro.isactive = 'Y' order by ro.print_form_id")
            .arg(key),
        {format.Id});
    if (forms->IsEmpty())
        throw Exception(QStringLiteral("Отсутствует шаблон печатной формы для документа."));

    // Every form is checked before any file is written. A form without a style
    // sheet has none stored (NULL); one that has it stored must be written.
    for (forms->First(); !forms->Eof(); forms->Next()) {
        const QString id = forms->FBNS(QStringLiteral("print_form_id"));
        CheckStoredTextWritten({TStoredTextKind::PrintForm, id}, forms->FieldByName(QStringLiteral("rpt_template")).Value());
        const TField& css = forms->FieldByName(QStringLiteral("css_template"));
        if (!css.IsNull())
            CheckStoredTextWritten({TStoredTextKind::StyleSheet, id}, css.Value());
    }
    for (forms->First(); !forms->Eof(); forms->Next()) {
        const QString report = TargetFile(reportFileName, forms->FBNS(QStringLiteral("rpt_filename")), reportFileName);
        const QString style = TargetFile(styleFileName.isEmpty() ? reportFileName : styleFileName,
                                         forms->FBNS(QStringLiteral("css_filename")), styleFileName);
        try {
            const QByteArray body = forms->FieldByName(QStringLiteral("rpt_template")).AsBytes();
            if (forms->FBNS(QStringLiteral("archived")) == QLatin1String("Y"))
                WriteArchivedTemplate(report, body, forms->FBNS(QStringLiteral("description")));
            else
                WriteWhole(report, body);
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            throw Exception(QStringLiteral("Печатная форма уже открыта. Закройте печатную форму и попробуйте ещё раз.\n")
                            + (own ? own->message() : QString::fromUtf8(e.what())));
        }
        const TField& css = forms->FieldByName(QStringLiteral("css_template"));
        if (!style.isEmpty() && !css.IsNull())
            WriteWhole(style, css.AsBytes());
    }
}

void CopyDocXSD(const TDocumentDescId& format, const QString& fileName)
{
    XSDContainer().Copy(format, fileName, true);
}
