/*
 * Unpacks a stored report into a temporary folder and offers helpers for report handling: telling
 * the report's age, finding the templates folder and switching the current directory for a scope.
 * Unpacking happens in the constructor, and the folder is removed with the object unless it is
 * marked to be kept.
 */
#include "documents/manager/ReportArchive.h"

#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"

#include <QDir>
#include <QFileInfo>

TReportArchive::TReportArchive(int fileId, const QString& baseFolder)
    : m_folder(AddPathDelimiter(MakeTempFileName(baseFolder)))
{
    try {
        int number = 0;
        // Takes the first free number: with ~~rep0.zip and ~~rep1.zip present the archive becomes
        // ~~rep2.zip.
        while (QFileInfo::exists(m_folder + QStringLiteral("~~rep%1.zip").arg(number)))
            ++number;
        const QString archive = m_folder + QStringLiteral("~~rep%1.zip").arg(number);
        SaveStoredFile(fileId, archive, true, true);
        ListZipEntries(archive, m_entries);
        UnzipToFolder(archive, m_folder);
    } catch (...) {
        // The destructor does not run for a half-built object, so the folder is removed here.
        DeleteFileQuiet(m_folder);
        throw;
    }
}

TReportArchive::~TReportArchive()
{
    if (!m_keep)
        DeleteFileQuiet(m_folder);
}

bool TReportArchive::Has(const QString& name) const
{
    // The folder already ends with a delimiter, so the name can be appended directly.
    return QFileInfo::exists(m_folder + name);
}

bool IsReportOf2006(const QString& reportFolder)
{
    const QString header = AddPathDelimiter(reportFolder) + QStringLiteral("reporth.dbf");
    if (!QFileInfo::exists(header))
        return false;
    TDbfTable table;
    table.SetTableName(header);
    table.Open();
    if (table.IsEmpty())
        return false;
    const TField* field = table.FindField(QStringLiteral("IN_REG_DAT"));
    // A missing field or an invalid date counts as older. A date of 31.12.2005 gives false,
    // 01.01.2006 gives true.
    return field && field->AsDateTime().isValid() && field->AsDateTime().date().year() >= 2006;
}

QString ReportTemplatesFolder(bool systemTempWhenEmpty)
{
    TZELTParamStore* params = ParamStore();
    QString folder = params ? params->GetPBNS(QStringLiteral("report_templates")) : QString();
    if (!folder.isEmpty())
        return folder;
    // This fallback is returned without being stored, whereas the default below is saved as the
    // setting and found by the next call.
    if (systemTempWhenEmpty)
        return GetTempFolder();
    folder = StoreTempDir() + QStringLiteral("Reports");
    if (params)
        params->SetPBNS(QStringLiteral("report_templates"), folder);
    return folder;
}

QString ReportExportWarning()
{
    return QStringLiteral(
        "Данный экспорт информации неточно передает структуру электронного документа. Для автоматизированной "
        "обработки отчетов КВБ необходимо воспользоваться рекомендациями, изложенными в Руководстве пользователя "
        "ЛРМ СЭД КВБ (ПО \"Талв\") в разделе \"Экспорт отчета с помощью непосредственного доступа в базу данных\".");
}

// The current directory belongs to the whole process, so other threads see the change too. Nested
// objects must end in reverse order to restore the right folder.
TCurrentFolder::TCurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
{
    QDir::setCurrent(folder);
}

TCurrentFolder::~TCurrentFolder()
{
    QDir::setCurrent(m_previous);
}
