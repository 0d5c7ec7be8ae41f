#pragma once

#include <QString>
#include <QStringList>

// A stored report archive unpacked into a working folder of its own: a new
// folder "tmp_<pid>" (then "_1", "_2" ...) inside the base folder, holding
// the archive as "~~rep<n>.zip" and its entries. An entry that would reach
// outside the folder is refused before anything is extracted. The folder is
// deleted with the object unless Keep was called.
class TReportArchive
{
public:
    // Writes the stored file's body (unpacked, with its signature) and extracts it.
    TReportArchive(int fileId, const QString& baseFolder);
    ~TReportArchive();
    TReportArchive(const TReportArchive&) = delete;
    TReportArchive& operator=(const TReportArchive&) = delete;

    // The working folder with a trailing "/".
    const QString& Folder() const { return m_folder; }
    // The archive's entries in archive order.
    const QStringList& Entries() const { return m_entries; }
    // True when the folder holds the file.
    bool Has(const QString& name) const;
    // Leaves the folder on disk (a program of the desktop holds one of its files).
    void Keep() { m_keep = true; }

private:
    QString m_folder;
    QStringList m_entries;
    bool m_keep = false;
};

// The report engine's layout of 2006 and later: the header file "reporth.dbf"
// beside the report, whose first row's IN_REG_DAT is of 2006 or later.
bool IsReportOf2006(const QString& reportFolder);

// The folder of print forms and report working folders (parameter
// report_templates). When it is not set: with systemTempWhenEmpty the
// system's temporary folder, else the program's temporary folder followed by
// "Reports", which is then stored in the parameter.
QString ReportTemplatesFolder(bool systemTempWhenEmpty);
// The warning shown when a report engine's file is exported.
QString ReportExportWarning();

// The process's current folder for the time a report engine's file is shown
// or exported (it finds its data files there).
class TCurrentFolder
{
public:
    explicit TCurrentFolder(const QString& folder);
    ~TCurrentFolder();
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    QString m_previous;
};
